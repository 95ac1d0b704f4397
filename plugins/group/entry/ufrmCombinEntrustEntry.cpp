// The group window's entry panel: its controls beyond the five fields, the
// contract check and its answer, price formats, quick codes, the steppers,
// keys, the quote text the host hands over, the follow price and the price
// check of a single client's order.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/FocusMover.h"
#include "platform/ui/MessageBoxes.h"
#include "plugins/group/uSDK.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace basketplug {

namespace {

// One text serves adding, finding and removing the item, so the three agree; its leading "4" is
// the hint that cbbEntrustKPChange takes from it.
constexpr const char* kCloseToday = "4 平今仓";

// Routes the events of the panel's controls to the window's handlers.
class TEntryEvents : public QObject {
 public:
  using Handler = std::function<bool(QObject*, QEvent*)>;
  TEntryEvents(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}
  // The handler's result is the filter's verdict: true swallows the event before the watched
  // control sees it, false lets the control handle it as usual.
  bool eventFilter(QObject* watched, QEvent* event) override { return handler_(watched, event); }

 private:
  Handler handler_;
};

std::string text(const QComboBox* box) { return box->currentText().toStdString(); }
std::string text(const QLineEdit* edit) { return edit->text().toStdString(); }
// Trims the blanks and raises ASCII letters only, so that " rb2501 " and "RB2501" find the same
// cached contract.
std::string upper(std::string_view s) {
  std::string out = platform::trimBlanks(s);
  for (char& c : out) c = platform::asciiUpper(c);
  return out;
}
// The first word of the box: the entry "1001 Name" gives "1001". The text is trimmed before the
// split, since a leading blank would otherwise make field 0 empty.
std::string field0(const QComboBox* box) {
  return platform::trimBlanks(TToolKit::GetField(platform::trimBlanks(text(box)), 0, ' '));
}

// A focus change to another control of the window (not to a pop-up or
// another window).
bool leftForControl(QEvent* event) {
  if (event->type() != QEvent::FocusOut) return false;
  // The cast is valid only after the type test above. Opening a drop-down list or switching
  // windows also takes the focus away, but the user has not finished with the control then, so no
  // exit check may run.
  const auto reason = static_cast<QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void setTextColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Text, color);
  pal.setColor(QPalette::ButtonText, color);
  w->setPalette(pal);
}

// A read-only information box under its caption, in one of the entry
// panel's two columns below the order fields: each box takes its column's
// whole width, so that a fund of eight figures or a limit price of six shows
// whole, and the two rows fit the window's first height.
QLineEdit* infoBox(QWidget* parent, const char* name, const char* caption, int column, int row) {
  constexpr int kLeft = 2, kColumnWidth = 86, kColumnGap = 2, kTop = 296, kRowHeight = 34;
  // Column 1, row 1 gives x = 2 + 88 = 90 and y = 296 + 34 = 330; the caption takes 13 pixels, and
  // the box below it runs from 343 to 362.
  const int x = kLeft + column * (kColumnWidth + kColumnGap);
  const int y = kTop + row * kRowHeight;
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setGeometry(x, y, kColumnWidth, 13);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setGeometry(x, y + 13, kColumnWidth, 19);
  return edit;
}

}  // namespace

// ------------------------------------------------------------ controls

