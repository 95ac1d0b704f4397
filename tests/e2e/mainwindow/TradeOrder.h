#pragma once
// A buy-to-open market order of the demo account (on cu2601 of the built-in
// market unless told another contract), as the entry panel would send it.

#include <string>

#include "platform/core/TextCodec.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

inline TEntrustRecord DemoMarketOrder(const TSessionRecord& session, const char* account, int hands,
                                      const char* contract = "cu2601") {
  TEntrustRecord r;
  ClearEntrust(r);
  platform::writeFixed(r.fund_account, sizeof r.fund_account, account);
  SetEntrustToken(r, SessionToken(session));
  platform::writeFixed(r.op_station, sizeof r.op_station, SessionOpStation(session));
  platform::writeFixed(r.contract_code, sizeof r.contract_code, contract);
  platform::writeFixed(r.entrust_bs, sizeof r.entrust_bs, "1");
  platform::writeFixed(r.futures_direction, sizeof r.futures_direction, "1");
  platform::writeFixed(r.futu_entrust_price, sizeof r.futu_entrust_price, "0");
  platform::writeFixed(r.entrust_amount, sizeof r.entrust_amount, std::to_string(hands));
  platform::writeFixed(r.hedge_type, sizeof r.hedge_type, "0");
  platform::writeFixed(r.futu_exch_type, sizeof r.futu_exch_type, "F3");
  platform::writeFixed(r.futures_account, sizeof r.futures_account, "TC-F3");
  r.futu_entrust_prop = 1;
  return r;
}

}  // namespace fxdesk
