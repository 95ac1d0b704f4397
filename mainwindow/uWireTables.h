#pragma once
// The main window's side of the trade tables: queries go out on the trade
// link with the session's header, positions and settings come from the main
// window's shared state and its other components.

#include <memory>

namespace fxdesk {

class TfrmMain;
class ITradeTablesHost;

std::unique_ptr<ITradeTablesHost> NewTradeTablesHost(TfrmMain& form);

}  // namespace fxdesk
