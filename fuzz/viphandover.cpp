// The hand-over line as fxdeskvip takes it from fxdesk: the bytes on its
// standard input through the reader (a line of at most kHandOverLineMax
// bytes) and the same bytes through the parser. "Today" is fixed, so that
// seeds can carry the date a line must name. A line that is taken gives its
// first field as the account and its second as the password, as it stands or
// hex-coded after "~" (how fxdesk hands over a password holding "|"); the
// line fxdesk writes for the password taken comes back whole; the reader
// takes what the parser takes of the first line.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tradelink/session/uTokenSession.h"
#include "vip/window/startup/uHandOver.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The input as a file descriptor read from its start, as standard input is.
int InputFd(std::string_view bytes) {
  const int fd = ::memfd_create("handover", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  return fd;
}

std::optional<vip::THandOver> Read(std::string_view bytes, const platform::LocalTime& today) {
  const int fd = InputFd(bytes);
  const char* const argv[] = {"fxdeskvip", fxdesk::kHandOverStdinArgument.data(), nullptr};
  std::optional<vip::THandOver> read = vip::ReadHandOver(2, argv, fd, today);
  ::close(fd);
  return read;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Field `index` of the text split at "|", line ends at its end left out.
std::string_view Field(std::string_view text, int index) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  for (; index > 0; --index) {
    const std::size_t at = text.find('|');
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at + 1);
  }
  return text.substr(0, text.find('|'));
}

// Whether `field` is "~" and two hex digits for each byte of `password`.
bool HexCodes(std::string_view field, std::string_view password) {
  if (field.size() != 1 + 2 * password.size() || field.front() != '~') return false;
  for (std::size_t i = 0; i < password.size(); ++i) {
    const int high = HexDigit(field[1 + 2 * i]);
    const int low = HexDigit(field[2 + 2 * i]);
    if (high < 0 || low < 0 || static_cast<unsigned char>(password[i]) != high * 16 + low) return false;
  }
  return true;
}

void CheckTaken(const std::optional<vip::THandOver>& taken, std::string_view text) {
  if (!taken) return;
  Check(taken->Account == Field(text, 0));
  const std::string_view field = Field(text, 1);
  Check(taken->Password == field || HexCodes(field, taken->Password));
}

// fxdesk's line for this password gives it back unchanged, through the
// parser and through the reader. A password typed into fxdesk holds no line
// end (its password edits take printable characters only), and a line too
// long for the reader is refused by design.
void CheckHandsOver(const std::string& password, const platform::LocalTime& today) {
  if (password.find('\n') != std::string::npos) return;
  const std::string line =
      "80009001|" + fxdesk::HandOverPasswordField(password) + "|" + fxdesk::HandOverDateText(today) + "\n";
  if (line.size() > vip::kHandOverLineMax) return;
  for (const std::optional<vip::THandOver>& back : {vip::ParseHandOver(line, today), Read(line, today)}) {
    Check(back.has_value());
    Check(back->Account == "80009001" && back->Password == password);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::LocalTime today;
  today.year = 2026;
  today.month = 12;
  today.day = 14;
  const std::string date = fxdesk::HandOverDateText(today);

  const std::optional<vip::THandOver> parsed = vip::ParseHandOver(bytes, today);
  CheckTaken(parsed, bytes);
  if (parsed) {
    Check(bytes.find(date) != std::string_view::npos);
    CheckHandsOver(parsed->Password, today);
  }

  const std::optional<vip::THandOver> read = Read(bytes, today);
  // The reader stops after the first line end within the limit; without a
  // line end the input must end before the limit is reached.
  const std::size_t end = bytes.find('\n');
  const std::string_view line = end == std::string_view::npos ? bytes : bytes.substr(0, end + 1);
  CheckTaken(read, line);
  const bool ends = end == std::string_view::npos ? line.size() < vip::kHandOverLineMax
                                                  : line.size() <= vip::kHandOverLineMax;
  if (!ends) {
    Check(!read);
  } else {
    const std::optional<vip::THandOver> first = vip::ParseHandOver(line, today);
    Check(first.has_value() == read.has_value());
    if (read) Check(first->Account == read->Account && first->Password == read->Password);
  }
  return 0;
}
