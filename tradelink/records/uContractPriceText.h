#pragma once
// TContractPriceText: the contract check's answer as texts, filled by
// TFuturesR4Comm::FetchContractInfo for the order-entry panel and the
// quick-close window. Fixed-width fields without gaps, NUL-terminated when
// shorter, at most their width.

#include <cstddef>

namespace fxdesk {

#pragma pack(push, 1)
struct TContractPriceText {
  char enable_balance[33];     // "%.2f"
  char buy_high_price[16];     // "%.3f"
  char sale_low_price[16];     // "%.3f"
  char uplimited_price[16];    // "%.3f"
  char downlimited_price[16];  // "%.3f"
  char futu_last_price[16];    // "%.3f"
  char pre_square_price[16];   // "%.3f"
  char futu_exch_type[2];      // as received
  char buy_amount[10];         // decimal integer
  char sale_amount[10];
  char real_buy_amount[10];
  char real_sale_amount[10];
  char futu_price_step[16];  // "%.3f"
};
#pragma pack(pop)

static_assert(sizeof(TContractPriceText) == 187);
static_assert(offsetof(TContractPriceText, buy_high_price) == 33);
static_assert(offsetof(TContractPriceText, futu_exch_type) == 129);
static_assert(offsetof(TContractPriceText, buy_amount) == 131);
static_assert(offsetof(TContractPriceText, futu_price_step) == 171);

}  // namespace fxdesk
