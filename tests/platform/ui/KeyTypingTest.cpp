// Keys a trader works the windows with alone: Enter on a focused button of a
// main window presses it (a dialog keeps its default button), and digits
// typed into a date box write the part of the date they are typed into.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <string>

#include "platform/ui/ButtonEnterKey.h"
#include "platform/ui/DateTyping.h"
#include "support/QtTestApp.h"
#include "support/TraderHands.h"

namespace {

// A main window with two buttons in a panel of its own, each counting its
// clicks.
struct Window {
  QMainWindow main;
  QWidget* panel = new QWidget(&main);
  QPushButton* first = new QPushButton(QStringLiteral("下单"), panel);
  QPushButton* second = new QPushButton(QStringLiteral("撤单"), panel);
  int firstClicks = 0;
  int secondClicks = 0;
  Window() {
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(first);
    layout->addWidget(second);
    main.setCentralWidget(panel);
    QObject::connect(first, &QPushButton::clicked, [this] { ++firstClicks; });
    QObject::connect(second, &QPushButton::clicked, [this] { ++secondClicks; });
    main.show();
    fxtest::ActivateWindow(main);
  }
};

TEST(ButtonEnterKey, EnterOnAFocusedButtonOfTheWindowPressesIt) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
  } cases[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, 1},
      {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
      {"Space, as ever", Qt::Key_Space, Qt::NoModifier, 1},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 0},
      {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, 0},
      {"a letter", Qt::Key_A, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    platform::ui::pressButtonsOnEnter(w.main);
    platform::ui::pressButtonsOnEnter(w.main);  // served once however often asked
    w.second->setFocus();
    ASSERT_TRUE(w.second->hasFocus());
    QTest::keyClick(w.second, c.key, c.modifiers);
    EXPECT_EQ(w.secondClicks, c.clicks);
    EXPECT_EQ(w.firstClicks, 0) << "only the focused button";
  }
}

// Without the service Enter does nothing on a button of a main window: the
// trader's order would stay unsent.
TEST(ButtonEnterKey, WithoutItEnterOnAButtonOfAMainWindowPressesNothing) {
  Window w;
  w.first->setFocus();
  QTest::keyClick(w.first, Qt::Key_Return);
  EXPECT_EQ(w.firstClicks, 0);
}

// A disabled button stays unpressed; a dialog, a window of its own, keeps
// Qt's rule: Enter presses its default button, wherever the focus is.
TEST(ButtonEnterKey, ADisabledButtonAndADialogsButtonsKeepTheirOwnRules) {
  Window w;
  platform::ui::pressButtonsOnEnter(w.main);
  w.first->setFocus();
  w.first->setEnabled(false);
  QTest::keyClick(w.main.focusWidget() ? w.main.focusWidget() : &w.main, Qt::Key_Return);
  EXPECT_EQ(w.firstClicks, 0);

  QDialog dialog(&w.main);
  auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
  auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(ok);
  layout->addWidget(cancel);
  ok->setDefault(true);
  int okClicks = 0;
  int cancelClicks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
  QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
  dialog.show();
  fxtest::ActivateWindow(dialog);
  auto* edit = new QLineEdit(&dialog);
  layout->addWidget(edit);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(okClicks, 1) << "the default button";
  EXPECT_EQ(cancelClicks, 0);
}

// A date box as the history window has it, the date set.
struct DateBox {
  QWidget window;
  QDateEdit* edit = new QDateEdit(&window);
  explicit DateBox(QDate date) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setMinimumWidth(110);
    edit->resize(140, edit->sizeHint().height());
    platform::ui::typeDatesIntoParts(*edit);
    edit->setDate(date);
    window.show();
    fxtest::ActivateWindow(window);
  }
  // A click on the text just after its character at.
  void ClickAfter(int at) {
    QLineEdit* text = edit->findChild<QLineEdit*>();
    const QFontMetrics metrics(text->font());
    // The text's left margin, then the characters before the click.
    const int x = text->rect().left() + 4 + metrics.horizontalAdvance(text->text().left(at)) - 1;
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
  }
};

// The trader clicks into a part of the date and types: the digits replace
// that part (a leading 0 included), and go on into the next part once it
// is whole; the arrow keys still step the part.
TEST(DateTyping, DigitsTypedAfterAClickWriteThePartClickedInto) {
  struct Case {
    int clickAfter;  // characters of "2026-12-16" before the click
    const char* typed;
    QDate date;
  } cases[] = {
      {10, "09", QDate(2026, 12, 9)},       // the day, at its end
      {9, "09", QDate(2026, 12, 9)},        // inside the day
      {9, "9", QDate(2026, 12, 9)},         // one digit that cannot go on
      {10, "28", QDate(2026, 12, 28)},      //
      {6, "11", QDate(2026, 11, 16)},       // the month
      {6, "3", QDate(2026, 3, 16)},         //
      {6, "0105", QDate(2026, 1, 5)},       // month, then on into the day
      {2, "20251109", QDate(2025, 11, 9)},  // the whole date from its year on
      {2, "2025", QDate(2025, 12, 16)},     //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clickAfter) + " " + c.typed);
    DateBox box(QDate(2026, 12, 16));
    box.ClickAfter(c.clickAfter);
    QTest::keyClicks(box.edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(box.edit->date(), c.date) << box.edit->text().toStdString();
  }
  DateBox box(QDate(2026, 12, 16));
  box.ClickAfter(10);
  QTest::keyClick(box.edit, Qt::Key_Up);
  EXPECT_EQ(box.edit->date(), QDate(2026, 12, 17));
  QTest::keyClicks(box.edit, QStringLiteral("05"));
  EXPECT_EQ(box.edit->date(), QDate(2026, 12, 5)) << "an arrow key starts the part afresh";
}

}  // namespace
