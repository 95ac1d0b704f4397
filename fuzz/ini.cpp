// Feeds arbitrary bytes to the INI loader as a file on disk: lists sections
// and keys, reads every value in every form, then writes one key and checks
// that it reads back.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/IniFile.h"

namespace {

std::filesystem::path scratchFile() {
  std::error_code ec;
  std::filesystem::path base =
      std::filesystem::exists("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("fuzz_ini_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir, ec);
  return dir / "fuzz.ini";
}

// The scratch folder goes away when the fuzzer exits.
struct ScratchFolder {
  std::filesystem::path file = scratchFile();
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(file.parent_path(), ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder scratch;
  const std::filesystem::path& path = scratch.file;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::IniFile ini(path);
  std::string firstSection;
  for (const std::string& section : ini.sections()) {
    if (firstSection.empty()) firstSection = section;
    for (const std::string& key : ini.keys(section)) {
      (void)ini.readString(section, key);
      (void)ini.readInteger(section, key, 0);
      (void)ini.readBool(section, key, false);
      (void)ini.readFloat(section, key, 0.0);
    }
  }
  const std::string section = firstSection.empty() ? "Fuzz" : firstSection;
  if (ini.writeString(section, "FuzzKey", " written value ")) {
    if (ini.readString(section, "fuzzkey") != " written value ") std::abort();
  }
  return 0;
}
