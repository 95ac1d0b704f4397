// TfrmMain of the VIP edition: the order actions as components — the cancels
// (actions/uOrderActions), the amend and the position actions with their
// dialogs (actions/uPositionActions), the follow-up engine fed by the orders
// answer, the order answers, the pushed reports and tmrSys, and fxdesk's
// trade sounds — wired to the trade pages, the order entry and the menus.

#include "vip/window/ufrmMainActions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <cstdio>

#include "dialogs/orders/uEntryWidgets.h"
#include "mainwindow/actions/uHoldButtons.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/records/uContractList.h"
#include "vip/window/actions/uOrderActions.h"
#include "vip/window/entry/uEntrustFill.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/startup/uTradeCore.h"
#include "vip/window/tables/uTradeTableColumns.h"
#include "vip/window/tables/uTradeTables.h"

namespace vip {

namespace {

using platform::ui::StringGrid;

// The item is found by exact text, so this string must equal the one in the entry's list, digit
// and blank included.
constexpr std::string_view kCloseTodayItem = "4 平今仓";
constexpr int kCloseIndex = 1;
// Holds only while two items stand ahead of the close-today item: with indexes 0 and 1 taken, the
// added item gets index 2.
constexpr int kCloseTodayIndex = 2;

// A pop-up item of the trade grids, shown while its grid has the focus.
QAction* AddTradeMenuItem(QMenu* menu, const char* name, const char* caption) {
  // The menu is the parent and deletes the action, so callers must not free the returned pointer.
  // The name is read as Latin-1 and the caption as UTF-8, so only the caption may hold Chinese
  // text.
  auto* action = new QAction(QString::fromUtf8(caption), menu);
  action->setObjectName(QString::fromLatin1(name));
  menu->addAction(action);
  return action;
}

}  // namespace

// ---------------------------------------------------------------------------
// The follow-up engine's host

void TfrmMain::TFollowUpHost::FillEntrustHeader(TEntrustRecord& record) {
  // The vip:: prefix is required: without it the name would resolve to this member function, which
  // hides the free function. The same goes for the two lookups below.
  vip::FillEntrustHeader(record, main_.session_, main_.operator_);
}

std::string TfrmMain::TFollowUpHost::GetContractExchType(std::string_view contractCode) {
  return vip::GetContractExchType(main_.lists_.FContractList, contractCode);
}

bool TfrmMain::TFollowUpHost::FillTradingCode(TEntrustRecord& record, std::string_view exchType) {
  // The limits are those the entry shows, as for an order typed there.
  TTradingCodeExtras extras;
  extras.upLimitText = main_.orderEntry_->lbledtUpLimit->Text();
  extras.downLimitText = main_.orderEntry_->lbledtDownLimit->Text();
  // Taken from the check box at this moment, so a follow-up order carries the state the box has
  // when the order is built, not the one it had when the follow-up was set up.
  extras.quickEntrust = main_.entry_->chkQuickEntrust->isChecked();
  return vip::FillTradingCode(record, exchType, main_.lists_, main_.operator_, extras);
}

bool TfrmMain::TFollowUpHost::SendEntrust(const TEntrustRecord& record) {
  // Asks core_ for the link at each order, so a link replaced in the meantime is picked up.
  return fxdesk::SendOrder(main_.core_->Trade(), record, main_);
}

void TfrmMain::TFollowUpHost::ShowWaitingAnswer(std::int32_t functionNo) {
  main_.ShowWaitingAnswer(functionNo);
}

void TfrmMain::TFollowUpHost::QueryEntrusts() { main_.QueryEntrusts(kFirstEntrustsPage); }

// ---------------------------------------------------------------------------

void TfrmMain::BuildActions() {
  // The order of building matters: the follow-up engine takes a reference to its host, and the
  // position actions take the engine's list, so each is created after what it uses. The members
  // are declared in the same order in the class, which frees them in reverse. Settings are read
  // inside the hooks, so a changed option applies from the next action on.
  TOrderActions::THooks h;
  h.owner = this;
  h.trade = [this] { return core_->Trade(); };
  h.askBeforeCancel = [this] { return settings_.DlClickWithDrawShowMessageBox; };
  h.withDrawAllType = [this] { return static_cast<int>(settings_.WithDrawAllKind()); };
  h.activePage = [this] { return tables_->ActiveTradePage(); };
  // Only the two order pages have a grid to cancel from. Any other page gives null, which users of
  // this hook must be ready for.
  h.orderGrid = [this](int page) -> StringGrid* {
    if (page == tpEntrust) return tables_->Grid(TTradeGrid::AdvGridEntrust);
    if (page == tpQueryEntrust) return tables_->Grid(TTradeGrid::AdvGridQueryEntrust);
    return nullptr;
  };
  h.queryEntrusts = [this] { QueryEntrusts(kFirstEntrustsPage); };
  // Copied before h is moved away, because the position actions below need the same page lookup.
  auto orderGrid = h.orderGrid;
  actions_ = std::make_unique<TOrderActions>(*this, std::move(h));

  followUpHost_ = std::make_unique<TFollowUpHost>(*this);
  followUps_ = std::make_unique<TFollowUpEngine>(*this, *followUpHost_);
  sounds_ = std::make_unique<fxdesk::TTradeSounds>();
  // Follow-ups have no timer of their own here; the shell's timers drive their timeout check
  // through this hook.
  shell_->Timers().Hooks().CheckFollowUps = [this] { followUps_->CheckFollowUpTimeouts(); };

  TPositionActions::THooks p;
  p.owner = this;
  p.askBeforeCancel = [this] { return settings_.DlClickWithDrawShowMessageBox; };
  p.reverseOpenNeedsConfirm = [this] { return settings_.DopOpenNeedConfirm; };
  p.activePage = [this] { return tables_->ActiveTradePage(); };
  p.orderGrid = orderGrid;
  p.holdGrid = [this] { return tables_->Grid(TTradeGrid::AdvGridQueryHold); };
  p.switchOffOneClick = [this] { entry_->chkQuickEntrust->setChecked(false); };
  p.withdrawEntrust = [this](std::string_view no) { actions_->WithdrawEntrust(no); };
  p.checkContract = [this](std::string_view code, TCheckAsker asker) { CheckContract(code, asker); };
  p.checkContractSync = [this](const TEntrustRecord& record) {
    // Without a trade link the check is skipped silently and the caller gets no word of it.
    if (TFuturesR4Comm* trade = core_->Trade()) trade->CheckContractSync(record);
  };
  // Starts from the session's filled header and narrows it to one contract and trading code. With
  // no link nothing is sent and no error is reported, so a caller must not count on an answer.
  p.queryContractHold = [this](std::string_view code, std::string_view tradingCode, bool byHedge) {
    TFuturesR4Comm* trade = core_->Trade();
    if (trade == nullptr) return;
    TRequestHeader header = FillRequestHeader();
    // The limits count GBK bytes, not characters: "IF2406" takes 6 bytes and passes whole under
    // the limit of 7, while a Chinese character would take 2.
    platform::writeFixed(header.contract_code, platform::cutToGbkBytes(code, 7));
    platform::writeFixed(header.futures_account, platform::cutToGbkBytes(tradingCode, 13));
    header.action_in = byHedge ? 1 : 0;
    trade->QueryHold(header);
  };
  p.registerLockGrid = [this](StringGrid* grid) {
    tables_->RegisterGrid(TTradeGrid::AdvGrid_LockHold, grid);
  };
  p.confirmAndSend = [this](const TEntrustRecord& record) {
    return orderEntry_->ConfirmAndSendEntrust(record);
  };
  // A position to close: contract, hedge, trading code, the opposite side,
  // close (today) and the hands into the entry; the contract check's answer
  // brings the opposite best price.
  p.fillEntryToClose = [this](const fxdesk::THoldPick& pick, const std::string& tradingCode) {
    TOrderEntry& e = *orderEntry_;
    e.SetCodeText(pick.code);
    e.SetCodeHint(pick.exchType);
    CheckContract(pick.code, TCheckAsker::MainEntry);
    e.chkHedge->setChecked(pick.hedge);
    e.FillTradingCodeCombo(pick.exchType);
    // Index 0 is the fallback. Only for "F4" is the position's own trading code looked up; there,
    // codes X, Y, Z with tradingCode Z give index 2, and of equal entries the last one wins. An
    // empty combo is left alone, as it has no index to select.
    int codeIndex = 0;
    if (pick.exchType == "F4")
      for (int i = 0; i < e.cbbFuturesAccount->count(); ++i)
        if (TradingCodeOf(e.cbbFuturesAccount->itemText(i).toStdString()) == tradingCode) codeIndex = i;
    if (e.cbbFuturesAccount->count() > 0) e.cbbFuturesAccount->setCurrentIndex(codeIndex);
    // No reversal takes place here: true selects index 1 and false index 0, so the pick must
    // already carry the side of the closing order.
    e.SetSideIndex(pick.sell ? 1 : 0);
    const auto items = e.OpenCloseItems();
    // Taken before the list is changed, so that the item is neither added twice nor removed when
    // absent. Closing today's position with items 0 and 1 present adds a third and selects index
    // 2.
    const bool hasToday = std::find(items.begin(), items.end(), kCloseTodayItem) != items.end();
    if (pick.closeToday) {
      if (!hasToday) e.AddOpenCloseItem(kCloseTodayItem);
      e.SetOpenCloseIndex(kCloseTodayIndex);
    } else {
      // The selection moves to plain close before the close-today item is removed, so the removal
      // never hits the selected item.
      e.SetOpenCloseIndex(kCloseIndex);
      if (hasToday) e.RemoveOpenCloseItem(kCloseTodayItem);
    }
    e.SetAmountText(pick.amount);
    // No price is written here. The flag stays set for the answer to the contract check, and the
    // focus goes to the price field for the user to confirm or change it.
    state_.FPriceFromHold = true;
    e.edtEntrustPrice->setFocus();
  };
  // Must follow the creation of followUps_, whose list is handed over here. p is moved from and
  // must not be used afterwards.
  positionActions_ = std::make_unique<TPositionActions>(*this, followUps_->List(), std::move(p));

  viewHooks_.CancelEntrustRow = [this](StringGrid& grid, int row) { actions_->CancelRow(grid, row); };
  // The trade grids' menu: "撤单", "撤单改价" ("=") and "全部撤单" with the
  // order grids, "反向开仓" and "锁仓" with the positions; the hidden
  // main-menu item carries the cancel-all hot key.
  QMenu* menu = tables_->TradeMenu();
  QAction* withdraw = new QAction(QStringLiteral("撤单"), menu);
  withdraw->setObjectName(QStringLiteral("NWithDraw"));
  QAction* amend = new QAction(QStringLiteral("撤单改价"), menu);
  amend->setObjectName(QStringLiteral("NModiEntrustPrice"));
  amend->setShortcut(QKeySequence(Qt::Key_Equal));
  // Limits "=" to the widgets the action is added to and their children. With a window-wide
  // context the key would also be caught while the focus is elsewhere, such as in the order entry.
  amend->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QAction* withdrawAll = new QAction(QStringLiteral("全部撤单"), menu);
  withdrawAll->setObjectName(QStringLiteral("mniNWithDrawAll"));
  // The three cancel items go ahead of whatever the menu already holds. For an empty menu first is
  // null, and Qt then appends them in the given order.
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
  menu->insertActions(first, {withdraw, amend, withdrawAll});
  QAction* dropOpen = AddTradeMenuItem(menu, "mniNDropOpen", "反向开仓");
  QAction* lockHold = AddTradeMenuItem(menu, "mniNLockHold", "锁仓");
  QObject::connect(withdraw, &QAction::triggered, this, [this] { actions_->NWithDrawClick(); });
  QObject::connect(amend, &QAction::triggered, this, [this] { positionActions_->NModiEntrustPriceClick(); });
  QObject::connect(withdrawAll, &QAction::triggered, this, [this] { actions_->mniNWithDrawAllClick(); });
  QObject::connect(dropOpen, &QAction::triggered, this, [this] { positionActions_->mniNDropOpenClick(); });
  QObject::connect(lockHold, &QAction::triggered, this, [this] { positionActions_->mniNLockHoldClick(); });
  // "=" works in an order grid while its menu item shows (the grid has the
  // focus).
  for (TTradeGrid id : {TTradeGrid::AdvGridEntrust, TTradeGrid::AdvGridQueryEntrust})
    if (StringGrid* grid = tables_->Grid(id))
      grid->withView([amend](QTableView& view) { view.addAction(amend); });
  // Called once all the new items are in the menu; an earlier call could not reach them.
  tables_->HideGridMenuItems();

  if (StringGrid* holds = tables_->Grid(TTradeGrid::AdvGridQueryHold))
    QObject::connect(holds, &StringGrid::cellDoubleClicked, this,
                     [this](int row, int col) { positionActions_->AdvGridQueryHoldDblClickCell(row, col); });
  // "反向开仓" and "锁仓" beside the positions page's options.
  fxdesk::AddHoldButtons(
      *tables_->chkQryHoldByAction()->parentWidget(), [this] { positionActions_->btnDropOpenClick(); },
      [this] { positionActions_->btnLockHoldClick(); });
}

// ---------------------------------------------------------------------------
// IMainWindowServices: the dialogs, the follow-ups and the trade sounds

IEntryDialog* TfrmMain::ModiPriceWindow() { return positionActions_->ModiPriceWindow(); }
IEntryDialog* TfrmMain::HoldDoneWindow() { return positionActions_->HoldDoneWindow(); }
IEntryDialog* TfrmMain::LockHoldWindow() { return positionActions_->LockHoldWindow(); }

// Leaves the unpacker untouched when no follow-up is waiting. Otherwise it rewinds to the first
// row and reads to the end, so a caller that still needs the rows must call First again.
void TfrmMain::MatchReverseOpenEntrust(TBizUnpacker& u) {
  if (followUps_->List().empty()) return;
  for (u.First(); !u.IsEOF(); u.Next()) {
    followUps_->MatchReverseOpenEntrust(fxdesk::ReverseOpenKeyOf(u),
                                        u.FieldByName("entrust_no")->AsInteger());
  }
}

// Collects the whole answer into plain rows, in answer order, before the engine runs, so the
// engine sees all orders together and does not depend on the unpacker's cursor. With no follow-up
// waiting the answer is not read at all.
void TfrmMain::RunFollowUpActions(TBizUnpacker& u) {
  if (followUps_->List().empty()) return;
  std::vector<TOrdersRow> rows;
  for (u.First(); !u.IsEOF(); u.Next()) {
    TOrdersRow row;
    row.entrust_no = u.FieldByName("entrust_no")->AsInteger();
    row.entrust_status = platform::trimBlanks(u.FieldByName("entrust_status")->AsText());
    char hands[64];
    // The float amount becomes whole hands by way of text: 3.0 prints as "3" padded to ten places,
    // is trimmed and parsed to 3, and 2.6 rounds to 3. Text that gives no 32-bit number counts as
    // 0 hands.
    std::snprintf(hands, sizeof hands, "%10.0f", u.FieldByName("business_amount")->AsFloat());
    row.business_amount = platform::parseInt32(platform::trimView(hands)).value_or(0);
    rows.push_back(std::move(row));
  }
  followUps_->RunFollowUpActions(rows);
}

// Unlike the two answer handlers above, pushed reports go to the engine without a look at the
// list, so the engine itself has to cope with a report that matches no follow-up.
void TfrmMain::SendAfterWithdraw(const TEntrustReportRecord& report) {
  followUps_->SendAfterWithdraw(report);
}

void TfrmMain::SendReverseOpenOrder(const TBusinessReportRecord& report) {
  followUps_->SendReverseOpenOrder(report);
}

void TfrmMain::PlayTradeSound(char status) {
  // The settings as they stand now: the settings dialog may have changed
  // them; the groups' last times stay.
  sounds_->Apply(settings_);
  sounds_->PlayTradeSound(status, platform::ui::soundService());
}

}  // namespace vip
