// The lock window's price up-down and arrow keys: the step from the contract
// check's tag, an empty price starting at one step, no price below 0, the
// contract's format afterwards, and a price that is no number refused.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "platform/ui/MessageBoxes.h"
#include "support/QtTestApp.h"

namespace fxdesk {
namespace {

// One key press or button click on a given price, and the text expected in the box afterwards.
struct StepCase {
  const char* price;
  int stepTag;  // thousandths
  Qt::Key key;  // Qt::Key_unknown: the up-down's buttons (up)
  const char* after;
};

class LockHoldPriceTest : public ::testing::TestWithParam<StepCase> {
 protected:
  // Must stay declared before scope_, which is constructed on it and, in reverse order, destroyed
  // first.
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter scope_{boxes_};
};

// A tag of 1000 is a step of 1, so 3200 becomes "3201.0", and 200 is 0.2, so Down gives "3199.8".
// From 0.1 the same step would reach -0.1 and stops at "0.0". No message box may appear on the
// way.
TEST_P(LockHoldPriceTest, StepsThePriceInTheContractsFormat) {
  const StepCase c = GetParam();
  TfrmLockHold dlg({});
  dlg.FPriceFormat = "%.1f";
  static_cast<IEntryDialog&>(dlg).SetPriceStepTag(c.stepTag);
  dlg.edtEntrustPrice->setText(QString::fromUtf8(c.price));
  if (c.key == Qt::Key_unknown)
    QTest::mouseClick(dlg.udEntrustPrice->upButton(), Qt::LeftButton);
  else
    QTest::keyClick(dlg.edtEntrustPrice, c.key);
  EXPECT_EQ(dlg.edtEntrustPrice->text().toStdString(), c.after);
  EXPECT_EQ(boxes_.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, LockHoldPriceTest,
                         ::testing::Values(StepCase{"3200", 1000, Qt::Key_Up, "3201.0"},
                                           StepCase{"3200", 1000, Qt::Key_Right, "3201.0"},
                                           StepCase{"3200", 200, Qt::Key_Down, "3199.8"},
                                           StepCase{"3200", 200, Qt::Key_Left, "3199.8"},
                                           StepCase{"3200", 5000, Qt::Key_unknown, "3205.0"},
                                           StepCase{"", 200, Qt::Key_Up, "0.2"},
                                           StepCase{"0.1", 200, Qt::Key_Down, "0.0"},
                                           StepCase{"0", 200, Qt::Key_Down, "0.0"}));

TEST(LockHoldPrice, ANonNumberIsRefusedAndOtherCharactersAreDropped) {
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scope{boxes};
  TfrmLockHold dlg({});
  dlg.udEntrustPrice->Tag = 1000;
  // setText places the letter directly, without the key handling that drops it when typed. This is
  // how the step comes to meet a text that is no number.
  dlg.edtEntrustPrice->setText("32a");
  QTest::keyClick(dlg.edtEntrustPrice, Qt::Key_Up);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "委托价格输入非法！");
  EXPECT_EQ(boxes.last().caption, "错误信息");
  // The refused text stays for the user to correct.
  EXPECT_EQ(dlg.edtEntrustPrice->text(), "32a");

  dlg.edtEntrustPrice->clear();
  // Typed key by key: x and the minus sign are dropped, digits and the point are kept.
  QTest::keyClicks(dlg.edtEntrustPrice, "3x2.5-");
  EXPECT_EQ(dlg.edtEntrustPrice->text(), "32.5");
}

}  // namespace
}  // namespace fxdesk
