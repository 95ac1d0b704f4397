// The order-entry plug-in in the logged-in main window against fxsim: opened
// from 通用委托, filled by a quote picked in the host, its order placed and
// filled by the simulated exchange, and unloaded again.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "sim/answers/Orders.h"

namespace fxdesk {
namespace {

class PluginHostE2E : public MainWindowE2E {
 protected:
  void LogInWithPlugin() {
    LogInToMainWindow();
    std::filesystem::copy_file(ORDERPLUG_PATH, dir_ / PLUGIN_FILE_ORDERPLUG);
    comm_.setCheckable(true);
    basket_.setCheckable(true);
    form_->PluginHost().SetMenuItems(&comm_, &basket_);
  }
  int Requests(std::int32_t functionNo) const {
    const auto all = TradeRequests();
    return static_cast<int>(std::count(all.begin(), all.end(), functionNo));
  }
  QAction comm_{"通用委托"};
  QAction basket_{"代理委托"};
};

TEST_F(PluginHostE2E, OrderFromThePluginReachesFxsimAndFills) {
  LogInWithPlugin();
  TPluginHost& host = form_->PluginHost();
  QWidget* pnlEntrust = form_->Panels().pnlEntrust;

  host.mniNCommEntrustClick();
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_TRUE(comm_.isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), kEntrustPanelPluginWidth);
  QWidget* plugin = host.PluginWindow();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->parentWidget(), pnlEntrust);
  EXPECT_TRUE(plugin->isVisible());
  // Loading refreshed the orders page; its answer comes before the check's.
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == "『查委托』返回成功！"; }))
      << form_->StatusText().toStdString();

  // A quote picked in a price grid: the plug-in checks the contract with
  // fxsim inside the send and fills its entry.
  const int checksBefore = Requests(FN_CHECK_CONTRACT);
  ASSERT_TRUE(host.QuotePicked("m2601", "1", "3060", "-", "", ""));
  EXPECT_EQ(Requests(FN_CHECK_CONTRACT), checksBefore + 1);
  auto* code = plugin->findChild<QComboBox*>("cbbEntrustCode");
  auto* price = plugin->findChild<QLineEdit*>("edtEntrustPrice");
  auto* amount = plugin->findChild<QLineEdit*>("edtEntrustAmount");
  auto* button = plugin->findChild<QPushButton*>("btnEntrust");
  ASSERT_TRUE(code && price && amount && button);
  EXPECT_EQ(code->currentText(), "m2601");
  EXPECT_EQ(price->text(), "3060");
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == "检查合约代码成功！"; }));

  amount->setText("1");
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Requests(FN_SEND_COMMON_ENTRUST) == 1; }));
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return form_->EntrustHintText().contains("通用委托下单成功！委托号：");
  })) << form_->EntrustHintText().toStdString();

  // The exchange reports the order and fills it; each report makes the
  // plug-in check its contract again.
  const int checks = Requests(FN_CHECK_CONTRACT);
  EXPECT_GE(fxsim::MatchSimOrders(*sim_), 2);
  EXPECT_TRUE(fxtest::waitUntil([&] { return Requests(FN_CHECK_CONTRACT) >= checks + 2; }));

  host.UnloadPluginModules(kClearAllModules);
  EXPECT_FALSE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_FALSE(comm_.isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), kEntrustPanelWidth);
  EXPECT_TRUE(pnlEntrust->findChildren<QWidget*>("frmOrderPlug").isEmpty());
}

// The main menu's own items, as a trader opens and closes the plug-in.
TEST_F(PluginHostE2E, TheMainMenuOpensThePluginAndNormalEntryClosesIt) {
  LogInToMainWindow();
  std::filesystem::copy_file(ORDERPLUG_PATH, dir_ / PLUGIN_FILE_ORDERPLUG);
  TMainMenu& menu = form_->Shell().MainMenu();
  TPluginHost& host = form_->PluginHost();
  QWidget* pnlEntrust = form_->Panels().pnlEntrust;

  // The demo account has no right to the plug-in: its item is hidden and a
  // click (its short-cut) does nothing. With the right the item shows.
  ASSERT_FALSE(menu.Item("mniNCommEntrust")->isVisible());
  menu.Click("mniNCommEntrust");
  EXPECT_FALSE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  menu.Item("mniNCommEntrust")->setVisible(true);

  menu.Click("mniNCommEntrust");
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_TRUE(menu.Item("mniNCommEntrust")->isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), kEntrustPanelPluginWidth);

  menu.Click("NNormalEntrust");
  EXPECT_FALSE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_FALSE(menu.Item("mniNCommEntrust")->isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), 181);
}

}  // namespace
}  // namespace fxdesk
