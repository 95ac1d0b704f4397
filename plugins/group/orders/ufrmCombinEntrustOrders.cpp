// TfrmCombinEntrust, continued: the orders page, its cancels, closing from a
// position and the hand-over of pushed reports.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QThread>
#include <cstdint>

#include "platform/core/Dispatcher.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uRCAdvGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace basketplug {

namespace {

// A tab may be the grid itself or a panel around it; without a current tab the answer is false.
bool shows(QWidget* page, QWidget* widget) { return page && (page == widget || page->isAncestorOf(widget)); }

}  // namespace

// Gives the orders page and the report hand-over their links to this window. The tabs, grids and
// entry boxes must exist beforehand, and orders_ is made before reports_ because the report hooks
// use it without a check.
void TfrmCombinEntrust::BuildOrdersPage() {
  TOrdersPageHooks hooks;
  hooks.queryBatches = [this](std::int32_t number, const std::string& hide, const std::string& position) {
    const TPackSource src = PackSource();
    SendRequest(FN_QUERY_AGENCY_ENTRUSTS, TBizFormat::Biz2, PLUGIN_SEND_SYNC, [&](TBizPacker& p) {
      TPreParePack::PackQueryAgencyEntrusts(p, src, number, position, hide);
    });
  };
  hooks.queryDetails = [this](const std::string& batch, const std::string& position) {
    const TPackSource src = PackSource();
    SendRequest(FN_QUERY_AGENCY_ENTRUST_DETAILS, TBizFormat::Biz2, PLUGIN_SEND_SYNC,
                [&](TBizPacker& p) { TPreParePack::PackQueryAgencyEntrustDetails(p, src, batch, position); });
  };
  hooks.sendWithdraw = [this](const std::string& no, const std::string& account, const std::string& token) {
    const TPackSource src = PackSource();
    // The packing lambda borrows the arguments by reference, so it must have run before
    // SendRequest returns, even though the sending is asynchronous.
    SendRequest(FN_WITHDRAW_ENTRUST, TBizFormat::Biz2, PLUGIN_SEND_ASYNC,
                [&](TBizPacker& p) { TPreParePack::PackWithdrawEntrust(p, src, no, account, token); });
  };
  hooks.checkedClient = [this](std::string_view account) -> const TAgencyClientRecord* {
    return FindCheckedClient(account);
  };
  hooks.askBeforeCancel = [this] {
    // A hook set on the window takes the place of the setting. Otherwise the file is read at each
    // question, so a changed value counts at the next cancel; without an entry the user is asked.
    if (OrdersEntryHooks.askBeforeCancel) return OrdersEntryHooks.askBeforeCancel();
    return platform::IniFile(userFolder_ / "ZiZizuv.ini")
        .readBool("Param", "DlClickWithDrawShowMessageBox", true);
  };
  hooks.orderLog = [this](std::string_view text, int level) { SendOrderLogLine(text, level); };
  hooks.waitFor = [](const std::function<bool()>& done) {
    // The answer thread hands its items over by synchronised calls that
    // the main thread serves here.
    const QDeadlineTimer deadline(1000);
    // The condition is tested before the deadline, so details that are already there succeed at
    // once. Each round serves the queued hand-overs, then Qt events for up to 10 ms, and sleeps 5
    // ms only if the condition still fails. User input is among those events, so other handlers
    // can run inside this wait and change the grids.
    while (!done()) {
      if (deadline.hasExpired()) return false;
      platform::dispatcher().processPending();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (!done()) QThread::msleep(5);
    }
    return true;
  };
  hooks.showSingleClient = [this](const std::string& account) {
    pgczx->setCurrentWidget(tsEntrust);
    if (OrdersEntryHooks.singleClient) OrdersEntryHooks.singleClient(account);
  };
  hooks.fillEntryForClose = [this](const TClosePositionOrder& order, bool checked) {
    FillEntryForClose(order, checked);
  };
  orders_ = std::make_unique<TOrdersPage>(tsEntrust, AdvGridEntrust, AdvGridEntrustDetail, pnlEntrustDetail,
                                          std::move(hooks));
  // The buy/sell column has tag 3 in these two grids, but tag 4 in the batch grid.
  TOrdersPage::ColorBuySellColumn(*AdvGridQryEntrust, 3);
  TOrdersPage::ColorBuySellColumn(*AdvGridQueryBusin, 3);
  connect(AdvGridQueryHold, &platform::ui::StringGrid::cellDoubleClicked, this, [this](int row, int col) {
    // Asked for at each double-click, as the query page may have moved to another client since;
    // without the hook the account is empty.
    const std::string account = OrdersEntryHooks.queryHoldAccount ? OrdersEntryHooks.queryHoldAccount() : "";
    orders_->AdvGridQueryHoldDblClickCell(*AdvGridQueryHold, row, col, platform::trimBlanks(account));
  });

  TReportHandOverHooks reportHooks;
  reportHooks.orderLog = [this](std::string_view text, int level) { SendOrderLogLine(text, level); };
  // Picks the one order grid in view. With the details box unticked, or another tab in front,
  // there is none and the hook returns null.
  reportHooks.reportGrid = [this]() -> platform::ui::StringGrid* {
    QWidget* page = pgczx->currentWidget();
    if (page == tsEntrust) return orders_->ShowDetailBox()->isChecked() ? AdvGridEntrustDetail : nullptr;
    if (page == tsQuery && shows(pgcQuery->currentWidget(), AdvGridQryEntrust)) return AdvGridQryEntrust;
    return nullptr;
  };
  // Positions count here as well as fills and funds. Only the inner tab is looked at, not whether
  // the query page is in front.
  reportHooks.queryShowsFillsOrFunds = [this] {
    QWidget* tab = pgcQuery->currentWidget();
    return shows(tab, AdvGridQueryBusin) || shows(tab, AdvGridQueryFund) || shows(tab, AdvGridQueryHold);
  };
  reportHooks.requestRefresh = [this] {
    if (refresh_) refresh_->RequestRefresh();
  };
  // The receiver must read the pointer as a number and never follow it. The step through unsigned
  // char keeps a negative char from being sign-extended: '9' travels as 0x39.
  reportHooks.playStatusSound = [this](char status) {
    // The state travels in the pointer's value itself.
    Send(PLUGIN_CMD_STATUS_SOUND,
         reinterpret_cast<const void*>(static_cast<std::uintptr_t>(static_cast<unsigned char>(status))), 1,
         0);
  };
  reportHooks.codeBoxFilled = [this] { return !cbbEntrustCode->currentText().trimmed().isEmpty(); };
  reportHooks.recheckContract = [this] {
    SetCodeBoxTag(1);
    RecheckContract();
  };
  reports_ = std::make_unique<TReportHandOver>(std::move(reportHooks));
}

