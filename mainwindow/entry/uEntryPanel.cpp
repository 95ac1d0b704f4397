/*
 * Runs the order entry: it checks what is typed, sends orders, shows a contract's limits and
 * holdings, takes over prices clicked in the quote grids and lays the controls out as a vertical
 * panel or a strip. An order passes ValidateEntrust, ApplySourceAndKind and then
 * ConfirmAndSendEntrust or CancelBeforeEntrust. The account's options, links and field order
 * arrive through ApplySettings. The mini window sends its orders and checks through TMiniHost on
 * the same road. The hooks are optional and tested before each call. Layout changes end in
 * LayOutControls, which places the controls anew.
 */
#include "mainwindow/entry/uEntryPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QWidget>
#include <algorithm>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/uOrderSend.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "mainwindow/entry/uEntrustFill.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/tables/uStaleFigures.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

// The mini order window's view of the main window.
class TEntryPanel::TMiniHost final : public IMiniEntrustHost {
 public:
  explicit TMiniHost(TEntryPanel& panel) : p_(panel) {}
  const TEntryOptions& EntryOptions() const override { return p_.options_; }
  std::string BillFlag() const override { return p_.main_.Operator().TabConfirmFlag; }
  bool BillAskedAgain() const override { return p_.main_.Operator().TabConfirmAskedAgain; }
  std::string Token() const override { return SessionToken(p_.main_.Session()); }
  std::string GetContractExchType(std::string_view code) override {
    return p_.main_.GetContractExchType(code);
  }
  std::string GetFuturesAccount(std::string_view exch, std::string_view hedge) override {
    return p_.main_.GetFuturesAccount(exch, hedge);
  }
  void FindContract(std::string_view code, std::string& exchange, std::string& storedCode) override {
    p_.main_.FindContract(code, exchange, storedCode);
  }
  int GetPriceDecimals(std::string_view code) override { return p_.main_.GetPriceDecimals(code); }
  // Orders of the mini window go straight to the confirm-and-send step: ValidateEntrust and the
  // cancel-first choice of SubmitEntrust are not run for them, so the record must arrive complete
  // apart from what ConfirmAndSendEntrust fills in itself.
  bool ConfirmAndSendEntrust(const TEntrustRecord& record) override {
    return p_.ConfirmAndSendEntrust(record);
  }
  void CheckContract(std::string_view code, std::string_view exchange) override {
    p_.CheckContract(code, exchange);
  }
  void CheckEntrustPrice(std::string_view exchange, std::string_view code, std::string_view hedge,
                         std::string_view price, std::string_view direction, std::string_view bs) override {
    p_.CheckEntrustPrice(exchange, code, hedge, price, direction, bs);
  }
  std::string SubscribedCodes() const override { return p_.main_.SubscribedCodes(); }
  void SubscribeVisibleQuotes(std::string_view codes) override { p_.main_.SubscribeVisibleQuotes(codes); }
  std::vector<std::string> CodeItems() const override {
    std::vector<std::string> items;
    for (int i = 0; i < p_.cbbEntrustCode->count(); ++i)
      items.push_back(p_.cbbEntrustCode->itemText(i).toStdString());
    return items;
  }
  std::filesystem::path AccountDir() const override { return p_.accountDir_; }
  void SetMainTopMost(bool topMost) override {
    QWidget* w = p_.pnlEntrust_->window();
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost) return;
    // A window whose flags change is hidden by the toolkit: show it again.
    const bool visible = w->isVisible();
    // Visibility is read before the flag changes, since afterwards it would be false in any case.
    // A main window that ShowMiniEntrust has hidden stays hidden here.
    w->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (visible) w->show();
  }

 private:
  TEntryPanel& p_;
};

TEntryPanel::TEntryPanel(IMainWindowServices& main, QWidget* pnlEntrust, QWidget* pnlEntrustHorizontal,
                         TEntryHooks hooks)
    : QObject(pnlEntrust),
      main_(main),
      pnlEntrust_(pnlEntrust),
      pnlEntrustHorizontal_(pnlEntrustHorizontal),
      hooks_(std::move(hooks)),
      send_({.writeOrderLog = [this](const std::string& line) { main_.WriteLog(1, line); },
             .showWaiting = [this] { main_.ShowWaitingAnswer(FN_SEND_ENTRUST); },
             .startRefresh =
                 [this] {
                   if (hooks_.StartRefreshTimer) hooks_.StartRefreshTimer();
                 }}),
      miniHost_(std::make_unique<TMiniHost>(*this)) {
  // The order is fixed: BuildControls creates box_ and the information boxes, WireBox hangs its
  // callbacks on them, and SetEntryPanelLayout moves and places them. Hooks such as SetPanelExtent
  // can already be called here, so the caller's side of them must be ready when the panel is made.
  BuildControls();
  WireBox();
  SetEntryPanelLayout(false);
}

TEntryPanel::~TEntryPanel() = default;

void TEntryPanel::BuildControls() {
  pnlEntrustInput = new QWidget(pnlEntrust_);
  pnlEntrustInput->setGeometry(0, 21, kEntrustPanelWidth, 180);
  box_ = std::make_unique<TEntryBox>(pnlEntrustInput, pnlEntrust_, options_, false);
  // Copies the box's control pointers into the panel's own base part, so that cbbEntrustCode,
  // edtEntrustPrice or btnEntrust used here are the box's widgets. It has to come after box_ is
  // made and before WireBox connects btnEntrust.
  static_cast<TEntryBoxControls&>(*this) = *box_;

  chkCancelBeforEntrust = new QCheckBox(pnlEntrustInput);
  chkCancelBeforEntrust->setObjectName(QStringLiteral("chkCancelBeforEntrust"));
  // Without this a click on the tick would take the keyboard focus away from the field being typed
  // in.
  chkCancelBeforEntrust->setFocusPolicy(Qt::NoFocus);
  chkCancelBeforEntrust->resize(15, 15);
  lblCanceBeforEntrust = new QLabel(QString::fromUtf8(CancelScopeCaption(0)), pnlEntrustInput);
  lblCanceBeforEntrust->setObjectName(QStringLiteral("lblCanceBeforEntrust"));
  lblCanceBeforEntrust->installEventFilter(this);

  pnlEntrustInfo = new QWidget(pnlEntrust_);
  pnlEntrustInfo->setObjectName(QStringLiteral("pnlEntrustInfo"));
  lbledtEnableMoney = NewInfoBox("lbledtEnableMoney", "可用金", pnlEntrustInfo);
  lbledtBuyHoldInfo = NewInfoBox("lbledtBuyHoldInfo", "买持", pnlEntrustInfo);
  lbledtSellHoldInfo = NewInfoBox("lbledtSellHoldInfo", "卖持", pnlEntrustInfo);
  lbledtEnableAmount = NewInfoBox("lbledtEnableAmount", "最大量", pnlEntrustInfo);
  NewLimitBoxes(pnlEntrustInfo, lbledtDownLimit, lbledtUpLimit);
}

