/*
 * Turns clicks on the order and position tables into cancels, amended prices and closing orders.
 * An action reads the selected row through tables_, asks the user where the operator's settings
 * want it, fills a TEntrustRecord and hands it to link_ or main_. Amend and reverse open also put
 * a TFollowUpAction into the shared FFollowUpList, which carries what their second order needs.
 * The amend, reverse-open and lock dialogs live in members while open, so that contract-check
 * answers can reach them, and a local Release object frees them on every way out.
 */
#include "mainwindow/actions/uOrderActions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "mainwindow/entry/uEntrustFill.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/reports/uFollowUpWalk.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

namespace {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

// The length is passed along because a string_view need not end in a null byte.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(const QString& t) { return platform::trimBlanks(t.toStdString()); }

// Text that does not parse counts as 0, so an unreadable hands cell is treated like a position
// with no hands.
std::int32_t intOr0(std::string_view t) { return platform::parseInt32(platform::trimView(t)).value_or(0); }

// Two decimals whatever the contract's own price decimals: 3521.456 becomes "3521.46", and a limit
// still at 0 becomes "0.00". The width of 10 only pads with blanks, which the trim removes.
std::string limitText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10.2f", v);
  return platform::trimBlanks(buf);
}

// Builds a printf format: 2 decimals give "%.2f". A negative count gives an empty format instead
// of an invalid one.
std::string priceFormatOf(int decimals) {
  return decimals < 0 ? std::string() : "%." + std::to_string(decimals) + "f";
}

// The contract's price step, in whole ten-thousandths; 0 when not listed.
double PriceStepOf(const TSharedLists& lists, std::string_view code) {
  // The lookup uses an upper-case copy of the code, so "rb2510" is searched as "RB2510".
  std::string key(code);
  for (char& c : key) c = platform::asciiUpper(c);
  auto it = lists.FContractList.find(key);
  // Rounding removes floating-point noise: 0.19999999 times 10000 is 1999.9999, which rounds to
  // 2000 and gives 0.2. A step below 0.00005 becomes 0, the same value as for a contract that is
  // not listed.
  return it == lists.FContractList.end() ? 0 : std::round(it->second->futu_price_step * 10000) / 10000;
}

// Compares the grid's display text, not a side code. Whatever is not one of the two buy words, an
// empty cell included, counts as short.
bool isLong(std::string_view bs) {
  const std::string t = platform::trimBlanks(bs);
  return t == "买入" || t == "买";
}

}  // namespace

TOrderActions::TOrderActions(IMainWindowServices& main, IOrderActionTables& tables, TOrderActionLink link,
                             TFollowUpEngine& followUps, QWidget* dialogParent)
    : main_(main),
      tables_(&tables),
      link_(std::move(link)),
      followUps_(followUps),
      dialogParent_(dialogParent) {
  // The follow-up time-outs run on the 200 ms beat of the system timer
  // (CheckFollowUpTimeouts, called by the window's timers).
}

// Defined here and not in the header, because the unique_ptr members need the complete dialog
// classes to delete them and the header only declares those classes.
TOrderActions::~TOrderActions() = default;

std::string TOrderActions::Stamp() const { return followUps_.Stamp(); }

// The box title is fixed to the cancel confirmation, so this suits cancel questions only. Closing
// the box without choosing Yes counts as a refusal.
bool TOrderActions::Ask(const std::string& text) {
  return platform::ui::messageBox(dialogParent_, text, "撤单确认", MsgIcon::Question, MsgButtons::YesNo) ==
         MsgResult::Yes;
}

void TOrderActions::WithdrawEntrust(std::string_view entrustNo) {
  TEntrustRecord rec;
  main_.FillEntrustHeader(rec);
  // A text that is no number goes out as -1. NModiEntrustPriceClick checks the number beforehand,
  // because its follow-up must wait for that very order.
  rec.entrust_no = platform::parseInt32(platform::trimView(entrustNo)).value_or(-1);
  if (link_.withdrawEntrust) link_.withdrawEntrust(rec);
  // The line records that the cancel was asked for, not that it succeeded: the link call does not
  // wait for the answer.
  main_.WriteLog(lkEntrust, Stamp() + "委托撤单，委托号：" + std::string(entrustNo));
}

