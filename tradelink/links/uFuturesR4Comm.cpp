// TFuturesR4Comm over its link core: the configuration of its halves and the
// routing of what the SDK callbacks report.

#include "tradelink/links/uFuturesR4Comm.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/core/Dispatcher.h"
#include "platform/r4sdk/Tags.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uTradeAnswerThread.h"

namespace fxdesk {

// ---------------------------------------------------------------------------
// Configuration

void WriteLinkConfig(r4sdk::IConfigInterface& config, const TROperator& op, const TProxyInfo& proxy,
                     TLinkSide side, std::string_view loginName) {
  const bool trade = side == TLinkSide::Trade;
  TLinkSettings settings;
  settings.Server = trade ? op.TradeServer : op.PushServer;
  settings.Port = trade ? op.TradePort : op.PushPort;
  settings.SafeLevel = op.SafeLevel;
  settings.CommPassword = op.CommPassword;
  settings.CertFile = op.CertFile;
  settings.CertPassword = op.CertPassword;
  settings.CheckServerHost = op.CheckServerHost != 0;
  settings.ReceiveBufferSize = trade ? 0 : 2048;
  WriteLinkConfig(config, settings, proxy, side, loginName);
}

// ---------------------------------------------------------------------------
// TFuturesR4Comm: the link halves

TFuturesR4Comm::TFuturesR4Comm(IMainWindowServices* services)
    : TLinkCore(TLinkOptions{2, kConnectWaitMs}), services_(services) {
  SetLinkEvents(this);
  if (services)
    SetStatusLine(
        [services](std::uint8_t kind, std::string_view text) { services->ShowStatusMessage(kind, text); });
}

TFuturesR4Comm::~TFuturesR4Comm() {
  // No callback may reach this object once its own parts start to go.
  DetachCallbacks();
}

namespace {

constexpr std::string_view kHostCheckOffText = "安全连接不校验服务器证书的主机名(check_host=0)";

void LogHostCheck(IMainWindowServices* services, const TROperator& op) {
  if (services && op.SafeLevel == "ssl" && !op.CheckServerHost) services->WriteLog(lkApp, kHostCheckOffText);
}

}  // namespace

void TFuturesR4Comm::ConfigTradeConnection(const TROperator& op, const TProxyInfo& proxy) {
  LogHostCheck(services_, op);
  const TROperator opCopy = op;
  const TProxyInfo proxyCopy = proxy;
  WriteLinkConfig(*TradeConfig(), opCopy, proxyCopy, TLinkSide::Trade,
                  LinkLoginName(opCopy.FundAccount, TLinkSide::Trade));
}

void TFuturesR4Comm::ConfigPushConnection(TROperator& op, const TProxyInfo& proxy) {
  op.PushLoginName = LinkLoginName(op.FundAccount, TLinkSide::Push);
  LogHostCheck(services_, op);
  const TROperator opCopy = op;
  const TProxyInfo proxyCopy = proxy;
  SetPushLoginName(opCopy.PushLoginName);
  WriteLinkConfig(*PushConfig(), opCopy, proxyCopy, TLinkSide::Push, opCopy.PushLoginName);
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
    services->WriteLog(0, side == TLinkSide::Trade ? kTradeLinkUpText : kPushLinkUpText);
    services->SetLinkIconState(side, 0);
  });
}

void TFuturesR4Comm::LinkClosed(TLinkSide side) {
  if (!services_) return;
  IMainWindowServices* services = services_;
  // During the log-in the dialog handles a failing link itself.
  if (services->TradeLinkState() != 1) return;
  PostToMain([services, side] {
    const bool trade = side == TLinkSide::Trade;
    const std::string_view text = trade ? kTradeLinkDownText : kPushLinkDownText;
    services->ShowStatusMessage(kStatusError, text);
    services->WriteLog(0, text);
    services->SetLinkIconState(side, 1);
    services->AddToReconnectQueue(trade ? "1" : "2");
    services->EnableReconnectTimer();
  });
}