void TfrmCombinEntrust::BuildGroupEntryControls() {
  // Expects the panels and the order fields to exist already: it adds the remaining controls, then
  // connects the signals, then installs one event filter for keys, focus changes and label clicks.
  rgEntrustType = new QGroupBox(QString::fromUtf8("下单方式"), pnlEntrust);
  rgEntrustType->setObjectName("rgEntrustType");
  rgEntrustType->setGeometry(3, 0, 172, 38);
  rbByGroup = new QRadioButton(QString::fromUtf8("按小组"), rgEntrustType);
  rbByGroup->setGeometry(10, 16, 70, 18);
  rbByClient = new QRadioButton(QString::fromUtf8("按个人"), rgEntrustType);
  rbByClient->setGeometry(92, 16, 70, 18);
  rbByGroup->setChecked(true);
  // The clicked signal comes from the user's click alone, so setChecked above does not refill the
  // list, and a change of mode runs the handler once rather than for both buttons.
  for (QRadioButton* rb : {rbByGroup, rbByClient}) {
    connect(rb, &QRadioButton::clicked, this, [this] { rgEntrustTypeClick(); });
  }
  lblGroupName = new QLabel(QString::fromUtf8("小组"), pnlEntrust);
  lblGroupName->setObjectName("lblGroupName");
  lblGroupName->setGeometry(7, 45, 26, 14);
  // Wide enough for an account and a name of four characters; a longer one
  // is cut at its end, never the account at its start.
  cbbGroupList->setGeometry(35, 42, 141, 20);
  connect(cbbGroupList, &QComboBox::currentTextChanged, this, [this] { cbbGroupListChange(); });
  // The box has a line edit only while it is editable, which FillGroupList makes it for clients
  // but not for groups; hence the null test.
  connect(cbbGroupList, &QComboBox::currentIndexChanged, this, [this] {
    if (cbbGroupList->lineEdit()) cbbGroupList->lineEdit()->setCursorPosition(0);
  });

  imgSellEntrustBg = new QLabel(pnlInput);
  imgSellEntrustBg->setObjectName("imgSellEntrustBg");
  imgSellEntrustBg->setGeometry(0, 0, pnlInput->width(), 138);
  imgSellEntrustBg->setStyleSheet("background-color: #e3f4e3;");
  imgEntrustBG = new QLabel(pnlInput);
  imgEntrustBG->setObjectName("imgEntrustBG");
  imgEntrustBG->setGeometry(0, 0, pnlInput->width(), 138);
  imgEntrustBG->setStyleSheet("background-color: #fbe3e3;");
  // The two backgrounds cover the same area. The buy colour is lowered first and the sell colour
  // after it, so the sell colour ends up underneath and shows whenever cbbEntrustBSChange hides
  // the buy one.
  imgEntrustBG->lower();
  imgSellEntrustBg->lower();

  lblEntrustPrice->setText(QString::fromUtf8("固定价"));
  lblEntrustPrice->setToolTip(QString::fromUtf8("双击切换固定价/跟随价"));
  // Without a completer and with NoInsert, the box keeps exactly what is typed, and Enter does not
  // add it to the quick list.
  cbbEntrustCode->setCompleter(nullptr);
  cbbEntrustCode->setInsertPolicy(QComboBox::NoInsert);
  // A click on the box leaves the focus where it was, so toggling the hedge does not set off the
  // exit check of the code or price field.
  chkHedge->setFocusPolicy(Qt::NoFocus);
  chkShowDetail = new QCheckBox(QString::fromUtf8("下单前显示明细"), pnlInput);
  chkShowDetail->setObjectName("chkShowDetail");
  chkShowDetail->setGeometry(10, 142, 150, 18);
  lbledtEnableMoney = infoBox(pnlEntrust, "lbledtEnableMoney", "可用金", 0, 0);
  lbledtEnableAmount = infoBox(pnlEntrust, "lbledtEnableAmount", "最大量", 1, 0);
  lbledtUpLimit = infoBox(pnlEntrust, "lbledtUpLimit", "涨停价", 0, 1);
  lbledtDownLimit = infoBox(pnlEntrust, "lbledtDownLimit", "跌停价", 1, 1);
  setTextColor(lbledtUpLimit, Qt::red);
  setTextColor(lbledtDownLimit, QColor(0, 128, 0));

  // textEdited reports typing only. Code written by setEditText, such as the answer of a contract
  // check, therefore does not clear the price and quantity through cbbEntrustCodeChange.
  connect(cbbEntrustCode->lineEdit(), &QLineEdit::textEdited, this, [this] { cbbEntrustCodeChange(); });
  connect(cbbEntrustCode, &QComboBox::activated, this, [this] { cbbEntrustCodeChange(); });
  connect(cbbEntrustBS, &QComboBox::currentIndexChanged, this, [this] { cbbEntrustBSChange(); });
  connect(cbbEntrustKP, &QComboBox::currentIndexChanged, this, [this] { cbbEntrustKPChange(); });
  connect(btnEntrust, &QPushButton::clicked, this, [this] { btnEntrustClick(); });
  for (QLineEdit* box : {edtEntrustPrice}) {
    // Records whether the whole price is selected, which FollowEntrustPrice needs before it may
    // overwrite it. Without the focus the last state is kept, and an empty box counts as fully
    // selected (0 of 0 characters).
    auto note = [this, box] {
      if (box->hasFocus()) priceAllSelected_ = box->selectedText().size() == box->text().size();
    };
    connect(box, &QLineEdit::selectionChanged, this, note);
    connect(box, &QLineEdit::cursorPositionChanged, this, note);
  }
  // The up-downs report each arrow click and return to 0.
  for (auto [widget, up] : {std::pair{udEntrustPrice, true}, std::pair{udEntrustAmount, false}}) {
    auto* spin = qobject_cast<QSpinBox*>(widget);
    if (!spin) continue;
    spin->setRange(-32767, 32767);
    spin->setWrapping(false);
    spin->setValue(0);
    const bool price = up;
    connect(spin, &QSpinBox::valueChanged, this, [this, spin, price](int value) {
      if (value == 0) return;
      // One arrow click moves the value from 0 to 1 or -1. It is reset before the handler runs,
      // because the handler may open a message box, and the signals are blocked so that the reset
      // does not come back here.
      spin->blockSignals(true);
      spin->setValue(0);
      spin->blockSignals(false);
      if (price)
        udEntrustPriceClick(value > 0);
      else
        udEntrustAmountClick(value > 0);
    });
  }

  mniNClearEntrustData = new QAction(QString::fromUtf8("清空委托数据"), pnlEntrust);
  mniNClearEntrustData->setObjectName("mniNClearEntrustData");
  mniNClearEntrustData->setShortcut(QKeySequence(Qt::Key_Escape));
  // The shortcut works only while the focus is on the panel or a control inside it.
  mniNClearEntrustData->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  pnlEntrust->addAction(mniNClearEntrustData);
  pnlEntrust->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(mniNClearEntrustData, &QAction::triggered, this, [this] { mniNClearEntrustDataClick(); });

  // The window owns the filter object. The order of the tests matters: Esc comes before the field
  // rules, and those come before the moves between fields.
  auto* events = new TEntryEvents(this, [this](QObject* watched, QEvent* event) -> bool {
    const auto type = event->type();
    QWidget* codeEdit = cbbEntrustCode->lineEdit();
    // Esc in the entry clears it. The host window has an Esc key of its own;
    // two keys alike would cancel each other, so the entry takes the key
    // before the window's keys are looked at.
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      // Accepting the ShortcutOverride makes Qt deliver Esc as an ordinary key press instead of
      // firing a shortcut. The clearing waits for that key press, so one stroke clears once.
      event->accept();
      if (type == QEvent::KeyPress) mniNClearEntrustDataClick();
      return true;
    }
    if (type == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // In the group list only Enter has a meaning of its own; the arrows stay with the box, so
      // that they still pick an entry.
      if (watched == cbbGroupList || watched == cbbGroupList->lineEdit()) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) FocusFirstEntryControl();
        return false;
      }
      const std::string typed = key->text().toStdString();
      const bool backspace = key->key() == Qt::Key_Backspace;
      // Key combinations such as Ctrl+C carry a control character below 0x20 and so pass the digit
      // rules below.
      const bool printable = typed.size() == 1 && static_cast<unsigned char>(typed[0]) >= 0x20;
      if (watched == edtEntrustPrice && (printable || backspace)) {
        // A price of 10 characters takes no further typed one, while backspace still works. The
        // limit holds for keys only, not for text set by the program.
        if (!backspace && edtEntrustPrice->text().size() >= 10) return true;
        if (printable && !(std::isdigit(static_cast<unsigned char>(typed[0])) || typed[0] == '.'))
          return true;
      }
      if (watched == edtEntrustAmount && printable && !std::isdigit(static_cast<unsigned char>(typed[0])))
        return true;
      // Keys of the code box arrive at its inner line edit, but the move to the next field has to
      // start from the combo box, the control that stands in the panel.
      QWidget* control = watched == codeEdit ? cbbEntrustCode : qobject_cast<QWidget*>(watched);
      return cbbEntrustCodeKeyDown(control, key);
    }
    if (type == QEvent::KeyRelease && watched == codeEdit) {
      cbbEntrustCodeKeyUp();
      return false;
    }
    // These handlers only react to the loss of focus; returning false lets the control finish its
    // own work for it.
    if (leftForControl(event)) {
      if (watched == codeEdit || watched == cbbEntrustCode) cbbEntrustCodeExit();
      if (watched == edtEntrustPrice) edtEntrustPriceExit();
      if (watched == cbbGroupList || watched == cbbGroupList->lineEdit()) cbbGroupListExit();
      return false;
    }
    if (type == QEvent::MouseButtonRelease && watched == lblHedge) lblHedgeClick();
    if (type == QEvent::MouseButtonDblClick && watched == lblEntrustPrice) lblEntrustPriceDblClick();
    return false;
  });
  // FillGroupList finds the filter by this name when it needs it for a new line edit.
  events->setObjectName("entryEvents");
  for (QObject* o : std::initializer_list<QObject*>{cbbEntrustCode->lineEdit(), cbbEntrustBS, cbbEntrustKP,
                                                    edtEntrustPrice, edtEntrustAmount, btnEntrust,
                                                    cbbGroupList, lblHedge, lblEntrustPrice}) {
    o->installEventFilter(events);
  }
  // The signal fires only on a change, so the direction hint, text colour and background are set
  // once here for the item already selected.
  cbbEntrustBSChange();
}

