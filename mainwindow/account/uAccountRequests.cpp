/*
 * Builds the common part of account requests from the session and operator records held by the
 * main window's services. Session and station are read again for every request, so nothing is
 * cached here, and the fixed-size fields are filled through bounded writes.
 */
#include "mainwindow/account/uAccountRequests.h"

#include "platform/core/TextCodec.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

std::string AccountStation(IMainWindowServices& services) {
  const TROperator& op = services.Operator();
  // The cut comes after joining, so a long prefix costs the end of the network-card address first.
  return platform::cutToGbkBytes(op.StationPrefix + ";" + op.MacAddress, 40);
}

TRequestHeader AccountRequestHeader(IMainWindowServices& services) {
  TRequestHeader h{};
  const TSessionRecord& s = services.Session();
  platform::writeFixed(h.fund_account, SessionFundAccount(s));
  SetScrambledPassword(h, SessionPassword(s));
  platform::writeFixed(h.op_station, AccountStation(services));
  return h;
}

TBillConfirmRecord BillConfirmRecord(IMainWindowServices& services) {
  // Zeroed first, so fields not set below go out as zero bytes.
  TBillConfirmRecord r{};
  const TSessionRecord& s = services.Session();
  platform::writeFixed(r.fund_account, SessionFundAccount(s));
  SetScrambledPassword(r, SessionPassword(s));
  platform::writeFixed(r.op_station, AccountStation(services));
  SetScrambledToken(r, SessionToken(s));
  return r;
}

// Writes into the caller's record and leaves its other booking fields as they were.
void FillPreServiceHead(IMainWindowServices& services, TPreServiceRecord& record) {
  const TSessionRecord& s = services.Session();
  platform::writeFixed(record.fund_account, SessionFundAccount(s));
  SetScrambledPassword(record, SessionPassword(s));
  platform::writeFixed(record.op_station, AccountStation(services));
  platform::writeFixed(record.branch_no, platform::cutToGbkBytes(services.Operator().BranchNo, 7));
}

}  // namespace fxdesk