// One request covers all matching orders, so the rows of the table are not consulted. Two empty
// texts set no restriction, which is how mniNWithDrawAllClick cancels everything.
void TOrderActions::WithdrawAllByContract(std::string_view exchange, std::string_view contract) {
  TEntrustRecord rec;
  main_.FillEntrustHeader(rec);
  platform::writeFixed(rec.futu_exch_type, exchange);
  platform::writeFixed(rec.contract_code, contract);
  rec.withdraw_direction = 0;
  rec.withdraw_bs = 0;
  if (link_.withdrawThenEntrust) link_.withdrawThenEntrust(rec, 0);
}

void TOrderActions::AdvGridEntrustDblClickCell() {
  const auto row = tables_->CurrentOrderRow();
  if (!row) return;
  // The decision has three outcomes: Refuse shows its reason, Cancel goes on, and anything else
  // ends without a word.
  const TCancelOne d = DecideCancelOne(*row);
  if (d.kind == TCancelOne::Refuse) {
    platform::ui::messageBox(dialogParent_, d.text, "操作提示", MsgIcon::Warning);
    return;
  }
  if (d.kind != TCancelOne::Cancel) return;
  // The order number was taken before the question, so a refresh of the table while the box is
  // open cannot turn the cancel to another row.
  if (main_.Operator().DlClickWithDrawShowMessageBox && !Ask(WithdrawQuestion(d.entrustNo))) return;
  WithdrawEntrust(d.entrustNo);
}

void TOrderActions::mniNWithDrawAllClick() {
  // Pages 0 and 1 are the order lists the plan is made from. TNoOrderActionTables reports page -1
  // and so ends at this box too.
  const int page = tables_->ActivePage();
  if (page != 0 && page != 1) {
    platform::ui::messageBox(dialogParent_, "当前页面不能使用全部撤单快捷键！", "全部撤单", MsgIcon::Warning);
    return;
  }
  const int type = main_.Operator().WithDrawAllType;
  // The plan is made once from a copy of the rows. It holds the question to ask, the order numbers
  // to cancel and the ones skipped, so later table changes do not alter what the user agreed to.
  const TCancelAllPlan plan = PlanCancelAll(type, tables_->OrderRows());
  // The variant for the selected row goes through the single cancel, which has its own refusal and
  // question; asking here as well would ask twice.
  if (plan.selectedRow) {
    AdvGridEntrustDblClickCell();
    return;
  }
  if (!plan.question.empty() && main_.Operator().DlClickWithDrawShowMessageBox && !Ask(plan.question)) return;
  // Skipped orders are reported before the check for an empty list, so the user learns why nothing
  // was cancelled even when every order was skipped.
  for (const std::string& skipped : plan.skipped)
    main_.ShowEntrustHint(kHintError, Stamp() + skipped + "，未撤单");
  if ((type == 0 || type == 1) && plan.entrustNos.empty()) return;
  if (plan.byContract) {
    WithdrawAllByContract("", "");
  } else {
    // The cancel-all's own query below shows the outcome: each cancel of
    // type 0 goes marked (Tag 1), so that the answer finding the mark takes
    // it away instead of asking again; type 1's single cancel goes unmarked.
    // A mark whose answer never comes costs one later answer its query.
    for (const std::string& no : plan.entrustNos) {
      main_.FormState().WithDrawAllTag = type == 0 ? 1 : 0;
      WithdrawEntrust(no);
    }
  }
  // The queries follow the last cancel, so one refresh serves the whole batch. Fills and positions
  // are asked for only when their display is switched on.
  main_.QueryEntrusts();
  if (tables_->ShowFills()) tables_->QueryFills();
  if (tables_->ShowHolds()) main_.RefreshHolds();
}

