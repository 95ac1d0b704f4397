// The order-entry plug-in in the logged-in main window against fxsim: opened
// from 通用委托, filled by a quote picked in the host, its order placed and
// filled by the simulated exchange, and unloaded again.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/EntrySettingsHands.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "mainwindow/tables/uTradeTables.h"
#include "sim/answers/Orders.h"

namespace fxdesk {
namespace {

class PluginHostE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    // The demo account may open 通用委托.
    sim_->GetScenario().accounts.front().clientRights += "5";
  }
  void LogInWithPlugin() {
    LogInToMainWindow(true);
    std::filesystem::copy_file(ORDERPLUG_PATH, dir_ / PLUGIN_FILE_ORDERPLUG);
  }
  int Requests(std::int32_t functionNo) const {
    const auto all = TradeRequests();
    return static_cast<int>(std::count(all.begin(), all.end(), functionNo));
  }
  TMainMenu& Menu() { return form_->Shell().MainMenu(); }
  platform::ui::StringGrid& SelfGrid() { return form_->PricePages().Grid(ppSelect); }
  bool FirstRowQuoted() { return MainWindowE2E::FirstRowQuoted(form_->PricePages().Grid(ppSelect)); }
};

TEST_F(PluginHostE2E, OrderFromThePluginReachesFxsimAndFills) {
  LogInWithPlugin();
  ChooseSelfSelected(ppSelect, {{1, {"m2601"}}});
  fxtest::ActivateWindow(*form_);
  TPluginHost& host = form_->PluginHost();
  QWidget* pnlEntrust = form_->Panels().pnlEntrust;

  ChooseMenuItem("mniNCommEntrust");
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_TRUE(Menu().Item("mniNCommEntrust")->isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), kEntrustPanelPluginWidth);
  QWidget* plugin = host.PluginWindow();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->parentWidget(), pnlEntrust);
  EXPECT_TRUE(plugin->isVisible());
  // Loading refreshed the orders page; its answer comes before the check's.
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == "『查委托』返回成功！"; }))
      << form_->StatusText().toStdString();

  // A double click on the ask of a price row: the plug-in checks the
  // contract with fxsim inside the send and fills its entry.
  ASSERT_TRUE(FirstRowQuoted());
  platform::ui::StringGrid& self = SelfGrid();
  const int ask = self.columnByName("SellPrice1");
  const int checksBefore = Requests(FN_CHECK_CONTRACT);
  const std::string before = self.cell(ask, 1);
  DoubleClickCell(self, 1, ask);
  const std::string after = self.cell(ask, 1);
  EXPECT_EQ(Requests(FN_CHECK_CONTRACT), checksBefore + 1);
  auto* code = plugin->findChild<QComboBox*>("cbbEntrustCode");
  auto* price = plugin->findChild<QLineEdit*>("edtEntrustPrice");
  auto* amount = plugin->findChild<QLineEdit*>("edtEntrustAmount");
  auto* button = plugin->findChild<QPushButton*>("btnEntrust");
  ASSERT_TRUE(code && price && amount && button);
  EXPECT_EQ(code->currentText(), "m2601");
  const double shown = price->text().toDouble();
  EXPECT_TRUE(shown == std::stod(before) || shown == std::stod(after)) << shown;
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == "检查合约代码成功！"; }));
  // The main window's own entry is left alone.
  EXPECT_TRUE(form_->Entry()->cbbEntrustCode->currentText().isEmpty());

  TypeInto(amount, "1");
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

  ChooseMenuItem("NNormalEntrust");
  EXPECT_FALSE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_FALSE(Menu().Item("mniNCommEntrust")->isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), kEntrustPanelWidth);
  EXPECT_TRUE(pnlEntrust->findChildren<QWidget*>("frmOrderPlug").isEmpty());
}

