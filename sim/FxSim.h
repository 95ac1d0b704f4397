#pragma once
// The simulated broker: a trade server and a push server speaking our r4sdk
// wire on loopback. Requests are answered through a table of handlers keyed
// by function number; pushes (quotes, combination quotes, system messages)
// go to the push sessions that subscribed them; the push link carries the
// link heart-beat 620000 as a request from this side.
//
// Used in-process by tests (scripted handlers, waiting for requests) and by
// the fxsim program (sim/main.cpp) with the answers of sim/answers/.
//
// Every session belongs to one edition of the client (Edition): fxdesk's, or
// the VIP edition's for the accounts the scenario keeps on another subsystem
// than the first (sim/vip/VipEdition.h tells them apart by the login name).
// Each edition has its own request catalogue and handler table: the two
// editions send different bodies under several of the same numbers.
//
// Every request whose function number its edition's request catalogue knows
// has its body (tag 8, or the key list, tag 54, of 620001/620002) checked
// with that catalogue's CheckRequestBody first; a failed check is answered with return code
// -1 and the check's text, and the handler is not called. A number without a
// handler is answered -1 with "unknown function number N" (or "no answer for
// function number N" when the catalogue knows the number). Subscriptions
// (620001; issue 17 only for the session's own account) and cancellations
// (620002, which end every key of the issue type whatever the cancel type)
// are recorded per session once the request gate (SetRequestGate) let them
// through, before any handler runs, and are acknowledged with return code 0
// when no handler is set. The gate may refuse any request before its
// handler runs. Messages of
// packet type 1 (the client's answer to a heart-beat) are recorded, never
// answered.
//
// Threads: a session that has proved itself (SetLinkProof; every session
// when no proof is set) has its own thread (the r4sdk server's); the
// sessions that have not share their port's event loop with the connections
// still starting, so that none of them holds a thread or waits beside the
// proved ones. Handlers run on the session's thread or on the loop, so two
// handlers may run at the same time; a handler on the loop holds the other
// unproved links of its port while it runs. State that answers share (the
// scenario, the books, the quotes) is guarded by StateMutex(); opening and
// closing a link takes it only for a push link named after an account (its
// edition). An answer given a delay (SimAnswer::delay) is sent by the
// simulator's timer thread when it is due; until then the session goes on
// reading and its later answers queue behind the delayed one.
//
// The books (sim/ledger/Ledger.h) are the one account model that every answer
// about orders, fills, positions and money reads.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Scenario.h"
#include "sim/ledger/Ledger.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/requests/uRequestCheck.h"