// The shortcut does nothing while the basket box is checked; otherwise it is the same action as
// the menu item.
void TOrderActions::mniNQuickWithDrawAllClick(bool basketPlugChecked) {
  if (!basketPlugChecked) mniNWithDrawAllClick();
}

std::unique_ptr<TFollowUpAction> TOrderActions::NewFollowUp(std::int16_t kind, std::int32_t awaited,
                                                            const TEntrustRecord& order) const {
  // The order's fields are read as text, trimmed and written again, so the two records may differ
  // in field width. Amend passes the number of the order being cancelled as awaited, while reverse
  // open passes -1. The start tick is taken here, so the waiting time counts from the creation of
  // the follow-up.
  auto a = std::make_unique<TFollowUpAction>();
  a->kind = kind;
  a->start_tick = platform::tickCount();
  a->awaited_no = awaited;
  auto copy = [](auto& to, const auto& from) {
    platform::writeFixed(to, platform::trimBlanks(platform::readFixed(from)));
  };
  copy(a->contract_code, order.contract_code);
  copy(a->entrust_bs, order.entrust_bs);
  copy(a->futures_direction, order.futures_direction);
  copy(a->price, order.futu_entrust_price);
  copy(a->amount, order.entrust_amount);
  copy(a->hedge_type, order.hedge_type);
  copy(a->uplimited_price, order.uplimited_price);
  copy(a->downlimited_price, order.downlimited_price);
  return a;
}

