// Builders of the password changes, the account, history and bill queries,
// the information requests, the data dictionary and the bill confirmation.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "platform/core/Secret.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/requests/uRCTradeProcWriter.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using packdetail::AccountHead;
using packdetail::PackSessionInfo;
using packdetail::Scrambled;
using packdetail::SessionHead;
using packdetail::Text;
using packdetail::TRequestWriter;
using packdetail::Trim;
using packdetail::Trimmed;
using packdetail::TrimmedAccountHead;

namespace {

constexpr std::int32_t kIdentityValidDate = 20080808;

void PackChangePassword(TBizPacker& packer, TBuilderId id, const TChangePasswordRecord& record,
                        const TPackContext& ctx, const char* passwordType) {
  TRequestWriter w(packer, id);
  TrimmedAccountHead(w, record);
  w.Set("password_type", passwordType);
  w.Set("new_password", Trimmed(record.new_password));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

// The head of the history and code queries: identity type, station, branch
// 0, number, account and password.
void HistoryHead(TRequestWriter& w, const TRequestHeader& header) {
  w.Set("identity_type", "");
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Trimmed(header.op_station));
  w.Set("branch_no", 0);
  w.Set("function_id", w.FunctionNo());
  w.Set("fund_account", Trimmed(header.fund_account));
  w.SetSecret("password", Trim(Scrambled(header.password)));
}

}  // namespace

void TPreParePack::PackChangeTradePassword(TBizPacker& packer, const TChangePasswordRecord& record,
                                           const TPackContext& ctx) {
  PackChangePassword(packer, TBuilderId::ChangeTradePassword, record, ctx, "2");
}

void TPreParePack::PackChangeFundPassword(TBizPacker& packer, const TChangePasswordRecord& record,
                                          const TPackContext& ctx) {
  PackChangePassword(packer, TBuilderId::ChangeFundPassword, record, ctx, "1");
}

void TPreParePack::PackQueryCurrents(TBizPacker& packer, const TRequestHeader& header,
                                     const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryCurrents);
  TrimmedAccountHead(w, header);
  w.Set("money_type", "0");
  w.Set("query_direction", "0");
  w.Set("request_num", 50);
  w.Set("position_str", Trimmed(header.position_str));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQuerySystemMessages(TBizPacker& packer, const TRequestHeader& header,
                                           const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QuerySystemMessages);
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Text(header.op_station));
  w.Set("function_id", w.FunctionNo());
  w.Set("fund_account", Text(header.fund_account));
  // The stored scrambled password goes out scrambled once more; it must
  // still be a readable scrambled text, or the back end gets a wrong one.
  std::string_view scrambled = Scrambled(header.password);
  std::optional<std::string> plain = TryDecryptText(scrambled);
  if (!plain) w.Refuse(ERequestBuildError::TReason::UnreadableSecret, "combine_password", "");
  platform::wipeString(*plain);
  w.Set("combine_password", EncryptText(scrambled));
  w.Set("combine_no", header.combine_no);
  w.Set("check_type", header.check_type);
  w.Set("valid_date", header.valid_date);
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackSetIdentityInfo(TBizPacker& packer, const TIdentityInfoRecord& record,
                                       const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::SetIdentityInfo);
  AccountHead(w, Text(record.op_station), Text(record.fund_account), Scrambled(record.password));
  w.Set("remark", Text(record.remark));
  w.Set("valid_date", kIdentityValidDate);
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQueryIdentityInfo(TBizPacker& packer, const TSessionRecord& session,
                                         const TPackContext& ctx) {
  PackSessionInfo(packer, TBuilderId::QueryIdentityInfo, session, ctx, false);
}

void TPreParePack::PackGetExchangeTime(TBizPacker& packer, const TSessionRecord& session,
                                       const TPackContext& ctx) {
  PackSessionInfo(packer, TBuilderId::GetExchangeTime, session, ctx, true);
}

void TPreParePack::PackGetCfmmcKey(TBizPacker& packer, const TSessionRecord& session,
                                   const TPackContext& ctx) {
  PackSessionInfo(packer, TBuilderId::GetCfmmcKey, session, ctx, true);
}

