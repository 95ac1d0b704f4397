// Arbitrary bytes as the VIP edition's settings files: ZiZizuv.ini (every key
// with the readings the window takes from it, then a full write that must
// read back the same, then the window layout saved at shutdown, which must
// read back as saved), QuickEntrustSet.csv beside it, Client.ini's client
// options and SelectPriceCode.ini's self-selected contracts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ColorText.h"
#include "vip/window/entry/uQuoteEntry.h"
#include "vip/window/settings/uTradeSettings.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool SameLayout(const vip::TFormLayout& a, const vip::TFormLayout& b) {
  return a.MainX == b.MainX && a.MainY == b.MainY && a.MiniX == b.MiniX && a.MiniY == b.MiniY &&
         a.PriceH == b.PriceH && a.Height == b.Height && a.Width == b.Width &&
         a.EntrustBusinWidth == b.EntrustBusinWidth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("vipsettings");
  const std::filesystem::path ini = scratch.dir / vip::kTradeIniFile;
  const std::filesystem::path quick = scratch.dir / fxdesk::kQuickEntrustSetFile;
  const std::filesystem::path client = scratch.dir / vip::kClientIniFile;
  const std::filesystem::path codes = scratch.dir / "SelectPriceCode.ini";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& file : {ini, quick, client, codes}) fuzzsupport::writeBytes(file, bytes);

  vip::TTradeSettings settings;
  (void)vip::ReadTradeSettings(ini, scratch.dir, settings);
  (void)settings.AutoLockSeconds();
  // The code box's items, from either list.
  (void)fxdesk::QuickCodeItems(settings.QuickCodes);
  (void)fxdesk::QuickCodeItems(settings.QuickModes);
  (void)settings.WithDrawAllKind();
  for (const std::string* colour : {&settings.PriceUpColor, &settings.PriceDownColor})
    (void)platform::ui::colorFromText(*colour);
  if (vip::WriteTradeSettings(ini, settings).empty()) {
    vip::TTradeSettings back;
    Check(vip::ReadTradeSettings(ini, scratch.dir, back).empty());
    Check(back.QuickCodes == settings.QuickCodes && back.PriceUpColor == settings.PriceUpColor &&
          back.PriceDownColor == settings.PriceDownColor &&
          back.DefaultFutuAccount == settings.DefaultFutuAccount &&
          back.WithDrawAll == settings.WithDrawAll && SameLayout(back.Layout, settings.Layout));
    // The window's place and size at shutdown.
    vip::TFormLayout closing = back.Layout;
    closing.MainX = 40;
    closing.Width = 1024;
    if (vip::SaveFormLayout(ini, closing).empty()) {
      vip::TTradeSettings saved;
      Check(vip::ReadTradeSettings(ini, scratch.dir, saved).empty());
      Check(SameLayout(saved.Layout, closing));
    }
  }

  vip::TClientOptions options;
  (void)vip::LoadClientOptions(client, options);

  std::vector<std::string> lines;
  (void)platform::readGbkLines(codes, lines);
  for (const vip::TSelfSelectRow& row : vip::ParseSelfSelectLines(lines))
    Check(row.code.find('|') == std::string::npos && row.name.find('|') == std::string::npos);
  return 0;
}
