#include "dialogs/login/uSelfComponent.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/ui/FocusMover.h"

namespace fxdesk {
namespace {

// nativeScanCode of the decoy key events: no keyboard sends it.
constexpr quint32 kDecoyMark = 0xDEC0Du;

bool IsDecoy(const QKeyEvent& e) { return e.nativeScanCode() == kDecoyMark; }

}  // namespace

TPasswordEdit::TPasswordEdit(QWidget* owner) : QLineEdit(owner), random_(std::random_device{}()) {
  resize(121, 20);
  // The text only ever holds "*" (one per character of Value), shown as is.
  setMaxLength(maxValue_);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setDragEnabled(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setVisible(true);
}

void TPasswordEdit::SetMaxValueLength(int length) {
  maxValue_ = length;
  setMaxLength(length);
  if (static_cast<int>(value_.size()) > length) value_.resize(static_cast<std::size_t>(length));
}

bool TPasswordEdit::AppendChar(char c) {
  if (static_cast<int>(value_.size()) >= maxValue_) return false;
  value_.push_back(c);
  return true;
}

void TPasswordEdit::DeleteLastChar() {
  if (!value_.empty()) value_.pop_back();
}

void TPasswordEdit::ClearValue() {
  value_.clear();
  ShowMask();
}

void TPasswordEdit::ShowMask() {
  setText(QString(static_cast<int>(value_.size()), QLatin1Char('*')));
  setCursorPosition(text().size());
}

void TPasswordEdit::InjectDecoyKeys() {
  const int count = std::uniform_int_distribution<int>(0, 8)(random_) + 4;
  pendingDecoys_ += count;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kDecoyAlphabet) - 2);
  for (int i = 0; i < count; ++i) {
    const char c = kDecoyAlphabet[pick(random_)];
    const int key = c;  // Qt::Key_0..9 and Key_A..Z are the characters' codes
    const QString text{QLatin1Char(c)};
    QCoreApplication::postEvent(this,
                                new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, kDecoyMark, 0, 0, text));
    QCoreApplication::postEvent(
        this, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, kDecoyMark, 0, 0, text));
  }
}

void TPasswordEdit::keyPressEvent(QKeyEvent* event) {
  if (IsDecoy(*event)) {
    if (pendingDecoys_ > 0) --pendingDecoys_;
    event->accept();
    return;
  }
  if (OnKeyDown && OnKeyDown(*event)) return;
  const QString text = event->text();
  // With Ctrl, Alt or Meta held a key is a command (Ctrl+V pastes), never a
  // character of the password.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    event->accept();
    return;
  }
  if (text.size() == 1) {
    const char16_t c = text.at(0).unicode();
    if (c >= 33 && c <= 125 && AppendChar(static_cast<char>(c))) InjectDecoyKeys();
    event->accept();  // no character ever reaches the edit's own text
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      QLineEdit::keyPressEvent(event);
      return;
    default:
      event->accept();  // Delete, paste and the like would change the text
  }
}

void TPasswordEdit::keyReleaseEvent(QKeyEvent* event) {
  if (OnKeyUp && !IsDecoy(*event)) OnKeyUp(*event);
  event->accept();
}

void TPasswordEdit::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

void TPasswordEdit::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }

void InstallMaskKeys(TPasswordEdit& edit, TFocusKeyRule rule, std::function<void()> changed) {
  TPasswordEdit* e = &edit;
  e->OnKeyDown = [e, rule](QKeyEvent& key) {
    platform::QtFocusMover mover(e);
    auto code = platform::focusKeyCode(key);
    if (code == 0 || rule == nullptr) return false;
    rule(mover, code, platform::focusShiftState(key));
    return true;
  };
  e->OnKeyUp = [e, changed = std::move(changed)](QKeyEvent& key) {
    if (key.key() == Qt::Key_Backspace) e->DeleteLastChar();
    e->ShowMask();
    if (changed) changed();
  };
}

}  // namespace fxdesk
