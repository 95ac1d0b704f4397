// The tour's stop at the order-entry plug-in: the main window with 通用委托
// embedded, and the panel in each of its four layouts.
#include <QComboBox>
#include <QLineEdit>

#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, OrderPlugin) {
  {
    // The demo account may open 通用委托.
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().FindAccount(kAccount)->clientRights += "5";
  }
  LogInToMainWindow(true);
  std::filesystem::copy_file(ORDERPLUG_PATH, dir_ / PLUGIN_FILE_ORDERPLUG);
  TPluginHost& host = form_->PluginHost();
  // Taller for more price rows, as wide as it first opened.
  form_->resize(form_->width(), 720);
  ChooseMenuItem("mniNCommEntrust");
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  QWidget* plugin = host.PluginWindow();
  ASSERT_NE(plugin, nullptr);
  auto* code = plugin->findChild<QComboBox*>("cbbEntrustCode");
  ASSERT_NE(code, nullptr);

  // The price of a page's first row double-clicked once quoted: the ask
  // buys, the bid sells.
  const auto pickQuote = [&](int page, const char* column) {
    TPricePages& prices = form_->PricePages();
    ClickTab(prices.pgcPrice, page);
    platform::ui::StringGrid& grid = prices.Grid(page);
    const int price = grid.columnByName(column);
    ASSERT_TRUE(fxtest::waitUntil(
        [&] {
          sim_->PushQuoteStep();
          return grid.rowCount() > 1 && !grid.cell(price, 1).empty() && grid.cell(price, 1) != "-";
        },
        5000))
        << page;
    const QString contract = QString::fromStdString(grid.cell(grid.columnByName("Code"), 1));
    DoubleClickCell(grid, 1, price);
    ASSERT_TRUE(fxtest::waitUntil([&] { return code->currentText() == contract; }, 5000))
        << contract.toStdString();
  };
  ASSERT_NO_FATAL_FAILURE(pickQuote(ppDL, "SellPrice1"));
  TypeInto(plugin->findChild<QLineEdit*>("edtEntrustAmount"), "2");
  Save(*form_, "26-01-orderplug-host.png");
  Save(*plugin, "26-02-layout-limit.png");

  auto* type = plugin->findChild<QComboBox*>("cbbOrderType");
  ASSERT_NE(type, nullptr);
  const std::pair<int, const char*> layouts[] = {
      {1, "26-03-layout-market.png"}, {3, "26-04-layout-stop.png"}, {4, "26-05-layout-spread.png"}};
  for (const auto& [index, name] : layouts) {
    fxtest::PickItem(type, index);
    ASSERT_EQ(type->currentIndex(), index);
    Save(*plugin, name);
  }
  // A GTD condition shows the valid-date row.
  fxtest::PickItem(type, 0);
  ASSERT_NO_FATAL_FAILURE(pickQuote(ppSH, "BuyPrice1"));
  auto* condition = plugin->findChild<QComboBox*>("cbbEntrustCondition");
  fxtest::PickItem(condition, condition->findText("5 GTD指定日期前有效"));
  Save(*plugin, "26-06-layout-gtd.png");
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
  ChooseMenuItem("NNormalEntrust");
}

}  // namespace
}  // namespace fxdesk
