// Plug-in messages into the group-order plug-in's DllModuleDeal: host
// commands, synchronous replies, answers, reports and quotes, as the host
// passes them on its main thread. Queued items are handed over by the
// plug-in's own threads; each input waits until its queues are empty. A
// message must never crash the window or leave its queues stuck.

#include <QCoreApplication>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/PluginHost.h"
#include "plugins/group/uPreParePack.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace {

using namespace basketplug;

// Host commands and function numbers share this one table, which goes to PluginHost::Deal beside
// kFields. The array is constexpr, so an entry must be a compile-time constant, be it a named one
// or a bare number.
constexpr std::int32_t kCodes[] = {PLUGIN_CMD_RESIZE,
                                   PLUGIN_CMD_REFRESH,
                                   PLUGIN_CMD_RELOAD_SETTINGS,
                                   PLUGIN_CMD_QUOTE_PICKED,
                                   PLUGIN_CMD_MARKET_DATA,
                                   PLUGIN_CMD_HOTKEY,
                                   -2099,
                                   FN_CONFIRM_BILL,
                                   FN_QUERY_AGENCY_GROUPS,
                                   FN_ADD_AGENCY_GROUP,
                                   FN_MODIFY_AGENCY_GROUP,
                                   FN_DELETE_AGENCY_GROUP,
                                   FN_ADD_AGENCY_CLIENT,
                                   FN_MODIFY_AGENCY_CLIENT,
                                   FN_DELETE_AGENCY_CLIENT,
                                   FN_WITHDRAW_AGENCY_ENTRUST,
                                   FN_CHECK_AGENCY_PASSWORD,
                                   FN_QUERY_SETTLEMENT_BILL,
                                   FN_OPEN_TOKEN_SESSION,
                                   FN_CLOSE_TOKEN_SESSION,
                                   FN_QRT_CONFIRM_BILL,
                                   FN_TOKEN_HEARTBEAT,
                                   FN_CHECK_CONTRACT,
                                   FN_CHECK_ENTRUST_PRICE,
                                   FN_WITHDRAW_ENTRUST,
                                   FN_SEND_AGENCY_ENTRUST,
                                   FN_QUERY_FUND,
                                   FN_QUERY_HOLD,
                                   FN_QUERY_ENTRUSTS,
                                   FN_QUERY_BUSINESS,
                                   FN_QUERY_AGENCY_ENTRUSTS,
                                   FN_QUERY_AGENCY_ENTRUST_DETAILS,
                                   FN_PUSH_ENTRUST_REPORT,
                                   FN_PUSH_BUSINESS_REPORT,
                                   FN_GET_DB_TOKEN};

// Field names handed to Deal together with the codes. Each spelling is an entry of its own, so
// cancel_amount and cacel_amount are two different fields here, as are token and db_token.
constexpr const char* kFields[] = {"error_info",
                                   "action_in",
                                   "amount_per_hand",
                                   "arbitrage_code",
                                   "batch_no",
                                   "bill_flag",
                                   "business_amount",
                                   "business_balance",
                                   "business_time",
                                   "buy_amount",
                                   "cancel_amount",
                                   "check_field",
                                   "client_index",
                                   "client_name",
                                   "combine_name",
                                   "combine_no",
                                   "combine_password",
                                   "confirm_no",
                                   "contract_code",
                                   "credited_type",
                                   "current_amount",
                                   "db_token",
                                   "downlimited_price",
                                   "enable_amount",
                                   "enable_balance",
                                   "entrust_amount",
                                   "entrust_bs",
                                   "entrust_no",
                                   "entrust_status",
                                   "entrust_time",
                                   "fetch_balance",
                                   "frozen_fare",
                                   "fund_account",
                                   "fund_account_join",
                                   "fund_account_main",
                                   "futu_average_price",
                                   "futu_business_no",
                                   "futu_business_price",
                                   "futu_entrust_price",
                                   "futu_entrust_prop",
                                   "futu_exch_type",
                                   "futu_position_str",
                                   "futu_price_step",
                                   "futures_account",
                                   "futures_direction",
                                   "group_name",
                                   "group_no",
                                   "heartbeat_time",
                                   "hedge_type",
                                   "hold_balance",
                                   "hold_profit",
                                   "hold_profit_float",
                                   "l_customer_id",
                                   "leg_num",
                                   "max_limit_amount",
                                   "min_limit_amount",
                                   "money_type",
                                   "op_station",
                                   "order_no",
                                   "position_str",
                                   "pre_rights_balance",
                                   "real_drop",
                                   "report_flag",
                                   "rights_balance",
                                   "sale_amount",
                                   "token",
                                   "uplimited_price",
                                   "vc_frame",
                                   "entrust_price",
                                   "futu_report_no",
                                   "firm_no",
                                   "operator_no",
                                   "client_group",
                                   "business_total_amount",
                                   "cacel_amount",
                                   "branch_no",
                                   "futu_entrust_type",
                                   "curr_time",
                                   "weave_type",
                                   "business_price",
                                   "exch_bail_balance",
                                   "bail_balance",
                                   "futu_impawn_balance"};