// Any mode other than kEntryClient gives the group button.
QRadioButton* TfrmCombinEntrust::EntryModeButton(int mode) const {
  return mode == kEntryClient ? rbByClient : rbByGroup;
}

int TfrmCombinEntrust::EntryMode() const { return rbByClient->isChecked() ? kEntryClient : kEntryGroup; }

// ------------------------------------------------------------ settings

void TfrmCombinEntrust::LoadEntrySettings() {
  const auto file = userFolder_ / "ZiZizuv.ini";
  // Without the file the settings and the drop-down list stay as they are.
  if (!std::filesystem::exists(file)) return;
  platform::IniFile ini(file);
  upDownTab_ = ini.readBool("Param", "UPDOWNTAB", true);
  leftRightTab_ = ini.readBool("Param", "LEFTRIGHTTAB", false);
  keepLastEntrustData_ = ini.readBool("Param", "DonotClearLastEntrustData", false);
  withdrawAsk_ = ini.readBool("Param", "DlClickWithDrawShowMessageBox", true);
  useQuickCode_ = ini.readBool("Param", "UseQuickCode", false);
  useQuickMode_ = ini.readBool("Param", "UseQuickMode", false);
  // Quick codes and quick modes both claim a single typed digit, so only one may be on. Codes win,
  // and the choice is written back so that the file agrees with the window.
  if (useQuickCode_ && useQuickMode_) {
    useQuickMode_ = false;
    ini.writeBool("Param", "UseQuickMode", false);
  }
  // The keys are "0" to "9" and the index is the digit itself, so typing 3 later picks the entry
  // read from key "3".
  for (int i = 0; i < 10; ++i) {
    quickCodes_[static_cast<std::size_t>(i)] = ini.readString("QuickCode", std::to_string(i));
    quickModes_[static_cast<std::size_t>(i)] = ini.readString("QuickMode", std::to_string(i));
  }
  // The drop-down list offers the list in use; the typed text stays.
  const QString typed = cbbEntrustCode->currentText();
  cbbEntrustCode->blockSignals(true);
  cbbEntrustCode->clear();
  const TQuickList* list = useQuickCode_ ? &quickCodes_ : useQuickMode_ ? &quickModes_ : nullptr;
  if (list) {
    for (const auto& entry : *list) {
      const std::string t = platform::trimBlanks(entry);
      if (!t.empty()) cbbEntrustCode->addItem(QString::fromStdString(t));
    }
  }
  // Adding to an empty combo box selects its first item, and clear() has emptied the edit text.
  // The selection is dropped first and the typed text put back last; the other way round the text
  // would be lost.
  cbbEntrustCode->setCurrentIndex(-1);
  cbbEntrustCode->setEditText(typed);
  cbbEntrustCode->blockSignals(false);
}

void TfrmCombinEntrust::LoadPriceLinkSettings() {
  const auto ini = userFolder_ / "ZiZizuv.ini";
  if (std::filesystem::exists(ini))
    usePriceLink_ = platform::IniFile(ini).readBool("PriceLink", "UsePriceLink", true);
  std::vector<std::string> lines;
  // The old lines are replaced only after a complete read, so a file that is missing or cannot be
  // read leaves the links already loaded in force.
  if (platform::readGbkLines(userFolder_ / "DefaultAmount.csv", lines) == platform::FileReadStatus::Ok)
    priceLinkLines_ = std::move(lines);
}

