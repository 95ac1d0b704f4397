// The request builders of the VIP edition over the shared request writer.

#include "vip/link/requests/uRCTradeProc.h"

#include <optional>

#include "platform/core/Secret.h"
#include "tradelink/requests/uRCTradeProcWriter.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/link/requests/uRequestCatalogue.h"

namespace vip {

namespace {

using fxdesk::packdetail::Scrambled;
using fxdesk::packdetail::TRequestWriter;
using fxdesk::packdetail::Trim;
using fxdesk::packdetail::Trimmed;

// Builds one request. The constructor lays out the fields for a builder id, the builder then sets
// its own values by name, and End is its last call. Passwords come in two forms: plain text goes
// to SetPassword, which wipes its copy, and a record's scrambled field goes to SetTradePassword.
// The two must not be swapped, because SetPassword would pack the scrambled characters as though
// they were the password.
class TWriter : public TRequestWriter {
 public:
  // Declares the layout's fields and sets those that always carry the same
  // text.
  TWriter(TBizPacker& packer, TBuilderId id) : TRequestWriter(packer, RequestLayout(id)) { SetFixedValues(); }

  // A password set from a plain text that is then wiped.
  void SetPassword(std::string_view name, std::string plain) {
    // The string is taken by value, so this function owns the buffer it zeroes. Both ways out do
    // so: the handler when Set throws, the line after it otherwise.
    try {
      Set(name, plain);
    } catch (...) {
      SecureZero(plain.data(), plain.size());
      throw;
    }
    SecureZero(plain.data(), plain.size());
  }
  // A record's char array binds here without a conversion, ahead of the string overload. Trimmed
  // yields a string, so the inner call goes to the overload that wipes and does not come back
  // here.
  template <std::size_t N>
  void SetPassword(std::string_view name, const char (&field)[N]) {
    SetPassword(name, Trimmed(field));
  }
  // The trade password from a record's scrambled field, unscrambled only
  // for the packing.
  template <std::size_t N>
  void SetTradePassword(std::string_view name, const char (&field)[N]) {
    SetSecret(name, Scrambled(field));
  }

