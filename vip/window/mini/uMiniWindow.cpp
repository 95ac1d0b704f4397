/*
 * Runs the mini order window in place of the main window and remembers where it was closed. The
 * hook blocks until the window closes, so the steps after it restore what the steps before it took
 * away.
 */
#include "vip/window/mini/uMiniWindow.h"

#include <QWidget>

#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"

namespace vip {

std::optional<QPoint> MiniWindowPlace(const std::filesystem::path& accountDir, QSize screen) {
  if (accountDir.empty()) return std::nullopt;
  const platform::IniFile ini(accountDir / fxdesk::kTradeIniFile);
  const auto stored =
      fxdesk::StoredWindowPlace(ini.readInteger("Position", "MiniX", 0),
                                ini.readInteger("Position", "MiniY", 0), screen.width(), screen.height());
  if (!stored) return std::nullopt;
  return QPoint(stored->Left, stored->Top);
}

void OpenMiniWindow(QWidget& mainWindow, const std::filesystem::path& accountDir, QSize screen,
                    const TMiniWindowHooks& hooks) {
  // Tested before anything is hidden or switched off, so a missing window hook changes nothing.
  if (!mainWindow.isVisible() || !hooks.RunMiniWindow) return;
  if (hooks.SwitchOneClickOff) hooks.SwitchOneClickOff();
  if (hooks.ClearMenuShortCuts) hooks.ClearMenuShortCuts();
  const std::optional<QPoint> place = MiniWindowPlace(accountDir, screen);
  mainWindow.hide();
  const QPoint closedAt = hooks.RunMiniWindow(place);
  if (!accountDir.empty()) {
    platform::IniFile ini(accountDir / fxdesk::kTradeIniFile);
    // The axes are stored crosswise: closing at x 300, y 120 writes MiniX 120 and MiniY 300, the
    // meaning MiniWindowPlace relies on.
    ini.writeInteger("Position", "MiniX", closedAt.y());
    ini.writeInteger("Position", "MiniY", closedAt.x());
  }
  if (hooks.LoadMenuShortCuts) hooks.LoadMenuShortCuts();
  mainWindow.show();
}

}  // namespace vip