void TEntryPanel::WireBox() {
  TEntryBox& b = *box_;
  b.status = [this](std::uint8_t kind, std::string_view text) { ShowStatus(kind, text); };
  b.upLimit = [this] { return answers::NumberOrZero(lbledtUpLimit->Text()); };
  b.downLimit = [this] { return answers::NumberOrZero(lbledtDownLimit->Text()); };
  b.clearInfo = [this] { ShowContractInfo(nullptr); };
  b.codeEnter = [this] { cbbEntrustCodeEnter(); };
  b.codeExit = [this] { cbbEntrustCodeExit(); };
  b.codeKeyUp = [this] { cbbEntrustCodeKeyUp(); };
  b.priceCheck = [this] { RunPriceCheck(); };
  // From the price field the focus goes back to the first field only when the panel empties after
  // an order, while btnEntrustClick moves it after each order sent; after a failed submit neither
  // does.
  b.submitFromPrice = [this] {
    if (SubmitWithButtonOff() && !options_.DonotClearLastEntrustData) FocusFirstEntryField();
  };
  b.priceModeChanged = [this](int mode) {
    const std::string code = box_->Code();
    if (mode == 1 && !code.empty()) {
      // The commas around both sides make the search match whole codes: "m2405" would otherwise be
      // found inside "jm2405" and not be subscribed. The new request repeats the old list and
      // appends the code.
      const std::string subscribed = main_.SubscribedCodes();
      if (("," + subscribed + ",").find("," + code + ",") == std::string::npos)
        main_.SubscribeVisibleQuotes(subscribed + "," + code);
    }
    SaveParam("FlashEntrustPrice", std::to_string(mode));
  };
  connect(btnEntrust, &QPushButton::clicked, this, [this] { btnEntrustClick(); });
  connect(chkCancelBeforEntrust, &QCheckBox::clicked, this, [this] { chkCancelBeforEntrustClick(); });
}

void TEntryPanel::ShowStatus(std::uint8_t kind, std::string_view text) {
  main_.ShowStatusMessage(kind, text);
}

void TEntryPanel::SaveParam(const char* key, const std::string& value) {
  // No account directory means no settings have been applied yet, and a change made then is not
  // written.
  if (accountDir_.empty()) return;
  platform::IniFile(accountDir_ / kTradeIniFile).writeString("Param", key, value);
}

void TEntryPanel::ApplySettings(const TTradeSettings& s, const std::filesystem::path& accountDir) {
  // ApplyOptions comes first because it sets the directory ApplyEntryOrder reads the field order
  // from, and FocusFirstEntryField last because ApplyEntryOrder decides which field is first.
  // EntrustStyle 0 means the strip, other values the vertical panel.
  ApplyOptions(s, accountDir);
  SetEntryPanelLayout(s.EntrustStyle == 0);
  ApplyEntryOrder();
  FocusFirstEntryField();
}

void TEntryPanel::ApplyOptions(const TTradeSettings& s, const std::filesystem::path& accountDir) {
  accountDir_ = accountDir;
  options_.UpDownTab = s.UpDownTab;
  options_.LeftRightTab = s.LeftRightTab;
  options_.EnablePriceEnter = s.EnablePriceEnter;
  options_.EnableSmartPrice = s.EnableSmartPrice;
  options_.UseQuickCode = s.UseQuickCode;
  options_.UseQuickMode = s.UseQuickMode;
  options_.QuickCodes = s.QuickCodes;
  options_.QuickModes = s.QuickModes;
  options_.TabCancelCode = s.TabCancelCode;
  options_.DonotClearLastEntrustData = s.DonotClearLastEntrustData;
  options_.DlClickWithDrawShowMessageBox = s.DlClickWithDrawShowMessageBox;
  options_.ConfirmEntrust = s.ConfirmEntrust;
  options_.UsePriceLink = s.UsePriceLink;
  options_.FlashEntrustPrice = s.FlashEntrustPrice;
  platform::IniFile ini(accountDir_ / kTradeIniFile);
  // The two cancel-first settings come from the account's ini file and not from s, since the panel
  // itself writes them there when the tick or the label is used.
  options_.CancelBeforEntrust = ini.readString("Param", "CancelBeforEntrust", "0") == "1";
  options_.CancelBeforEntrustType = ini.readInteger("Param", "CancelBeforEntrustType", 0);
  // Scopes run from 0 to 2; a stored 3 or -1 becomes 0, which keeps CancelScopeCaption and the
  // cycle in lblCanceBeforEntrustDblClick within that range.
  if (options_.CancelBeforEntrustType < 0 || options_.CancelBeforEntrustType > 2)
    options_.CancelBeforEntrustType = 0;

  FillQuickCodeItems();
  chkCancelBeforEntrust->setChecked(options_.CancelBeforEntrust);
  cancelScope_ = options_.CancelBeforEntrustType;
  ShowCancelScopeCaption();
  box_->SetPriceMode(options_.FlashEntrustPrice);
  std::vector<std::string> lines;
  ReadDefaultAmountLines(accountDir_ / "DefaultAmount.csv", lines);
  priceLinks_ = ParsePriceLinks(lines);
}

