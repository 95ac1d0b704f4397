// The link halves of TFuturesR4Comm: configuration, connections, and the SDK
// callback with its routing of every received message.

#include "tradelink/links/uFuturesR4Comm.h"

#include <unistd.h>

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
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

// ---------------------------------------------------------------------------
// Configuration

std::string LinkLoginName(std::string_view fundAccount, TLinkSide side) {
  // On Linux the main thread's id is the process id.
  const long mainThreadId = static_cast<long>(::getpid());
  return std::string(fundAccount) + (side == TLinkSide::Trade ? "_T_" : "_H_") + TToolKit::GetMacAddress("") +
         "_" + std::to_string(mainThreadId);
}

void WriteLinkConfig(r4sdk::IConfigInterface& config, const TROperator& op, const TProxyInfo& proxy,
                     TLinkSide side, std::string_view loginName) {
  const bool trade = side == TLinkSide::Trade;
  const std::string& server = trade ? op.TradeServer : op.PushServer;
  const std::uint16_t port = trade ? op.TradePort : op.PushPort;
  config.SetString("r4sdk", "servers", server + ":" + std::to_string(port));
  config.SetString("r4sdk", "login_name", loginName);
  config.SetInt("r4sdk", "lang", trade ? 2052 : 1033);
  config.SetInt("r4sdk", "send_queue_size", 1000);
  if (!trade) {
    config.SetInt("r4sdk", "init_recv_buf_size", 2048);
    config.SetString("r4sdk", "heartbeat_time", "30");
  }
  config.SetString("safe", "safe_level", op.SafeLevel);
  // The secrets are unscrambled only here, handed to the SDK (which keeps
  // them masked) and wiped. A damaged one goes in empty and fails the connect.
  auto writeSecret = [&config](const char* key, const std::string& scrambled) {
    std::string plain = TryDecryptText(scrambled).value_or(std::string());
    config.SetString("safe", key, plain);
    if (!plain.empty()) explicit_bzero(plain.data(), plain.size());
  };
  if (op.SafeLevel == "pwd") writeSecret("comm_pwd", op.CommPassword);
  if (op.SafeLevel == "ssl") {
    config.SetString("safe", "cert_file", op.CertFile);
    writeSecret("cert_pwd", op.CertPassword);
    config.SetInt("safe", "check_host", op.CheckServerHost ? 1 : 0);
  }
  if (proxy.Enabled) {
    static constexpr const char* kTypes[] = {"socks4", "socks5", "http"};
    if (proxy.Kind >= kProxySocks4 && proxy.Kind <= kProxyHttp)
      config.SetString("proxy", "proxy_type", kTypes[proxy.Kind]);
    config.SetString("proxy", "ip", proxy.Address);
    config.SetInt("proxy", "port", proxy.Port);
    config.SetString("proxy", "user_name", proxy.UserName);
    config.SetString("proxy", "password", proxy.Password);
  }
}

// ---------------------------------------------------------------------------
// TFuturesR4Comm: the link halves

TFuturesR4Comm::TFuturesR4Comm(IMainWindowServices* services) : services_(services) {
  trade_.callback = std::make_shared<TCallback>(*this, TLinkSide::Trade);
  trade_.config = r4sdk::NewConfig();
  push_.callback = std::make_shared<TCallback>(*this, TLinkSide::Push);
  push_.config = r4sdk::NewConfig();
}

TFuturesR4Comm::~TFuturesR4Comm() {
  // The SDK may still hold the callbacks (a connection someone else keeps,
  // a call in progress): cut them loose first, then let the halves go.
  DetachCallbacks();
  for (THalf* half : {&trade_, &push_}) {
    r4sdk::ConnectionPtr connection;
    {
      std::lock_guard lock(stateMutex_);
      connection = std::move(half->connection);
    }
    half->config.reset();
    connection.reset();
    half->callback.reset();
    std::lock_guard request(half->requestMutex);
    half->message.reset();
  }
}

void TFuturesR4Comm::DetachCallbacks() {
  if (trade_.callback) trade_.callback->Detach();
  if (push_.callback) push_.callback->Detach();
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
  WriteLinkConfig(*trade_.config, opCopy, proxyCopy, TLinkSide::Trade,
                  LinkLoginName(opCopy.FundAccount, TLinkSide::Trade));
}

