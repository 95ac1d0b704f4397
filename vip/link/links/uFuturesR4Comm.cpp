// TFuturesR4Comm of the VIP edition over its link core: the configuration of
// its halves, the push link's requests and the routing of what the SDK
// callbacks report.

#include "vip/link/links/uFuturesR4Comm.h"

#include <exception>
#include <functional>
#include <utility>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextUtil.h"
#include "platform/r4sdk/Tags.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uTradeAnswerThread.h"
#include "vip/link/records/uFunctionNumbers.h"

namespace vip {

// ---------------------------------------------------------------------------
// Configuration

namespace {

fxdesk::TLinkSettings SettingsOf(const TROperator& op, TLinkSide side) {
  const bool trade = side == TLinkSide::Trade;
  fxdesk::TLinkSettings s;
  s.Server = trade ? op.TradeServer : op.PushServer;
  s.Port = trade ? op.TradePort : op.PushPort;
  s.SafeLevel = trade ? op.TradeSafeLevel : op.PushSafeLevel;
  s.CommPassword = trade ? op.TradeCommPassword : op.PushCommPassword;
  s.CertFile = trade ? op.TradeCertFile : op.PushCertFile;
  s.CertPassword = trade ? op.TradeCertPassword : op.PushCertPassword;
  s.CheckServerHost = op.CheckServerHost != 0;
  return s;
}

}  // namespace

TFuturesR4Comm::TFuturesR4Comm(IMainWindowServices* services)
    : TLinkCore(fxdesk::TLinkOptions{1, kConnectWaitMs}), services_(services) {
  SetLinkEvents(this);
  if (services)
    SetStatusLine(
        [services](std::uint8_t kind, std::string_view text) { services->ShowStatusMessage(kind, text); });
}

TFuturesR4Comm::~TFuturesR4Comm() {
  // No callback may reach this object once its own parts start to go.
  DetachCallbacks();
}

void TFuturesR4Comm::ConfigTradeConnection(const TROperator& op, const TProxyInfo& proxy) {
  fxdesk::WriteLinkConfig(*TradeConfig(), SettingsOf(op, TLinkSide::Trade), proxy, TLinkSide::Trade,
                          op.FundAccount);
}

void TFuturesR4Comm::ConfigPushConnection(TROperator& op, const TProxyInfo& proxy) {
  op.PushLoginName = fxdesk::LinkLoginName(op.FundAccount, TLinkSide::Push);
  SetPushLoginName(op.PushLoginName);
  fxdesk::WriteLinkConfig(*PushConfig(), SettingsOf(op, TLinkSide::Push), proxy, TLinkSide::Push,
                          op.PushLoginName);
}

// ---------------------------------------------------------------------------
// Push-link requests

void TFuturesR4Comm::SubscribeQuotes(const std::vector<std::string>& contractCodes) {
  if (contractCodes.empty()) return;
  SendSubscription(FN_SUBSCRIBE, ISSUE_QUOTE,
                   [&](TBizPacker& p) { TPreParePack::PackSubscribeQuotes(p, contractCodes); });
}

void TFuturesR4Comm::CancelSubscription(std::int32_t cancelType, std::int32_t issueType) {
  SendSubscription(FN_CANCEL_SUBSCRIPTION, issueType,
                   [&](TBizPacker& p) { TPreParePack::PackCancelSubscription(p, cancelType, issueType); });
}

void TFuturesR4Comm::SubscribeEntrustReports(std::string_view fundAccount, std::string_view branchNo) {
  if (fundAccount.empty()) return;
  SendSubscription(FN_SUBSCRIBE, ISSUE_ORDER_REPORT,
                   [&](TBizPacker& p) { TPreParePack::PackSubscribeOrderReports(p, fundAccount, branchNo); });
}

void TFuturesR4Comm::SubscribeSystemMessages(std::string_view fundAccount, std::string_view branchNo) {
  if (fundAccount.empty()) return;
  SendSubscription(FN_SUBSCRIBE, ISSUE_SYSTEM_MESSAGE, [&](TBizPacker& p) {
    TPreParePack::PackSubscribeSystemMessages(p, fundAccount, branchNo);
  });
}

void TFuturesR4Comm::QueryQuoteSnapshot(const std::vector<std::string>& contractCodes) {
  if (contractCodes.empty()) return;
  SendRequest(
      TLinkSide::Push, FN_QUERY_QUOTE_SNAPSHOT, TBizFormat::Biz2,
      [&](TBizPacker& p) { TPreParePack::PackQueryQuoteSnapshot(p, contractCodes); }, false, 0);
}

// ---------------------------------------------------------------------------
// What the callbacks report

namespace {

// Posts a task for the main thread; the callback never waits for it.
void PostToMain(std::function<void()> task) { platform::dispatcher().post(std::move(task)); }

}  // namespace

void TFuturesR4Comm::LinkReady(TLinkSide side) {
  if (!services_) return;
  IMainWindowServices* services = services_;
  PostToMain([services, side] {
    const bool trade = side == TLinkSide::Trade;
    if (!trade) services->FormState().FPushLinkUp = true;
    // Checks sent on an earlier link get no answer on this one.
    if (trade) services->FormState().FContractChecks.Clear();
    services->WriteLog(kLogApp, trade ? fxdesk::kTradeLinkUpText : fxdesk::kPushLinkUpText);
    services->SetLinkIconState(side, 0);
  });
}

void TFuturesR4Comm::LinkClosed(TLinkSide side) {
  if (!services_) return;
  IMainWindowServices* services = services_;
  // Before the trade link was first usable, and while the window closes, a
  // lost link is someone else's business.
  if (services->TradeLinkState() != 1) return;
  PostToMain([services, side] {
    const bool trade = side == TLinkSide::Trade;
    if (!trade) services->FormState().FPushLinkUp = false;
    if (trade) services->FormState().FContractChecks.Clear();
    const std::string_view text = trade ? fxdesk::kTradeLinkDownText : fxdesk::kPushLinkDownText;
    if (trade) services->TradeLinkLost();
    services->ShowStatusMessage(kStatusError, text);
    services->WriteLog(kLogApp, text);
    services->SetLinkIconState(side, 1);
    services->AddToReconnectQueue(trade ? "1" : "2");
    services->EnableReconnectTimer();
  });
}

void TFuturesR4Comm::LinkMessage(TLinkSide side, r4sdk::IESBMessage& message) {
  IMainWindowServices* services = services_;
  const std::int32_t returnCode = message.GetItem(r4sdk::TAG_RETURN_CODE)->GetInt();
  const std::int32_t functionNo = message.GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt();
  if (returnCode == -1 || returnCode == 1) {
    if (!services) return;
    std::string text = returnCode == -1 ? message.GetItem(r4sdk::TAG_ERROR_INFO)->GetString()
                                        : std::string(fxdesk::kNotForwardedText);
    // A refusal answers the request as much as a success does: its waiting ends.
    PostToMain([services, functionNo, text = std::move(text)] {
      services->FormState().FAnswerWaits.Answered(functionNo);
      services->ShowStatusMessage(kStatusError, text);
    });
    return;
  }
  const std::string_view body = message.GetItem(r4sdk::TAG_BODY)->GetRawData();
  if (functionNo == FN_PUSH_DATA) {
    RoutePushData(message.GetItem(r4sdk::TAG_ISSUE_TYPE)->GetInt(), body);
    return;
  }
  if (functionNo == FN_PUSH_HEARTBEAT &&
      message.GetItem(r4sdk::TAG_PACKET_TYPE)->GetInt() == r4sdk::PACKET_REQUEST) {
    // Answered on FPushComm's push connection under its push login name,
    // whichever link the beat came on.
    const fxdesk::TLinkCore* push = this;
    if (side != TLinkSide::Push && services && services->PushComm()) push = services->PushComm();
    push->AnswerHeartbeat(message);
    return;
  }
  if (functionNo == FN_SUBSCRIBE || functionNo == FN_CANCEL_SUBSCRIPTION) return;

  // Answers, the quote snapshot, a heart-beat that is no request.
  if (!services || body.size() > 0x7FFFFFFF) return;
  if (fxdesk::TTradeAnswerThreadProc* queue = services->TradeAnswerQueue())
    queue->PushAnswer(body.data(), body.size(), functionNo, returnCode);
}

void TFuturesR4Comm::RoutePushData(std::int32_t issueType, std::string_view body) {
  IMainWindowServices* services = services_;
  if (!services || body.empty() || body.size() > 0x7FFFFFFF) return;
  if (issueType != ISSUE_QUOTE && issueType != ISSUE_ORDER_REPORT && issueType != ISSUE_SYSTEM_MESSAGE)
    return;
  // One reader pair per SDK thread, reused from message to message.
  thread_local TBizPacketReader reader;
  try {
    TBizUnpacker& rows = reader.Open(body);
    if (issueType == ISSUE_SYSTEM_MESSAGE) {
      fxdesk::ForEachSystemMessage(rows, [services](std::string line) {
        PostToMain([services, line = std::move(line)] { services->Lists().FMessageList.push_back(line); });
      });
      return;
    }
    if (issueType == ISSUE_QUOTE) {
      if (!rows.FieldExists(kQuoteRawField)) return;
      ::TBaseProessThread* market = services->MarketPriceQueue();
      char record[kQuoteRecordSize];
      for (; !rows.IsEOF(); rows.Next()) {
        const std::string_view raw = rows.FieldByName(kQuoteRawField)->GetRaw();
        if (raw.empty()) continue;  // a row without a record
        CopyRawRecord(raw.data(), raw.size(), record, sizeof record);
        if (market) market->PushKind(record, sizeof record, qkQuote);
      }
      return;
    }
    if (!rows.FieldExists(kReportRawField)) return;
    ::TBaseProessThread* reports = services->RealBackQueue();
    char record[kReportRecordSize];
    for (; !rows.IsEOF(); rows.Next()) {
      const std::string_view raw = rows.FieldByName(kReportRawField)->GetRaw();
      if (raw.empty()) continue;  // a row without a record
      const bool fill = platform::trimView(rows.FieldByName("business_type")->AsText()) == "B";
      CopyRawRecord(raw.data(), raw.size(), record, sizeof record);
      if (reports) reports->PushKind(record, sizeof record, fill ? qkBusinessReport : qkEntrustReport);
    }
  } catch (const std::exception&) {
    // An unreadable body ends the walk; what was queued stays queued.
  }
}

}  // namespace vip