std::vector<std::string> CodeBoxItems(const TEntryOptions& options) {
  if (options.UseQuickCode) return QuickCodeItems(options.QuickCodes);
  if (options.UseQuickMode) return QuickCodeItems(options.QuickModes);
  return {};
}

void TEntryPanel::FillQuickCodeItems() {
  const QString typed = cbbEntrustCode->currentText();
  // clear() and addItem() change the edit text of the box, so the typed code is saved first and
  // put back last. The blocker holds until the end of the method and keeps listeners from taking
  // these changes for typing.
  const QSignalBlocker quiet(cbbEntrustCode);
  cbbEntrustCode->clear();
  for (const std::string& item : CodeBoxItems(options_))
    cbbEntrustCode->addItem(QString::fromStdString(item));
  cbbEntrustCode->setEditText(typed);
}

void TEntryPanel::SetOneClickControls(const TOneClickControls& controls) {
  // The one-click controls are made elsewhere and any of them may be null. They are moved into the
  // current outer panel first, then ApplyEntryOrder places them with the rest in the account's
  // field order.
  oneClick_ = controls;
  SetEntryPanelLayout(horizontal_);
  ApplyEntryOrder();
}

// ---- the order road

bool TEntryPanel::SubmitWithButtonOff() {
  return box_->WithEntrustButtonOff([this] { return SubmitEntrust(kSubmitNormal); });
}

void TEntryPanel::btnEntrustClick() {
  // Only an order that went out moves the focus. After a refusal it stays on the field
  // ValidateEntrust chose, so the user can correct it there.
  if (SubmitWithButtonOff()) FocusFirstEntryField();
}

bool TEntryPanel::MultiplierActive() const {
  // isHidden() looks at the box's own state, so the multiplier still counts when merely its window
  // is out of sight. SetQuickEntryGeometry(false) hides and disables the box, which ends its
  // effect here.
  return oneClick_.edtRadio != nullptr && oneClick_.edtRadio->isEnabled() && !oneClick_.edtRadio->isHidden();
}

bool TEntryPanel::ValidateEntrust(TEntrustRecord& record) {
  TEntryBox& b = *box_;
  TEntryInput in = b.Input();
  in.billFlag = main_.Operator().TabConfirmFlag;
  in.billAskedAgain = main_.Operator().TabConfirmAskedAgain;
  in.multiplierActive = MultiplierActive();
  if (in.multiplierActive) in.multiplierText = oneClick_.edtRadio->text().toStdString();
  in.token = SessionToken(main_.Session());
  b.TakeHints();
  TEntryLookups lookups{
      [this](std::string_view c) { return main_.GetContractExchType(c); },
      [this](std::string_view x, std::string_view h) { return main_.GetFuturesAccount(x, h); }};
  const TEntryCheck check = ValidateEntry(in, lookups, record, b.codeHint);
  if (!check.ok) {
    ShowStatus(kStatusRefusal, check.message);
    if (check.focus != TEntryField::None) b.FieldControl(static_cast<int>(check.focus))->setFocus();
    return false;
  }
  ShowStatus(kStatusInfo, "");
  return true;
}

bool TEntryPanel::SubmitEntrust(int mode) {
  TEntrustRecord record{};
  if (!ValidateEntrust(record)) return false;
  ApplySourceAndKind(record, mode);
  bool result = false;
  // Cancel-first is for normal and one-click orders. In another mode the order goes straight to
  // ConfirmAndSendEntrust even with the box ticked.
  const bool normalMode = mode == kSubmitNormal || mode == kSubmitOneClick;
  if (!normalMode || !chkCancelBeforEntrust->isChecked()) {
    // A declined confirmation is not an order sent.
    result = ConfirmAndSendEntrust(record);
  } else if (options_.DlClickWithDrawShowMessageBox) {
    const std::string contract = platform::readFixed(record.contract_code);
    const auto answer = platform::ui::messageBox(
        pnlEntrust_->window(), CancelBeforeQuestion(contract, cancelScope_), "撤单确认",
        platform::ui::MsgIcon::Question, platform::ui::MsgButtons::YesNo);
    // Only Yes cancels the standing orders first. Another answer skips the cancelling but still
    // goes on to ConfirmAndSendEntrust with the order, so declining this question does not stop
    // the order itself.
    result = answer == platform::ui::MsgResult::Yes ? CancelBeforeEntrust(record, cancelScope_)
                                                    : ConfirmAndSendEntrust(record);
  } else {
    result = CancelBeforeEntrust(record, cancelScope_);
  }
  // Runs after declined or failed sends too: once the entry passed its check, an order given on
  // the pre-order page brings up the orders page whatever result holds.
  if (hooks_.TradePageIndex && hooks_.ShowTradePage && hooks_.TradePageIndex() == kTradePagePreEntrust)
    hooks_.ShowTradePage(kTradePageOrders);
  return result;
}

bool TEntryPanel::ConfirmAndSendEntrust(const TEntrustRecord& in) {
  // Works on a copy, so the caller's record stays as it was. Account, password and station are
  // taken anew from the session and operator, whatever the record brought; the token is left as it
  // is and must already be in it.
  TEntrustRecord r = in;
  ShowStatus(kStatusInfo, "");
  const TSessionRecord& session = main_.Session();
  platform::writeFixed(r.fund_account, SessionFundAccount(session));
  SetEntrustPassword(r, SessionPassword(session));
  platform::writeFixed(r.op_station, OperatorStation(main_.Operator()));
  r.futu_entrust_prop = EntrustPropOf(platform::readFixed(r.futu_entrust_price));
  const TOrderToSend order{
      .text = EntrustOrderText(r),
      .source = TBusinessToolKit::EntrustSourceText(r.entrust_source),
      .confirmEntrust = options_.ConfirmEntrust,
      .reverseOpenRunning = hooks_.ReverseOpenRunning && hooks_.ReverseOpenRunning(),
      .oneClick = oneClick_.chkQuickEntrust != nullptr && oneClick_.chkQuickEntrust->isChecked()};
  if (send_.Run(pnlEntrust_->window(), order, [&] { return main_.SendEntrust(r); }) != TOrderSendResult::Sent)
    return false;
  // What was typed stays for an order that did not go out.
  if (!options_.DonotClearLastEntrustData) {
    box_->SetPriceText("");
    box_->SetAmountText("");
    // A check answered after this order leaves the box empty for the next.
    checkedPriceWanted_ = false;
  }
  return true;
}

