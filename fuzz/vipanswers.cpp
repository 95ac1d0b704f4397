// Answer bodies of any shape through the VIP edition's answer dispatcher:
// every routed function number, success and failure, into the window's real
// trade pages with the entry, the mini order window and the order dialogs
// present or absent and any trade page active. A handler may refuse a value;
// it must not crash, read out of bounds or loop.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/AnswerBuilder.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/VipWindow.h"
#include "platform/cfmmc/CfmmcEncrypt.h"
#include "tradelink/packets/BizPacket.h"
#include "vip/link/answers/uProcessRecvData.h"

namespace {

// Stands in for the encryption library's entry point and reports success with 0. It fills capacity
// bytes and puts the terminator at index capacity, so the buffer needs capacity + 1 bytes. With a
// capacity of 0 only the terminator is written, and with a negative one nothing is.
std::int32_t Entry(std::int32_t, const char*, const char*, const char*, char* output, std::int32_t capacity) {
  if (capacity > 0) std::memset(output, 'P', static_cast<std::size_t>(capacity));
  if (capacity >= 0) output[capacity] = '\0';
  return 0;
}

// Every field some VIP answer handler or grid filler reads.
const char* const kFields[] = {"error_info",          "error_message",
                               "amount_per_hand",     "arbitrage_code",
                               "bail_balance",        "bank_account",
                               "bank_name",           "bank_no",
                               "branch_no",           "business_amount",
                               "business_balance",    "business_flag",
                               "business_time",       "buy_high_price",
                               "cfmmc_key",           "client_name",
                               "client_rights",       "company_id",
                               "confirm_no",          "contract_code",
                               "contract_name",       "downlimited_price",
                               "enable_amount",       "enable_balance",
                               "entrust_amount",      "entrust_bs",
                               "entrust_no",          "entrust_status",
                               "entrust_time",        "exch_risk",
                               "fetch_balance",       "forceclose_reason_name",
                               "frozen_fare",         "fund_account",
                               "futu_average_price",  "futu_entrust_price",
                               "futu_entrust_prop",   "futu_exch_type",
                               "futu_impawn_balance", "futu_position_str",
                               "futu_price_step",     "futures_account",
                               "futures_direction",   "futures_rights",
                               "futures_restricts",   "hedge_type",
                               "hold_balance",        "hold_profit",
                               "hold_profit_float",   "hold_unit",
                               "init_date",           "key_id",
                               "last_login_info",     "limited_amount",
                               "main_flag",           "occur_balance",
                               "open_bail_ratio",     "position_str",
                               "post_balance",        "pre_rights_balance",
                               "real_amount",         "real_drop",
                               "real_drop_float",     "rights_balance",
                               "sale_low_price",      "seat_no",
                               "serial_no",           "tabconfirm_flag",
                               "today_open_amount",   "treat_status",
                               "uplimited_price",     "weave_type",
                               "futu_hq_raw",         "remark",
                               "futu_last_price"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

// The first byte picks the route, the second the error number, body form and time stamp, and the
// third the state of the window; the body comes from what follows. The window is set up before the
// dispatcher is built on it, and the answer is then opened and dispatched once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const fuzzsupport::ScratchFolder scratch("vipanswers");
  // Built once and never deleted, so its folder and pages serve every input and no destructor runs
  // for it at exit.
  static fuzzsupport::VipWindow* const window = new fuzzsupport::VipWindow(scratch.dir);
  static platform::cfmmc::CfmmcLibrary library(&Entry);

  const auto table = vip::TProcessRecvData::RoutingTable();
  // The route is a reference into the table, so the table has to stay in scope until the dispatch.
  // The modulo needs at least one route, and a change in the table's size or order sends saved
  // inputs to other handlers.
  const auto& route = table[data[0] % table.size()];
  // Bit 0 means success; otherwise bit 1 chooses between the two failure codes. A second byte of
  // 6, for example, gives 31019 with a body built from fields, because bit 2 is set as well.
  const std::int32_t errorNo = data[1] & 1 ? 0 : (data[1] & 2 ? 31019 : -1);
  const std::uint8_t windows = data[2];
  // Half the inputs are raw bodies, half answers built from known fields.
  const std::string body = (data[1] & 4)
                               ? fuzzsupport::structuredAnswer(data + 3, size - 3, kFields,
                                                               size & 1 ? TBizFormat::Biz1 : TBizFormat::Biz2)
                               : std::string(reinterpret_cast<const char*>(data + 3), size - 3);

  // The window outlives each input, so what the last one left is dropped first, and then every
  // switch below is set again. Without this a result would depend on the inputs run before it.
  window->Forget();
  window->entryPanelExists = windows & 1;
  window->miniExists = windows & 2;
  window->modiExists = windows & 4;
  window->lockHoldExists = windows & 8;
  window->showBusinessDetail = windows & 16;
  window->bankTabVisible = windows & 32;
  window->FormState().FBailQueryByDialog = windows & 64;
  window->FormState().FPriceFromHold = windows & 128;
  // The page number shares the high four bits with the switches above. With a third byte of 0xA0
  // the page is 10 % 9 = 1, while the bank tab is visible and prices come from the holding. Pages
  // 0 to 8 can all be reached.
  window->Tables().SetActivePage((windows >> 4) % 9);
  window->entryPanel.codeText = "IF2612";

  // A new dispatcher for each input keeps its own state from carrying over; the window and the
  // encryption library are the parts that stay.
  vip::TProcessRecvData proc(*window);
  proc.SetCfmmcLibrary(&library);
  TBizPacketReader reader;
  try {
    // The unpacker is a reference obtained from the reader, which is declared outside the try
    // block and so outlives the dispatch. Only packet errors are caught, from opening or from a
    // handler; any other exception leaves the function and ends the run as a failure.
    TBizUnpacker& u = reader.Open(body);
    proc.DispatchAnswer(route.functionNo, errorNo, u, (data[1] & 8) ? "09:00:00 000 ->" : "");
  } catch (const EBizPacketError&) {
    // a body the format 1 reader refuses never reaches a handler
  }
  return 0;
}
