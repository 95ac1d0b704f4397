// Request methods of TFuturesR4Comm for the back-end log-in, the token
// session (database token, registration, re-login, heart-beat, log-out), the
// subsystem checks, the push subscriptions with their snapshots, and the
// plug-in's pass-through of its own requests.

#include <string.h>

#include <string>
#include <vector>

#include "platform/core/TextUtil.h"
#include "platform/r4sdk/Tags.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

namespace {

// Wait of the token requests (the subsystem checks take theirs from the
// request catalogue).
constexpr std::int32_t kTokenWaitMs = 1000;
constexpr std::int32_t kPassThroughWaitMs = 1000;

constexpr std::string_view kUserSubsystemName = "『查询用户所属子系统』";
constexpr std::string_view kSubsystemStatusName = "『查询用户所属子系统状态』";
constexpr std::string_view kNoSessionPrefix = "QRT客户注册失败，";

void KeepError(TSessionRecord& session, const TFuturesR4Comm::TAnswer& answer) {
  session.ReturnCode = answer.ReturnCode;
  SetSessionErrorText(session, answer.ErrorInfo);
}

}  // namespace

// ---------------------------------------------------------------------------
// Log-in and token session

void TFuturesR4Comm::VerifyClient(TSessionRecord session) {
  RunCatalogued("VerifyClient", 0, [&](TBizPacker& p) { TPreParePack::PackVerifyClient(p, session); });
}

namespace {

using TAnswer = TFuturesR4Comm::TAnswer;

// The registration 634001 for the record with its database token.
// An answer with return code 0 is dispatched (OpenTokenSession) or read here
// (ReLogin); any other answer leaves its code and text in the record, and no
// answer leaves the record as it was. True when registered.
bool SendRegistration(TFuturesR4Comm& comm, TSessionRecord& session, bool dispatch) {
  const TPackContext ctx = comm.PackContext();
  TAnswer answer = comm.SendRequest(
      TRequestLink::Trade, FN_OPEN_TOKEN_SESSION, TBizFormat::Biz2,
      [&](TBizPacker& p) { TPreParePack::PackOpenTokenSession(p, session, ctx); }, true, kTokenWaitMs);
  if (!answer.Answered()) return false;
  session.ReturnCode = answer.ReturnCode;
  if (answer.ReturnCode != 0) {
    KeepError(session, answer);
    return false;
  }
  if (dispatch) {
    comm.DispatchSyncAnswer(FN_OPEN_TOKEN_SESSION, answer);
  } else {
    TBizUnpacker& u = *answer.Unpacker;
    KeepSessionToken(session, u.FieldByName("token")->AsText(), u.FieldByName("client_index")->AsInteger());
  }
  return session.ReturnCode == 0;
}

}  // namespace

void TFuturesR4Comm::OpenTokenSession(TSessionRecord* session) {
  if (!session) return;
  // Database token. Without an answer the registration goes out with the
  // token the record already holds.
  TAnswer db = SendRequest(
      TRequestLink::Trade, FN_GET_DB_TOKEN, TBizFormat::Biz1,
      [&](TBizPacker& p) { TPreParePack::PackGetDbToken(p, *session); }, true, kTokenWaitMs);
  if (db.Answered()) {
    session->ReturnCode = db.ReturnCode;
    if (db.ReturnCode != 0) {
      KeepError(*session, db);
      return;
    }
    DispatchSyncAnswer(FN_GET_DB_TOKEN, db);
    // The answer may have been unusable (a token too long to keep).
    if (session->ReturnCode != 0) return;
  }
  SendRegistration(*this, *session, true);
}

void TFuturesR4Comm::ReLogin(TSessionRecord* session) {
  if (!session) return;
  TAnswer db = SendRequest(
      TRequestLink::Trade, FN_GET_DB_TOKEN, TBizFormat::Biz1,
      [&](TBizPacker& p) { TPreParePack::PackGetDbToken(p, *session); }, true, kTokenWaitMs);
  if (db.Result == TSendResult::NoAnswer) {
    // The receive failure stays as the outcome unless the registration answers.
    session->ReturnCode = db.SdkCode != 0 ? db.SdkCode : -1;
  } else if (db.Answered()) {
    session->ReturnCode = db.ReturnCode;
    if (db.ReturnCode != 0) {
      KeepError(*session, db);
      return;
    }
    SetSessionDbToken(*session, db.Unpacker->FieldByName("db_token")->AsText());
  }
  SendRegistration(*this, *session, false);
}

