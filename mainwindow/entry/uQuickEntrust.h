#pragma once
// One-click orders and the quantity multiplier of the entry panel. The
// component owns the one-click check box row, the multiplier row, the four
// popup commands of the price pages and the hidden hot-key items; it fills
// the panel and submits through IQuickEntryTarget.
//
// Hot keys while one-click mode is on: QuickEntrustType 1 binds one hidden
// item per rule of the quick-entry module; 2 gives the four popup commands
// their [HotKey] keys. The multiplier keys set the multiplier box.

#include <QObject>
#include <string>
#include <vector>

#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "mainwindow/entry/IQuickEntryTarget.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "platform/core/ShortCutText.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace fxdesk {

// The settings one-click mode reads (section Param, HotKey and Radio of
// ZiZizuv.ini, and QuickEntrustSet.csv).
struct TQuickEntrustSettings {
  int QuickEntrustType = 2;
  std::string SB, BB, BS, SS;
  bool QEntrustNeedConfirm = false;
  bool UseRealAmount = false;
  std::vector<std::pair<std::string, std::string>> Radio;  // key text, value
  double RadioPoint = 1;
  std::vector<TQuickEntrustSet> Sets;
};

class TQuickEntrust : public QObject {
  Q_OBJECT

 public:
  // window: the main form (hidden items keep their keys through it);
  // pmMain: the popup menu that holds the hidden hot-key items and the four
  // popup commands.
  TQuickEntrust(IQuickEntryTarget& target, QWidget& window, QMenu& pmMain, TRCQuickMoudleOne& module,
                const TContractList& contracts);
  ~TQuickEntrust() override;

  // New settings; when one-click mode is on its hot keys are bound again.
  void ApplySettings(const TQuickEntrustSettings& settings);
  const TQuickEntrustSettings& Settings() const { return settings_; }

  // The rows the entry panel places: the check box with its labels, and the
  // multiplier (hidden and disabled while one-click mode is off).
  QWidget* pnlQuickEntrust = nullptr;
  QCheckBox* chkQuickEntrust = nullptr;
  QLabel* lblQuickEntrust = nullptr;
  QLabel* lblRealQuickEntrust = nullptr;
  QWidget* pnlRadio = nullptr;
  QLabel* lblRatio = nullptr;
  QLineEdit* edtRadio = nullptr;
  QToolButton* udRadioUp = nullptr;
  QToolButton* udRadioDown = nullptr;

  QAction* mniNQuickSBuy = nullptr;
  QAction* mniNQuickBBuy = nullptr;
  QAction* mniNQuickBSell = nullptr;
  QAction* mniNQuickSSell = nullptr;

  bool QuickMode() const;
  void chkQuickEntrustClick();
  void mniNQuickSBuyClick() { PopupCommand(mniNQuickSBuy, 0); }
  void mniNQuickBBuyClick() { PopupCommand(mniNQuickBBuy, 1); }
  void mniNQuickBSellClick() { PopupCommand(mniNQuickBSell, 2); }
  void mniNQuickSSellClick() { PopupCommand(mniNQuickSSell, 3); }
  void QuickEntrustFromPrice(int kind);
  void QuickModuleEntrust(const TQuickEntrustRule& rule);

  void CreateQuickRuleHotKeys();
  void FreeQuickRuleHotKeys();
  void QuickRuleHotKeyClick(QAction* item);
  void CreateRadioHotKeys();
  void FreeRadioHotKeys();
  void RadioHotKeyClick(QAction* item);
  const std::vector<QAction*>& QuickRuleItems() const { return ruleItems_; }
  const std::vector<QAction*>& RadioItems() const { return radioItems_; }

  void udRadioClick(bool up);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PopupCommand(QAction* item, int kind);
  // The digit guard: true when the key was typed into the quantity box.
  bool TypedIntoQuantity(platform::TShortCut shortCut);
  // Steps 1 and 2 shared by both kinds of orders: false when refused.
  bool ReadRow(TQuickPriceRow& row);
  void SetQuickKeys(bool on);
  void ConfirmOrSubmit(bool confirm, const std::string& code, bool buy, const std::string& price,
                       const std::string& hands);

  IQuickEntryTarget& target_;
  QWidget& window_;
  QMenu& pmMain_;
  TRCQuickMoudleOne& module_;
  const TContractList& contracts_;
  TQuickEntrustSettings settings_;
  std::vector<QAction*> ruleItems_;
  std::vector<QAction*> radioItems_;
};

}  // namespace fxdesk
