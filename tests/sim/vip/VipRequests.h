/*
 * Builds request bodies from fixed test data. Inputs holds the account and password, and its
 * methods fill one record type each from them; Body makes a packer, lets a Build callback write
 * into it with those Inputs, and returns the packed bytes. A test changes the Inputs fields before
 * the call to send a different account or password.
 */
#pragma once
// Requests of the VIP edition for fxsim's tests, written by the edition's own
// builders from its records: the demo's VIP account, its passwords and the
// trading date's check field.

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/TextCodec.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "tradelink/packets/BizPacket.h"
#include "vip/link/requests/uRCTradeProc.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace vipsim {

inline constexpr char kVip[] = "80009001";
inline constexpr char kDesk[] = "80001234";  // an account of fxdesk's subsystem
inline constexpr char kPassword[] = "123456";
inline constexpr char kFundPassword[] = "654321";
inline constexpr char kDate[] = "20261214";

// The VIP records of the tests, for the account given.
struct Inputs {
  std::string account = kVip;
  std::string password = kPassword;
  // Derived from kDate for each object; the record methods below don't write it, so a Build that
  // needs it reads it from here.
  std::string checkField = vip::TBusinessToolKit::EncodeCheckField(kDate);

  // Works for a record type that has these three fields. Call it after the record is cleared.
  template <typename Record>
  void Head(Record& r) const {
    platform::writeFixed(r.fund_account, account);
    viptest::PutPassword(r.password, password);
    platform::writeFixed(r.op_station, "127.0.0.1;AABBCCDDEEFF");
  }
  // Goes through the session setters instead of Head, so the station text must be kept the same in
  // both.
  vip::TSessionRecord Session() const {
    vip::TSessionRecord s;
    vip::ClearSession(s);
    vip::SetSessionFundAccount(s, account);
    viptest::PutSessionPassword(s, password);
    vip::SetSessionOpStation(s, "127.0.0.1;AABBCCDDEEFF");
    return s;
  }
  vip::TRequestHeader Header(std::string_view position = "") const {
    vip::TRequestHeader h{};
    Head(h);
    platform::writeFixed(h.position_str, position);
    // Dates here are yyyymmdd numbers; the end and valid dates repeat kDate and must change with
    // it.
    h.begin_date = 20261201;
    h.end_date = 20261214;
    h.check_type = 1;
    h.valid_date = 20261214;
    return h;
  }
  // An empty price is tested first because strtod would also give 0 for it: "0.00" sets the
  // property to 1, "3500" and "" leave it 0. The futures account stays fixed even when account
  // changes.
  vip::TEntrustRecord Order(std::string_view contract, std::string_view price, int hands) const {
    vip::TEntrustRecord e;
    vip::ClearEntrust(e);
    Head(e);
    platform::writeFixed(e.contract_code, contract);
    platform::writeFixed(e.entrust_bs, "1");
    platform::writeFixed(e.futures_direction, "1");
    platform::writeFixed(e.futu_entrust_price, price);
    // As the edition's entry sends it: a price of 0 is a market order.
    e.futu_entrust_prop = !price.empty() && std::strtod(std::string(price).c_str(), nullptr) == 0 ? 1 : 0;
    platform::writeFixed(e.entrust_amount, std::to_string(hands));
    platform::writeFixed(e.hedge_type, "0");
    platform::writeFixed(e.futures_account, "TCF4009001");
    platform::writeFixed(e.futu_exch_type, "F4");
    platform::writeFixed(e.seat_no, "0001");
    platform::writeFixed(e.branch_no, "1");
    return e;
  }
  vip::TPreServiceRecord PreService(std::int32_t serial) const {
    vip::TPreServiceRecord r{};
    Head(r);
    platform::writeFixed(r.fund_password, kFundPassword);
    platform::writeFixed(r.branch_no, "1");
    r.serial_no = serial;
    platform::writeFixed(r.draw_type, "3");
    platform::writeFixed(r.bank_no, "01");
    platform::writeFixed(r.occur_balance, "100");
    platform::writeFixed(r.occur_date, kDate);
    platform::writeFixed(r.valid_date, "20261220");
    return r;
  }
  vip::TBankReqParam Bank() const {
    vip::TBankReqParam p;
    Head(p);
    p.bank_no = "01";
    p.transfer_direction = "1";
    p.fund_password = kFundPassword;
    p.bank_password = "1";
    p.occur_balance = "1000";
    return p;
  }
};

using Build = std::function<void(TBizPacker&, const Inputs&)>;

// The pack is copied into the string before the packer is destroyed. An empty build throws
// std::bad_function_call.
inline std::string Body(TBizFormat format, const Build& build, const Inputs& in = {}) {
  auto p = NewBizPacker(format);
  build(*p, in);
  return std::string(p->GetPack());
}

}  // namespace vipsim
