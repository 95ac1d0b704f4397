#pragma once
// The link core that the back-end link objects of both editions build on
// (TFuturesR4Comm of fxdesk and of the VIP edition): a trade half and a push
// half, each an SDK configuration, a connection, the SDK callback TCallback
// and the message of the half's latest request; connecting with the
// edition's attempts and wait; the request pattern (a packed body sent under
// a function number, asynchronously or waiting for the answer); the push
// link's subscriptions; and the answer to the push link's heart-beat. What a
// link object does with received messages and link events is its own: the
// callback hands them to the object's ILinkEvents.
//
// Threads: the link operations run on the main thread. Requests on one half
// never overlap: one lock per half is held from the replacement of the
// half's message to the received answer. The callback runs on the SDK's
// threads and calls the events there; a link object detaches its callbacks
// (waiting for calls in progress) before the things its events reach go away.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "platform/r4sdk/R4Sdk.h"
#include "tradelink/links/uLinkSide.h"
#include "tradelink/links/uProxyInfo.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

class TLinkCore;

// Texts of the link events and of a request the back end did not forward.
inline constexpr std::string_view kTradeLinkUpText = "连接交易服务器成功";
inline constexpr std::string_view kPushLinkUpText = "连接主推服务器成功";
inline constexpr std::string_view kTradeLinkDownText = "与交易服务器通信中断，正在尝试重连...";
inline constexpr std::string_view kPushLinkDownText = "与主推服务器通信中断，正在尝试重连...";
inline constexpr std::string_view kNotForwardedText = "请求不能成功转发！";

// What the configuration of one link is made of.
struct TLinkSettings {
  std::string Server;
  std::uint16_t Port = 0;
  std::string SafeLevel;     // "pwd" or "ssl"; anything else protects nothing
  std::string CommPassword;  // scrambled (EncryptText)
  std::string CertFile;
  std::string CertPassword;  // scrambled (EncryptText)
  // 0 lets a site whose server certificates do not name their hosts turn the
  // TLS host-name check off.
  bool CheckServerHost = true;
  // The push link's initial receive buffer; 0 writes no such key.
  int ReceiveBufferSize = 0;
};

// Writes the settings of one link into config: servers, login name,
// language (2052 trade, 1033 push), queue size, the push link's heart-beat,
// the security level with its password or certificate (the secrets are
// unscrambled only here, handed to the SDK and wiped), the proxy.
void WriteLinkConfig(r4sdk::IConfigInterface& config, const TLinkSettings& settings, const TProxyInfo& proxy,
                     TLinkSide side, std::string_view loginName);

// The lines of a pushed system-message body, in row order: the level in
// decimal followed by the content; a row without a level gives none.
void ForEachSystemMessage(TBizUnpacker& rows, const std::function<void(std::string line)>& take);

// The login name of a link: fund account + "_T_" (trade) or "_H_" (push) +
// the network card's address (twelve hex digits, empty when unreadable) +
// "_" + the process's main thread id.
std::string LinkLoginName(std::string_view fundAccount, TLinkSide side);

// How an edition connects a link: tries of one connect call and the wait of
// each try.
struct TLinkOptions {
  int ConnectAttempts = 2;
  int ConnectWaitMs = 5000;
};

// What the SDK reports on a half, handed on by the half's callback on the
// SDK's thread.
class ILinkEvents {
 public:
  virtual ~ILinkEvents() = default;
  virtual void LinkReady(TLinkSide side) = 0;
  virtual void LinkClosed(TLinkSide side) = 0;
  // A received message, loaded into a message object of the callback's own.
  virtual void LinkMessage(TLinkSide side, r4sdk::IESBMessage& message) = 0;
};

// The SDK callback of one half. Received bytes that are no message are
// dropped here.
class TCallback final : public r4sdk::ICallbackInterface {
 public:
  TCallback(TLinkCore& owner, TLinkSide side);

  void OnConnectionReady(const r4sdk::ConnectionPtr& connection) override;
  void OnConnectionClosed(const r4sdk::ConnectionPtr& connection) override;
  void OnReceiveMessage(const r4sdk::ConnectionPtr& connection, int reserved, const char* buffer,
                        std::size_t length) override;

  // Waits for a call in progress; later calls do nothing. The owner detaches
  // its callbacks before it goes away, since the SDK may hold them longer.
  void Detach();
  TLinkSide Side() const { return side_; }

 private:
  mutable std::shared_mutex mutex_;
  TLinkCore* owner_;
  const TLinkSide side_;
};

// Runs a task when it goes out of scope, also during unwinding: what must
// follow a request whatever happened (the next log-in step).
class TOnScopeExit {
 public:
  explicit TOnScopeExit(std::function<void()> task) : task_(std::move(task)) {}
  ~TOnScopeExit();
  TOnScopeExit(const TOnScopeExit&) = delete;
  TOnScopeExit& operator=(const TOnScopeExit&) = delete;

 private:
  std::function<void()> task_;
};

class TLinkCore {
 public:
  explicit TLinkCore(TLinkOptions options = {});
  virtual ~TLinkCore();
  TLinkCore(const TLinkCore&) = delete;
  TLinkCore& operator=(const TLinkCore&) = delete;

  const TLinkOptions& Options() const { return options_; }
  // Where the callbacks hand what the SDK reports; null drops it. Set before
  // the first connection is made.
  void SetLinkEvents(ILinkEvents* events) { events_ = events; }

  // Makes the connections of CreateTradeConnection / CreatePushConnection
  // (r4sdk::NewConnection unless replaced, e.g. by tests).
  using TConnectionFactory = std::function<r4sdk::ConnectionPtr(r4sdk::ConfigPtr)>;
  void SetConnectionFactory(TConnectionFactory factory) { connectionFactory_ = std::move(factory); }

