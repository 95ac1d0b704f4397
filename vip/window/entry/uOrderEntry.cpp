// Differs from fxdesk: trading-code box, one hold box, checks on the shared lists; the entry box is shared.
#include "vip/window/entry/uOrderEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWidget>
#include <cstring>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/uOrderSend.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/tables/uStaleFigures.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ComboDropDown.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "vip/link/records/uContractList.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/toolkit/uSDK.h"
#include "vip/window/entry/uEntrustFill.h"

namespace vip {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Trims the text before writing, unlike the Put of uEntrustFill.cpp, which writes it as it comes.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  platform::writeFixed(field, N, platform::trimBlanks(text));
}

// Trimmed as well, so a field holding nothing but blanks reads as an empty string.
std::string Read(const auto& field) { return platform::trimBlanks(platform::readFixed(field, sizeof field)); }

// The panel width of the vertical entry.
constexpr int kPanelWidth = 178;

}  // namespace

// The three send_ callbacks look up main_ and hooks_ when they run, so the main window services
// must outlive this object. Hooks may be left unset: each one is tested before it is called.
TOrderEntry::TOrderEntry(IMainWindowServices& main, QWidget* pnlEntrust, TEntryHooks hooks)
    : QObject(pnlEntrust),
      main_(main),
      hooks_(std::move(hooks)),
      send_({.writeOrderLog = [this](const std::string& line) { main_.WriteLog(kLogEntrust, line); },
             .showWaiting =
                 [this] {
                   if (hooks_.ShowWaitingAnswer) hooks_.ShowWaitingAnswer(kWaitingOrderNo);
                 },
             .startRefresh =
                 [this] {
                   if (hooks_.StartRefreshTimer) hooks_.StartRefreshTimer();
                 }}) {
  // The order is fixed: WireBox needs the box and the controls BuildControls makes, and
  // LayOutColumn reads the sizes they were given.
  BuildControls(pnlEntrust);
  WireBox();
  LayOutColumn();
}

TOrderEntry::~TOrderEntry() = default;

void TOrderEntry::BuildControls(QWidget* pnlEntrust) {
  pnlEntrustInput = new QWidget(pnlEntrust);
  fxdesk::TEntryBoxStyle style;
  style.upDownMove = &TToolKit::NextControlOnUpDown;
  style.leftRightMove = &TToolKit::NextControlOnLeftRight;
  style.autoOpenClose = false;
  // An empty price starts ten steps up; a stepped price is written in the
  // contract's price format.
  style.priceStep.emptySteps = 10;
  // Reads FPriceFormat when a step is taken, not now, so a format set later by SetPriceFormat
  // applies without rebuilding the box.
  style.priceStep.format = [this](double value) { return FormatPrice(FPriceFormat, value); };
  style.focusPriceOnStep = true;
  style.amountInvalidText = "委托手数输入非法！";
  box_ = std::make_unique<fxdesk::TEntryBox>(pnlEntrustInput, pnlEntrust, options_, false, std::move(style));
  // Copies the box's control pointers into this object's own base part. Until then cbbEntrustCode,
  // udEntrustPrice and the others do not point to the box's controls, so nothing above may use
  // them.
  static_cast<fxdesk::TEntryBoxControls&>(*this) = *box_;
  udEntrustPrice->Tag = 0;
  udEntrustAmount->Tag = 1;

  // The shared entry box has no trading-code field; its label and combo box are added here on the
  // same input panel.
  lblFuturesAccount = new QLabel(QStringLiteral("编码"), pnlEntrustInput);
  lblFuturesAccount->setObjectName(QStringLiteral("lblFuturesAccount"));
  QFont bold = lblFuturesAccount->font();
  bold.setBold(true);
  lblFuturesAccount->setFont(bold);
  lblFuturesAccount->adjustSize();
  cbbFuturesAccount = new QComboBox(pnlEntrustInput);
  cbbFuturesAccount->setObjectName(QStringLiteral("cbbFuturesAccount"));
  cbbFuturesAccount->resize(cbbFuturesAccount->width(), 22);

  pnlEntrustInfo = new QWidget(pnlEntrust);
  pnlEntrustInfo->setObjectName(QStringLiteral("pnlEntrustInfo"));
  lbledtEnableMoney = fxdesk::NewInfoBox("lbledtEnableMoney", "可用金", pnlEntrustInfo);
  lbledtHoldInfo = fxdesk::NewInfoBox("lbledtHoldInfo", "买持/卖持", pnlEntrustInfo);
  lbledtEnableAmount = fxdesk::NewInfoBox("lbledtEnableAmount", "最大量", pnlEntrustInfo);
  fxdesk::NewLimitBoxes(pnlEntrustInfo, lbledtDownLimit, lbledtUpLimit);
}

