#include "platform/core/FileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/core/TextCodec.h"

namespace platform {

namespace {

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::atomic<std::uint64_t> g_atomicWrites{0};

constexpr std::string_view kTempMark = ".tmp";

// The temporary name of a write of target by this process: "." + the
// file's name + ".tmp" + pid + "_" + a counter.
std::string tempNameFor(const std::filesystem::path& target, unsigned n) {
  // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "." + std::string.
  std::string name = ".";
  name += target.filename().string();
  name += kTempMark;
  name += std::to_string(::getpid()) + "_" + std::to_string(n);
  return name;
}

// The pid in such a name, or 0 when the name is not one.
pid_t writerOfTempName(std::string_view name) {
  if (name.size() < 2 || name.front() != '.') return 0;
  const std::size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark < 2) return 0;
  std::string_view rest = name.substr(mark + kTempMark.size());
  const std::size_t bar = rest.find('_');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return 0;
  auto digits = [](std::string_view d) {
    return d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(rest.substr(0, bar)) || !digits(rest.substr(bar + 1))) return 0;
  long pid = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + bar, pid);
  if (ec != std::errc() || end != rest.data() + bar || pid <= 0 || pid > INT32_MAX) return 0;
  return static_cast<pid_t>(pid);
}

bool processRuns(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

namespace {

// The file opened for reading (a descriptor for the caller to close), or the
// reason it cannot be.
FileReadStatus openForReading(const std::filesystem::path& path, int& fd) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    return (ec && ec != std::errc::no_such_file_or_directory) ? FileReadStatus::Failed
                                                              : FileReadStatus::Missing;
  }
  if (!std::filesystem::is_regular_file(status)) return FileReadStatus::Failed;
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd >= 0 ? FileReadStatus::Ok : FileReadStatus::Failed;
}

// The rest of the file appended to out; false on a read error. Plain system
// calls: a stream throws where a read fails (a device error, a process that
// ends while its /proc file is read).
bool readToEnd(int fd, std::string& out) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

FileReadStatus readFileBytes(const std::filesystem::path& path, std::string& out) {
  out.clear();
  int fd = -1;
  const FileReadStatus status = openForReading(path, fd);
  if (status != FileReadStatus::Ok) return status;
  const bool read = readToEnd(fd, out);
  ::close(fd);
  return read ? FileReadStatus::Ok : FileReadStatus::Failed;
}

FileReadStatus fileReadStatus(const std::filesystem::path& path) {
  int fd = -1;
  const FileReadStatus status = openForReading(path, fd);
  if (fd >= 0) ::close(fd);
  return status;
}

std::filesystem::path writePrivateFile(const std::filesystem::path& folder, std::string_view prefix,
                                       std::string_view suffix, std::string_view data) {
  std::string name = (folder / prefix).string() + "XXXXXX" + std::string(suffix);
  // mkstemps makes the file with O_EXCL and mode 0600.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return {};
  bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data);
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view data) {
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, ec)) {
    target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
  }
  struct stat old {};
  bool existed = ::stat(target.c_str(), &old) == 0;
  // A read-only file stays untouched, as it would with an in-place write;
  // the rename alone would otherwise replace it.
  // A file without any write permission counts as read-only even for root.
  if (existed && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) return false;

  static std::atomic<unsigned> counter{0};
  std::filesystem::path dir = target.parent_path();
  std::filesystem::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir / tempNameFor(target, counter.fetch_add(1));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = writeAll(fd, data);
  if (ok && existed) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  g_atomicWrites.fetch_add(1);
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::uint64_t atomicWriteCount() { return g_atomicWrites.load(); }

int removeInterruptedWrites(const std::filesystem::path& folder, bool recursive) {
  int removed = 0;
  std::error_code ec;
  auto sweep = [&removed](const std::filesystem::directory_entry& entry) {
    std::error_code e;
    if (!entry.is_regular_file(e) || entry.is_symlink(e)) return;
    const pid_t writer = writerOfTempName(entry.path().filename().string());
    if (writer == 0 || processRuns(writer)) return;
    if (std::filesystem::remove(entry.path(), e)) ++removed;
  };
  if (recursive) {
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
      sweep(*it);
  } else {
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      sweep(*it);
  }
  return removed;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

FileReadStatus readGbkLines(const std::filesystem::path& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  FileReadStatus status = readFileBytes(path, bytes);
  if (status != FileReadStatus::Ok) return status;
  // '\r' and '\n' never occur inside a GBK character, so the bytes split safely.
  lines = splitLines(bytes);
  for (std::string& line : lines) line = gbkToUtf8(line);
  return status;
}

bool writeGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    auto gbk = utf8ToGbkStrict(line);
    if (!gbk) return false;
    out += *gbk;
    out += "\r\n";
  }
  return writeFileAtomically(path, out);
}

}  // namespace platform