// A trader picks 4 止损 and then 3 止盈, takes the ask of a Dalian row as the
// trigger and sends each at the price 0, the stop order at the market:
// fxsim takes both, as working orders under the plug-in's properties "2"
// and "3" that wait for their trigger.
TEST_F(PluginHostE2E, StopOrdersAtThePriceZeroAreTakenAndWaitForTheirTrigger) {
  LogInWithPlugin();
  ChooseSelfSelected(ppSelect, {{1, {"m2601"}}});
  fxtest::ActivateWindow(*form_);
  ChooseMenuItem("mniNCommEntrust");
  QWidget* plugin = form_->PluginHost().PluginWindow();
  ASSERT_NE(plugin, nullptr);
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == "『查委托』返回成功！"; }))
      << form_->StatusText().toStdString();
  ASSERT_TRUE(FirstRowQuoted());
  platform::ui::StringGrid& self = SelfGrid();
  const int ask = self.columnByName("SellPrice1");
  auto* type = plugin->findChild<QComboBox*>("cbbOrderType");
  auto* code = plugin->findChild<QComboBox*>("cbbEntrustCode");
  auto* price = plugin->findChild<QLineEdit*>("edtEntrustPrice");
  auto* trigger = plugin->findChild<QLineEdit*>("edtSpringPrice");
  auto* amount = plugin->findChild<QLineEdit*>("edtEntrustAmount");
  auto* button = plugin->findChild<QPushButton*>("btnEntrust");
  ASSERT_TRUE(type && code && price && trigger && amount && button);

  auto ordersWith = [&](const std::string& property) {
    std::lock_guard lock(sim_->StateMutex());
    std::vector<fxsim::LedgerOrder> out;
    for (const auto& [no, o] : sim_->Books().Orders())
      if (o.prop == property) out.push_back(o);
    return out;
  };
  const std::pair<const char*, const char*> stops[] = {{"4", "2"}, {"3", "3"}};  // the type, its property
  for (const auto& stop : stops) {
    const char* kind = stop.first;
    const std::string property = stop.second;
    SCOPED_TRACE(kind);
    ASSERT_NO_FATAL_FAILURE(fxtest::Choose(type, kind));
    const int checks = Requests(FN_CHECK_CONTRACT);
    DoubleClickCell(self, 1, ask);
    ASSERT_TRUE(fxtest::waitUntil(
        [&] { return code->currentText() == "m2601" && Requests(FN_CHECK_CONTRACT) > checks; }));
    ASSERT_FALSE(price->text().isEmpty());
    const std::string at = price->text().toStdString();
    TypeInto(price, "0");
    TypeInto(trigger, at);
    TypeInto(amount, "1");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(fxtest::waitUntil([&] { return ordersWith(property).size() == 1; }))
        << form_->EntrustHintText().toStdString();
    const fxsim::LedgerOrder o = ordersWith(property)[0];
    const QString taken =
        QString::fromStdString(std::string("通用委托下单成功！委托号：").append(std::to_string(o.no)));
    EXPECT_TRUE(fxtest::waitUntil([&] { return form_->EntrustHintText().contains(taken); }))
        << form_->EntrustHintText().toStdString();
    EXPECT_EQ(o.contract, "m2601");
    EXPECT_EQ(o.price, 0.0);
    EXPECT_EQ(o.amount, 1);
    EXPECT_DOUBLE_EQ(o.trigger, std::stod(at));
    EXPECT_EQ(o.status, '2');
  }
  EXPECT_EQ(Requests(FN_SEND_COMMON_ENTRUST), 2);
  ChooseMenuItem("NNormalEntrust");
}

// The main menu's own items, as a trader opens and closes the plug-in; an
// account without the right does not see the item.
TEST_F(PluginHostE2E, TheMainMenuOpensThePluginAndNormalEntryClosesIt) {
  LogInWithPlugin();
  TPluginHost& host = form_->PluginHost();
  QWidget* pnlEntrust = form_->Panels().pnlEntrust;

  ChooseMenuItem("mniNCommEntrust");
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_TRUE(Menu().Item("mniNCommEntrust")->isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), kEntrustPanelPluginWidth);

  ChooseMenuItem("NNormalEntrust");
  EXPECT_FALSE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_FALSE(Menu().Item("mniNCommEntrust")->isChecked());
  EXPECT_EQ(form_->PanelExtent(pnlEntrust), 181);
}

// Combination orders go through the order-entry plug-in: a double click on
// a combination row loads it first and hands it the quote.
TEST_F(PluginHostE2E, ACombinationRowDoubleClickedOpensTheOrderEntryPluginWithItsQuote) {
  LogInWithPlugin();
  ChooseSelfSelected(ppArbit, {{1, {"SP m2601&m2605"}}});
  fxtest::ActivateWindow(*form_);
  TPricePages& pages = form_->PricePages();
  platform::ui::StringGrid& arbit = pages.Grid(ppArbit);
  const int bid = arbit.columnByName("BuyPrice");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return arbit.cell(bid, 1) != "-" && !arbit.cell(bid, 1).empty(); }, 8000));
  ASSERT_FALSE(form_->PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  DoubleClickCell(arbit, 1, bid);
  ASSERT_TRUE(form_->PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_TRUE(Menu().Item("mniNCommEntrust")->isChecked());
  QWidget* plugin = form_->PluginHost().PluginWindow();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->findChild<QComboBox*>("cbbEntrustCode")->currentText(), "m2601");
  EXPECT_EQ(plugin->findChild<QComboBox*>("cbbEntrustCode2")->currentText(), "m2605");
  EXPECT_EQ(plugin->findChild<QComboBox*>("cbbEntrustBS")->currentIndex(), 1);  // sold to the bid
}

