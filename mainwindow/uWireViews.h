#pragma once
// Connects the main window's views to one another: the main menu and the
// shell's hooks, the trade pages, the account pages and the order actions.

namespace fxdesk {

class TfrmMain;

void WireViews(TfrmMain& form);

}  // namespace fxdesk