bool TEntryPanel::CancelBeforeEntrust(const TEntrustRecord& in, int scope) {
  TEntrustRecord r = in;
  const TSessionRecord& session = main_.Session();
  platform::writeFixed(r.fund_account, SessionFundAccount(session));
  SetEntrustPassword(r, SessionPassword(session));
  platform::writeFixed(r.op_station, OperatorStation(main_.Operator()));
  // The record carries the cancel request and the new order together: scope 0 to 2 in
  // withdraw_direction, both sides in withdraw_bs, and the order in the other fields. Without the
  // hook nothing is sent and false is returned. The typed price and amount are not emptied here.
  r.withdraw_direction = scope;
  r.withdraw_bs = kWithdrawBsBoth;
  r.futu_entrust_prop = EntrustPropOf(platform::readFixed(r.futu_entrust_price));
  return hooks_.WithdrawThenEntrust ? hooks_.WithdrawThenEntrust(r) : false;
}

void TEntryPanel::FocusFirstEntryField() { box_->FocusField(FEntryFirstField); }

// ---- contract checks

void TEntryPanel::CheckContract(std::string_view code, std::string_view exchange) {
  TEntrustRecord r{};
  main_.FillEntrustHeader(r);
  std::string exch(exchange);
  if (exch.empty()) {
    std::string stored;
    main_.FindContract(code, exch, stored);
  }
  // The hedge flag comes from the window in use: the mini window's entry while it is showing,
  // otherwise the panel's. It matters because the trading code looked up below depends on it.
  const std::string hedge = mini_ && mini_->IsShowing() ? mini_->Entry().HedgeFlag() : box_->HedgeFlag();
  platform::writeFixed(r.futu_exch_type, exch);
  platform::writeFixed(r.hedge_type, hedge);
  platform::writeFixed(r.futures_account, main_.GetFuturesAccount(exch, hedge));
  platform::writeFixed(r.contract_code, platform::trimBlanks(code));
  // Set before sending, so that it already holds when the answer comes; ConfirmAndSendEntrust may
  // take it back if an order goes out in between.
  checkedPriceWanted_ = true;
  if (hooks_.SendCheck) hooks_.SendCheck(FN_CHECK_CONTRACT, r);
}

void TEntryPanel::CheckEntrustPrice(std::string_view exchange, std::string_view code, std::string_view hedge,
                                    std::string_view price, std::string_view direction, std::string_view bs) {
  TEntrustRecord r{};
  main_.FillEntrustHeader(r);
  platform::writeFixed(r.futu_exch_type, exchange);
  platform::writeFixed(r.contract_code, platform::trimBlanks(code));
  platform::writeFixed(r.hedge_type, hedge);
  platform::writeFixed(r.futu_entrust_price, price);
  platform::writeFixed(r.futures_direction, direction);
  platform::writeFixed(r.entrust_bs, bs);
  platform::writeFixed(r.futures_account, main_.GetFuturesAccount(exchange, hedge));
  if (hooks_.SendCheck) hooks_.SendCheck(FN_CHECK_ENTRUST_PRICE, r);
  main_.ShowWaitingAnswer(FN_CHECK_ENTRUST_PRICE);
}

void TEntryPanel::RunPriceCheck() {
  TEntryBox& b = *box_;
  CheckEntrustPrice(b.codeHint, b.Code(), b.HedgeFlag(), "0", b.PriceCheckDirection(), b.sideHint);
}

void TEntryPanel::ShowContractInfo(TBizUnpacker* answer) {
  if (!answer) {
    // The fund's figure of the money is no contract's: it stays.
    for (TInfoBox* box : {lbledtUpLimit, lbledtDownLimit, lbledtEnableMoney, lbledtBuyHoldInfo,
                          lbledtSellHoldInfo, lbledtEnableAmount})
      if (box != lbledtEnableMoney || !fundMoneyShown_) box->clear();
    return;
  }
  const std::string code = platform::trimBlanks(answer->FieldByName("contract_code")->AsText());
  const auto t = ReadContractInfoTexts(*answer, PriceFormatOf(main_.GetPriceDecimals(code)));
  const std::string* texts[5] = {&t.upLimit, &t.downLimit, &t.enableMoney, &t.buyAmount, &t.saleAmount};
  TInfoBox* boxes[5] = {lbledtUpLimit, lbledtDownLimit, lbledtEnableMoney, lbledtBuyHoldInfo,
                        lbledtSellHoldInfo};
  // t.filled is the number of leading texts to show, in the order of the two arrays, and can be at
  // most 5. With 3, the limits and the money are set and both holdings keep what they showed. The
  // maximum quantity is not among them; SetEnableAmount sets it.
  for (int i = 0; i < t.filled; ++i)
    if (boxes[i] != lbledtEnableMoney || !fundMoneyShown_) boxes[i]->SetText(*texts[i]);
}

