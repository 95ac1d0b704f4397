#pragma once
// Compression of the log-in server's reply: the zlib format (RFC 1950).
// Compress is what the server side (fxsim) sends; UnCompress is the client's
// entry, with the calling shape of the outside library it stands for: the
// destination buffer and its capacity in, the bytes written out.

#include <cstddef>
#include <string>
#include <string_view>

namespace squashlib {

// Result codes of UnCompress.
inline constexpr int kSquashOk = 0;
inline constexpr int kSquashTooLong = -1;  // the output does not fit the destination
inline constexpr int kSquashBadData = -2;  // not a complete zlib stream

std::string Compress(std::string_view data);

// Inflates source into dest, never writing more than destLength bytes.
// destLength becomes the number of bytes written (also on failure, the part
// that was inflated). kSquashOk only when the whole stream was read, its check
// sum matched and the output fitted.
int UnCompress(const void* source, std::size_t sourceLength, void* dest, std::size_t& destLength);

}  // namespace squashlib
