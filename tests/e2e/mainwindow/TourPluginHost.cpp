// The tour's stop at the order-entry plug-in: the main window with 通用委托
// embedded, and the panel in each of its four layouts.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/pluginhost/uPluginHost.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, OrderPlugin) {
  LogInToMainWindow();
  std::filesystem::copy_file(ORDERPLUG_PATH, dir_ / PLUGIN_FILE_ORDERPLUG);
  QAction comm("通用委托"), basket("代理委托");
  comm.setCheckable(true);
  basket.setCheckable(true);
  TPluginHost& host = form_->PluginHost();
  host.SetMenuItems(&comm, &basket);
  // Taller for more price rows, as wide as it first opened.
  form_->resize(form_->width(), 720);
  host.mniNCommEntrustClick();
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  QWidget* plugin = host.PluginWindow();
  ASSERT_NE(plugin, nullptr);
  ASSERT_TRUE(host.QuotePicked("m2701", "1", "3012", "-", "", ""));
  plugin->findChild<QLineEdit*>("edtEntrustAmount")->setText("2");
  Save(*form_, "26-01-orderplug-host.png");
  Save(*plugin, "26-02-layout-limit.png");

  auto* type = plugin->findChild<QComboBox*>("cbbOrderType");
  ASSERT_NE(type, nullptr);
  const std::pair<int, const char*> layouts[] = {
      {1, "26-03-layout-market.png"}, {3, "26-04-layout-stop.png"}, {4, "26-05-layout-spread.png"}};
  for (const auto& [index, name] : layouts) {
    type->setCurrentIndex(index);
    emit type->activated(index);
    Save(*plugin, name);
  }
  // A GTD condition shows the valid-date row.
  type->setCurrentIndex(0);
  emit type->activated(0);
  ASSERT_TRUE(host.QuotePicked("cu2701", "2", "86020", "-", "", ""));
  auto* condition = plugin->findChild<QComboBox*>("cbbEntrustCondition");
  condition->setCurrentIndex(condition->findText("5 GTD指定日期前有效"));
  Save(*plugin, "26-06-layout-gtd.png");
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
  host.UnloadPluginModules(kClearAllModules);
}

}  // namespace
}  // namespace fxdesk
