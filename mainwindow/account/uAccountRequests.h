#pragma once
// The heads the account pages put on their requests: fund account and
// scrambled password from the session record, the operator station (client
// IP ";" network-card address) and, where a request carries one, the token.

#include <string>

#include "platform/core/TextUtil.h"
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {

class IMainWindowServices;

std::string AccountStation(IMainWindowServices& services);
TRequestHeader AccountRequestHeader(IMainWindowServices& services);
TBillConfirmRecord BillConfirmRecord(IMainWindowServices& services);
// A booking's head: account, scrambled password, station, branch (7).
void FillPreServiceHead(IMainWindowServices& services, TPreServiceRecord& record);

// Overwrites a secret's bytes before it is released.
inline void WipeText(std::string& text) { platform::wipeText(text); }
template <std::size_t N>
void WipeField(char (&field)[N]) {
  auto* p = reinterpret_cast<volatile char*>(field);
  for (std::size_t i = 0; i < N; ++i) p[i] = 0;
}

}  // namespace fxdesk
