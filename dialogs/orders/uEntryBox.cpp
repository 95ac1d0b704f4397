/*
 * Builds the controls for entering an order and turns typing, keys, clicks and focus changes into
 * a contract, side, open/close choice, price and quantity. Events come in through the widgets'
 * signals, the price box's hooks and one event filter. The price and stepping rules are separate
 * functions that take the text and return a new one, which is written back here. changing_ is set
 * around many of these writes, so that the text signals they raise are not handled as typing. The
 * owner plugs in callbacks such as status, priceCheck and codeExit; each may be left unset and is
 * tested before it is called.
 */
#include "dialogs/orders/uEntryBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "dialogs/orders/uEntryWidgets.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/FocusMover.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The size is adjusted last because bold text is wider than the font the label starts with.
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->adjustSize();
  return l;
}

QComboBox* NewCombo(QWidget* parent, const char* name, bool editable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  c->resize(c->width(), 22);
  return c;
}

// Replaces the widget's whole style sheet, so anything set there before is lost.
void SetFontColor(QWidget* w, const char* color) {
  w->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
}

}  // namespace

TEntryBox::TEntryBox(QWidget* input, QWidget* outer, const TEntryOptions& options, bool mini,
                     TEntryBoxStyle style)
    : QObject(input), pnlEntrustInput(input), options_(options), mini_(mini), style_(std::move(style)) {
  imgEntrustBG = new QWidget(input);
  imgEntrustBG->setObjectName(QStringLiteral("imgEntrustBG"));
  imgEntrustBG->setAttribute(Qt::WA_StyledBackground, true);
  imgEntrustBG->setStyleSheet(QStringLiteral("background-color: #fbe3e3;"));
  // Kept behind its sibling controls. cbbEntrustBSChange shows this pink sheet for a buy and hides
  // it for a sell, when the panel's green is seen.
  imgEntrustBG->lower();
  input->setAttribute(Qt::WA_StyledBackground, true);
  input->setObjectName(QStringLiteral("pnlEntrustInput"));
  // The selector matches the object name set above and keeps the colour to the panel; a bare
  // declaration would spread to its child widgets.
  input->setStyleSheet(QStringLiteral("#pnlEntrustInput { background-color: #e2f3e2; }"));

  lblEntrustCode = NewLabel(input, "lblEntrustCode", "合约");
  cbbEntrustCode = NewCombo(input, "cbbEntrustCode", true);
  lblEntrustBS = NewLabel(input, "lblEntrustBS", "买卖");
  cbbEntrustBS = NewCombo(input, "cbbEntrustBS", false);
  // The order matters: cbbEntrustBSKeyPress picks index 0 for buy and 1 for sell. Filling the box
  // before the signals are connected keeps the change handler from running during construction.
  cbbEntrustBS->addItems({QString::fromUtf8(kSideBuyItem), QString::fromUtf8(kSideSellItem)});
  lblEntrustKP = NewLabel(input, "lblEntrustKP", "开平");
  cbbEntrustKP = NewCombo(input, "cbbEntrustKP", false);
  cbbEntrustKP->addItems({QString::fromUtf8(kOpenItem), QString::fromUtf8(kCloseItem)});
  // Only with this item present can the automatic choice be turned on; SetAutoOpenClose looks it
  // up by its text.
  if (style_.autoOpenClose) cbbEntrustKP->addItem(QString::fromUtf8(kAutoItem));
  lblEntrustPrice = NewLabel(input, "lblEntrustPrice", kFixedPriceCaption);
  edtEntrustPrice = new TPriceEdit(input);
  edtEntrustPrice->setObjectName(QStringLiteral("edtEntrustPrice"));
  QFont bold = edtEntrustPrice->font();
  bold.setBold(true);
  edtEntrustPrice->setFont(bold);
  edtEntrustPrice->resize(92, 22);
  udEntrustPrice = new TUpDown(outer);
  udEntrustPrice->setObjectName(QStringLiteral("udEntrustPrice"));
  lblEntrustAmount = NewLabel(input, "lblEntrustAmount", "数量");
  edtEntrustAmount = new QLineEdit(input);
  edtEntrustAmount->setObjectName(QStringLiteral("edtEntrustAmount"));
  edtEntrustAmount->resize(92, 22);
  udEntrustAmount = new TUpDown(outer);
  udEntrustAmount->setObjectName(QStringLiteral("udEntrustAmount"));
  // udEntrustAmountClick passes this value to StepAmount; the price's up-down has its own Tag,
  // which goes to StepPrice.
  udEntrustAmount->Tag = 1;
  chkHedge = new QCheckBox(outer);
  chkHedge->setObjectName(QStringLiteral("chkHedge"));
  // Keeps keyboard focus from landing on the check box; it is changed with the mouse, here or on
  // its label.
  chkHedge->setFocusPolicy(Qt::NoFocus);
  chkHedge->resize(15, 15);
  lblHedge = new QLabel(QStringLiteral("套保"), input);
  lblHedge->setObjectName(QStringLiteral("lblHedge"));
  lblHedge->adjustSize();
  btnEntrust = new QPushButton(QStringLiteral("下单"), input);
  btnEntrust->setObjectName(QStringLiteral("btnEntrust"));
  btnEntrust->resize(75, 30);
  // The change handler has not run for the first item, so its buy colour is set by hand.
  SetFontColor(cbbEntrustBS, "maroon");

  connect(cbbEntrustCode, &QComboBox::editTextChanged, this, [this] {
    // SetCodeText also changes this text. Without the test its writes would clear price and
    // quantity as if a new code had been typed.
    if (!changing_) cbbEntrustCodeChange();
  });
  connect(cbbEntrustBS, &QComboBox::currentIndexChanged, this, [this] { cbbEntrustBSChange(); });
  connect(cbbEntrustKP, &QComboBox::currentIndexChanged, this, [this] { cbbEntrustKPChange(); });
  connect(udEntrustPrice, &TUpDown::Clicked, this, [this](bool up) { udEntrustPriceClick(up); });
  connect(udEntrustAmount, &TUpDown::Clicked, this, [this](bool up) { udEntrustAmountClick(up); });
  connect(edtEntrustPrice, &QLineEdit::textChanged, this, [this] {
    if (!changing_) edtEntrustPrice1Change();
  });
  edtEntrustPrice->onKeyChar = [this](char key) { return edtEntrustPrice1KeyPress(key); };
  edtEntrustPrice->onEnter = [this] { edtEntrustPriceEnter(); };
  // An owner's priceExit replaces the built-in exit check; it does not run in addition to it.
  edtEntrustPrice->onExit = [this] {
    if (priceExit)
      priceExit();
    else
      edtEntrustPrice1Exit();
  };
  edtEntrustPrice->onMouseUp = [this] { edtEntrustPriceMouseUp(); };
  edtEntrustPrice->onMouseDown = [this] { edtEntrustPriceMouseDown(); };
  priceEdit_ = edtEntrustPrice;
  // The labels are watched because a plain QLabel has no click signal; the inputs are watched for
  // keys and, for the code box, focus.
  for (QObject* o :
       std::initializer_list<QObject*>{cbbEntrustCode, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice,
                                       edtEntrustAmount, lblEntrustKP, lblEntrustPrice, lblHedge})
    o->installEventFilter(this);
}