void TOrderEntry::WireBox() {
  fxdesk::TEntryBox& b = *box_;
  b.status = [this](std::uint8_t kind, std::string_view text) { Status(kind, text); };
  // The limits are read back from the information boxes on each call, so they follow whatever
  // ShowContractInfo wrote last.
  b.upLimit = [this] { return fxdesk::answers::NumberOrZero(lbledtUpLimit->Text()); };
  b.downLimit = [this] { return fxdesk::answers::NumberOrZero(lbledtDownLimit->Text()); };
  // A new code: the hedge box is free again and the figures of the old one go.
  b.clearInfo = [this] {
    SetHedgeEnabled(true);
    ShowContractInfo(nullptr);
  };
  b.codeEnter = [this] { cbbEntrustCodeEnter(); };
  b.codeExit = [this] { cbbEntrustCodeExit(); };
  b.priceExit = [this] { edtEntrustPriceExit(); };
  // While one-click ordering is on, the price mode is locked.
  b.priceModeLocked = [this] { return QuickEntrustChecked(); };
  // Runs when the price mode changes. Mode 1 makes sure the current code's quotes are subscribed;
  // the mode is then saved for the account.
  b.priceModeChanged = [this](int mode) {
    const std::string code = box_->Code();
    if (mode == 1 && !code.empty()) {
      const std::string subscribed = main_.SubscribedCodes();
      // Commas on both sides make the search match whole codes: in ",au2406,ag2406," the code
      // "ag2406" is found, while "ag24" is not, as no comma follows it.
      if (("," + subscribed).find("," + code + ",") == std::string::npos) main_.SubscribeVisibleQuotes(code);
    }
    // The folder is known from ApplyOptions on; before that the mode is not saved.
    if (!accountDir_.empty())
      TToolKit::WriteIniString(accountDir_ / "ZiZizuv.ini", "Param", "FlashEntrustPrice",
                               std::to_string(mode));
  };
  connect(btnEntrust, &QPushButton::clicked, this, [this] { btnEntrustClick(); });
  // Lets eventFilter widen the list before the combo box opens it.
  cbbFuturesAccount->installEventFilter(this);
}