void TFuturesR4Comm::LinkMessage(TLinkSide side, r4sdk::IESBMessage& received) {
  IMainWindowServices* services = services_;
  r4sdk::IESBMessage* message = &received;
  const std::string_view body = message->GetItem(r4sdk::TAG_BODY)->GetRawData();
  const std::int32_t functionNo = message->GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt();
  const std::int32_t returnCode = message->GetItem(r4sdk::TAG_RETURN_CODE)->GetInt();

  if (returnCode == -1 || returnCode == 1) {
    if (!services) return;
    std::string text = returnCode == -1 ? message->GetItem(r4sdk::TAG_ERROR_INFO)->GetString()
                                        : std::string(kNotForwardedText);
    PostToMain([services, text = std::move(text)] { services->ShowStatusMessage(kStatusError, text); });
    return;
  }
  if (functionNo == FN_PUSH_DATA) {
    if (services) RoutePushData(*services, message->GetItem(r4sdk::TAG_ISSUE_TYPE)->GetInt(), body);
    return;
  }
  if (functionNo == FN_PUSH_HEARTBEAT &&
      message->GetItem(r4sdk::TAG_PACKET_TYPE)->GetInt() == r4sdk::PACKET_REQUEST) {
    AnswerHeartbeat(side, services, *message);
    return;
  }
  if (functionNo == FN_SUBSCRIBE || functionNo == FN_CANCEL_SUBSCRIPTION) return;

  // Answers, reports, snapshots, heart-beat answers.
  if (!services) return;
  if (body.size() > 0x7FFFFFFF) return;
  const auto bodyLength = static_cast<std::int32_t>(body.size());
  bool toHost = true;
  if (TPluginDispatchGate* gate = services->PluginGate()) {
    try {
      toHost = gate->HandAnswer(body.data(), bodyLength, functionNo, returnCode);
    } catch (const std::exception&) {
      // A failing plug-in must not take the host's answer path with it.
    }
  }
  if (toHost) {
    if (TTradeAnswerThreadProc* queue = services->TradeAnswerQueue())
      queue->PushAnswer(body.data(), body.size(), functionNo, returnCode);
  }
}

void TFuturesR4Comm::AnswerHeartbeat(TLinkSide side, IMainWindowServices* services,
                                     r4sdk::IESBMessage& message) {
  // The link heart-beat belongs to the push link: a beat is answered on the
  // push connection under the push login name, also when the back end sent
  // it on the trade link (FTradeComm, whose push half is unused). The answer
  // is the received message itself: the link's current message is not
  // touched, so no request lock is needed.
  const TLinkCore* push = this;
  if (side != TLinkSide::Push && services && services->PushComm()) push = services->PushComm();
  push->AnswerHeartbeat(message);
}

void TFuturesR4Comm::RoutePushData(IMainWindowServices& services, std::int32_t issueType,
                                   std::string_view body) {
  if (body.empty() || body.size() > 0x7FFFFFFF) return;
  if (issueType != ISSUE_QUOTE && issueType != ISSUE_COMBINATION_QUOTE && issueType != ISSUE_SYSTEM_MESSAGE)
    return;
  // One reader pair per SDK thread, reused from message to message.
  thread_local TBizPacketReader reader;
  try {
    TBizUnpacker& rows = reader.Open(body);
    if (issueType == ISSUE_SYSTEM_MESSAGE) {
      IMainWindowServices* target = &services;
      ForEachSystemMessage(rows, [target](std::string line) {
        PostToMain([target, line = std::move(line)] { target->AddPendingMessage(line); });
      });
      return;
    }
    if (!rows.FieldExists(kQuoteRawField)) return;
    const bool quote = issueType == ISSUE_QUOTE;
    const std::size_t size = quote ? kQuoteRecordSize : kArbitQuoteRecordSize;
    char record[kQuoteRecordSize];
    ::TBaseProessThread* market = services.MarketPriceQueue();
    ::TBaseProessThread* calculate = quote ? services.CalculateQueue() : nullptr;
    TPluginDispatchGate* gate = quote ? services.PluginGate() : nullptr;
    for (; !rows.IsEOF(); rows.Next()) {
      TBizField* field = rows.FieldByName(kQuoteRawField);
      if (field->IsEmptyOrNull()) continue;  // a row without a record
      const std::string_view raw = field->GetRaw();
      if (raw.empty()) continue;
      std::memset(record, 0, size);
      std::memcpy(record, raw.data(), std::min(raw.size(), size));
      if (market) market->PushKind(record, size, quote ? qkQuote : qkArbitQuote);
      if (gate) gate->SendQuote(record, static_cast<std::int32_t>(size));
      if (calculate) calculate->PushKind(record, size, qkQuote);
    }
  } catch (const std::exception&) {
    // An unreadable body ends the walk; what was handed on stays handed on.
  }
}

}  // namespace fxdesk
