// The VIP entry's layout by the account's ZiZizuv.ini: the fields in the
// chosen order with the first one focused, the trading code under the code,
// the hedge label clear of its box, and the block and the strip.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <memory>

#include "dialogs/orders/uEntryWidgets.h"
#include "platform/core/IniFile.h"
#include "platform/ui/AlignLayout.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"

namespace vip {
namespace {

class VipEntryLayout : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 600);
    // The window's docked panels, as the main window builds them.
    using platform::ui::Align;
    using platform::ui::newPanel;
    new platform::ui::AlignLayout(window_.get());
    panels_.pnlPrice = newPanel(window_.get(), "pnlPrice", Align::Top, 200);
    panels_.pnlEntrustHorizontal = newPanel(window_.get(), "pnlEntrustHorizontal", Align::Top, 0);
    panels_.pnlCenter = newPanel(window_.get(), "pnlCenter", Align::Client);
    panels_.pnlEntrust = newPanel(panels_.pnlCenter, "pnlEntrust", Align::Left, 181);
    panels_.pnlLevelPrice = newPanel(panels_.pnlCenter, "pnlLevelPrice", Align::Left, 175);
    panels_.setExtent = [this](QWidget* panel, int extent) { extents_[panel] = extent; };
    // The order entry whose controls the layout places, as the main window
    // makes it.
    orderEntry_ = std::make_unique<TOrderEntry>(services_, panels_.pnlEntrust);
    entry_ = std::make_unique<TEntryPanel>(panels_, *orderEntry_);
  }
  void TearDown() override {
    entry_.reset();
    orderEntry_.reset();
    window_.reset();
    TempDirTest::TearDown();
  }
  // The account's settings as the order-entry settings dialog writes them,
  // then the layout as the main window applies it.
  void Apply(const char* style, const char* order) {
    platform::IniFile ini(dir_ / "ZiZizuv.ini");
    ini.writeString("EntrustOrder", "Style", style);
    ini.writeString("EntrustOrder", "Order", order);
    entry_->SetEntryLayout(std::string_view(style) == "0");
    entry_->ApplyEntryOrder(dir_);
    entry_->FocusFirstEntryControl();
  }
  QWidget* Input(int field) const { return entry_->Controls().inputs[static_cast<std::size_t>(field - 1)]; }

  testing::FakeMainWindowServices services_;
  std::unique_ptr<QWidget> window_;
  TEntryPanel::TPanels panels_;
  std::unique_ptr<TOrderEntry> orderEntry_;
  std::map<QWidget*, int> extents_;
  std::unique_ptr<TEntryPanel> entry_;
};

TEST_F(VipEntryLayout, TheChosenOrderMovesTheFieldsAndFocusesTheFirst) {
  const struct {
    const char* order;
    int first;
    std::array<int, 5> topDown;  // the fields from the top row down
  } cases[] = {
      {"合约|买卖|开平|价格|数量|", 1, {1, 2, 3, 4, 5}},
      {"价格|数量|合约|买卖|开平|", 4, {4, 5, 1, 2, 3}},
      {"买卖|开平|合约|数量|价格|", 2, {2, 3, 1, 5, 4}},
      {"合约|买卖|开平|价钱|数量|", 1, {1, 2, 3, 4, 5}},  // an unknown name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    Apply("1", c.order);
    EXPECT_EQ(entry_->FirstEntryControl(), c.first);
    QWidget* focus = window_->focusWidget();
    EXPECT_TRUE(focus == Input(c.first) || Input(c.first)->isAncestorOf(focus));
    for (std::size_t i = 1; i < 5; ++i)
      EXPECT_LT(Input(c.topDown[i - 1])->y(), Input(c.topDown[i])->y()) << "row " << i;
    // The trading code lies under the code, above whatever follows it.
    EXPECT_GT(entry_->cbbFuturesAccount->y(), entry_->cbbEntrustCode->y());
    EXPECT_EQ(entry_->cbbFuturesAccount->x(), entry_->cbbEntrustCode->x());
  }
  EXPECT_EQ(extents_[panels_.pnlEntrust], 181);
  EXPECT_EQ(extents_[panels_.pnlEntrustHorizontal], 0);
}

