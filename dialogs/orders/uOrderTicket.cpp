/*
 * Builds a fixed-size order dialog and controls what can be typed into its price and amount boxes.
 * Key presses reach eventFilter before the boxes do, the price is rewritten in the contract's
 * format when its editing ends, and OK closes the dialog only once the derived class's CheckInput
 * returns true. A derived check can hand its result to Report, which shows the message and places
 * the focus.
 */
#include "dialogs/orders/uOrderTicket.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/orders/uSmartPrice.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

bool TicketAcceptsKey(int key, const QString& text, bool point) {
  // Tested before the text, because keys such as Backspace, Enter and Escape carry a control
  // character that the digit test would drop.
  if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
      key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Delete || key == Qt::Key_Home ||
      key == Qt::Key_End || key == Qt::Key_Escape)
    return true;
  // Shift, the function keys and the like bring no text and pass.
  if (text.isEmpty()) return true;
  for (QChar c : text)
    if (!c.isDigit() && !(point && c == u'.')) return false;
  return true;
}

// Ctrl+C and its kind can carry a control character as text, so eventFilter asks this before the
// digit test.
bool TicketEditingShortcut(const QKeyEvent& key) {
  for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                      QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
    if (key.matches(k)) return true;
  return false;
}

std::string PriceOnExit(std::string_view priceFormat, const std::string& price) {
  if (priceFormat.empty() || price.empty()) return price;
  // With "%10.3f", 12.5 becomes "12.500"; FormatPrice trims the padding.
  return FormatPrice(priceFormat, ReadNumber(price).value_or(0));
}

TOrderTicket::TOrderTicket(const QString& title, const Captions& captions, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  setFixedSize(382, 200);
  QFont bold = font();
  bold.setPixelSize(16);
  bold.setBold(true);
  const char* texts[] = {captions.code, captions.side, captions.openClose, captions.price, captions.amount};
  QLineEdit** edits[] = {&edtEntrustCode, &edtEntrustBS, &edtEntrustKP, &edtEntrustPrice, &edtEntrustAmount};
  // Both arrays are in row order, so one index ties a caption to the member it fills. Row i starts
  // at 10 + i * 30: price (3) at 100, amount (4) at 130. Rows 0 to 2 are read-only.
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(q(texts[i]), this);
    label->setGeometry(12, 10 + i * 30, 120, 24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    *edits[i] = new QLineEdit(this);
    (*edits[i])->setGeometry(138, 10 + i * 30, 150, 26);
    (*edits[i])->setFont(bold);
    (*edits[i])->setReadOnly(i < 3);
  }
  edtEntrustPrice->installEventFilter(this);
  edtEntrustAmount->installEventFilter(this);
  chkHedge = new QCheckBox(QStringLiteral("套保"), this);
  chkHedge->setGeometry(300, 10, 70, 24);
  chkHedge->setEnabled(false);
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  btnOK->setGeometry(300, 110, 72, 28);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setGeometry(300, 146, 72, 28);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edtEntrustPrice, &QLineEdit::editingFinished, this, [this] { edtEntrustPriceExit(); });
}

std::string TOrderTicket::PriceText() const {
  return platform::trimBlanks(edtEntrustPrice->text().toStdString());
}
std::string TOrderTicket::AmountText() const {
  return platform::trimBlanks(edtEntrustAmount->text().toStdString());
}
bool TOrderTicket::Hedge() const { return chkHedge->isChecked(); }

void TOrderTicket::SetPriceText(std::string_view text) { edtEntrustPrice->setText(q(text)); }

void TOrderTicket::SetLimits(double upper, double lower) {
  FUpLimit = upper;
  FDownLimit = lower;
  FLimitsKnown = true;
}

void TOrderTicket::ShowTradingCode(std::string_view code, const char* caption) {
  // Created once; later calls only replace the text.
  if (edtFuturesAccount == nullptr) {
    // A row below the last one; the dialog grows by a row.
    const int top = height() - 40;
    // On the first call the height is 200, so the row lands at 160, one step below amount at 130,
    // and the dialog grows to 230.
    auto* label = new QLabel(q(caption), this);
    label->setGeometry(12, top, 120, 24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtFuturesAccount = new QLineEdit(this);
    edtFuturesAccount->setObjectName(QStringLiteral("edtFuturesAccount"));
    edtFuturesAccount->setGeometry(138, top, 150, 26);
    edtFuturesAccount->setReadOnly(true);
    edtFuturesAccount->setFocusPolicy(Qt::NoFocus);
    // A child added to a dialog already on screen stays hidden until shown.
    label->show();
    edtFuturesAccount->show();
    setFixedSize(width(), height() + 30);
  }
  edtFuturesAccount->setText(q(code));
}

void TOrderTicket::SetSide(int tag) {
  sideTag_ = tag;
  edtEntrustBS->setText(tag == 1 ? QStringLiteral("买入") : QStringLiteral("卖出"));
  // Buying in maroon, selling in green.
  const QString colour = tag == 1 ? QStringLiteral("#800000") : QStringLiteral("#008000");
  for (QLineEdit* e : {edtEntrustCode, edtEntrustBS, edtEntrustKP, edtEntrustPrice, edtEntrustAmount})
    e->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

bool TOrderTicket::Report(const TActionCheck& check) {
  if (check.ok) return true;
  platform::ui::messageBox(this, check.message, check.caption,
                           check.error ? platform::ui::MsgIcon::Error : platform::ui::MsgIcon::Warning);
  // Set after the box has returned, so the trader lands in the field to correct; None leaves the
  // focus alone.
  if (check.focus == TActionField::Price) edtEntrustPrice->setFocus();
  if (check.focus == TActionField::Amount) edtEntrustAmount->setFocus();
  return false;
}

void TOrderTicket::btnOKClick() {
  if (CheckInput()) accept();
}

void TOrderTicket::edtEntrustPriceExit() {
  const std::string price = PriceText();
  // setText does not raise editingFinished, so this does not call itself again.
  if (!FPriceFormat.empty() && !price.empty()) edtEntrustPrice->setText(q(PriceOnExit(FPriceFormat, price)));
}

bool TOrderTicket::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == edtEntrustPrice || watched == edtEntrustAmount)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter moves to OK instead of confirming at once; leaving the price box ends its editing, so
    // the price is reformatted before CheckInput can read it. A second Enter then presses OK.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      btnOK->setFocus();
      return true;
    }
    if (TicketEditingShortcut(*key)) return false;
    if (!TicketAcceptsKey(key->key(), key->text(), watched == edtEntrustPrice)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace fxdesk
