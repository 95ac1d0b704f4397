/*
 * Finds the program folder, from an override under a mutex or else from the running process, and
 * builds account folders below it once the account text has passed a character check.
 */
#include "platform/core/Paths.h"

#include <mutex>
#include <system_error>

#include "platform/core/TextUtil.h"

namespace platform {

namespace {
std::mutex g_mutex;
std::filesystem::path g_override;

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

std::filesystem::path programFolder() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
  }
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // With ec passed, a failed lookup does not throw; the working directory stands in, or an empty
  // path if that fails too.
  if (ec || exe.empty()) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

void setProgramFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(g_mutex);
  g_override = folder;
}

bool isFundAccountText(std::string_view account) {
  const std::string t = trimBlanks(account);
  if (t.empty() || t.size() > 16) return false;
  for (char c : t)
    if (!isAsciiAlnum(c)) return false;
  return true;
}

std::optional<std::filesystem::path> accountFolder(std::string_view fundAccount) {
  if (!isFundAccountText(fundAccount)) return std::nullopt;
  // The check looked at the trimmed text, so the same trimming applies here: " 1001 " gives the
  // folder "1001".
  return programFolder() / trimBlanks(fundAccount);
}

}  // namespace platform