// ------------------------------------------------------- formats, codes

int TfrmCombinEntrust::PriceDecimals(std::string_view code) const {
  // The price step comes from the contract cache alone, without a request. A step of 0.2 gives 1
  // decimal; -1 means that no lookup is set or the contract is not cached.
  const fxdesk::TContractInfo* info = FindCachedContract ? FindCachedContract(upper(code)) : nullptr;
  return info ? StepDecimals(info->futu_price_step) : -1;
}

std::string TfrmCombinEntrust::GetPriceFormat(std::string_view code) const {
  // An unknown contract (-1) is written without decimals here, while GridPriceFormat falls back to
  // two.
  return PriceFormatOfDecimals(PriceDecimals(code));
}

std::string TfrmCombinEntrust::GridPriceFormat(std::string_view code) const {
  return GridPriceFormatOfDecimals(PriceDecimals(code));
}

// A tag of 200, a step of 0.2, gives "%.1f". A tag of 0 gives an empty format, and
// edtEntrustPriceExit then leaves the price as typed.
void TfrmCombinEntrust::SetPriceStepFormat(std::int32_t tag) { stepFormat_ = StepFormatOfTag(tag); }

std::string TfrmCombinEntrust::QuickCodeAt(std::string_view digit) const {
  return QuickEntryAt(quickCodes_, digit);
}
std::string TfrmCombinEntrust::QuickModeAt(std::string_view digit) const {
  return QuickEntryAt(quickModes_, digit);
}

void TfrmCombinEntrust::ExpandCodeDigit(QComboBox* box) {
  const std::string typed = text(box);
  // Only a text that is one single digit expands, so the digits of a longer code are left alone. A
  // digit whose list entry is empty also stays as typed.
  if (typed.size() != 1 || typed[0] < '0' || typed[0] > '9') return;
  if (useQuickCode_) {
    const std::string code = QuickCodeAt(typed);
    if (code.empty()) return;
    box->setEditText(QString::fromStdString(code));
    // A quick code is complete, so it is selected and the next key replaces it.
    box->lineEdit()->selectAll();
  } else if (useQuickMode_) {
    const std::string mode = QuickModeAt(typed);
    if (mode.empty()) return;
    box->setEditText(QString::fromStdString(mode));
    // A quick mode is the start of a code: the cursor goes behind it without a selection, so that
    // typing continues it.
    box->lineEdit()->end(false);
  }
}

void TfrmCombinEntrust::RequestRefresh() {
  if (refresh_) refresh_->RequestRefresh();
}

void TfrmCombinEntrust::SubscribeHostQuote(std::string_view code) {
  if (platform::trimView(code).empty()) return;
  // The length passed on must be that of the GBK bytes, which differs from the UTF-8 length as
  // soon as the text holds Chinese characters.
  const std::string gbk = platform::utf8ToGbk(code);
  Send(PLUGIN_CMD_SUBSCRIBE_QUOTE, gbk.data(), static_cast<std::int32_t>(gbk.size()), 0);
}

// ------------------------------------------------------ contract check

void TfrmCombinEntrust::SendContractCheck(std::string_view code, std::string_view account,
                                          std::string_view scrambledToken) {
  const TPackSource src = PackSource();
  // Recorded before the send: the answer comes inside it.
  const std::uint64_t ticket = contractChecks_.Asked(std::string(account), std::string(code));
  // When the send fails, the ticket is taken back, so that a later answer is not matched to a
  // question that never went out.
  if (!SendRequest(FN_CHECK_CONTRACT, TBizFormat::Biz2, PLUGIN_SEND_SYNC, [&](TBizPacker& p) {
        TPreParePack::PackCheckContract(p, src, code, account, scrambledToken);
      }))
    contractChecks_.Withdraw(ticket);
}

bool TfrmCombinEntrust::ContractCheckCurrent(std::string_view answeredCode) {
  // An answer counts only when it matches a noted question and that question's contract is still
  // in the code box, since the user may have typed another code meanwhile.
  const auto ticket = contractChecks_.Answered({}, answeredCode);
  return ticket && SameContract(ticket->contract, text(cbbEntrustCode));
}

ICombinWindow::TPriceCheckFate TfrmCombinEntrust::PriceCheckFate() {
  // Decides whom a price answer belongs to. Without a noted question it is stale; with one, the
  // detail window has the first claim while it shows, and the entry panel otherwise.
  const auto ticket = priceChecks_.Answered();
  if (!ticket) return TPriceCheckFate::Stale;
  if (DetailWindowShowing()) {
    const TfrmEntrustDetail& d = *frmEntrustDetail_;
    if (!SameContract(ticket->contract, d.ContractCode)) return TPriceCheckFate::Stale;
    if (d.Awaits(ticket->account)) return TPriceCheckFate::Current;
    // The detail window no longer waits for this account but did ask for it, so the answer cannot
    // be assigned with certainty and is reported as ambiguous rather than stale.
    return d.GaveUpOn(ticket->account) ? TPriceCheckFate::Ambiguous : TPriceCheckFate::Stale;
  }
  // For the entry panel the account and the contract must both be those still on screen. In group
  // mode the answer is stale, because only a single client's price is checked here.
  return EntryMode() == kEntryClient && ticket->account == field0(cbbGroupList) &&
                 SameContract(ticket->contract, text(cbbEntrustCode))
             ? TPriceCheckFate::Current
             : TPriceCheckFate::Stale;
}

void TfrmCombinEntrust::HoldCheckedAmount(std::string_view amount) {
  if (DetailWindowShowing()) frmEntrustDetail_->HoldCheckedAmount(amount);
}

