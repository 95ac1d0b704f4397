#pragma once
// Counts the copies of a secret in this process's writable memory (heap,
// stacks, anonymous mappings, data), live or freed. The secret is kept
// masked here (each byte XOR a key), so that the scanner adds no copy of its
// own; the memory is read through /proc/self/mem into a buffer of a mapping
// of its own, which the scan skips and wipes.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fxtest {

class SecretScan {
 public:
  static constexpr unsigned char kMask = 0x5A;

  // masked: the secret's bytes, each XOR kMask.
  explicit SecretScan(std::vector<unsigned char> masked) : masked_(std::move(masked)) {
    buffer_ = static_cast<unsigned char*>(
        ::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~SecretScan() {
    if (buffer_ != MAP_FAILED) ::munmap(buffer_, kChunk);
  }
  SecretScan(const SecretScan&) = delete;
  SecretScan& operator=(const SecretScan&) = delete;

  // The masked form of a plain byte (for building masked secrets).
  static unsigned char Mask(char c) { return static_cast<unsigned char>(c) ^ kMask; }
  // A password of the tests' own, masked: a test unmasks it one character at
  // a time where it is typed or written, and never holds it plain.
  static std::vector<unsigned char> MaskedTestPassword() {
    return {Mask('Q'), Mask('z'), Mask('8'), Mask('P'), Mask('w'), Mask('3'), Mask('L'), Mask('k')};
  }

  // Copies of the secret as single bytes (ASCII, GBK, UTF-8) and as UTF-16.
  int Count() const { return CountOf(1) + CountOf(2); }

 private:
  static constexpr std::size_t kChunk = 1 << 20;

  // Copies with `stride` bytes a character (2: UTF-16, high bytes zero).
  int CountOf(std::size_t stride) const {
    if (buffer_ == MAP_FAILED || masked_.empty()) return 0;
    const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const std::size_t length = masked_.size() * stride;
    int found = 0;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
      std::istringstream in(line);
      std::string range, perms;
      in >> range >> perms;
      if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
      if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos) continue;
      const std::uintptr_t from = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
      const std::uintptr_t to = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
      const auto own = reinterpret_cast<std::uintptr_t>(buffer_);
      if (own >= from && own < to) continue;
      // Chunks overlap by the pattern's length, so that no copy falls between two.
      for (std::uintptr_t at = from; at < to;) {
        const std::size_t want = std::min<std::uintptr_t>(kChunk, to - at);
        const ssize_t got = ::pread(fd, buffer_, want, static_cast<off_t>(at));
        if (got <= 0) break;
        found += Matches(static_cast<std::size_t>(got), stride);
        if (at + static_cast<std::size_t>(got) >= to || static_cast<std::size_t>(got) <= length) break;
        at += static_cast<std::size_t>(got) - length + 1;
      }
      explicitWipe();
    }
    ::close(fd);
    return found;
  }
  int Matches(std::size_t size, std::size_t stride) const {
    const std::size_t length = masked_.size() * stride;
    int found = 0;
    for (std::size_t i = 0; i + length <= size; ++i) {
      bool same = true;
      for (std::size_t k = 0; same && k < masked_.size(); ++k) {
        same = (buffer_[i + k * stride] ^ kMask) == masked_[k];
        for (std::size_t z = 1; same && z < stride; ++z) same = buffer_[i + k * stride + z] == 0;
      }
      found += same ? 1 : 0;
    }
    return found;
  }
  void explicitWipe() const {
    auto* p = reinterpret_cast<volatile unsigned char*>(buffer_);
    for (std::size_t i = 0; i < kChunk; ++i) p[i] = 0;
  }

  std::vector<unsigned char> masked_;
  unsigned char* buffer_ = static_cast<unsigned char*>(MAP_FAILED);
};

}  // namespace fxtest