void TFuturesR4Comm::SendTokenHeartbeat(const TSessionRecord& session) {
  RunCatalogued("SendTokenHeartbeat", 0,
                [&](TBizPacker& p) { TPreParePack::PackTokenHeartbeat(p, session); });
}

void TFuturesR4Comm::CloseTokenSession(const TSessionRecord& session) {
  RunCatalogued("CloseTokenSession", 0,
                [&](TBizPacker& p) { TPreParePack::PackCloseTokenSession(p, session); });
}

// ---------------------------------------------------------------------------
// Subsystem checks

void TFuturesR4Comm::QueryUserSubsystem(std::string_view fundAccount) {
  RunCatalogued("QueryUserSubsystem", 0,
                [&](TBizPacker& p) { TPreParePack::PackQueryUserSubsystem(p, fundAccount); });
}

void TFuturesR4Comm::QuerySubsystemStatus(std::string_view systemNo) {
  RunCatalogued("QuerySubsystemStatus", 0,
                [&](TBizPacker& p) { TPreParePack::PackQuerySubsystemStatus(p, systemNo); });
}

namespace {

// False, with the reason on the status line and in the application log, when
// a synchronous subsystem check got no answer or the codes -1 or 1.
bool SubsystemCheckAnswered(IMainWindowServices* services, const TAnswer& answer,
                            std::string_view operation) {
  // Without an answer the client stays without a registered token session:
  // the user must learn why.
  std::string why;
  if (!answer.Answered())
    why = std::string(kNoSessionPrefix) + std::string(operation) + "未收到应答！";
  else if (answer.ReturnCode == 1)
    why = std::string(kNoSessionPrefix) + std::string(operation) + "请求不能成功转发！";
  else if (answer.ReturnCode == -1)
    why = std::string(kNoSessionPrefix) + std::string(operation) + "失败：" +
          platform::trimBlanks(answer.ErrorInfo);
  if (why.empty()) return true;
  if (services) {
    services->ShowStatusMessage(kStatusError, why);
    services->WriteLog(lkApp, why);
  }
  return false;
}

}  // namespace

void TFuturesR4Comm::CheckUserSubsystem(std::string_view fundAccount) {
  TAnswer answer = RunCatalogued(
      "CheckUserSubsystem", 0, [&](TBizPacker& p) { TPreParePack::PackQueryUserSubsystem(p, fundAccount); });
  if (!SubsystemCheckAnswered(services_, answer, kUserSubsystemName) || !services_) return;
  if (answer.ReturnCode != 0) {
    services_->ShowEntrustHint(
        kHintError, std::string(kUserSubsystemFailed) + SessionAnswerText(*answer.Unpacker, "error_info"));
    return;
  }
  services_->SetUserSubsystem(SessionAnswerText(*answer.Unpacker, "system_no"));
  CheckSubsystemStatus();
}

void TFuturesR4Comm::CheckSubsystemStatus() {
  if (!services_) return;
  const std::string systemNo = services_->UserSubsystem();
  TAnswer answer = RunCatalogued("CheckSubsystemStatus", 0,
                                 [&](TBizPacker& p) { TPreParePack::PackQuerySubsystemStatus(p, systemNo); });
  if (!SubsystemCheckAnswered(services_, answer, kSubsystemStatusName)) return;
  if (answer.ReturnCode != 0) {
    services_->ShowEntrustHint(
        kHintError, std::string(kSubsystemStatusFailed) + SessionAnswerText(*answer.Unpacker, "error_info"));
    return;
  }
  // Compared as received: " 0" or "00" is not the other subsystem.
  if (answer.Unpacker->FieldByName("system_status")->AsText() == "0")
    services_->HandOverToVip();
  else
    services_->ShowNoticeAndClose(kRegistrationExitText, kRegistrationExitCaption);
}

