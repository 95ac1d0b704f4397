// Fuzz target for the link's frame reader and the message reader: the bytes
// arrive in pieces whose sizes the input chooses, every frame's payload is
// loaded as a message, and a loaded message must serialise back to a buffer
// that loads to the same content.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/R4Sdk.h"

using namespace r4sdk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t step = 1 + data[0] % 64;
  const wire::KindMask accepted = (data[1] & 1) ? wire::kClientLinkKinds : wire::kServerLinkKinds;
  data += 2;
  size -= 2;
  wire::FrameReader reader(4096, accepted, 64);
  auto msg = NewESBMessage();
  auto again = NewESBMessage();
  for (std::size_t at = 0; at < size; at += step) {
    const std::size_t n = size - at < step ? size - at : step;
    reader.feed(reinterpret_cast<const char*>(data + at), n);
    wire::Frame frame;
    for (;;) {
      const auto r = reader.next(frame);
      if (r == wire::FrameReader::Result::Error) return 0;
      if (r == wire::FrameReader::Result::NeedMore) break;
      if (frame.payload.size() + wire::kHeaderRest > 4096) std::abort();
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
