#include "platform/ui/DateTyping.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform::ui {

namespace {

class DateTyping : public QObject {
 public:
  explicit DateTyping(QDateTimeEdit& edit) : QObject(&edit), edit_(edit) {
    edit.installEventFilter(this);
    // A click lands on the text inside the box.
    if (QLineEdit* text = Text()) text->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &edit_) {
      if (event->type() == QEvent::MouseButtonPress) typing_ = false;
      return false;
    }
    switch (event->type()) {
      case QEvent::KeyPress:
        return KeyPress(*static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::MouseButtonPress:
        typing_ = false;
        return false;
      default:
        return false;
    }
  }

 private:
  // The box's own text editor; Qt lays it inside and sends it the keys.
  QLineEdit* Text() const { return edit_.findChild<QLineEdit*>(); }

  bool KeyPress(QKeyEvent& key) {
    QLineEdit* text = Text();
    const bool digit = key.text().size() == 1 && key.text().at(0).isDigit();
    if (text == nullptr || !digit || edit_.isReadOnly()) {
      typing_ = false;
      return false;
    }
    const QDateTimeEdit::Section part = edit_.currentSection();
    // Going on in the part the last digit went into, from where it left the
    // cursor; anything else starts the part afresh.
    const bool goingOn = typing_ && part == typedPart_ && text->cursorPosition() == typedTo_;
    if (!goingOn && !text->hasSelectedText() && part != QDateTimeEdit::NoSection)
      edit_.setSelectedSection(part);
    // The box takes the digit now, so that where it left the cursor is known.
    static_cast<QObject&>(edit_).event(&key);
    typing_ = true;
    typedPart_ = edit_.currentSection();
    typedTo_ = text->cursorPosition();
    return true;
  }

  QDateTimeEdit& edit_;
  bool typing_ = false;
  QDateTimeEdit::Section typedPart_ = QDateTimeEdit::NoSection;
  int typedTo_ = -1;
};

}  // namespace

void typeDatesIntoParts(QDateTimeEdit& edit) { new DateTyping(edit); }

}  // namespace platform::ui
