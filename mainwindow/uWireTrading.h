#pragma once
// Connects the quote area, the order entry and the plug-in host of the main
// window: the hooks each component leaves for the others.

namespace fxdesk {

class TfrmMain;

// Called once at the end of TfrmMain's constructor.
void WireTrading(TfrmMain& form);

}  // namespace fxdesk