// The hooks capture this, so a price box that outlives this object would call into freed memory at
// its next key or focus change. The connections and the event filter need no such step: Qt drops
// them with this object.
TEntryBox::~TEntryBox() {
  if (!priceEdit_) return;
  priceEdit_->onKeyChar = nullptr;
  priceEdit_->onEnter = nullptr;
  priceEdit_->onExit = nullptr;
  priceEdit_->onMouseDown = nullptr;
  priceEdit_->onMouseUp = nullptr;
}

// Labels and inputs are listed in the same order, so that an index names the same field in both.
TEntryControls TEntryBox::Controls() const {
  TEntryControls c;
  c.labels = {lblEntrustCode, lblEntrustBS, lblEntrustKP, lblEntrustPrice, lblEntrustAmount};
  c.inputs = {cbbEntrustCode, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice, edtEntrustAmount};
  c.udEntrustPrice = udEntrustPrice;
  c.udEntrustAmount = udEntrustAmount;
  c.chkHedge = chkHedge;
  c.lblHedge = lblHedge;
  c.btnEntrust = btnEntrust;
  return c;
}

std::string TEntryBox::Code() const {
  return platform::trimBlanks(cbbEntrustCode->currentText().toStdString());
}
std::string TEntryBox::SideText() const { return cbbEntrustBS->currentText().toStdString(); }
std::string TEntryBox::OpenCloseText() const { return cbbEntrustKP->currentText().toStdString(); }
std::string TEntryBox::HedgeFlag() const { return chkHedge->isChecked() ? "1" : "0"; }
// Works from the remembered hint, not from what the box shows: cbbEntrustKPChange keeps the old
// hint when an item has none of its own.
std::string TEntryBox::PriceCheckDirection() const { return fxdesk::PriceCheckDirection(openCloseHint); }
std::string TEntryBox::PriceText() const { return edtEntrustPrice->Text(); }
std::string TEntryBox::AmountText() const { return edtEntrustAmount->text().toStdString(); }
void TEntryBox::SetAmountText(std::string_view text) { edtEntrustAmount->setText(Q(text)); }

