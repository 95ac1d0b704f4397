/*
 * Wires an order entry box to a panel of contract figures and to the host that looks up, checks
 * and sends. Leaving or typing a code starts host checks; ApplyContractCheck takes the answer,
 * settles the code's case, the exchange hint and the price step, and fills the panel. The limits
 * shown there are read back for validation, so panel text is also input. Both the button and the
 * price box end in SendOrder, which validates, sends and puts the keyboard back in the price box.
 * FormShow and FormClose run once per window, guarded by formShown_ and closed_.
 */
#include "dialogs/orders/ufrmMiniEntrust.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ButtonEnterKey.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

namespace {
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Letters go to upper case for "F1" and "F4" and to lower case for any other exchange, an empty
// one included. Only ASCII letters change: "sr405" on "F1" becomes "SR405", "CU2405" on another
// exchange becomes "cu2405".
std::string CaseByExchange(const std::string& code, std::string_view exch) {
  std::string s = code;
  const bool upper = exch == "F1" || exch == "F4";
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}
}  // namespace

TfrmMiniEntrust::TfrmMiniEntrust(IMiniEntrustHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  // The parent (the main window) owns this window: it stays above its owner
  // and goes with it.
  setObjectName(QStringLiteral("frmMiniEntrust"));
  setWindowTitle(QStringLiteral("迷你委托"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // The height follows from the hint line, which starts at 326: 326 + 36 + 4 = 366. Moving that
  // line means changing this sum and the NewMiniHintLine call together.
  setFixedSize(178, 326 + kMiniHintHeight + 4);

  pnlEntrustInput_ = new QWidget(this);
  pnlEntrustInput_->setGeometry(0, 0, 178, 185);
  entry_ = std::make_unique<TEntryBox>(pnlEntrustInput_, pnlEntrustInput_, host_.EntryOptions(), true);
  entry_->imgEntrustBG->setGeometry(pnlEntrustInput_->rect());

  auto* pnl2 = new QWidget(this);
  pnl2->setObjectName(QStringLiteral("pnl2"));
  pnl2->setGeometry(0, 185, 178, 118);
  lbledtEnableMoney = NewInfoBox("lbledtEnableMoney", "可用金", pnl2);
  lbledtHoldInfo = NewInfoBox("lbledtHoldInfo", "买持/卖持", pnl2);
  lbledtEnableAmount = NewInfoBox("lbledtEnableAmount", "最大量", pnl2);
  NewLimitBoxes(pnl2, lbledtDownLimit, lbledtUpLimit);
  // Rows are 22 apart, so the five boxes sit at 2, 24, 46, 68 and 90 inside the 118 high panel.
  int top = 2;
  for (TInfoBox* b :
       {lbledtEnableMoney, lbledtHoldInfo, lbledtEnableAmount, lbledtDownLimit, lbledtUpLimit}) {
    b->PlaceAt(70, top, 100);
    top += 22;
  }
  lbledtEnableMoney->setObjectName(QStringLiteral("lbledtEnableMoney"));
  lbledtHoldInfo->setObjectName(QStringLiteral("lbledtHoldInfo"));
  lbledtEnableAmount->setObjectName(QStringLiteral("lbledtEnableAmount"));
  lbledtDownLimit->setObjectName(QStringLiteral("lbledtDownLimit"));
  lbledtUpLimit->setObjectName(QStringLiteral("lbledtUpLimit"));

  chkTopShow = new QCheckBox(QStringLiteral("窗体置顶"), this);
  chkTopShow->setObjectName(QStringLiteral("chkTopShow"));
  chkTopShow->setFocusPolicy(Qt::NoFocus);
  chkTopShow->setGeometry(4, 306, 80, 18);
  lblHint = NewMiniHintLine(this, 326);

  TEntryBox& e = *entry_;
  // The entry box reaches the window through these callbacks. They capture this, which holds
  // because the window owns the box through entry_.
  e.status = [this](std::uint8_t kind, std::string_view text) { ShowStatusMessage(kind, text); };
  e.upLimit = [this] { return LimitOf(lbledtUpLimit); };
  e.downLimit = [this] { return LimitOf(lbledtDownLimit); };
  e.clearInfo = [this] { ShowContractInfo(nullptr); };
  e.codeExit = [this] { cbbEntrustCodeExit(); };
  e.codeKeyUp = [this] { cbbEntrustCodeKeyUp(); };
  e.priceCheck = [this] { RunPriceCheck(); };
  e.submitFromPrice = [this] { SendOrder(); };
  // In price mode 1 the typed code must be among the subscribed quotes. Both strings get commas
  // around them so that only a whole code matches: "rb241" is not found in ",cu2405,rb2410,",
  // while "rb2410" is.
  e.priceModeChanged = [this](int mode) {
    const std::string code = entry_->Code();
    if (mode != 1 || code.empty()) return;
    const std::string subscribed = host_.SubscribedCodes();
    if (("," + subscribed + ",").find("," + code + ",") == std::string::npos)
      host_.SubscribeVisibleQuotes(subscribed + "," + code);
  };
  connect(e.btnEntrust, &QPushButton::clicked, this, [this] { btnEntrustClick(); });
  connect(chkTopShow, &QCheckBox::toggled, this, [this] { chkTopShowClick(); });
  // Both calls need the entry controls to exist, and UseEntryKeys changes only buttons already
  // created below the window.
  ArrangeControls();
  UseEntryKeys(*this, *entry_);
}

// Defined here because the header only forward-declares TEntryBox, and unique_ptr needs the
// complete type to delete it. The box goes before the child widgets, which the QWidget base
// destructor deletes later.
TfrmMiniEntrust::~TfrmMiniEntrust() = default;

// The main window owns this window (its parent), so it stays above it; the
// box makes the owner top-most, and the owned window follows.
void TfrmMiniEntrust::chkTopShowClick() { host_.SetMainTopMost(chkTopShow->isChecked()); }

double TfrmMiniEntrust::LimitOf(const TInfoBox* box) const { return answers::NumberOrZero(box->Text()); }

// Lays out the entry controls from the account folder's settings and keeps the number of the field
// that FocusFirstControl then uses.
void TfrmMiniEntrust::ArrangeControls() {
  FFirstControl = TSetEntrustOrder::ArrangeEntryControls(host_.AccountDir(), entry_->Controls(), true);
}

void TfrmMiniEntrust::FocusFirstControl() { entry_->FocusField(FFirstControl); }

void TfrmMiniEntrust::FormShow() {
  ArrangeControls();
  const auto items = host_.CodeItems();
  if (!items.empty()) {
    // Adding the first item to an empty combo box makes Qt select it, so the text is emptied
    // afterwards. The box's signals stay blocked meanwhile, so neither step looks like a code
    // being chosen.
    entry_->cbbEntrustCode->blockSignals(true);
    for (const auto& item : items) entry_->cbbEntrustCode->addItem(Q(item));
    entry_->cbbEntrustCode->setEditText(QString());
    entry_->cbbEntrustCode->blockSignals(false);
  }
  // The main window starts each opening not top-most, in step with the unchecked chkTopShow.
  host_.SetMainTopMost(false);
  FocusFirstControl();
}

void TfrmMiniEntrust::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window lives for one opening; a restore from the task bar shows it
  // again and must keep the code list, the typed code and the top-most state.
  if (formShown_) return;
  formShown_ = true;
  FormShow();
}

void TfrmMiniEntrust::FormClose() {
  // Closing by the title bar comes here twice: QDialog::closeEvent calls reject, which calls done.
  // The flag lets the position be saved and the top-most state dropped just once.
  if (closed_) return;
  closed_ = true;
  platform::IniFile ini(host_.AccountDir() / "ZiZizuv.ini");
  // Without an account folder nothing is written, but the top-most state is still dropped below.
  if (!host_.AccountDir().empty()) {
    ini.writeInteger("Position", "MiniX", y());
    ini.writeInteger("Position", "MiniY", x());
  }
  host_.SetMainTopMost(false);
}

void TfrmMiniEntrust::closeEvent(QCloseEvent* event) {
  // Runs ahead of the base call, which hides the dialog, so the position is read while the window
  // is still showing.
  FormClose();
  QDialog::closeEvent(event);
}

void TfrmMiniEntrust::done(int result) {
  FormClose();
  QDialog::done(result);
}

// Refusals are red like errors. A kind outside the three tested leaves the style sheet of the
// message before it in place.
void ShowMiniHint(QLabel& label, std::uint8_t kind, std::string_view text) {
  if (kind == kStatusError || kind == kStatusRefusal)
    label.setStyleSheet(QStringLiteral("color: red;"));
  else if (kind == kStatusInfo)
    label.setStyleSheet(QStringLiteral("color: black;"));
  label.setText(Q(text));
  label.setToolTip(Q(text));
}

QLabel* NewMiniHintLine(QWidget* window, int top) {
  auto* line = new QLabel(window);
  line->setObjectName(QStringLiteral("lblHint"));
  line->setGeometry(4, top, window->width() - 8, kMiniHintHeight);
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return line;
}

void UseEntryKeys(QDialog& window, TEntryBox& box) {
  // findChildren searches all levels, so buttons inside the panels are reached too. Clearing the
  // default flag alone is not enough: an auto-default button becomes the default again as soon as
  // it gets the focus.
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  platform::ui::pressButtonsOnEnter(window);
  box.holdEnterInEmptyPrice = true;
}

void FocusNextOrder(TEntryBox& box) { box.FocusPriceForNextOrder(); }

void TfrmMiniEntrust::ShowStatusMessage(std::uint8_t kind, std::string_view text) {
  ShowMiniHint(*lblHint, kind, text);
}

void TfrmMiniEntrust::SetEnableAmount(std::string_view text) {
  lbledtEnableAmount->SetText(std::string(text));
}

void TfrmMiniEntrust::ShowEntrustResult(int kind, std::string_view text) {
  if (kind == 0) {
    ShowStatusMessage(kStatusError, "委托指令发送失败！");
    // Must follow ShowStatusMessage, which sets the tool tip to the fixed failure text. The line
    // then shows the short message and the tip the detail received.
    lblHint->setToolTip(Q(text));
    return;
  }
  ShowStatusMessage(kStatusInfo, text);
  // Asks for the contract check again, because the order may have changed the money and holdings
  // shown. It uses the code in the box now, which need not be the code of the order answered.
  host_.CheckContract(entry_->Code(), entry_->codeHint);
}

void TfrmMiniEntrust::ShowContractInfo(TBizUnpacker* answer) {
  if (!answer) {
    for (TInfoBox* b :
         {lbledtEnableMoney, lbledtHoldInfo, lbledtEnableAmount, lbledtDownLimit, lbledtUpLimit})
      b->clear();
    return;
  }
  const std::string code = platform::trimBlanks(answer->FieldByName("contract_code")->AsText());
  // filled tells how many leading values the answer gave, and a box is written only when its
  // values arrived. With 3, limits and money change while the holdings keep their old text; the
  // holdings box needs both amounts, hence 5. The maximum amount is not set here but through
  // SetEnableAmount.
  const auto t = ReadContractInfoTexts(*answer, PriceFormatOf(host_.GetPriceDecimals(code)));
  if (t.filled >= 1) lbledtUpLimit->SetText(t.upLimit);
  if (t.filled >= 2) lbledtDownLimit->SetText(t.downLimit);
  if (t.filled >= 3) lbledtEnableMoney->SetText(t.enableMoney);
  if (t.filled >= 5) lbledtHoldInfo->SetText(t.buyAmount + "/" + t.saleAmount);
}

void TfrmMiniEntrust::ApplyContractCheck(bool ok, TBizUnpacker& u) {
  if (!ok) {
    ShowStatusMessage(kStatusError, "检查合约代码失败");
    return;
  }
  TEntryBox& e = *entry_;
  const std::string exch = platform::trimBlanks(u.FieldByName("futu_exch_type")->AsText());
  // The hint is stored first: later price checks, the validation and the repeated contract check
  // all read the exchange from it.
  e.codeHint = exch;
  if (!e.Code().empty()) {
    // The code is read back after the case change, so the subscription test below compares the
    // spelling now in the box.
    e.SetCodeText(CaseByExchange(e.Code(), exch));
    const std::string code = e.Code();
    if (e.priceMode == 1) {
      const std::string subscribed = host_.SubscribedCodes();
      if (("," + subscribed + ",").find("," + code + ",") == std::string::npos)
        host_.SubscribeVisibleQuotes(subscribed + "," + code);
    }
    // The close-today item exists only while the contract is on kExchShanghai. The lookup first
    // keeps a repeated answer from adding it twice, and a selected item is replaced by the first
    // entry before it is removed, so the box is not left to choose a neighbour.
    const int today = e.cbbEntrustKP->findText(QString::fromUtf8(kCloseTodayItem));
    if (exch == kExchShanghai) {
      if (today < 0) e.cbbEntrustKP->addItem(QString::fromUtf8(kCloseTodayItem));
    } else if (today >= 0) {
      if (e.cbbEntrustKP->currentIndex() == today) e.cbbEntrustKP->setCurrentIndex(0);
      e.cbbEntrustKP->removeItem(today);
    }
  }
  // Marks the code as settled: cbbEntrustCodeExit acts only on tag 1, so leaving the box again
  // does not repeat the lookup.
  e.codeTag = 0;
  e.udEntrustPrice->Tag = answers::PriceStepTag(u.FieldByName("futu_price_step")->AsFloat());
  ShowContractInfo(&u);
}

void TfrmMiniEntrust::RunPriceCheck() {
  TEntryBox& e = *entry_;
  host_.CheckEntrustPrice(e.codeHint, e.Code(), e.HedgeFlag(), "0", e.PriceCheckDirection(),
                          platform::trimBlanks(e.sideHint));
}

void TfrmMiniEntrust::cbbEntrustCodeKeyUp() {
  TEntryBox& e = *entry_;
  const std::string code = e.Code();
  // Shorter input is not looked up, so typing "rb24" asks nothing and "rb241" is the first to
  // reach FindContract.
  if (code.size() < 5) return;
  std::string exch, stored;
  host_.FindContract(code, exch, stored);
  // An unknown code keeps the previous hint and sends no request. For a known one the box text
  // stays as typed; only the price check takes the stored spelling.
  if (exch.empty()) return;
  e.codeHint = exch;
  host_.CheckContract(code, exch);
  host_.CheckEntrustPrice(exch, stored, e.HedgeFlag(), "0", e.PriceCheckDirection(), e.sideHint);
}

void TfrmMiniEntrust::cbbEntrustCodeExit() {
  TEntryBox& e = *entry_;
  if (e.codeTag != 1 || e.Code().empty()) return;
  std::string exch, stored;
  host_.FindContract(e.Code(), exch, stored);
  // The stored spelling replaces the typed one before both requests, which read the code back from
  // the box.
  e.SetCodeText(stored);
  host_.CheckEntrustPrice(exch, e.Code(), e.HedgeFlag(), "0", e.PriceCheckDirection(), e.sideHint);
  host_.CheckContract(e.Code(), exch);
}

bool TfrmMiniEntrust::BuildMiniEntrust(TEntrustRecord& record) {
  TEntryBox& e = *entry_;
  TEntryInput in = e.Input();
  in.billFlag = host_.BillFlag();
  in.billAskedAgain = host_.BillAskedAgain();
  // The limits come from the texts on the panel, so a panel emptied by ShowContractInfo(nullptr)
  // hands empty limits to the validation.
  in.upLimitText = lbledtUpLimit->Text();
  in.downLimitText = lbledtDownLimit->Text();
  in.token = host_.Token();
  TEntryLookups lookups{
      [this](std::string_view c) { return host_.GetContractExchType(c); },
      [this](std::string_view x, std::string_view h) { return host_.GetFuturesAccount(x, h); }};
  const TEntryCheck check = ValidateMiniEntry(in, lookups, record, e.codeHint);
  if (!check.ok) {
    ShowStatusMessage(kStatusError, check.message);
    // The enumerator's value doubles as the control number FieldControl expects, so the two
    // numberings must stay equal.
    if (check.focus != TEntryField::None) e.FieldControl(static_cast<int>(check.focus))->setFocus();
    return false;
  }
  // Clears the message a failed attempt left on the hint line.
  ShowStatusMessage(kStatusInfo, "");
  return true;
}

void TfrmMiniEntrust::btnEntrustClick() { SendOrder(); }

void TfrmMiniEntrust::SendOrder() {
  TEntryBox& e = *entry_;
  // The button stays disabled while the order is checked, confirmed and sent, so a second click in
  // that time does nothing. Both ways out must enable it again.
  e.btnEntrust->setEnabled(false);
  TEntrustRecord record{};
  // On failure the focus is left on the field BuildMiniEntrust chose, so FocusNextOrder is skipped
  // here.
  if (!BuildMiniEntrust(record)) {
    e.btnEntrust->setEnabled(true);
    return;
  }
  ApplySourceAndKind(record, 0);
  const bool sent = host_.ConfirmAndSendEntrust(record);
  // A refused confirmation keeps the boxes, so the order can be corrected
  // and sent again.
  if (sent && !host_.EntryOptions().DonotClearLastEntrustData) {
    e.SetPriceText("");
    e.SetAmountText("");
  }
  e.btnEntrust->setEnabled(true);
  FocusNextOrder(e);
}

}  // namespace fxdesk
