#pragma once
// A client of the simulated broker made with the r4sdk API alone: one
// connection, a callback that keeps every message it is handed, and helpers
// for building requests and reading answers.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCatalogue.h"
#include "tradelink/requests/uRequestCheck.h"

namespace simtest {

using namespace std::chrono_literals;
inline constexpr auto kWait = 5s;

// A received message with its items read out.
struct Received {
  int packetType = 0;
  int functionNo = 0;
  int returnCode = 0;
  int issueType = 0;
  std::string errorInfo;
  std::string loginName;
  std::string body;
};

inline Received ReadMessage(const char* data, std::size_t length) {
  auto m = r4sdk::NewESBMessage(0);
  Received r;
  if (!m->SetBuffer(data, length)) {
    r.functionNo = -1;
    return r;
  }
  r.packetType = m->GetItem(r4sdk::TAG_PACKET_TYPE)->GetInt();
  r.functionNo = m->GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt();
  r.returnCode = m->GetItem(r4sdk::TAG_RETURN_CODE)->GetInt();
  r.issueType = m->GetItem(r4sdk::TAG_ISSUE_TYPE)->GetInt();
  r.errorInfo = m->GetItem(r4sdk::TAG_ERROR_INFO)->GetString();
  r.loginName = m->GetItem(r4sdk::TAG_LOGIN_NAME)->GetString();
  r.body = std::string(m->GetItem(r4sdk::TAG_BODY)->GetRawData());
  return r;
}

class Recorder final : public r4sdk::ICallbackInterface {
 public:
  // When set, a heart-beat request is answered in place with this login name,
  // the way the client's callback does it.
  std::string heartbeatLoginName;

  void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
  void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {
    std::lock_guard lock(m_);
    ++closed_;
    cv_.notify_all();
  }
  void OnReceiveMessage(const r4sdk::ConnectionPtr& c, int, const char* buffer, std::size_t length) override {
    Received r = ReadMessage(buffer, length);
    if (r.functionNo == fxsim::kFnPushHeartbeat && r.packetType == r4sdk::PACKET_REQUEST &&
        !heartbeatLoginName.empty()) {
      auto m = r4sdk::NewESBMessage(0);
      m->SetBuffer(buffer, length);
      m->ChangeReqToAns();
      m->GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(heartbeatLoginName);
      auto b = m->GetBuffer();
      c->Send(b.data(), b.size(), r4sdk::kSendCallback);
    }
    std::lock_guard lock(m_);
    messages_.push_back(std::move(r));
    cv_.notify_all();
  }