void TFuturesR4Comm::ConfigPushConnection(TROperator& op, const TProxyInfo& proxy) {
  op.PushLoginName = LinkLoginName(op.FundAccount, TLinkSide::Push);
  LogHostCheck(services_, op);
  const TROperator opCopy = op;
  const TProxyInfo proxyCopy = proxy;
  {
    std::lock_guard lock(stateMutex_);
    pushLoginName_ = opCopy.PushLoginName;
  }
  WriteLinkConfig(*push_.config, opCopy, proxyCopy, TLinkSide::Push, opCopy.PushLoginName);
}

std::string TFuturesR4Comm::PushLoginName() const {
  std::lock_guard lock(stateMutex_);
  return pushLoginName_;
}

r4sdk::ConnectionPtr TFuturesR4Comm::ConnectionOf(const THalf& half) const {
  std::lock_guard lock(stateMutex_);
  return half.connection;
}

void TFuturesR4Comm::CreateConnection(THalf& half) {
  r4sdk::ConnectionPtr fresh =
      connectionFactory_ ? connectionFactory_(half.config) : r4sdk::NewConnection(half.config);
  r4sdk::ConnectionPtr old;
  {
    std::lock_guard lock(stateMutex_);
    old = std::exchange(half.connection, std::move(fresh));
  }
  // The previous connection is released outside the lock: its destruction
  // waits for its receive thread.
}

void TFuturesR4Comm::CreateTradeConnection() { CreateConnection(trade_); }
void TFuturesR4Comm::CreatePushConnection() { CreateConnection(push_); }

int TFuturesR4Comm::Connect(THalf& half) {
  const r4sdk::ConnectionPtr connection = ConnectionOf(half);
  if (!connection) return r4sdk::kErrNotConnected;
  if (connection->Create(half.callback) != 0) return -1;
  if (connection->Connect(kConnectWaitMs) == 0) return 0;
  (void)connection->GetLastError();
  if (connection->Connect(kConnectWaitMs) == 0) return 0;
  return connection->GetLastError();
}

int TFuturesR4Comm::ConnectTrade() { return Connect(trade_); }
int TFuturesR4Comm::ConnectPush() { return Connect(push_); }

bool TFuturesR4Comm::IsConnected(const THalf& half) const {
  const r4sdk::ConnectionPtr connection = ConnectionOf(half);
  return connection && (connection->GetStatus() & r4sdk::kStatusUsable) != 0;
}

bool TFuturesR4Comm::IsTradeConnected() const { return IsConnected(trade_); }
bool TFuturesR4Comm::IsPushConnected() const { return IsConnected(push_); }

void TFuturesR4Comm::CloseTradeConnection() {
  if (const r4sdk::ConnectionPtr connection = ConnectionOf(trade_)) connection->Close();
}

r4sdk::ConnectionPtr TFuturesR4Comm::GetTradeConnection() const { return ConnectionOf(trade_); }
r4sdk::ConnectionPtr TFuturesR4Comm::GetPushConnection() const { return ConnectionOf(push_); }

// ---------------------------------------------------------------------------
// TCallback

namespace {

// Posts a task for the main thread; the callback never waits for it.
void PostToMain(std::function<void()> task) { platform::dispatcher().post(std::move(task)); }

}  // namespace

TCallback::TCallback(TFuturesR4Comm& owner, TLinkSide side) : owner_(&owner), side_(side) {}

void TCallback::Detach() {
  std::unique_lock lock(mutex_);
  owner_ = nullptr;
}

void TCallback::OnConnectionReady(const r4sdk::ConnectionPtr&) {
  std::shared_lock lock(mutex_);
  if (!owner_ || !owner_->services_) return;
  IMainWindowServices* services = owner_->services_;
  const TLinkSide side = side_;
  PostToMain([services, side] {
    services->WriteLog(0, side == TLinkSide::Trade ? kTradeLinkUpText : kPushLinkUpText);
    services->SetLinkIconState(side, 0);
  });
}

