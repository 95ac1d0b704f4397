// The reverse-open and lock dialogs with the VIP edition's switches: the
// price step in hundredths, the hedge filter passed to the holdings query,
// no contract check with the holdings, a double click in any column of the
// lock grid checking the row's contract, and a zero price on "F3" accepted by
// the reverse open but refused by the lock.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/uOrderActionRules.h"
#include "dialogs/orders/uSmartPrice.h"
#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "vip/dialogs/orders/uOrderDialogs.h"

namespace vip {
namespace {

TEST(VipLockPriceStep, HundredthsTable) {
  struct Case {
    const char* price;
    int tag;  // hundredths
    bool up;
    bool invalid;
    const char* after;
  } cases[] = {
      {"", 20, true, false, "0.2"},        {"3500", 20, true, false, "3500.2"},
      {"3500", 500, false, false, "3495"}, {"0.05", 10, false, false, "0.0"},
      {"0.01", 1, false, false, "0.01"},   {"0.03", 1, false, false, "0.02"},
      {"abc", 20, true, true, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    fxdesk::TPriceStepStyle style;
    style.scale = kLockHoldOptions.StepScale;
    const auto r = fxdesk::StepPrice(c.price, c.tag, c.up, style);
    EXPECT_EQ(r.invalid, c.invalid);
    EXPECT_EQ(r.text, c.after);
  }
}

TEST(VipHoldDoneCheck, ZeroPriceOnF3IsAMarketOrderForTheReverseOpenOnly) {
  fxdesk::THoldDoneInput in;
  in.marketOnF3 = kHoldDoneMarketOnF3;
  in.price = "0";
  in.amount = "2";
  in.exchType = "F3";
  in.upLimit = 3800;
  in.downLimit = 3200;
  EXPECT_TRUE(fxdesk::CheckHoldDone(in).ok);
  in.price = "3900";
  EXPECT_EQ(fxdesk::CheckHoldDone(in).message, "委托价格大于涨停价：3800.000");
  in.price = "";
  EXPECT_EQ(fxdesk::CheckHoldDone(in).message, "请输入委托价格！");
  fxdesk::TLockInput lock{"cu2501", "卖出", "开仓", "0", "2", "", "F3", 3800, 3200};
  const auto c = fxdesk::CheckLockHold(lock);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.message, "该市场暂不支持市价委托！");
  EXPECT_EQ(c.caption, "锁仓操作");
}

TEST(VipLockDialog, AsksTheHoldingsWithTheHedgeFilterAndLimitsRefresh) {
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scope{boxes};
  platform::ManualTickClock ticks{5000};
  platform::setTickClock(&ticks);
  std::vector<std::string> calls;
  fxdesk::TfrmLockHold::Host host;
  host.QueryContractHold = [&](std::string_view, std::string_view code, bool byHedge) {
    calls.push_back("hold " + std::string(code) + (byHedge ? " 1" : " 0"));
  };
  host.CheckContract = [&](std::string_view code, std::string_view) {
    calls.push_back("check " + std::string(code));
  };
  fxdesk::TfrmLockHold dlg(host, kLockHoldOptions);
  dlg.edtEntrustCode->setText("cu2501");
  EXPECT_FALSE(dlg.chkFilterHedge->isHidden());
  EXPECT_TRUE(dlg.chkFilterHedge->isEnabled());
  dlg.chkFilterHedge->setChecked(false);
  dlg.btnRefreshClick();
  ticks.advance(999);
  dlg.btnRefreshClick();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "您的查询频率太快了，请减慢按键速度！");
  ticks.advance(1);
  dlg.btnRefreshClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"hold cu2501 0", "hold cu2501 0"}));
  // The up-down steps by the Tag in hundredths.
  static_cast<fxdesk::IEntryDialog&>(dlg).SetPriceStepTag(20);
  dlg.edtEntrustPrice->setText("3500");
  QTest::keyClick(dlg.edtEntrustPrice, Qt::Key_Up);
  EXPECT_EQ(dlg.edtEntrustPrice->text().toStdString(), "3500.2");
  platform::setTickClock(nullptr);
}

// A double click on a row of the lock grid: in the VIP edition any column
// clears the order and checks the row's contract, in fxdesk only the long
// and short columns do; only those two propose an order.
TEST(VipLockDialog, ADoubleClickOutsideTheHoldingsClearsAndChecksOnlyInThisEdition) {
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scope{boxes};
  struct Case {
    const char* edition;
    fxdesk::TfrmLockHold::TOptions options;
    const char* column;
    bool checked;
    const char* side;  // after the click
  } cases[] = {
      {"vip", kLockHoldOptions, "Hedge", true, ""},
      {"vip", kLockHoldOptions, "BHoldAmount", true, "卖出"},
      {"fxdesk", {}, "Hedge", false, "买入"},
      {"fxdesk", {}, "BHoldAmount", true, "卖出"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + " " + c.column);
    std::vector<std::string> checks;
    fxdesk::TfrmLockHold::Host host;
    host.CheckContract = [&](std::string_view code, std::string_view) { checks.emplace_back(code); };
    fxdesk::TfrmLockHold dlg(host, c.options);
    platform::ui::StringGrid& g = *dlg.AdvGrid_LockHold;
    g.setCell(g.columnByName("EntrustCode"), 1, "cu2501");
    g.setCell(g.columnByName("BHoldAmount"), 1, "5");
    g.setCell(g.columnByName("SHoldAmount"), 1, "0");
    g.setCell(g.columnByName("Hedge"), 1, "投机");
    dlg.SetSide(true);  // an earlier proposal
    dlg.AdvGrid_LockHoldDblClickCell(1, g.columnByName(c.column));
    EXPECT_EQ(checks, c.checked ? std::vector<std::string>{"cu2501"} : std::vector<std::string>{});
    EXPECT_EQ(dlg.edtEntrustBS->text().toStdString(), c.side);
  }
}

}  // namespace
}  // namespace vip