void TfrmCombinEntrust::ShowContractInfo(TBizUnpacker* answer) {
  // A null answer means that the code has changed: all four boxes are emptied, so that no limits
  // of the former contract stay in view.
  if (!answer) {
    for (QLineEdit* box : {lbledtEnableMoney, lbledtEnableAmount, lbledtUpLimit, lbledtDownLimit})
      box->clear();
    return;
  }
  // An answer without the limits leaves the boxes as they were.
  for (const char* name : {"uplimited_price", "downlimited_price", "contract_code"})
    if (!answer->FieldExists(name)) return;
  // The decimals follow the contract named in the answer, not the text of the code box, which may
  // be spelled differently.
  const std::string format =
      GetPriceFormat(platform::trimBlanks(answer->FieldByName("contract_code")->AsString()));
  lbledtUpLimit->setText(
      QString::fromStdString(FormatPrice(format, answer->FieldByName("uplimited_price")->AsFloat())));
  lbledtDownLimit->setText(
      QString::fromStdString(FormatPrice(format, answer->FieldByName("downlimited_price")->AsFloat())));
  // In group mode the contract check runs under the host's account, so a dash stands in place of a
  // client's balance.
  lbledtEnableMoney->setText(
      EntryMode() == kEntryClient
          ? QString::fromStdString(FormatPrice("%.2f", answer->FieldByName("enable_balance")->AsFloat()))
          : QStringLiteral("-"));
}

bool TfrmCombinEntrust::EntryAccountAndToken(std::string& account, std::string& token) {
  // Group mode asks with the host's account and session token, client mode with the chosen
  // client's. On false the message is already shown and the focus set, so callers just stop.
  if (EntryMode() == kEntryGroup) {
    account = HostAccountText();
    token = fxdesk::SessionToken(*session_);
    return true;
  }
  const std::string client = field0(cbbGroupList);
  if (client.empty()) {
    ShowHostText(0, "请输入代理客户帐号！");
    cbbGroupList->setFocus();
    return false;
  }
  if (!IsKnownClient(records_, client)) {
    ShowHostText(0, "代理客户中未找到该帐户！");
    cbbGroupList->setFocus();
    return false;
  }
  // A client that is known but not checked still returns true, with both texts empty. Clearing
  // them first keeps a caller's old values from being sent.
  account.clear();
  token.clear();
  if (TAgencyClientRecord* checked = FindCheckedClient(client)) {
    account = client;
    token = platform::trimBlanks(platform::readFixed(checked->Token));
  }
  return true;
}

void TfrmCombinEntrust::CheckEntryContract() {
  const std::string code = text(cbbEntrustCode);
  // codeTag_ is 1 while the code, mode or client has changed since the last accepted check.
  // Leaving the field without a change therefore sends nothing.
  if (codeTag_ != 1 || platform::trimView(code).empty()) return;
  std::string account, token;
  if (!EntryAccountAndToken(account, token)) return;
  SendContractCheck(code, account, token);
  // The box is read again on purpose: the check is synchronous, and its answer may already have
  // replaced the typed code with the exact contract code.
  const std::string gbk = platform::utf8ToGbk(text(cbbEntrustCode));
  Send(PLUGIN_CMD_SHOW_CONTRACT, gbk.data(), static_cast<std::int32_t>(gbk.size()), 0);
}

bool TfrmCombinEntrust::CodeBoxHolds(std::string_view contractCode) const {
  return upper(text(cbbEntrustCode)) == upper(contractCode);
}

void TfrmCombinEntrust::SetOpenCloseToday(bool present) {
  // May be called repeatedly: the item is added only when absent and removed only when present.
  const int at = cbbEntrustKP->findText(QString::fromUtf8(kCloseToday));
  if (present && at < 0) cbbEntrustKP->addItem(QString::fromUtf8(kCloseToday));
  if (!present && at >= 0) {
    // When the item to be removed is the selected one, the selection first goes to the first
    // entry, so the choice left after the removal is a definite one.
    if (cbbEntrustKP->currentIndex() == at) cbbEntrustKP->setCurrentIndex(0);
    cbbEntrustKP->removeItem(at);
  }
}

void TfrmCombinEntrust::ApplyCheckedContract(std::string_view exchType, std::string_view contractCode,
                                             std::int32_t priceStepTag, TBizUnpacker& reader) {
  codeHint_ = platform::trimBlanks(exchType);
  // If the box was emptied before the answer came, the code is not put back, but the price step
  // and limits are still taken over.
  if (!platform::trimView(text(cbbEntrustCode)).empty()) {
    cbbEntrustCode->setEditText(QString::fromStdString(std::string(contractCode)));
    cbbEntrustCode->lineEdit()->end(false);
    if (followMode_) SubscribeHostQuote(contractCode);
    // Closing today's position is offered for exchange type "F3" only; a contract of another type
    // takes the item away again.
    SetOpenCloseToday(codeHint_ == "F3");
  }
  // Marks the code as checked: cbbEntrustCodeExit stays quiet until something sets the tag to 1
  // again.
  codeTag_ = 0;
  priceStepTag_ = priceStepTag;
  SetPriceStepFormat(priceStepTag);
  ShowContractInfo(&reader);
  if (fillPrice_) {
    // The request to fill the price holds for one answer; later checks leave the price alone.
    fillPrice_ = false;
    // Item 1 is sell and takes the highest buy price; otherwise the lowest sell price is taken.
    // The price is thus the opposite side's best.
    const char* name = cbbEntrustBS->currentIndex() == 1 ? "buy_high_price" : "sale_low_price";
    edtEntrustPrice->setText(QString::fromStdString(PlainNumber(reader.FieldByName(name)->AsFloat())));
    edtEntrustPrice->selectAll();
    // Set by hand, because the selection handler records nothing while the price box lacks the
    // focus.
    priceAllSelected_ = true;
  }
}

