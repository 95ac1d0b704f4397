#pragma once
// Small system queries and actions the windows need: the network card's
// address, the process list, our file version and opening a file or address
// with the desktop's default program.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Version text of our programs (they carry no version resource). The build
// may define it; "1.0.0.0" otherwise.
#ifndef FXDESK_VERSION
#define FXDESK_VERSION "1.0.0.0"
#endif

namespace platform {

using MacAddress = std::array<std::uint8_t, 6>;

// Hardware address of the first network interface under sysClassNet that is
// not a loopback and has a nonzero 6-byte address. Interfaces backed by a
// device come before virtual ones (bridges, tunnels, containers); within each
// kind the order is by name. nullopt when there is none.
std::optional<MacAddress> primaryMacAddress(const std::filesystem::path& sysClassNet = "/sys/class/net");

struct ProcessInfo {
  int pid = 0;
  std::string exePath;  // full path of the executable; empty when not readable
  std::string argv0;    // first word of the command line
  std::string comm;     // kernel's short name (at most 15 characters)
};

// Every process visible under procRoot.
std::vector<ProcessInfo> listProcesses(const std::filesystem::path& procRoot = "/proc");

// True when some process's executable file name or full path equals name,
// ignoring ASCII letter case. A name ending in ".exe" also matches the same
// name without it, since our programs carry no such suffix here.
bool isProcessRunning(std::string_view name, const std::filesystem::path& procRoot = "/proc");

// Version text of a file. Our programs and libraries carry no version
// resource, so this is the version our build defines (FXDESK_VERSION) for any
// file.
std::string fileVersion(const std::filesystem::path& file);

// Opens a file or address with the desktop's default program: runs opener
// (xdg-open) with the target as its single argument, without a shell, and
// does not wait for it. A target starting with '-' is passed as "./" + target
// so that it cannot be read as an option. False when the program cannot be
// started.
bool shellOpen(std::string_view target, const std::string& opener = "xdg-open");

// Starts the program at its full path with one argument, without a shell and
// without waiting. False when the path is not absolute or the program cannot
// be started.
bool startProgram(const std::filesystem::path& program, std::string_view argument);

}  // namespace platform