void TOrderActions::NModiEntrustPriceClick() {
  const int page = tables_->ActivePage();
  if (page != 0 && page != 1) return;
  if (switchOffOneClick) switchOffOneClick();
  const auto row = tables_->CurrentOrderRow();
  if (!row) return;
  // The answer has three forms: "-" ends silently, an empty text allows the amend, and any other
  // text is shown as the reason for refusing.
  const std::string refusal = AmendRowRefusal(*row);
  if (refusal == "-") return;
  if (!refusal.empty()) {
    platform::ui::messageBox(dialogParent_, refusal, "操作提示", MsgIcon::Error);
    return;
  }
  const std::string no = platform::trimBlanks(row->EntrustNo);
  // The follow-up stores the order number as an integer. Without this check a text such as "A12"
  // would become 0 there and the follow-up would wait for the wrong order.
  if (!EntrustNumberOf(no)) {
    main_.ShowEntrustHint(kHintError, Stamp() + "委托号[" + no + "]不是数字，不能撤单改价");
    return;
  }
  modiPrice_ = std::make_unique<TfrmModiPrice>(dialogParent_);
  TfrmModiPrice& dlg = *modiPrice_;
  dlg.edtEntrustNo->setText(q(no));
  // From here on every return, including a refused question or a cancelled dialog, destroys the
  // dialog and makes ModiPriceWindow() return null again. The reference dlg is valid only until
  // then.
  struct Release {
    std::unique_ptr<TfrmModiPrice>& p;
    ~Release() { p.reset(); }
  } release{modiPrice_};
  if (main_.Operator().DlClickWithDrawShowMessageBox && !Ask(WithdrawQuestion(no))) return;
  // The table may have been refreshed meanwhile.
  const auto again = tables_->SelectOrderRow(no);
  // The order may have left the table while the question was open; then nothing is cancelled.
  // Otherwise the dialog is filled from the fresh row and not from the one read before the
  // question.
  if (!again) return;
  const std::string code = platform::trimBlanks(again->ContractCode);
  dlg.edtEntrustCode->setText(q(code));
  dlg.edtEntrustBS->setText(q(platform::trimBlanks(again->EntrustBS)));
  dlg.edtEntrustKP->setText(q(platform::trimBlanks(again->EntrustKP)));
  dlg.edtEntrustPrice->setText(q(platform::trimBlanks(again->EntrustPrice)));
  dlg.edtEntrustAmount->setText(q(platform::trimBlanks(again->EntrustAmount)));
  dlg.SetHedgeText(platform::trimBlanks(again->Hedge));
  dlg.FContractCode = code;
  const int decimals = main_.GetPriceDecimals(code);
  dlg.FPriceFormat = priceFormatOf(decimals);
  dlg.FPriceStep = PriceStepOf(main_.Lists(), code);
  const std::string exch = main_.GetContractExchType(code);
  dlg.FExchType = exch;
  // The limits are cleared and the contract and exchange set before the check is asked for. Its
  // answer finds the dialog through ModiPriceWindow(), so a reset after the call could wipe values
  // just received.
  dlg.FUpLimit = dlg.FDownLimit = 0;
  dlg.FLimitsKnown = false;
  main_.CheckContract(code, exch);
  if (platform::ui::showModal(dlg) != QDialog::Accepted) return;

  // This record is not sent here. It holds the new price and hands for the follow-up, while the
  // only request leaving this method is the cancel of the old order.
  TEntrustRecord order;
  ClearEntrust(order);
  platform::writeFixed(order.contract_code, code);
  platform::writeFixed(order.entrust_bs, TBusinessToolKit::BuySellToCode(s(dlg.edtEntrustBS->text())));
  platform::writeFixed(order.futures_direction,
                       TBusinessToolKit::OpenCloseToCode(s(dlg.edtEntrustKP->text())));
  platform::writeFixed(order.futu_entrust_price, dlg.PriceText());
  platform::writeFixed(order.entrust_amount, dlg.AmountText());
  platform::writeFixed(order.hedge_type, dlg.Hedge() ? "1" : "0");
  platform::writeFixed(order.uplimited_price, limitText(dlg.FUpLimit));
  platform::writeFixed(order.downlimited_price, limitText(dlg.FDownLimit));
  // The follow-up is listed before the cancel goes out. In the other order a quick answer to the
  // cancel could find no follow-up, and the order would be gone without its replacement.
  main_.Lists().FFollowUpList.push_back(NewFollowUp(fkAmend, intOr0(no), order));
  main_.WriteLog(lkEntrust, Stamp() + "撤单改价，即将进行撤单操作");
  WithdrawEntrust(no);
}

void RunUnlessBillUnconfirmed(QWidget* owner, const std::string& billRefusal, const char* caption, bool& flag,
                              const std::function<void()>& action) {
  if (!billRefusal.empty()) {
    platform::ui::messageBox(owner, billRefusal, caption, platform::ui::MsgIcon::Warning);
    return;
  }
  // The flag stays set through the whole action, including any modal dialog it opens, because
  // contract-check answers arriving meanwhile depend on it. The guard clears it on every way out,
  // an exception included.
  flag = true;
  struct Reset {
    bool& f;
    ~Reset() { f = false; }
  } reset{flag};
  action();
}

void TOrderActions::RunWithRequestFlag(const char* caption, bool& flag, void (TOrderActions::*action)()) {
  // The refusal is worked out at each click, so a bill confirmed in the meantime lets the next
  // click through.
  RunUnlessBillUnconfirmed(dialogParent_, BillRefusal(main_.Operator()), caption, flag,
                           [this, action] { (this->*action)(); });
}

std::optional<THoldRowValues> TOrderActions::UsableHoldRow() {
  // One-click mode goes off before the row is looked at, so it is off even when no usable row is
  // found.
  if (switchOffOneClick) switchOffOneClick();
  auto row = tables_->CurrentHoldRow();
  // No row, or a row without a contract code, ends silently; a real position with zero, negative
  // or unreadable available hands gets the box below.
  if (!row || platform::trimBlanks(row->ContractCode).empty()) return std::nullopt;
  if (intOr0(row->TotalEnable) <= 0) {
    platform::ui::messageBox(dialogParent_, "当前合约无可用仓位！", "操作提示", MsgIcon::Warning);
    return std::nullopt;
  }
  return row;
}

