#pragma once
// One-click keys on the numeric pad set in either edition's order-entry
// settings dialog as a trader sets them: Numpad 1 into 卖价买进, a click into
// 买价卖出 and Numpad 3, which the window system lets go as Page Down. The box
// takes the key pressed, and keeps it when a Tab that moved the focus into it
// is let go there; OK stores both keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <string>

#include "platform/core/IniFile.h"
#include "platform/ui/MessageBoxes.h"

namespace fxtest {

// A keypad key as a window system may report it when Num Lock changes
// between the press and the release (an X server does under a key sender
// that switches Num Lock for the key): pressed as the digit, let go as the
// key's other meaning (3 and Page Down), one physical key (scan code).
inline void PressDigitLetGoAs(QWidget* box, Qt::Key digit, Qt::Key other, quint32 scanCode) {
  QKeyEvent down(QEvent::KeyPress, digit, Qt::KeypadModifier, scanCode, 0, 0,
                 QString(QChar(u'0' + (digit - Qt::Key_0))));
  QApplication::sendEvent(box, &down);
  QKeyEvent up(QEvent::KeyRelease, other, Qt::KeypadModifier, scanCode, 0, 0, QString());
  QApplication::sendEvent(box, &up);
}

// The dialog, opened on its settings file `ini`, gets the keys; no box is
// shown.
template <class TDialog>
void ExpectNumpadKeysInTheOneClickBoxes(TDialog& form, const platform::ui::ScriptedPresenter& boxes,
                                        const std::string& ini) {
  form.show();
  form.pgc1->setCurrentWidget(form.tsQuickEntrust);
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  QTest::mouseClick(form.edtQuickSBuy, Qt::LeftButton);
  QTest::keyClick(form.edtQuickSBuy, Qt::Key_1, Qt::KeypadModifier);
  QTest::mouseClick(form.edtQuickBSell, Qt::LeftButton);
  PressDigitLetGoAs(form.edtQuickBSell, Qt::Key_3, Qt::Key_PageDown, 89);
  EXPECT_EQ(form.edtQuickSBuy->text(), "Numpad 1");
  EXPECT_EQ(form.edtQuickBSell->text(), "Numpad 3");
  // Back in 买价买进, the trader Tabs on into 买价卖出: the Tab is let go
  // there, and is no key for it.
  QTest::mouseClick(form.edtQuickBBuy, Qt::LeftButton);
  QKeyEvent tabDown(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, 23, 0, 0, QStringLiteral("\t"));
  QApplication::sendEvent(form.edtQuickBBuy, &tabDown);
  ASSERT_TRUE(form.edtQuickBSell->hasFocus());
  QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, 23, 0, 0, QStringLiteral("\t"));
  QApplication::sendEvent(form.edtQuickBSell, &tabUp);
  EXPECT_EQ(form.edtQuickBSell->text(), "Numpad 3");
  EXPECT_EQ(boxes.count(), 0u);
  form.btnOkClick();
  const platform::IniFile saved(ini);
  EXPECT_EQ(saved.readString("HotKey", "SB", "<none>"), "Numpad 1");
  EXPECT_EQ(saved.readString("HotKey", "BS", "<none>"), "Numpad 3");
}

}  // namespace fxtest
