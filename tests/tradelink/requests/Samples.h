/*
 * Builds ready-filled input records for tests of the request builders. Each function returns a
 * fresh record by value, so a test may alter its copy without touching another's. The account
 * password and the token pass through EncryptText before they are stored, while the constants keep
 * the plain texts to compare with. Those constants are shared, so a change to one reaches every
 * sample that uses it.
 */
#pragma once
// Sample inputs of the request builders: one logged-in account whose texts
// carry blanks where the builders must trim, scrambled secrets, and a
// context of main-window texts.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/TextCodec.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace buildertest {

using namespace fxdesk;

inline constexpr std::string_view kPassword = "pw8899";
inline constexpr std::string_view kToken = "TK-0001";
// Keep this and the next constant in step: the second is the same text without the blank at each
// end.
inline constexpr std::string_view kStation = " 10.0.0.7;AA-BB-CC-DD-EE-FF ";
inline constexpr std::string_view kStationTrimmed = "10.0.0.7;AA-BB-CC-DD-EE-FF";

inline TPackContext Context() { return {"CHK123", "1", "P-500"}; }

inline TSessionRecord Session() {
  TSessionRecord s;
  // Runs before the setters, so that fields they leave alone have a defined state; the records
  // made with {} further down get theirs from value-initialisation.
  ClearSession(s);
  SetSessionFundAccount(s, "10086 ");
  SetSessionPassword(s, EncryptText(kPassword));
  SetSessionOpStation(s, kStation);
  // Stored as plain text, unlike the password and the token around it.
  SetSessionDbToken(s, "DB-TOKEN-42");
  SetSessionToken(s, EncryptText(kToken));
  s.ClientIndex = 7;
  return s;
}

inline TRequestHeader Header() {
  TRequestHeader h{};
  platform::writeFixed(h.fund_account, "10086");
  SetScrambledPassword(h, EncryptText(kPassword));
  SetScrambledToken(h, EncryptText(kToken));
  platform::writeFixed(h.op_station, kStation);
  platform::writeFixed(h.position_str, " 77 ");
  return h;
}

inline TEntrustRecord Entrust() {
  TEntrustRecord e;
  ClearEntrust(e);
  platform::writeFixed(e.fund_account, "10086");
  SetEntrustPassword(e, EncryptText(kPassword));
  SetEntrustToken(e, EncryptText(kToken));
  // A short station of its own, without outer blanks, so kStationTrimmed is not the text to expect
  // from this record.
  platform::writeFixed(e.op_station, "10.0.0.7;AA");
  platform::writeFixed(e.contract_code, "ag2412");
  platform::writeFixed(e.entrust_bs, "1");
  // Carries a trailing blank, which entrust_bs above does not.
  platform::writeFixed(e.futures_direction, "1 ");
  platform::writeFixed(e.futu_entrust_price, "4567.5");
  platform::writeFixed(e.entrust_amount, "3");
  platform::writeFixed(e.hedge_type, "0");
  e.entrust_no = 991;
  e.entrust_kind = 4;
  e.futu_entrust_prop = 0;
  platform::writeFixed(e.futu_exch_type, "F3");
  platform::writeFixed(e.futures_account, "888777");
  // This and withdraw_bs hold different numbers, 2 and 1, so one packed in place of the other can
  // be told apart.
  e.withdraw_direction = 2;
  e.withdraw_bs = 1;
  return e;
}

inline TChangePasswordRecord ChangePassword() {
  TChangePasswordRecord r{};
  platform::writeFixed(r.fund_account, "10086");
  SetScrambledPassword(r, EncryptText("old123"));
  platform::writeFixed(r.new_password, " new456 ");
  platform::writeFixed(r.op_station, kStation);
  return r;
}

// The caller picks direction and function number, so one sample serves several bank requests; the
// rest is fixed.
inline TBankReqParam BankParam(std::string direction, std::int32_t functionId) {
  TBankReqParam p;
  platform::writeFixed(p.fund_account, "10086");
  SetScrambledPassword(p, EncryptText(kPassword));
  platform::writeFixed(p.op_station, kStation);
  p.bank_no = "0102";
  p.transfer_direction = std::move(direction);
  p.fund_password = "fp11";
  p.bank_password = "bp22";
  p.occur_balance = "1000";
  p.function_id = functionId;
  return p;
}

inline TFundPasswordRecord FundPassword() {
  TFundPasswordRecord r{};
  platform::writeFixed(r.fund_account, "10086");
  platform::writeFixed(r.fund_password, " fp11 ");
  platform::writeFixed(r.op_station, kStation);
  return r;
}

inline TPreServiceRecord PreService() {
  TPreServiceRecord r{};
  platform::writeFixed(r.fund_account, "10086");
  SetScrambledPassword(r, EncryptText(kPassword));
  platform::writeFixed(r.fund_password, "fp11");
  platform::writeFixed(r.op_station, kStation);
  platform::writeFixed(r.branch_no, " 12");
  platform::writeFixed(r.begin_date, "20241101");
  platform::writeFixed(r.end_date, "20241130");
  r.serial_no = 55;
  platform::writeFixed(r.draw_type, "3");
  // r{} has already zeroed the whole record, so this changes nothing; it spells out that the
  // sample has an empty text here.
  r.treat_status[0] = '\0';
  platform::writeFixed(r.bank_no, "0102");
  platform::writeFixed(r.occur_balance, "2500.5");
  platform::writeFixed(r.occur_date, "20241108");
  platform::writeFixed(r.valid_date, "29991231");
  // Two characters, but six bytes in UTF-8: a width counted in characters would be too small.
  platform::writeFixed(r.remark, "备注");
  return r;
}

inline TIdentityInfoRecord IdentityInfo() {
  TIdentityInfoRecord r{};
  platform::writeFixed(r.fund_account, "10086");
  SetScrambledPassword(r, EncryptText(kPassword));
  platform::writeFixed(r.op_station, kStation);
  platform::writeFixed(r.remark, "新身份");
  return r;
}

inline TDictQueryRecord DictQuery() {
  TDictQueryRecord r{};
  platform::writeFixed(r.fund_account, "10086");
  // A number in year, month, day order, whereas the dates in PreService are texts.
  r.init_date = 20241105;
  platform::writeFixed(r.op_station, kStation);
  platform::writeFixed(r.branch_no, " 12");
  return r;
}

inline TBillConfirmRecord BillConfirm() {
  TBillConfirmRecord r{};
  platform::writeFixed(r.fund_account, "10086");
  SetScrambledPassword(r, EncryptText(kPassword));
  platform::writeFixed(r.op_station, kStation);
  SetScrambledToken(r, EncryptText(kToken));
  return r;
}

// The caller owns the packer and gets it before BeginPack: a test either hands it to a builder or,
// as Body in the request check test does, makes the BeginPack and EndPack calls itself.
inline std::unique_ptr<TBizPacker> Packer(TBizFormat format) { return NewBizPacker(format); }

}  // namespace buildertest