void TOrderActions::mniNDropOpenClick() {
  RunWithRequestFlag("反向开仓", main_.FormState().FReverseOpenRequest, &TOrderActions::ReverseOpen);
}

void TOrderActions::ReverseOpen() {
  const auto row = UsableHoldRow();
  if (!row) return;
  const std::string code = platform::trimBlanks(row->ContractCode);
  const std::int32_t total = intOr0(row->TotalEnable);
  const std::string exch = platform::trimBlanks(row->ExchType);
  // The dialog must exist before the contract check further down, since the answer reaches it
  // through HoldDoneWindow().
  holdDone_ = std::make_unique<TfrmHoldDone>(dialogParent_);
  struct Release {
    std::unique_ptr<TfrmHoldDone>& p;
    ~Release() { p.reset(); }
  } release{holdDone_};
  TfrmHoldDone& dlg = *holdDone_;
  dlg.edtEntrustCode->setText(q(code));
  dlg.edtEntrustCode->setToolTip(q(exch));
  dlg.FContractCode = code;
  dlg.FExchType = exch;
  dlg.FPriceFormat = priceFormatOf(main_.GetPriceDecimals(code));
  dlg.chkHedge->setChecked(platform::trimBlanks(row->HedgeType) == "套保");
  // A long position is closed by selling (side 2), a short one by buying (side 1). The same choice
  // is written into the order's entrust_bs below, so the dialog and the order agree.
  const bool closeBySelling = isLong(row->EntrustBS);
  dlg.SetSide(closeBySelling ? 2 : 1);

  // The synchronous contract check: with the reverse-open flag set its answer
  // writes the opposite best price and the limits into the dialog.
  TEntrustRecord check;
  main_.FillEntrustHeader(check);
  platform::writeFixed(check.contract_code, code);
  FillTradingCode(check, main_.GetContractExchType(code), main_.Lists(), main_.Operator(), "", "");
  if (link_.checkContractSync) link_.checkContractSync(check);
  // Handles events already queued before the price is read below, so that updates still waiting in
  // the queue are not missed.
  QCoreApplication::processEvents();

  dlg.edtEntrustKP->setText(QStringLiteral("反向开仓"));
  // With no price from the check the box gets "0", so the dialog and CheckInput start from a
  // number and not from an empty field.
  if (dlg.PriceText().empty()) dlg.SetPriceText("0");
  dlg.edtEntrustAmount->setText(QString::number(total));
  if (main_.Operator().DopOpenNeedConfirm) {
    if (platform::ui::showModal(dlg) != QDialog::Accepted) return;
  } else if (!dlg.CheckInput()) {
    // Without the dialog the same checks stop a market price on "F3".
    return;
  }

  TEntrustRecord first;
  ClearEntrust(first);
  platform::writeFixed(first.contract_code, platform::cutToGbkBytes(code, 7));
  platform::writeFixed(first.token, platform::readFixed(main_.Session().Token));
  platform::writeFixed(first.entrust_bs, closeBySelling ? "2" : "1");
  platform::writeFixed(first.futu_entrust_price, dlg.PriceText().empty() ? "0" : dlg.PriceText());
  platform::writeFixed(first.entrust_amount, dlg.AmountText());
  platform::writeFixed(first.hedge_type, dlg.Hedge() ? "1" : "0");
  // Direction "2" marks a close, and it is what makes BuildSplitOrders divide the hands into
  // parts.
  platform::writeFixed(first.futures_direction, "2");
  std::vector<TEntrustRecord> orders;
  // All parts are built before the first one is sent. If one of them has no trading code, nothing
  // goes out and the position is not left half closed.
  if (!BuildSplitOrders(first, exch, intOr0(row->TodayOpen), dlg.FUpLimit, dlg.FDownLimit, orders)) return;
  // Each closing part gets a follow-up of its own made from that part's record, so it carries the
  // part's hands and not the total of the position.
  main_.WriteLog(lkEntrust, Stamp() + "反向开仓，即将进行平仓操作");
  // The close-today order goes first.
  SendWithFollowUps(
      main_.Lists().FFollowUpList, orders.size(),
      [&](std::size_t i) { return NewFollowUp(fkReverseOpen, -1, orders[i]); },
      [&](std::size_t i) { return main_.ConfirmAndSendEntrust(orders[i]); },
      [this] { main_.ShowEntrustHint(kHintError, Stamp() + std::string(kReverseOpenNotSentText)); });
}

