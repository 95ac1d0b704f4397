#pragma once
// The header of one group order: what the entry panel held when 下单 (or 预埋)
// was pressed. Texts are UTF-8, NUL-padded, written with platform::writeFixed
// (cut without splitting a character); the header is zeroed first.

#include <cstdint>

#include "plugins/group/uAgencyRecords.h"

namespace basketplug {

struct TCombineOrderHeader {
  char FundAccount[32];    // group: the agent's account; one client: the client's
  char Password[101];      // group: the session's scrambled password; one client: the client's, clear
  std::int32_t GroupNo;    // 0 for one client
  std::int32_t OrderMode;  // the group's order mode; 2 for one client
  char ExchType[3];
  // Room for option codes ("SR601C5000", "IO2601-C-4000"): a code cut to
  // seven characters would name another contract.
  char ContractCode[kContractCodeWidth];
  char EntrustBs[2];
  char FuturesDirection[2];
  char Price[16];
  char Amount[10];
  char HedgeType[2];
};

}  // namespace basketplug