void TEntryPanel::RefreshEntryInfo() {
  std::string exch, stored;
  main_.FindContract(box_->Code(), exch, stored);
  if (exch.empty() || !hooks_.FetchContractInfo) return;
  TContractPriceText t{};
  if (!hooks_.FetchContractInfo(stored, exch, t)) return;
  // The limits in the contract's price format, as the contract check shows them.
  const char* format = PriceFormatOf(main_.GetPriceDecimals(stored));
  auto price = [format](const auto& field) {
    return platform::trimBlanks(
        answers::FormatNumber(format, answers::NumberOrZero(platform::readFixed(field))));
  };
  if (!fundMoneyShown_)
    lbledtEnableMoney->SetText(platform::trimBlanks(platform::readFixed(t.enable_balance)));
  lbledtBuyHoldInfo->SetText(platform::trimBlanks(platform::readFixed(t.buy_amount)));
  lbledtSellHoldInfo->SetText(platform::trimBlanks(platform::readFixed(t.sale_amount)));
  lbledtUpLimit->SetText(price(t.uplimited_price));
  lbledtDownLimit->SetText(price(t.downlimited_price));
}

void TEntryPanel::CheckContractAgain() {
  const std::string code = box_->Code();
  std::string exch, stored;
  main_.FindContract(code, exch, stored);
  if (exch.empty()) return;
  CheckContract(code, exch);
}

// ---- handlers

void TEntryPanel::cbbEntrustCodeExit() {
  TEntryBox& b = *box_;
  if (b.codeTag != 1 || b.Code().empty()) return;
  std::string exch, stored;
  main_.FindContract(b.Code(), exch, stored);
  // The stored spelling and the exchange go into the box before the checks, because both checks
  // read the code back from it.
  b.SetCodeText(stored);
  b.codeHint = exch;
  CheckEntrustPrice(exch, b.Code(), b.HedgeFlag(), "0", b.PriceCheckDirection(), b.sideHint);
  CheckContract(b.Code(), exch);
  if (options_.TabCancelCode) {
    // With TabCancelCode the tab stops are changed each time the code field is left or entered:
    // this call and the one in cbbEntrustCodeEnter rework the same tabStops_, and ApplyTabStops
    // carries them over to the controls.
    TabOrderOnCodeExit(tabStops_, EntryOrderText());
    ApplyTabStops();
  }
}

void TEntryPanel::cbbEntrustCodeEnter() {
  if (!options_.TabCancelCode) return;
  TabOrderOnCodeEnter(tabStops_, EntryOrderText());
  ApplyTabStops();
}

std::string TEntryPanel::EntryOrderText() const {
  return accountDir_.empty() ? std::string(kDefaultEntryOrder)
                             : TSetEntrustOrder::ReadEntryOrder(accountDir_);
}

void TEntryPanel::ApplyTabStops() { TSetEntrustOrder::ApplyTabOrder(box_->Controls(), tabStops_); }

void TEntryPanel::cbbEntrustCodeKeyUp() {
  TEntryBox& b = *box_;
  const std::string code = b.Code();
  // Called as keys are released, so it waits for a fifth character: "rb24" does nothing, "rb2405"
  // is looked up. A code without an exchange ends the method before any request is sent.
  if (code.size() <= 4) return;
  std::string exch, stored;
  main_.FindContract(code, exch, stored);
  if (exch.empty()) return;
  b.codeHint = exch;
  CheckContract(code, exch);
  CheckEntrustPrice(exch, stored, b.HedgeFlag(), "0", b.PriceCheckDirection(), b.sideHint);
  // The exchange's second character picks the price page: "F3" gives '3' - '0' = 3. Exchanges of
  // another length, or with a second character outside 1 to 4, leave the price page alone.
  if (hooks_.GotoPriceCode && exch.size() == 2 && exch[1] >= '1' && exch[1] <= '4')
    hooks_.GotoPriceCode(exch[1] - '0', stored);
}

void TEntryPanel::chkCancelBeforEntrustClick() {
  SaveParam("CancelBeforEntrust", chkCancelBeforEntrust->isChecked() ? "1" : "0");
}

void TEntryPanel::ShowCancelScopeCaption() {
  lblCanceBeforEntrust->setText(QString::fromUtf8(CancelScopeCaption(cancelScope_)));
  lblCanceBeforEntrust->adjustSize();
}

void TEntryPanel::lblCanceBeforEntrustDblClick() {
  // Steps 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 is 0. The new scope holds for the next order
  // at once and is stored under the key ApplyOptions reads.
  cancelScope_ = (cancelScope_ + 1) % 3;
  ShowCancelScopeCaption();
  SaveParam("CancelBeforEntrustType", std::to_string(cancelScope_));
}

bool TEntryPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblCanceBeforEntrust && event->type() == QEvent::MouseButtonDblClick)
    lblCanceBeforEntrustDblClick();
  return false;
}

// ---- quote-linked entry

void TEntryPanel::RestoreEntryArea() {
  // Only a page after 5 hides the entry: beside the others the panels
  // already stand as they should.
  if (!hooks_.TradePageIndex || !hooks_.ShowTradePage || hooks_.TradePageIndex() <= 5) return;
  hooks_.ShowTradePage(kTradePageOrders);
  // Showing one of the later pages takes the panels' room away, so the layout is set again to give
  // their extents back.
  SetEntryPanelLayout(horizontal_);
}

void TEntryPanel::ApplyPickedEntry(const TPickedEntry& e) {
  if (!e.act) return;
  TEntryBox& b = *box_;
  if (!e.code.empty()) {
    b.SetCodeText(e.code);
    std::string exch, stored;
    main_.FindContract(e.code, exch, stored);
    b.codeHint = exch;
    CheckContract(e.code, exch);
  }
  // With setPrice the old price is removed before side and open/close change and the new one is
  // set after them, so whatever reacts to those changes does not find the old price there.
  if (e.setPrice) b.SetPriceText("");
  if (e.side >= 0) b.SetSideIndex(e.side);
  if (e.openWhenEnabled && cbbEntrustKP->isEnabled()) cbbEntrustKP->setCurrentIndex(0);
  if (e.setPrice) b.SetPriceText(e.price);
  if (e.setAmount) b.SetAmountText(e.amount);
  if (e.focusPrice) {
    edtEntrustPrice->setFocus();
    // Selecting the whole price also lets the quotes go on moving it, as FollowInto changes only a
    // fully selected price.
    b.SelectAllPrice();
  }
}