bool TOrderActions::BuildSplitOrders(const TEntrustRecord& first, std::string_view exch,
                                     std::int32_t todayHands, double upLimit, double downLimit,
                                     std::vector<TEntrustRecord>& orders) {
  // The hands come back from the record's text. With "5" hands and a direction other than "2", the
  // list is the single pair of that direction and 5, so the loop makes one order for the full
  // amount.
  const std::int32_t hands = intOr0(platform::readFixed(first.entrust_amount));
  const std::string direction = platform::readFixed(first.futures_direction);
  // Only a close is split; an opening order goes as it is.
  const auto parts = direction == "2" ? SplitCloseToday(exch, todayHands, hands)
                                      : std::vector<TClosePart>{{direction, hands}};
  for (const TClosePart& part : parts) {
    // Each part starts as a copy of first, so price, side, hedge mark and token are the same in
    // all of them; only direction, hands and the fields set by FillTradingCode differ.
    TEntrustRecord rec = first;
    platform::writeFixed(rec.futures_direction, part.direction);
    platform::writeFixed(rec.entrust_amount, std::to_string(part.amount));
    if (!FillTradingCode(rec, exch, main_.Lists(), main_.Operator(), limitText(upLimit),
                         limitText(downLimit))) {
      platform::ui::messageBox(dialogParent_, "未找到该市场交易编码！", "操作提示", MsgIcon::Warning);
      // Parts appended earlier stay in orders, so a caller must not send the list after false.
      return false;
    }
    orders.push_back(rec);
  }
  return true;
}

void TOrderActions::mniNLockHoldClick() {
  RunWithRequestFlag("锁仓", main_.FormState().FLockHoldRequest, &TOrderActions::LockHold);
}