// A snapshot of the controls. The code is trimmed, while price and quantity are passed as typed,
// and openCloseIndex is -1 when nothing is chosen.
TEntryInput TEntryBox::Input() const {
  TEntryInput in;
  in.openCloseIndex = cbbEntrustKP->currentIndex();
  in.code = Code();
  in.sideText = SideText();
  in.openCloseText = OpenCloseText();
  in.price = PriceText();
  in.amount = AmountText();
  in.codeHint = codeHint;
  in.hedge = chkHedge->isChecked();
  return in;
}

// An item that yields no hint leaves the earlier hint standing. For the side this differs from
// cbbEntrustBSChange, which overwrites it even with an empty one.
void TEntryBox::TakeHints() {
  if (const std::string side = SideHintOf(SideText()); !side.empty()) sideHint = side;
  if (const std::string oc = OpenCloseHintOf(OpenCloseText()); !oc.empty()) openCloseHint = oc;
}

// The button is off while submit runs, so that a second click cannot start another order if submit
// processes events, for example in a message box. It is turned on again on every way out,
// exceptions included, whatever its state was before.
bool TEntryBox::WithEntrustButtonOff(const std::function<bool()>& submit) {
  btnEntrust->setEnabled(false);
  bool result = false;
  try {
    result = submit();
  } catch (...) {
    btnEntrust->setEnabled(true);
    throw;
  }
  btnEntrust->setEnabled(true);
  return result;
}

// changing_ is not set here, so a changed text also runs edtEntrustPrice1Change, which may replace
// it.
void TEntryBox::SetPriceText(std::string_view text) {
  edtEntrustPrice->setText(Q(text));
  edtEntrustPrice->SetRedFrom(-1);
}