void TCallback::OnConnectionClosed(const r4sdk::ConnectionPtr&) {
  std::shared_lock lock(mutex_);
  if (!owner_ || !owner_->services_) return;
  IMainWindowServices* services = owner_->services_;
  // During the log-in the dialog handles a failing link itself.
  if (services->TradeLinkState() != 1) return;
  const TLinkSide side = side_;
  PostToMain([services, side] {
    const bool trade = side == TLinkSide::Trade;
    const std::string_view text = trade ? kTradeLinkDownText : kPushLinkDownText;
    if (trade) services->TradeLinkLost();
    services->ShowStatusMessage(kStatusError, text);
    services->WriteLog(0, text);
    services->SetLinkIconState(side, 1);
    services->AddToReconnectQueue(trade ? "1" : "2");
    services->EnableReconnectTimer();
  });
}

void TCallback::OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char* buffer, std::size_t length) {
  std::shared_lock lock(mutex_);
  if (!owner_) return;
  IMainWindowServices* services = owner_->services_;

  const r4sdk::MessagePtr message = r4sdk::NewESBMessage(0);
  if (!message->SetBuffer(buffer, length)) return;  // not a message: nothing to route
  const std::string_view body = message->GetItem(r4sdk::TAG_BODY)->GetRawData();
  const std::int32_t functionNo = message->GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt();
  const std::int32_t returnCode = message->GetItem(r4sdk::TAG_RETURN_CODE)->GetInt();

  if (returnCode == -1 || returnCode == 1) {
    if (!services) return;
    std::string text = returnCode == -1 ? message->GetItem(r4sdk::TAG_ERROR_INFO)->GetString()
                                        : std::string(kNotForwardedText);
    // A refusal answers the request as much as a success does: its waiting ends.
    PostToMain([services, functionNo, text = std::move(text)] {
      services->FormState().FAnswerWaits.Answered(functionNo);
      services->ShowStatusMessage(kStatusError, text);
    });
    return;
  }
  if (functionNo == FN_PUSH_DATA) {
    if (services) RoutePushData(*services, message->GetItem(r4sdk::TAG_ISSUE_TYPE)->GetInt(), body);
    return;
  }
  if (functionNo == FN_PUSH_HEARTBEAT &&
      message->GetItem(r4sdk::TAG_PACKET_TYPE)->GetInt() == r4sdk::PACKET_REQUEST) {
    AnswerHeartbeat(services, *message);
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

void TCallback::AnswerHeartbeat(IMainWindowServices* services, r4sdk::IESBMessage& message) {
  // The link heart-beat belongs to the push link: a beat is answered on the
  // push connection under the push login name, also when the back end sent
  // it on the trade link. The answer is the received message itself: the
  // link's current message is not touched, so no request lock is needed.
  TFuturesR4Comm* push = owner_;
  if (side_ != TLinkSide::Push && services && services->PushComm()) push = services->PushComm();
  const r4sdk::ConnectionPtr connection = push->ConnectionOf(push->push_);
  if (!connection) return;  // no push link to answer on
  message.ChangeReqToAns();
  message.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(push->PushLoginName());
  const std::string_view answer = message.GetBuffer();
  connection->Send(answer.data(), answer.size(), r4sdk::kSendCallback);
}

void TCallback::RoutePushData(IMainWindowServices& services, std::int32_t issueType, std::string_view body) {
  if (body.empty() || body.size() > 0x7FFFFFFF) return;
  if (issueType != ISSUE_QUOTE && issueType != ISSUE_COMBINATION_QUOTE && issueType != ISSUE_SYSTEM_MESSAGE)
    return;
  // One reader pair per SDK thread, reused from message to message.
  thread_local TBizPacketReader reader;
  try {
    TBizUnpacker& rows = reader.Open(body);
    if (issueType == ISSUE_SYSTEM_MESSAGE) {
      if (!rows.FieldExists("msglevel")) return;
      for (; !rows.IsEOF(); rows.Next()) {
        TBizField* level = rows.FieldByName("msglevel");
        if (level->IsEmptyOrNull()) continue;  // a row without a message
        std::string line = std::to_string(level->AsInteger());
        line += rows.FieldByName("content")->AsText();
        IMainWindowServices* target = &services;
        PostToMain([target, line = std::move(line)] { target->AddPendingMessage(line); });
      }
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
