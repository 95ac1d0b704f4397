// The entry layout: the order of the rows from ZiZizuv.ini, the positions of
// the fields and the tab order.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/core/IniFile.h"
#include "plugins/group/uRCSetEntrustOrder.h"
#include "tests/support/TempDir.h"

using basketplug::TEntryControls;
using basketplug::TSetEntrustOrder;

// Each digit stands for a field: 1 合约, 2 买卖, 3 开平, 4 价格, 5 数量. An unknown name such as 方向, or
// fewer than five names, gives the default 12345. A repeated name is kept, so 价格 twice gives
// 44123.
TEST(GroupEntryLayout, OrderStringFromTheSetting) {
  struct Case {
    const char* setting;
    const char* order;
  };
  const Case cases[] = {
      {"合约|买卖|开平|价格|数量|", "12345"}, {"价格|数量|合约|买卖|开平|", "45123"},
      {"合约|方向|开平|价格|数量|", "12345"}, {"价格|价格|合约|买卖|开平|", "44123"},
      {"合约|买卖|开平|价格|", "12345"},      {"", "12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(TSetEntrustOrder::OrderString(c.setting), c.order) << c.setting;
}

class GroupEntryLayoutPanel : public fxdesk::testing::TempDirTest {
 protected:
  // The panel owns the widgets. Plain line edits do for every control, as only names, sizes and
  // positions count here.
  QWidget* Make(const char* name, int w, int h) {
    auto* widget = new QLineEdit(&panel);
    widget->setObjectName(name);
    widget->resize(w, h);
    return widget;
  }
  // The values fill TEntryControls by position, so their order must follow its fields.
  TEntryControls Controls() {
    return {Make("lblCode", 40, 12),      Make("cbbCode", 10, 20),    Make("lblBS", 40, 12),
            Make("cbbBS", 10, 20),        Make("lblKP", 40, 12),      Make("cbbKP", 10, 20),
            Make("lblPrice", 40, 12),     Make("edtPrice", 10, 20),   Make("udPrice", 16, 20),
            Make("lblAmount", 40, 12),    Make("edtAmount", 10, 20),  Make("udAmount", 16, 20),
            Make("chkHedge", 16, 16),     Make("btnEntrust", 75, 25), Make("lblHedge", 26, 12),
            Make("btnPreEntrust", 60, 25)};
  }
  QWidget panel;
};

TEST_F(GroupEntryLayoutPanel, PriceFirstPutsThePriceRowOnTopAndFocusesIt) {
  platform::IniFile(dir_ / "ZiZizuv.ini").writeString("EntrustOrder", "Order", "价格|数量|合约|买卖|开平|");
  const TEntryControls c = Controls();
  // The result is the digit of the top row's field, here 4 for the price.
  EXPECT_EQ(TSetEntrustOrder::ArrangeEntryControls(dir_, c, 0), 4);
  // Rows 22 pixels apart (label height 12 + 10), boxes 4 above their labels.
  EXPECT_EQ(c.lblPrice->pos(), QPoint(7, 8));
  EXPECT_EQ(c.edtPrice->geometry(), QRect(53, 4, 92, 20));
  // With 0 as the last argument the spin button gets 67 added to its row's top and the hedge box
  // 73; with 1 the spin button gets 4.
  EXPECT_EQ(c.udPrice->pos(), QPoint(147, 4 + 67));
  EXPECT_EQ(c.edtAmount->geometry(), QRect(53, 26, 92, 20));
  EXPECT_EQ(c.cbbCode->geometry(), QRect(53, 48, 110, 20));
  EXPECT_EQ(c.cbbBS->geometry(), QRect(53, 70, 75, 20));
  EXPECT_EQ(c.chkHedge->pos(), QPoint(131, 70 + 73));
  // The direction is the fourth row, so its label stands at 8 + 3 * 22 = 74.
  EXPECT_EQ(c.lblHedge->pos(), QPoint(7 + 40 + 75 + 16 + 15, 74 + 1));
  EXPECT_EQ(c.cbbKP->geometry(), QRect(53, 92, 110, 20));
  EXPECT_EQ(c.btnEntrust->pos(), QPoint(86, 114));
  EXPECT_EQ(c.btnPreEntrust->pos(), QPoint(10, 203));
  // The tab order follows the rows, and the last row leads to the entrust button.
  EXPECT_EQ(c.edtPrice->nextInFocusChain(), c.edtAmount);
  EXPECT_EQ(c.cbbKP->nextInFocusChain(), c.btnEntrust);
}

TEST_F(GroupEntryLayoutPanel, AMissingOrderIsWrittenBackAsTheDefault) {
  const TEntryControls c = Controls();
  EXPECT_EQ(TSetEntrustOrder::ArrangeEntryControls(dir_, c, 1), 1);
  EXPECT_EQ(platform::IniFile(dir_ / "ZiZizuv.ini").readString("EntrustOrder", "Order"),
            "合约|买卖|开平|价格|数量|");
  EXPECT_EQ(c.udAmount->pos(), QPoint(147, 92 + 4));  // on the same panel as the fields
}
