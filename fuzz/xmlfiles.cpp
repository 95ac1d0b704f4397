// Feeds arbitrary bytes as the two XML option files (the pre-order store and
// the menu hot-key file) and runs every operation on them. A file that does
// not load must come through unchanged; one that loads must list, read and
// update without fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/toolkit/uSDKMenuShortCuts.h"

namespace {

class FuzzItem : public fxdesk::MenuItemKeys {
 public:
  explicit FuzzItem(std::string caption) : caption_(std::move(caption)) {}
  std::string Caption() const override { return caption_; }
  fxdesk::TShortCut ShortCut() const override { return key_; }
  void SetShortCut(fxdesk::TShortCut key) override { key_ = key; }

 private:
  std::string caption_;
  fxdesk::TShortCut key_ = 0;
};

class Menu : public fxdesk::MenuBarKeys {
 public:
  std::vector<std::vector<FuzzItem>> menus{{FuzzItem("普通委托"), FuzzItem("-")},
                                           {FuzzItem("锁屏"), FuzzItem("a")}};
  int MenuCount() const override { return static_cast<int>(menus.size()); }
  int ItemCount(int m) const override { return static_cast<int>(menus[m].size()); }
  fxdesk::MenuItemKeys& Item(int m, int i) override { return menus[m][i]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzsupport::ScratchFolder scratch("xmlfiles");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  using TK = fxdesk::TBusinessToolKit;

  const std::filesystem::path store = scratch.dir / "PreEntrust.xml";
  fuzzsupport::writeBytes(store, bytes);
  std::vector<std::string> rows;
  std::string error;
  const bool listed = TK::ListPreEntrusts(store, rows, "", &error);
  if (!listed && !error.empty()) {
    // Damaged: nothing listed, nothing changed by any operation.
    fxdesk::TEntrustRecord record{};
    if (!rows.empty() || TK::ReadPreEntrust(store, "1", record) || TK::UpdatePreEntrust(store, "1", -1) ||
        !TK::AddPreEntrust(store, record, "10:00:00").empty() || fuzzsupport::readBytes(store) != bytes) {
      std::abort();
    }
  } else if (listed) {
    fxdesk::TEntrustRecord record{};
    TK::ReadPreEntrust(store, "1", record);
    TK::UpdatePreEntrust(store, "1", -1);
    TK::AddPreEntrust(store, record, "10:00:00");
    TK::ListPreEntrusts(store, rows, ",0,", nullptr);
  }

  const std::filesystem::path keys = scratch.dir / "menuhotkeycfg.xml";
  fuzzsupport::writeBytes(keys, bytes);
  Menu menu;
  if (!fxdesk::TToolKit::LoadMenuShortCuts(menu, keys)) {
    for (const auto& m : menu.menus)
      for (const auto& item : m)
        if (item.ShortCut() != 0) std::abort();
  } else {
    fxdesk::TToolKit::SaveMenuShortCuts(menu, keys);
  }
  return 0;
}
