#pragma once
// One-click orders of the VIP main window ("一键下单"): the check box and its
// label switch the mode, which greys the entry, turns follow-price off and
// empties the trading-code box until an order fills it. The context menu
// pmMain of the price grids holds the four fixed commands (type 2, keys of
// [HotKey] SB, BB, BS, SS, quantities and offsets of QuickEntrustSet.csv)
// and, while the mode is on with type 1, one hidden entry per rule of
// QuickEntrustOption.xml with the rule's key. Each command turns the
// selected price row into an order of the entry and submits it, or stops at
// the "下单" button when it needs confirming. The prices and refusals are
// those of uQuickEntry.h.

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "mainwindow/entry/IQuickEntryTarget.h"
#include "mainwindow/settings/uSettingsCsv.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QWidget;

namespace vip {

class IMainWindowServices;
class TOrderEntry;
struct TTradeSettings;

class TQuickEntrust : public QObject {
  Q_OBJECT

 public:
  struct TContext {
    IMainWindowServices* main = nullptr;
    QWidget* window = nullptr;  // the main window: the keys act while it has the focus
    TOrderEntry* entry = nullptr;
    QCheckBox* chkQuickEntrust = nullptr;
    QLabel* lblRealQuickEntrust = nullptr;
    // The current row of the active price grid; nullopt when the active
    // price tab is none of the grids.
    std::function<std::optional<fxdesk::TQuickPriceRow>()> selectedPriceRow;
    std::function<int()> tradePageIndex;
  };
  explicit TQuickEntrust(TContext context);
  ~TQuickEntrust() override;

  // QuickEntrustType, the four keys, QEntrustNeedConfirm and the rows of
  // QuickEntrustSet.csv; the keys are bound again while the mode is on.
  void ApplySettings(const TTradeSettings& settings);
  // The rules of QuickEntrustOption.xml and the default quantities of the
  // account folder.
  void LoadRules(const std::filesystem::path& accountDir);
  const fxdesk::TRCQuickMoudleOne& Module() const { return module_; }

  QMenu* pmMain = nullptr;
  QAction* mniNQuickSBuy = nullptr;   // "卖价买进"
  QAction* mniNQuickBBuy = nullptr;   // "买价买进"
  QAction* mniNQuickBSell = nullptr;  // "买价卖出"
  QAction* mniNQuickSSell = nullptr;  // "卖价卖出"
  const std::vector<QAction*>& QuickRuleItems() const { return ruleItems_; }

  bool QuickMode() const;
  // Runs on every change of the check box, by the user or by code.
  void chkQuickEntrustClick();
  void QuickEntrustFromPrice(int mode);
  void QuickModuleEntrust(int ruleIndex);
  void CreateQuickRuleItems();
  void FreeQuickRuleItems();
  void QuickRuleItemClick(QAction* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetFixedKeys(bool on);
  // The common start of both kinds; false when stopped (its text shown).
  bool CommonStart(fxdesk::TQuickPriceRow& row, bool clearStatus);
  void Refuse(const std::string& text);
  void ConfirmOrSubmit(bool confirm);

  TContext c_;
  fxdesk::TRCQuickMoudleOne module_;
  int quickEntrustType_ = 2;
  std::string keys_[4];
  bool needConfirm_ = false;
  std::vector<fxdesk::TQuickEntrustSet> sets_;
  std::vector<QAction*> ruleItems_;
  bool on_ = false;
  // The side and open/close the trader had set when the mode began.
  fxdesk::TEntryBox::TSideChoice sideBefore_;
};

}  // namespace vip
