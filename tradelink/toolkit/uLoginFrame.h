#pragma once
// The framed exchange with the log-in server, both sides: the client (the
// log-in dialog) and fxsim's log-in server build and read the same frames
// here.
//
// Frame: the 7-byte magic "korvane", a 16-bit code (1860 in the request, not
// examined in the reply) and a 16-bit body length, both little-endian, then
// the body. Request body: the request text letter-scrambled
// (TToolKit::ScrambleText). Reply body: the letter-scrambled reply text,
// compressed (squashlib); inflated it is at most 1,024 bytes.
//
// The reader reassembles a frame split over several reads, drops data that
// does not start with the magic, refuses a length that no frame of this
// protocol can have, and never reads past the bytes it holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fxdesk {

inline constexpr std::string_view kLoginMagic = "korvane";
inline constexpr std::uint16_t kLoginRequestCode = 1860;
inline constexpr std::size_t kLoginHeaderSize = 11;
// Both sides send from (and read into) a buffer of this size.
inline constexpr std::size_t kLoginBufferSize = 16384;
inline constexpr std::size_t kLoginMaxBody = kLoginBufferSize - kLoginHeaderSize;
// The inflated reply text is read into a buffer of this size.
inline constexpr std::size_t kLoginReplyTextMax = 1024;

// Header and body in one buffer; std::nullopt when the body is longer than
// kLoginMaxBody.
std::optional<std::string> BuildLoginFrame(std::uint16_t code, std::string_view body);
// The request frame of a request text (UTF-8): header with code 1860 and the
// scrambled text as body.
std::optional<std::string> BuildLoginRequest(std::string_view requestText);
// The reply body of a reply text (UTF-8): scrambled, then compressed.
std::string EncodeLoginReplyBody(std::string_view replyText);

// Collects the bytes of one connection until a whole frame is there.
class TLoginFrameReader {
 public:
  enum class TResult {
    NeedMore,  // no complete frame yet
    Frame,     // TakeFrame gives it
    BadMagic,  // the bytes held did not start with the magic: dropped
    TooLong,   // the length field names more than any frame can hold: dropped
  };

  // Adds received bytes and says what the bytes held now make.
  TResult Feed(std::string_view bytes);
  // After Frame: the code and the body of the frame; the bytes are consumed.
  std::uint16_t Code() const { return code_; }
  std::string TakeBody();
  std::size_t Held() const { return buffer_.size(); }
  void Clear() { buffer_.clear(); }

 private:
  std::string buffer_;
  std::uint16_t code_ = 0;
};

// Why a reply body gives no text.
enum class TLoginReplyError { None, NotCompressed, TooLong, Empty };
// Inflates a reply body into at most kLoginReplyTextMax bytes and reads them
// up to the first NUL: the scrambled reply text (letters).
TLoginReplyError DecodeLoginReplyBody(std::string_view body, std::string& letters);

}  // namespace fxdesk
