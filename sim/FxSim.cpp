// The simulated broker: two r4sdk servers, the handler table, the request
// log, subscriptions and pushes, and the heart-beat / quote timer.

#include "sim/FxSim.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Server.h"
#include "platform/r4sdk/Tags.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/GroupQueryLayouts.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/PluginLayouts.h"
#include "sim/vip/VipEdition.h"
#include "tradelink/records/uQuoteRecords.h"
#include "vip/link/requests/uRequestCatalogue.h"

namespace fxsim {
namespace {

using Clock = std::chrono::steady_clock;

std::string QuoteCode(const fxdesk::TQuoteRecord& q) { return fxdesk::QuoteText(q.ContractCode); }
std::string ArbitCode(const fxdesk::TArbitQuoteRecord& q) { return fxdesk::QuoteText(q.ArbitCode); }

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    if (!out.empty()) out += "; ";
    out += l;
  }
  return out;
}

}  // namespace

std::string SimRequest::ValueOr(std::string_view field, std::string_view fallback, std::size_t row) const {
  auto v = decoded.Value(field, row);
  return v ? *v : std::string(fallback);
}

struct FxSim::Impl {
  struct SessionEntry {
    SimSessionInfo info;
    r4sdk::SessionPtr session;
    std::map<int, std::vector<std::string>> subscriptions;  // issue type -> keys
    std::uint64_t order = 0;                                // the sessions' opening order
    std::string group;                                      // r4sdk::AddressGroup of its source
  };

  Scenario scenario;
  FxSimOptions options;
  std::mutex stateMutex;
  std::unique_ptr<QuoteGenerator> quotes;
  std::unique_ptr<Ledger> books;
  mutable std::mutex clockMutex;
  std::function<std::int32_t()> clock;

  mutable std::mutex handlerMutex;
  std::map<std::pair<Edition, std::int32_t>, std::shared_ptr<const Handler>> handlers;
  std::shared_ptr<const std::function<void(const SimRequest&)>> observer;
  std::shared_ptr<const RequestGate> gate;
  std::shared_ptr<const BodyGate> bodyGate;
  std::shared_ptr<const PushGate> pushGate;
  std::shared_ptr<const LinkProof> linkProof;
  std::shared_ptr<const PassOwner> passOwner;

  // Requests, sessions and subscriptions, with one condition for waiters.
  mutable std::mutex mu;
  std::condition_variable changed;
  // A long-running simulator drops the oldest of these (requestLogLimit).
  std::deque<SimRequest> requests;
  std::map<std::uint64_t, SessionEntry> sessions;
  // The connections refused, under a lock of their own: a crowd of them
  // costs the sessions' requests no wait for `mu`.
  mutable std::mutex refusedMutex;
  std::deque<SimLinkRefusal> refusals;
  std::uint64_t nextOrder = 0;

  std::unique_ptr<r4sdk::Server> trade;
  std::unique_ptr<r4sdk::Server> push;
  std::string lastError;

  std::thread timer;
  std::mutex timerMutex;
  std::condition_variable timerWake;
  bool timerStop = false;
  FxSim* owner = nullptr;

  // Answers that go out later (SimAnswer::delay), under timerMutex, by the
  // time each is due; answers due at one time in the order they were queued.
  // Per session the time its last queued answer is due, behind which its
  // later answers wait, and how many of its answers are still to go out.
  struct LaterAnswer {
    std::uint64_t sessionId = 0;
    r4sdk::SessionPtr session;
    std::uint32_t packetId = 0;
    std::string message;
    bool endLink = false;
  };
  struct Held {
    Clock::time_point until;
    std::size_t waiting = 0;
  };
  std::multimap<Clock::time_point, LaterAnswer> later;
  std::unordered_map<std::uint64_t, Held> heldUntil;
  // The time the timer thread waits until (min while it is not waiting), and
  // how many answers were queued due before it: only such an answer wakes it,
  // so that thousands of delayed answers a second cost a look-up each, not a
  // pass over every one that waits.
  Clock::time_point timerDue = Clock::time_point::min();
  std::uint64_t dueEarlier = 0;

  static std::uint64_t SessionId(Link link, const r4sdk::SessionPtr& s) {
    return (s->Id() << 1) | (link == Link::Push ? 1u : 0u);
  }