// A position double-clicked while the plug-in shows: the normal entry comes
// back and is set to close the position.
TEST_F(PluginHostE2E, APositionDoubleClickedBringsTheNormalEntryBack) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 3, 87000);
  LogInWithPlugin();
  ChooseMenuItem("mniNCommEntrust");
  ASSERT_TRUE(form_->PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  QTest::qWait(120);  // the page keys refuse a query within 100 ms of the last
  PressKey(Qt::Key_F8);
  platform::ui::StringGrid& holds = *form_->Tables().Grid("AdvGridQueryHold");
  const int code = holds.columnByName("ContractCode");
  ASSERT_TRUE(fxtest::waitUntil([&] { return holds.cell(code, 1) == "cu2601"; }, 5000));
  DoubleClickCell(holds, 1, holds.columnByName("TotalEnable"));
  EXPECT_FALSE(form_->PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_EQ(form_->PanelExtent(form_->Panels().pnlEntrust), kEntrustPanelWidth);
  TEntryPanel& entry = *form_->Entry();
  EXPECT_TRUE(entry.cbbEntrustCode->isVisible());
  EXPECT_EQ(entry.cbbEntrustCode->currentText(), "cu2601");
  EXPECT_EQ(entry.cbbEntrustBS->currentIndex(), 1);
  EXPECT_EQ(entry.edtEntrustAmount->text(), "3");
}

// Keys pressed in the plug-in's entry: Esc empties it; a page key reaches
// the host, whose trade tables show that page.
TEST_F(PluginHostE2E, EscapeClearsThePluginsEntryAndAPageKeyTurnsTheHostsTradePage) {
  LogInWithPlugin();
  ChooseMenuItem("mniNCommEntrust");
  QWidget* plugin = form_->PluginHost().PluginWindow();
  ASSERT_NE(plugin, nullptr);
  // Loading refreshed the orders page; the host takes the next page key
  // only 100 ms after that query, so the clock starts at its answer.
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == "『查委托』返回成功！"; }))
      << form_->StatusText().toStdString();
  QElapsedTimer sinceQuery;
  sinceQuery.start();
  auto* code = plugin->findChild<QComboBox*>("cbbEntrustCode");
  auto* amount = plugin->findChild<QLineEdit*>("edtEntrustAmount");
  ASSERT_TRUE(code && amount);
  TypeInto(amount, "3");
  QTest::mouseClick(code->lineEdit(), Qt::LeftButton);
  QTest::keyClicks(code->lineEdit(), "m2601");
  QTest::keyClick(code->lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(code->currentText().isEmpty());
  EXPECT_TRUE(amount->text().isEmpty());
  EXPECT_TRUE(code->lineEdit()->hasFocus());

  ASSERT_NE(form_->Tables().ActiveTradePage(), tpQueryBusiness);
  ASSERT_TRUE(fxtest::waitUntil([&] { return sinceQuery.elapsed() > 100; }));
  QTest::keyClick(code->lineEdit(), Qt::Key_F6);
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->Tables().ActiveTradePage() == tpQueryBusiness; }, 5000));
  EXPECT_TRUE(form_->PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
}

// The cancel-all key of the trader's settings, pressed in the plug-in's
// entry: the host asks once and cancels the working order.
TEST_F(PluginHostE2E, TheCancelAllKeyPressedInThePluginCancelsTheHostsOrders) {
  LogInWithPlugin();
  // The key set in 委托参数, page 常规, as the trader sets it (a single
  // function key is refused there: a combination).
  fxtest::SetEntrySettings<TfrmEntrustConfig>(
      modals_, Menu().Item("NEntrustConfig"), [](TfrmEntrustConfig& d) {
        fxtest::ClickPage(d.pgc1, "常规");
        QTest::mouseClick(d.edtWithDrwAllHotKey, Qt::LeftButton);
        QTest::keyClick(d.edtWithDrwAllHotKey, Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(d.edtWithDrwAllHotKey->text(), "Ctrl+K");
      });
  fxtest::ActivateWindow(*form_);
  EXPECT_EQ(platform::IniFile(dir_ / kAccount / "ZiZizuv.ini").readString("Param", "WithDrawAll"), "Ctrl+K");
  TypeOrder("cu2601", "1", "1 开仓", "80000", 1);
  platform::ui::StringGrid& orders = *form_->Tables().Grid("AdvGridEntrust");
  const int status = orders.columnByName("Status");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::MatchSimOrders(*sim_);  // reports the new order
        return orders.cell(status, 1) == "已报";
      },
      5000));

  ChooseMenuItem("mniNCommEntrust");
  QWidget* plugin = form_->PluginHost().PluginWindow();
  ASSERT_NE(plugin, nullptr);
  auto* code = plugin->findChild<QComboBox*>("cbbEntrustCode");
  ASSERT_NE(code, nullptr);
  QTest::mouseClick(code->lineEdit(), Qt::LeftButton);
  boxes_.expect("真的要撤消当前全部可见委托单吗？", platform::ui::MsgResult::Yes);
  const std::size_t boxesBefore = boxes_.count();
  QTest::keyClick(code->lineEdit(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_WITHDRAW_ENTRUST).size() == 1; }, 5000));
  EXPECT_EQ(boxes_.count(), boxesBefore + 1);
}

TEST_F(PluginHostE2E, WithoutTheRightTheItemIsHiddenAndItsKeyDoesNothing) {
  sim_->GetScenario().accounts.front().clientRights = "0";
  LogInWithPlugin();
  ASSERT_FALSE(Menu().Item("mniNCommEntrust")->isVisible());
  Menu().Click("mniNCommEntrust");  // as its short-cut would
  EXPECT_FALSE(form_->PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
}

}  // namespace
}  // namespace fxdesk
