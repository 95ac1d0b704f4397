#pragma once
// Connects the hooks of the plug-in host, the shell and the account pages to
// the components that do the work: the entry panel's layout and input, the
// price pages and depth frame, the trade pages, the order actions, the mini
// order window and the information strip.

namespace fxdesk {

class TfrmMain;

void WireHooks(TfrmMain& form);

}  // namespace fxdesk
