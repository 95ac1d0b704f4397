/*
 * Builds filled records for the tests, each returned by value, so a test can change its copy
 * without touching another's. Account, scrambled password and station come from the constants at
 * the top, which the tests also compare against; one template writes these three head fields
 * wherever a record has them all, and the builders then add their own fields. Records that are
 * cleared by a function must be cleared first, since clearing after the head is written would wipe
 * it. Nothing is shared between calls except the constants.
 */
#pragma once
// Sample inputs of the VIP edition's tests: one logged-in account whose
// texts carry blanks where the builders trim, an order, a query header, the
// account-service records and the client report.

#include <string>
#include <string_view>

#include "ScrambledPassword.h"
#include "platform/core/TextCodec.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/requests/uRCTradeProc.h"

namespace viptest {

using namespace vip;

inline constexpr std::string_view kAccount = "80001234";
inline constexpr std::string_view kPassword = "Pw#12345";
// One blank on each side, none inside. The next constant is the same text without them, so the two
// must be changed together.
inline constexpr std::string_view kStation = " 192.168.1.9;001122334455 ";
inline constexpr std::string_view kStationTrimmed = "192.168.1.9;001122334455";
// The senders' tests expect this text wherever a request body has a check_field.
inline constexpr std::string_view kCheck = "CHK42";

// Goes through the session's setters instead of the head template. The account gets one blank
// behind it and the station has one at both ends, so a body that carries them untrimmed differs
// from the constants.
inline TSessionRecord Session() {
  TSessionRecord s;
  ClearSession(s);
  s.Window = 77;
  SetSessionServerAddress(s, "10.0.0.5");
  s.ServerPort = 9100;
  // The account constant is turned into a string first because a string_view has no + with a
  // literal.
  SetSessionFundAccount(s, std::string(kAccount) + " ");
  PutSessionPassword(s, kPassword);
  SetSessionOpStation(s, kStation);
  return s;
}

// A template because the record types share field names and no base. The password must be a char
// array, as its length is deduced from it; a record that lacks one of the three fields does not
// compile here.
template <typename Record>
void FillHead(Record& r) {
  platform::writeFixed(r.fund_account, kAccount);
  PutPassword(r.password, kPassword);
  platform::writeFixed(r.op_station, kStation);
}

// A complete order with consistent prices: 3500.2 lies between the limits 3150.8 and 3850.6 set
// further down, all of them held as text.
inline TEntrustRecord Entrust() {
  TEntrustRecord e;
  ClearEntrust(e);
  FillHead(e);
  platform::writeFixed(e.contract_code, "IF2412");
  platform::writeFixed(e.entrust_bs, "1");
  // One blank behind the digit here and one before it in the amount, so that both ends of a field
  // are covered.
  platform::writeFixed(e.futures_direction, "1 ");
  platform::writeFixed(e.futu_entrust_price, "3500.2");
  platform::writeFixed(e.entrust_amount, " 2");
  platform::writeFixed(e.hedge_type, "0");
  e.entrust_no = 1001;
  e.entrust_source = 4;
  platform::writeFixed(e.futu_exch_type, "F4");
  platform::writeFixed(e.seat_no, "S0001");
  platform::writeFixed(e.futures_account, "T001");
  platform::writeFixed(e.futures_rights, "A");
  platform::writeFixed(e.futures_restricts, "R");
  platform::writeFixed(e.branch_no, "8");
  platform::writeFixed(e.uplimited_price, "3850.6");
  platform::writeFixed(e.downlimited_price, "3150.8");
  return e;
}

// The braces value-initialise the header, so no clearing function is needed. Dates are plain
// numbers in year, month, day order: 20261201 to 20261213, with the valid date one day after the
// end.
inline TRequestHeader Header() {
  TRequestHeader h{};
  FillHead(h);
  platform::writeFixed(h.position_str, " POS-7 ");
  h.begin_date = 20261201;
  h.end_date = 20261213;
  h.query_mode = 2;
  h.action_in = 1;
  h.total_type = 1;
  h.vc_frame = 3;
  h.check_type = 1;
  h.valid_date = 20261214;
  platform::writeFixed(h.en_entrust_status, "0127D");
  platform::writeFixed(h.contract_code, "IF2412");
  platform::writeFixed(h.futures_account, "T001");
  return h;
}

// Dates are text in this record, while the request header holds them as numbers.
inline TPreServiceRecord PreService() {
  TPreServiceRecord r{};
  FillHead(r);
  platform::writeFixed(r.fund_password, "fp123");
  platform::writeFixed(r.branch_no, "8");
  platform::writeFixed(r.begin_date, "20261201");
  platform::writeFixed(r.end_date, "20261213");
  r.serial_no = 55;
  platform::writeFixed(r.draw_type, "1");
  platform::writeFixed(r.treat_status, "0");
  platform::writeFixed(r.bank_no, "3");
  platform::writeFixed(r.occur_balance, "500.5");
  platform::writeFixed(r.occur_date, "20261215");
  platform::writeFixed(r.valid_date, "20261220");
  platform::writeFixed(r.remark, "note");
  return r;
}

// The head is in fixed char fields like elsewhere, but the other members are assigned directly, so
// no length limit of a fixed field applies to them.
inline TBankReqParam Bank() {
  TBankReqParam p;
  FillHead(p);
  p.bank_no = "3";
  p.transfer_direction = "1";
  p.fund_password = "fp123";
  p.bank_password = "bp456";
  p.occur_balance = "1000";
  return p;
}

// The current password comes with the head and the new one differs from it, so a body that swaps
// the two is noticed. Both are scrambled.
inline TChangePasswordRecord ChangePassword() {
  TChangePasswordRecord r{};
  FillHead(r);
  PutPassword(r.new_password, "newPw9");
  return r;
}

// The fund password is written as plain text here, unlike the trade password, which goes in
// scrambled.
inline TFundPasswordRecord FundPassword() {
  TFundPasswordRecord r{};
  platform::writeFixed(r.fund_account, kAccount);
  platform::writeFixed(r.fund_password, "fp123");
  platform::writeFixed(r.op_station, kStation);
  return r;
}

// The remark has a blank inside it, which trimming the ends must leave alone.
inline TIdentityInfoRecord Identity() {
  TIdentityInfoRecord r{};
  FillHead(r);
  platform::writeFixed(r.remark, "my words");
  return r;
}

inline TDictQueryRecord Dictionary() {
  TDictQueryRecord r{};
  platform::writeFixed(r.fund_account, kAccount);
  r.init_date = 20261214;
  platform::writeFixed(r.op_station, kStation);
  platform::writeFixed(r.branch_no, "8");
  return r;
}

inline TBillConfirmRecord BillConfirm() {
  TBillConfirmRecord r{};
  FillHead(r);
  return r;
}

// The values are positional, so their order must follow TClientInfo. Both parameters are taken by
// value and moved in; the defaults describe a log-in report.
inline TClientInfo ClientInfo(std::string mark = "I", std::string remark = "VIP Login") {
  return {"10.0.0.5",      "80001234",       "8",      "V",           "1.2.3.4",
          "Windows",       "desk-1",         "trader", "192.168.1.9", "001122334455",
          std::move(mark), std::move(remark)};
}

}  // namespace viptest
