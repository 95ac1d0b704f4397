// Plug-in messages into the order-entry plug-in's DllModuleDeal: host
// commands, answers to its own requests and the host's other traffic, as the
// host passes them on its main thread; queued answers are handed over by the
// plug-in's own posted drain. A message must never crash the panel.

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

#include "fuzz/PluginHost.h"
#include "plugins/entry/uRCTradeProc.h"

namespace {

constexpr std::int32_t kCodes[] = {PLUGIN_CMD_RESIZE,
                                   PLUGIN_CMD_REFRESH,
                                   PLUGIN_CMD_RELOAD_SETTINGS,
                                   PLUGIN_CMD_QUOTE_PICKED,
                                   PLUGIN_CMD_MARKET_DATA,
                                   PLUGIN_CMD_RECHECK_CONTRACT,
                                   PLUGIN_CMD_HOTKEY,
                                   PLUGIN_CMD_WITHDRAW_DONE,
                                   -2099,
                                   orderplug::FN_CHECK_CONTRACT,
                                   orderplug::FN_CHECK_COMBINATION_CONTRACT,
                                   orderplug::FN_SEND_COMMON_ENTRUST,
                                   644491,
                                   644492,
                                   634101};

constexpr const char* kFields[] = {
    "error_info",        "contract_code",    "futu_exch_type",  "futu_price_step", "uplimited_price",
    "downlimited_price", "amount_per_hand",  "entrust_no",      "futu_last_price", "enable_amount",
    "arbitrage_code",    "arbicode",         "first_code",      "second_code",     "leg_num",
    "max_limit_amount",  "min_limit_amount", "futures_account", "entrust_status",  "entrust_bs",
    "futures_direction", "hedge_type",       "entrust_amount",  "entrust_price"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fuzzsupport::PluginHost::Instance()->Load(PLUGIN_MODULE_ORDERPLUG)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzzsupport::PluginHost::Deal(data, size, kCodes, kFields)) return 0;
  QCoreApplication::sendPostedEvents();
  return 0;
}
