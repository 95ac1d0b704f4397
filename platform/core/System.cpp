/*
 * Reads facts about the machine from the sysfs and proc trees and starts other programs. Both
 * directory roots are parameters, so the queries can run on any tree with the same layout. An
 * entry whose details cannot be read is skipped or keeps empty fields. isProcessRunning searches a
 * fresh listProcesses result on each call; shellOpen and startProgram share spawnDetached and
 * differ in whether PATH is searched.
 */
#include "platform/core/System.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>
#include <tuple>

#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string readFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The whole file, or as much of it as could be read: a process that ends
// between the open and the read of its /proc file fails the read (ESRCH).
std::string readAll(const fs::path& file) {
  std::string out;
  readFileBytes(file, out);
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "aa:bb:cc:dd:ee:ff" -> six bytes.
std::optional<MacAddress> parseMac(std::string_view text) {
  // Six digit pairs and five colons make 17 characters. This test keeps the indexes below in
  // range, and i < 5 stops the colon test from reading index 17 after the last pair.
  if (text.size() != 17) return std::nullopt;
  MacAddress mac{};
  for (std::size_t i = 0; i < 6; ++i) {
    int hi = hexDigit(text[i * 3]);
    int lo = hexDigit(text[i * 3 + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    if (i < 5 && text[i * 3 + 2] != ':') return std::nullopt;
    mac[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return mac;
}

std::string_view baseName(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<MacAddress> primaryMacAddress(const fs::path& sysClassNet) {
  struct Candidate {
    bool isVirtual;
    std::string name;
    MacAddress mac;
  };
  std::vector<Candidate> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sysClassNet, ec)) {
    const fs::path dir = entry.path();
    const std::string name = dir.filename().string();
    // 772 is the loopback link type; flag 0x8 marks a loopback interface.
    if (name == "lo" || readFirstLine(dir / "type") == "772") continue;
    std::string flags = readFirstLine(dir / "flags");
    // The file holds hexadecimal text, and base 16 accepts its "0x" prefix: "0x1003" & 0x8 is 0
    // and stays, "0x9" & 0x8 is 8 and is skipped.
    if (!flags.empty() && (std::strtoul(flags.c_str(), nullptr, 16) & 0x8) != 0) continue;
    auto mac = parseMac(readFirstLine(dir / "address"));
    if (!mac || *mac == MacAddress{}) continue;
    std::error_code ec2;
    // A failed check also returns false, so such an interface counts as virtual and sorts behind
    // those with a device.
    bool isVirtual = !fs::exists(dir / "device", ec2);
    found.push_back({isVirtual, name, *mac});
  }
  if (found.empty()) return std::nullopt;
  auto best = std::min_element(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    // false sorts before true, which puts device-backed interfaces first. Names compare as plain
    // text, so "eth10" comes before "eth2".
    return std::tie(a.isVirtual, a.name) < std::tie(b.isVirtual, b.name);
  });
  return best->mac;
}

std::vector<ProcessInfo> listProcesses(const fs::path& procRoot) {
  std::vector<ProcessInfo> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(procRoot, ec)) {
    const std::string name = entry.path().filename().string();
    ProcessInfo info;
    const char* end = name.data() + name.size();
    auto [ptr, err] = std::from_chars(name.data(), end, info.pid);
    // The whole name must be a positive number, which passes over entries such as "self" and
    // "12a".
    if (name.empty() || err != std::errc() || ptr != end || info.pid <= 0) continue;
    std::error_code ec2;
    fs::path exe = fs::read_symlink(entry.path() / "exe", ec2);
    if (!ec2) {
      info.exePath = exe.string();
      // Linux appends this mark to the link target once the executable has been removed or
      // replaced on disk. Without the cut, a program updated while running would no longer match
      // its own name.
      constexpr std::string_view kDeleted = " (deleted)";
      if (info.exePath.ends_with(kDeleted)) info.exePath.resize(info.exePath.size() - kDeleted.size());
    }
    std::string cmdline = readAll(entry.path() / "cmdline");
    // Arguments are separated by NUL. With no NUL, find returns npos and the whole text is taken;
    // an empty command line gives an empty argv0.
    info.argv0 = cmdline.substr(0, cmdline.find('\0'));
    info.comm = readFirstLine(entry.path() / "comm");
    out.push_back(std::move(info));
  }
  return out;
}

bool isProcessRunning(std::string_view name, const fs::path& procRoot) {
  if (name.empty()) return false;
  std::vector<std::string_view> wanted{name};
  // "Foo.exe" also looks for "Foo", so a process at "/opt/foo" matches through its base name.
  // Requiring more than four characters keeps a bare ".exe" from adding an empty name.
  if (name.size() > 4 && equalsNoCase(name.substr(name.size() - 4), ".exe")) {
    wanted.push_back(name.substr(0, name.size() - 4));
  }
  auto matches = [&](std::string_view path) {
    if (path.empty()) return false;
    for (std::string_view w : wanted) {
      if (equalsNoCase(path, w) || equalsNoCase(baseName(path), w)) return true;
    }
    return false;
  };
  for (const ProcessInfo& p : listProcesses(procRoot)) {
    if (matches(p.exePath) || matches(p.argv0) || matches(p.comm)) return true;
  }
  return false;
}

std::string fileVersion(const fs::path& /*file*/) { return FXDESK_VERSION; }

namespace {

// Starts argv[0] with its arguments (no shell) and reaps it in the background.
bool spawnDetached(std::vector<std::string> args, bool searchPath) {
  // These pointers refer to the strings in args, which must stay alive and unchanged until the
  // spawn call returns. The closing null pointer marks the end of the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = searchPath ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  // The spawn functions return the error number itself, so any nonzero value is a failure; no
  // thread is started then.
  if (rc != 0) return false;
  // Reap the child when it ends so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so only EINTR repeats it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool shellOpen(std::string_view target, const std::string& opener) {
  std::string arg(target);
  if (arg.starts_with('-')) arg.insert(0, "./");
  return spawnDetached({opener, arg}, true);
}

bool startProgram(const fs::path& program, std::string_view argument) {
  if (!program.is_absolute()) return false;
  return spawnDetached({program.string(), std::string(argument)}, false);
}

}  // namespace platform
