#pragma once
// Parts of the post-login step requests that both editions build alike, over
// either edition's operator block: the operator station text, the trading
// date as a number, the dictionary query of step 622101 and the fields of
// the system-messages query of step 1016.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/TextCodec.h"
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {

// The operator station of the log-in and step requests: the client's
// address text, ";" and the network-card address, at most 40 bytes.
template <class TOperator>
std::string StationText(const TOperator& op) {
  return platform::cutToGbkBytes(op.StationPrefix + ";" + op.MacAddress, 40);
}

// A date text (yyyymmdd) as a number; fallback when it is not one.
std::int32_t StepDateNumber(std::string_view text, std::int32_t fallback);

// The dictionary query: the fund account, the trading date (the log-in
// answer's init_date, kDefaultDictInitDate when it is no number), the
// station text and the branch (at most 7 characters).
template <class TOperator>
TDictQueryRecord DictionaryQuery(std::string_view fundAccount, const TOperator& op) {
  TDictQueryRecord r{};
  platform::writeFixed(r.fund_account, fundAccount);
  r.init_date = StepDateNumber(op.InitDate, kDefaultDictInitDate);
  platform::writeFixed(r.op_station, StationText(op));
  platform::writeFixed(r.branch_no, std::string_view(op.BranchNo).substr(0, 7));
  return r;
}

// The system-messages query's own fields in a request header that carries
// the account: combination 0, check type 1, the trading date (0 when it is
// no number).
template <class THeader, class TOperator>
void FillSystemMessagesQuery(THeader& h, const TOperator& op) {
  h.combine_no = 0;
  h.check_type = 1;
  h.valid_date = StepDateNumber(op.InitDate, 0);
}

}  // namespace fxdesk
