/*
 * Runs the actions that start from an order or position row. Amend, reverse open and lock read the
 * selected row, open a dialog kept in a member so that answers from the trade link can reach it,
 * build orders from what the dialog ends with and pass them to hooks for sending. Amend and
 * reverse open also put their second step into the follow-up list, which belongs to the caller.
 * Reverse open and lock run behind the bill check with a flag in the main window's state. A double
 * click on a position only fills the order entry.
 */
#include "vip/window/actions/uPositionActions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "mainwindow/tables/uOrderActionTables.h"
#include "platform/core/LocalTime.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/reports/uFollowUpWalk.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "vip/dialogs/orders/uOrderDialogs.h"
#include "vip/link/records/uContractList.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/actions/uOrderActionRules.h"
#include "vip/window/actions/uPositionOrders.h"
#include "vip/window/entry/uEntrustFill.h"

namespace vip {

namespace {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;
using platform::ui::StringGrid;

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string s(const QString& t) { return platform::trimBlanks(t.toStdString()); }

// A column the grid does not have reads as an empty string, the same as a blank cell, so callers
// test only for empty.
std::string Cell(const StringGrid& grid, const char* column, int row) {
  const int col = grid.columnByName(column);
  return col < 0 ? std::string() : platform::trimBlanks(grid.cell(col, row));
}

// Text that is no number counts as 0, which UsableHoldRow then treats as no hands.
std::int32_t IntOf(std::string_view text) {
  return platform::parseInt32(platform::trimView(text)).value_or(0);
}

// A limit price as the follow-up keeps it: two decimals, trimmed.
std::string LimitText(double v) {
  char buf[64];
  // The width of 10 pads with blanks that the trim takes off: 3520.5 prints as three blanks and
  // "3520.50", and "3520.50" is kept.
  std::snprintf(buf, sizeof buf, "%10.2f", v);
  return platform::trimBlanks(buf);
}

}  // namespace

// The position row the reverse open and the lock act on.
struct TPositionActions::THoldRow {
  // Copied out of the grid at the start, so a refresh of the grid while a dialog is open does not
  // change what the action works on.
  std::string code, exchType, bs, hedge, tradingCode;
  std::int32_t todayOpen = 0, totalEnable = 0;
};

TPositionActions::TPositionActions(IMainWindowServices& main, TFollowUpList& followUps, THooks hooks)
    : main_(main), followUps_(followUps), hooks_(std::move(hooks)) {}

TPositionActions::~TPositionActions() {
  // The destructor's body runs before the members are destroyed, so the grid is taken back while
  // the dialog still exists.
  if (lockHold_ && hooks_.registerLockGrid) hooks_.registerLockGrid(nullptr);
}

std::string TPositionActions::Stamp() const { return platform::formatTimeMs(platform::localNow()) + " ->"; }

// Gives a whole new record with only the head filled. Assigning it replaces everything in the
// target, so order fields must be written afterwards.
TEntrustRecord TPositionActions::Head() const {
  TEntrustRecord r{};
  FillEntrustHeader(r, main_.Session(), main_.Operator());
  return r;
}

bool TPositionActions::FillTradingCode(TEntrustRecord& record, std::string_view exchType) const {
  return vip::FillTradingCode(record, exchType, main_.Lists(), main_.Operator(), {});
}

std::string TPositionActions::PriceFormat(const std::string& code) const {
  return GetPriceFormat(main_.Lists().FContractList, code);
}

// Null unless the dialog exists: each of the three pointers is set by its action and reset on
// every way out of it.
IEntryDialog* TPositionActions::ModiPriceWindow() { return modiPrice_.get(); }
IEntryDialog* TPositionActions::HoldDoneWindow() { return holdDone_.get(); }
IEntryDialog* TPositionActions::LockHoldWindow() { return lockHold_.get(); }

// ---------------------------------------------------------------------------
// Amend

void TPositionActions::NModiEntrustPriceClick() {
  const int page = hooks_.activePage ? hooks_.activePage() : -1;
  StringGrid* grid = hooks_.orderGrid ? hooks_.orderGrid(page) : nullptr;
  if (grid == nullptr) return;
  if (hooks_.switchOffOneClick) hooks_.switchOffOneClick();
  const int row = grid->row();
  const auto values = fxdesk::TTradeTablesActionView::OrderRowOf(*grid, row);
  if (!values) return;
  const std::string refusal = fxdesk::AmendRowRefusal(*values, kWithdrawableStates);
  // "-" is the rules' sign to stop without a word. Other text is shown as the reason, and empty
  // text lets the amend go on.
  if (refusal == "-") return;
  if (!refusal.empty()) {
    platform::ui::messageBox(hooks_.owner, refusal, "操作提示", MsgIcon::Error);
    return;
  }
  const std::string no = platform::trimBlanks(values->EntrustNo);
  // Read now, because it is needed after the dialog closes, when the grid may show other rows.
  const std::string tradingCode = Cell(*grid, "FutuAccount", row);

  modiPrice_ = std::make_unique<fxdesk::TfrmModiPrice>(hooks_.owner, kModiPriceRules);
  // Destroys the dialog on each return below, the early ones too, so that ModiPriceWindow() goes
  // back to null.
  struct Release {
    std::unique_ptr<fxdesk::TfrmModiPrice>& p;
    ~Release() { p.reset(); }
  } release{modiPrice_};
  fxdesk::TfrmModiPrice& dlg = *modiPrice_;
  dlg.edtEntrustNo->setText(q(no));
  // Unlike TOrderActions::Ask, a missing hook here means no question. A no leaves before anything
  // is queued or cancelled.
  if (hooks_.askBeforeCancel && hooks_.askBeforeCancel() &&
      platform::ui::messageBox(hooks_.owner, fxdesk::WithdrawQuestion(no), "撤单确认", MsgIcon::Question,
                               MsgButtons::YesNo) != MsgResult::Yes)
    return;
  const std::string code = platform::trimBlanks(values->ContractCode);
  dlg.edtEntrustCode->setText(q(code));
  dlg.FContractCode = code;
  dlg.edtEntrustBS->setText(q(platform::trimBlanks(values->EntrustBS)));
  dlg.edtEntrustKP->setText(q(platform::trimBlanks(values->EntrustKP)));
  dlg.edtEntrustPrice->setText(q(platform::trimBlanks(values->EntrustPrice)));
  dlg.edtEntrustAmount->setText(q(platform::trimBlanks(values->EntrustAmount)));
  dlg.SetHedgeText(platform::trimBlanks(values->Hedge));
  dlg.chkHedge->setToolTip(q(platform::trimBlanks(values->Hedge)));
  dlg.ShowTradingCode(tradingCode, "编码：");
  dlg.FPriceFormat = PriceFormat(code);
  dlg.FExchType = GetContractExchType(main_.Lists().FContractList, code);
  dlg.FPriceStep = GetContractPriceStep(main_.Lists().FContractList, code);
  // Cleared before the check is requested; done after it, this could overwrite limits that have
  // already come in.
  dlg.FUpLimit = dlg.FDownLimit = 0;
  dlg.FLimitsKnown = false;
  // Its answer brings the limits while the dialog shows.
  if (hooks_.checkContract) hooks_.checkContract(code, TCheckAsker::ModiPrice);
  if (platform::ui::showModal(dlg) != QDialog::Accepted) return;

  // Contract, side and open/close are read back from the dialog's texts, the last two turned into
  // codes. Price and hands are the ones the user settled on.
  TFollowUpOrder order;
  order.contract_code = s(dlg.edtEntrustCode->text());
  order.entrust_bs = TBusinessToolKit::BuySellToCode(s(dlg.edtEntrustBS->text()));
  order.futures_direction = TBusinessToolKit::OpenCloseToCode(s(dlg.edtEntrustKP->text()));
  order.price = dlg.PriceText();
  order.amount = dlg.AmountText();
  order.hedge_type = dlg.Hedge() ? "1" : "0";
  order.uplimited_price = LimitText(dlg.FUpLimit);
  order.downlimited_price = LimitText(dlg.FDownLimit);
  order.futures_account = tradingCode;
  // Queued under the old order's number before the cancel goes out, so the follow-up is in the
  // list when the cancel's answer arrives. The other way round, a quick answer could find nothing
  // to send again.
  followUps_.push_back(MakeFollowUp(fxdesk::fkAmend, platform::tickCount(), IntOf(no), order));
  main_.WriteLog(kLogEntrust, Stamp() + "撤单改价，即将进行撤单操作");
  if (hooks_.withdrawEntrust) hooks_.withdrawEntrust(no);
}

// ---------------------------------------------------------------------------
// Positions

void TPositionActions::RunWithFlag(const char* caption, bool& flag, void (TPositionActions::*action)()) {
  // The lambda binds the chosen member to this object, so both position actions pass the same
  // gate. The flag is a reference into the main window's state, not a copy.
  fxdesk::RunUnlessBillUnconfirmed(hooks_.owner, fxdesk::BillRefusal(main_.Operator()), caption, flag,
                                   [this, action] { (this->*action)(); });
}

bool TPositionActions::UsableHoldRow(THoldRow& out) {
  // One-click mode goes off first, even if the row then turns out to be unusable.
  if (hooks_.switchOffOneClick) hooks_.switchOffOneClick();
  StringGrid* grid = hooks_.holdGrid ? hooks_.holdGrid() : nullptr;
  if (grid == nullptr || grid->row() < grid->fixedRows()) return false;
  const int row = grid->row();
  out.code = Cell(*grid, "ContractCode", row);
  if (out.code.empty()) return false;
  out.totalEnable = IntOf(Cell(*grid, "TotalEnable", row));
  // A missing row or code ends silently, but a position without usable hands is reported. On false
  // the output may be partly filled and must not be used.
  if (out.totalEnable <= 0) {
    platform::ui::messageBox(hooks_.owner, "当前合约无可用仓位！", "操作提示", MsgIcon::Warning);
    return false;
  }
  out.exchType = Cell(*grid, "ExchType", row);
  out.bs = Cell(*grid, "EntrustBS", row);
  out.hedge = Cell(*grid, "HedgeType", row);
  out.tradingCode = Cell(*grid, "FutuAccount", row);
  out.todayOpen = IntOf(Cell(*grid, "TodayOpen", row));
  return true;
}

void TPositionActions::mniNDropOpenClick() {
  RunWithFlag("反向开仓", main_.FormState().FReverseOpenRunning, &TPositionActions::ReverseOpen);
}

void TPositionActions::ReverseOpen() {
  THoldRow row;
  if (!UsableHoldRow(row)) return;
  // Made before the contract check, because the answer is written into it; it is needed even when
  // it is never shown.
  holdDone_ = std::make_unique<fxdesk::TfrmHoldDone>(hooks_.owner);
  struct Release {
    std::unique_ptr<fxdesk::TfrmHoldDone>& p;
    ~Release() { p.reset(); }
  } release{holdDone_};
  fxdesk::TfrmHoldDone& dlg = *holdDone_;
  dlg.MarketOnF3 = kHoldDoneMarketOnF3;
  dlg.edtEntrustCode->setText(q(row.code));
  dlg.edtEntrustCode->setToolTip(q(row.exchType));
  dlg.FContractCode = row.code;
  dlg.FExchType = row.exchType;
  dlg.FPriceFormat = PriceFormat(row.code);
  dlg.FUpLimit = dlg.FDownLimit = 0;
  dlg.chkHedge->setChecked(row.hedge == "套保");
  dlg.ShowTradingCode(row.tradingCode, "编码");
  const TOppositeSide side = OppositeSide(row.bs);
  dlg.SetSide(side.tag);

  // The synchronous check: with the reverse open running its answer writes
  // the opposite best price and the limits into the dialog.
  TEntrustRecord check = Head();
  // The cut counts GBK bytes, not characters. The order below uses the same cut, so the check and
  // the order name the same contract.
  platform::writeFixed(check.contract_code, platform::cutToGbkBytes(row.code, 7));
  if (hooks_.checkContractSync) hooks_.checkContractSync(check);
  ClearEntrust(check);
  // Lets events queued during the check run before the price is tested and the defaults go in.
  QCoreApplication::processEvents();
  dlg.edtEntrustKP->setText(QStringLiteral("反向开仓"));
  if (dlg.PriceText().empty()) dlg.SetPriceText("0");
  dlg.edtEntrustAmount->setText(QString::number(row.totalEnable));
  // Without confirmation the dialog stays hidden, and its prefilled values go straight into the
  // order: the price from the check, or "0" if none came, and the whole usable position as hands.
  if (hooks_.reverseOpenNeedsConfirm && hooks_.reverseOpenNeedsConfirm() &&
      platform::ui::showModal(dlg) != QDialog::Accepted)
    return;

  TPositionOrderInput in;
  in.contract = platform::cutToGbkBytes(row.code, 7);
  in.exchType = row.exchType;
  // One side serves both steps: a bought position is closed by a sell, and the opposite position
  // is opened by a sell as well.
  in.side = side.code;
  in.direction = "2";
  in.price = dlg.PriceText();
  in.amount = dlg.AmountText();
  in.hedge = dlg.Hedge();
  in.tradingCode = row.tradingCode;
  in.upLimit = dlg.FUpLimit;
  in.downLimit = dlg.FDownLimit;
  in.todayHands = row.todayOpen;
  // The callbacks let the planner get the head and the trading code without knowing the main
  // window.
  const TPositionPlan plan = PlanPositionOrders(
      in, true, [this](TEntrustRecord& r) { r = Head(); },
      [this](TEntrustRecord& r, std::string_view exch) { return FillTradingCode(r, exch); });
  if (!plan.refusal.empty()) {
    platform::ui::messageBox(hooks_.owner, plan.refusal, "操作提示", MsgIcon::Warning);
    return;
  }
  const std::uint32_t now = platform::tickCount();
  main_.WriteLog(kLogEntrust, Stamp() + "反向开仓，即将进行平仓操作");
  fxdesk::SendWithFollowUps(
      followUps_, plan.orders.size(),
      // The plan lists the follow-ups from A, its orders from B.
      [&](std::size_t i) {
        // After a split the orders are B, A and the follow-ups A, B: for i = 0 the index is 2 - 1
        // - 0 = 1, which is B's. The -1 stands where the amend passes an order number, as a
        // closing order has none yet.
        return MakeFollowUp(fxdesk::fkReverseOpen, now, -1, plan.followUps[plan.orders.size() - 1 - i]);
      },
      [&](std::size_t i) { return hooks_.confirmAndSend && hooks_.confirmAndSend(plan.orders[i]); },
      [this] {
        main_.ShowEntrustHint(fxdesk::kHintError, Stamp() + std::string(fxdesk::kReverseOpenNotSentText));
      });
}

void TPositionActions::mniNLockHoldClick() {
  RunWithFlag("锁仓", main_.FormState().FLockRunning, &TPositionActions::LockHold);
}

void TPositionActions::LockHold() {
  THoldRow row;
  if (!UsableHoldRow(row)) return;
  fxdesk::TfrmLockHold::Host host;
  const std::string tradingCode = row.tradingCode;
  // The callbacks move into the dialog with the host, so they hold their own copy of the trading
  // code. The holdings are asked for under the row's code, whatever the dialog shows.
  host.QueryContractHold = [this, tradingCode](std::string_view, std::string_view code, bool byHedge) {
    if (hooks_.queryContractHold) hooks_.queryContractHold(code, tradingCode, byHedge);
  };
  host.CheckContract = [this](std::string_view code, std::string_view) {
    if (hooks_.checkContract) hooks_.checkContract(code, TCheckAsker::LockHold);
  };
  lockHold_ = std::make_unique<fxdesk::TfrmLockHold>(std::move(host), kLockHoldOptions, hooks_.owner);
  struct Release {
    std::unique_ptr<fxdesk::TfrmLockHold>& p;
    const std::function<void(StringGrid*)>& registerGrid;
    // The grid is part of the dialog, so it is unregistered before the reset destroys it. In the
    // other order a late holdings answer could be sent to a dead grid.
    ~Release() {
      if (registerGrid) registerGrid(nullptr);
      p.reset();
    }
  } release{lockHold_, hooks_.registerLockGrid};
  fxdesk::TfrmLockHold& dlg = *lockHold_;
  // Registered before the dialog shows, so that holdings arriving while it is open have a grid to
  // go to.
  if (hooks_.registerLockGrid) hooks_.registerLockGrid(dlg.AdvGrid_LockHold);
  dlg.edtEntrustCode->setText(q(row.code));
  dlg.ShowTradingCode(row.tradingCode);
  dlg.FContractCode = row.code;
  dlg.FExchType = row.exchType;
  dlg.FPriceFormat = PriceFormat(row.code);
  if (platform::ui::showModal(dlg) != QDialog::Accepted) return;

  TPositionOrderInput in;
  // From here the dialog's contract, exchange and hedge mark count, not the row's; only the
  // trading code still comes from the row.
  in.contract = platform::cutToGbkBytes(s(dlg.edtEntrustCode->text()), 7);
  in.exchType = dlg.FExchType;
  in.side = dlg.SideHint;
  in.direction = dlg.OpenCloseHint;
  in.price = s(dlg.edtEntrustPrice->text());
  in.amount = s(dlg.edtEntrustAmount->text());
  in.hedge = dlg.chkHedge->isChecked();
  in.tradingCode = tradingCode;
  in.upLimit = dlg.FUpLimit;
  in.downLimit = dlg.FDownLimit;
  // Closing by a buy takes the sell side's hands opened today, by a sell
  // the buy side's.
  in.todayHands = dlg.SideHint == "1" ? dlg.FTodaySellOpen : dlg.FTodayBuyOpen;
  const TPositionPlan plan = PlanPositionOrders(
      in, false, [this](TEntrustRecord& r) { r = Head(); },
      [this](TEntrustRecord& r, std::string_view exch) { return FillTradingCode(r, exch); });
  if (!plan.refusal.empty()) {
    platform::ui::messageBox(hooks_.owner, plan.refusal, "操作提示", MsgIcon::Warning);
    return;
  }
  main_.WriteLog(kLogEntrust, Stamp() + "即将进行锁仓操作");
  // A lock's plan has no follow-ups, so the orders go out directly, B before A after a split.
  for (const TEntrustRecord& order : plan.orders)
    if (hooks_.confirmAndSend) hooks_.confirmAndSend(order);
}

void TPositionActions::AdvGridQueryHoldDblClickCell(int row, int col) {
  StringGrid* grid = hooks_.holdGrid ? hooks_.holdGrid() : nullptr;
  // Leaves out clicks on the header rows and grids with nothing below them.
  if (grid == nullptr || row < grid->fixedRows() || grid->rowCount() <= grid->fixedRows()) return;
  // The table holds positions only when its first row has a contract.
  if (Cell(*grid, "ContractCode", grid->fixedRows()).empty()) return;
  const std::string column = grid->columnName(col);
  // The clicked column and its cell text go to the rules too, so the pick can depend on where in
  // the row the click fell. That text is passed untrimmed, unlike the others.
  const fxdesk::THoldPick pick = fxdesk::PickHoldToClose(
      Cell(*grid, "ContractCode", row), Cell(*grid, "ExchType", row), Cell(*grid, "EntrustBS", row),
      Cell(*grid, "HedgeType", row), column, grid->cell(col, row));
  if (!pick.act || !hooks_.fillEntryToClose) return;
  hooks_.fillEntryToClose(pick, Cell(*grid, "FutuAccount", row));
}

}  // namespace vip
