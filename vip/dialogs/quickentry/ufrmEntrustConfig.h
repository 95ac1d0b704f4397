#pragma once
// The VIP order-entry settings dialog "委托参数": fxdesk's dialog with the
// pages 常规, 下单顺序, 声音设置 and 一键下单, plus the box that puts the
// account's name on the task bar and the default trading code of one-click
// orders on the financial-futures exchange (stored scrambled). The
// withdraw-all key takes the VIP check and its captured keys. Rules, rows and
// settings are written only by OK; a file that cannot be written is reported
// and the dialog stays open with the user's edits.

#include <string>
#include <utility>
#include <vector>

#include "dialogs/quickentry/ufrmEntrustConfig.h"

namespace vip {

// What this edition's dialog leaves out of fxdesk's or does otherwise: no
// quick-close and reminder pages, no price and fund boxes; a cancel-all key
// of combinations only; the mode-two keys checked when a key is released in
// them; the mode-two row's price not rewritten by typed ticks.
inline constexpr fxdesk::TEntrustConfigOptions kEntrustConfigOptions{false, false, false, false, false};

class TfrmEntrustConfig : public fxdesk::TfrmEntrustConfig {
 public:
  explicit TfrmEntrustConfig(QWidget* parent = nullptr);

  // The main window's one-click trading codes of the financial-futures
  // exchange: name = trading code, value = the text the combo shows.
  void SetTradingCodes(std::vector<std::pair<std::string, std::string>> codes);

  QCheckBox* chkShowNameOnTask = nullptr;
  QComboBox* cbbDefaultFutuAccount = nullptr;

 protected:
  void LoadEditionSettings(const platform::IniFile& ini) override;
  void SaveEditionStrings(std::vector<platform::IniFile::Value>& v) const override;
  std::string WithdrawAllKeyRefusal(const std::string& text) const override;

 private:
  std::vector<std::pair<std::string, std::string>> tradingCodes_;
};

}  // namespace vip
