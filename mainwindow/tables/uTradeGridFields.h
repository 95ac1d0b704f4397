/*
 * Gives the grid fillers constant tables that tie a column tag to an answer field and a way of
 * showing it. A rule reads tag, field, show mode, format and, for Difference, a second field; a
 * rule with no show mode takes the default of TFieldRule. Tags run from 0 without gaps inside a
 * table but mean something only there: entrust_no is tag 0 in kEntrust, 1 in kQueryEntrust and 2
 * in kHisEntrust. A tag changed here must therefore change in the columns of that same grid too.
 * The tables are inline constexpr, so the sources that include them share one read-only copy.
 */
#pragma once
// fxdesk's trade grids as data: for each column tag, the answer field it
// shows and how (uGridFiller.h). The VIP edition shows several grids as these
// do and names only the columns that differ.

#include <string_view>

#include "mainwindow/tables/uGridFiller.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk::rules {

using enum TShow;

// AdvGridEntrust, the pending orders.
inline constexpr TFieldRule kEntrust[] = {{0, "entrust_no"},
                                          {1, "entrust_status", StatusOrPrompt},
                                          {2, "contract_code"},
                                          {3, "entrust_bs", Side},
                                          {4, "futures_direction", OpenClose},
                                          {5, "futu_entrust_price", Price},
                                          {6, "entrust_amount", Int},
                                          {7, "business_amount", Int},
                                          {8, "hedge_type", HedgeName},
                                          {9, "futu_entrust_prop", EntrustProp},
                                          {10, "weave_type", WeaveType},
                                          {11, "arbitrage_code", Trimmed}};

// AdvGridQueryEntrust, the orders query.
inline constexpr TFieldRule kQueryEntrust[] = {{0, "entrust_time"},
                                               {1, "entrust_no"},
                                               {2, "contract_code"},
                                               {3, "entrust_bs", Side},
                                               {4, "futures_direction", OpenClose},
                                               {5, "futu_entrust_price", Price},
                                               {6, "entrust_amount", Int},
                                               {7, "business_amount", Int},
                                               {8, "business_balance", AvgPrice},
                                               {9, "entrust_status", StatusOrPrompt},
                                               {10, "hold_balance", Number, "%.2f"},
                                               {11, "hedge_type", HedgeZeroOne},
                                               {12, "confirm_no", Trimmed},
                                               {13, "forceclose_reason", Prompt},
                                               {14, "error_message", Trimmed},
                                               {15, "futu_entrust_prop", EntrustProp},
                                               {16, "weave_type", WeaveType},
                                               {17, "arbitrage_code", Trimmed},
                                               {18, "futures_account", Trimmed}};

// AdvGridQueryBusin and AdvGridQueryBusinF, the fills.
inline constexpr TFieldRule kBusiness[] = {
    {0, "futu_business_no", Trimmed},
    {1, "entrust_no", TextUnlessZero},
    {2, "contract_code", Trimmed},
    {3, "entrust_bs", Side},
    {4, "futures_direction", OpenClose},
    {5, "futu_business_price", Price},
    {6, "business_amount", TrimmedNumber, "%10.0f"},
    {.tag = 7, .field = "business_time", .show = ClockTime, .ifPresent = true},
    {8, "frozen_fare", TrimmedNumber, "%10.2f"}};

// AdvGridQueryCurrent, the account flows.
inline constexpr TFieldRule kCurrents[] = {{0, "serial_no"},
                                           {1, "business_flag"},
                                           {2, "business_name", Trimmed},
                                           {3, "post_balance", Difference, "%.2f", "occur_balance"},
                                           {4, "occur_balance", Number, "%.2f"},
                                           {5, "post_balance", Number, "%.2f"},
                                           {6, "remark", Trimmed}};

// AdvGridBankReq, the transfer requests.
inline constexpr TFieldRule kBankTransfers[] = {
    {0, "entrust_time", Trimmed}, {1, "entrust_no", Trimmed},           {2, "trans_name", Trimmed},
    {3, "entrust_name", Trimmed}, {4, "occur_balance", Number, "%.2f"}, {5, "cancel_info", Trimmed},
    {6, "bank_name", Trimmed}};

// AdvGridQueryHisEntrust, the history window's orders.
inline constexpr TFieldRule kHisEntrust[] = {{0, "init_date"},
                                             {1, "entrust_time"},
                                             {2, "entrust_no"},
                                             {3, "contract_code"},
                                             {4, "entrust_bs", Side},
                                             {5, "futures_direction", OpenClose},
                                             {6, "futu_entrust_price", Price},
                                             {7, "entrust_amount", Number, "%.0f"},
                                             {8, "business_amount", Number, "%.0f"},
                                             {9, "business_balance", AvgPriceTwoDecimals},
                                             {10, "status_name"},
                                             {11, "hold_balance", Number, "%10.2f"},
                                             {12, "hedge_type", HedgeZeroOne},
                                             {13, "confirm_no"},
                                             {14, "forceclose_reason_name"},
                                             {15, "error_message"},
                                             {16, "futu_entrust_prop", EntrustProp},
                                             {17, "weave_type", WeaveType},
                                             {18, "arbitrage_code", Trimmed}};

// AdvGridQueryHisBusin, the history window's fills.
inline constexpr TFieldRule kHisBusiness[] = {{0, "futu_business_no"},
                                              {1, "init_date"},
                                              {2, "business_time", ClockTime},
                                              {3, "entrust_no"},
                                              {4, "contract_code"},
                                              {5, "entrust_bs", Side},
                                              {6, "futures_direction", OpenClose},
                                              {7, "open_drop_price", Price},
                                              {8, "business_amount", TrimmedNumber, "%10.0f"},
                                              {9, "frozen_fare", TrimmedNumber, "%10.2f"}};

// AdvGridPreService, the booked withdrawals (every text trimmed).
inline constexpr TFieldRule kAppointments[] = {
    {0, "serial_no", Trimmed},         {1, "curr_date", Trimmed},
    {2, "draw_type_name", Trimmed},    {3, "max_balance", TrimmedNumber, "%10.2f"},
    {4, "precont_date", Trimmed},      {5, "execute_date", Trimmed},
    {6, "treat_status_name", Trimmed}, {7, "remark", Trimmed},
    {8, "treat_status", Trimmed},      {9, "draw_type", Trimmed},
    {10, "bank_no", Trimmed}};

// AdvGridPreEntrust, the unsent pre-orders of the pre-order file, from its
// listed fields.
inline constexpr std::string_view kPreEntrustFields[] = {"id",     "code",  "bs",   "kp",    "price",
                                                         "amount", "hedge", "time", "status"};
// Tag 0 takes no field from the file: with Fixed, the text in the field's place is itself the
// cell's value, so a new row starts with an unchecked box. That first column shifts the others by
// one against kPreEntrustFields: "id" has index 0 there and tag 1 here, "status" index 8 and tag
// 9. The nine remaining rules use the nine listed names, so a field renamed or added in one table
// needs the same change in the other. Price and amount have no show mode here, unlike in kEntrust,
// where they are shown with Price and Int.
inline constexpr TFieldRule kPreEntrust[] = {{0, platform::ui::StringGrid::kUnchecked, Fixed},
                                             {1, "id"},
                                             {2, "code"},
                                             {3, "bs", Side},
                                             {4, "kp", OpenClose},
                                             {5, "price"},
                                             {6, "amount"},
                                             {7, "hedge", HedgeName},
                                             {8, "time"},
                                             {9, "status", Sent}};

}  // namespace fxdesk::rules