  // The first message from `from` on that matches; nullopt after the timeout.
  std::optional<Received> WaitFor(const std::function<bool(const Received&)>& match, std::size_t from = 0,
                                  std::chrono::milliseconds timeout = kWait) {
    std::optional<Received> found;
    std::unique_lock lock(m_);
    cv_.wait_for(lock, timeout, [&] {
      for (std::size_t i = from; i < messages_.size(); ++i) {
        if (match(messages_[i])) {
          found = messages_[i];
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::vector<Received> Messages() const {
    std::lock_guard lock(m_);
    return messages_;
  }
  std::size_t Count() const {
    std::lock_guard lock(m_);
    return messages_.size();
  }
  bool WaitClosed(std::chrono::milliseconds timeout = kWait) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, timeout, [&] { return closed_ > 0; });
  }

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<Received> messages_;
  int closed_ = 0;
};

struct Client {
  r4sdk::ConfigPtr config = r4sdk::NewConfig();
  r4sdk::ConnectionPtr connection;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

  // Connects to host:port (an IPv6 host in brackets); 0 or the SDK's error.
  int Connect(std::uint16_t port, const std::string& loginName, const std::string& safeLevel = "",
              const std::string& commPwd = "", const std::string& host = "127.0.0.1") {
    config->SetString("r4sdk", "servers", host + ":" + std::to_string(port));
    config->SetString("r4sdk", "login_name", loginName);
    config->SetString("r4sdk", "heartbeat_time", "0");
    config->SetString("safe", "safe_level", safeLevel);
    if (!commPwd.empty()) config->SetString("safe", "comm_pwd", commPwd);
    connection = r4sdk::NewConnection(config);
    connection->Create(recorder);
    return connection->Connect(3000);
  }

  // A serialised request: the body in the given tag, then whatever extra
  // adds to the message.
  static std::string Request(int functionNo, std::string_view body, int tag,
                             const std::function<void(r4sdk::IESBMessage&)>& extra) {
    auto m = r4sdk::NewESBMessage(0);
    m->Prepare(r4sdk::PACKET_REQUEST, functionNo);
    if (!body.empty()) m->GetItem(tag)->SetRawData(body.data(), body.size());
    if (extra) extra(*m);
    return std::string(m->GetBuffer());
  }

  // Sends a request and waits for its answer on this thread (send flag 0).
  std::optional<Received> Call(int functionNo, std::string_view body, int tag = r4sdk::TAG_BODY,
                               std::function<void(r4sdk::IESBMessage&)> extra = {}) {
    const std::string b = Request(functionNo, body, tag, extra);
    const int handle = connection->Send(b.data(), b.size(), r4sdk::kSendReceive);
    if (handle <= 0) return std::nullopt;
    std::string answer;
    if (connection->Receive(handle, answer, 5000) != 0) return std::nullopt;
    return ReadMessage(answer.data(), answer.size());
  }

  // Sends with send flag 1: the answer reaches the recorder.
  int Post(int functionNo, std::string_view body, int tag = r4sdk::TAG_BODY,
           std::function<void(r4sdk::IESBMessage&)> extra = {}) {
    const std::string b = Request(functionNo, body, tag, extra);
    return connection->Send(b.data(), b.size(), r4sdk::kSendCallback);
  }

  ~Client() {
    if (connection) connection->Close();
  }
};

// A body that satisfies a layout of the catalogue: every declared field with
// its declared type, the value given for it by name, else its constant
// where it has one, else a plain value (a string field the row's key).
inline std::string ValidBody(const fxdesk::TRequestLayout& layout,
                             const std::vector<std::string>& keys = {"1"},
                             const std::map<std::string, std::string, std::less<>>& given = {}) {
  fxsim::SimTable t;
  for (const auto& f : layout.Fields) t.AddColumn({std::string(f.Name), f.Type, f.Width, f.Scale});
  for (const std::string& key : keys) {
    std::vector<TBizValue> row;
    for (const auto& f : layout.Fields) {
      if (const auto value = given.find(f.Name); value != given.end())
        row.emplace_back(value->second);
      else if (f.Fixed != nullptr)
        row.emplace_back(std::string(f.Fixed));
      else if (f.Type == kBizTypeString)
        row.emplace_back(key);
      else
        row.emplace_back(1);
    }
    t.AddRow(std::move(row));
  }
  return t.Pack(layout.Format);
}

// The bodies of fxdesk's log-in of a token session: the database token
// (654099, which carries the trade password) and the registration (634001)
// with it, joining the account's other sessions.
inline std::string DbTokenBody(const std::string& account, const std::string& password) {
  return ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::GetDbToken), {""},
                   {{"fund_account", account}, {"password", password}});
}
inline std::string RegistrationBody(const std::string& account, const std::string& dbToken) {
  return ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::OpenTokenSession), {""},
                   {{"fund_account", account}, {"db_token", dbToken}, {"reuse_token", "1"}});
}

// The database token the back end issues on the link; nullopt when refused.
inline std::optional<std::string> IssueDbToken(Client& link, const std::string& account,
                                               const std::string& password) {
  const auto db = link.Call(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, password));
  if (!db || db->returnCode != 0) return std::nullopt;
  return fxdesk::DecodeRequestBody(db->body).Value("db_token");
}

