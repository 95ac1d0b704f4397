// The commands of a loaded plug-in in the logged-in main window against
// fxsim: each reaches the component that does it (price pages, depth frame,
// trade pages, order actions). The test sends the commands through the host's
// plug-in callback as a plug-in does, and starts the re-subscription of a
// reconnection itself.

#include <QCheckBox>

#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "tests/e2e/mainwindow/MainWindowFixture.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

class PluginCommandsInTheWindow : public MainWindowE2E {
 protected:
  // A command of the loaded plug-in, its text in GBK as the plug-in sends it.
  void PluginSends(std::int32_t code, std::string_view text = {}, std::int32_t flag = 0) {
    const std::string gbk = platform::utf8ToGbk(text);
    form_->PluginHost().PluginCallback(gbk.empty() ? nullptr : gbk.c_str(),
                                       static_cast<std::int32_t>(gbk.size()), code, flag);
  }
  int Count(std::int32_t functionNo) const { return static_cast<int>(sim_->Requests(functionNo).size()); }
  int Extent(QWidget* panel) const { return form_->PanelExtent(panel); }
  static std::string Code(const StringGrid& grid, int row) {
    return grid.cell(grid.columnByTag(ptCode), row);
  }
  std::vector<std::string> PushSubscriptions() const {
    const auto sessions = sim_->Sessions(fxsim::Link::Push);
    return sessions.empty() ? std::vector<std::string>{}
                            : sim_->Subscriptions(sessions.back().id, ISSUE_QUOTE);
  }
};

TEST_F(PluginCommandsInTheWindow, PluginCommandsReachTheComponentsThatDoThem) {
  LogInToMainWindow();
  TPricePages& prices = form_->PricePages();
  TTradeTables& tables = form_->Tables();
  const TfrmMain::TMainPanels& panels = form_->Panels();

  PluginSends(PLUGIN_CMD_SHOW_CONTRACT, "cu2601");
  ASSERT_EQ(prices.ActivePricePage(), ppSH);
  EXPECT_EQ(Code(prices.Grid(ppSH), prices.Grid(ppSH).row()), "cu2601");

  PluginSends(PLUGIN_CMD_SHOW_LEVEL_PRICE, {}, 0);
  EXPECT_FALSE(prices.chkShowLevelPrice->isChecked());
  EXPECT_EQ(Extent(panels.pnlLevelPrice), 0);
  PluginSends(PLUGIN_CMD_SHOW_LEVEL_PRICE, {}, 1);
  EXPECT_TRUE(prices.chkShowLevelPrice->isChecked());
  EXPECT_EQ(Extent(panels.pnlLevelPrice), 175);

  // A code the plug-in subscribes stays subscribed when the visible rows
  // change (which cancels and subscribes anew).
  PluginSends(PLUGIN_CMD_SUBSCRIBE_QUOTE, "IF2603");
  ASSERT_TRUE(sim_->WaitForSubscription(ISSUE_QUOTE, "IF2603", 5s));
  prices.SetActivePage(ppDL);
  ASSERT_TRUE(sim_->WaitForSubscription(ISSUE_QUOTE, "m2605", 5s));
  const auto subscribed = PushSubscriptions();
  EXPECT_NE(std::find(subscribed.begin(), subscribed.end(), "IF2603"), subscribed.end());
  // After a reconnection the same rows are subscribed again, with the
  // plug-in's code, although nothing visible changed.
  const int subscriptions = Count(FN_SUBSCRIBE);
  form_->Shell().Hooks().ResubscribeQuotes();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Count(FN_SUBSCRIBE) > subscriptions; }, 5000));
  EXPECT_NE(sim_->Requests(FN_SUBSCRIBE)[static_cast<std::size_t>(subscriptions)].body.find("IF2603"),
            std::string::npos);

  // The page keys: F9 shows the flow page (the entry and depth make room),
  // F3 the orders page again.
  const int flows = Count(FN_QUERY_CURRENTS);
  PluginSends(PLUGIN_CMD_HOTKEY, "F9");
  EXPECT_EQ(tables.ActiveTradePage(), tpQueryCurrent);
  EXPECT_TRUE(fxtest::waitUntil([&] { return Count(FN_QUERY_CURRENTS) > flows; }, 5000));
  EXPECT_EQ(Extent(panels.pnlEntrust), 0);
  EXPECT_EQ(Extent(panels.pnlLevelPrice), 0);
  PluginSends(PLUGIN_CMD_HOTKEY, "F3");
  EXPECT_EQ(tables.ActiveTradePage(), tpEntrust);
  EXPECT_EQ(Extent(panels.pnlEntrust), kEntrustPanelWidth);
  EXPECT_EQ(Extent(panels.pnlLevelPrice), 175);

  const int orderQueries = Count(FN_QUERY_ENTRUSTS);
  PluginSends(PLUGIN_CMD_REFRESH);
  EXPECT_TRUE(fxtest::waitUntil([&] { return Count(FN_QUERY_ENTRUSTS) > orderQueries; }, 5000));

  // 全部撤单 from the plug-in cancels the resting order.
  TypeOrder("cu2601", "1", "1 开仓", "80000", 1);
  StringGrid& orders = *tables.Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::MatchSimOrders(*sim_);
        return orders.cell(orders.columnByName("Status"), 1) == "已报";
      },
      5000));
  boxes_.expect("真的要撤消当前全部可见委托单吗？", platform::ui::MsgResult::Yes);
  PluginSends(PLUGIN_CMD_WITHDRAW_ALL);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return Count(FN_WITHDRAW_ENTRUST) + Count(FN_WITHDRAW_BY_CONTRACT) > 0; }, 5000));
}

}  // namespace
}  // namespace fxdesk
