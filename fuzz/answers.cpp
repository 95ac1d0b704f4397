// Answer bodies of any shape through the answer dispatcher: every routed
// function number, success and failure, with the windows the handlers reach
// present or absent. A handler may refuse a value; it must not crash, read
// out of bounds or loop.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/AnswerBuilder.h"
#include "platform/cfmmc/CfmmcEncrypt.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace {

// Every input argument is ignored and 0 is returned, so whatever CfmmcLibrary passes in, the
// result is a run of capacity letters P and a closing NUL. The handlers that use the library thus
// get a fixed text of full length on every run.
std::int32_t Entry(std::int32_t, const char*, const char*, const char*, char* output, std::int32_t capacity) {
  if (capacity > 0) std::memset(output, 'P', static_cast<std::size_t>(capacity));
  // The NUL goes one past the filled bytes, so the caller's buffer must hold capacity + 1 bytes: a
  // capacity of 4 writes PPPP at 0 to 3 and the NUL at 4. Zero writes the NUL alone, a negative
  // capacity nothing.
  if (capacity >= 0) output[capacity] = '\0';
  return 0;
}

// Every field some answer handler reads.
const char* const kFields[] = {"error_info",
                               "futu_price_step",
                               "uplimited_price",
                               "downlimited_price",
                               "sale_low_price",
                               "buy_high_price",
                               "futu_last_price",
                               "futu_exch_type",
                               "contract_code",
                               "enable_amount",
                               "enable_balance",
                               "entrust_no",
                               "futu_entrust_price",
                               "entrust_amount",
                               "entrust_bs",
                               "hedge_type",
                               "futures_direction",
                               "fetch_balance",
                               "rights_balance",
                               "futu_hq_raw",
                               "arbicontract_id",
                               "client_name",
                               "fund_account",
                               "tabconfirm_flag",
                               "branch_no",
                               "init_date",
                               "client_rights",
                               "main_flag",
                               "seat_no",
                               "futures_account",
                               "futures_rights",
                               "futures_restricts",
                               "company_id",
                               "cfmmc_key",
                               "key_id",
                               "futu_diff_time",
                               "curr_time",
                               "last_date",
                               "remark",
                               "l_customer_id",
                               "check_tab_data",
                               "vc_frame",
                               "bank_no",
                               "bank_account",
                               "bank_name",
                               "bk_lower_limit_out"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Three control bytes come before the body. Exactly three give an empty body, and below that
  // size - 3 would wrap round.
  if (size < 3) return 0;
  const auto table = fxdesk::TProcessRecvData::RoutingTable();
  // One byte picks the route, so entries past the first 256 could not be reached if the table grew
  // that long.
  const auto& route = table[data[0] % table.size()];
  // Bit 0 set means success, otherwise bit 1 chooses between the two failures. A byte of 6 gives
  // 22005 and, through bit 2, a body built from kFields.
  const std::int32_t errorNo = data[1] & 1 ? 0 : (data[1] & 2 ? 22005 : -1);
  const std::uint8_t windows = data[2];
  // Half the inputs are raw bodies, half answers built from known fields.
  const std::string body = (data[1] & 4)
                               ? fuzzsupport::structuredAnswer(data + 3, size - 3, kFields,
                                                               size & 1 ? TBizFormat::Biz1 : TBizFormat::Biz2)
                               : std::string(reinterpret_cast<const char*>(data + 3), size - 3);

  // Built anew for each input, so no window or flag carries over to the next one.
  fxdesk::testing::FakeMainWindowServices main;
  if (windows & 1) main.miniEntrust = std::make_unique<fxdesk::testing::FakeMiniEntrust>();
  if (windows & 2) main.modiPrice = std::make_unique<fxdesk::testing::FakeEntryDialog>();
  if (windows & 4) main.lockHold = std::make_unique<fxdesk::testing::FakeEntryDialog>();
  if (windows & 8) main.preService = std::make_unique<fxdesk::testing::FakePreServiceWindow>();
  main.FormState().FReverseOpenRequest = windows & 16;
  main.FormState().FOppositePrice = windows & 32;
  main.depthVisible = windows & 64;
  main.bankTabVisible = windows & 128;
  main.entryPanel.codeText = "cu2601";
  // The page comes from the same byte as the flags: 21 sets bits 1, 4 and 16 and gives page 1, so
  // each set of flags is met with one page only.
  main.tradePage = windows % 5;

  // Static because proc is given its address: it is built once and outlives every proc.
  static platform::cfmmc::CfmmcLibrary library(&Entry);
  fxdesk::TProcessRecvData proc(main);
  proc.SetCfmmcLibrary(&library);
  proc.SetRelogin([](fxdesk::TSessionRecord& s) { s.ReturnCode = 0; });

  // Declared outside the try block, so the unpacker that Open returns by reference keeps its
  // reader for the whole dispatch.
  TBizPacketReader reader;
  // Only EBizPacketError is caught. Any other exception leaves the function and stops the fuzzer
  // as a finding.
  try {
    TBizUnpacker& u = reader.Open(body);
    proc.DispatchAnswer(route.functionNo, errorNo, u, "09:00:00 000 ->");
  } catch (const EBizPacketError&) {
    // a body the format 1 reader refuses never reaches a handler
  }
  return 0;
}