void TEntryPanel::PriceGridDblClick(const TPriceRowValues& row, std::string_view column) {
  if (!options_.UsePriceLink) return;
  // The plug-in comes first: when the hook reports that it took the quote, the panel and the page
  // shown stay unchanged.
  if (hooks_.SendQuoteToPlugin && hooks_.SendQuoteToPlugin(PriceRowQuotePicked(row, column))) return;
  RestoreEntryArea();
  ApplyPickedEntry(PickFromPriceRow(row, column, priceLinks_, options_.EnableSmartPrice));
}

bool TEntryPanel::OrderPluginLoaded() const { return hooks_.OrderPluginLoaded && hooks_.OrderPluginLoaded(); }

void TEntryPanel::ArbitGridDblClick(const TArbitRowValues& row, std::string_view column) {
  if (!options_.UsePriceLink) return;
  // Combination orders are entered through the order-entry plug-in only:
  // it is loaded first.
  if (!OrderPluginLoaded() && hooks_.LoadOrderPlugin) {
    hooks_.LoadOrderPlugin();
    if (hooks_.TradePageIndex && hooks_.ShowTradePage && hooks_.TradePageIndex() > 5)
      hooks_.ShowTradePage(kTradePageOrders);
  }
  if (hooks_.SendQuoteToPlugin) hooks_.SendQuoteToPlugin(ArbitRowQuotePicked(row, column));
}

void TEntryPanel::LevelPriceDblClick(const TDepthFrameValues& frame, int row) {
  if (!options_.UsePriceLink || platform::trimBlanks(frame.Code).empty()) return;
  if (hooks_.TradePageIndex && hooks_.ShowTradePage && hooks_.TradePageIndex() > 4)
    hooks_.ShowTradePage(kTradePageOrders);
  // The depth frame's quotes go to the order-entry plug-in alone.
  const bool orderPlugin = OrderPluginLoaded();
  if (frame.Code.find('&') != std::string::npos && !orderPlugin) {
    platform::ui::messageBox(pnlEntrust_->window(), "请先打开通用委托界面！", "操作提示",
                             platform::ui::MsgIcon::Warning);
    return;
  }
  if (orderPlugin) {
    if (hooks_.SendQuoteToPlugin) hooks_.SendQuoteToPlugin(DepthRowQuotePicked(frame, row));
    return;
  }
  ApplyPickedEntry(PickFromDepthRow(frame, row, priceLinks_, box_->Code()));
}

void TEntryPanel::FollowInto(TEntryBox& b, const TQuoteRecord& q) {
  const std::string code = platform::trimBlanks(platform::readFixed(q.ContractCode));
  if (b.priceMode == 0 || b.Code() != code) return;
  const QString text = b.edtEntrustPrice->text();
  // The price follows only while it is selected as a whole; "3500" with nothing or just "35"
  // selected counts as the user's own and stays. An empty box passes too, since empty text equals
  // empty selection.
  if (b.edtEntrustPrice->selectedText() != text) return;
  TFollowQuote quote{q.SellPrice1, q.BuyPrice1, q.CurrentPrice, q.UpLimitPrice, q.DownLimitPrice};
  const auto price = FollowPriceText(b.cbbEntrustBS->currentIndex(), quote,
                                     FindPriceLink(priceLinks_, b.Code()), main_.GetPriceDecimals(code));
  if (!price) return;
  b.SetPriceText(*price);
  // Setting the text drops the selection, and without a new one the next quote would fail the test
  // above.
  b.SelectAllPrice();
}

void TEntryPanel::FollowEntrustPrice(const TQuoteRecord& quote) {
  FollowInto(*box_, quote);
  if (mini_ && mini_->IsShowing()) FollowInto(mini_->Entry(), quote);
}

// ---- layout

namespace {

// The vertical input panel's top within pnlEntrust and the strip's rows.
constexpr int kInputTop = 21;
constexpr int kStripInputHeight = 50;
// Together with the input row this makes 50 + 35 = 85, the strip's height; a change to one needs
// the other or kStripHeight changed too.
constexpr int kStripInfoHeight = 35;
constexpr int kVerticalInfoHeight = 130;

// One past the last pixel, unlike QRect::bottom(): y 21 and height 180 give 201.
int Bottom(const QWidget* w) { return w->y() + w->height(); }
int Right(const QWidget* w) { return w->x() + w->width(); }

// The lowest edge of the shown children of a panel.
int ChildrenBottom(const QWidget* panel, const QWidget* except) {
  int bottom = 0;
  for (const QObject* o : panel->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    // isHidden() is used so the measure also works while the window itself is not on screen, when
    // isVisible() would be false for every child.
    if (w != nullptr && w != except && !w->isHidden()) bottom = std::max(bottom, Bottom(w));
  }
  return bottom;
}

int ChildrenRight(const QWidget* panel) {
  int right = 0;
  for (const QObject* o : panel->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (w != nullptr && !w->isHidden()) right = std::max(right, Right(w));
  }
  return right;
}

}  // namespace

void TEntryPanel::ApplyEntryOrder() {
  // The first entry of the order names the field FocusFirstEntryField goes to, and the tab stops
  // follow from the same order, so all three have to be renewed together.
  order_ = ParseEntryOrder(TSetEntrustOrder::ReadEntryOrder(accountDir_));
  FEntryFirstField = order_[0];
  tabStops_ = EntryTabOrder(order_);
  LayOutControls();
}