void TEntryBox::SetCodeText(std::string_view text) {
  const QString code = Q(text);
  QLineEdit* e = cbbEntrustCode->lineEdit();
  // The check of the code the box holds writes it back in its exchange's
  // case: the trader's caret and selection stay, so that a code selected
  // with Ctrl+A while the check was under way is still replaced by the next
  // one typed.
  if (e != nullptr && e->text().compare(code, Qt::CaseInsensitive) == 0) {
    if (e->text() == code) return;
    const int start = e->selectionStart(), length = static_cast<int>(e->selectedText().size()),
              cursor = e->cursorPosition();
    changing_ = true;
    e->setText(code);
    // The caret may stand at either end of a selection, and setSelection puts it where the length
    // leads. With "ab12" all selected and the caret at 0, (4, -4) selects backwards and leaves it
    // at 0; with the caret at 4, (0, 4) does.
    if (start >= 0)
      e->setSelection(cursor == start ? start + length : start, cursor == start ? -length : length);
    else
      e->setCursorPosition(cursor);
    changing_ = false;
    return;
  }
  changing_ = true;
  cbbEntrustCode->setEditText(code);
  if (e != nullptr) e->end(false);
  changing_ = false;
}

// The combo box signals only a real change. For the index it already has the handler is called
// directly, so colour, hint and price check are brought up to date either way.
void TEntryBox::SetSideIndex(int index) {
  if (cbbEntrustBS->currentIndex() == index)
    cbbEntrustBSChange();
  else
    cbbEntrustBS->setCurrentIndex(index);
}

// The open/close choice is kept as text because items can be added and removed, which shifts the
// indexes. It is empty while the box is disabled, and RestoreSideChoice then leaves that box
// alone.
TEntryBox::TSideChoice TEntryBox::SideChoice() const {
  return {cbbEntrustBS->currentIndex(), cbbEntrustKP->isEnabled() ? cbbEntrustKP->currentText() : QString()};
}

void TEntryBox::RestoreSideChoice(const TSideChoice& choice) {
  if (choice.side >= 0 && choice.side < cbbEntrustBS->count()) SetSideIndex(choice.side);
  const int openClose = choice.openClose.isEmpty() ? -1 : cbbEntrustKP->findText(choice.openClose);
  // An item that has since been removed is not found, and the present choice stays.
  if (!cbbEntrustKP->isEnabled() || openClose < 0) return;
  if (cbbEntrustKP->currentIndex() == openClose)
    cbbEntrustKPChange();
  else
    cbbEntrustKP->setCurrentIndex(openClose);  // runs the open/close change
}

void TEntryBox::SelectAllPrice() { edtEntrustPrice->selectAll(); }

void TEntryBox::FocusPriceForNextOrder() {
  if (edtEntrustPrice->isEnabled()) edtEntrustPrice->setFocus();
  // With the whole price selected, the next typed character replaces it.
  SelectAllPrice();
}

std::vector<std::string> TEntryBox::OpenCloseItems() const {
  std::vector<std::string> items;
  for (int i = 0; i < cbbEntrustKP->count(); ++i) items.push_back(cbbEntrustKP->itemText(i).toStdString());
  return items;
}

void TEntryBox::SetOpenCloseIndex(int index) {
  const QSignalBlocker quiet(cbbEntrustKP);  // an answer's choice, not the user's
  cbbEntrustKP->setCurrentIndex(index);
  // The blocked signal would have updated the hint, so it is done here. The price check, which the
  // handler also runs, is left out.
  openCloseHint = OpenCloseHintOf(OpenCloseText());
}

void TEntryBox::AddOpenCloseItem(std::string_view text) { cbbEntrustKP->addItem(Q(text)); }

// Signals are not blocked: removing the chosen item moves the choice to another one and so runs
// cbbEntrustKPChange.
void TEntryBox::RemoveOpenCloseItem(std::string_view text) {
  const int i = cbbEntrustKP->findText(Q(text));
  if (i >= 0) cbbEntrustKP->removeItem(i);
}

// Field 1 and any unknown number give the code box, so the result can be used without a null test.
QWidget* TEntryBox::FieldControl(int fieldNumber) const {
  switch (fieldNumber) {
    case 2:
      return cbbEntrustBS;
    case 3:
      return cbbEntrustKP;
    case 4:
      return edtEntrustPrice;
    case 5:
      return edtEntrustAmount;
    default:
      return cbbEntrustCode;
  }
}

