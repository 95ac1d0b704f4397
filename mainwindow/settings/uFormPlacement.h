#pragma once
// The main window's size and place from ZiZizuv.ini, once after the log-in,
// and what is saved of them at the end, for both editions' windows: the
// price panel's stored height; the stored size, where one the desktop cannot
// show is a bad value (named once in the application log; the default size
// serves), grown to what shows every control and held within the screen (a
// low screen takes height from the price panel, uWindowFit.h); the stored
// place (MainX the top, MainY the left) when the screen shows it, else the
// window centred.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/uMainPanels.h"

namespace fxdesk {

// The window, its docked panels (mainwindow/uMainPanels.h) and what they
// need.
struct TFormPlacement {
  QMainWindow* window = nullptr;
  QWidget* clientArea = nullptr;
  TDockedPanels panels;
  // The edition's own strips above or below the centre: their heights add
  // to the window's.
  std::vector<QWidget*> moreStrips;
  // What the order entry needs beyond its panel: the strip layout's width
  // and the vertical panel's height (unset: nothing more).
  std::function<int()> entryStripWidth;
  std::function<int()> entryVerticalHeight;
  // Where a bad stored size is named (none: nowhere).
  std::optional<std::filesystem::path> ini;
};

void ApplyFormLayout(const TFormPlacement& place, const TFormLayout& layout);
// The window resized to the stored size (the defaults when none), grown to
// what shows every control and held within the screen.
void FitToScreen(const TFormPlacement& place, int storedWidth, int storedHeight);
// The window's place, size and price panel height into layout; the rest of
// it as it was.
void TakeFormLayout(const TFormPlacement& place, TFormLayout& layout);

}  // namespace fxdesk