// Set once in LLVMFuzzerInitialize, before the first input, and non-null from then on, since
// start-up aborts otherwise. QueuesEmpty relies on that and does not check it. The same window
// serves all inputs, so what one message changes in it is still there for the next. Nothing in
// these functions deletes it.
TfrmCombinEntrust* window = nullptr;

// Tells the wait loop whether the plug-in's threads still hold work. The three counts are read one
// after another while those threads run, so the answer is not a single snapshot of all queues. It
// also speaks of the queues alone: an item already taken out may still be on its way to this
// thread as a posted event.
bool QueuesEmpty() {
  const TRCThreadManager* threads = window->Threads();
  // Without a thread manager there is nothing to wait for, so this counts as empty; otherwise such
  // a window would run into the deadline on each input. A single missing queue is treated the same
  // way below.
  if (!threads) return true;
  // The casts to the common base give the braced list one element type, which the loop needs to
  // deduce it.
  for (const TBaseProessThread* queue : {static_cast<const TBaseProessThread*>(threads->AnswerThread()),
                                         static_cast<const TBaseProessThread*>(threads->PriceThread()),
                                         static_cast<const TBaseProessThread*>(threads->RealBackThread())})
    if (queue && queue->QueuedCount() > 0) return false;
  return true;
}

}  // namespace

// The fuzzer calls this once, ahead of all inputs, so the cost of loading the plug-in is paid a
// single time. The downcast is not checked at run time: it holds only as long as the module named
// here is the one whose window is a TfrmCombinEntrust.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  window =
      static_cast<TfrmCombinEntrust*>(fuzzsupport::PluginHost::Instance()->Load(PLUGIN_MODULE_BASKETPLUG));
  // A null result stays null through the cast, so testing afterwards is enough. Going on without a
  // window would make every input fail in QueuesEmpty, far from the cause.
  if (!window) std::abort();
  return 0;
}

// The input is dealt first, then this thread pumps events until the queues are empty, then
// leftovers are delivered. Draining before the return matters because window and threads live on:
// an item left over would be handled during the next input, and a crash would be blamed on the
// wrong bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // When Deal returns false the input ends here, with no pumping and no wait.
  if (!fuzzsupport::PluginHost::Deal(data, size, kCodes, kFields)) return 0;
  // The queues hand their items to this thread; a queue that does not empty
  // within the deadline is stuck.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The body runs before the first check, so events already posted are handled even when the
  // queues are empty from the start. Sleeping here instead would not do, as the items are handed
  // to this very thread. The 5 is an upper limit in milliseconds: the call returns sooner when no
  // event is pending, and the loop then simply asks again.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The clock is read after the pump and before the queues, so a round that ends past ten
    // seconds aborts even if it has just emptied them. Since it is read only between pumps, a
    // handler that never returns is not caught by this deadline. Aborting makes the fuzzer keep
    // the input as a crash.
    if (std::chrono::steady_clock::now() > deadline) std::abort();
  } while (!QueuesEmpty());
  // A thread can take its last item and post it after the final pump but before QueuesEmpty reads
  // its count. The loop then ends with that event still pending, and this call delivers it while
  // the input that caused it is still the current one.
  QCoreApplication::sendPostedEvents();
  return 0;
}
