/*
 * Wraps zlib for whole buffers: one function packs text into a string at the highest level and
 * throws on failure, the other unpacks into a caller's buffer and reports by result code.
 */
#include "platform/squashlib/Squash.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace squashlib {

std::string Compress(std::string_view data) {
  // compressBound gives the worst-case size, so one compress2 call has room enough; the call then
  // lowers size to the bytes used.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib compress failed");
  out.resize(size);
  return out;
}

int UnCompress(const void* source, std::size_t sourceLength, void* dest, std::size_t& destLength) {
  // zlib counts in uInt, so larger lengths would be cut by the casts below.
  if (sourceLength > std::numeric_limits<uInt>::max() || destLength > std::numeric_limits<uInt>::max()) {
    destLength = 0;
    return kSquashTooLong;
  }
  z_stream z{};
  z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(source));
  z.avail_in = static_cast<uInt>(sourceLength);
  z.next_out = static_cast<Bytef*>(dest);
  z.avail_out = static_cast<uInt>(destLength);
  if (inflateInit(&z) != Z_OK) {
    destLength = 0;
    return kSquashBadData;
  }
  const int rc = inflate(&z, Z_FINISH);
  // avail_out is what stayed unused: capacity 100 with 40 left gives 60.
  destLength = destLength - z.avail_out;
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return kSquashOk;
  // Output space used up while input remains: the text is longer than the
  // destination. Anything else is a damaged or cut stream.
  if (rc == Z_BUF_ERROR && z.avail_out == 0) return kSquashTooLong;
  return kSquashBadData;
}

}  // namespace squashlib