void TEntryPanel::LayOutControls() {
  TEntryControls c = box_->Controls();
  c.chkCancelBeforEntrust = chkCancelBeforEntrust;
  c.lblCanceBeforEntrust = lblCanceBeforEntrust;
  c.btnPreEntrust = oneClick_.btnPreEntrust;
  c.chkQuickEntrust = oneClick_.chkQuickEntrust;
  c.lblRealQuickEntrust = oneClick_.lblRealQuickEntrust;
  // PlaceEntryControls gives the controls their basic places; LayOutStrip and LayOutVertical then
  // start from those, so it has to run first on each layout.
  TSetEntrustOrder::PlaceEntryControls(c, order_, horizontal_, false);
  TSetEntrustOrder::ArrangeInfoBoxes({lbledtEnableMoney, lbledtBuyHoldInfo, lbledtSellHoldInfo,
                                      lbledtEnableAmount, lbledtDownLimit, lbledtUpLimit},
                                     horizontal_);
  if (horizontal_)
    LayOutStrip();
  else
    LayOutVertical();
  box_->imgEntrustBG->setGeometry(pnlEntrustInput->rect());
}

void TEntryPanel::LayOutStrip() {
  // Everything stays inside the 85-pixel strip: the inputs in its top row,
  // the information boxes below; the multiplier follows the buttons.
  const int width = std::max(pnlEntrustHorizontal_->width(), kStripMinWidth);
  pnlEntrustInput->setGeometry(0, 0, width, kStripInputHeight);
  pnlEntrustInfo->setGeometry(0, kStripInputHeight, width, kStripInfoHeight);
  if (!quickGeometry_ || !oneClick_.edtRadio) return;
  const QWidget* last = oneClick_.btnPreEntrust ? oneClick_.btnPreEntrust : static_cast<QWidget*>(btnEntrust);
  // Label and edit are centred on the order button's middle: a button at y 10 and 26 high has it
  // at 23, so an edit 20 high starts at 13.
  const int centre = btnEntrust->y() + btnEntrust->height() / 2;
  int x = Right(last) + 12;
  if (QLabel* label = oneClick_.lblRatio) {
    label->adjustSize();
    label->move(x, centre - label->height() / 2);
    x = Right(label) + 3;
  }
  oneClick_.edtRadio->setGeometry(x, centre - oneClick_.edtRadio->height() / 2, kStripRadioWidth,
                                  oneClick_.edtRadio->height());
  if (QWidget* ud = oneClick_.udRadio) ud->move(Right(oneClick_.edtRadio) + 2, oneClick_.edtRadio->y());
}

int TEntryPanel::MultiplierRowHeight() const {
  if (!oneClick_.edtRadio) return 0;
  int height = oneClick_.edtRadio->height() + 3;
  if (oneClick_.lblRatio) height = std::max(height, oneClick_.lblRatio->sizeHint().height() + 6);
  return height;
}

void TEntryPanel::LayOutVertical() {
  // The one-click box, which carries its caption, stands in the band above
  // the input panel, clear of its first row.
  if (QWidget* box = oneClick_.chkQuickEntrust)
    if (Bottom(box) > kInputTop) box->move(box->x(), std::max(0, kInputTop - box->height()));
  // One-click mode puts the multiplier row where the cancel-first row was
  // and moves that row, the order button and the pre-order button down by
  // its height; the information panel follows whatever the rows need.
  const int rowTop = lblCanceBeforEntrust->y();
  if (quickGeometry_ && oneClick_.edtRadio) {
    const int rowHeight = MultiplierRowHeight();
    QLineEdit* edit = oneClick_.edtRadio;
    if (QLabel* label = oneClick_.lblRatio) {
      label->adjustSize();
      // rowTop is counted inside the input panel, while label and edit stand in the outer panel,
      // hence the kInputTop added: a row at 130 puts the label at 151 and the edit at 148.
      label->move(7, kInputTop + rowTop);
    }
    edit->setGeometry(53, kInputTop + rowTop - 3, kVerticalRadioWidth, edit->height());
    if (QWidget* ud = oneClick_.udRadio) ud->move(Right(edit) + 2, edit->y());
    for (QWidget* w : {static_cast<QWidget*>(chkCancelBeforEntrust),
                       static_cast<QWidget*>(lblCanceBeforEntrust), static_cast<QWidget*>(btnEntrust)})
      w->move(w->x(), w->y() + rowHeight);
    if (QWidget* pre = oneClick_.btnPreEntrust) pre->move(pre->x(), pre->y() + rowHeight);
  }
  // The background is left out because LayOutControls stretches it to the panel itself; counted
  // in, it would keep the panel from ever shrinking.
  int inputHeight = ChildrenBottom(pnlEntrustInput, box_->imgEntrustBG);
  for (QWidget* outer :
       {static_cast<QWidget*>(oneClick_.btnPreEntrust), static_cast<QWidget*>(oneClick_.edtRadio)})
    if (outer && !outer->isHidden()) inputHeight = std::max(inputHeight, Bottom(outer) - kInputTop);
  inputHeight += 4;
  pnlEntrustInput->setGeometry(0, kInputTop, kEntrustPanelWidth, inputHeight);
  const int infoHeight = std::max(kVerticalInfoHeight, ChildrenBottom(pnlEntrustInfo, nullptr) + 4);
  pnlEntrustInfo->setGeometry(0, kInputTop + inputHeight + 2, kEntrustPanelWidth - 10, infoHeight);
}

int TEntryPanel::VerticalHeightNeeded() const {
  if (horizontal_) return 0;
  // The multiplier row is added while one-click is off, since switching it on will need it; when
  // it is on, the row is already in the information panel's position.
  return Bottom(pnlEntrustInfo) + (quickGeometry_ ? 0 : MultiplierRowHeight()) + 4;
}

int TEntryPanel::StripWidthNeeded() const {
  if (!horizontal_) return 0;
  int right = 0;
  for (const QWidget* panel : {pnlEntrustInput, static_cast<QWidget*>(pnlEntrustHorizontal_)})
    for (const QObject* o : panel->children()) {
      const auto* w = qobject_cast<const QWidget*>(o);
      // Both panels and the background are stretched to the strip's width, so counting them would
      // only give back the present width. The controls left give the true right edge.
      if (w == nullptr || w->isHidden() || w == pnlEntrustInput || w == pnlEntrustInfo ||
          w == box_->imgEntrustBG)
        continue;
      right = std::max(right, Right(w));
    }
  right = std::max(right, ChildrenRight(pnlEntrustInfo));
  if (!quickGeometry_ && oneClick_.edtRadio) {
    const int label = oneClick_.lblRatio ? oneClick_.lblRatio->sizeHint().width() + 3 : 0;
    right += 12 + label + kStripRadioWidth + 2 + (oneClick_.udRadio ? oneClick_.udRadio->width() : 0);
  }
  return right + 10;
}