// ---------------------------------------------------------------------------
// Push subscriptions

void TFuturesR4Comm::SubscribeQuotes(const std::vector<std::string>& contractCodes) {
  if (contractCodes.empty()) return;
  SendSubscription(FN_SUBSCRIBE, ISSUE_QUOTE,
                   [&](TBizPacker& p) { TPreParePack::PackSubscribeQuotes(p, contractCodes); });
}

void TFuturesR4Comm::SubscribeArbitrageQuotes(const std::vector<std::string>& arbitIds) {
  if (arbitIds.empty()) return;
  SendSubscription(FN_SUBSCRIBE, ISSUE_COMBINATION_QUOTE,
                   [&](TBizPacker& p) { TPreParePack::PackSubscribeArbitrageQuotes(p, arbitIds); });
}

void TFuturesR4Comm::SubscribeSystemMessages(std::string_view fundAccount, std::string_view branchNo) {
  if (fundAccount.empty()) return;
  SendSubscription(FN_SUBSCRIBE, ISSUE_SYSTEM_MESSAGE, [&](TBizPacker& p) {
    TPreParePack::PackSubscribeSystemMessages(p, fundAccount, branchNo);
  });
}

void TFuturesR4Comm::CancelSubscription(std::int32_t cancelType, std::int32_t issueType) {
  SendSubscription(FN_CANCEL_SUBSCRIPTION, issueType,
                   [&](TBizPacker& p) { TPreParePack::PackCancelSubscription(p, cancelType, issueType); });
}

void TFuturesR4Comm::QueryQuoteSnapshot(const std::vector<std::string>& contractCodes) {
  if (contractCodes.empty()) return;
  RunCatalogued("QueryQuoteSnapshot", 0,
                [&](TBizPacker& p) { TPreParePack::PackQueryQuoteSnapshot(p, contractCodes); });
}

void TFuturesR4Comm::QueryArbitrageSnapshot(const std::vector<std::string>& arbitIds) {
  if (arbitIds.empty()) return;
  RunCatalogued("QueryArbitrageSnapshot", 0,
                [&](TBizPacker& p) { TPreParePack::PackQueryArbitrageSnapshot(p, arbitIds); });
}

void TFuturesR4Comm::QueryCombinationCodes(TRequestHeader header) {
  const TPackContext ctx = PackContext();
  RunCatalogued("QueryCombinationCodes", 0,
                [&](TBizPacker& p) { TPreParePack::PackQueryCombinationCodes(p, header, ctx); });
}

// ---------------------------------------------------------------------------
// Plug-in pass-through

void TFuturesR4Comm::SendRawRequest(const void* data, std::int32_t length, std::int32_t functionNo,
                                    std::int32_t flag) {
  // The number goes out as the plug-in gives it; the body is taken only
  // when it is really there.
  if (length < 0 || (length > 0 && !data)) return;
  const bool sync = flag == 0;
  // An asynchronous answer comes through the gate, which learns of the
  // request before it goes.
  TPluginDispatchGate* const asker = !sync && services_ ? services_->PluginGate() : nullptr;
  if (asker) asker->PluginAsked(functionNo);
  // SendItems holds the trade link's request lock from the new message to
  // the answer, so this request never overlaps one of the main window's.
  TAnswer answer = SendItems(
      TRequestLink::Trade, functionNo,
      [&](r4sdk::IESBMessage& message) {
        message.GetItem(r4sdk::TAG_BODY)->SetRawData(data, static_cast<std::size_t>(length));
      },
      sync, sync ? kPassThroughWaitMs : 0);
  if (asker && answer.Result != TSendResult::Sent) asker->PluginRequestNotSent(functionNo);
  if (!answer.Answered() || !services_) return;
  // The synchronous answer goes to the plug-in alone, whatever its code.
  if (TPluginDispatchGate* gate = services_->PluginGate())
    gate->Dispatch(answer.Body.data(), static_cast<std::int32_t>(answer.Body.size()), functionNo,
                   answer.ReturnCode);
}

}  // namespace fxdesk
