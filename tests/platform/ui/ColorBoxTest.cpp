// The colour lists of the settings dialogs: users see colour names, the files
// keep colour texts.

#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/ui/ColorBox.h"
#include "support/QtTestApp.h"

using namespace platform::ui;

namespace {

TEST(ColorBox, ShowsColourNamesAndKeepsTheFilesTexts) {
  struct Case {
    const char* text;
    const char* shown;
    const char* kept;
  };
  for (const Case& c : {
           Case{"clRed", "红色", "clRed"},
           Case{"clred", "红色", "clRed"},
           Case{"$000000FF", "红色", "clRed"},
           Case{"clBlack", "黑色", "clBlack"},
           Case{"clAqua", "水绿色", "clAqua"},
           // Colours beyond the sixteen keep their own text.
           Case{"clMoneyGreen", "clMoneyGreen", "clMoneyGreen"},
           Case{"$00123456", "$00123456", "$00123456"},
           // No colour: the fallback.
           Case{"nonsense", "绿色", "clGreen"},
           Case{"", "绿色", "clGreen"},
       }) {
    SCOPED_TRACE(c.text);
    QComboBox box;
    fillColorBox(box);
    selectColorText(box, c.text, "clGreen");
    EXPECT_EQ(box.currentText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(colorBoxText(box), c.kept);
    // A user's pick of a listed colour is kept by its file name.
    box.setCurrentText(QString::fromUtf8("紫红色"));
    EXPECT_EQ(colorBoxText(box), "clFuchsia");
  }
  // A colour of its own is listed once however often it is chosen.
  QComboBox box;
  fillColorBox(box);
  selectColorText(box, "$00123456", "clBlack");
  selectColorText(box, "$00123456", "clBlack");
  EXPECT_EQ(box.count(), 17);
}

}  // namespace
