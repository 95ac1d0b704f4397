// The entry box's reading for the order checks and its order button guard,
// which both editions' entries and the mini window use.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWidget>
#include <stdexcept>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"

namespace fxdesk {
namespace {

class EntryBoxTest : public testing::Test {
 protected:
  QWidget panel_;
  TEntryOptions options_;
  TEntryBox box_{&panel_, &panel_, options_, false};

  // Selects an item without the box's change handling, as the hints stood.
  static void Select(QComboBox* combo, int index) {
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
  }
};

TEST_F(EntryBoxTest, InputHoldsWhatTheBoxesShow) {
  box_.SetCodeText("ag2406");
  box_.codeHint = "F3";
  Select(box_.cbbEntrustBS, 1);
  Select(box_.cbbEntrustKP, 1);
  box_.SetPriceText("5000");
  box_.SetAmountText("3");
  box_.chkHedge->setChecked(true);

  const TEntryInput in = box_.Input();
  EXPECT_EQ(in.code, "ag2406");
  EXPECT_EQ(in.codeHint, "F3");
  EXPECT_EQ(in.sideText, kSideSellItem);
  EXPECT_EQ(in.openCloseIndex, 1);
  EXPECT_EQ(in.openCloseText, kCloseItem);
  EXPECT_EQ(in.price, "5000");
  EXPECT_EQ(in.amount, "3");
  EXPECT_TRUE(in.hedge);
  // What the entry adds itself stays empty.
  EXPECT_TRUE(in.billFlag.empty());
  EXPECT_TRUE(in.token.empty());
}

TEST_F(EntryBoxTest, HintsFollowTheTextsAndKeepWhenAnItemNamesNone) {
  box_.sideHint = "1";
  box_.openCloseHint = "1";
  Select(box_.cbbEntrustBS, 1);
  Select(box_.cbbEntrustKP, 1);
  box_.TakeHints();
  EXPECT_EQ(box_.sideHint, "2");
  EXPECT_EQ(box_.openCloseHint, "2");

  box_.AddOpenCloseItem("x");
  Select(box_.cbbEntrustKP, box_.cbbEntrustKP->count() - 1);
  box_.TakeHints();
  EXPECT_EQ(box_.openCloseHint, "2");
}

TEST_F(EntryBoxTest, OrderButtonIsOffWhileSubmittingAndOnAfterwardsEvenOnAThrow) {
  bool offMeanwhile = false;
  EXPECT_FALSE(box_.WithEntrustButtonOff([&] {
    offMeanwhile = !box_.btnEntrust->isEnabled();
    return false;
  }));
  EXPECT_TRUE(offMeanwhile);
  EXPECT_TRUE(box_.btnEntrust->isEnabled());

  EXPECT_TRUE(box_.WithEntrustButtonOff([] { return true; }));
  EXPECT_THROW(box_.WithEntrustButtonOff([]() -> bool { throw std::runtime_error("link gone"); }),
               std::runtime_error);
  EXPECT_TRUE(box_.btnEntrust->isEnabled());
}

// 开平 turned back on with a double click on its label takes the look of the
// side box beside it: the window colour, or the grey of one-click mode,
// whichever look the automatic grey had covered.
TEST_F(EntryBoxTest, OpenCloseTurnedBackOnLooksLikeTheSideBox) {
  QComboBox* kp = box_.cbbEntrustKP;
  const QColor grey = box_.cbbEntrustBS->palette().color(QPalette::Button);
  for (const bool oneClick : {false, true}) {
    SCOPED_TRACE(oneClick);
    box_.lblEntrustKPDblClick();
    ASSERT_FALSE(kp->isEnabled());
    // One-click mode greys every box; when it ends only the enabled ones
    // take the window colour again.
    QPalette kpLook = kp->palette();
    kpLook.setColor(QPalette::Base, grey);
    kp->setPalette(kpLook);
    QPalette sideLook = box_.cbbEntrustBS->palette();
    sideLook.setColor(QPalette::Base, oneClick ? grey : QColor(Qt::white));
    box_.cbbEntrustBS->setPalette(sideLook);
    box_.lblEntrustKPDblClick();
    ASSERT_TRUE(kp->isEnabled());
    EXPECT_EQ(kp->palette().color(QPalette::Base), oneClick ? grey : QColor(Qt::white));
  }
}

TEST(EntryWidgetsTest, LimitBoxesAreNamedCaptionedAndColoured) {
  QWidget panel;
  TInfoBox* down = nullptr;
  TInfoBox* up = nullptr;
  NewLimitBoxes(&panel, down, up);
  ASSERT_NE(down, nullptr);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(down->objectName(), "lbledtDownLimit");
  EXPECT_EQ(up->objectName(), "lbledtUpLimit");
  EXPECT_EQ(down->Label()->text(), QString::fromUtf8("跌停价"));
  EXPECT_EQ(up->Label()->text(), QString::fromUtf8("涨停价"));
  EXPECT_TRUE(down->styleSheet().contains("green"));
  EXPECT_TRUE(up->styleSheet().contains("red"));
}

}  // namespace
}  // namespace fxdesk