  // ---- the halves
  r4sdk::ConfigPtr TradeConfig() const { return trade_.config; }
  r4sdk::ConfigPtr PushConfig() const { return push_.config; }
  // A new connection on the half's config, replacing the previous one.
  void CreateTradeConnection() { CreateConnection(trade_); }
  void CreatePushConnection() { CreateConnection(push_); }
  // 0 connected; -1 the connection refused the callback (no attempt made);
  // otherwise the SDK's error number of the last failed attempt.
  int ConnectTrade() { return Connect(trade_); }
  int ConnectPush() { return Connect(push_); }
  bool IsTradeConnected() const { return IsConnected(trade_); }
  bool IsPushConnected() const { return IsConnected(push_); }
  void CloseTradeConnection() { Close(trade_); }
  void ClosePushConnection() { Close(push_); }
  r4sdk::ConnectionPtr GetTradeConnection() const { return ConnectionOf(trade_); }
  r4sdk::ConnectionPtr GetPushConnection() const { return ConnectionOf(push_); }
  // The half's connection's text of an SDK error number, trimmed; "未连接"
  // without a connection.
  std::string GetTradeErrorText(int code) const { return ErrorText(trade_, code); }
  std::string GetPushErrorText(int code) const { return ErrorText(push_, code); }
  // The push login name of the last push configuration (sent with every
  // heart-beat answer and subscription).
  std::string PushLoginName() const;
  // Stops both callbacks (waiting for calls in progress). The destructor
  // does it too.
  void DetachCallbacks();

  // Answers the push link's heart-beat request in place on this object's
  // push connection under its push login name; the half's current message is
  // not touched. False without a push connection.
  bool AnswerHeartbeat(r4sdk::IESBMessage& request) const;

  // ---- the request pattern
  enum class TSendResult : std::uint8_t {
    Refused,     // the builder refused the input: nothing was sent
    SendFailed,  // Send gave no handle
    Sent,        // an asynchronous request is on its way
    NoAnswer,    // Receive gave no answer within the wait
    Answered     // a synchronous answer arrived
  };
  struct TAnswer {
    TSendResult Result = TSendResult::Refused;
    std::int32_t SdkCode = 0;     // the failed Send handle or Receive result
    std::int32_t ReturnCode = 0;  // TAG_RETURN_CODE of the answer
    std::string ErrorInfo;        // TAG_ERROR_INFO of the answer
    std::string Body;             // TAG_BODY of the answer
    // The body opened with the request's own format (synchronous answers of
    // SendRequest only). A malformed format 1 body raises "Open fail" instead.
    std::unique_ptr<TBizUnpacker> Unpacker;
    bool Answered() const { return Result == TSendResult::Answered; }
  };
  using TBodyBuilder = std::function<void(TBizPacker&)>;
  using TItemWriter = std::function<void(r4sdk::IESBMessage&)>;

  // The message made by Prepare(request, functionNo) and then filled by
  // write replaces the half's current one and is sent; a synchronous send
  // waits waitMs for the answer.
  TAnswer SendItems(TLinkSide link, std::int32_t functionNo, const TItemWriter& write, bool sync,
                    std::int32_t waitMs);
  // Packs the body with build in the given format and sends it under the
  // number in TAG_BODY. A refused build (ERequestBuildError) shows its text
  // on the status line and sends nothing. The packer's bytes are wiped
  // before it goes: a body may hold a password.
  TAnswer SendRequest(TLinkSide link, std::int32_t functionNo, TBizFormat format, const TBodyBuilder& build,
                      bool sync, std::int32_t waitMs);
  // A subscription or its cancellation on the push link: the format 2 key
  // rows of build in TAG_SUBSCRIBE_KEYS with the push login name and the
  // issue type; asynchronous, the back end's acknowledgement is not awaited.
  void SendSubscription(std::int32_t functionNo, std::int32_t issueType, const TBodyBuilder& build);

  // The status line of the link object's main window, from any thread: at
  // once on the main thread, else posted to it. Without a status line set
  // nothing is shown.
  void ShowStatus(std::uint8_t kind, std::string_view text);
  using TStatusLine = std::function<void(std::uint8_t kind, std::string_view text)>;
  // Shows a text on the main window's status line; called on the main
  // thread, also after this object is gone.
  void SetStatusLine(TStatusLine statusLine) { statusLine_ = std::move(statusLine); }

 protected:
  void SetPushLoginName(std::string name);

 private:
  friend class TCallback;

  struct THalf {
    r4sdk::ConfigPtr config;
    r4sdk::ConnectionPtr connection;  // guarded by stateMutex_
    std::shared_ptr<TCallback> callback;
    std::mutex requestMutex;    // one request at a time on the half
    r4sdk::MessagePtr message;  // the half's current message; under requestMutex
  };

  THalf& Half(TLinkSide link) { return link == TLinkSide::Trade ? trade_ : push_; }
  r4sdk::ConnectionPtr ConnectionOf(const THalf& half) const;
  void CreateConnection(THalf& half);
  int Connect(THalf& half);
  bool IsConnected(const THalf& half) const;
  void Close(const THalf& half);
  std::string ErrorText(const THalf& half, int code) const;

  TLinkOptions options_;
  ILinkEvents* events_ = nullptr;
  TStatusLine statusLine_;
  TConnectionFactory connectionFactory_;
  mutable std::mutex stateMutex_;
  std::string pushLoginName_;  // under stateMutex_
  THalf trade_;
  THalf push_;
};

}  // namespace fxdesk