void TEntryPanel::SetEntryPanelLayout(bool horizontal) {
  horizontal_ = horizontal;
  QWidget* outer = horizontal ? pnlEntrustHorizontal_ : pnlEntrust_;
  QWidget* moving[] = {box_->udEntrustPrice,    box_->udEntrustAmount,     box_->chkHedge,
                       oneClick_.btnPreEntrust, oneClick_.chkQuickEntrust, oneClick_.lblRatio,
                       oneClick_.edtRadio,      oneClick_.udRadio};
  pnlEntrustInput->setParent(outer);
  pnlEntrustInfo->setParent(outer);
  if (hooks_.SetPanelExtent) {
    // The side not in use gets extent 0, so only one of the two panels takes room.
    hooks_.SetPanelExtent(pnlEntrustHorizontal_, horizontal ? kStripHeight : 0);
    hooks_.SetPanelExtent(pnlEntrust_, horizontal ? 0 : kEntrustPanelWidth);
  }
  pnlEntrustInput->show();
  pnlEntrustInfo->show();
  for (QWidget* w : moving) {
    if (!w) continue;
    // setParent() hides a widget, so its own state is read before and given back after; a
    // multiplier hidden outside one-click mode stays hidden. raise() puts these above the input
    // panel, which has the same parent.
    const bool hidden = w->isHidden();
    w->setParent(outer);
    w->setVisible(!hidden);
    w->raise();
  }
  LayOutControls();
  if (hooks_.MoveDepthPanel) hooks_.MoveDepthPanel(horizontal);
}

void TEntryPanel::SetQuickEntryGeometry(bool on) {
  quickGeometry_ = on;
  for (QWidget* w : {static_cast<QWidget*>(oneClick_.lblRatio), static_cast<QWidget*>(oneClick_.edtRadio),
                     oneClick_.udRadio}) {
    if (!w) continue;
    w->setVisible(on);
    w->setEnabled(on);
  }
  // Each one-click start begins at multiplier 1, so a 5 left from last time does not enlarge the
  // new orders.
  if (on && oneClick_.edtRadio) oneClick_.edtRadio->setText(QStringLiteral("1"));
  LayOutControls();
}

// ---- the mini order window

IMiniEntrust* TEntryPanel::MiniEntrust() { return mini_; }

void TEntryPanel::ShowMiniEntrust() {
  QWidget* mainWindow = pnlEntrust_->window();
  platform::IniFile ini(accountDir_ / kTradeIniFile);
  const int top = accountDir_.empty() ? 0 : ini.readInteger("Position", "MiniX", 0);
  const int left = accountDir_.empty() ? 0 : ini.readInteger("Position", "MiniY", 0);
  // A place beyond the current screen (another monitor since) is not used:
  // the window opens centred.
  const QScreen* screen = mainWindow->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  std::optional<QPoint> place;
  if (const auto stored = StoredWindowPlace(top, left, area.width(), area.height()))
    place = QPoint(stored->Left, stored->Top);
  mainWindow->hide();
  RunMiniEntrust(place);
  mainWindow->show();
}

QPoint TEntryPanel::RunMiniEntrust(std::optional<QPoint> place) {
  TfrmMiniEntrust mini(*miniHost_, pnlEntrust_->window());
  if (place) {
    mini.move(*place);
  } else if (const QScreen* screen = mini.screen()) {
    const QRect area = screen->availableGeometry();
    // area.x() and area.y() matter on a second screen; for an area 1920 wide and a window of 400
    // the offset in it is 760.
    mini.move(area.x() + (area.width() - mini.width()) / 2, area.y() + (area.height() - mini.height()) / 2);
  }
  // mini lives on the stack, so the pointer is set only around the modal call and must be null
  // again before the object goes. Quotes and checks arriving during the call reach the window
  // through it.
  mini_ = &mini;
  platform::ui::showModal(mini);
  mini_ = nullptr;
  return mini.pos();
}

// ---- IEntryPanel

void TEntryPanel::SetEnableAmount(std::string_view text) { lbledtEnableAmount->SetText(std::string(text)); }
void TEntryPanel::SetEnableMoney(std::string_view text) {
  if (!fundMoneyShown_) lbledtEnableMoney->SetText(std::string(text));
}
void TEntryPanel::SetFundMoney(std::string_view text) {
  // One figure of the money available on the screen: the fund bar's and the
  // fund page's, which the quotes move with the positions' profit. The
  // figure an order's answer or a contract check names is the back end's at
  // that moment, and would stay beside a fund figure that moved on.
  fundMoneyShown_ = true;
  lbledtEnableMoney->SetText(std::string(text));
  ShowFigureStale(*lbledtEnableMoney, false);
}

// ---- price link

std::string TEntryPanel::LoadPriceLinkSettings() {
  // An empty result means no error, which covers a missing account directory or file as well as a
  // good read; otherwise the text is the reader's error.
  if (accountDir_.empty()) return {};
  platform::IniFile ini(accountDir_ / kTradeIniFile);
  options_.UsePriceLink = ini.readBool("PriceLink", "UsePriceLink", true);
  const std::filesystem::path file = accountDir_ / "DefaultAmount.csv";
  // Without the file the links stay as they were.
  if (!std::filesystem::exists(file)) return {};
  std::vector<std::string> lines;
  std::string error = ReadDefaultAmountLines(file, lines);
  // A file that cannot be read leaves the earlier links in force.
  if (error.empty()) priceLinks_ = ParsePriceLinks(lines);
  return error;
}

}  // namespace fxdesk