void TOrderActions::LockHold() {
  const auto row = UsableHoldRow();
  if (!row) return;
  const std::string code = platform::trimBlanks(row->ContractCode);
  // The dialog does its own queries through these callbacks. The position query is the link's
  // function, and the contract check goes through the main window.
  TfrmLockHold::Host host;
  host.QueryContractHold = link_.queryContractHold;
  host.CheckContract = [this](std::string_view c, std::string_view e) { main_.CheckContract(c, e); };
  lockHold_ = std::make_unique<TfrmLockHold>(std::move(host), dialogParent_);
  struct Release {
    std::unique_ptr<TfrmLockHold>& p;
    std::function<void(platform::ui::StringGrid*)>& registerGrid;
    ~Release() {
      // The grid is unregistered before the dialog is destroyed. The other way round, the window
      // would hold a pointer to a deleted grid for a moment.
      if (registerGrid) registerGrid(nullptr);
      p.reset();
    }
  } release{lockHold_, registerLockHoldGrid};
  TfrmLockHold& dlg = *lockHold_;
  if (registerLockHoldGrid) registerLockHoldGrid(dlg.AdvGrid_LockHold);
  dlg.edtEntrustCode->setText(q(code));
  dlg.FContractCode = code;
  dlg.FExchType = main_.GetContractExchType(code);
  dlg.FPriceFormat = priceFormatOf(main_.GetPriceDecimals(code));
  if (platform::ui::showModal(dlg) != QDialog::Accepted) return;

  // The order is built from what the dialog holds when it is accepted, not from the row it was
  // opened for, so the code is read again from its field.
  const std::string lockCode = s(dlg.edtEntrustCode->text());
  TEntrustRecord first;
  ClearEntrust(first);
  platform::writeFixed(first.contract_code, platform::cutToGbkBytes(lockCode, 7));
  platform::writeFixed(first.entrust_bs, dlg.SideHint);
  platform::writeFixed(first.futures_direction, dlg.OpenCloseHint);
  platform::writeFixed(first.futu_entrust_price, s(dlg.edtEntrustPrice->text()));
  platform::writeFixed(first.entrust_amount, s(dlg.edtEntrustAmount->text()));
  platform::writeFixed(first.hedge_type, dlg.chkHedge->isChecked() ? "1" : "0");
  platform::writeFixed(first.token, platform::readFixed(main_.Session().Token));
  // Closing a buy takes the short side's hands opened today, a sell the long side's.
  const std::int32_t today = dlg.SideHint == "1" ? dlg.FTodaySellOpen : dlg.FTodayBuyOpen;
  std::vector<TEntrustRecord> orders;
  if (!BuildSplitOrders(first, dlg.FExchType, today, dlg.FUpLimit, dlg.FDownLimit, orders)) return;
  main_.WriteLog(lkEntrust, Stamp() + "即将进行锁仓操作");
  // The lock needs no second order after these, so unlike ReverseOpen it lists no follow-up. The
  // parts go out in the order SplitCloseToday gave them.
  for (const TEntrustRecord& rec : orders) main_.ConfirmAndSendEntrust(rec);
}

void TOrderActions::AdvGridQueryHoldDblClickCell(const THoldRowValues& row, std::string_view column) {
  // The clicked column chooses the hands. In a row with TodayOpen 2, HisOpen 3 and TotalEnable 5,
  // a double click on HisOpen offers 3, and one on the contract code offers 5.
  const std::string_view hands = column == "TodayOpen" ? row.TodayOpen
                                 : column == "HisOpen" ? row.HisOpen
                                                       : row.TotalEnable;
  const THoldPick pick =
      PickHoldToClose(row.ContractCode, row.ExchType, row.EntrustBS, row.HedgeType, column, hands);
  // This returns before the flag below is set. A click that fills nothing must not leave it
  // behind, or an unrelated later check would change the price box.
  if (!pick.act || !fillEntryToClose) return;
  // The next contract-check answer puts the opposite best price into the price box.
  main_.FormState().FOppositePrice = true;
  // The entry is filled after the flag is set, so a contract check started by the filling already
  // finds it.
  fillEntryToClose(pick);
}

void TOrderActions::LoadQuickDropOptions(const std::filesystem::path& accountDir) {
  // The fxdesk:: prefix selects the free function; the bare name would find this member instead. A
  // file that cannot be read is logged and does not stop the quick close.
  if (!fxdesk::LoadQuickDropOptions(accountDir / "QuickQropOption.xml", FQuickDropOptions))
    main_.WriteLog(lkApp, "QuickQropOption.xml 格式错误，一键平仓设置未读取");
}

TQuickDropOption TOrderActions::GetQuickDropOption(std::string_view code) const {
  // The operator's default type and step go along with the loaded options. The prefix is needed
  // here too, as the bare name would mean this method.
  return fxdesk::GetQuickDropOption(FQuickDropOptions, code, main_.Operator().QuickDropDefaultType,
                                    main_.Operator().QuickDropDefaultStep);
}

