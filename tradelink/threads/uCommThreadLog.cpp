// The log thread and the file writing of one log record.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "tradelink/threads/uCommThread.h"

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Moves from to to unless to exists: a roll-over within the same second as an
// earlier one must not overwrite the file that one produced.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace move: only this thread writes the
  // log folder's files of this log, so look first, then move.
  std::error_code ec;
  if (std::filesystem::exists(to, ec) || ec) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool AppendLogRecord(const std::filesystem::path& file, std::string_view record, std::uint64_t rollOverSize,
                     const platform::LocalClock& clock) {
  if (file.empty()) return false;
  const std::string name = file.string();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  bool ok = end >= 0;
  const std::uint64_t oldSize = ok ? static_cast<std::uint64_t>(end) : 0;
  if (ok && oldSize > 0) ok = writeAll(fd, "\r\n", 2);
  if (ok) ok = writeAll(fd, record.data(), record.size());
  ::close(fd);
  if (!ok) return false;

  if (oldSize + record.size() > rollOverSize) {
    const std::string base = name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
    const platform::LocalTime now = clock ? clock() : platform::localNow();
    // A failed move leaves the file where it is; the next record tries again.
    moveWithoutReplacing(name, base + platform::formatDateTimeCompact(now) + ".log");
  }
  return true;
}

TLogThreadProc::TLogThreadProc(platform::LocalClock clock, std::uint64_t rollOverSize)
    : TBaseProessThread({}, clock), clock_(std::move(clock)), rollOverSize_(rollOverSize) {}

TLogThreadProc::~TLogThreadProc() { Stop(); }

void TLogThreadProc::SetFileName(const std::filesystem::path& name) {
  std::lock_guard lock(nameMutex_);
  fileName_ = name;
}

void TLogThreadProc::SetWriteFailed(std::function<void(const std::filesystem::path&)> failed) {
  std::lock_guard lock(nameMutex_);
  writeFailed_ = std::move(failed);
}

std::filesystem::path TLogThreadProc::FileName() const {
  std::lock_guard lock(nameMutex_);
  return fileName_;
}

void TLogThreadProc::Execute() {
  // Unlike the other queue threads, a log thread empties its queue before it
  // ends: the records of the last moments of a run are the ones most needed.
  while (WaitForItem()) {
    const TQueueNode& node = ReadNode();
    const std::filesystem::path file = FileName();
    if (!AppendLogRecord(file, node.Bytes(), rollOverSize_, clock_) && !file.empty() && file != failedFile_) {
      failedFile_ = file;
      std::function<void(const std::filesystem::path&)> failed;
      {
        std::lock_guard lock(nameMutex_);
        failed = writeFailed_;
      }
      if (failed) failed(file);
    }
    AdvanceRead();
  }
}
