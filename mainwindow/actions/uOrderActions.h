#pragma once
// The order and position actions of the main window: cancel one order (double
// click, Delete, menu), cancel all in its four variants, cancel by contract,
// amend ("撤单改价"), reverse open ("反向开仓") and the follow-up time-outs.
//
// The component reaches the trade tables through IOrderActionTables (the
// selected order row, the rows of the page's order grid, the selected
// position row) and the trade link through TOrderActionLink, so that both
// can be replaced in tests.

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uOrderActionRules.h"
#include "dialogs/orders/ufrmDropHodlQuick.h"
#include "tradelink/records/uEntrustRecord.h"

class QPushButton;
class QTimer;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

// Runs action with flag set while it runs (the window's mark that a reverse
// open or a lock is under way), unless the day's bill still waits for its
// confirmation: then its refusal (billRefusal, uBillWord.h; empty when the
// bill waits for nothing) shows in a box titled caption and nothing runs.
// Both editions' position actions go through it.
void RunUnlessBillUnconfirmed(QWidget* owner, const std::string& billRefusal, const char* caption, bool& flag,
                              const std::function<void()>& action);

class IMainWindowServices;
class IEntryDialog;
class TFollowUpEngine;
struct TFollowUpAction;
class TfrmModiPrice;
class TfrmHoldDone;
class TfrmLockHold;

// A row of the positions grid, by column name.
struct THoldRowValues {
  std::string ContractCode;
  std::string ExchType;
  std::string EntrustBS;
  std::string HedgeType;
  std::string TodayOpen;
  std::string HisOpen;
  std::string TotalEnable;
};

// What the actions need of the trade tables.
class IOrderActionTables {
 public:
  virtual ~IOrderActionTables() = default;
  // The page of pgcTrade shown (0 "F3委托挂单", 1 "F4委托查询", ...).
  virtual int ActivePage() const = 0;
  // The current data row of the page's order grid; nullopt when none.
  virtual std::optional<TOrderRowValues> CurrentOrderRow() const = 0;
  // Every data row of the page's order grid, in grid order.
  virtual std::vector<TOrderRowValues> OrderRows() const = 0;
  // Selects the row of the order; its values, nullopt when it is gone.
  virtual std::optional<TOrderRowValues> SelectOrderRow(std::string_view entrustNo) = 0;
  // The current data row of the positions table.
  virtual std::optional<THoldRowValues> CurrentHoldRow() const = 0;
  // "显示成交信息" and "显示持仓信息" are checked.
  virtual bool ShowFills() const { return false; }
  virtual bool ShowHolds() const { return false; }
  virtual void QueryFills() {}
};

// Tables that show nothing: the window's stand-in until the trade tables
// serve the actions.
class TNoOrderActionTables : public IOrderActionTables {
 public:
  int ActivePage() const override { return -1; }
  std::optional<TOrderRowValues> CurrentOrderRow() const override { return std::nullopt; }
  std::vector<TOrderRowValues> OrderRows() const override { return {}; }
  std::optional<TOrderRowValues> SelectOrderRow(std::string_view) override { return std::nullopt; }
  std::optional<THoldRowValues> CurrentHoldRow() const override { return std::nullopt; }
};

// The trade-link calls, each asynchronous but the contract check.
struct TOrderActionLink {
  std::function<void(const TEntrustRecord&)> withdrawEntrust;                // 634014
  std::function<bool(const TEntrustRecord&, int mode)> withdrawThenEntrust;  // 634020
  std::function<void(const TEntrustRecord&)> checkContractSync;              // 634010, synchronous
  // 634102 for one contract, split by hedge when asked (the lock dialog).
  std::function<void(std::string_view exch, std::string_view code, bool byHedge)> queryContractHold;
  // The quick-close window's services (TfrmMain.QueryHoldsForQuickDrop, the
  // synchronous contract check, the synchronous cancel by contract).
  decltype(TFrmDropHoldQuick::Host::QueryHoldsForQuickDrop) queryHoldsForQuickDrop;
  decltype(TFrmDropHoldQuick::Host::FetchPrices) fetchPrices;
  decltype(TFrmDropHoldQuick::Host::WithdrawByContract) withdrawByContract;
};

