// Feeds arbitrary bytes as the order-entry files of an account folder: the
// one-click rules (QuickEntrustOption.xml), the quick-close rules
// (QuickQropOption.xml), the group window's pre-orders
// (CombinePreEntrust.xml) and the default hands per contract and per variety
// (QuickCodeDAmount.csv, QuickTypeDAmount.csv). Each is read the way the
// program reads it; what reads as an option file must write back and read
// again to the same elements, and a damaged file must come through unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/orders/uOrderActionRules.h"
#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "fuzz/ScratchFolder.h"
#include "plugins/group/preorders/uPreEntrustStore.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// An option file read, written back and read again: the same elements.
void RoundTrip(const std::filesystem::path& file, const char* root) {
  const fxdesk::TOptionElements first = fxdesk::ReadOptionElements(file, root);
  if (!first.error.empty() || first.elements.empty()) return;
  if (!fxdesk::WriteOptionElements(file, root, first.elements).empty()) return;
  const fxdesk::TOptionElements again = fxdesk::ReadOptionElements(file, root);
  Check(again.error.empty() && again.elements == first.elements);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("quickxml");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const auto rules = scratch.dir / fxdesk::kQuickEntrustOptionFile;
  fuzzsupport::writeBytes(rules, bytes);
  fxdesk::TRCQuickMoudleOne module;
  (void)module.LoadQuickRules(rules);
  for (const fxdesk::TQuickEntrustRule& rule : module.FQuickRules) {
    Check(module.RuleByKeyCode(rule.keycode) != nullptr);
    (void)fxdesk::RuleHotKeyText(rule);
    (void)fxdesk::QuickRuleActionText(rule.action, std::to_string(rule.priceunit));
  }
  RoundTrip(rules, fxdesk::kQuickRuleRoot);

  const auto drops = scratch.dir / fxdesk::kQuickDropOptionFile;
  fuzzsupport::writeBytes(drops, bytes);
  std::vector<fxdesk::TQuickDropOption> options;
  if (fxdesk::LoadQuickDropOptions(drops, options)) {
    for (const auto& option : options)
      Check(fxdesk::GetQuickDropOption(options, option.contractCode, 0, 0).contractCode ==
            option.contractCode);
  }
  RoundTrip(drops, fxdesk::kQuickDropRoot);

  const auto preorders = scratch.dir / basketplug::kPreEntrustFileName;
  fuzzsupport::writeBytes(preorders, bytes);
  std::vector<std::string> list;
  std::string error;
  if (basketplug::TPreEntrustStore::ListPreEntrusts(preorders, list, "", &error)) {
    basketplug::TCombineOrderHeader header{};
    for (const std::string& row : list) {
      const std::string id = row.substr(0, row.find(';'));
      (void)basketplug::TPreEntrustStore::ReadPreEntrust(preorders, id, header);
    }
    (void)basketplug::TPreEntrustStore::UpdatePreEntrust(preorders, "1", basketplug::kPreEntrustDone);
    (void)basketplug::TPreEntrustStore::AddPreEntrust(preorders, header, "10:00:00");
  } else if (std::filesystem::exists(preorders)) {
    // Damaged: nothing of it is overwritten by any operation.
    basketplug::TCombineOrderHeader header{};
    Check(!basketplug::TPreEntrustStore::UpdatePreEntrust(preorders, "1", basketplug::kPreEntrustDone));
    Check(basketplug::TPreEntrustStore::AddPreEntrust(preorders, header, "10:00:00").empty());
    Check(fuzzsupport::readBytes(preorders) == bytes);
  }

  for (const char* name : {fxdesk::kQuickCodeDAmountFile, fxdesk::kQuickTypeDAmountFile})
    fuzzsupport::writeBytes(scratch.dir / name, bytes);
  module.LoadDefaultAmounts(scratch.dir);
  std::vector<std::pair<std::string, std::string>> rows;
  if (fxdesk::ReadCodeAmountFile(scratch.dir / fxdesk::kQuickCodeDAmountFile, rows).empty()) {
    for (const auto& row : rows) (void)module.GetDefaultAmount(row.first);
    if (fxdesk::WriteCodeAmountFile(scratch.dir / fxdesk::kQuickCodeDAmountFile, rows).empty()) {
      std::vector<std::pair<std::string, std::string>> again;
      Check(fxdesk::ReadCodeAmountFile(scratch.dir / fxdesk::kQuickCodeDAmountFile, again).empty());
      // An empty table is written as the one line ",".
      if (!rows.empty()) Check(again == rows);
    }
  }
  return 0;
}
