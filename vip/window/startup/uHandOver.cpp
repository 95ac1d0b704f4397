/*
 * Takes the account and password from the start-up line and keeps the password in memory no longer
 * than needed. ReadHandOver checks the argument and collects the line in a fixed buffer,
 * ParseHandOver tests the date and builds the THandOver, and each temporary that held a field of
 * interest is wiped. The object can be moved but not copied, and a move wipes its source.
 */
#include "vip/window/startup/uHandOver.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/core/TextUtil.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/link/records/uRequestRecords.h"

namespace vip {

THandOver::THandOver(THandOver&& other) noexcept
    : Account(std::move(other.Account)), Password(std::move(other.Password)) {
  // Moving a short string may copy its characters and leave them in the source, so the source is
  // wiped explicitly.
  other.Wipe();
}

THandOver& THandOver::operator=(THandOver&& other) noexcept {
  // Without this test a self-assignment would wipe the very values it should keep.
  if (this != &other) {
    Wipe();
    Account = std::move(other.Account);
    Password = std::move(other.Password);
    other.Wipe();
  }
  return *this;
}

THandOver::~THandOver() { Wipe(); }

void THandOver::Wipe() {
  platform::wipeText(Password);
  Account.clear();
}

std::optional<THandOver> ParseHandOver(std::string_view line, const platform::LocalTime& today) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) return std::nullopt;
  // The date is tested first, so the password is not extracted from a line that is refused.
  std::string date = ::TToolKit::GetField(line, 2, '|');
  const bool accepted = date == fxdesk::HandOverDateText(today);
  platform::wipeText(date);
  if (!accepted) return std::nullopt;
  std::string field = ::TToolKit::GetField(line, 1, '|');
  THandOver handOver(::TToolKit::GetField(line, 0, '|'), fxdesk::PasswordFromHandOverField(field));
  platform::wipeText(field);
  return handOver;
}

std::optional<THandOver> ReadHandOver(int argc, const char* const* argv, int inputFd,
                                      const platform::LocalTime& today) {
  if (argc != 2 || argv[1] != fxdesk::kHandOverStdinArgument) return std::nullopt;
  std::array<char, kHandOverLineMax> buffer{};
  std::size_t held = 0;
  bool ended = false;
  // If the buffer fills without a line end, ended stays false and the line is refused; a line end
  // as byte 1024 still counts.
  while (held < buffer.size() && !ended) {
    // One byte at a time, so nothing after the line end is taken from the descriptor.
    const ssize_t n = ::read(inputFd, buffer.data() + held, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;  // the writer closed the input: the line is what came
      break;
    }
    ended = buffer[held] == '\n';
    ++held;
  }
  std::optional<THandOver> handOver;
  if (ended) handOver = ParseHandOver(std::string_view(buffer.data(), held), today);
  // Wiped only after parsing, because the parser's view points into this buffer, and also when the
  // line was refused.
  SecureZero(buffer.data(), buffer.size());
  return handOver;
}

}  // namespace vip
