// The hand-over line as fxdeskvip takes it from fxdesk: the bytes on its
// standard input through the reader (a line of at most kHandOverLineMax
// bytes) and the same bytes through the parser. "Today" is fixed, so that
// seeds can carry the date a line must name. A line that is taken gives its
// first two fields, neither holding the separator; the reader takes what the
// parser takes of the first line.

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

void CheckTaken(const std::optional<vip::THandOver>& taken) {
  if (!taken) return;
  Check(taken->Account.find('|') == std::string::npos);
  Check(taken->Password.find('|') == std::string::npos);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::LocalTime today;
  today.year = 2026;
  today.month = 12;
  today.day = 14;
  const std::string date = fxdesk::HandOverDateText(today);

  const std::optional<vip::THandOver> parsed = vip::ParseHandOver(bytes, today);
  CheckTaken(parsed);
  if (parsed) Check(bytes.find(date) != std::string_view::npos);

  const int fd = InputFd(bytes);
  const char* const argv[] = {"fxdeskvip", fxdesk::kHandOverStdinArgument.data(), nullptr};
  const std::optional<vip::THandOver> read = vip::ReadHandOver(2, argv, fd, today);
  ::close(fd);
  CheckTaken(read);
  // The reader stops after the first line end within the limit; without a
  // line end the input must end before the limit is reached.
  const std::size_t end = bytes.find('\n');
  const std::string_view line = end == std::string_view::npos ? bytes : bytes.substr(0, end + 1);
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