namespace fxsim {

class QuoteGenerator;

// Function numbers and issue types of the push link.
inline constexpr std::int32_t kFnPushHeartbeat = fxdesk::FN_PUSH_HEARTBEAT;
inline constexpr std::int32_t kFnSubscribe = fxdesk::FN_SUBSCRIBE;
inline constexpr std::int32_t kFnCancelSubscription = fxdesk::FN_CANCEL_SUBSCRIPTION;
inline constexpr std::int32_t kFnPushData = fxdesk::FN_PUSH_DATA;
inline constexpr std::int32_t kIssueQuote = fxdesk::ISSUE_QUOTE;
inline constexpr std::int32_t kIssueCombinationQuote = fxdesk::ISSUE_COMBINATION_QUOTE;
inline constexpr std::int32_t kIssueSystemMessage = fxdesk::ISSUE_SYSTEM_MESSAGE;
inline constexpr std::int32_t kIssueOrderReport = 17;  // the VIP edition's order and fill reports

enum class Link : std::uint8_t { Trade, Push };
enum class Edition : std::uint8_t { Desk, Vip };

struct SimRequest;
struct SimAnswer;

struct FxSimOptions {
  std::string host = "127.0.0.1";
  std::uint16_t tradePort = 0;  // 0 = an ephemeral port (TradePort() tells which)
  std::uint16_t pushPort = 0;
  // Link security, as r4sdk::ServerOptions: "" (plain), "pwd" (commPwd is
  // proved by both sides, never sent) or "ssl" (PEM files; client
  // certificates must chain to caFile).
  std::string safeLevel;
  std::string commPwd;
  std::string certFile;
  std::string keyFile;
  std::string keyPassword;
  std::string caFile;
  // The servers' own limits against hostile peers (r4sdk::ServerOptions);
  // 0 keeps the server's default.
  int silenceLimitMs = 0;              // longest silence of a session, whatever heart-beat it announced
  std::size_t partialFrameBudget = 0;  // bytes all sessions of a server may hold of incomplete frames
  int partialFrameSilenceMs = 0;       // longest silence of a session in the middle of a large frame
  int heartbeatIntervalMs = 0;         // 620000 to every push session this often; 0 = only SendHeartbeat()
  int quoteIntervalMs = 0;             // generator step + quote pushes this often; 0 = only PushQuoteStep()
  bool catalogueAnswers = true;        // register the answers of sim/answers/ at construction
  // Requests kept for Requests()/WaitForRequest(): 0 keeps all (tests); a
  // long-running program keeps only the latest this many, and of each body
  // no more than kLoggedBodyLimit bytes, without its decoded rows when cut (a
  // peer's large requests cost no memory once answered: a thousand requests
  // hold a few MB at most).
  std::size_t requestLogLimit = 0;
  // Called on the session's thread with each request and its answer just
  // before the answer goes out (also when none goes out); empty: none.
  std::function<void(const SimRequest&, const SimAnswer&)> onAnswered;
  // A file where the network addresses that proved each account are kept
  // across restarts (sim/answers/Guard.h); "": kept in memory only.
  std::string provedFile;
};

inline constexpr std::size_t kLoggedBodyLimit = 2 * 1024;

struct SimSessionInfo {
  std::uint64_t id = 0;  // unique over both links
  Link link = Link::Trade;
  std::string loginName;  // as the client's "login_name" setting sent it
  Edition edition = Edition::Desk;
  std::string source;  // the client's network address ("127.0.0.1", "::1"; "" when unknown)
};

// A connection the servers refused before it became a session (TLS refused,
// wrong communication password, ...): the r4sdk error code and why.
struct SimLinkRefusal {
  Link link = Link::Trade;
  int code = 0;
  std::string reason;
};

// One request as it arrived.
struct SimRequest {
  SimSessionInfo session;
  int packetType = 0;  // 0 request; 1 for the client's answer to a heart-beat
  std::int32_t functionNo = 0;
  int returnCode = 0;               // tag 7 as sent (0 when absent)
  std::string body;                 // tag 8; for 620001/620002 the key list of tag 54
  int issueType = 0;                // tag 53
  std::string loginNameItem;        // tag 10 (UTF-8)
  fxdesk::TDecodedRequest decoded;  // the body read back (decoded.Error when unreadable)

  // decoded.Value / the number of rows, for short handler code.
  std::optional<std::string> Value(std::string_view field, std::size_t row = 0) const {
    return decoded.Value(field, row);
  }
  std::string ValueOr(std::string_view field, std::string_view fallback = {}, std::size_t row = 0) const;
  std::size_t RowCount() const { return decoded.Rows.size(); }
};

// What a handler answers. Starts as return code 0 with an empty body.
struct SimAnswer {
  int returnCode = 0;
  std::string body;       // packed record set (see sim/SimPack.h)
  std::string errorText;  // tag 20, sent with a non-zero return code when not empty
  bool send = true;       // false: no answer at all (the client's wait runs out)
  // The answer goes out this much later, without holding the session's
  // thread: the session's later answers wait behind it, in order, and
  // other sessions are not held at all.
  std::chrono::milliseconds delay{0};
  bool endLink = false;  // the session is closed once this answer went out
  // The password guard's decision on the request, for the request log
  // ("trade/wrong", "trade/spent", ...; sim/answers/Guard.h); empty when no
  // password was compared or refused.
  std::string_view guard;

  void Ok(std::string packedBody) {
    returnCode = 0;
    body = std::move(packedBody);
  }
  void Fail(std::string text) {  // return code -1 and the text
    returnCode = -1;
    errorText = std::move(text);
  }
  void NotForwarded() { returnCode = 1; }  // the back end could not forward the request
  void Drop() { send = false; }
};

using Handler = std::function<void(const SimRequest&, SimAnswer&)>;

class FxSim {
 public:
  explicit FxSim(Scenario scenario = Scenario::BuiltinDefault(), FxSimOptions options = {});
  ~FxSim();  // Stop()
  FxSim(const FxSim&) = delete;
  FxSim& operator=(const FxSim&) = delete;

  // Opens both servers and starts the heart-beat and quote timers. 0 or an
  // r4sdk error code; LastError() says why.
  int Start();
  void Stop();
  std::string LastError() const;
  std::uint16_t TradePort() const;
  std::uint16_t PushPort() const;
  const FxSimOptions& Options() const;