void TOrderEntry::LayOutColumn() {
  // One field a row, the trading code under the contract; the up-downs and
  // the hedge box lie on the outer panel beside their fields.
  constexpr int labelLeft = 7, inputLeft = 53, inputWidth = 92, rowHeight = 27, top = 4;
  QWidget* labels[] = {lblEntrustCode, lblFuturesAccount, lblEntrustBS,
                       lblEntrustKP,   lblEntrustPrice,   lblEntrustAmount};
  QWidget* inputs[] = {cbbEntrustCode, cbbFuturesAccount, cbbEntrustBS,
                       cbbEntrustKP,   edtEntrustPrice,   edtEntrustAmount};
  // Labels and inputs are paired by index. Rows start at 4, 31, 58, 85, 112 and 139; a label 16
  // high is centred 3 pixels down its 22-pixel field.
  for (int i = 0; i < 6; ++i) {
    const int y = top + i * rowHeight;
    inputs[i]->setGeometry(inputLeft, y, inputWidth, 22);
    labels[i]->move(labelLeft, y + (22 - labels[i]->height()) / 2);
  }
  // Six rows put the hedge line at 4 + 6 * 27 = 166 and the button at 188.
  const int hedgeTop = top + 6 * rowHeight;
  lblHedge->move(inputLeft + 18, hedgeTop + 2);
  btnEntrust->move(inputLeft, hedgeTop + 22);
  const int inputHeight = btnEntrust->y() + btnEntrust->height() + 6;
  pnlEntrustInput->setGeometry(0, 0, kPanelWidth, inputHeight);
  imgEntrustBG->setGeometry(pnlEntrustInput->rect());
  // The fields' y can be used unchanged although the up-downs have another parent, because the
  // input panel lies at 0, 0 of the outer panel. They span 147 to 164, inside the panel's 178.
  udEntrustPrice->setGeometry(inputLeft + inputWidth + 2, edtEntrustPrice->y(), 17, 22);
  udEntrustAmount->setGeometry(inputLeft + inputWidth + 2, edtEntrustAmount->y(), 17, 22);
  chkHedge->move(inputLeft, hedgeTop + 4);
  // These three are siblings of the input panel and lie within its area; without the raise it
  // could cover them.
  for (QWidget* w : {static_cast<QWidget*>(udEntrustPrice), static_cast<QWidget*>(udEntrustAmount),
                     static_cast<QWidget*>(chkHedge)})
    w->raise();
  fxdesk::TInfoBox* boxes[] = {lbledtEnableMoney, lbledtHoldInfo, lbledtEnableAmount, lbledtDownLimit,
                               lbledtUpLimit};
  // Five rows of 24 start at 4, the last at 100, inside a panel 5 * 24 + 8 = 128 high.
  for (int i = 0; i < 5; ++i) boxes[i]->PlaceAt(inputLeft + 10, 4 + i * 24, inputWidth - 10);
  pnlEntrustInfo->setGeometry(0, inputHeight + 2, kPanelWidth, 5 * 24 + 8);
}

void TOrderEntry::ApplyOptions(const fxdesk::TEntryOptions& options,
                               const std::filesystem::path& accountDir) {
  options_ = options;
  accountDir_ = accountDir;
  // The code box offers the quick codes or the quick varieties; what is
  // typed stays.
  const QString typed = cbbEntrustCode->currentText();
  {
    // Emptying and refilling the box would otherwise signal a change of code for each step,
    // although the trader changed nothing.
    const QSignalBlocker quiet(cbbEntrustCode);
    cbbEntrustCode->clear();
    for (const std::string& item : fxdesk::CodeBoxItems(options_)) cbbEntrustCode->addItem(Q(item));
    // clear() also empties the edit line, so the typed text is put back after the items.
    cbbEntrustCode->setEditText(typed);
  }
  box_->SetPriceMode(options_.FlashEntrustPrice);
}

// ---- the order road

void TOrderEntry::btnEntrustClick() {
  // SubmitEntrust's true means that the entry passed its checks, even if the order was then
  // declined. After a refusal the focus stays on the field ValidateEntrust chose.
  if (box_->WithEntrustButtonOff([this] { return SubmitEntrust(); })) FocusFirst();
}

void TOrderEntry::FocusFirst() {
  if (hooks_.FocusFirstEntryControl)
    hooks_.FocusFirstEntryControl();
  else
    cbbEntrustCode->setFocus();
}

// Checks the entry, then confirms and sends it. The result tells whether the checks passed, not
// whether the order went out; that is kept in sent, which decides if the fields are emptied.
bool TOrderEntry::SubmitEntrust() {
  TEntrustRecord record;
  if (!ValidateEntrust(record)) {
    ClearEntrust(record);
    return false;
  }
  const bool sent = ConfirmAndSendEntrust(record);
  ClearEntrust(record);
  // From the pre-order page the view moves on to the order page, also when the order was declined;
  // other pages stay.
  if (hooks_.TradePageIndex && hooks_.ShowTradePage && hooks_.TradePageIndex() == kTradePagePreEntrust)
    hooks_.ShowTradePage(kTradePageEntrust);
  // An order declined or not taken by the link sent nothing: what the
  // trader typed stays.
  if (sent && !options_.DonotClearLastEntrustData) {
    box_->SetPriceText("");
    box_->SetAmountText("");
  }
  return true;
}

