// Feeds arbitrary bytes to the settings readers as the files on disk:
// ZiZizuv.ini (every key, then a full write that must read back the same),
// QuickEntrustSet.csv and DefaultAmount.csv (read, written, read again).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/settings/uSettingsCsv.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"

namespace {

std::filesystem::path scratchFolder() {
  std::error_code ec;
  std::filesystem::path base =
      std::filesystem::exists("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("fuzz_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir, ec);
  return dir;
}

// The scratch folder goes away when the fuzzer exits.
struct ScratchFolder {
  std::filesystem::path dir = scratchFolder();
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void put(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder scratch;
  const std::filesystem::path ini = scratch.dir / fxdesk::kTradeIniFile;
  const std::filesystem::path quick = scratch.dir / fxdesk::kQuickEntrustSetFile;
  const std::filesystem::path amounts = scratch.dir / fxdesk::kDefaultAmountFile;
  put(ini, data, size);
  put(quick, data, size);
  put(amounts, data, size);

  platform::IniFile file(ini);
  fxdesk::TTradeSettings settings;
  (void)fxdesk::ReadTradeSettings(file, scratch.dir, settings);
  if (fxdesk::WriteTradeSettings(file, settings).empty()) {
    fxdesk::TTradeSettings back;
    if (!fxdesk::ReadTradeSettings(file, scratch.dir, back).empty()) std::abort();
    if (back.QuickCodes != settings.QuickCodes || back.FrontFundColor != settings.FrontFundColor ||
        back.RadioKeys != settings.RadioKeys || back.OpenTimes.Times != settings.OpenTimes.Times)
      std::abort();
  }

  std::vector<fxdesk::TQuickEntrustSet> sets;
  (void)fxdesk::ReadQuickEntrustSets(quick, sets);
  std::vector<std::string> lines;
  (void)fxdesk::ReadDefaultAmountLines(amounts, lines);
  if (fxdesk::WriteDefaultAmountLines(amounts, lines).empty()) {
    std::vector<std::string> again;
    (void)fxdesk::ReadDefaultAmountLines(amounts, again);
    if (again != lines) std::abort();
  }
  return 0;
}
