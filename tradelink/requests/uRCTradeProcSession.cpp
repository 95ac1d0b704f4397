// Builders of the back-end log-in, the token requests, the subsystem queries
// and the push-link requests.

#include <string>
#include <vector>

#include "tradelink/links/uPushNumbers.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/requests/uRCTradeProcWriter.h"

namespace fxdesk {

using packdetail::Scrambled;
using packdetail::Text;
using packdetail::TRequestWriter;
using packdetail::Trim;
using packdetail::Trimmed;

namespace {

// Token session settings every registration and heart-beat announces.
constexpr std::int32_t kHeartbeatSeconds = 180;
constexpr std::int32_t kReportFlag = 1;

// One row per entry: row 1 from the first entry, AddRow before each further one.
void PackList(TBizPacker& packer, TBuilderId id, const std::vector<std::string>& entries,
              std::string_view field, const std::int32_t* issueType) {
  TRequestWriter w(packer, id);
  if (entries.empty()) w.Refuse(ERequestBuildError::TReason::EmptyList, "", "");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) w.AddRow();
    if (issueType) w.Set("issue_type", *issueType);
    w.Set(field, entries[i]);
  }
  w.End();
}

}  // namespace

void TPreParePack::PackVerifyClient(TBizPacker& packer, const TSessionRecord& session) {
  TRequestWriter w(packer, TBuilderId::VerifyClient);
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Trimmed(session.OpStation));
  w.Set("function_id", FN_VERIFY_CLIENT);
  // fund_account is declared and left empty: the account travels in
  // account_content.
  w.Set("input_content", "1");
  w.Set("content_type", "0");
  w.Set("account_content", Trimmed(session.FundAccount));
  w.SetSecret("password", Trim(Scrambled(session.Password)));
  w.End();
}

void TPreParePack::PackGetDbToken(TBizPacker& packer, const TSessionRecord& session) {
  TRequestWriter w(packer, TBuilderId::GetDbToken);
  w.Set("fund_account", Text(session.FundAccount));
  w.SetSecret("password", Trim(Scrambled(session.Password)));
  w.Set("op_station", Text(session.OpStation));
  w.Set("op_entrust_way", "L");
  w.End();
}

void TPreParePack::PackOpenTokenSession(TBizPacker& packer, const TSessionRecord& session,
                                        const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::OpenTokenSession);
  w.Set("fund_account", Text(session.FundAccount));
  w.Set("op_station", Text(session.OpStation));
  w.Set("db_token", Text(session.DbToken));  // kept as the back end gave it
  w.Set("reuse_token", ctx.ReuseToken);
  w.Set("heartbeat_time", kHeartbeatSeconds);
  w.Set("report_flag", kReportFlag);
  w.End();
}

void TPreParePack::PackCloseTokenSession(TBizPacker& packer, const TSessionRecord& session) {
  TRequestWriter w(packer, TBuilderId::CloseTokenSession);
  w.Set("fund_account", Text(session.FundAccount));
  w.SetSecret("token", Scrambled(session.Token));
  w.Set("client_index", session.ClientIndex);
  w.End();
}

void TPreParePack::PackTokenHeartbeat(TBizPacker& packer, const TSessionRecord& session) {
  TRequestWriter w(packer, TBuilderId::TokenHeartbeat);
  w.Set("fund_account", Text(session.FundAccount));
  w.SetSecret("token", Scrambled(session.Token));
  w.Set("client_index", session.ClientIndex);
  w.Set("heartbeat_time", kHeartbeatSeconds);
  w.Set("report_flag", kReportFlag);
  w.End();
}

void TPreParePack::PackRenewToken(TBizPacker& packer, const TSessionRecord& session,
                                  const TPackContext& ctx) {
  TRequestWriter w(packer, TBuilderId::RenewToken);
  w.Set("fund_account", Text(session.FundAccount));
  w.SetSecret("token", Scrambled(session.Token));
  w.Set("reuse_token", ctx.ReuseToken);
  w.Set("heartbeat_time", kHeartbeatSeconds);
  w.Set("report_flag", kReportFlag);
  w.End();
}

void TPreParePack::PackQuerySubsystemStatus(TBizPacker& packer, std::string_view systemNo) {
  TRequestWriter w(packer, TBuilderId::QuerySubsystemStatus);
  w.Set("system_no", systemNo);
  w.End();
}

void TPreParePack::PackQueryUserSubsystem(TBizPacker& packer, std::string_view fundAccount) {
  TRequestWriter w(packer, TBuilderId::QueryUserSubsystem);
  w.Set("fund_account", fundAccount);
  w.End();
}

void TPreParePack::PackSubscribeQuotes(TBizPacker& packer, const std::vector<std::string>& contractCodes) {
  PackList(packer, TBuilderId::SubscribeQuotes, contractCodes, "contract_code", &ISSUE_QUOTE);
}

void TPreParePack::PackSubscribeArbitrageQuotes(TBizPacker& packer,
                                                const std::vector<std::string>& arbitIds) {
  PackList(packer, TBuilderId::SubscribeArbitrageQuotes, arbitIds, "arbicontract_id",
           &ISSUE_COMBINATION_QUOTE);
}

void TPreParePack::PackSubscribeSystemMessages(TBizPacker& packer, std::string_view fundAccount,
                                               std::string_view branchNo) {
  TRequestWriter w(packer, TBuilderId::SubscribeSystemMessages);
  w.Set("issue_type", ISSUE_SYSTEM_MESSAGE);
  w.Set("branch_no", branchNo);
  w.Set("fund_account", fundAccount);
  w.End();
}

void TPreParePack::PackCancelSubscription(TBizPacker& packer, std::int32_t cancelType,
                                          std::int32_t issueType) {
  TRequestWriter w(packer, TBuilderId::CancelSubscription);
  w.Set("issue_type", issueType);
  w.Set("cancel_type", cancelType);
  w.End();
}

void TPreParePack::PackQueryQuoteSnapshot(TBizPacker& packer, const std::vector<std::string>& contractCodes) {
  PackList(packer, TBuilderId::QueryQuoteSnapshot, contractCodes, "contract_code", nullptr);
}

void TPreParePack::PackQueryArbitrageSnapshot(TBizPacker& packer, const std::vector<std::string>& arbitIds) {
  PackList(packer, TBuilderId::QueryArbitrageSnapshot, arbitIds, "arbicontract_id", nullptr);
}

}  // namespace fxdesk
