/*
 * Builds the account pages' request records from the main window's session and operator data. The
 * builders start from a zeroed record and let FillHead write account, password and station, so
 * those three have one source; the pre-service record adds the form's fields and the branch. No
 * state is kept between calls.
 */
#include "vip/window/account/uAccountRequests.h"

#include <cstring>

#include "platform/core/TextCodec.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace vip {

namespace {

// Account, password and station of every record.
template <typename Record>
void FillHead(IMainWindowServices& services, Record& r) {
  const TSessionRecord& s = services.Session();
  platform::writeFixed(r.fund_account, SessionFundAccount(s));
  // The password is copied as raw bytes over its whole size, so it arrives exactly as the session
  // holds it; the build stops if the two sizes differ.
  static_assert(sizeof r.password == sizeof s.Password);
  std::memcpy(r.password, s.Password, sizeof r.password);
  platform::writeFixed(r.op_station, AccountStation(services.Operator()));
}

template <std::size_t N, std::size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
  static_assert(N == M);
  std::memcpy(to, from, N);
}

}  // namespace

std::string AccountStation(const TROperator& op) {
  // The limit of 40 counts GBK bytes, in which a Chinese character takes two.
  return platform::cutToGbkBytes(op.StationPrefix + ";" + op.MacAddress, 40);
}

TRequestHeader AccountRequestHeader(IMainWindowServices& services) {
  TRequestHeader h{};
  FillHead(services, h);
  return h;
}

TBillConfirmRecord BillConfirmRecord(IMainWindowServices& services) {
  TBillConfirmRecord r{};
  FillHead(services, r);
  return r;
}

TPreServiceRecord CompletePreServiceRecord(IMainWindowServices& services,
                                           const fxdesk::TPreServiceRecord& f) {
  TPreServiceRecord r{};
  CopyField(r.fund_password, f.fund_password);
  CopyField(r.begin_date, f.begin_date);
  CopyField(r.end_date, f.end_date);
  r.serial_no = f.serial_no;
  CopyField(r.draw_type, f.draw_type);
  CopyField(r.treat_status, f.treat_status);
  CopyField(r.bank_no, f.bank_no);
  CopyField(r.occur_balance, f.occur_balance);
  CopyField(r.occur_date, f.occur_date);
  CopyField(r.valid_date, f.valid_date);
  CopyField(r.remark, f.remark);
  // The head comes from the session and the operator, not from the form's record.
  FillHead(services, r);
  platform::writeFixed(r.branch_no,
                       platform::cutToGbkBytes(services.Operator().BranchNo, sizeof r.branch_no));
  return r;
}

}  // namespace vip