void TfrmCombinEntrust::SetCodeBoxTag(int tag) { codeTag_ = tag; }

void TfrmCombinEntrust::RecheckContract() {
  // CheckEntryContract returns at once unless the tag is 1, so setting it forces the question to
  // be sent again.
  codeTag_ = 1;
  CheckEntryContract();
}

// ------------------------------------------------------------ handlers

void TfrmCombinEntrust::FillGroupList(int mode) {
  // Refilling must not run cbbGroupListChange for each step. A caller whose account changes with
  // the list therefore has to set codeTag_ itself, as rgEntrustTypeClick does.
  cbbGroupList->blockSignals(true);
  cbbGroupList->clear();
  if (mode == kEntryGroup) {
    lblGroupName->setText(QString::fromUtf8("小组"));
    cbbGroupList->setEditable(false);
    QStringList items;
    for (const auto& r : records_) {
      if (r.Kind == kCreditedGroup)
        items << QString::fromStdString(std::to_string(r.GroupNo) + " " + platform::readFixed(r.GroupName));
    }
    // The entries are sorted as text, not by number, so group 10 comes before group 2.
    items.sort();
    cbbGroupList->addItems(items);
  } else {
    lblGroupName->setText(QString::fromUtf8("客户"));
    cbbGroupList->setEditable(true);
    cbbGroupList->setCompleter(nullptr);
    cbbGroupList->setInsertPolicy(QComboBox::NoInsert);
    auto* events = findChild<QObject*>("entryEvents", Qt::FindDirectChildrenOnly);
    // Making the box editable creates a new line edit that knows nothing of the filter. Installing
    // it again on the same edit does no harm, as Qt keeps a filter object only once per watched
    // object.
    if (cbbGroupList->lineEdit() && events) cbbGroupList->lineEdit()->installEventFilter(events);
    for (const auto& r : records_) {
      // The account stands before the first blank, where field0 reads it back.
      if (r.Kind == kCreditedClient)
        cbbGroupList->addItem(QString::fromStdString(platform::readFixed(r.FundAccount) + " " +
                                                     platform::readFixed(r.ClientName)));
    }
  }
  if (cbbGroupList->count() > 0) cbbGroupList->setCurrentIndex(0);
  cbbGroupList->blockSignals(false);
}

void TfrmCombinEntrust::rgEntrustTypeClick() {
  FillGroupList(EntryMode());
  // Another mode means another account behind the check, so the contract must be asked for again
  // even though its code is unchanged.
  codeTag_ = 1;
}

void TfrmCombinEntrust::cbbGroupListChange() { codeTag_ = 1; }

void TfrmCombinEntrust::cbbGroupListExit() {
  // An empty box may be left without a message; the missing client is reported when a check needs
  // it.
  if (EntryMode() != kEntryClient || platform::trimView(text(cbbGroupList)).empty()) return;
  if (!IsKnownClient(records_, field0(cbbGroupList))) {
    ShowHostText(0, "代理客户中未找到该帐户！");
    cbbGroupList->setFocus();
  }
}

void TfrmCombinEntrust::cbbEntrustCodeChange() {
  // The price, quantity and limits belong to the former contract and go with the first edit.
  // ExpandCodeDigit may rewrite the box without coming back here, since setEditText does not emit
  // textEdited.
  edtEntrustPrice->clear();
  edtEntrustAmount->clear();
  ShowHostText(0, "");
  ExpandCodeDigit(cbbEntrustCode);
  codeTag_ = 1;
  ShowContractInfo(nullptr);
}

void TfrmCombinEntrust::cbbEntrustCodeExit() {
  if (codeTag_ == 1) CheckEntryContract();
}

void TfrmCombinEntrust::cbbEntrustCodeKeyUp() {
  const std::string code = platform::trimBlanks(text(cbbEntrustCode));
  // From five characters on, a code found in the cache is checked while the user is still in the
  // field; shorter or unknown ones wait for cbbEntrustCodeExit.
  if (code.size() < 5 || !FindCachedContract) return;
  const fxdesk::TContractInfo* info = FindCachedContract(upper(code));
  if (!info) return;
  cbbEntrustCode->setEditText(QString::fromStdString(platform::readFixed(info->contract_code)));
  codeHint_ = platform::readFixed(info->futu_exch_type);
  std::string account, token;
  if (!EntryAccountAndToken(account, token)) return;
  // The box now holds the cache's spelling of the code, and that is what is sent, not the typed
  // one.
  SendContractCheck(text(cbbEntrustCode), account, token);
  const std::string gbk = platform::utf8ToGbk(text(cbbEntrustCode));
  Send(PLUGIN_CMD_SHOW_CONTRACT, gbk.data(), static_cast<std::int32_t>(gbk.size()), 0);
}

