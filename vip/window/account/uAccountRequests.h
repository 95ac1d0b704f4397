#pragma once
// The heads the VIP account pages put on their requests: fund account and
// trade password of the session record, the station text (client IP ";"
// network-card address) and, where a request carries it, the branch.
// Every record built here holds the trade password: the caller wipes it
// (WipeRecord) once it is sent.

#include <string>

#include "dialogs/orders/uPreServiceRules.h"
#include "tradelink/records/uRequestRecords.h"
#include "vip/link/records/uRequestRecords.h"

namespace vip {

class IMainWindowServices;
struct TROperator;

std::string AccountStation(const TROperator& op);
TRequestHeader AccountRequestHeader(IMainWindowServices& services);
TBillConfirmRecord BillConfirmRecord(IMainWindowServices& services);
// TfrmMain.CompletePreServiceRecord: the booking window's record (fxdesk's
// layout, its password field unused) copied into this edition's, with fund
// account, password, station text and branch.
TPreServiceRecord CompletePreServiceRecord(IMainWindowServices& services,
                                           const fxdesk::TPreServiceRecord& form);

}  // namespace vip