void TEntryBox::FocusField(int fieldNumber) {
  QWidget* w = FieldControl(fieldNumber);
  if (w->isEnabled()) w->setFocus();
  if (fieldNumber == 1) {
    // The code box takes the focus and the form moves it on, so the field
    // after it is ready for typing (the code is usually kept).
    platform::QtFocusMover mover(w);
    mover.focusNext();
  }
}

// Price and quantity belonged to the previous code, so they go at the first change. The raw text,
// not the trimmed Code(), goes to ExpandCodeDigit, and its expansion is written by SetCodeText,
// which keeps this handler from running again for its own write.
void TEntryBox::cbbEntrustCodeChange() {
  edtEntrustPrice->clear();
  edtEntrustAmount->clear();
  if (status) status(1, "");
  const std::string text = cbbEntrustCode->currentText().toStdString();
  if (auto expansion = ExpandCodeDigit(text, options_)) {
    SetCodeText(expansion->text);
    if (expansion->selectAll) cbbEntrustCode->lineEdit()->selectAll();
  }
  codeTag = 1;
  if (clearInfo) clearInfo();
}

// Hint "1" is a buy and "2" a sell; another text leaves the colours as they were. The hint is set
// before priceCheck runs, so the callback finds the new side.
void TEntryBox::cbbEntrustBSChange() {
  sideHint = SideHintOf(SideText());
  if (sideHint == "1") {
    SetFontColor(cbbEntrustBS, "maroon");
    imgEntrustBG->show();
  } else if (sideHint == "2") {
    SetFontColor(cbbEntrustBS, "green");
    imgEntrustBG->hide();
  }
  if (!Code().empty() && priceCheck) priceCheck();
}

void TEntryBox::cbbEntrustKPChange() {
  if (const std::string hint = OpenCloseHintOf(OpenCloseText()); !hint.empty()) openCloseHint = hint;
  if (!Code().empty() && priceCheck) priceCheck();
}

void TEntryBox::SetAutoOpenClose(bool automatic) {
  // The caller runs the open/close change itself.
  const QSignalBlocker quiet(cbbEntrustKP);
  if (automatic) {
    // Needs the automatic item: without it findText gives -1 and the box would show no choice.
    // lblEntrustKPDblClick checks for this first.
    cbbEntrustKP->setCurrentIndex(cbbEntrustKP->findText(QString::fromUtf8(kAutoItem)));
    cbbEntrustKP->setStyleSheet(QStringLiteral("background-color: palette(button);"));
    cbbEntrustKP->setEnabled(false);
  } else {
    cbbEntrustKP->setCurrentIndex(0);
    cbbEntrustKP->setEnabled(true);
    cbbEntrustKP->setStyleSheet(QString());
    // The window colour, or the grey of one-click mode: the look the side
    // box beside it has now.
    QPalette look = cbbEntrustKP->palette();
    look.setColor(QPalette::Base, cbbEntrustBS->palette().color(QPalette::Base));
    cbbEntrustKP->setPalette(look);
  }
}

void TEntryBox::lblEntrustKPDblClick() {
  if (!style_.autoOpenClose) return;
  // The enabled state serves as the mode: an enabled box is in manual mode, so the double click
  // makes it automatic, and a disabled one goes back. The label is a widget of its own and still
  // gets clicks while the box is disabled.
  SetAutoOpenClose(cbbEntrustKP->isEnabled());
  cbbEntrustKPChange();
}

// The check box has no caption, so this label stands in for it. A double click releases the button
// twice and thus toggles twice, ending where it began.
void TEntryBox::lblHedgeClick() {
  if (chkHedge->isEnabled()) chkHedge->toggle();
}

