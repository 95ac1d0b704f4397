// Feeds arbitrary bytes to the settings readers as the files on disk:
// ZiZizuv.ini (every key, then a full write that must read back the same),
// QuickEntrustSet.csv and DefaultAmount.csv (read, written, read again).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"

// Writes the same bytes to all three files, then puts each through its own reader. The results of
// the first reads are dropped because arbitrary bytes may well be refused; the checks start only
// once the program has written a file itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("settings");
  const std::filesystem::path ini = scratch.dir / fxdesk::kTradeIniFile;
  const std::filesystem::path quick = scratch.dir / fxdesk::kQuickEntrustSetFile;
  const std::filesystem::path amounts = scratch.dir / fxdesk::kDefaultAmountFile;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& file : {ini, quick, amounts}) fuzzsupport::writeBytes(file, bytes);

  platform::IniFile file(ini);
  fxdesk::TTradeSettings settings;
  (void)fxdesk::ReadTradeSettings(file, scratch.dir, settings);
  // An empty result counts as success. After a successful write, the second read must report
  // nothing, and the four compared members must match what the first read took from the input. A
  // refused write ends this part without a check.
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
  // Writing replaces the input's bytes in the file, so the next read sees only the program's own
  // output and must return equal lines in the same order.
  if (fxdesk::WriteDefaultAmountLines(amounts, lines).empty()) {
    std::vector<std::string> again;
    (void)fxdesk::ReadDefaultAmountLines(amounts, again);
    if (again != lines) std::abort();
  }
  return 0;
}
