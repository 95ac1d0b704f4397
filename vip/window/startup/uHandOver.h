#pragma once
// The hand-over from fxdesk: the only way the VIP edition starts. fxdesk
// starts it with the one argument "--handover-stdin" and writes one line on
// its standard input: fund account "|" trade password "|" today's date
// ("yyyy-mm-dd"); a password holding "|" comes hex-coded (see
// fxdesk::HandOverPasswordField). The password never travels on the command line, where
// every user of the machine could read it: an argument that carries the
// hand-over itself is refused like a missing one. A password may hold blanks
// (standard input carries the line whole); fields after the third are
// ignored. Buffers that held the line are wiped once it is parsed.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/LocalTime.h"

namespace vip {

inline constexpr std::string_view kStartRefusedText = "该应用仅供主程序调用,不能独立启动!";
inline constexpr std::string_view kStartRefusedCaption = "错误提示";
// The longest hand-over line read; a longer one is refused.
inline constexpr std::size_t kHandOverLineMax = 1024;

// The handed-over values; the password is wiped when the object goes.
struct THandOver {
  std::string Account;
  std::string Password;
  THandOver() = default;
  THandOver(std::string account, std::string password)
      : Account(std::move(account)), Password(std::move(password)) {}
  THandOver(THandOver&& other) noexcept;
  THandOver& operator=(THandOver&& other) noexcept;
  THandOver(const THandOver&) = delete;
  THandOver& operator=(const THandOver&) = delete;
  ~THandOver();
  void Wipe();
};

// Fields 0 and 1 of a hand-over line when its field 2 is today's date;
// nullopt otherwise (no text, no "|", another day). A line end at the end
// of the text is not part of the last field.
std::optional<THandOver> ParseHandOver(std::string_view line, const platform::LocalTime& today);

// The start of the program: exactly the one argument "--handover-stdin",
// then one line from the file descriptor (standard input), parsed and
// wiped. nullopt for any other command line, an input that does not end
// within kHandOverLineMax bytes, or a line that ParseHandOver refuses.
std::optional<THandOver> ReadHandOver(int argc, const char* const* argv, int inputFd,
                                      const platform::LocalTime& today);

}  // namespace vip
