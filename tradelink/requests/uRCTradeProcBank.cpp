// Builders of the bank-link requests and the booked withdrawals (format 1).

#include <string>

#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/requests/uRCTradeProcWriter.h"

namespace fxdesk {

using packdetail::PackSessionInfo;
using packdetail::Scrambled;
using packdetail::SessionHead;
using packdetail::Text;
using packdetail::TRequestWriter;
using packdetail::Trim;
using packdetail::Trimmed;

namespace {

void PackBankTransfer(TBizPacker& packer, TBuilderId id, const TBankReqParam& param, const TPackContext& ctx,
                      bool transfer) {
  TRequestWriter w(packer, id);
  if (transfer) w.Set("identity_type", "");
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Trimmed(param.op_station));
  w.Set("branch_no", param.branch_no);
  w.Set("function_id", w.FunctionNo());
  w.Set("fund_account", Trimmed(param.fund_account));
  w.SetSecret("password", Trim(Scrambled(param.password)));
  w.Set("fund_password", param.fund_password);
  w.Set("bank_password", param.bank_password);
  w.Set("money_type", "0");
  // The balance query declares the direction and the amount and leaves
  // them empty.
  if (transfer) {
    w.Set("transfer_direction", param.transfer_direction);
    w.Set("occur_balance", param.occur_balance);
  }
  w.Set("bank_no", param.bank_no);
  w.Set("check_field", ctx.CheckField);
  w.End();
}

// The head of the booked-withdrawal requests.
void PreServiceHead(TRequestWriter& w, const TPreServiceRecord& record, bool trimBranch) {
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Text(record.op_station));
  w.Set("branch_no", trimBranch ? Trimmed(record.branch_no) : Text(record.branch_no));
  w.Set("function_id", w.FunctionNo());
  w.Set("fund_account", Text(record.fund_account));
  w.SetSecret("password", Scrambled(record.password));
}

}  // namespace

void TPreParePack::PackQueryTransferAccounts(TBizPacker& packer, const TSessionRecord& session,
                                             const TPackContext& ctx) {
  PackSessionInfo(packer, TBuilderId::QueryTransferAccounts, session, ctx, true);
}

void TPreParePack::PackQueryFuturesBankAccounts(TBizPacker& packer, const TSessionRecord& session,
                                                const TPackContext& ctx) {
  PackSessionInfo(packer, TBuilderId::QueryFuturesBankAccounts, session, ctx, false);
}

void TPreParePack::PackQueryTransferRequests(TBizPacker& packer, const TSessionRecord& session,
                                             const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryTransferRequests);
  SessionHead(w, session, true);
  w.Set("check_field", ctx.CheckField);
  w.Set("request_num", 500);
  w.Set("position_str", ctx.BankReqPositionStr);
  w.End();
}

void TPreParePack::PackRequestTransfer(TBizPacker& packer, const TBankReqParam& param,
                                       const TPackContext& ctx) {
  PackBankTransfer(packer, TBuilderId::RequestTransfer, param, ctx, true);
}

void TPreParePack::PackQueryBankBalance(TBizPacker& packer, const TBankReqParam& param,
                                        const TPackContext& ctx) {
  PackBankTransfer(packer, TBuilderId::QueryBankBalance, param, ctx, false);
}

void TPreParePack::PackCheckFundPassword(TBizPacker& packer, const TFundPasswordRecord& record,
                                         const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::CheckFundPassword);
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Trimmed(record.op_station));
  w.Set("function_id", w.FunctionNo());
  w.Set("fund_account", Trimmed(record.fund_account));
  w.Set("fund_password", Trimmed(record.fund_password));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackRegisterAppointment(TBizPacker& packer, const TPreServiceRecord& record,
                                           const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::RegisterAppointment);
  PreServiceHead(w, record, false);
  w.Set("money_type", "0");
  w.Set("bank_no", Text(record.bank_no));
  w.Set("draw_type", Text(record.draw_type));
  w.Set("precont_date", Text(record.occur_date));
  w.Set("valid_date", Text(record.valid_date));
  w.Set("max_balance", Text(record.occur_balance));
  w.Set("remark", Text(record.remark));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackAppointWithdrawal(TBizPacker& packer, const TPreServiceRecord& record,
                                         const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::AppointWithdrawal);
  PreServiceHead(w, record, false);
  w.Set("fund_password", Text(record.fund_password));
  w.Set("money_type", "0");
  w.Set("bank_no", Text(record.bank_no));
  w.Set("occur_balance", Text(record.occur_balance));
  w.Set("remark", "周边预约取款：" + Text(record.bank_no));
  w.Set("occur_date", Text(record.occur_date));
  w.Set("serial_no", record.serial_no);
  w.Set("draw_type", Text(record.draw_type));
  w.Set("audit_action", "");
  w.Set("action_in", "");
  w.Set("check_type", "2");
  w.Set("op_branch_no", Text(record.branch_no));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackCancelAppointment(TBizPacker& packer, const TPreServiceRecord& record,
                                         const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::CancelAppointment);
  PreServiceHead(w, record, true);
  w.Set("occur_date", Text(record.occur_date));
  w.Set("serial_no", record.serial_no);
  w.Set("max_balance", Text(record.occur_balance));
  w.Set("check_field", ctx.CheckField);
  w.End();
}

void TPreParePack::PackQueryAppointments(TBizPacker& packer, const TPreServiceRecord& record,
                                         const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::QueryAppointments);
  PreServiceHead(w, record, false);
  w.Set("begin_date", Text(record.begin_date));
  w.Set("end_date", Text(record.end_date));
  w.Set("draw_type", Text(record.draw_type));
  // The status is one character and goes out as one, also when it is the
  // character 0 that the query window leaves.
  w.Set("treat_status", std::string_view(record.treat_status, 1));
  w.Set("en_bank_no", Text(record.bank_no));
  w.Set("en_money_type", "0");
  w.Set("request_num", 50);
  w.Set("position_str", "");
  w.Set("check_field", ctx.CheckField);
  w.End();
}

}  // namespace fxdesk
