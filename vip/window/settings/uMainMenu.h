#pragma once
// The VIP main window's menu mmMain: fxdesk's menu component
// (mainwindow/settings/uMainMenu.h) with this edition's items. The edition
// hosts no plug-ins and no combination prices.

#include <vector>

#include "mainwindow/settings/uMainMenu.h"

namespace vip {

// The menu as the VIP form defines it, left to right.
const std::vector<fxdesk::TMainMenuGroup>& MainMenuLayout();

}  // namespace vip