bool TfrmCombinEntrust::cbbEntrustCodeKeyDown(QWidget* control, QKeyEvent* event) {
  // Returns true when the key has been used up and must not reach the control. A key code of 0 is
  // one that plays no part in moving or stepping.
  if (!control) return false;
  const std::uint16_t code = platform::focusKeyCode(*event);
  if (code == 0) return false;
  const auto shift = platform::focusShiftState(*event);
  const bool isPrice = control->objectName() == "edtEntrustPrice";
  const bool isAmount = control->objectName() == "edtEntrustAmount";
  QWidget* before = QApplication::focusWidget();
  platform::QtFocusMover mover(control);
  bool consumed = false;
  // Arrow keys step only in the price and quantity fields; elsewhere they stay with the control,
  // for example to change a combo box's item.
  auto step = [&](bool up) {
    if (isPrice) udEntrustPriceClick(up);
    if (isAmount) udEntrustAmountClick(up);
    consumed = consumed || isPrice || isAmount;
  };
  using K = IFocusMover;
  if (upDownTab_) {
    std::uint16_t key = code;
    // The routine sets the key to 0 when it has used it, which is why it gets a copy: the code
    // below still needs the original.
    TToolKit::NextControlOnUpDown(mover, key, shift);
    consumed = key == 0;
  } else if (code == K::kKeyUp || code == K::kKeyDown) {
    step(code == K::kKeyUp);
  }
  if (leftRightTab_) {
    // With both settings on, Enter has already moved the focus in the up-down step; handling it
    // here too would skip a field.
    if (!(code == K::kKeyEnter && upDownTab_)) {
      std::uint16_t key = code;
      TToolKit::NextControlOnLeftRight(mover, key, shift);
      consumed = consumed || key == 0;
    }
  } else if (code == K::kKeyLeft || code == K::kKeyRight) {
    step(code == K::kKeyRight);
  }
  // Enter moves on even when both settings are off, by way of the up-down routine.
  if (!upDownTab_ && !leftRightTab_ && code == K::kKeyEnter) {
    std::uint16_t key = code;
    TToolKit::NextControlOnUpDown(mover, key, shift);
  }
  // A key that moved the focus is swallowed as well, or the control just left would still act on
  // it.
  return consumed || QApplication::focusWidget() != before;
}

void TfrmCombinEntrust::cbbEntrustBSChange() {
  const std::string t = text(cbbEntrustBS);
  // The direction is read from the digit in the item's text. A text with neither 1 nor 2 leaves
  // the hint, colour and background as they were.
  if (t.find('1') != std::string::npos) {
    bsHint_ = "1";
    setTextColor(cbbEntrustBS, QColor(128, 0, 0));
    imgEntrustBG->show();
  } else if (t.find('2') != std::string::npos) {
    bsHint_ = "2";
    setTextColor(cbbEntrustBS, QColor(0, 128, 0));
    imgEntrustBG->hide();
  }
}

void TfrmCombinEntrust::cbbEntrustKPChange() {
  const std::string t = text(cbbEntrustKP);
  // The hint is the first character, so "4 平今仓" gives "4". An empty text or another first
  // character keeps the former hint.
  if (!t.empty() && std::string_view("12456").find(t[0]) != std::string_view::npos) kpHint_ = t.substr(0, 1);
}

void TfrmCombinEntrust::udEntrustPriceClick(bool up) {
  const TStepOutcome out = StepPrice(text(edtEntrustPrice), priceStepTag_, up, stepFormat_);
  // Text that is no number is reported but kept, so that the user can correct it; the focus
  // returns to the price in every case.
  if (out.kind == TStepOutcome::Invalid) {
    platform::ui::messageBox(this, "委托价格输入非法！", "错误信息", platform::ui::MsgIcon::Error);
  } else if (out.kind == TStepOutcome::Set) {
    edtEntrustPrice->setText(QString::fromStdString(out.text));
  }
  edtEntrustPrice->setFocus();
}

void TfrmCombinEntrust::udEntrustAmountClick(bool up) {
  const TStepOutcome out = StepAmount(text(edtEntrustAmount), 1, up);
  if (out.kind == TStepOutcome::Invalid) {
    platform::ui::messageBox(this, "委托手数输入非法！", "错误信息", platform::ui::MsgIcon::Error);
    edtEntrustAmount->setFocus();
    return;
  }
  // Nothing to write, so the focus is not moved either.
  if (out.kind == TStepOutcome::Unchanged) return;
  edtEntrustAmount->setText(QString::fromStdString(out.text));
  edtEntrustAmount->setFocus();
}

void TfrmCombinEntrust::edtEntrustPriceExit() {
  const std::string price = platform::trimBlanks(text(edtEntrustPrice));
  // An empty price may be left; any other text must be a number, or the focus goes back to the
  // box.
  if (!price.empty() && !ParseDecimal(price)) {
    ShowHostText(0, "委托价格输入非法！");
    edtEntrustPrice->setFocus();
    return;
  }
  ShowHostText(1, "");
  // A group order ends here: its price is neither sent for checking nor rewritten in the step's
  // format.
  if (EntryMode() != kEntryClient) return;
  const std::string code = platform::trimBlanks(text(cbbEntrustCode));
  if (!code.empty() && !text(cbbEntrustBS).empty() && !text(cbbEntrustKP).empty() && !price.empty()) {
    const std::string client = field0(cbbGroupList);
    if (client.empty() || !IsKnownClient(records_, client)) {
      ShowHostText(0, client.empty() ? "请输入代理客户帐号！" : "代理客户中未找到该帐户！");
      cbbGroupList->setFocus();
      return;
    }
    // Both hints are read afresh from the boxes, because they go into the request just below.
    cbbEntrustBSChange();
    cbbEntrustKPChange();
    const TAgencyClientRecord* checked = FindCheckedClient(client);
    const std::string token = checked ? platform::trimBlanks(platform::readFixed(checked->Token)) : "";
    // A client that is not among the checked ones is sent with an empty token. The price goes out
    // as typed, since the formatting comes after it.
    SendPriceCheck(codeHint_, code, token, client, chkHedge->isChecked() ? "1" : "0", price, kpHint_,
                   bsHint_);
  }
  // With the format "%.1f" a typed 3500.26 becomes 3500.3. Without a known step the text stays as
  // it is.
  if (!stepFormat_.empty() && !price.empty()) {
    if (auto value = ParseDecimal(price))
      edtEntrustPrice->setText(QString::fromStdString(FormatPrice(stepFormat_, *value)));
  }
}

