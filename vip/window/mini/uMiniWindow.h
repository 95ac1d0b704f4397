#pragma once
// Opening the VIP mini order window from the main window's menu item
// "迷你委托" (TfrmMain.mniMiniEntrustClick): one-click mode off, the main
// menu's short-cuts removed, the main window hidden while the window shows
// modally at its stored place, then the place kept, the short-cuts back and
// the main window shown again. The window itself comes through a hook.

#include <QPoint>
#include <QSize>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace vip {

struct TMiniWindowHooks {
  // chkQuickEntrust unticked.
  std::function<void()> SwitchOneClickOff;
  // TToolKit.ClearMenuShortCuts and LoadMenuShortCuts (menuhotkeycfg.xml of
  // the account folder).
  std::function<void()> ClearMenuShortCuts;
  std::function<void()> LoadMenuShortCuts;
  // Shows the window modally at place (its top-left; centred on the screen
  // when none) and returns where its top-left was when it closed.
  std::function<QPoint(std::optional<QPoint> place)> RunMiniWindow;
};

// Where the window opens from the account's ZiZizuv.ini: [Position] MiniX
// is its top and MiniY its left; none stored, or a place beyond the screen,
// centres it (nullopt).
std::optional<QPoint> MiniWindowPlace(const std::filesystem::path& accountDir, QSize screen);

// Does nothing unless the main window shows. Afterwards MiniX := top and
// MiniY := left of where the window closed.
void OpenMiniWindow(QWidget& mainWindow, const std::filesystem::path& accountDir, QSize screen,
                    const TMiniWindowHooks& hooks);

}  // namespace vip
