#pragma once
// Rules of the trade tables that need no widget: code-to-text tables, the
// order statuses that may be cancelled, number and time texts of the fillers,
// risk-rate texts and the cell colours of the trade grids.

#include <QColor>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fxdesk {

// Page indexes of pgcTrade (hidden pages keep theirs).
enum TTradePage : int {
  tpEntrust = 0,
  tpQueryEntrust = 1,
  tpQueryBusiness = 2,
  tpQueryFund = 3,
  tpQueryHold = 4,
  tpPreEntrust = 5,
  tpQueryCurrent = 6,
  tpBankReq = 7,
  tpQueryBill = 8,
};

// Order-status characters whose orders may still be cancelled: 未报, 待报,
// 已报, 部成, 撤废.
inline constexpr std::string_view kCancellableStatuses = "0127D";
bool IsCancellableStatus(char status);
// The one status text every order grid shows and every cancel gate compares:
// the order-status table of the business toolkit; a code it does not know
// shows the dictionary prompt given (may be empty).
std::string EntrustStatusText(std::string_view statusCode, std::string_view dictPrompt = {});

// futu_entrust_prop and weave_type codes as words (a code that is not a
// number counts as 0).
std::string EntrustPropName(std::string_view code);
std::string WeaveTypeName(std::string_view code);

// 0 → 投机, 1 → 套保, any other value → empty.
std::string HedgeZeroOneText(int hedge);
// business_time: padded with "0" to six digits; "000000" gives an empty text,
// any other value "HH:MM:SS".
std::string BusinessTimeText(std::string_view time);
// business_balance / business_amount / amount_per_hand to four decimals
// (half to even). Nothing when amount_per_hand is 0 and something was filled;
// 0 when the filled amount is not positive enough (minAmount).
std::optional<double> AveragePrice(double businessBalance, double businessAmount, double amountPerHand,
                                   double minAmount = 1.0);
// printf with one number; a figure that shows as zero shows no minus sign.
std::string FormatNumber(const char* pattern, double value);
std::string FormatInt(long long value);
// "%10.2f"-style texts trimmed of their padding.
std::string TrimmedNumber(const char* pattern, double value);

// Risk rate texts from margin and equity: "0.00%" for an equity near 0,
// "999999%" for a negative one, else margin / equity × 100 with two decimals.
std::string RiskRateText(double margin, double equity);

// A text as a number; nullopt when it is none.
std::optional<double> ParseNumber(std::string_view text);

// The trade pop-up menu's items (by object name) that a grid shows while it
// has the focus and hides when it loses it: 撤单, 撤单改价, 全部撤单, 显示可撤
// on the pending orders; 撤单, 撤单改价, 数据导出, 全部撤单 on the order query;
// 数据导出 on the fills; 数据导出, 反向开仓, 锁仓 on the positions. Other grids
// switch none. kGridMenuItems lists every item so switched.
inline constexpr std::string_view kGridMenuItems[] = {"NWithDraw",     "NModiEntrustPrice", "mniNWithDrawAll",
                                                      "mniHideCancel", "mniNExportData",    "mniNDropOpen",
                                                      "mniNLockHold"};
std::vector<std::string_view> GridMenuItems(std::string_view grid);

// Text colours of the trade grids (palette of the form).
QColor BuySellColor(std::string_view text);  // 买 maroon, 卖 green, else black
QColor ProfitColor(std::string_view text);   // ≥ 0 red, < 0 green
inline const QColor kColorMaroon{128, 0, 0};
inline const QColor kColorGreen{0, 128, 0};
inline const QColor kColorRed{255, 0, 0};

}  // namespace fxdesk