  r4sdk::ServerHandlers HandlersFor(Link link) {
    r4sdk::ServerHandlers h;
    h.onOpened = [this, link](const r4sdk::SessionPtr& s) {
      // Only a push link's edition depends on the book's accounts: a new
      // trade link takes no lock that the sessions' answers take.
      Edition edition = Edition::Desk;
      if (!VipLoginAccount(link, s->LoginName()).empty()) {
        if (link == Link::Trade) {
          edition = Edition::Vip;  // only the VIP edition names its trade link by the bare account
        } else {
          std::lock_guard state(stateMutex);
          edition = EditionOfSession(scenario, link, s->LoginName());
        }
      }
      SimSessionInfo info{SessionId(link, s), link, s->LoginName(), edition, s->PeerAddress()};
      std::lock_guard lock(mu);
      SessionEntry e;
      e.info = info;
      e.session = s;
      e.order = nextOrder++;
      e.group = r4sdk::AddressGroup(info.source);
      sessions[e.info.id] = std::move(e);
      changed.notify_all();
    };
    h.onClosed = [this, link](const r4sdk::SessionPtr& s, int, const std::string&) {
      std::lock_guard lock(mu);
      sessions.erase(SessionId(link, s));
      changed.notify_all();
    };
    h.onRefused = [this, link](int code, const std::string& reason) {
      std::lock_guard lock(refusedMutex);
      refusals.push_back({link, code, reason});
      KeepLatest(refusals);
    };
    h.onRequest = [this, link](const r4sdk::SessionPtr& s, std::uint32_t packetId, const char* data,
                               std::size_t length) { OnRequest(link, s, packetId, data, length); };
    return h;
  }