// Any value but 1 counts as 0. priceModeChanged is not called from here, only after the user's
// double click.
void TEntryBox::SetPriceMode(int mode) {
  priceMode = mode == 1 ? 1 : 0;
  lblEntrustPrice->setText(QString::fromUtf8(priceMode == 1 ? kFollowPriceCaption : kFixedPriceCaption));
}

void TEntryBox::lblEntrustPriceDblClick() {
  if (priceModeLocked && priceModeLocked()) return;
  SetPriceMode(priceMode == 0 ? 1 : 0);
  if (priceMode == 1) SelectAllPrice();
  if (priceModeChanged) priceModeChanged(priceMode);
}

// The order matters: setText drops the selection and moves the caret, so the selection is set
// afterwards.
void TEntryBox::ApplyPriceBox(const TPriceBox& box, int redFrom) {
  changing_ = true;
  edtEntrustPrice->setText(Q(box.text));
  changing_ = false;
  edtEntrustPrice->Select(box.selStart, box.selLength);
  edtEntrustPrice->SetRedFrom(redFrom);
}

// Also runs after a mouse release and after a price step. Without a result from SmartPriceArm the
// box is left untouched; smart_ carries the entry's state on to the next key.
void TEntryBox::edtEntrustPriceEnter() {
  if (auto box = SmartPriceArm(PriceText(), options_.EnableSmartPrice, smart_)) ApplyPriceBox(*box, -1);
}

// Returning true keeps the key from the edit box. Drop discards it, Handled has already produced
// the new text, and Pass leaves it to normal editing.
bool TEntryBox::edtEntrustPrice1KeyPress(char key) {
  TPriceBox box{PriceText(), edtEntrustPrice->SelStart(), edtEntrustPrice->SelLength()};
  const auto r = SmartPriceKey(box, key, options_.EnableSmartPrice, mini_, smart_);
  switch (r.action) {
    case TPriceKeyAction::Drop:
      return true;
    case TPriceKeyAction::Handled:
      ApplyPriceBox(r.box, r.redFrom);
      // ApplyPriceBox muted the text signal, so the change step is run by hand.
      edtEntrustPrice1Change();
      return true;
    case TPriceKeyAction::Pass:
      break;
  }
  // Ordinary editing ends a right-to-left entry.
  smart_.position = 0;
  edtEntrustPrice->SetRedFrom(-1);
  return false;
}

// A limit without a callback is passed as 0. The replacement text is written with changing_ set,
// or it would call this handler again.
void TEntryBox::edtEntrustPrice1Change() {
  const double up = upLimit ? upLimit() : 0;
  const double down = downLimit ? downLimit() : 0;
  if (auto text = SmartPriceChange(PriceText(), up, down, options_.EnableSmartPrice)) {
    changing_ = true;
    edtEntrustPrice->setText(Q(*text));
    edtEntrustPrice->end(false);
    changing_ = false;
    edtEntrustPrice->SetRedFrom(-1);
  }
}

// On an invalid price it reports through status, leaves the text for the trader to correct and
// returns false. Otherwise the status is cleared and the text is written back only if the rules
// altered it, which spares the caret a needless move.
bool TEntryBox::edtEntrustPrice1Exit() {
  const auto r = SmartPriceExit(PriceText(), udEntrustPrice->Tag, SideText(), upLimit ? upLimit() : 0,
                                downLimit ? downLimit() : 0, options_.EnableSmartPrice);
  if (r.invalid) {
    if (status) status(0, "委托价格输入非法！");
    return false;
  }
  if (status) status(1, "");
  if (r.text != PriceText()) {
    changing_ = true;
    edtEntrustPrice->setText(Q(r.text));
    changing_ = false;
  }
  edtEntrustPrice->SetRedFrom(-1);
  return true;
}

