// Fuzz target for the session start-up, on either side: the input is what
// the peer sends, in reads whose sizes the first byte chooses, and whatever we
// write is dropped. The start-up must end with a result, never a fault, and at
// level "pwd" it can never succeed: the peer's proof covers a nonce of ours
// that the input cannot know.

#include "platform/r4sdk/Handshake.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace r4sdk;

namespace {

class ScriptedTransport final : public net::Transport {
 public:
  ScriptedTransport(const std::uint8_t* data, std::size_t size, std::size_t step)
      : data_(data), size_(size), step_(step) {}
  net::IoResult read(char* buf, std::size_t n) override {
    if (at_ == size_) return net::IoResult::closed();
    n = std::min({n, step_, size_ - at_});
    std::memcpy(buf, data_ + at_, n);
    at_ += n;
    return net::IoResult::ok(n);
  }
  net::IoResult write(const char*, std::size_t n) override { return net::IoResult::ok(n); }
  int fd() const override { return -1; }
  void shutdown() override {}

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t step_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool serverSide = (data[0] & 1) != 0;
  const auto level = static_cast<net::Level>((data[0] >> 1) % 3);
  const std::size_t step = 1 + (data[0] >> 3) * 97u;
  ScriptedTransport transport(data + 1, size - 1, step);
  const auto deadline = net::Clock::now() + std::chrono::seconds(1);
  net::Status st;
  if (serverSide) {
    wire::FrameReader reader(wire::kMaxHandshakeFrame, wire::kServerHandshakeKinds, 64);
    net::PeerInfo peer;
    st = net::serverHandshake(transport, reader, net::ServerAuth{level, "comm-pw"}, deadline, peer);
    if (reader.capacity() > 2 * (wire::kLengthSize + wire::kMaxHandshakeFrame) + step) std::abort();
  } else {
    wire::FrameReader reader(wire::kMaxHandshakeFrame, wire::kClientHandshakeKinds, 64);
    net::ClientHello hello;
    hello.loginName = "880001_T_AABBCCDDEEFF_42";
    hello.lang = 2052;
    hello.heartbeatSeconds = 30;
    hello.level = level;
    hello.commPwd = "comm-pw";
    st = net::clientHandshake(transport, reader, hello, deadline);
    if (reader.capacity() > 2 * (wire::kLengthSize + wire::kMaxHandshakeFrame) + step) std::abort();
  }
  if (st.ok() && level == net::Level::Pwd) std::abort();
  if (!st.ok() && st.code == 0) std::abort();
  return 0;
}
