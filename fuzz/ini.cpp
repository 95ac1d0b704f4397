// Feeds arbitrary bytes to the INI loader as a file on disk: lists sections
// and keys, reads every value in every form, then writes one key and checks
// that it reads back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/ScratchFolder.h"
#include "platform/core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("ini");
  const std::filesystem::path path = scratch.dir / "fuzz.ini";
  fuzzsupport::writeBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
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
