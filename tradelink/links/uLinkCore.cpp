// The link core: halves, connections, the SDK callback, the request pattern
// and the push link's subscriptions and heart-beat answer.

#include "tradelink/links/uLinkCore.h"

#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextUtil.h"
#include "platform/r4sdk/Tags.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

// ---------------------------------------------------------------------------
// Configuration

std::string LinkLoginName(std::string_view fundAccount, TLinkSide side) {
  // On Linux the main thread's id is the process id.
  const long mainThreadId = static_cast<long>(::getpid());
  std::string name(fundAccount);
  name += side == TLinkSide::Trade ? "_T_" : "_H_";
  name += TToolKit::GetMacAddress("");
  name += "_";
  name += std::to_string(mainThreadId);
  return name;
}

namespace {

// Where the program keeps the passes the back ends give it once it proved
// an account (the SDK writes and reads the file): the user's own settings
// folder, which only he may enter; "" when there is none.
std::string LinkPassFile() {
  namespace fs = std::filesystem;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path dir;
  if (config && config[0] == '/')
    dir = config;
  else if (home && home[0] == '/')
    dir = fs::path(home) / ".config";
  else
    return {};
  dir /= "fxdesk";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return {};
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return {};
  return (dir / "link-passes").string();
}

}  // namespace

void WriteLinkConfig(r4sdk::IConfigInterface& config, const TLinkSettings& settings, const TProxyInfo& proxy,
                     TLinkSide side, std::string_view loginName) {
  const bool trade = side == TLinkSide::Trade;
  config.SetString("r4sdk", "servers", settings.Server + ":" + std::to_string(settings.Port));
  config.SetString("r4sdk", "login_name", loginName);
  config.SetString("r4sdk", "pass_file", LinkPassFile());
  config.SetInt("r4sdk", "lang", trade ? 2052 : 1033);
  config.SetInt("r4sdk", "send_queue_size", 1000);
  if (!trade) {
    if (settings.ReceiveBufferSize > 0)
      config.SetInt("r4sdk", "init_recv_buf_size", settings.ReceiveBufferSize);
    config.SetString("r4sdk", "heartbeat_time", "30");
  }
  config.SetString("safe", "safe_level", settings.SafeLevel);
  // The secrets are unscrambled only here, handed to the SDK (which keeps
  // them masked) and wiped. A damaged one goes in empty and fails the connect.
  auto writeSecret = [&config](const char* key, const std::string& scrambled) {
    std::string plain = TryDecryptText(scrambled).value_or(std::string());
    config.SetString("safe", key, plain);
    platform::wipeString(plain);
  };
  if (settings.SafeLevel == "pwd") writeSecret("comm_pwd", settings.CommPassword);
  if (settings.SafeLevel == "ssl") {
    config.SetString("safe", "cert_file", settings.CertFile);
    writeSecret("cert_pwd", settings.CertPassword);
    config.SetInt("safe", "check_host", settings.CheckServerHost ? 1 : 0);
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

void ForEachSystemMessage(TBizUnpacker& rows, const std::function<void(std::string line)>& take) {
  if (!rows.FieldExists("msglevel")) return;
  for (; !rows.IsEOF(); rows.Next()) {
    TBizField* level = rows.FieldByName("msglevel");
    if (level->IsEmptyOrNull()) continue;  // a row without a message
    std::string line = std::to_string(level->AsInteger());
    line += rows.FieldByName("content")->AsText();
    take(std::move(line));
  }
}

// ---------------------------------------------------------------------------
// TCallback

TCallback::TCallback(TLinkCore& owner, TLinkSide side) : owner_(&owner), side_(side) {}

void TCallback::Detach() {
  std::unique_lock lock(mutex_);
  owner_ = nullptr;
}

void TCallback::OnConnectionReady(const r4sdk::ConnectionPtr&) {
  std::shared_lock lock(mutex_);
  if (owner_ && owner_->events_) owner_->events_->LinkReady(side_);
}

void TCallback::OnConnectionClosed(const r4sdk::ConnectionPtr&) {
  std::shared_lock lock(mutex_);
  if (owner_ && owner_->events_) owner_->events_->LinkClosed(side_);
}

void TCallback::OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char* buffer, std::size_t length) {
  std::shared_lock lock(mutex_);
  if (!owner_ || !owner_->events_) return;
  const r4sdk::MessagePtr message = r4sdk::NewESBMessage(0);
  if (!message->SetBuffer(buffer, length)) return;  // not a message: nothing to route
  owner_->events_->LinkMessage(side_, *message);
}

// ---------------------------------------------------------------------------
// TLinkCore: the halves

TLinkCore::TLinkCore(TLinkOptions options) : options_(options) {
  trade_.callback = std::make_shared<TCallback>(*this, TLinkSide::Trade);
  trade_.config = r4sdk::NewConfig();
  push_.callback = std::make_shared<TCallback>(*this, TLinkSide::Push);
  push_.config = r4sdk::NewConfig();
}

TLinkCore::~TLinkCore() {
  // The SDK may still hold the callbacks (a connection someone else keeps,
  // a call in progress): cut them loose first, then let the halves go, each
  // connection before the callback it was given.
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

void TLinkCore::DetachCallbacks() {
  if (trade_.callback) trade_.callback->Detach();
  if (push_.callback) push_.callback->Detach();
}

void TLinkCore::SetPushLoginName(std::string name) {
  std::lock_guard lock(stateMutex_);
  pushLoginName_ = std::move(name);
}

std::string TLinkCore::PushLoginName() const {
  std::lock_guard lock(stateMutex_);
  return pushLoginName_;
}

r4sdk::ConnectionPtr TLinkCore::ConnectionOf(const THalf& half) const {
  std::lock_guard lock(stateMutex_);
  return half.connection;
}

void TLinkCore::CreateConnection(THalf& half) {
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

int TLinkCore::Connect(THalf& half) {
  const r4sdk::ConnectionPtr connection = ConnectionOf(half);
  if (!connection) return r4sdk::kErrNotConnected;
  if (connection->Create(half.callback) != 0) return -1;
  int rc = r4sdk::kErrConnectFailed;
  for (int attempt = 0; attempt < options_.ConnectAttempts; ++attempt) {
    if (connection->Connect(options_.ConnectWaitMs) == 0) return 0;
    rc = connection->GetLastError();
  }
  return rc;
}

bool TLinkCore::IsConnected(const THalf& half) const {
  const r4sdk::ConnectionPtr connection = ConnectionOf(half);
  return connection && (connection->GetStatus() & r4sdk::kStatusUsable) != 0;
}

void TLinkCore::Close(const THalf& half) {
  if (const r4sdk::ConnectionPtr connection = ConnectionOf(half)) connection->Close();
}

std::string TLinkCore::ErrorText(const THalf& half, int code) const {
  const r4sdk::ConnectionPtr c = ConnectionOf(half);
  return c ? platform::trimBlanks(c->GetErrorMsg(code)) : std::string("未连接");
}

bool TLinkCore::AnswerHeartbeat(r4sdk::IESBMessage& request) const {
  const r4sdk::ConnectionPtr connection = ConnectionOf(push_);
  if (!connection) return false;
  request.ChangeReqToAns();
  request.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(PushLoginName());
  const std::string_view answer = request.GetBuffer();
  connection->Send(answer.data(), answer.size(), r4sdk::kSendCallback);
  return true;
}

// ---------------------------------------------------------------------------
// The request pattern

TOnScopeExit::~TOnScopeExit() {
  if (!task_) return;
  try {
    task_();
  } catch (...) {
    // Must not turn an unwinding into a termination.
  }
}

void TLinkCore::ShowStatus(std::uint8_t kind, std::string_view text) {
  if (!statusLine_) return;
  platform::Dispatcher& d = platform::dispatcher();
  if (d.isMainThread()) {
    statusLine_(kind, text);
  } else {
    d.post([show = statusLine_, kind, line = std::string(text)] { show(kind, line); });
  }
}

TLinkCore::TAnswer TLinkCore::SendItems(TLinkSide link, std::int32_t functionNo, const TItemWriter& write,
                                        bool sync, std::int32_t waitMs) {
  TAnswer answer;
  THalf& half = Half(link);
  std::lock_guard request(half.requestMutex);
  const r4sdk::ConnectionPtr connection = ConnectionOf(half);

  // The new message replaces the half's current one, releasing it.
  half.message = r4sdk::NewESBMessage(0);
  r4sdk::IESBMessage& message = *half.message;
  message.Prepare(r4sdk::PACKET_REQUEST, functionNo);
  if (write) write(message);
  const std::string_view buffer = message.GetBuffer();

  if (!connection) {
    message.Wipe();
    answer.Result = TSendResult::SendFailed;
    answer.SdkCode = r4sdk::kErrNotConnected;
    return answer;
  }
  const int handle =
      connection->Send(buffer.data(), buffer.size(), sync ? r4sdk::kSendReceive : r4sdk::kSendCallback);
  // The link has its own copy: what the request carried (a password, say)
  // is not kept here.
  message.Wipe();
  if (handle <= 0) {
    answer.Result = TSendResult::SendFailed;
    answer.SdkCode = handle;
    return answer;
  }
  if (!sync) {
    answer.Result = TSendResult::Sent;
    return answer;
  }
  std::string received;
  const int rc = connection->Receive(handle, received, waitMs);
  if (rc != 0) {
    answer.Result = TSendResult::NoAnswer;
    answer.SdkCode = rc;
    return answer;
  }
  if (!message.SetBuffer(received.data(), received.size())) {
    answer.Result = TSendResult::NoAnswer;
    answer.SdkCode = r4sdk::kErrBadFrame;
    return answer;
  }
  answer.Result = TSendResult::Answered;
  answer.ReturnCode = message.GetItem(r4sdk::TAG_RETURN_CODE)->GetInt();
  answer.ErrorInfo = message.GetItem(r4sdk::TAG_ERROR_INFO)->GetString();
  answer.Body = std::string(message.GetItem(r4sdk::TAG_BODY)->GetRawData());
  return answer;
}

namespace {

// Overwrites the packer's bytes when it goes: the body may have carried a
// password, and the packer keeps nothing of it.
class TPackerWipe {
 public:
  explicit TPackerWipe(TBizPacker& packer) : packer_(packer) {}
  ~TPackerWipe() { packer_.Wipe(); }
  TPackerWipe(const TPackerWipe&) = delete;
  TPackerWipe& operator=(const TPackerWipe&) = delete;

 private:
  TBizPacker& packer_;
};

}  // namespace

TLinkCore::TAnswer TLinkCore::SendRequest(TLinkSide link, std::int32_t functionNo, TBizFormat format,
                                          const TBodyBuilder& build, bool sync, std::int32_t waitMs) {
  const std::unique_ptr<TBizPacker> packer = NewBizPacker(format);
  const TPackerWipe wipe(*packer);
  try {
    build(*packer);
  } catch (const ERequestBuildError& refused) {
    ShowStatus(0, refused.StatusText());
    return TAnswer{};
  }
  const std::string_view body = packer->GetPack();
  TAnswer answer = SendItems(
      link, functionNo,
      [body](r4sdk::IESBMessage& message) {
        message.GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
      },
      sync, waitMs);
  if (answer.Answered()) {
    // The answer is read in the request's own format, whatever its first byte.
    answer.Unpacker = NewBizUnpacker(format);
    answer.Unpacker->OpenPacket(answer.Body);
  }
  return answer;
}

void TLinkCore::SendSubscription(std::int32_t functionNo, std::int32_t issueType, const TBodyBuilder& build) {
  const std::unique_ptr<TBizPacker> packer = NewBizPacker(TBizFormat::Biz2);
  try {
    build(*packer);
  } catch (const ERequestBuildError& refused) {
    ShowStatus(0, refused.StatusText());
    return;
  }
  const std::string_view keys = packer->GetPack();
  const std::string loginName = PushLoginName();
  SendItems(
      TLinkSide::Push, functionNo,
      [&](r4sdk::IESBMessage& message) {
        message.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(loginName);
        message.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issueType);
        message.GetItem(r4sdk::TAG_SUBSCRIBE_KEYS)->SetRawData(keys.data(), keys.size());
      },
      false, 0);
}

}  // namespace fxdesk