  // The world the answers work on; hold StateMutex() while reading or
  // changing it once the servers run.
  Scenario& GetScenario();
  std::mutex& StateMutex();
  // The quote generator (guarded by StateMutex() as well).
  QuoteGenerator& Quotes();
  // The books of every account (guarded by StateMutex()).
  Ledger& Books();
  // The last prices the books reckon with: the quote generator's, the
  // previous settlement before a contract has one. Call under StateMutex().
  LedgerPrices Prices();
  // The simulator's clock: the time of day (HHMMSS) that orders, fills and
  // transfers carry. The local time unless a test sets a clock of its own.
  std::int32_t TimeOfDay() const;
  void SetTimeOfDay(std::function<std::int32_t()> clock);
  // Holds the calling handler (a slow back end) for that long, or until the
  // simulator stops; false when it stopped.
  bool Hold(std::chrono::milliseconds duration);

  // ---- handler table ----
  // Installs or replaces the handler of a function number (fxdesk's, or the
  // given edition's). Thread-safe; a request already inside the old handler
  // finishes there.
  void SetHandler(std::int32_t functionNo, Handler handler) {
    SetHandler(Edition::Desk, functionNo, std::move(handler));
  }
  void SetHandler(Edition edition, std::int32_t functionNo, Handler handler);
  void RemoveHandler(std::int32_t functionNo) { RemoveHandler(Edition::Desk, functionNo); }
  void RemoveHandler(Edition edition, std::int32_t functionNo);
  bool HasHandler(std::int32_t functionNo) const { return HasHandler(Edition::Desk, functionNo); }
  bool HasHandler(Edition edition, std::int32_t functionNo) const;
  // The handler of a function number; empty when none (to wrap it).
  Handler GetHandler(std::int32_t functionNo) const { return GetHandler(Edition::Desk, functionNo); }
  Handler GetHandler(Edition edition, std::int32_t functionNo) const;
  // Sees every request that passed its body check, before its handler, on
  // the session's thread (the token sessions' activity); empty: none.
  void SetRequestObserver(std::function<void(const SimRequest&)> observer);
  // Decides, after the body check and before the observer and the handler,
  // whether a request may be answered at all: who sent it on which link, for
  // which account, with what proof. A gate that returns false has written
  // its refusal into the answer, which goes out instead of the handler's.
  // Empty: every request goes on.
  using RequestGate = std::function<bool(const SimRequest&, SimAnswer&)>;
  void SetRequestGate(RequestGate gate);
  // The gate set; empty when none (to wrap it).
  RequestGate GetRequestGate() const;
  // Decides, before a request's body is decoded or checked, whether its
  // body is worth that work: who sent it, its function number and the body
  // as it came. A gate that returns false has written its refusal into the
  // answer, and the request is kept with no more of its body than a long-running
  // simulator keeps (kLoggedBodyLimit). Empty: every body is decoded.
  using BodyGate =
      std::function<bool(const SimSessionInfo&, std::int32_t functionNo, std::string_view body, SimAnswer&)>;
  void SetBodyGate(BodyGate gate);
  // Decides, for each push session that subscribed the key, whether a
  // PushIssue reaches it (a subscription stays, whatever the gate says at the
  // time). Called on the pushing thread without the simulator's locks.
  // Empty: every subscriber takes it.
  using PushGate = std::function<bool(const SimSessionInfo& session, int issueType, std::string_view key)>;
  void SetPushGate(PushGate gate);
  // Tells whether a session has proved what its link is there for within
  // the places its client has (Proved), has not (yet: Unproved), or proved
  // its client where it has no place left (Surplus). Set before Start, it
  // decides how the servers treat each link (r4sdk::ServerOptions::standing):
  // a link that has not proved itself is served beside the other
  // connections that have not and is closed UnprovedLinkMs after it opened;
  // one that has is served apart; and when a new connection finds its
  // address's places (LinksPerAddress) or all of them (LinksInAll) taken, a
  // link that has not proved itself goes (of that address; else of the
  // address that holds the most links that have not): the oldest surplus
  // one, else the oldest unproved one, or the new one when every other has
  // proved itself.
  // Without it every link is served apart and counts as proved. New
  // connections of an address are paced (NewLinksAtOnce, NewLinksPerSecond)
  // either way. Called without the simulator's locks.
  enum class LinkStanding { Proved, Unproved, Surplus };
  using LinkProof = std::function<LinkStanding(const SimSessionInfo& session)>;
  void SetLinkProof(LinkProof proof);
  // Names what a trade session that proved itself proved (the account it
  // proved first), for which the servers give its client a pass for its
  // network address (r4sdk::ServerOptions::passOwner): the client program
  // shows it when it connects again from there, and is served before the
  // address's other new connections. "" for nothing. Set before Start.
  using PassOwner = std::function<std::string(const SimSessionInfo& session)>;
  void SetPassOwner(PassOwner owner);
  // Asks the push server to see again at once which push links have proved
  // themselves (a push link proves itself by its trade link's proof).
  void ReviewLinks() const;