void TOrderActions::NmniQuickDropClick() {
  // The options are read afresh, so that a change made in the settings counts.
  if (!main_.FormState().FUserDir.empty()) LoadQuickDropOptions(main_.FormState().FUserDir);
  // The window reaches the trade link, the settings and the log only through this host, whose
  // lambdas capture this. It is used up within this call, so the captures cannot outlive the
  // object.
  TFrmDropHoldQuick::Host host;
  host.QueryHoldsForQuickDrop = link_.queryHoldsForQuickDrop;
  host.FetchPrices = link_.fetchPrices;
  host.WithdrawByContract = link_.withdrawByContract;
  host.GetQuickDropOption = [this](std::string_view code) { return GetQuickDropOption(code); };
  host.PriceDecimals = [this](std::string_view code) { return main_.GetPriceDecimals(code); };
  // The window supplies the order's own fields, while account, password, token and station are
  // copied from a header filled anew for each order, so they match the session at the time of
  // sending.
  host.SendEntrust = [this](const TEntrustRecord& order) {
    TEntrustRecord rec = order;
    TEntrustRecord head;
    main_.FillEntrustHeader(head);
    std::memcpy(rec.fund_account, head.fund_account, sizeof rec.fund_account);
    std::memcpy(rec.password, head.password, sizeof rec.password);
    std::memcpy(rec.token, head.token, sizeof rec.token);
    std::memcpy(rec.op_station, head.op_station, sizeof rec.op_station);
    main_.ShowStatusMessage(0, "");
    return main_.SendEntrust(rec);
  };
  host.AddFollowUp = [this](std::unique_ptr<TFollowUpAction> a) {
    main_.Lists().FFollowUpList.push_back(std::move(a));
  };
  host.WriteLog = [this](std::string_view line) { main_.WriteLog(lkEntrust, Stamp() + std::string(line)); };
  // Cancelling first needs three things: the operator's permission, the hook being set and the
  // entry's box being checked. Without the hook the value is false and the empty function is not
  // called.
  host.cancelFirst =
      main_.Operator().QuickDropEnableDrw && cancelBeforeEntrustChecked && cancelBeforeEntrustChecked();
  host.cancelScope = cancelBeforeEntrustScope;
  // Unlike the other dialogs this one is a local object with no getter, because it fetches its
  // prices itself through the host.
  TFrmDropHoldQuick dlg(std::move(host), dialogParent_);
  const std::int32_t result = dlg.LoadHolds(50);
  // 0 means that positions were loaded. The closing prices must be filled before either branch,
  // since both the shown window and the direct sending work with them.
  if (result == 0) {
    dlg.FillClosePrices();
    if (main_.Operator().QuickDropNeedConfirm) {
      platform::ui::showModal(dlg);
    } else {
      // Without confirmation the window is not shown and serves only to build and send the orders.
      // Its status label then carries the result.
      dlg.SendQuickCloseOrders();
      const std::string status = dlg.lblStatus->text().toStdString();
      // Success is recognised by the exact text of the label, so rewording it in the dialog
      // without changing it here would report a completed close as an error.
      main_.ShowEntrustHint(status == "一键平仓完成!" ? kHintOk : kHintError, Stamp() + status);
    }
    return;
  }
  // -1000 means no position at all and -1001 none with available hands; every other non-zero
  // result is reported as a failed query.
  const char* text = result == -1000   ? "当前没有持仓,一键平仓终止!"
                     : result == -1001 ? "当前没有可用持仓,一键平仓终止!"
                                       : "获取持仓信息失败,一键平仓终止!";
  platform::ui::messageBox(dialogParent_, text, "一键平仓", MsgIcon::Warning);
}

void TOrderActions::CheckFollowUpTimeouts() { followUps_.CheckFollowUpTimeouts(); }

// These three return null while their dialog is not open. The pointer is good only until the
// action that opened the dialog returns, so callers should fetch it for each answer and not keep
// it.
IEntryDialog* TOrderActions::ModiPriceWindow() { return modiPrice_.get(); }
IEntryDialog* TOrderActions::HoldDoneWindow() { return holdDone_.get(); }
IEntryDialog* TOrderActions::LockHoldWindow() { return lockHold_.get(); }

}  // namespace fxdesk
