#pragma once
// Shared by the fuzz targets that work on files: a scratch folder per fuzzer
// process (in memory under /dev/shm when there is one), removed when the
// fuzzer exits, and whole-file writes and reads.

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace fuzzsupport {

struct ScratchFolder {
  explicit ScratchFolder(std::string_view name) {
    std::error_code ec;
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    dir = base / ("fuzz_" + std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir, ec);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path dir;
};

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fuzzsupport