class TOrderActions : public QObject {
  Q_OBJECT

 public:
  TOrderActions(IMainWindowServices& main, IOrderActionTables& tables, TOrderActionLink link,
                TFollowUpEngine& followUps, QWidget* dialogParent);
  ~TOrderActions() override;

  // The trade tables the actions read (the window's stand-in until then).
  void SetTables(IOrderActionTables& tables) { tables_ = &tables; }

  // Sends the cancel of one order and logs it.
  void WithdrawEntrust(std::string_view entrustNo);
  // Cancels every cancellable order, optionally of one exchange and contract.
  void WithdrawAllByContract(std::string_view exchange, std::string_view contract);

  // Handlers.
  void AdvGridEntrustDblClickCell();  // also the Delete key on a data row
  void mniNWithDrawAllClick();
  void mniNQuickWithDrawAllClick(bool basketPlugChecked);
  void NModiEntrustPriceClick();
  void mniNDropOpenClick();
  void btnDropOpenClick() { mniNDropOpenClick(); }
  void ReverseOpen();
  void mniNLockHoldClick();
  void btnLockHoldClick() { mniNLockHoldClick(); }
  void LockHold();
  // The positions page's buttons "反向开仓" and "锁仓" (AddHoldButtons),
  // clicking the two handlers above.
  QPushButton* btnDropOpen = nullptr;
  QPushButton* btnLockHold = nullptr;
  // Called with the lock window's grid once the window exists and with null
  // before it goes, so that the positions answers reach it meanwhile.
  std::function<void(platform::ui::StringGrid*)> registerLockHoldGrid;

  // A double click on a positions grid (AdvGridQueryHold and the one beside
  // the orders): the entry is set to close the position.
  void AdvGridQueryHoldDblClickCell(const THoldRowValues& row, std::string_view column);
  std::function<void(const THoldPick&)> fillEntryToClose;

  // "一键平仓".
  void NmniQuickDropClick();
  // QuickQropOption.xml of the account folder; the option of a contract.
  void LoadQuickDropOptions(const std::filesystem::path& accountDir);
  TQuickDropOption GetQuickDropOption(std::string_view code) const;
  // The state of the entry's cancel-first box and its scope.
  std::function<bool()> cancelBeforeEntrustChecked;
  int cancelBeforeEntrustScope = 0;

  // On every tick of the 200 ms system timer.
  void CheckFollowUpTimeouts();

  // The open dialogs, for the contract-check answer.
  IEntryDialog* ModiPriceWindow();
  IEntryDialog* HoldDoneWindow();
  IEntryDialog* LockHoldWindow();

  // The hook the window's one-click mode is switched off through.
  std::function<void()> switchOffOneClick;

 private:
  bool Ask(const std::string& text);
  // The bill check, then the action with the window's request flag set.
  void RunWithRequestFlag(const char* caption, bool& flag, void (TOrderActions::*action)());
  // The current positions row when it has a code and hands to act on (a box
  // when it has none); one-click mode is switched off first.
  std::optional<THoldRowValues> UsableHoldRow();
  std::string Stamp() const;
  std::unique_ptr<TFollowUpAction> NewFollowUp(std::int16_t kind, std::int32_t awaited,
                                               const TEntrustRecord& order) const;
  // The closing orders of a position action split by SplitCloseToday and
  // completed with the exchange's trading code and the limits; false (with
  // its box) when the exchange has no trading code.
  bool BuildSplitOrders(const TEntrustRecord& first, std::string_view exch, std::int32_t todayHands,
                        double upLimit, double downLimit, std::vector<TEntrustRecord>& orders);

  IMainWindowServices& main_;
  IOrderActionTables* tables_;
  TOrderActionLink link_;
  TFollowUpEngine& followUps_;
  QWidget* dialogParent_;
  std::unique_ptr<TfrmModiPrice> modiPrice_;
  std::unique_ptr<TfrmHoldDone> holdDone_;
  std::unique_ptr<TfrmLockHold> lockHold_;
  std::vector<TQuickDropOption> FQuickDropOptions;
};

}  // namespace fxdesk
