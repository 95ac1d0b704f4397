#pragma once
// Shared by the fuzz targets that work on files: a scratch folder per fuzzer
// process (in memory under /dev/shm when there is one), removed when the
// fuzzer exits, and whole-file writes and reads.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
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

// The input as the file `name` of the folder, and `fresh`, another file of
// the folder that does not exist yet, for writing anew.
struct InputFile {
  std::filesystem::path file;
  std::filesystem::path fresh;
};
inline InputFile writeInput(const ScratchFolder& scratch, std::string_view name, const std::uint8_t* data,
                            std::size_t size) {
  InputFile in{scratch.dir / name, scratch.dir / "fresh.ini"};
  writeBytes(in.file, std::string_view(reinterpret_cast<const char*>(data), size));
  std::error_code ec;
  std::filesystem::remove(in.fresh, ec);
  return in;
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fuzzsupport