bool TfrmCombinEntrust::SendPriceCheck(std::string_view exchType, std::string_view code,
                                       std::string_view scrambledToken, std::string_view account,
                                       std::string_view hedge, std::string_view price, std::string_view kp,
                                       std::string_view bs) {
  const TPackSource src = PackSource();
  // The question is noted before the synchronous send, so that PriceCheckFate finds it when the
  // answer arrives within the call. Account and code are trimmed because the account is compared
  // there with field0, which is trimmed too.
  const std::uint64_t ticket = priceChecks_.Asked(platform::trimBlanks(account), platform::trimBlanks(code));
  lastPriceCheck_ = ticket;
  if (SendRequest(FN_CHECK_ENTRUST_PRICE, TBizFormat::Biz2, PLUGIN_SEND_SYNC, [&](TBizPacker& p) {
        TPreParePack::PackCheckEntrustPrice(p, src, exchType, code, bs, kp, price, hedge, account,
                                            scrambledToken);
      }))
    return true;
  // A question that was not sent must not stay open, or another answer could be taken for its own.
  priceChecks_.Withdraw(ticket);
  return false;
}

void TfrmCombinEntrust::ShowEnableAmount(std::int32_t amount) {
  if (EntryMode() == kEntryClient) lbledtEnableAmount->setText(QString::number(amount));
}

void TfrmCombinEntrust::lblHedgeClick() {
  // The label stands in for the check box's caption, so it obeys the same lock: a disabled box
  // does not change.
  if (chkHedge->isEnabled()) chkHedge->setChecked(!chkHedge->isChecked());
}

void TfrmCombinEntrust::lblEntrustPriceDblClick() {
  if (!followMode_) {
    lblEntrustPrice->setText(QString::fromUtf8("跟随价"));
    followMode_ = true;
    // FollowEntrustPrice writes only over a fully selected price, so the selection and its flag
    // are set with the mode; otherwise the first quotes would be ignored.
    edtEntrustPrice->selectAll();
    priceAllSelected_ = true;
    SubscribeHostQuote(text(cbbEntrustCode));
  } else {
    lblEntrustPrice->setText(QString::fromUtf8("固定价"));
    // Clearing the flag is enough to stop: FollowEntrustPrice then ignores the quotes that still
    // arrive.
    followMode_ = false;
  }
}

void TfrmCombinEntrust::mniNClearEntrustDataClick() {
  QWidget* page = pgczx->currentWidget();
  // Clearing works only while one of the two entry pages is in front; on other pages Esc leaves
  // the fields alone.
  if (page != tsEntrust && page != tsPreEntrust) return;
  cbbEntrustCode->setEditText({});
  edtEntrustPrice->clear();
  edtEntrustAmount->clear();
  FocusFirstEntryControl();
}

// ------------------------------------------------------ host's quotes

void TfrmCombinEntrust::ApplyQuoteText(std::string_view quote) {
  // Cuts the host's text at its first NUL; without one, find gives npos and the whole text stays.
  quote = quote.substr(0, quote.find('\0'));
  // While the tab tsCheckID is visible, quotes from the host are not taken into the entry.
  if (pgczx->isTabVisible(pgczx->indexOf(tsCheckID))) return;
  if (pgczx->isTabVisible(pgczx->indexOf(tsEntrust))) pgczx->setCurrentWidget(tsEntrust);
  const std::string code = QuotePickCode(quote);
  const std::optional<TPriceLink> link =
      usePriceLink_ ? FindPriceLink(priceLinkLines_, platform::trimBlanks(code)) : std::nullopt;
  const TQuotePick pick = ReadQuotePick(quote, link);
  cbbEntrustCode->setEditText(QString::fromStdString(pick.code));
  if (FindCachedContract) {
    if (const fxdesk::TContractInfo* info = FindCachedContract(upper(pick.code)))
      codeHint_ = platform::readFixed(info->futu_exch_type);
  }
  codeTag_ = 1;
  // The check runs before the price and quantity are written, because its synchronous answer may
  // fill in a price; the picked price must be the one that remains.
  CheckEntryContract();
  if (pick.directionIndex >= 0 && pick.directionIndex < cbbEntrustBS->count())
    cbbEntrustBS->setCurrentIndex(pick.directionIndex);
  // Called directly because setting the index already selected emits no signal.
  cbbEntrustBSChange();
  cbbEntrustKP->setCurrentIndex(0);
  edtEntrustPrice->setText(QString::fromStdString(pick.price));
  edtEntrustAmount->setText(QString::fromStdString(pick.amount));
  // The price gets the focus first and the quantity last. Leaving the price this way runs
  // edtEntrustPriceExit, so a picked price is formatted and checked like a typed one.
  edtEntrustPrice->setFocus();
  edtEntrustPrice->selectAll();
  priceAllSelected_ = true;
  edtEntrustAmount->setFocus();
}

void TfrmCombinEntrust::FollowEntrustPrice(const void* record, std::size_t length) {
  // A price the user is editing is never overwritten: as soon as part of it is deselected, quotes
  // are ignored until it is fully selected again.
  if (!followMode_ || !priceAllSelected_) return;
  const auto quote = ReadFollowQuote(record, length);
  // The codes are compared exactly, case included, and an empty code matches nothing, so a quote
  // of another contract cannot set the price.
  if (!quote || quote->code != platform::trimBlanks(text(cbbEntrustCode)) || quote->code.empty()) return;
  const bool buying = cbbEntrustBS->currentIndex() != 1;
  const double price = FollowPrice(*quote, buying, FindPriceLink(priceLinkLines_, quote->code));
  edtEntrustPrice->setText(
      QString::fromStdString(stepFormat_.empty() ? PlainNumber(price) : FormatPrice(stepFormat_, price)));
  // Setting the text drops the selection. It is restored so that the next quote may write again
  // and a typed digit replaces the whole price.
  edtEntrustPrice->selectAll();
  priceAllSelected_ = true;
}

}  // namespace basketplug
