#pragma once
// Connects the main window's views to one another: the main menu and the
// shell's hooks, the trade pages, the account pages and the order actions.

namespace fxdesk {

class TfrmMain;
struct TTradeSettings;

void WireViews(TfrmMain& form);
// The hot keys of 全部撤单 and 一键平仓 ([Param] WithDrawAll, QuickDropAll).
void ApplyOrderActionKeys(TfrmMain& form, const TTradeSettings& settings);

}  // namespace fxdesk
