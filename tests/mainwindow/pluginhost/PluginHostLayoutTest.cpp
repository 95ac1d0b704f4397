// The entry layout the two plug-in menu items ask for before loading: the
// order plug-in clears the horizontal-entry flag, the group plug-in keeps it.
#include <gtest/gtest.h>

#include <QAction>

#include "mainwindow/pluginhost/uPluginHost.h"
#include "platform/ui/MessageBoxes.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

class PluginHostLayoutTest : public testing::TempDirTest {};

TEST_F(PluginHostLayoutTest, OrderPluginClearsTheHorizontalFlagAndGroupPluginKeepsIt) {
  platform::ui::ScriptedPresenter boxes;
  boxes.setDefaultAnswer(platform::ui::MsgResult::Ok);
  platform::ui::ScopedMessageBoxPresenter install{boxes};
  testing::FakeMainWindowServices main;
  std::vector<std::string> calls;
  TPluginHostHooks hooks;
  hooks.switchOffOneClick = [&] { calls.push_back("one-click off"); };
  hooks.layoutEntryVertical = [&](bool clearFlag) {
    calls.push_back(clearFlag ? "vertical, flag off" : "vertical");
  };
  hooks.clearEntryPrice = [&] { calls.push_back("price cleared"); };
  hooks.refreshTradePage = [&] { calls.push_back("page refreshed"); };
  TPluginHost host(main, dir_, hooks);
  QAction comm("通用委托"), basket("代理委托");
  host.SetMenuItems(&comm, &basket);

  // Neither library is in the program folder: each load fails after the
  // layout was set.
  host.mniNCommEntrustClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"one-click off", "vertical, flag off", "price cleared",
                                             "page refreshed"}));
  calls.clear();
  host.mniNBasketPlugClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"one-click off", "vertical", "price cleared"}));
  EXPECT_EQ(boxes.count(), 2);
}

}  // namespace
}  // namespace fxdesk
