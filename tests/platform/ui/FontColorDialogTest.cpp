// The appearance settings' font dialog: a font with its colour.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDialog>

#include "platform/ui/FontColorDialog.h"
#include "platform/ui/ModalDialogs.h"
#include "support/QtTestApp.h"

using namespace platform::ui;

namespace {

TEST(FontColorDialog, OffersTheColourPassedInAndReturnsTheChoiceOnOk) {
  ScriptedModalRunner modals;
  ScopedModalRunner install{modals};
  // A family the machine may lack comes back unchanged when only the
  // colour is chosen.
  QFont font(QStringLiteral("NoSuchFamily"));
  font.setPointSize(13);
  font.setBold(true);
  struct Case {
    QColor in;
    QString shown;  // the entry chosen when the dialog opens
    const char* pick;
    QColor out;
  };
  for (const Case& c :
       {Case{QColor(128, 0, 0), QString::fromUtf8("褐红色"), "蓝色", QColor(0, 0, 255)},
        Case{QColor(0x12, 0x34, 0x56), QStringLiteral("#123456"), nullptr, QColor(0x12, 0x34, 0x56)}}) {
    QString shown;
    modals.answerWith([&](QDialog& d) {
      auto& dialog = dynamic_cast<FontColorDialog&>(d);
      shown = dialog.colorBox()->currentText();
      if (c.pick) dialog.colorBox()->setCurrentIndex(dialog.colorBox()->findText(QString::fromUtf8(c.pick)));
      return static_cast<int>(QDialog::Accepted);
    });
    QFont f = font;
    QColor color = c.in;
    ASSERT_TRUE(pickFontAndColor(nullptr, f, color));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(color, c.out);
    EXPECT_EQ(f, font);
  }

  // A font chosen in the list comes back; Cancel changes nothing.
  modals.answerWith([](QDialog& d) {
    auto& dialog = dynamic_cast<FontColorDialog&>(d);
    QFont chosen = dialog.fontPicker()->currentFont();
    chosen.setPointSize(20);
    dialog.fontPicker()->setCurrentFont(chosen);
    return static_cast<int>(QDialog::Accepted);
  });
  QFont f = font;
  QColor color(Qt::red);
  ASSERT_TRUE(pickFontAndColor(nullptr, f, color));
  EXPECT_EQ(f.pointSize(), 20);
  modals.answer(QDialog::Rejected);
  QFont kept = f;
  QColor keptColor = Qt::green;
  EXPECT_FALSE(pickFontAndColor(nullptr, kept, keptColor));
  EXPECT_EQ(kept, f);
  EXPECT_EQ(keptColor, QColor(Qt::green));
}

}  // namespace
