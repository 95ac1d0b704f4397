#include "platform/ui/ButtonEnterKey.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace platform::ui {

namespace {

// An event filter of the application sees every key press before its
// widget does, whichever panel the button sits in.
class ButtonEnterKey : public QObject {
 public:
  explicit ButtonEnterKey(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QString::fromLatin1(kName));
    QCoreApplication::instance()->installEventFilter(this);
  }

  static constexpr const char* kName = "ButtonEnterKey";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button == nullptr || button->window() != &window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (!button->isEnabled() || !button->isVisible()) return false;
    // A held key presses once, as a held Space does.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }

 private:
  QWidget& window_;
};

}  // namespace

void pressButtonsOnEnter(QWidget& window) {
  if (window.findChild<QObject*>(QString::fromLatin1(ButtonEnterKey::kName), Qt::FindDirectChildrenOnly))
    return;
  new ButtonEnterKey(window);
}

}  // namespace platform::ui