void TPreParePack::PackQueryHistoryEntrusts(TBizPacker& packer, const TRequestHeader& header,
                                            const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryHistoryEntrusts);
  HistoryHead(w, header);
  w.Set("futu_exch_type", "");
  w.Set("futures_account", "");
  w.Set("contract_code", "");
  w.Set("begin_date", header.begin_date);
  w.Set("end_date", header.end_date);
  w.Set("en_entrust_status", Trimmed(header.en_entrust_status));
  w.Set("query_direction", "1");
  w.Set("request_num", 50);
  w.Set("position_str", Trimmed(header.position_str));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQueryHistoryBusiness(TBizPacker& packer, const TRequestHeader& header,
                                            const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryHistoryBusiness);
  HistoryHead(w, header);
  w.Set("begin_date", header.begin_date);
  w.Set("end_date", header.end_date);
  w.Set("futu_exch_type", "");
  w.Set("futures_account", "");
  w.Set("contract_code", "");
  w.Set("query_mode", 0);
  w.Set("query_direction", 1);
  w.Set("request_num", 50);
  w.Set("position_str", Trimmed(header.position_str));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQueryBusinessByCode(TBizPacker& packer, const TRequestHeader& header,
                                           const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryBusinessByCode);
  HistoryHead(w, header);
  w.Set("futu_exch_type", "");
  w.Set("futures_account", "");
  w.Set("contract_code", "");
  w.Set("query_mode", header.query_mode);
  w.Set("query_direction", 1);
  w.Set("request_num", 0);
  w.Set("futu_position_str", Trimmed(header.position_str));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQueryContractMargins(TBizPacker& packer, const TRequestHeader& header,
                                            const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryContractMargins);
  TrimmedAccountHead(w, header);
  w.Set("request_num", 200);
  w.Set("futu_position_str", Trimmed(header.position_str));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

bool TPreParePack::SettlementBillRange(std::int32_t billDate, bool monthly, std::int32_t& beginDate,
                                       std::int32_t& endDate) {
  if (!monthly) {
    beginDate = endDate = billDate;
    return true;
  }
  // The month of an eight-digit yyyymmdd date; a number that is no calendar
  // date has no month to ask for.
  if (billDate < 10000000 || billDate > 99999999) return false;
  int y = billDate / 10000;
  unsigned m = static_cast<unsigned>(billDate / 100 % 100);
  unsigned d = static_cast<unsigned>(billDate % 100);
  std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  if (!ymd.ok()) return false;
  int days = TToolKit::DaysInMonth(ymd);
  if (days == 0) return false;
  std::int32_t yyyymm = y * 100 + static_cast<std::int32_t>(m);
  beginDate = yyyymm * 100 + 1;
  endDate = yyyymm * 100 + days;
  return true;
}

void TPreParePack::PackQuerySettlementBill(TBizPacker& packer, const TRequestHeader& header,
                                           const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QuerySettlementBill);
  bool monthly = header.month_bill != 0;
  std::int32_t beginDate = 0, endDate = 0;
  if (!SettlementBillRange(header.begin_date, monthly, beginDate, endDate)) {
    w.Refuse(ERequestBuildError::TReason::InvalidValue, "begin_date",
             "the bill date " + std::to_string(header.begin_date) + " is not a calendar date");
  }
  TrimmedAccountHead(w, header);
  w.Set("begin_date", beginDate);
  w.Set("end_date", endDate);
  w.Set("total_type", monthly ? std::to_string(header.total_type) : std::string("0"));
  w.Set("money_type", "0");
  w.Set("vc_frame", std::to_string(header.vc_frame));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQueryCombinationCodes(TBizPacker& packer, const TRequestHeader& header,
                                             const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryCombinationCodes);
  HistoryHead(w, header);
  w.Set("request_num", 1000);
  w.Set("futu_exch_type", Trimmed(header.futu_exch_type));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQueryDictionary(TBizPacker& packer, const TDictQueryRecord& record,
                                       const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryDictionary);
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Trimmed(record.op_station));  // whole, though declared 16 wide
  w.Set("branch_no", Trimmed(record.branch_no));
  w.Set("function_id", w.FunctionNo());
  w.Set("fund_account", Trimmed(record.fund_account));
  w.Set("init_date", record.init_date);
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQRTConfirmBill(TBizPacker& packer, const TBillConfirmRecord& record) {
  TRequestWriter w(packer, TBuilderId::QRTConfirmBill);
  w.Set("fund_account", Text(record.fund_account));
  w.SetSecret("password", Scrambled(record.password));
  w.SetSecret("token", Scrambled(record.token));
  w.Set("bill_flag", "1");
  w.End();
}

}  // namespace fxdesk
