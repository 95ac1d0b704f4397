#pragma once
// The link's frame format. Every frame is
//   u32 length   big-endian, bytes that follow (header rest + payload)
//   u8  version  kFrameVersion
//   u8  kind     FrameKind
//   u32 id       big-endian packet id (request handle, echoed by its answer)
//   payload      length - 6 bytes
// Lengths are checked against the maximum frame size before any byte of the
// frame is buffered; anything else is a malformed frame and closes the link.
// The reader's buffer grows only as far as the frames it accepts need.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace r4sdk::wire {

inline constexpr std::uint8_t kFrameVersion = 1;
inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kHeaderSize = 10;  // length + version + kind + id
inline constexpr std::size_t kHeaderRest = 6;   // version + kind + id
inline constexpr std::uint32_t kDefaultMaxFrame = 16u << 20;
inline constexpr std::uint32_t kMinMaxFrame = 1024;
inline constexpr std::uint32_t kMaxMaxFrame = 256u << 20;
// Largest session start-up frame (hello, challenge, auth, welcome, reject):
// they carry a login name, a few numbers and nonces, so a peer that has not
// logged in yet cannot make the other side buffer more than this.
inline constexpr std::uint32_t kMaxHandshakeFrame = 4096;

enum class FrameKind : std::uint8_t {
  // Session start-up (control messages, payload is a serialised message).
  Hello = 1,      // client -> server: login name, lang, heart-beat, client nonce
  Challenge = 2,  // server -> client: server nonce (communication password)
  Auth = 3,       // client -> server: password proof
  Welcome = 4,    // server -> client: session accepted (server proof)
  Reject = 5,     // server -> client: session refused (code, text)
  // Link keep-alive, either direction, empty payload.
  Ping = 6,
  Pong = 7,
  // server -> client, once the session proved itself: the pass that lets the
  // client's next connections from the same address be told from others
  // before any work is done for them (offered only to a client whose Hello
  // asked for it).
  Pass = 8,
  // Traffic (payload is an application message).
  Request = 16,  // client -> server
  Answer = 17,   // server -> client, id of the request
  Push = 18,     // server -> client, id 0
};

// Which kinds a reader accepts (bit per kind value).
using KindMask = std::uint32_t;
constexpr KindMask kindBit(FrameKind k) { return KindMask{1} << static_cast<unsigned>(k); }
inline constexpr KindMask kClientHandshakeKinds =
    kindBit(FrameKind::Challenge) | kindBit(FrameKind::Welcome) | kindBit(FrameKind::Reject);
inline constexpr KindMask kClientLinkKinds = kindBit(FrameKind::Answer) | kindBit(FrameKind::Push) |
                                             kindBit(FrameKind::Ping) | kindBit(FrameKind::Pong) |
                                             kindBit(FrameKind::Pass);
inline constexpr KindMask kServerHandshakeKinds = kindBit(FrameKind::Hello) | kindBit(FrameKind::Auth);
inline constexpr KindMask kServerLinkKinds =
    kindBit(FrameKind::Request) | kindBit(FrameKind::Ping) | kindBit(FrameKind::Pong);

inline void putU32(char* p, std::uint32_t v) {
  p[0] = static_cast<char>(v >> 24);
  p[1] = static_cast<char>(v >> 16);
  p[2] = static_cast<char>(v >> 8);
  p[3] = static_cast<char>(v);
}
inline std::uint32_t getU32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) |
         std::uint32_t{u[3]};
}

// Appends one complete frame to out.
void appendFrame(std::string& out, FrameKind kind, std::uint32_t id, std::string_view payload);
// One complete frame.
std::string makeFrame(FrameKind kind, std::uint32_t id, std::string_view payload);

struct Frame {
  FrameKind kind{};
  std::uint32_t id = 0;
  std::string_view payload;  // valid until the reader is fed or written again
};

// The bytes of a frame reader. Small buffers come from the heap; large ones
// are mapped from the system and unmapped when freed, so that the memory a
// large frame took goes back to the system at once instead of staying in the
// allocator's pools.
class ReadBuffer {
 public:
  ReadBuffer() = default;
  explicit ReadBuffer(std::size_t size) { resize(size, 0); }
  ReadBuffer(ReadBuffer&& o) noexcept;
  ReadBuffer& operator=(ReadBuffer&& o) noexcept;
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  ~ReadBuffer() { release(); }

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Becomes size bytes long, keeping the first `keep` bytes (keep <= size).
  // Throws std::bad_alloc when the memory cannot be had.
  void resize(std::size_t size, std::size_t keep);

 private:
  void release();
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Incremental frame reader: bytes go in (directly into its buffer with
// prepare/commit, or with feed), complete frames come out of next().
class FrameReader {
 public:
  FrameReader(std::uint32_t maxFrame, KindMask accepted, std::size_t initialCapacity = 4096);

  void setAccepted(KindMask accepted) { accepted_ = accepted; }
  void setMaxFrame(std::uint32_t maxFrame) { maxFrame_ = maxFrame; }
  // Room for at least n more bytes; write into it, then commit what was written.
  char* prepare(std::size_t n);
  void commit(std::size_t n);
  void feed(const char* data, std::size_t n);

  enum class Result { Frame, NeedMore, Error };
  // The next complete frame. After Error the reader stays in error; error()
  // says why.
  Result next(Frame& out);
  const std::string& error() const { return error_; }
  // Bytes received but not yet returned as frames.
  std::string_view pending() const { return {buf_.data() + start_, end_ - start_}; }
  // The whole size (length field included) of the frame the pending bytes
  // begin, once its length has arrived and while its bytes are still
  // coming; 0 otherwise (no length yet, a complete frame, a malformed one).
  std::size_t incompleteFrameSize() const;
  // Bytes the buffer holds now. It never grows beyond one largest frame plus
  // the last read's room (a frame whose length has arrived gets room for
  // all of it at once), and drops back to its first size (giving the memory
  // back) once a large frame is consumed.
  std::size_t capacity() const { return buf_.size(); }
  // Gives a large buffer back at once when every frame in it has been handed
  // out (rather than with the next bytes, which an idle peer may never send).
  void compact();

 private:
  bool fail(std::string why);

  ReadBuffer buf_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::size_t initialCapacity_;
  std::uint32_t maxFrame_;
  KindMask accepted_;
  std::string error_;
};

}  // namespace r4sdk::wire
