// A plug-in's window inside the main window: it lies over the host's own
// controls in the panel it fills, and nothing of them shows through it.

#include <QImage>
#include <cstdlib>

#include "e2e/mainwindow/TourFixture.h"

namespace fxdesk {
namespace {

class PluginWindowE2E : public GuiTour {};

// The pixels of the main window's picture inside the plug-in's window that
// differ visibly from the window's own picture, and the first of them.
struct TPictureDifference {
  int pixels = 0;
  QPoint first;
};

TPictureDifference DifferenceInHost(QWidget& form, QWidget& plugin) {
  const QImage whole = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage inHost = whole.copy(QRect(plugin.mapTo(&form, QPoint(0, 0)), plugin.size()));
  const QImage own = plugin.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // A few levels of shading may differ where a style blends a gradient;
  // a control beneath (text, a frame, a dark header) differs by far more.
  constexpr int kVisible = 24;
  TPictureDifference difference;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      const QRgb a = inHost.pixel(x, y);
      const QRgb b = own.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) <= kVisible && std::abs(qGreen(a) - qGreen(b)) <= kVisible &&
          std::abs(qBlue(a) - qBlue(b)) <= kVisible)
        continue;
      if (difference.pixels++ == 0) difference.first = QPoint(x, y);
    }
  }
  return difference;
}

// Both plug-ins in turn from the main menu, as the trader opens them: the
// order plug-in over the entry panel, the group window over the whole centre
// with its tab bar where the depth frame and the trade pages lie beneath.
TEST_F(PluginWindowE2E, NothingOfTheHostShowsThroughAPluginsWindow) {
  {
    // The demo account may open 通用委托 as well.
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().FindAccount(kAccount)->clientRights += "5";
  }
  LogInToMainWindow(true);
  form_->resize(form_->width(), 760);
  std::filesystem::copy_file(ORDERPLUG_PATH, dir_ / PLUGIN_FILE_ORDERPLUG);
  std::filesystem::copy_file(BASKETPLUG_PATH, dir_ / PLUGIN_FILE_BASKETPLUG);
  TPluginHost& host = form_->PluginHost();
  const struct {
    const char* menuItem;
    const char* file;
  } plugins[] = {{"mniNCommEntrust", PLUGIN_FILE_ORDERPLUG}, {"mniNBasketPlug", PLUGIN_FILE_BASKETPLUG}};
  for (const auto& plugin : plugins) {
    SCOPED_TRACE(plugin.file);
    ChooseMenuItem(plugin.menuItem);
    ASSERT_TRUE(host.IsPluginLoaded(plugin.file));
    QWidget* window = host.PluginWindow();
    ASSERT_NE(window, nullptr);
    if (plugin.file == std::string_view(PLUGIN_FILE_BASKETPLUG)) {
      // The group window with its working pages, once its clients are checked.
      ASSERT_NO_FATAL_FAILURE(WatchGroupWindow(window));
      ASSERT_TRUE(ChecksDone());
    }
    const TPictureDifference difference = DifferenceInHost(*form_, *window);
    EXPECT_EQ(difference.pixels, 0) << "first at " << difference.first.x() << "," << difference.first.y()
                                    << " of the plug-in's window";
  }
}

}  // namespace
}  // namespace fxdesk