  // The head's station, account and password from a record's arrays.
  template <typename Record>
  void Head(const Record& r) {
    // Serves records that name these three members alike; one that lacks a member, or whose
    // password is not a char array, does not compile.
    Set("op_station", Trimmed(r.op_station));
    Set("fund_account", Trimmed(r.fund_account));
    SetTradePassword("password", r.password);
  }
  // The session spells its members differently and needs its own overload. Being no template, it
  // wins over the one above for a TSessionRecord, so PackHeadOnly can take either sort of record.
  void Head(const TSessionRecord& s) {
    Set("op_station", Trimmed(s.OpStation));
    Set("fund_account", Trimmed(s.FundAccount));
    SetTradePassword("password", s.Password);
  }
  // Separate from Head because the two do not always go together: PackWithdrawAll sends a head
  // without a check field, and PackQueryDictionary a check field without the head's password.
  void Check(std::string_view checkField) { Set("check_field", checkField); }
};

// A request of the head and the check field only.
template <typename Record>
void PackHeadOnly(TBizPacker& packer, TBuilderId id, const Record& record, std::string_view checkField) {
  // The record's type picks the Head overload. Whatever else the record holds, such as the dates
  // of a TRequestHeader, stays out of the request.
  TWriter w(packer, id);
  w.Head(record);
  w.Check(checkField);
  w.End();
}

}  // namespace

// ---------------------------------------------------------------------------
// Trading requests and queries

void TPreParePack::PackCheckContract(TBizPacker& packer, const TEntrustRecord& r,
                                     std::string_view checkField) {
  // Of the whole order record just the head and the contract go out, so the price, amount and
  // direction need not be filled in yet.
  TWriter w(packer, TBuilderId::CheckContract);
  w.Head(r);
  w.Set("contract_code", Trimmed(r.contract_code));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackCheckEntrustPrice(TBizPacker& packer, const TEntrustRecord& r,
                                         std::string_view checkField) {
  // Sends the order's terms without an amount: the price is checked for a contract, side, hedge
  // type and direction, and entrust_amount is not part of this request.
  TWriter w(packer, TBuilderId::CheckEntrustPrice);
  w.Head(r);
  w.Set("futu_exch_type", Trimmed(r.futu_exch_type));
  w.Set("contract_code", Trimmed(r.contract_code));
  w.Set("entrust_bs", Trimmed(r.entrust_bs));
  w.Set("hedge_type", Trimmed(r.hedge_type));
  w.Set("futures_direction", Trimmed(r.futures_direction));
  w.Set("futu_entrust_price", Trimmed(r.futu_entrust_price));
  w.Set("futures_account", Trimmed(r.futures_account));
  w.Set("seat_no", Trimmed(r.seat_no));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackSendEntrust(TBizPacker& packer, const TEntrustRecord& r, std::string_view checkField) {
  // Takes the widest set of fields from the order record. The account's rights, restrictions and
  // the two price limits come from the record too, so the caller must have filled them before this
  // call; nothing here looks them up or compares the price with the limits.
  TWriter w(packer, TBuilderId::SendEntrust);
  w.Head(r);
  w.Set("branch_no", Trimmed(r.branch_no));
  w.Set("futures_account", Trimmed(r.futures_account));
  w.Set("futu_exch_type", Trimmed(r.futu_exch_type));
  w.Set("seat_no", Trimmed(r.seat_no));
  w.Set("futures_rights", Trimmed(r.futures_rights));
  w.Set("futures_restricts", Trimmed(r.futures_restricts));
  w.Set("uplimited_price", Trimmed(r.uplimited_price));
  w.Set("downlimited_price", Trimmed(r.downlimited_price));
  w.Set("contract_code", Trimmed(r.contract_code));
  w.Set("entrust_bs", Trimmed(r.entrust_bs));
  w.Set("futures_direction", Trimmed(r.futures_direction));
  w.Set("futu_entrust_price", Trimmed(r.futu_entrust_price));
  w.Set("entrust_amount", Trimmed(r.entrust_amount));
  w.Set("hedge_type", Trimmed(r.hedge_type));
  // These two are handed over as the record holds them, without the trimming the text arrays get.
  w.Set("futu_entrust_prop", r.futu_entrust_prop);
  w.Set("entrust_kind", r.entrust_kind);
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackWithdrawEntrust(TBizPacker& packer, const TEntrustRecord& r,
                                       std::string_view checkField) {
  // The order is named by its number together with the branch; contract, price and amount are not
  // sent, so a record with just these members and the head filled is enough.
  TWriter w(packer, TBuilderId::WithdrawEntrust);
  w.Head(r);
  w.Set("branch_no", Trimmed(r.branch_no));
  w.Set("entrust_no", r.entrust_no);
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackWithdrawAll(TBizPacker& packer, const TEntrustRecord& r) {
  // Names no order: entrust_no in the record is ignored. There is no check field either, which is
  // why the function takes none.
  TWriter w(packer, TBuilderId::WithdrawAll);
  w.Head(r);
  w.Set("branch_no", Trimmed(r.branch_no));
  w.End();
}

void TPreParePack::PackQueryEntrusts(TBizPacker& packer, const TRequestHeader& h,
                                     std::string_view checkField) {
  // The status filter and the position text come from the header as text, and an empty one is
  // still set and not left out.
  TWriter w(packer, TBuilderId::QueryEntrusts);
  w.Head(h);
  w.Set("en_entrust_status", Trimmed(h.en_entrust_status));
  w.Set("position_str", Trimmed(h.position_str));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryBusinessByMode(TBizPacker& packer, const TRequestHeader& h,
                                           std::string_view checkField) {
  TWriter w(packer, TBuilderId::QueryBusinessByMode);
  w.Head(h);
  w.Set("query_mode", h.query_mode);
  // The header has one position member, but the requests name it in two ways: futu_position_str
  // here, in the holdings query and in the margin query, position_str in the order, currents and
  // history queries. A name copied from a neighbouring builder may therefore be the wrong one.
  w.Set("futu_position_str", Trimmed(h.position_str));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryHold(TBizPacker& packer, const TRequestHeader& h, std::string_view checkField) {
  // Contract and futures account narrow the query and are sent even when empty; action_in goes out
  // as the header holds it.
  TWriter w(packer, TBuilderId::QueryHold);
  w.Head(h);
  w.Set("futures_account", Trimmed(h.futures_account));
  w.Set("contract_code", Trimmed(h.contract_code));
  w.Set("futu_position_str", Trimmed(h.position_str));
  w.Set("action_in", h.action_in);
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryFund(TBizPacker& packer, const TRequestHeader& h, std::string_view checkField) {
  // The header's position and filter members are not sent, so values left in it by an earlier
  // query have no effect here.
  PackHeadOnly(packer, TBuilderId::QueryFund, h, checkField);
}

void TPreParePack::PackQueryCurrents(TBizPacker& packer, const TRequestHeader& h,
                                     std::string_view checkField) {
  // Carries the position text but no dates; a date range in the header is not passed on.
  TWriter w(packer, TBuilderId::QueryCurrents);
  w.Head(h);
  w.Set("position_str", Trimmed(h.position_str));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryHistoryEntrusts(TBizPacker& packer, const TRequestHeader& h,
                                            std::string_view checkField) {
  TWriter w(packer, TBuilderId::QueryHistoryEntrusts);
  w.Head(h);
  // Both dates go out exactly as the header holds them, with no calendar check and no swap when
  // they are reversed. The settlement bill below differs: it derives its range from one date.
  w.Set("begin_date", h.begin_date);
  w.Set("end_date", h.end_date);
  w.Set("en_entrust_status", Trimmed(h.en_entrust_status));
  w.Set("position_str", Trimmed(h.position_str));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryHistoryBusiness(TBizPacker& packer, const TRequestHeader& h,
                                            std::string_view checkField) {
  // Same as the history query of orders except that there is no status filter, so
  // en_entrust_status in the header does nothing here.
  TWriter w(packer, TBuilderId::QueryHistoryBusiness);
  w.Head(h);
  w.Set("begin_date", h.begin_date);
  w.Set("end_date", h.end_date);
  w.Set("position_str", Trimmed(h.position_str));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryContractMargins(TBizPacker& packer, const TRequestHeader& h,
                                            std::string_view checkField) {
  // Asks by position alone: the contract code in the header is not sent, unlike in PackQueryHold.
  TWriter w(packer, TBuilderId::QueryContractMargins);
  w.Head(h);
  w.Set("futu_position_str", Trimmed(h.position_str));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryTradeAccounts(TBizPacker& packer, const TSessionRecord& s,
                                          std::string_view checkField) {
  // Takes the session itself and not a request header, so the station, account and scrambled
  // password are those of the log-in.
  PackHeadOnly(packer, TBuilderId::QueryTradeAccounts, s, checkField);
}

// ---------------------------------------------------------------------------
// The push link

namespace {

// One row for each code, in the order of the list; a duplicate code gets a row of its own. Shared
// by the quote subscription and the quote snapshot, which differ in the builder id.
void PackCodeRows(TBizPacker& packer, TBuilderId id, const std::vector<std::string>& codes) {
  TWriter w(packer, id);
  // Without this an empty list would reach End with one row that has no contract code.
  if (codes.empty()) w.Refuse(ERequestBuildError::TReason::EmptyList, "", "");
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The writer starts with its first row open and its fixed texts set by the constructor. Each
    // later row needs both steps done again: for three codes AddRow and SetFixedValues run twice,
    // before the second and the third code.
    if (i > 0) {
      w.AddRow();
      w.SetFixedValues();
    }
    // The codes are passed as given, so the caller trims them.
    w.Set("contract_code", codes[i]);
  }
  w.End();
}

void PackAccountSubscription(TBizPacker& packer, TBuilderId id, std::string_view fundAccount,
                             std::string_view branchNo) {
  // Subscriptions name the account and its branch but carry no station, password or check field,
  // hence no Head. Both texts come from the caller untrimmed.
  TWriter w(packer, id);
  w.Set("branch_no", branchNo);
  w.Set("fund_account", fundAccount);
  w.End();
}

}  // namespace

void TPreParePack::PackSubscribeQuotes(TBizPacker& packer, const std::vector<std::string>& codes) {
  PackCodeRows(packer, TBuilderId::SubscribeQuotes, codes);
}

void TPreParePack::PackSubscribeOrderReports(TBizPacker& packer, std::string_view fundAccount,
                                             std::string_view branchNo) {
  PackAccountSubscription(packer, TBuilderId::SubscribeOrderReports, fundAccount, branchNo);
}

void TPreParePack::PackSubscribeSystemMessages(TBizPacker& packer, std::string_view fundAccount,
                                               std::string_view branchNo) {
  PackAccountSubscription(packer, TBuilderId::SubscribeSystemMessages, fundAccount, branchNo);
}

void TPreParePack::PackCancelSubscription(TBizPacker& packer, std::int32_t cancelType,
                                          std::int32_t issueType) {
  // The two numbers have the same type, so exchanging them at a call compiles without a warning.
  // The parameters run cancel type first, while the fields below are set issue type first.
  TWriter w(packer, TBuilderId::CancelSubscription);
  w.Set("issue_type", issueType);
  w.Set("cancel_type", cancelType);
  w.End();
}

void TPreParePack::PackQueryQuoteSnapshot(TBizPacker& packer, const std::vector<std::string>& codes) {
  PackCodeRows(packer, TBuilderId::QueryQuoteSnapshot, codes);
}

// ---------------------------------------------------------------------------
// Log-in, log-in steps and account services

void TPreParePack::PackVerifyClient(TBizPacker& packer, const TSessionRecord& s) {
  // Head does not fit here, because this request carries the account under account_content and not
  // fund_account. The password is taken from the session's scrambled field in the same way as in
  // Head.
  TWriter w(packer, TBuilderId::VerifyClient);
  w.Set("op_station", Trimmed(s.OpStation));
  w.Set("account_content", Trimmed(s.FundAccount));
  w.SetTradePassword("password", s.Password);
  w.End();
}

namespace {

// Serves the fund and the trade password, which differ in the builder id alone. The caller decides
// which passwords the record holds.
void PackChangePassword(TBizPacker& packer, TBuilderId id, const TChangePasswordRecord& r,
                        std::string_view checkField) {
  TWriter w(packer, id);
  w.Head(r);
  // The new password sits scrambled in the record like the one in the head, so it goes through the
  // unscrambling setter even when it is a fund password. Storing it as typed would make it
  // unreadable here.
  w.SetTradePassword("new_password", r.new_password);
  w.Check(checkField);
  w.End();
}

}  // namespace

void TPreParePack::PackChangeFundPassword(TBizPacker& packer, const TChangePasswordRecord& r,
                                          std::string_view checkField) {
  PackChangePassword(packer, TBuilderId::ChangeFundPassword, r, checkField);
}

void TPreParePack::PackChangeTradePassword(TBizPacker& packer, const TChangePasswordRecord& r,
                                           std::string_view checkField) {
  PackChangePassword(packer, TBuilderId::ChangeTradePassword, r, checkField);
}

void TPreParePack::PackConfirmBill(TBizPacker& packer, const TBillConfirmRecord& r,
                                   std::string_view checkField) {
  // The confirmation says nothing about which bill is meant: no date is sent, just the head and
  // the check field.
  PackHeadOnly(packer, TBuilderId::ConfirmBill, r, checkField);
}

void TPreParePack::PackRequestTransfer(TBizPacker& packer, const TBankReqParam& p,
                                       std::string_view checkField) {
  TWriter w(packer, TBuilderId::RequestTransfer);
  w.Head(p);
  // Three passwords leave in this request. The trade password in the head comes from a scrambled
  // field, but these two are held as plain text, so they take the setter that wipes its copy.
  w.SetPassword("fund_password", Trim(p.fund_password));
  w.SetPassword("bank_password", Trim(p.bank_password));
  w.Set("transfer_direction", Trim(p.transfer_direction));
  // The amount travels as the text the parameter block holds; it is not parsed or checked for its
  // sign here.
  w.Set("occur_balance", Trim(p.occur_balance));
  w.Set("bank_no", Trim(p.bank_no));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryBankBalance(TBizPacker& packer, const TBankReqParam& p,
                                        std::string_view checkField) {
  // Needs the same two plain passwords and the bank as a transfer, but neither a direction nor an
  // amount.
  TWriter w(packer, TBuilderId::QueryBankBalance);
  w.Head(p);
  w.SetPassword("fund_password", Trim(p.fund_password));
  w.SetPassword("bank_password", Trim(p.bank_password));
  w.Set("bank_no", Trim(p.bank_no));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryTransferAccounts(TBizPacker& packer, const TSessionRecord& s,
                                             std::string_view checkField) {
  PackHeadOnly(packer, TBuilderId::QueryTransferAccounts, s, checkField);
}

void TPreParePack::PackQuerySystemMessages(TBizPacker& packer, const TRequestHeader& h,
                                           std::string_view checkField) {
  // Head cannot be used, since the password goes out under combine_password and in scrambled form,
  // where the other requests pack it unscrambled.
  TWriter w(packer, TBuilderId::QuerySystemMessages);
  w.Set("op_station", Trimmed(h.op_station));
  w.Set("fund_account", Trimmed(h.fund_account));
  // The password goes out scrambled afresh; one that does not unscramble
  // refuses the request.
  std::optional<std::string> plain = ::TryDecryptText(Scrambled(h.password));
  // Refuse has to leave by an exception, because plain is dereferenced a few lines below. The
  // error names the field and does not carry its content.
  if (!plain) w.Refuse(ERequestBuildError::TReason::UnreadableSecret, "combine_password", "");
  std::string scrambled;
  // The plain text exists between TryDecryptText and the wipe, and EncryptText may throw in
  // between, so the handler clears it before passing the exception on.
  try {
    scrambled = ::EncryptText(*plain);
  } catch (...) {
    platform::wipeString(*plain);
    throw;
  }
  platform::wipeString(*plain);
  w.Set("combine_password", scrambled);
  w.Set("combine_no", h.combine_no);
  // The kind of check and its date are set as the header holds them; a caller that reuses a header
  // must set them afresh.
  w.Set("check_type", h.check_type);
  w.Set("valid_date", h.valid_date);
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackRegisterAppointment(TBizPacker& packer, const TPreServiceRecord& r,
                                           std::string_view checkField) {
  TWriter w(packer, TBuilderId::RegisterAppointment);
  w.Head(r);
  w.Set("branch_no", Trimmed(r.branch_no));
  w.Set("bank_no", Trimmed(r.bank_no));
  w.Set("draw_type", Trimmed(r.draw_type));
  // The record's members serve several appointment requests under different field names: the date
  // goes out as precont_date here and as occur_date in the withdrawal and the cancellation, and
  // the amount as max_balance here and in the cancellation, but as occur_balance in the
  // withdrawal.
  w.Set("precont_date", Trimmed(r.occur_date));
  w.Set("valid_date", Trimmed(r.valid_date));
  w.Set("max_balance", Trimmed(r.occur_balance));
  w.Set("remark", Trimmed(r.remark));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackAppointWithdrawal(TBizPacker& packer, const TPreServiceRecord& r,
                                         std::string_view checkField) {
  TWriter w(packer, TBuilderId::AppointWithdrawal);
  w.Head(r);
  // Each of the two is used twice below: the branch also as op_branch_no, the bank number also
  // inside the remark.
  const std::string branch = Trimmed(r.branch_no);
  const std::string bank = Trimmed(r.bank_no);
  w.Set("branch_no", branch);
  w.SetPassword("fund_password", r.fund_password);
  w.Set("bank_no", bank);
  w.Set("occur_balance", Trimmed(r.occur_balance));
  // The remark is composed here, so the record's own remark is not sent. With bank number "3" it
  // reads "周边预约取款：3".
  w.Set("remark", "周边预约取款：" + bank);
  w.Set("occur_date", Trimmed(r.occur_date));
  w.Set("serial_no", r.serial_no);
  w.Set("draw_type", Trimmed(r.draw_type));
  w.Set("op_branch_no", branch);
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackCancelAppointment(TBizPacker& packer, const TPreServiceRecord& r,
                                         std::string_view checkField) {
  // The appointment is named by its date and serial number. No bank number or fund password goes
  // along, so those members may stay empty.
  TWriter w(packer, TBuilderId::CancelAppointment);
  w.Head(r);
  w.Set("branch_no", Trimmed(r.branch_no));
  w.Set("occur_date", Trimmed(r.occur_date));
  w.Set("serial_no", r.serial_no);
  w.Set("max_balance", Trimmed(r.occur_balance));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackCheckFundPassword(TBizPacker& packer, const TFundPasswordRecord& r,
                                         std::string_view checkField) {
  // Carries no trade password, so the head's station and account are set one by one. The fund
  // password is plain in the record, and the copy made for packing is wiped.
  TWriter w(packer, TBuilderId::CheckFundPassword);
  w.Set("op_station", Trimmed(r.op_station));
  w.Set("fund_account", Trimmed(r.fund_account));
  w.SetPassword("fund_password", r.fund_password);
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackReportClientInfo(TBizPacker& packer, const TClientInfo& info) {
  // Describes the client computer and program; it has no password and no check field. The values
  // are taken as they stand, without trimming.
  TWriter w(packer, TBuilderId::ReportClientInfo);
  w.Set("op_station", info.TradeServer);
  w.Set("fund_account", info.FundAccount);
  w.Set("branch_no", info.BranchNo);
  w.Set("login_station", info.TradeServer);
  w.Set("fuclient_type", info.ClientType);
  w.Set("fuclient_ver", info.FileVersion);
  w.Set("fuclient_os_type", info.OsName);
  w.Set("fuclient_comp_name", info.ComputerName);
  w.Set("fuclient_curr_user", info.UserName);
  w.Set("fuclient_curr_ip", info.ClientIp);
  w.Set("fuclient_curr_mac", info.MacAddress);
  w.Set("login_no", info.LoginMark);
  w.Set("remark", info.Remark);
  w.End();
}

void TPreParePack::PackQuerySettlementBill(TBizPacker& packer, const TRequestHeader& h,
                                           std::string_view checkField) {
  TWriter w(packer, TBuilderId::QuerySettlementBill);
  // Any value but 0 asks for the monthly bill, and this one flag decides both the date range and
  // the total type.
  const bool monthly = h.month_bill != 0;
  std::int32_t beginDate = 0;
  std::int32_t endDate = 0;
  // The range is derived from begin_date alone; end_date in the header is not read. It is checked
  // before Head, so a refused date does not get as far as unscrambling the password. For 20240230
  // the error would say "the bill date 20240230 is not a calendar date".
  if (!fxdesk::TPreParePack::SettlementBillRange(h.begin_date, monthly, beginDate, endDate)) {
    w.Refuse(ERequestBuildError::TReason::InvalidValue, "begin_date",
             "the bill date " + std::to_string(h.begin_date) + " is not a calendar date");
  }
  w.Head(h);
  w.Set("begin_date", beginDate);
  w.Set("end_date", endDate);
  // A daily bill sends "0" whatever the header says: total_type 2 becomes "2" for a monthly bill
  // and "0" for a daily one.
  w.Set("total_type", monthly ? std::to_string(h.total_type) : std::string("0"));
  w.Set("vc_frame", std::to_string(h.vc_frame));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryAppointments(TBizPacker& packer, const TPreServiceRecord& r,
                                         std::string_view checkField) {
  TWriter w(packer, TBuilderId::QueryAppointments);
  w.Head(r);
  w.Set("branch_no", Trimmed(r.branch_no));
  w.Set("begin_date", Trimmed(r.begin_date));
  w.Set("end_date", Trimmed(r.end_date));
  w.Set("draw_type", Trimmed(r.draw_type));
  w.Set("treat_status", Trimmed(r.treat_status));
  // The bank number goes out as en_bank_no here, not as bank_no as in the requests that make an
  // appointment. The dates are texts in this record, unlike the numbers in TRequestHeader.
  w.Set("en_bank_no", Trimmed(r.bank_no));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryFuturesBankAccounts(TBizPacker& packer, const TSessionRecord& s,
                                                std::string_view checkField) {
  PackHeadOnly(packer, TBuilderId::QueryFuturesBankAccounts, s, checkField);
}

void TPreParePack::PackGetExchangeTime(TBizPacker& packer, const TSessionRecord& s,
                                       std::string_view checkField) {
  PackHeadOnly(packer, TBuilderId::GetExchangeTime, s, checkField);
}

void TPreParePack::PackGetCfmmcKey(TBizPacker& packer, const TSessionRecord& s, std::string_view checkField) {
  PackHeadOnly(packer, TBuilderId::GetCfmmcKey, s, checkField);
}

void TPreParePack::PackQueryDictionary(TBizPacker& packer, const TDictQueryRecord& r,
                                       std::string_view checkField) {
  // The trade password is left out, so this is not built on Head; the station and account are set
  // singly.
  TWriter w(packer, TBuilderId::QueryDictionary);
  w.Set("op_station", Trimmed(r.op_station));  // whole, though declared 16 wide
  w.Set("branch_no", Trimmed(r.branch_no));
  w.Set("fund_account", Trimmed(r.fund_account));
  w.Set("init_date", r.init_date);
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackSetIdentityInfo(TBizPacker& packer, const TIdentityInfoRecord& r,
                                       std::string_view checkField) {
  TWriter w(packer, TBuilderId::SetIdentityInfo);
  w.Head(r);
  // The identity text travels in the remark field and is trimmed first, so blanks alone would
  // arrive as an empty remark.
  w.Set("remark", Trimmed(r.remark));
  w.Check(checkField);
  w.End();
}

void TPreParePack::PackQueryIdentityInfo(TBizPacker& packer, const TSessionRecord& s,
                                         std::string_view checkField) {
  // The counterpart that reads the text back; the account in the head is all that selects it.
  PackHeadOnly(packer, TBuilderId::QueryIdentityInfo, s, checkField);
}

}  // namespace vip