void TfrmCombinEntrust::ShowBatchDetails() {
  if (orders_) orders_->ShowBatchDetails();
}

void TfrmCombinEntrust::SetDetailCount(std::string_view text) {
  if (orders_) orders_->SetDetailCount(text);
}

// The record lives only inside the if statement, so the thread has to take its own copy of the
// bytes before PushReport returns. A report that cannot be read is dropped, and without a thread
// the reader is not touched.
void TfrmCombinEntrust::EntrustReport(TBizUnpacker& reader) {
  TRealBackProcessThread* thread = threads_ ? threads_->RealBackThread() : nullptr;
  if (!thread) return;
  if (const auto record = ReadEntrustReport(reader))
    thread->PushReport(&*record, sizeof *record, kReportEntrust);
}

void TfrmCombinEntrust::BusinessReport(TBizUnpacker& reader) {
  TRealBackProcessThread* thread = threads_ ? threads_->RealBackThread() : nullptr;
  if (!thread) return;
  // Only raw bytes and a size are handed over, so the kind must match the record's type for the
  // thread to interpret them.
  if (const auto record = ReadBusinessReport(reader))
    thread->PushReport(&*record, sizeof *record, kReportBusiness);
}

void TfrmCombinEntrust::FillEntryForClose(const TClosePositionOrder& order, bool clientChecked) {
  cbbEntrustCode->setCurrentText(QString::fromStdString(order.contract));
  codeHint_ = order.exchType;  // the exchange an order of this code goes to
  // For an unchecked client only the contract and its exchange are set; direction, quantity and
  // focus stay as they were.
  if (!clientChecked) return;
  // The text must match an entry in full, such as "2 卖出"; if none does, findText gives -1 and the
  // box is left without a selection.
  cbbEntrustBS->setCurrentIndex(cbbEntrustBS->findText(QString::fromUtf8(order.direction)));
  // Called before the open/close box is touched, so the choice made below has the last word.
  if (OrdersEntryHooks.directionChanged) OrdersEntryHooks.directionChanged();
  const QString closeToday = QString::fromUtf8("4 平今仓");
  const int todayIndex = cbbEntrustKP->findText(closeToday);
  // Entries are chosen by position: 1 is the plain close and 2 closes today's lots. This relies on
  // two entries standing ahead, so that an appended item lands at index 2. For a plain close the
  // extra entry is removed, so one left by an earlier position cannot be picked.
  if (order.closeToday) {
    if (todayIndex < 0) cbbEntrustKP->addItem(closeToday);
    cbbEntrustKP->setCurrentIndex(2);
  } else {
    if (todayIndex >= 0) cbbEntrustKP->removeItem(todayIndex);
    cbbEntrustKP->setCurrentIndex(1);
  }
  edtEntrustAmount->setText(QString::fromStdString(order.quantity));
  // Runs once the order's fields are filled. The client is looked up again because only a flag was
  // passed in; if it is no longer checked, the token goes out empty.
  if (OrdersEntryHooks.checkContractForClose) {
    const TAgencyClientRecord* client = FindCheckedClient(order.account);
    OrdersEntryHooks.checkContractForClose(
        order.contract, order.account,
        client ? platform::trimBlanks(platform::readFixed(client->Token)) : std::string());
  }
  // The price is the one value the position does not supply, so the user continues there.
  edtEntrustPrice->setFocus();
}

}  // namespace basketplug