// The ShowStatus hook, when set, takes the message instead of the main window, not in addition to
// it.
void TOrderEntry::Status(std::uint8_t kind, std::string_view text) {
  if (hooks_.ShowStatus)
    hooks_.ShowStatus(kind, text);
  else
    main_.ShowStatusMessage(kind, text);
}

std::string TOrderEntry::TradingCodeText() const {
  return TradingCodeOf(cbbFuturesAccount->currentText().toStdString());
}

// Builds the record from what the entry shows. It reads the box, runs the shared checks with
// lookups on this window's lists, then adds the trading code's data. On false the record may be
// partly filled, so the caller clears it.
bool TOrderEntry::ValidateEntrust(TEntrustRecord& record) {
  ClearEntrust(record);
  fxdesk::TEntryBox& b = *box_;
  fxdesk::TEntryInput in = b.Input();
  in.billFlag = main_.Operator().TabConfirmFlag;
  in.billAskedAgain = main_.Operator().TabConfirmAskedAgain;
  b.TakeHints();
  const TSharedLists& lists = main_.Lists();
  const std::string tradingCode = TradingCodeText();
  // The second lookup ignores its own code argument: it gives back the trading code chosen in the
  // combo box if the exchange has it, else an empty string. Both lambdas hold references to
  // locals, so lookups must not be kept beyond this call.
  const fxdesk::TEntryLookups lookups{
      [&lists](std::string_view code) { return GetContractExchType(lists.FContractList, code); },
      [&lists, &tradingCode](std::string_view exch, std::string_view) {
        return HasTradingCode(lists, exch, tradingCode) ? tradingCode : std::string();
      }};
  fxdesk::TEntryValues values;
  fxdesk::TEntryCheck check =
      fxdesk::CheckEntryValues(in, lookups, values, b.codeHint, {.mini = false, .f4Speculation = true});
  // "F4" goes as speculation: the hedge box says so once the checks got there.
  if (!hooks_.Mini && !values.hedge.empty() && b.codeHint == "F4") SetHedgeEnabled(false);
  if (check.ok) {
    // Goes before FillTradingCode, which searches by the futures_account already in the record.
    fxdesk::PutEntryValues(record, values);
    // Filled by position, upper limit first; both are strings, so a swap would compile unnoticed.
    const TTradingCodeExtras extras{lbledtUpLimit->Text(), lbledtDownLimit->Text(), QuickEntrustChecked()};
    if (!FillTradingCode(record, b.codeHint, lists, main_.Operator(), extras))
      check = {false, "未找到该市场交易编码！", fxdesk::TEntryField::Code};
  }
  if (!check.ok) {
    Status(kStatusRefusal, check.message);
    // A refusal tied to no field leaves the focus alone.
    if (check.focus != fxdesk::TEntryField::None) b.FieldControl(static_cast<int>(check.focus))->setFocus();
    return false;
  }
  // An empty text takes away the refusal left by an earlier attempt.
  Status(kStatusInfo, "");
  return true;
}

