#include "dialogs/login/uSelfComponent.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>

#include "platform/core/Secret.h"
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
  // Room for the longest password at once: no grown buffer leaves a copy.
  value_.reserve(static_cast<std::size_t>(maxValue_));
}

TPasswordEdit::~TPasswordEdit() { platform::wipeString(value_); }

void TPasswordEdit::SetMaxValueLength(int length) {
  maxValue_ = length;
  setMaxLength(length);
  // A longer limit takes its room now, before any character is typed into
  // it; a shorter one cuts the value, whose dropped bytes are overwritten.
  if (static_cast<int>(value_.size()) > length) {
    platform::wipeBytes(value_.data() + length, value_.size() - static_cast<std::size_t>(length));
    value_.resize(static_cast<std::size_t>(length));
  }
  if (value_.capacity() < static_cast<std::size_t>(length)) {
    std::string room;
    room.reserve(static_cast<std::size_t>(length));
    room = value_;
    platform::wipeString(value_);
    value_.swap(room);
  }
}

bool TPasswordEdit::AppendChar(char c) {
  if (static_cast<int>(value_.size()) >= maxValue_) return false;
  value_.push_back(c);
  return true;
}

void TPasswordEdit::DeleteLastChar() {
  if (!value_.empty()) value_.pop_back();
}

void TPasswordEdit::Erase(std::size_t from, std::size_t count) {
  from = std::min(from, value_.size());
  count = std::min(count, value_.size() - from);
  if (count == 0) return;
  const std::size_t size = value_.size();
  std::copy(value_.begin() + static_cast<std::ptrdiff_t>(from + count), value_.end(),
            value_.begin() + static_cast<std::ptrdiff_t>(from));
  platform::wipeBytes(value_.data() + (size - count), count);
  value_.resize(size - count);
}

bool TPasswordEdit::InsertAtCaret(char c) {
  // The text holds one "*" a character, so its positions are Value's.
  std::size_t caret = std::min(static_cast<std::size_t>(std::max(cursorPosition(), 0)), value_.size());
  if (hasSelectedText()) {
    const auto start = static_cast<std::size_t>(std::max(selectionStart(), 0));
    Erase(start, static_cast<std::size_t>(selectionLength()));
    caret = std::min(start, value_.size());
  }
  const bool taken = static_cast<int>(value_.size()) < maxValue_;
  if (taken) value_.insert(caret++, 1, c);  // the room is reserved: no copy is left behind
  setText(QString(static_cast<int>(value_.size()), QLatin1Char('*')));
  setCursorPosition(static_cast<int>(caret));
  return taken;
}

int TPasswordEdit::DeleteBeforeCaret() {
  const int caret = std::min(std::max(cursorPosition(), 0), static_cast<int>(value_.size()));
  if (hasSelectedText()) {
    const int start = std::max(selectionStart(), 0);
    Erase(static_cast<std::size_t>(start), static_cast<std::size_t>(selectionLength()));
    return start;
  }
  if (caret == 0) return 0;
  Erase(static_cast<std::size_t>(caret - 1), 1);
  return caret - 1;
}

void TPasswordEdit::ClearValue() {
  platform::wipeString(value_);
  ShowMask();
}

void TPasswordEdit::ShowMask() {
  const QString mask(static_cast<int>(value_.size()), QLatin1Char('*'));
  // A password marked whole (Ctrl+A, or the Tab that brought the focus)
  // stays marked while the keys let go change nothing.
  if (!mask.isEmpty() && text() == mask && selectedText().size() == mask.size()) return;
  setText(mask);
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
  // Ctrl+A marks the whole password: the next character typed replaces it,
  // Backspace deletes it.
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    event->accept();
    return;
  }
  const QString text = event->text();
  // With Ctrl, Alt or Meta held a key is a command (Ctrl+V pastes), never a
  // character of the password.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    event->accept();
    return;
  }
  if (text.size() == 1) {
    const char16_t c = text.at(0).unicode();
    if (c >= 33 && c <= 125 && InsertAtCaret(static_cast<char>(c))) InjectDecoyKeys();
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
    if (key.key() == Qt::Key_Backspace) e->DeleteBeforeCaret();
    e->ShowMask();
    if (changed) changed();
  };
}

}  // namespace fxdesk
