#pragma once
// TMemDB of the VIP edition: the back end's data dictionary as fxdesk keeps
// it (tradelink/records/uMemTable.h), except that its keys compare with
// regard to letter case: GetPrompt("ENTRUST_STATUS", "8") finds nothing where
// the dictionary holds entrust_status.

#include "tradelink/records/uMemTable.h"

namespace vip {

class TMemDB : public fxdesk::TMemDB {
 public:
  TMemDB() : fxdesk::TMemDB(fxdesk::TDictKeyCase::MatchCase) {}
};

}  // namespace vip