  void Answer(Link link, const r4sdk::SessionPtr& s, std::uint32_t packetId, std::int32_t functionNo,
              const SimAnswer& a) {
    const std::uint64_t id = SessionId(link, s);
    std::string message;
    if (a.send) {
      auto m = r4sdk::NewESBMessage(0);
      m->Prepare(r4sdk::PACKET_ANSWER, functionNo);
      m->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(a.returnCode);
      if (!a.body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(a.body.data(), a.body.size());
      if (a.returnCode != 0 && !a.errorText.empty())
        m->GetItem(r4sdk::TAG_ERROR_INFO)->SetString(a.errorText);
      message = std::string(m->GetBuffer());
    }
    {
      std::lock_guard lock(timerMutex);
      const auto now = Clock::now();
      const auto held = heldUntil.find(id);
      if (a.delay.count() > 0 || held != heldUntil.end()) {
        auto due = now + a.delay;
        Held& h = held != heldUntil.end() ? held->second : heldUntil[id];
        if (h.waiting > 0) due = std::max(due, h.until);
        h.until = due;
        ++h.waiting;
        later.emplace(due, LaterAnswer{id, s, packetId, std::move(message), a.endLink});
        if (due < timerDue) {
          ++dueEarlier;
          timerWake.notify_all();
        }
        return;
      }
    }
    Send(id, s, packetId, message, a.endLink);
  }

  // Sends an answer now (nothing when the message is empty) and closes its
  // session when asked to: the simulator forgets it at once, as the server
  // reports no close it made itself.
  void Send(std::uint64_t id, const r4sdk::SessionPtr& s, std::uint32_t packetId, const std::string& message,
            bool endLink) {
    if (!message.empty()) s->Answer(packetId, message.data(), message.size());
    if (!endLink) return;
    s->Close();
    std::lock_guard lock(mu);
    sessions.erase(id);
    changed.notify_all();
  }

  std::shared_ptr<const LinkProof> CurrentLinkProof() const {
    std::lock_guard lock(handlerMutex);
    return linkProof;
  }

  // What a session of the link has proved, within the scenario's places
  // (sim/answers/Admission.cpp); asked by the servers.
  r4sdk::SessionStanding Standing(Link link, const r4sdk::ServerSession& s) {
    const std::shared_ptr<const LinkProof> proof = CurrentLinkProof();
    if (!proof) return r4sdk::SessionStanding::Proved;
    std::optional<SimSessionInfo> info;
    {
      std::lock_guard lock(mu);
      if (auto it = sessions.find((s.Id() << 1) | (link == Link::Push ? 1u : 0u)); it != sessions.end())
        info = it->second.info;
    }
    if (!info) return r4sdk::SessionStanding::Unproved;
    switch ((*proof)(*info)) {
      case LinkStanding::Proved:
        return r4sdk::SessionStanding::Proved;
      case LinkStanding::Surplus:
        return r4sdk::SessionStanding::Surplus;
      default:
        return r4sdk::SessionStanding::Unproved;
    }
  }

  // What a trade session proved, for its client's pass.
  std::string PassOwnerOf(const r4sdk::ServerSession& s) {
    std::shared_ptr<const PassOwner> owner;
    {
      std::lock_guard lock(handlerMutex);
      owner = passOwner;
    }
    if (!owner) return {};
    std::optional<SimSessionInfo> info;
    {
      std::lock_guard lock(mu);
      if (auto it = sessions.find(s.Id() << 1); it != sessions.end()) info = it->second.info;
    }
    return info ? (*owner)(*info) : std::string();
  }

  // Sends the delayed answers that are due; when the next one still waiting
  // is due. A session stays held until the last of its queued answers went
  // out, so that no later answer of it overtakes one.
  Clock::time_point SendDueAnswers(std::unique_lock<std::mutex>& lock) {
    const auto end = later.upper_bound(Clock::now());
    std::vector<LaterAnswer> due;
    for (auto it = later.begin(); it != end; ++it) due.push_back(std::move(it->second));
    later.erase(later.begin(), end);
    if (!due.empty()) {
      lock.unlock();
      for (const LaterAnswer& l : due) Send(l.sessionId, l.session, l.packetId, l.message, l.endLink);
      lock.lock();
      for (const LaterAnswer& l : due)
        if (auto h = heldUntil.find(l.sessionId); h != heldUntil.end() && --h->second.waiting == 0)
          heldUntil.erase(h);
    }
    // Answers queued while the due ones went out count too.
    return later.empty() ? Clock::time_point::max() : later.begin()->first;
  }

  void OnRequest(Link link, const r4sdk::SessionPtr& s, std::uint32_t packetId, const char* data,
                 std::size_t length) {
    auto m = r4sdk::NewESBMessage(0);
    if (!m->SetBuffer(data, length)) {
      SimAnswer a;
      a.Fail("malformed message");
      Answer(link, s, packetId, 0, a);
      return;
    }
    SimRequest r;
    r.session = Info(link, s);
    r.packetType = m->GetItem(r4sdk::TAG_PACKET_TYPE)->GetInt();
    r.functionNo = m->GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt();
    r.returnCode = m->GetItem(r4sdk::TAG_RETURN_CODE)->GetInt();
    r.issueType = m->GetItem(r4sdk::TAG_ISSUE_TYPE)->GetInt();
    r.loginNameItem = m->GetItem(r4sdk::TAG_LOGIN_NAME)->GetString();
    const bool subscription = r.functionNo == kFnSubscribe || r.functionNo == kFnCancelSubscription;
    r.body =
        std::string(m->GetItem(subscription ? r4sdk::TAG_SUBSCRIBE_KEYS : r4sdk::TAG_BODY)->GetRawData());

    // A body not worth decoding (one a link that proved nothing may not
    // send) is refused as it came, before any work is done on it.
    SimAnswer answer;
    std::shared_ptr<const BodyGate> bodyCheck;
    {
      std::lock_guard lock(handlerMutex);
      bodyCheck = bodyGate;
    }
    const bool bodyAdmitted = !bodyCheck || (*bodyCheck)(r.session, r.functionNo, r.body, answer);

    // A message of packet type 1 is the client's answer (to the heart-beat):
    // recorded, never answered.
    if (r.packetType != r4sdk::PACKET_REQUEST) {
      if (!r.body.empty() && bodyAdmitted) r.decoded = fxdesk::DecodeRequestBody(r.body);
      Record(r, !bodyAdmitted);
      return;
    }
    if (!bodyAdmitted) {
      Record(r, true);
      if (options.onAnswered) options.onAnswered(r, answer);
      Answer(link, s, packetId, r.functionNo, answer);
      return;
    }

    const bool vipSession = r.session.edition == Edition::Vip;
    const bool catalogued = vipSession ? !vip::RequestLayoutsOf(r.functionNo).empty()
                                       : !fxdesk::RequestLayoutsOf(r.functionNo).empty();
    if (catalogued) {
      fxdesk::TRequestCheck check;
      if (vipSession) {
        check = vip::CheckRequestBody(r.functionNo, r.body);
      } else {
        check = fxdesk::CheckRequestBody(r.functionNo, r.body);
        check = RecheckWithPluginLayouts(r.functionNo, std::move(check));
      }
      r.decoded = std::move(check.Decoded);
      if (!check.Ok && !vipSession && FitsGroupQueryLayout(r.functionNo, r.decoded)) check.Ok = true;
      if (!check.Ok) {
        Record(r);
        answer.Fail("request " + std::to_string(r.functionNo) + " refused: " + Joined(check.Problems));
        if (options.onAnswered) options.onAnswered(r, answer);
        Answer(link, s, packetId, r.functionNo, answer);
        return;
      }
    } else if (!r.body.empty()) {
      r.decoded = fxdesk::DecodeRequestBody(r.body);
    }

    std::shared_ptr<const Handler> handler;
    std::shared_ptr<const std::function<void(const SimRequest&)>> watcher;
    std::shared_ptr<const RequestGate> admission;
    {
      std::lock_guard lock(handlerMutex);
      auto it = handlers.find({r.session.edition, r.functionNo});
      if (it != handlers.end()) handler = it->second;
      watcher = observer;
      admission = gate;
    }
    // A request the gate refuses reaches no observer (it keeps no session
    // alive) and no handler: the refusal is the answer.
    const bool admitted = !admission || (*admission)(r, answer);
    if (admitted) {
      if (r.functionNo == kFnSubscribe) Subscribe(r);
      if (r.functionNo == kFnCancelSubscription) CancelSubscription(r);
      if (watcher) (*watcher)(r);
      if (handler) {
        try {
          (*handler)(r, answer);
        } catch (const std::exception& e) {
          answer = SimAnswer{};
          answer.Fail("answer to " + std::to_string(r.functionNo) + " failed: " + e.what());
        }
      } else if (!subscription) {
        answer.Fail((catalogued ? "no answer for function number " : "unknown function number ") +
                    std::to_string(r.functionNo));
      }
    }
    // Kept only now, once its handler's effect is in the simulator's state: a
    // test that has seen the request may act on what it did (confirm the
    // cancel it marked, fill the order it booked). Still before the answer,
    // so a client holding the answer finds its request kept.
    Record(r);
    if (options.onAnswered) options.onAnswered(r, answer);
    Answer(link, s, packetId, r.functionNo, answer);
  }

  // Keeps the request; one refused before its body was looked at keeps no
  // more of it than a long-running simulator would.
  void Record(const SimRequest& r, bool refusedUnread = false) {
    std::lock_guard lock(mu);
    requests.push_back(r);
    const std::size_t limit = options.requestLogLimit;
    if ((limit > 0 || refusedUnread) && requests.back().body.size() > kLoggedBodyLimit) {
      requests.back().body.resize(kLoggedBodyLimit);
      requests.back().body.shrink_to_fit();
      requests.back().decoded = {};
    }
    KeepLatest(requests);
    changed.notify_all();
  }

  // A long-running simulator keeps only the latest requestLogLimit entries of
  // a record (0: all of them).
  template <typename T>
  void KeepLatest(std::deque<T>& record) const {
    const std::size_t limit = options.requestLogLimit;
    while (limit > 0 && record.size() > limit) record.pop_front();
  }

  // The session's info as it was recorded when it opened.
  SimSessionInfo Info(Link link, const r4sdk::SessionPtr& s) {
    const std::uint64_t id = SessionId(link, s);
    std::lock_guard lock(mu);
    auto it = sessions.find(id);
    if (it != sessions.end()) return it->second.info;
    return {id, link, s->LoginName(), Edition::Desk, s->PeerAddress()};
  }

  void Subscribe(const SimRequest& r) {
    std::vector<std::string> keys;
    for (std::size_t row = 0; row < r.RowCount(); ++row) {
      if (r.issueType == kIssueQuote) {
        keys.push_back(r.ValueOr("contract_code", {}, row));
      } else if (r.issueType == kIssueCombinationQuote) {
        keys.push_back(r.ValueOr("arbicontract_id", {}, row));
      } else if (r.issueType == kIssueSystemMessage) {
        keys.push_back(AccountKey(r.ValueOr("branch_no", "0", row), r.ValueOr("fund_account", "0", row)));
      } else if (r.issueType == kIssueOrderReport) {
        // An account's reports go only to a session logged in under it.
        const std::string account = r.ValueOr("fund_account", {}, row);
        if (MaySubscribeReports(r.session, account))
          keys.push_back(AccountKey(r.ValueOr("branch_no", "0", row), account));
      }
    }
    std::lock_guard lock(mu);
    auto it = sessions.find(r.session.id);
    if (it == sessions.end()) return;
    auto& list = it->second.subscriptions[r.issueType];
    for (auto& k : keys) {
      if (!k.empty() && std::find(list.begin(), list.end(), k) == list.end()) list.push_back(std::move(k));
    }
    changed.notify_all();
  }

  // Both cancel types end every subscription of the issue type on that
  // session; the client subscribes again what it still shows.
  void CancelSubscription(const SimRequest& r) {
    int issue = r.issueType;
    if (auto v = r.Value("issue_type")) {
      const auto asked = ReadWholeCount(*v);
      if (!asked) return;  // no issue type: nothing to cancel
      issue = *asked;
    }
    std::lock_guard lock(mu);
    auto it = sessions.find(r.session.id);
    if (it != sessions.end()) it->second.subscriptions.erase(issue);
    changed.notify_all();
  }

  // Sessions of a link as (id, session) pairs, taken under the lock.
  std::vector<std::pair<SimSessionInfo, r4sdk::SessionPtr>> Open(Link link) const {
    std::vector<std::pair<SimSessionInfo, r4sdk::SessionPtr>> out;
    std::lock_guard lock(mu);
    for (const auto& [id, e] : sessions)
      if (e.info.link == link) out.emplace_back(e.info, e.session);
    return out;
  }

  int PushData(const r4sdk::SessionPtr& s, int issue, const std::string& body) {
    auto m = r4sdk::NewESBMessage(0);
    m->Prepare(r4sdk::PACKET_ANSWER, kFnPushData);
    m->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(0);
    m->GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
    m->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
    return s->Push(*m);
  }

  // Pushes records of one issue type: per session the rows of the keys it
  // subscribed, one message each; a VIP session takes each record as
  // vipRecord writes it (none when null).
  template <typename Rec, typename KeyOf>
  int PushRecords(int issue, const std::vector<Rec>& records, KeyOf keyOf,
                  std::string (*vipRecord)(const Rec&)) {
    std::vector<std::pair<r4sdk::SessionPtr, std::vector<std::string>>> plan;
    {
      std::lock_guard lock(mu);
      for (const auto& [id, e] : sessions) {
        auto sub = e.subscriptions.find(issue);
        if (e.info.link != Link::Push || sub == e.subscriptions.end()) continue;
        const bool vipSession = e.info.edition == Edition::Vip;
        if (vipSession && !vipRecord) continue;
        std::vector<std::string> rows;
        for (const Rec& rec : records) {
          if (std::find(sub->second.begin(), sub->second.end(), keyOf(rec)) == sub->second.end()) continue;
          if (vipSession)
            rows.push_back(vipRecord(rec));
          else
            rows.emplace_back(reinterpret_cast<const char*>(&rec), sizeof rec);
        }
        if (!rows.empty()) plan.emplace_back(e.session, std::move(rows));
      }
    }
    int sent = 0;
    for (const auto& [session, rows] : plan) {
      if (PushData(session, issue, PackQuoteRows(rows)) == r4sdk::kOk) sent += static_cast<int>(rows.size());
    }
    return sent;
  }

  void TimerLoop() {
    const auto hb = std::chrono::milliseconds(options.heartbeatIntervalMs);
    const auto qi = std::chrono::milliseconds(options.quoteIntervalMs);
    auto nextHb = Clock::now() + hb;
    auto nextQuote = Clock::now() + qi;
    std::unique_lock lock(timerMutex);
    while (!timerStop) {
      auto until = SendDueAnswers(lock);
      if (timerStop) break;
      if (hb.count() > 0) until = std::min(until, nextHb);
      if (qi.count() > 0) until = std::min(until, nextQuote);
      // An answer queued due before the wait ends wakes it to be counted in.
      timerDue = until;
      const std::uint64_t queued = dueEarlier;
      const auto woken = [&] { return timerStop || dueEarlier != queued; };
      if (until == Clock::time_point::max())
        timerWake.wait(lock, woken);
      else
        timerWake.wait_until(lock, until, woken);
      timerDue = Clock::time_point::min();
      if (timerStop) break;
      const auto now = Clock::now();
      lock.unlock();
      if (hb.count() > 0 && now >= nextHb) {
        owner->SendHeartbeat();
        nextHb = now + hb;
      }
      if (qi.count() > 0 && now >= nextQuote) {
        owner->PushQuoteStep();
        nextQuote = now + qi;
      }
      lock.lock();
    }
  }
};

FxSim::FxSim(Scenario scenario, FxSimOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->scenario = std::move(scenario);
  impl_->scenario.FillDefaultLimits();  // contracts added in code may leave them 0
  impl_->options = std::move(options);
  impl_->owner = this;
  impl_->quotes = std::make_unique<QuoteGenerator>(impl_->scenario);
  impl_->books = std::make_unique<Ledger>(impl_->scenario);
  if (impl_->options.catalogueAnswers) RegisterCatalogueAnswers(*this, impl_->scenario);
}

FxSim::~FxSim() { Stop(); }

int FxSim::Start() {
  Impl& d = *impl_;
  if (d.trade) return r4sdk::kOk;
  // One room for both ports: a client's two links count together, and so
  // do a stranger's.
  const Scenario& sc = d.scenario;
  r4sdk::ServerRoomLimits limits;
  limits.maxConnections = static_cast<std::size_t>(std::max(1, sc.linksInAll));
  limits.maxConnectionsPerAddress = static_cast<std::size_t>(std::max(0, sc.linksPerAddress));
  limits.newConnectionsPerSecond = std::max(0, sc.newLinksPerSecond);
  limits.newConnectionBurst = static_cast<std::size_t>(std::max(1, sc.newLinksAtOnce));
  // A pass vouches for no more connections at a time than its account has places.
  limits.vouchedPerPass = static_cast<std::size_t>(std::max(1, sc.linksPerAccount));
  const auto room = r4sdk::MakeServerRoom(limits);
  const bool proofs = d.CurrentLinkProof() != nullptr;
  auto serverOptions = [&](std::uint16_t port, Link link) {
    r4sdk::ServerOptions o;
    o.host = d.options.host;
    o.port = port;
    o.safeLevel = d.options.safeLevel;
    o.commPwd = d.options.commPwd;
    o.certFile = d.options.certFile;
    o.keyFile = d.options.keyFile;
    o.keyPassword = d.options.keyPassword;
    o.caFile = d.options.caFile;
    if (d.options.silenceLimitMs > 0) o.maxSilenceMs = d.options.silenceLimitMs;
    if (d.options.partialFrameBudget > 0) o.partialFrameBudget = d.options.partialFrameBudget;
    if (d.options.partialFrameSilenceMs > 0) o.partialFrameSilenceMs = d.options.partialFrameSilenceMs;
    o.room = room;
    o.maxStarting = static_cast<std::size_t>(std::max(1, sc.startingLinks));
    // With proofs, a link is served apart from the connections that proved
    // nothing once it has proved itself, and closed when it has not in time.
    if (proofs) {
      o.standing = [&d, link](const r4sdk::ServerSession& s) { return d.Standing(link, s); };
      o.unprovedLimitMs = std::max(0, sc.unprovedLinkMs);
      if (link == Link::Trade) o.passOwner = [&d](const r4sdk::ServerSession& s) { return d.PassOwnerOf(s); };
      o.unprovedRequestsAtOnce = static_cast<std::size_t>(std::max(1, sc.unprovedRequestsAtOnce));
      o.unprovedRequestsPerSecond = std::max(0, sc.unprovedRequestsPerSecond);
      o.unprovedAddressRequestsPerSecond = std::max(0, sc.unprovedAddressRequestsPerSecond);
      o.unprovedSendQueueBytes = static_cast<std::size_t>(std::max(1, sc.unprovedSendQueueKiB)) << 10;
    }
    return o;
  };
  // Kept before they start: a handler may ask them to look at their
  // sessions again as soon as the first one opens.
  d.trade = std::make_unique<r4sdk::Server>(serverOptions(d.options.tradePort, Link::Trade),
                                            d.HandlersFor(Link::Trade));
  d.push = std::make_unique<r4sdk::Server>(serverOptions(d.options.pushPort, Link::Push),
                                           d.HandlersFor(Link::Push));
  int rc = d.trade->Start();
  if (rc != r4sdk::kOk) {
    d.lastError = "trade server: " + d.trade->LastError();
  } else if (rc = d.push->Start(); rc != r4sdk::kOk) {
    d.lastError = "push server: " + d.push->LastError();
    d.trade->Stop();
  }
  if (rc != r4sdk::kOk) {
    d.push.reset();
    d.trade.reset();
    return rc;
  }
  d.timerStop = false;
  d.timer = std::thread([&d] { d.TimerLoop(); });
  return r4sdk::kOk;
}

void FxSim::Stop() {
  Impl& d = *impl_;
  if (d.timer.joinable()) {
    {
      std::lock_guard lock(d.timerMutex);
      d.timerStop = true;
    }
    d.timerWake.notify_all();
    d.timer.join();
  }
  {
    // Answers still waiting go with the sessions.
    std::lock_guard lock(d.timerMutex);
    d.later.clear();
    d.heldUntil.clear();
  }
  if (d.push) d.push->Stop();
  if (d.trade) d.trade->Stop();
  d.push.reset();
  d.trade.reset();
  std::lock_guard lock(d.mu);
  d.sessions.clear();
  d.changed.notify_all();
}

bool FxSim::Hold(std::chrono::milliseconds duration) {
  Impl& d = *impl_;
  std::unique_lock lock(d.timerMutex);
  return !d.timerWake.wait_for(lock, duration, [&] { return d.timerStop; });
}

std::string FxSim::LastError() const { return impl_->lastError; }
std::uint16_t FxSim::TradePort() const { return impl_->trade ? impl_->trade->Port() : 0; }
std::uint16_t FxSim::PushPort() const { return impl_->push ? impl_->push->Port() : 0; }
const FxSimOptions& FxSim::Options() const { return impl_->options; }
Scenario& FxSim::GetScenario() { return impl_->scenario; }
std::mutex& FxSim::StateMutex() { return impl_->stateMutex; }
QuoteGenerator& FxSim::Quotes() { return *impl_->quotes; }
Ledger& FxSim::Books() { return *impl_->books; }

LedgerPrices FxSim::Prices() {
  return [quotes = impl_->quotes.get()](const SimContract& c) {
    const auto q = quotes->Quote(c.code);
    return q ? q->CurrentPrice : 0.0;
  };
}

std::int32_t FxSim::TimeOfDay() const {
  {
    std::lock_guard lock(impl_->clockMutex);
    if (impl_->clock) return impl_->clock();
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

void FxSim::SetTimeOfDay(std::function<std::int32_t()> clock) {
  std::lock_guard lock(impl_->clockMutex);
  impl_->clock = std::move(clock);
}

void FxSim::SetHandler(Edition edition, std::int32_t functionNo, Handler handler) {
  std::lock_guard lock(impl_->handlerMutex);
  if (handler)
    impl_->handlers[{edition, functionNo}] = std::make_shared<const Handler>(std::move(handler));
  else
    impl_->handlers.erase({edition, functionNo});
}

void FxSim::RemoveHandler(Edition edition, std::int32_t functionNo) {
  std::lock_guard lock(impl_->handlerMutex);
  impl_->handlers.erase({edition, functionNo});
}

bool FxSim::HasHandler(Edition edition, std::int32_t functionNo) const {
  std::lock_guard lock(impl_->handlerMutex);
  return impl_->handlers.count({edition, functionNo}) != 0;
}

void FxSim::SetRequestObserver(std::function<void(const SimRequest&)> observer) {
  std::lock_guard lock(impl_->handlerMutex);
  impl_->observer = observer
                        ? std::make_shared<const std::function<void(const SimRequest&)>>(std::move(observer))
                        : nullptr;
}

void FxSim::SetRequestGate(RequestGate gate) {
  std::lock_guard lock(impl_->handlerMutex);
  impl_->gate = gate ? std::make_shared<const RequestGate>(std::move(gate)) : nullptr;
}

FxSim::RequestGate FxSim::GetRequestGate() const {
  std::lock_guard lock(impl_->handlerMutex);
  return impl_->gate ? *impl_->gate : RequestGate();
}

void FxSim::SetBodyGate(BodyGate gate) {
  std::lock_guard lock(impl_->handlerMutex);
  impl_->bodyGate = gate ? std::make_shared<const BodyGate>(std::move(gate)) : nullptr;
}

void FxSim::SetPushGate(PushGate gate) {
  std::lock_guard lock(impl_->handlerMutex);
  impl_->pushGate = gate ? std::make_shared<const PushGate>(std::move(gate)) : nullptr;
}

void FxSim::SetLinkProof(LinkProof proof) {
  std::lock_guard lock(impl_->handlerMutex);
  impl_->linkProof = proof ? std::make_shared<const LinkProof>(std::move(proof)) : nullptr;
}

void FxSim::SetPassOwner(PassOwner owner) {
  std::lock_guard lock(impl_->handlerMutex);
  impl_->passOwner = owner ? std::make_shared<const PassOwner>(std::move(owner)) : nullptr;
}

void FxSim::ReviewLinks() const {
  if (impl_->push) impl_->push->Review();
}

Handler FxSim::GetHandler(Edition edition, std::int32_t functionNo) const {
  std::lock_guard lock(impl_->handlerMutex);
  auto it = impl_->handlers.find({edition, functionNo});
  return it == impl_->handlers.end() ? Handler() : *it->second;
}

std::optional<SimRequest> FxSim::WaitForRequest(std::int32_t functionNo, std::chrono::milliseconds timeout,
                                                std::size_t nth) {
  Impl& d = *impl_;
  if (nth == 0) nth = 1;
  std::optional<SimRequest> found;
  std::unique_lock lock(d.mu);
  d.changed.wait_for(lock, timeout, [&] {
    std::size_t seen = 0;
    for (const auto& r : d.requests) {
      if (r.functionNo == functionNo && ++seen == nth) {
        found = r;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::optional<SimRequest> FxSim::WaitForRequestWhere(const std::function<bool(const SimRequest&)>& match,
                                                     std::chrono::milliseconds timeout) {
  Impl& d = *impl_;
  std::optional<SimRequest> found;
  std::unique_lock lock(d.mu);
  d.changed.wait_for(lock, timeout, [&] {
    for (const auto& r : d.requests) {
      if (match(r)) {
        found = r;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<SimRequest> FxSim::Requests(std::int32_t functionNo) const {
  std::lock_guard lock(impl_->mu);
  std::vector<SimRequest> out;
  for (const auto& r : impl_->requests)
    if (functionNo == 0 || r.functionNo == functionNo) out.push_back(r);
  return out;
}

void FxSim::ClearRequests() {
  std::lock_guard lock(impl_->mu);
  impl_->requests.clear();
}

std::vector<SimSessionInfo> FxSim::Sessions(Link link) const {
  std::vector<SimSessionInfo> out;
  for (auto& [info, s] : impl_->Open(link)) out.push_back(info);
  return out;
}

std::vector<SimLinkRefusal> FxSim::LinkRefusals() const {
  std::lock_guard lock(impl_->refusedMutex);
  return {impl_->refusals.begin(), impl_->refusals.end()};
}

bool FxSim::IsOpen(std::uint64_t sessionId) const {
  std::lock_guard lock(impl_->mu);
  return impl_->sessions.count(sessionId) != 0;
}

std::vector<SimSessionInfo> FxSim::SessionsOfAddress(std::string_view source) const {
  const std::string group = r4sdk::AddressGroup(std::string(source));
  std::vector<std::pair<std::uint64_t, SimSessionInfo>> same;
  {
    std::lock_guard lock(impl_->mu);
    for (const auto& [id, e] : impl_->sessions)
      if (e.info.source == source || (!group.empty() && e.group == group)) same.emplace_back(e.order, e.info);
  }
  std::sort(same.begin(), same.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<SimSessionInfo> out;
  for (auto& [order, info] : same) out.push_back(std::move(info));
  return out;
}

bool FxSim::WaitForSessions(Link link, std::size_t count, std::chrono::milliseconds timeout) {
  Impl& d = *impl_;
  std::unique_lock lock(d.mu);
  return d.changed.wait_for(lock, timeout, [&] {
    return static_cast<std::size_t>(std::count_if(d.sessions.begin(), d.sessions.end(), [&](const auto& e) {
             return e.second.info.link == link;
           })) >= count;
  });
}

void FxSim::CloseSession(std::uint64_t sessionId) {
  r4sdk::SessionPtr s;
  {
    std::lock_guard lock(impl_->mu);
    auto it = impl_->sessions.find(sessionId);
    if (it == impl_->sessions.end()) return;
    s = it->second.session;
  }
  s->Close();
}

int FxSim::SendHeartbeat(Link link) {
  auto m = r4sdk::NewESBMessage(0);
  m->Prepare(r4sdk::PACKET_REQUEST, kFnPushHeartbeat);
  int reached = 0;
  for (auto& [info, s] : impl_->Open(link))
    if (s->Push(*m) == r4sdk::kOk) ++reached;
  return reached;
}

std::vector<std::string> FxSim::Subscriptions(std::uint64_t sessionId, int issueType) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->sessions.find(sessionId);
  if (it == impl_->sessions.end()) return {};
  auto sub = it->second.subscriptions.find(issueType);
  return sub == it->second.subscriptions.end() ? std::vector<std::string>{} : sub->second;
}

bool FxSim::WaitForSubscription(int issueType, std::string_view key, std::chrono::milliseconds timeout) {
  Impl& d = *impl_;
  std::unique_lock lock(d.mu);
  return d.changed.wait_for(lock, timeout, [&] {
    for (const auto& [id, e] : d.sessions) {
      auto sub = e.subscriptions.find(issueType);
      if (sub != e.subscriptions.end() &&
          std::find(sub->second.begin(), sub->second.end(), key) != sub->second.end())
        return true;
    }
    return false;
  });
}

int FxSim::PushQuote(const fxdesk::TQuoteRecord& quote) { return PushQuotes({quote}); }

int FxSim::PushArbitQuote(const fxdesk::TArbitQuoteRecord& quote) { return PushArbitQuotes({quote}); }

int FxSim::PushQuotes(const std::vector<fxdesk::TQuoteRecord>& quotes) {
  return impl_->PushRecords(kIssueQuote, quotes, QuoteCode, &VipQuoteRecord);
}

int FxSim::PushArbitQuotes(const std::vector<fxdesk::TArbitQuoteRecord>& quotes) {
  return impl_->PushRecords<fxdesk::TArbitQuoteRecord>(kIssueCombinationQuote, quotes, ArbitCode, nullptr);
}

int FxSim::PushSystemMessage(int level, std::string_view content, std::string_view branch,
                             std::string_view account) {
  SimTable t({{"msglevel", kBizTypeInt, 20, 0}, {"content", kBizTypeString, 2000, 0}});
  t.AddRow({level, std::string(content)});
  return PushIssue(kIssueSystemMessage, AccountKey(branch, account), t.Pack(TBizFormat::Biz2));
}

int FxSim::PushIssue(int issueType, std::string_view key, const std::string& body) {
  std::vector<std::pair<SimSessionInfo, r4sdk::SessionPtr>> targets;
  {
    std::lock_guard lock(impl_->mu);
    for (const auto& [id, e] : impl_->sessions) {
      auto sub = e.subscriptions.find(issueType);
      if (sub != e.subscriptions.end() &&
          std::find(sub->second.begin(), sub->second.end(), key) != sub->second.end())
        targets.emplace_back(e.info, e.session);
    }
  }
  std::shared_ptr<const PushGate> gate;
  {
    std::lock_guard lock(impl_->handlerMutex);
    gate = impl_->pushGate;
  }
  int reached = 0;
  for (auto& [info, s] : targets)
    if ((!gate || (*gate)(info, issueType, key)) && impl_->PushData(s, issueType, body) == r4sdk::kOk)
      ++reached;
  return reached;
}

std::string FxSim::AccountKey(std::string_view branch, std::string_view account) {
  std::string key(branch);
  key += "/";
  key += account;
  return key;
}

int FxSim::PushQuoteStep() {
  std::vector<fxdesk::TQuoteRecord> quotes;
  std::vector<fxdesk::TArbitQuoteRecord> arbits;
  {
    std::lock_guard lock(impl_->stateMutex);
    impl_->quotes->Step();
    quotes = impl_->quotes->Quotes();
    arbits = impl_->quotes->ArbitQuotes();
  }
  return PushQuotes(quotes) + PushArbitQuotes(arbits);
}

int FxSim::SendToSession(std::uint64_t sessionId, std::int32_t functionNo, int returnCode,
                         std::string_view body, std::string_view errorText) {
  r4sdk::SessionPtr s;
  {
    std::lock_guard lock(impl_->mu);
    auto it = impl_->sessions.find(sessionId);
    if (it == impl_->sessions.end()) return r4sdk::kErrNotConnected;
    s = it->second.session;
  }
  auto m = r4sdk::NewESBMessage(0);
  m->Prepare(r4sdk::PACKET_ANSWER, functionNo);
  m->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(returnCode);
  if (!body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  if (!errorText.empty()) m->GetItem(r4sdk::TAG_ERROR_INFO)->SetString(errorText);
  return s->Push(*m);
}

}  // namespace fxsim