TEST_F(VipEntryLayout, TheHedgeLabelIsClearOfItsBoxAndTheDepthBoxLevelWithTheOneClickBox) {
  Apply("1", "合约|买卖|开平|价格|数量|");
  // The label lies in the input panel, the box on the block at the same x
  // origin.
  ASSERT_EQ(entry_->pnlEntrustInput->x(), 0);
  EXPECT_GE(entry_->lblHedge->x(), entry_->chkHedge->x() + entry_->chkHedge->width());
  EXPECT_EQ(entry_->chkShowLevelPrice->parentWidget(), panels_.pnlEntrust);
  EXPECT_EQ(entry_->chkShowLevelPrice->geometry().topLeft(), QPoint(5, 5));
  EXPECT_EQ(entry_->chkQuickEntrust->y(), entry_->chkShowLevelPrice->y());
}

// Beside the tables the five information boxes line up in one column, each
// caption whole between the panel's edge and its box.
TEST_F(VipEntryLayout, TheInformationBoxesLineUpWithTheirCaptionsWholeBesideThem) {
  Apply("1", "合约|买卖|开平|价格|数量|");
  const fxdesk::TInfoBox* first = entry_->lbledtEnableMoney;
  for (const fxdesk::TInfoBox* box :
       {entry_->lbledtEnableMoney, entry_->lbledtHoldInfo, entry_->lbledtEnableAmount,
        entry_->lbledtDownLimit, entry_->lbledtUpLimit}) {
    const std::string name = box->objectName().toStdString();
    EXPECT_EQ(box->x(), first->x()) << name;
    EXPECT_EQ(box->geometry().right(), first->geometry().right()) << name;
    const QLabel* caption = box->Label();
    const QPoint at = caption->mapTo(panels_.pnlEntrust, QPoint(0, 0));
    const QPoint boxAt = box->mapTo(panels_.pnlEntrust, QPoint(0, 0));
    EXPECT_GE(at.x(), 2) << name << " caption touches the panel's edge";
    EXPECT_LE(at.x() + caption->fontMetrics().horizontalAdvance(caption->text()), boxAt.x()) << name;
  }
}

TEST_F(VipEntryLayout, StyleZeroMakesAStripAboveTheTablesAndBackAgain) {
  Apply("0", "合约|买卖|开平|价格|数量|");
  EXPECT_EQ(extents_[panels_.pnlEntrustHorizontal], 85);
  EXPECT_EQ(extents_[panels_.pnlEntrust], 0);
  EXPECT_EQ(entry_->pnlEntrustInput->parentWidget(), panels_.pnlEntrustHorizontal);
  EXPECT_EQ(panels_.pnlLevelPrice->parentWidget(), panels_.pnlPrice);
  // One row, left to right in the chosen order, the trading code after the
  // code.
  for (int f = 1; f < 5; ++f) {
    EXPECT_EQ(Input(f)->y(), Input(f + 1)->y());
    EXPECT_LT(Input(f)->x(), Input(f + 1)->x());
  }
  EXPECT_GT(entry_->cbbFuturesAccount->x(), entry_->cbbEntrustCode->x());
  EXPECT_LT(entry_->cbbFuturesAccount->x(), entry_->cbbEntrustBS->x());

  Apply("1", "合约|买卖|开平|价格|数量|");
  EXPECT_EQ(extents_[panels_.pnlEntrust], 181);
  EXPECT_EQ(extents_[panels_.pnlEntrustHorizontal], 0);
  EXPECT_EQ(entry_->pnlEntrustInput->parentWidget(), panels_.pnlEntrust);
  EXPECT_EQ(panels_.pnlLevelPrice->parentWidget(), panels_.pnlCenter);
  EXPECT_EQ(entry_->chkShowLevelPrice->parentWidget(), panels_.pnlEntrust);
}

}  // namespace
}  // namespace vip
