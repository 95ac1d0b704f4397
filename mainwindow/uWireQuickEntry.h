#pragma once
// Connects the order-entry settings and the pre-orders to the main window:
// the menu items 委托参数 (NEntrustConfig) and 行情关联下单 (NPriceLink), the
// reminder page's speaker test, and the pre-order page with the entry
// panel's "预埋" button.

#include <memory>

namespace fxdesk {

class TfrmMain;
class TTradingWiring;
class TMainPreEntrust;

// Called once from WireTrading; the pre-orders it returns are owned by the
// trading wiring.
std::unique_ptr<TMainPreEntrust> WireQuickEntry(TfrmMain& form, TTradingWiring& wiring);

// NEntrustConfigClick: one-click off, the settings dialog, and on OK the
// plug-in told, ZiZizuv.ini read again and applied to the panel, tables,
// clocks and fund bar, the trade pages refreshed, the entry fields arranged.
void NEntrustConfigClick(TfrmMain& form, TTradingWiring& wiring);
// NPriceLinkClick: one-click off, TfrmPriceLink, and on OK the plug-in told
// and the price-link settings read again.
void NPriceLinkClick(TfrmMain& form);

}  // namespace fxdesk