  // ---- what arrived ----
  // A request is kept once its handler has run (what the handler did to the
  // books is there when a waiter sees it) and before its answer goes out.
  // Waits for the nth request (1 = first) of that number among those kept
  // since the start or the last ClearRequests, on any link; nullopt when the
  // timeout passes.
  std::optional<SimRequest> WaitForRequest(std::int32_t functionNo, std::chrono::milliseconds timeout,
                                           std::size_t nth = 1);
  // Waits for the first kept request that matches.
  std::optional<SimRequest> WaitForRequestWhere(const std::function<bool(const SimRequest&)>& match,
                                                std::chrono::milliseconds timeout);
  // Every request of that number (all when functionNo is 0) in arrival order.
  std::vector<SimRequest> Requests(std::int32_t functionNo = 0) const;
  void ClearRequests();

  // ---- sessions ----
  std::vector<SimSessionInfo> Sessions(Link link) const;
  // Waits until at least `count` sessions are open on the link.
  bool WaitForSessions(Link link, std::size_t count, std::chrono::milliseconds timeout);
  // Whether the session is open.
  bool IsOpen(std::uint64_t sessionId) const;
  // The open sessions of both links from the network address's group
  // (r4sdk::AddressGroup: an IPv6 /64 is one), in the order they opened.
  std::vector<SimSessionInfo> SessionsOfAddress(std::string_view source) const;
  // Connections refused before they became sessions, in the order refused
  // (of a long-running program, the latest requestLogLimit).
  std::vector<SimLinkRefusal> LinkRefusals() const;
  // Closes a session from this side (the client sees its link drop).
  void CloseSession(std::uint64_t sessionId);

  // ---- push link ----
  // Sends the link heart-beat request to every push session; how many took it.
  int SendHeartbeat(Link link = Link::Push);
  // The key lists a push session subscribed, per issue type: contract codes
  // (16), combination codes (18), "branch/account" texts (17, 19).
  std::vector<std::string> Subscriptions(std::uint64_t sessionId, int issueType) const;
  // Waits until a push session has subscribed `key` for the issue type.
  bool WaitForSubscription(int issueType, std::string_view key, std::chrono::milliseconds timeout);
  // Pushes one quote to the sessions subscribed to its code; how many took
  // it. A VIP session takes the quote's first 308 bytes, its edition's record.
  int PushQuote(const fxdesk::TQuoteRecord& quote);
  int PushArbitQuote(const fxdesk::TArbitQuoteRecord& quote);
  // Many quotes at once: one message per session holding the rows of the
  // codes it subscribed; how many records went out in all.
  int PushQuotes(const std::vector<fxdesk::TQuoteRecord>& quotes);
  int PushArbitQuotes(const std::vector<fxdesk::TArbitQuoteRecord>& quotes);
  // A system message addressed to one account ("branch", "account"), to all
  // accounts of a branch (account "0") or to everyone (branch "0", account
  // "0"); it reaches the sessions that subscribed exactly that address.
  int PushSystemMessage(int level, std::string_view content, std::string_view branch = "0",
                        std::string_view account = "0");
  // A packed body under 620003 with the issue type to every push session
  // that subscribed exactly that key ("branch/account" for 17 and 19) and
  // that the push gate lets take it; how many took it.
  int PushIssue(int issueType, std::string_view key, const std::string& body);
  // The key of a "branch/account" subscription.
  static std::string AccountKey(std::string_view branch, std::string_view account);
  // One generator step and a push of every subscribed quote; how many
  // records went out.
  int PushQuoteStep();

  // ---- trade link ----
  // Sends a message that takes the client's answer path (order and fill
  // reports, late answers) to one trade session; 0 or an r4sdk error code.
  int SendToSession(std::uint64_t sessionId, std::int32_t functionNo, int returnCode, std::string_view body,
                    std::string_view errorText = {});

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// The answers of sim/answers/, each topic registering its handlers
// (sim/answers/Answers.cpp lists them). Called by the constructor when
// FxSimOptions::catalogueAnswers is set.
void RegisterCatalogueAnswers(FxSim& sim, Scenario& scenario);

}  // namespace fxsim