// Works on its own copy, so the caller's record stays as it was checked. It renews the account
// head, builds the confirmation text from the record to be sent, and lets send_ ask and send. True
// means the order went out.
bool TOrderEntry::ConfirmAndSendEntrust(const TEntrustRecord& in) {
  TEntrustRecord r = in;
  Status(kStatusError, "");
  {
    // The head anew, the branch as it was.
    const std::string branch = Read(r.branch_no);
    // FillEntrustHeader clears the record it fills; called on r it would wipe the order. So it
    // fills a separate one, from which the account, password and station are copied, but not its
    // branch number.
    TEntrustRecord head;
    FillEntrustHeader(head, main_.Session(), main_.Operator());
    std::memcpy(r.fund_account, head.fund_account, sizeof r.fund_account);
    std::memcpy(r.password, head.password, sizeof r.password);
    std::memcpy(r.op_station, head.op_station, sizeof r.op_station);
    // The head holds a copy of the password and is cleared as soon as that is copied.
    ClearEntrust(head);
    Put(r.branch_no, branch);
  }
  // Derived from the price text in the record, so it has to follow any change of the price.
  r.futu_entrust_prop = fxdesk::EntrustPropOf(Read(r.futu_entrust_price));
  const fxdesk::TOrderToSend order{
      .text = fxdesk::OrderText({.code = Read(r.contract_code),
                                 .side = TBusinessToolKit::BuySellText(Read(r.entrust_bs)),
                                 .hedge = TBusinessToolKit::HedgeText(Read(r.hedge_type)),
                                 .tradingCode = Read(r.futures_account),
                                 .openClose = TBusinessToolKit::OpenCloseText(Read(r.futures_direction)),
                                 .price = Read(r.futu_entrust_price),
                                 .amount = Read(r.entrust_amount)}),
      .source = TBusinessToolKit::EntrustSourceText(r.entrust_source),
      .confirmEntrust = options_.ConfirmEntrust,
      .reverseOpenRunning = main_.FormState().FReverseOpenRunning,
      .oneClick = QuickEntrustChecked()};
  // The sender lambda refers to r, so r is cleared after Run has returned, not before. Without a
  // SendEntrust hook it reports false.
  const fxdesk::TOrderSendResult sent =
      send_.Run(cbbEntrustCode->window(), order, [&] { return hooks_.SendEntrust && hooks_.SendEntrust(r); });
  ClearEntrust(r);
  return sent == fxdesk::TOrderSendResult::Sent;
}

// ---- checks

void TOrderEntry::CheckContract(std::string_view code, TCheckAsker asker) {
  TEntrustRecord r;
  // Clears the record first, so the contract code has to be put in afterwards.
  FillEntrustHeader(r, main_.Session(), main_.Operator());
  Put(r.contract_code, code);
  // Only a check that went out is awaited: its answer pairs with it.
  if (hooks_.SendCheckContract && hooks_.SendCheckContract(r))
    main_.FormState().FContractChecks.Asked(asker, code);
  ClearEntrust(r);
}

// Sends the entry's values for a price check. The order of steps matters: the header clears the
// record, the values go in next, and FillTradingCode comes last because it searches by
// futures_account. Without a matching trading code nothing is sent and the status line says so.
void TOrderEntry::CheckEntrustPrice(std::string_view exchType, std::string_view code, std::string_view bs,
                                    std::string_view kp, std::string_view price, std::string_view hedge,
                                    std::string_view tradingCode) {
  TEntrustRecord r;
  FillEntrustHeader(r, main_.Session(), main_.Operator());
  Put(r.futu_exch_type, exchType);
  Put(r.contract_code, code);
  Put(r.entrust_bs, bs);
  Put(r.futures_direction, kp);
  Put(r.futu_entrust_price, price);
  Put(r.hedge_type, hedge);
  Put(r.futures_account, tradingCode);
  if (FillTradingCode(r, exchType, main_.Lists(), main_.Operator(),
                      {lbledtUpLimit->Text(), lbledtDownLimit->Text(), QuickEntrustChecked()})) {
    if (hooks_.SendCheckEntrustPrice) hooks_.SendCheckEntrustPrice(r);
    if (hooks_.ShowWaitingAnswer) hooks_.ShowWaitingAnswer(FN_CHECK_ENTRUST_PRICE);
  } else {
    Status(kStatusError, "未找到该市场交易编码！");
  }
  ClearEntrust(r);
}

// ---- handlers