void TEntryBox::udEntrustPriceClick(bool up) {
  const auto r = StepPrice(PriceText(), udEntrustPrice->Tag, up, style_.priceStep);
  if (r.invalid) {
    platform::ui::messageBox(edtEntrustPrice->window(), "委托价格输入非法！", mini_ ? "操作提示" : "错误信息",
                             mini_ ? platform::ui::MsgIcon::Warning : platform::ui::MsgIcon::Error);
  } else {
    changing_ = true;
    edtEntrustPrice->setText(Q(r.text));
    changing_ = false;
  }
  if (style_.focusPriceOnStep) edtEntrustPrice->setFocus();
  // Stepping has replaced the text, so the smart entry is armed again as if the box had just been
  // entered.
  edtEntrustPriceEnter();
}

void TEntryBox::udEntrustAmountClick(bool up) {
  const auto r = StepAmount(AmountText(), up, udEntrustAmount->Tag);
  if (r.invalid) {
    // The owner's own wording comes first, then the mini window's, then the general one.
    const std::string text = !style_.amountInvalidText.empty() ? style_.amountInvalidText
                             : mini_                           ? "委托手数输入非法！"
                                                               : "委托数量输入非法！";
    platform::ui::messageBox(edtEntrustAmount->window(), text, mini_ ? "操作提示" : "错误信息",
                             mini_ ? platform::ui::MsgIcon::Warning : platform::ui::MsgIcon::Error);
  } else {
    SetAmountText(r.text);
  }
  edtEntrustAmount->setFocus();
}

bool TEntryBox::edtEntrustPrice1KeyDown(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && options_.EnablePriceEnter) {
    // The exit rules run before the order is submitted, so that submitFromPrice reads the price as
    // they left it.
    edtEntrustPrice1Exit();
    if (submitFromPrice) submitFromPrice();
    return true;
  }
  // Reached only when Enter does not submit from the price box. In fixed-price mode an empty price
  // then keeps the focus where it is.
  if (enter && holdEnterInEmptyPrice && priceMode == 0 && platform::trimBlanks(PriceText()).empty())
    return true;
  return cbbEntrustCodeKeyDown(edtEntrustPrice, event);
}

// Returns true when the key is used up. The move rules take code by reference and set it to 0 once
// they have acted. Enter is offered to exactly one rule: upDown when UpDownTab is on or both
// options are off, leftRight when only LeftRightTab is on. With both off, Up in the quantity box
// steps it up, while in the code box it returns false and stays the combo box's own key.
bool TEntryBox::cbbEntrustCodeKeyDown(QWidget* control, QKeyEvent* event) {
  const bool isPrice = control == edtEntrustPrice;
  const bool isAmount = control == edtEntrustAmount;
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  auto step = [&](bool up) {
    if (isPrice) udEntrustPriceClick(up);
    if (isAmount) udEntrustAmountClick(up);
  };
  std::uint16_t code = platform::focusKeyCode(*event);
  if (code == 0) return false;  // not a key that moves or steps
  const auto shift = platform::focusShiftState(*event);
  platform::QtFocusMover mover(control);
  const TFocusKeyRule upDown = style_.upDownMove ? style_.upDownMove : &TToolKit::NextControlOnUpDown;
  const TFocusKeyRule leftRight =
      style_.leftRightMove ? style_.leftRightMove : &TToolKit::NextControlOnLeftRight;
  if (options_.UpDownTab) {
    upDown(mover, code, shift);
    if (code == 0) return true;
  } else if ((isPrice || isAmount) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    step(key == Qt::Key_Up);
    return true;
  }
  if (!options_.LeftRightTab) {
    if ((isPrice || isAmount) && (key == Qt::Key_Right || key == Qt::Key_Left)) {
      // Right counts as up and Left as down.
      step(key == Qt::Key_Right);
      return true;
    }
  } else if (!(enter && options_.UpDownTab)) {
    leftRight(mover, code, shift);
    if (code == 0) return true;
  }
  if (!options_.UpDownTab && !options_.LeftRightTab && enter) {
    upDown(mover, code, shift);
    if (code == 0) return true;
  }
  return false;
}

