// Fuzz target for the link's frame reader and the message reader: the bytes
// arrive in pieces whose sizes the input chooses, under a frame limit the
// input chooses (from the start-up limit up to the largest allowed, so that
// lengths far beyond what arrives are announced), every frame's payload is
// loaded as a message, and a loaded message must serialise back to a buffer
// that loads to the same content. The reader's buffer must stay within twice
// what arrived or one announced frame, and within one largest frame.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/R4Sdk.h"

using namespace r4sdk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::uint32_t kLimits[] = {wire::kMaxHandshakeFrame, 4096, 1u << 20, wire::kDefaultMaxFrame,
                                          wire::kMaxMaxFrame};
  const std::size_t step = 1 + data[0] % 64;
  const wire::KindMask accepted = (data[1] & 1) ? wire::kClientLinkKinds : wire::kServerLinkKinds;
  const std::uint32_t maxFrame = kLimits[(data[1] >> 1) % 5];
  data += 2;
  size -= 2;
  wire::FrameReader reader(maxFrame, accepted, 64);
  auto msg = NewESBMessage();
  auto again = NewESBMessage();
  // The largest frame whose length has arrived: the reader may give it room
  // at once, before its bytes come.
  std::size_t announced = 0;
  for (std::size_t at = 0; at < size; at += step) {
    const std::size_t n = size - at < step ? size - at : step;
    if (reader.incompleteFrameSize() > announced) announced = reader.incompleteFrameSize();
    reader.feed(reinterpret_cast<const char*>(data + at), n);
    // Growth is bounded by what arrived (doubling at most) or by one frame
    // whose length was announced, and always by one largest frame.
    if (reader.capacity() > 64 && reader.capacity() > 2 * (at + n) + 64 &&
        reader.capacity() > announced + 2 * step + 64)
      std::abort();
    if (reader.capacity() > wire::kLengthSize + std::size_t{maxFrame} + step + 64) std::abort();
    wire::Frame frame;
    for (;;) {
      const auto r = reader.next(frame);
      if (r == wire::FrameReader::Result::Error) return 0;
      if (r == wire::FrameReader::Result::NeedMore) break;
      if (frame.payload.size() + wire::kHeaderRest > maxFrame) std::abort();
      if (!msg->SetBuffer(frame.payload.data(), frame.payload.size())) continue;
      (void)msg->GetItem(5)->GetInt();
      (void)msg->GetItem(8)->GetRawData();
      (void)msg->GetItem(20)->GetString();
      const std::string first(msg->GetBuffer());
      if (!again->SetBuffer(first.data(), first.size())) std::abort();
      if (std::string(again->GetBuffer()) != first) std::abort();
    }
  }
  return 0;
}