void TOrderEntry::cbbEntrustCodeEnter() { cbbFuturesAccount->setFocusPolicy(Qt::NoFocus); }

void TOrderEntry::cbbEntrustCodeExit() {
  fxdesk::TEntryBox& b = *box_;
  // Leaving the field triggers the check and the quote jump for a non-empty code with codeTag at
  // 1; otherwise just the focus policy is restored.
  if (b.codeTag == 1 && !b.Code().empty()) {
    // The box takes the contract the list search returns, and b.Code() is read again below, so the
    // check and the quote jump use that text rather than what was typed.
    b.SetCodeText(FindContract(main_.Lists().FContractList, b.Code()));
    CheckContract(b.Code(), hooks_.Mini ? TCheckAsker::MiniEntrust : TCheckAsker::MainEntry);
    if (hooks_.GotoPriceCode) hooks_.GotoPriceCode(b.Code());
  }
  // cbbEntrustCodeEnter made the trading-code box refuse the focus; this gives it back on every
  // way out, also with an empty code.
  cbbFuturesAccount->setFocusPolicy(Qt::StrongFocus);
}

void TOrderEntry::edtEntrustPriceExit() {
  fxdesk::TEntryBox& b = *box_;
  const std::string price = platform::trimBlanks(b.PriceText());
  // The check goes out once code, direction, open/close and price are all there.
  if (!b.Code().empty() && !platform::trimBlanks(b.SideText()).empty() &&
      !platform::trimBlanks(b.OpenCloseText()).empty() && !price.empty()) {
    // Both handlers run again before sideHint and openCloseHint are read for the check.
    b.cbbEntrustBSChange();
    b.cbbEntrustKPChange();
    // A hint of "5" is sent as "2"; other hints go unchanged.
    const std::string kp = b.openCloseHint == "5" ? "2" : b.openCloseHint;
    CheckEntrustPrice(b.codeHint, b.Code(), b.sideHint, kp, price, b.HedgeFlag(), TradingCodeText());
  }
  // A price that reads as a number is written in the contract's format.
  if (!FPriceFormat.empty() && !price.empty())
    if (const auto value = fxdesk::ReadNumber(price)) b.SetPriceText(FormatPrice(FPriceFormat, *value));
}

void TOrderEntry::cbbFuturesAccountDropDown() { platform::ui::fitComboDropDownWidth(*cbbFuturesAccount); }

void TOrderEntry::NNormalEntrustClick() {
  // Does nothing while the entry's window is not visible.
  if (!cbbEntrustCode->window()->isVisible()) return;
  if (hooks_.ShowTradePage) hooks_.ShowTradePage(kTradePageEntrust);
  if (hooks_.RefreshTradePage) hooks_.RefreshTradePage();
}