bool TEntryBox::cbbEntrustCodeKeyPress(QKeyEvent* event) {
  // The Enter character never reaches the code box.
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool TEntryBox::cbbEntrustBSKeyPress(QKeyEvent* event) {
  // A typed digit picks a side: 1, 4 and 7 buy; 2, 3, 5, 6, 8 and 9 sell.
  if (event->text().size() != 1 || !event->text().at(0).isDigit()) return false;
  const char d = static_cast<char>(event->text().at(0).unicode());
  // A 0 is swallowed without a choice. A digit for the side already shown changes nothing and runs
  // no handler.
  if (d != '0') cbbEntrustBS->setCurrentIndex(d == '1' || d == '4' || d == '7' ? 0 : 1);
  return true;
}

// Returns true for what is to be swallowed. Control characters such as Enter are not printable and
// pass, so that cbbEntrustCodeKeyDown can still move the focus.
bool TEntryBox::edtEntrustAmountKeyPress(QKeyEvent* event) {
  // Only digits and backspace are typed into the quantity box.
  return event->text().size() == 1 && event->key() != Qt::Key_Backspace && event->text().at(0).isPrint() &&
         !event->text().at(0).isDigit();
}

void TEntryBox::edtEntrustPriceMouseDown() {
  if (options_.EnableSmartPrice) edtEntrustPrice->SetRedFrom(-1);
}

void TEntryBox::edtEntrustPriceMouseUp() { edtEntrustPriceEnter(); }

void TEntryBox::cbbEntrustCodeEnter() {
  if (codeEnter) codeEnter();
}

// Returning true ends the event here; false lets the widget handle it as usual. Mouse and focus
// events are only observed.
bool TEntryBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      if (watched == lblEntrustKP) lblEntrustKPDblClick();
      if (watched == lblEntrustPrice) lblEntrustPriceDblClick();
      return false;
    case QEvent::MouseButtonRelease:
      if (watched == lblHedge) lblHedgeClick();
      return false;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      auto* w = qobject_cast<QWidget*>(watched);
      // Noted before the branches below can return, so that the release can be matched to it.
      // Auto-repeat is left out on both sides, so one long press counts once.
      if (w == cbbEntrustCode && !k->isAutoRepeat()) codeKeysDown_.insert(k->key());
      if (w == edtEntrustPrice) return edtEntrustPrice1KeyDown(k);
      if (w == cbbEntrustCode && cbbEntrustCodeKeyPress(k)) {
        // The result is ignored: Enter is swallowed whether or not the focus moved.
        cbbEntrustCodeKeyDown(w, k);
        return true;
      }
      if (w == cbbEntrustBS && cbbEntrustBSKeyPress(k)) return true;
      if (w == edtEntrustAmount && edtEntrustAmountKeyPress(k)) return true;
      return w != nullptr && cbbEntrustCodeKeyDown(w, k);
    }
    case QEvent::KeyRelease: {
      // Only a key typed into the code box: the release of a key pressed
      // elsewhere (Enter on 下单, whose refusal put the focus here) is none.
      auto* k = static_cast<QKeyEvent*>(event);
      if (watched != cbbEntrustCode || k->isAutoRepeat() || codeKeysDown_.erase(k->key()) == 0) return false;
      if (codeKeyUp) codeKeyUp();
      return false;
    }
    case QEvent::FocusIn:
      if (watched == cbbEntrustCode) {
        // A key pressed here may have been released in another control after the focus moved; its
        // entry would otherwise match a later release wrongly.
        codeKeysDown_.clear();
        cbbEntrustCodeEnter();
      }
      return false;
    case QEvent::FocusOut:
      // Opening a popup, such as the drop-down list, also takes the focus, but the trader has not
      // left the code box then.
      if (watched == cbbEntrustCode && codeExit &&
          static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        codeExit();
      return false;
    default:
      return false;
  }
}

}  // namespace fxdesk
