/*
 * Turns raw Qt key, focus and mouse events into calls on handlers that an owning form installs,
 * and builds the small controls placed around a price box. Events reach the line edit before the
 * form's handler, except typed characters, which the handler sees first and may consume. A handler
 * that is not installed is skipped, so the price box also works as a plain edit.
 */
#include "dialogs/orders/uEntryWidgets.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace fxdesk {

TPriceEdit::TPriceEdit(QWidget* parent) : QLineEdit(parent) {}

void TPriceEdit::SetRedFrom(int redFrom) {
  redFrom_ = redFrom;
  // The line edit paints pre-edit formats over its text: a format for the
  // red tail, none for plain text.
  QList<QInputMethodEvent::Attribute> attributes;
  // Qt counts the start of a text format from the cursor, not from the start of the text. With
  // "3512", the cursor at 4 and redFrom 2, the format starts at -2 and covers 2 characters. An
  // empty attribute list clears an earlier red tail.
  if (redFrom >= 0 && redFrom < text().size()) {
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, redFrom - cursorPosition(),
                                               static_cast<int>(text().size()) - redFrom, red);
  }
  QInputMethodEvent event(QString(), attributes);
  QCoreApplication::sendEvent(this, &event);
}

// Qt gives -1 as the selection start when nothing is selected, so the caret position stands in.
int TPriceEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
int TPriceEdit::SelLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }

void TPriceEdit::Select(int start, int length) {
  if (length <= 0)
    setCursorPosition(start);
  else
    setSelection(start, length);
}

void TPriceEdit::keyPressEvent(QKeyEvent* event) {
  const QString t = event->text();
  const bool modifiers = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
  // Ctrl and Alt combinations bypass the filter, so shortcuts such as copy and paste still reach
  // the line edit.
  if (onKeyChar && !modifiers) {
    char key = 0;
    if (event->key() == Qt::Key_Backspace)
      key = '\b';
    else if (t.size() == 1 && t.at(0).unicode() >= 0x20 && t.at(0).unicode() < 0x7f)
      key = static_cast<char>(t.at(0).unicode());
    else if (t.size() == 1 && t.at(0).isPrint())
      key = '\x01';  // any other printable character: the filter drops it
    // A key still 0 here, such as an arrow or Tab, goes to the line edit unfiltered.
    if (key != 0 && onKeyChar(key)) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

namespace {
// The box is entered and left when the focus moves between the form's
// controls. The window losing or regaining the activation (another window,
// a box, a popup) neither enters nor leaves it: the exit rule would clear
// the form's hint although the trader did nothing.
bool MovesBetweenControls(const QFocusEvent& event) {
  return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}
}  // namespace

void TPriceEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (onEnter && MovesBetweenControls(*event)) onEnter();
}

void TPriceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (onExit && MovesBetweenControls(*event)) onExit();
}

void TPriceEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (onMouseDown) onMouseDown();
}

void TPriceEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  // A drag that leaves text selected does not count as a click, so the handler cannot disturb the
  // selection.
  if (onMouseUp && !hasSelectedText()) onMouseUp();
}

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // Without focus on the arrows, a click leaves the focus in the price box and does not trigger
    // its exit handler. Auto-repeat makes a held arrow emit Clicked repeatedly.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { emit Clicked(true); });
  connect(down_, &QToolButton::clicked, this, [this] { emit Clicked(false); });
  resize(16, 22);
}

// The label is a child of the parent, not of the box, because it stands outside the box's area.
// Moving the box alone leaves it behind; PlaceAt moves both.
TInfoBox::TInfoBox(const QString& caption, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  label_->adjustSize();
}

void TInfoBox::PlaceAt(int left, int top, int width) {
  setGeometry(left, top, width, 21);
  // The label ends 2 pixels before the box: with left 100 and a label 40 wide it starts at 58.
  label_->move(left - label_->width() - 2, top + 3);
}

TInfoBox* NewInfoBox(const char* name, const char* caption, QWidget* parent) {
  auto* box = new TInfoBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

void NewLimitBoxes(QWidget* parent, TInfoBox*& lbledtDownLimit, TInfoBox*& lbledtUpLimit) {
  lbledtDownLimit = NewInfoBox("lbledtDownLimit", "跌停价", parent);
  lbledtUpLimit = NewInfoBox("lbledtUpLimit", "涨停价", parent);
  lbledtDownLimit->setStyleSheet(QStringLiteral("color: green;"));
  lbledtUpLimit->setStyleSheet(QStringLiteral("color: red;"));
}

}  // namespace fxdesk
