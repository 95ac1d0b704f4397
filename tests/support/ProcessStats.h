#pragma once
// What a process costs, read from /proc: resident memory (now and at its
// peak), open descriptors, and a wait for a condition with a deadline.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/Sanitizers.h"
#ifdef FXTEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace fxtest {

// A "Vm..." line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM", "VmSize"); -1
// when the process or the line is missing.
inline long ProcStatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Resident memory now. Under AddressSanitizer freed blocks wait in its
// quarantine before they go back; for this process they are given back
// first, so that the figure is what the program holds.
inline long RssKb(pid_t pid = ::getpid()) {
#ifdef FXTEST_ASAN
  if (pid == ::getpid()) __sanitizer_purge_allocator();
#endif
  return ProcStatusKb(pid, "VmRSS");
}
inline long PeakRssKb(pid_t pid = ::getpid()) { return ProcStatusKb(pid, "VmHWM"); }

// Starts the peak (VmHWM) of the process over from its present size.
inline bool ResetPeakRss(pid_t pid = ::getpid()) {
  std::ofstream out("/proc/" + std::to_string(pid) + "/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// Descriptors the process holds open.
inline long OpenDescriptors(pid_t pid = ::getpid()) {
  std::error_code ec;
  long n = 0;
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
       !ec && it != end; it.increment(ec))
    ++n;
  return ec ? -1 : n;
}

// Polls pred every few milliseconds until it holds or the timeout passed.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace fxtest