// A token session as the back end registered it, with the database token
// that opened it.
struct TokenSession {
  std::string dbToken;
  std::string token;
  std::int32_t clientIndex = 0;
};

// The log-in of a token session as fxdesk makes it: the database token, then
// the registration with it, both on the link given. nullopt when either is
// refused.
inline std::optional<TokenSession> OpenTokenSession(Client& link, const std::string& account,
                                                    const std::string& password) {
  const auto dbToken = IssueDbToken(link, account, password);
  if (!dbToken) return std::nullopt;
  const auto opened = link.Call(fxdesk::FN_OPEN_TOKEN_SESSION, RegistrationBody(account, *dbToken));
  if (!opened || opened->returnCode != 0) return std::nullopt;
  const auto answer = fxdesk::DecodeRequestBody(opened->body);
  TokenSession s;
  s.dbToken = *dbToken;
  s.token = answer.Value("token").value_or("");
  s.clientIndex = std::atoi(answer.Value("client_index").value_or("0").c_str());
  return s;
}

// The tokens the back end issued, by the account the request named: the
// database tokens of 654099's answers and the session tokens of 634001's.
struct IssuedTokens {
  std::map<std::string, std::string> db;
  std::map<std::string, std::string> session;

  void Note(std::int32_t functionNo, std::string_view request, const Received& answer) {
    if (answer.returnCode != 0) return;
    if (functionNo != fxdesk::FN_GET_DB_TOKEN && functionNo != fxdesk::FN_OPEN_TOKEN_SESSION) return;
    const std::string account = fxdesk::DecodeRequestBody(request).Value("fund_account").value_or("");
    const auto issued = fxdesk::DecodeRequestBody(answer.body);
    if (functionNo == fxdesk::FN_GET_DB_TOKEN)
      db[account] = issued.Value("db_token").value_or("");
    else
      session[account] = issued.Value("token").value_or("");
  }
};

// A subscription key list: one row per key of the issue's builder.
inline std::string SubscribeBody(fxdesk::TBuilderId builder, const std::vector<std::string>& keys) {
  return ValidBody(fxdesk::RequestLayout(builder), keys);
}

// The group plug-in's order of one lot-count of SR701 at 5400 for a client
// of the agent 80001234's combination, on the agent's token. The lots go as
// an integer, or as the text given when `lotsText` is set (a hostile value
// no client packer would write).
inline std::string GroupOrderBody(const std::string& client, const std::string& token, int lots = 1,
                                  const std::optional<std::string>& lotsText = std::nullopt) {
  fxsim::SimTable t({{"fund_account", kBizTypeInt, 20, 0},
                     {"fund_account_main", kBizTypeInt, 20, 0},
                     {"combine_no", kBizTypeString, 10, 0},
                     {"token", kBizTypeString, 64, 0},
                     {"batch_no", kBizTypeInt, 20, 0},
                     {"futu_exch_type", kBizTypeString, 2, 0},
                     {"contract_code", kBizTypeString, 20, 0},
                     {"entrust_bs", kBizTypeString, 1, 0},
                     {"hedge_type", kBizTypeString, 1, 0},
                     {"futures_direction", kBizTypeString, 1, 0},
                     {"futu_entrust_prop", kBizTypeString, 1, 0},
                     {"futu_entrust_price", kBizTypeFloat, 24, 3},
                     {"entrust_amount", lotsText ? kBizTypeString : kBizTypeInt, 20, 0}});
  if (lotsText)
    t.AddRow({client, "80001234", "1", token, 0, "F1", "SR701", "1", "0", "1", "0", 5400.0, *lotsText});
  else
    t.AddRow({client, "80001234", "1", token, 0, "F1", "SR701", "1", "0", "1", "0", 5400.0, lots});
  return t.Pack(TBizFormat::Biz2);
}

}  // namespace simtest
