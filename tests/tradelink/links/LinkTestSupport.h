#pragma once
// Helpers of the link tests: a scripted connection that records what the
// link object sends, a queue thread that only collects, and message makers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "support/CollectingQueue.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/threads/uCommThread.h"

namespace linktest {

// A serialised message.
inline std::string MakeMessage(std::int32_t functionNo, int packetType, std::string_view body,
                               int returnCode = 0, int issueType = -1, std::string_view errorInfo = {}) {
  auto m = r4sdk::NewESBMessage();
  m->Prepare(packetType, functionNo);
  if (!body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  if (returnCode != 0) m->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(returnCode);
  if (issueType >= 0) m->GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issueType);
  if (!errorInfo.empty()) m->GetItem(r4sdk::TAG_ERROR_INFO)->SetString(errorInfo);
  return std::string(m->GetBuffer());
}

// A connection driven by the test.
class FakeConnection : public r4sdk::IConnectionInterface {
 public:
  struct Sent {
    std::int32_t functionNo = 0;
    int packetType = 0;
    int flag = 0;
    std::string body;  // TAG_BODY
    std::string loginName;
    std::string message;  // the whole serialised message
  };

  // --- scripted behaviour
  int createResult = 0;
  std::deque<int> connectResults;  // one per Connect; 0 when empty
  int sendResult = 0;              // <= 0 makes Send fail with it; 0 = hand out handles
  int status = r4sdk::kStatusUsable;
  // Answers a flag-0 request: the serialised answer, or nullopt for none
  // (Receive then times out at once).
  std::function<std::optional<std::string>(const Sent&)> responder;

  // --- recorded
  std::vector<int> connectWaits;
  std::vector<int> receiveWaits;
  std::atomic<int> receiveCalls{0};  // readable while requests run
  std::vector<int> lastErrorReads;   // the last error when GetLastError was read
  r4sdk::CallbackPtr callback;
  int maxInFlight = 0;

  std::vector<Sent> sent() {
    std::lock_guard lock(m_);
    return sent_;
  }

  int Create(r4sdk::CallbackPtr cb) override {
    callback = std::move(cb);
    return createResult;
  }
  int Connect(int waitMs) override {
    connectWaits.push_back(waitMs);
    int rc = 0;
    if (!connectResults.empty()) {
      rc = connectResults.front();
      connectResults.pop_front();
    }
    lastError_ = rc;
    return rc;
  }
  void Close() override { status = 0; }
  int Send(const void* buffer, std::size_t length, int flag) override {
    if (sendResult < 0) return sendResult;
    auto m = r4sdk::NewESBMessage();
    Sent s;
    s.message.assign(static_cast<const char*>(buffer), length);
    if (m->SetBuffer(buffer, length)) {
      s.functionNo = m->GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt();
      s.packetType = m->GetItem(r4sdk::TAG_PACKET_TYPE)->GetInt();
      s.body = std::string(m->GetItem(r4sdk::TAG_BODY)->GetRawData());
      s.loginName = m->GetItem(r4sdk::TAG_LOGIN_NAME)->GetString();
    }
    s.flag = flag;
    std::lock_guard lock(m_);
    const int now = ++inFlight_;
    if (now > maxInFlight) maxInFlight = now;
    sent_.push_back(s);
    pending_[++handle_] = s;
    if (flag != r4sdk::kSendReceive) --inFlight_;
    return handle_;
  }
  int Receive(int handle, std::string& out, int waitMs) override {
    Sent s;
    {
      std::lock_guard lock(m_);
      receiveWaits.push_back(waitMs);
      s = pending_[handle];
    }
    ++receiveCalls;
    // Widen the window in which another request could slip in.
    for (int i = 0; i < 20; ++i) std::this_thread::yield();
    std::optional<std::string> answer = responder ? responder(s) : std::nullopt;
    std::lock_guard lock(m_);
    --inFlight_;
    if (!answer) return r4sdk::kErrTimeout;
    out = *answer;
    return 0;
  }
  int GetStatus() const override { return status; }
  std::string GetErrorMsg(int code) const override { return r4sdk::ErrorText(code); }
  int GetLastError() const override {
    const_cast<FakeConnection*>(this)->lastErrorReads.push_back(lastError_);
    return lastError_;
  }

 private:
  std::mutex m_;
  std::vector<Sent> sent_;
  std::map<int, Sent> pending_;
  int handle_ = 0;
  int inFlight_ = 0;
  int lastError_ = 0;
};

using fxtest::CollectingQueue;

// A link's connect against a fake connection: what creating the connection
// returns, what each try returns, and what the connect must report after how
// many tries of waitMs each. `connect` creates the connection and connects
// the link the edition's way; `also` checks more of each case.
struct ConnectCase {
  const char* name;
  int create;
  std::deque<int> connects;
  int expected;
  std::size_t tries;
};
inline void ExpectConnectCases(
    const std::vector<ConnectCase>& cases, int waitMs,
    const std::function<int(r4sdk::ConnectionPtr fake)>& connect,
    const std::function<void(const ConnectCase&, const FakeConnection&)>& also = {}) {
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = std::make_shared<FakeConnection>();
    fake->createResult = c.create;
    fake->connectResults = c.connects;
    EXPECT_EQ(connect(fake), c.expected);
    EXPECT_EQ(fake->connectWaits, std::vector<int>(c.tries, waitMs));
    if (also) also(c, *fake);
  }
}

}  // namespace linktest