bool TOrderEntry::eventFilter(QObject* watched, QEvent* event) {
  // The list is widened before it drops down.
  if (watched == cbbFuturesAccount &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
    cbbFuturesAccountDropDown();
  // False passes the event on, so the combo box still handles the press or key itself.
  return false;
}

// ---- IEntryPanel

void TOrderEntry::SetEnableAmount(std::string_view text) { lbledtEnableAmount->SetText(std::string(text)); }
void TOrderEntry::SetEnableMoney(std::string_view text) {
  // Once SetFundMoney has run, the texts given here are dropped.
  if (!fundMoneyShown_) lbledtEnableMoney->SetText(std::string(text));
}
void TOrderEntry::SetFundMoney(std::string_view text) {
  // One figure of the money available on the screen: the fund page's. The
  // figure an order's answer or a contract check names is the back end's at
  // that moment, and would stay beside a fund figure it no longer matches.
  fundMoneyShown_ = true;
  lbledtEnableMoney->SetText(std::string(text));
  // The figure just written is current, so a stale mark on the box is taken off.
  fxdesk::ShowFigureStale(*lbledtEnableMoney, false);
}
// Used for stepped prices, for the price rewritten on leaving its field and for the limits in
// ShowContractInfo. Existing texts are not rewritten.
void TOrderEntry::SetPriceFormat(std::string_view format) { FPriceFormat = format; }
std::string TOrderEntry::CodeHint() const { return box_->codeHint; }
int TOrderEntry::CodeTag() const { return box_->codeTag; }
void TOrderEntry::SetSideIndex(int index) { box_->SetSideIndex(index); }
void TOrderEntry::SetAmountText(std::string_view text) { box_->SetAmountText(text); }
std::string TOrderEntry::AmountText() const { return box_->AmountText(); }
void TOrderEntry::SetPriceMode(int mode) { box_->SetPriceMode(mode); }

bool TOrderEntry::QuickEntrustChecked() const {
  // Without the hook one-click ordering counts as off.
  return hooks_.QuickEntrustChecked && hooks_.QuickEntrustChecked();
}

void TOrderEntry::SetHedgeEnabled(bool enabled) {
  // The tick goes before the box is disabled, so a disabled box does not ask for a hedge order.
  // Enabling it again does not bring the tick back.
  if (!enabled) chkHedge->setChecked(false);
  chkHedge->setEnabled(enabled);
  lblHedge->setEnabled(enabled);
}

void TOrderEntry::FillTradingCodeCombo(std::string_view exchType) {
  // The same exchange again keeps the list and the trader's choice. A change in the shared lists
  // or in one-click mode therefore shows after ClearTradingCodes or another exchange.
  if (tradingCodeHint_ == exchType) return;
  tradingCodeHint_ = exchType;
  // The mini window passes no default trading code, so its "F4" list starts on the first entry
  // even in one-click mode.
  const TTradingCodeItems list =
      TradingCodeItems(main_.Lists(), exchType, QuickEntrustChecked(),
                       hooks_.Mini ? std::string() : main_.Operator().DefaultFutuAccount);
  const QSignalBlocker quiet(cbbFuturesAccount);
  cbbFuturesAccount->clear();
  for (const std::string& item : list.items) cbbFuturesAccount->addItem(Q(item));
  cbbFuturesAccount->setCurrentIndex(list.selected);
}

void TOrderEntry::ClearTradingCodes() {
  // Forgetting the exchange makes the next FillTradingCodeCombo load the list again, even for the
  // exchange shown before.
  tradingCodeHint_.clear();
  const QSignalBlocker quiet(cbbFuturesAccount);
  cbbFuturesAccount->clear();
}

// Null empties the information boxes, for instance when the code changes. Otherwise the answer's
// texts are written as far as they were filled; the maximum quantity is not among them and comes
// through SetEnableAmount.
void TOrderEntry::ShowContractInfo(TBizUnpacker* answer) {
  if (!answer) {
    // The fund's figure of the money is no contract's: it stays.
    for (fxdesk::TInfoBox* box :
         {lbledtEnableMoney, lbledtHoldInfo, lbledtEnableAmount, lbledtDownLimit, lbledtUpLimit})
      if (box != lbledtEnableMoney || !fundMoneyShown_) box->clear();
    return;
  }
  // Without a price format of its own the contract's limits show two
  // decimals.
  const std::string format = FPriceFormat.empty() ? std::string("%10.2f") : FPriceFormat;
  const fxdesk::TContractInfoTexts t = fxdesk::ReadContractInfoTexts(*answer, format.c_str());
  // filled tells how far the answer was read, and boxes beyond it keep their text: with 2 both
  // limits are written and nothing else. The holdings need 5, because the buy and sale amounts
  // share a box, as in "3/1".
  if (t.filled >= 1) lbledtUpLimit->SetText(t.upLimit);
  if (t.filled >= 2) lbledtDownLimit->SetText(t.downLimit);
  if (t.filled >= 3 && !fundMoneyShown_) lbledtEnableMoney->SetText(t.enableMoney);
  if (t.filled >= 5) lbledtHoldInfo->SetText(t.buyAmount + "/" + t.saleAmount);
}

}  // namespace vip
