#pragma once
// The two-step and position actions of the VIP main window with their
// dialogs: the amend of an order ("撤单改价": the order is cancelled and a
// kind-1 follow-up sends it again at the dialog's price and hands), the close
// from a position (a double click on the positions grid fills the order
// entry), the reverse open ("反向开仓": the closing orders, with one kind-2
// follow-up each that opens what they fill) and the lock ("锁仓"). The
// orders come from the position-order rules; this component asks, shows the
// dialogs, sends and logs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dialogs/orders/uOrderActionRules.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/seam/IAnswerViews.h"
#include "vip/window/actions/uFollowUpEngine.h"

class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {
class TfrmModiPrice;
class TfrmHoldDone;
class TfrmLockHold;
}  // namespace fxdesk

namespace vip {

class IMainWindowServices;

class TPositionActions {
 public:
  struct THooks {
    QWidget* owner = nullptr;  // of the dialogs and boxes
    // ZiZizuv.ini's DlClickWithDrawShowMessageBox and DopOpenNeedConfirm.
    std::function<bool()> askBeforeCancel;
    std::function<bool()> reverseOpenNeedsConfirm;
    // The active trade page, the order grid of page 0 or 1 (null on the
    // others) and the positions grid.
    std::function<int()> activePage;
    std::function<platform::ui::StringGrid*(int page)> orderGrid;
    std::function<platform::ui::StringGrid*()> holdGrid;
    // One-click mode off (chkQuickEntrust).
    std::function<void()> switchOffOneClick;
    // TfrmMain.WithdrawEntrust.
    std::function<void(std::string_view entrustNo)> withdrawEntrust;
    // 622102 for a dialog: asynchronous, or synchronous (its answer is in
    // the dialog when the call returns).
    std::function<void(std::string_view code, TCheckAsker asker)> checkContract;
    std::function<void(const TEntrustRecord& record)> checkContractSync;
    // 1503 for one contract (the lock dialog's holdings).
    std::function<void(std::string_view code, std::string_view tradingCode, bool byHedge)> queryContractHold;
    // The lock dialog's grid while it exists (null when it goes), so that
    // the holdings answer reaches it.
    std::function<void(platform::ui::StringGrid* grid)> registerLockGrid;
    // TfrmMain.ConfirmAndSendEntrust.
    std::function<bool(const TEntrustRecord& record)> confirmAndSend;
    // The order entry set to close a position: the pick, the trading code
    // of the row (FutuAccount).
    std::function<void(const fxdesk::THoldPick& pick, const std::string& tradingCode)> fillEntryToClose;
  };

  TPositionActions(IMainWindowServices& main, TFollowUpList& followUps, THooks hooks);
  ~TPositionActions();

  // "撤单改价" ("=") on the active order page's selected row.
  void NModiEntrustPriceClick();
  // "反向开仓" and "锁仓" on the positions grid's selected row.
  void mniNDropOpenClick();
  void mniNLockHoldClick();
  // The positions page's buttons of the same names.
  void btnDropOpenClick() { mniNDropOpenClick(); }
  void btnLockHoldClick() { mniNLockHoldClick(); }
  // A double click on the positions grid.
  void AdvGridQueryHoldDblClickCell(int row, int col);

  // The open dialogs, for the contract-check and holdings answers.
  IEntryDialog* ModiPriceWindow();
  IEntryDialog* HoldDoneWindow();
  IEntryDialog* LockHoldWindow();

 private:
  struct THoldRow;
  // The bill check, then the action with the window's flag set while it runs.
  void RunWithFlag(const char* caption, bool& flag, void (TPositionActions::*action)());
  void ReverseOpen();
  void LockHold();
  // The selected position row when it has a code and hands to act on.
  bool UsableHoldRow(THoldRow& row);
  std::string Stamp() const;
  TEntrustRecord Head() const;
  bool FillTradingCode(TEntrustRecord& record, std::string_view exchType) const;
  std::string PriceFormat(const std::string& code) const;

  IMainWindowServices& main_;
  TFollowUpList& followUps_;
  THooks hooks_;
  std::unique_ptr<fxdesk::TfrmModiPrice> modiPrice_;
  std::unique_ptr<fxdesk::TfrmHoldDone> holdDone_;
  std::unique_ptr<fxdesk::TfrmLockHold> lockHold_;
};

}  // namespace vip
