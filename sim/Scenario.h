#pragma once
// The simulated broker's world as plain data: accounts with their money and
// the positions they bring from earlier days, contracts of the four exchange
// types, exchange combinations and the settings of the quote generator. Loaded from a small INI file (GBK on
// disk, like every INI file of the system) or taken from the built-in default.
//
// Scenario file layout (section and key names are case-insensitive):
//
//   [Scenario]       Seed=<quote generator seed>  QuoteIntervalMs=<ms, 0 = off>
//                    HeartbeatIntervalMs=<ms, 0 = off>  TradingDate=<yyyymmdd>
//                    Subsystems=<numbers of the back-end subsystems, comma separated>
//                    SessionAgeMs=<ms a token session may stay idle, 0 = for ever>
//                    BillDelayMs=<ms the settlement bill's first part is held back>
//                    WrongPasswordsToLock=<wrong passwords from one address that lock it out of an
//                                          account, and fund passwords in a row, default 3>
//                    StrangerWrongToLock=<wrong passwords from addresses that never proved an
//                                         account that lock its new proofs from them, default 6>
//                    LockOutMs=<ms a wrong password counts and a lock lasts, default 900000;
//                               0 = until fxsim ends>
//                    GuessDelayMs=<ms every answer to a new proof from an address that never
//                                  proved the account waits, default 500>
//                    LinksPerAddress=<connections one network address may hold, default 64>
//                    UnprovedLinkMs=<ms after which a link that proved nothing is closed,
//                                    default 30000; 0 = never>
//                    LinksInAll=<connections fxsim holds over both ports, default 512>
//                    LinksPerAccount=<trade links whose proof of one account holds their
//                                     places, default 4>
//                    PushLinksPerTradeLink=<push links that hold places beside each of them,
//                                           default 2>
//                    NewLinksAtOnce=<new connections of one network address served at once,
//                                    default 20>
//                    NewLinksPerSecond=<new connections of one address served per second once
//                                       those are spent, default 20; 0 = any number>
//                    StartingLinks=<connections of each port in their session start at once,
//                                   default 64>
//                    UnprovedRequestsAtOnce=<requests a link that proved nothing has answered as
//                                            they come (its log-in's), default 4>
//                    UnprovedRequestsPerSecond=<its further requests read per second, default 2;
//                                               0 = no bound per link>
//                    UnprovedAddressRequestsPerSecond=<the same over an address's links of each
//                                                      port, default 8; 0 = no bound per address>
//                    UnprovedSendQueueKiB=<KiB of answers that wait for a link that proved
//                                          nothing to read them, default 64>
//                    RequestRowsAtMost=<rows one quote snapshot or subscription may ask, and
//                                       quote keys one push link may hold, default 500>
//                    UnprovedRowsPerSecond=<snapshot rows answered per second to one link whose
//                                           client program proved nothing, default 200>
//                    UnprovedRowsPerAddress=<the same for all such links of one address,
//                                            default 400>
//                    UnprovedRowsInAll=<the same for all such links together, default 2000>
//                    UnprovedRequestKiB=<KiB of one request's body that a link whose client
//                                        program proved nothing may send; a longer one is
//                                        refused before it is decoded, default 4>
//                    PagesNewestFirst=<1: paged queries answer from the newest row back>
//   [Account <fund account>]
//                    Password=  FundPassword=  ClientName=  Branch=<number>
//                    ClientRights=  Subsystem=<number>
//                    Balance=<equity at the start of the day, default 1000000>
//                    BillToConfirm=<1: the last bill awaits the client's confirmation>
//                    BillConfirmRefusal=<text: a confirmation of the bill is refused with it>
//                    Positions=<contract:side:hedge:hands:open price:open date, comma
//                               separated; side 1 long, 2 short; hedge 0 or 1;
//                               positions opened before the trading date>
//   [Contract <code>]
//                    Exchange=F1|F2|F3|F4  Name=  PriceStep=  Multiplier=
//                    PreSettlement=  UpLimit=  DownLimit=  LongMargin=  ShortMargin=
//                    Fee=<per lot>  FeeRate=<of the traded value>
//   [Combination <code>]   (code: prefix, blank, first leg, "&", second leg)
//                    Exchange=  Kind=<one character>
//   [Agency <agent's fund account>]   (the agent's combination of clients)
//                    CombineNo=  CombineName=  Clients=<fund accounts, comma separated>
//                    Groups=<no:name:mode, comma separated>
//                    Members=<group:fund account:ratio:order, comma separated>
//
// The back end makes its tokens itself, fresh at each log-in (sim/answers/
// Session.cpp): session tokens of at most kMaxTokenBytes bytes, since the
// client keeps them scrambled in a fixed 65-byte field and the scrambled form
// is three times as long; database tokens, which the client keeps as they
// are, of at most kMaxDbTokenBytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fxsim {

inline constexpr std::size_t kMaxTokenBytes = 19;
inline constexpr std::size_t kMaxDbTokenBytes = 64;
inline constexpr std::size_t kMaxContractCodeBytes = 12;     // 13-byte record field, NUL kept
inline constexpr std::size_t kMaxCombinationCodeBytes = 30;  // 31-byte record field, NUL kept

inline constexpr double kDefaultBalance = 1000000.0;

// A position an account brings from an earlier day.
struct SimHolding {
  std::string contract;
  std::string side;   // "1" long, "2" short
  std::string hedge;  // "0" speculation, "1" hedging
  std::int32_t hands = 0;
  double openPrice = 0.0;
  std::string openDate;  // yyyymmdd, before the trading date
};

struct SimAccount {
  std::string fundAccount;   // digits
  std::string password;      // trade password
  std::string fundPassword;  // fund (bank transfer) password
  std::string clientName;    // UTF-8
  std::int32_t branch = 0;
  std::string clientRights;
  std::int32_t subsystem = 0;
  double balance = kDefaultBalance;  // equity at the start of the trading day
  bool billToConfirm = false;        // the log-in says so until a confirmation
  std::string billConfirmRefusal;    // UTF-8; not empty: every bill confirmation is refused with it
  std::vector<SimHolding> holdings;
};

struct SimContract {
  std::string code;      // e.g. "cu2601", at most kMaxContractCodeBytes
  std::string exchange;  // "F1" Zhengzhou, "F2" Dalian, "F3" Shanghai, "F4" financial futures
  std::string name;      // UTF-8
  double priceStep = 1.0;
  std::int32_t multiplier = 1;  // units per lot
  double preSettlement = 0.0;
  double upLimit = 0.0;  // 0: preSettlement + 10 %, rounded to the price step
  double downLimit = 0.0;
  double longMargin = 0.1;  // margin ratio of a long position
  double shortMargin = 0.1;
  double feePerLot = 0.0;  // fee of one lot opened or closed
  double feeRate = 0.0;    // fee as a share of the traded value (price x multiplier x lots)
};

struct SimCombination {
  std::string code;      // "SP a&b": prefix, blank, first leg, "&", second leg
  std::string exchange;  // "F1".."F4"
  char kind = '1';
  std::string firstLeg;   // taken from the code
  std::string secondLeg;  // taken from the code
};

// An agent's combination: its clients, groups and group members.
struct SimAgency {
  std::string agent;  // the agent's fund account
  std::string combineNo;
  std::string combineName;  // UTF-8
  std::vector<std::string> clients;
  struct Group {
    std::string no, name, mode;
  };
  std::vector<Group> groups;
  struct Member {
    std::string group, account, ratio, order;
  };
  std::vector<Member> members;
};

struct Scenario {
  std::uint64_t seed = 20261214;
  int quoteIntervalMs = 0;
  int heartbeatIntervalMs = 0;
  std::string tradingDate = "20261214";
  std::vector<std::int32_t> subsystems{1};
  // A token session with no heart-beat or request for longer than this is
  // expired: its heart-beats go unanswered. 0 keeps sessions for ever.
  int sessionAgeMs = 0;
  // A slow back end: the answer with the first part of a settlement bill goes
  // out this much later (the link's other answers wait behind it). 0: at once.
  int billDelayMs = 0;
  // The guard's figures (sim/answers/Guard.h): the wrong trade passwords one
  // address may give for an account, and the fund passwords in a row that
  // lock them; the wrong passwords from addresses that never proved an
  // account that lock its new proofs from such addresses; how long a wrong
  // password counts and a lock lasts (0: until the simulator ends); how
  // long every answer to a new proof from an address that never proved the
  // account waits (and the first wrong push name of a link).
  int wrongPasswordsToLock = 3;
  int strangerWrongToLock = 6;
  int lockOutMs = 15 * 60 * 1000;
  int guessDelayMs = 500;
  // Connections one network address may hold at once (0: no cap): a new one
  // beyond closes the address's oldest link that proved nothing, or itself;
  // and how long a link may stay open without proving anything (0: for ever).
  int linksPerAddress = 64;
  int unprovedLinkMs = 30000;
  // Connections in all over both ports; the trade links whose proof of an
  // account keeps their places (the first that proved it, among those still
  // open) and the push links beside each that keep theirs; the new
  // connections of one address whose start-up is served at once, and then
  // per second (0: any number), the others waiting their turn.
  int linksInAll = 512;
  int linksPerAccount = 4;
  int pushLinksPerTradeLink = 2;
  int newLinksAtOnce = 20;
  int newLinksPerSecond = 20;
  // What a link that proved nothing may cost: connections of a port in
  // their session start at once; its requests answered as they come (its
  // log-in's), then per second per link and per address; the answers that
  // may wait for it to read them.
  int startingLinks = 64;
  int unprovedRequestsAtOnce = 4;
  int unprovedRequestsPerSecond = 2;
  int unprovedAddressRequestsPerSecond = 8;
  int unprovedSendQueueKiB = 64;
  // The rows one quote snapshot (620200, 620201) or quote subscription may
  // ask, and the quote keys a push link may hold per issue type; and the
  // snapshot rows answered per second to links whose client program has
  // proved nothing (sim/answers/Admission.cpp): to one such link, to those
  // of one address, and to all of them together (0: none answered).
  int requestRowsAtMost = 500;
  int unprovedRowsPerSecond = 200;
  int unprovedRowsPerAddress = 400;
  int unprovedRowsInAll = 2000;
  // The longest request body a link whose client program proved nothing may
  // send: a log-in, a subscription of a market's codes and a snapshot of the
  // rows it may have answered fit; a longer body is refused before any work
  // is done on it.
  int unprovedRequestKiB = 4;
  // The order in which the paged queries (orders, fills, positions) page:
  // from the oldest row on (the default) or from the newest back.
  bool pagesNewestFirst = false;
  std::vector<SimAccount> accounts;
  std::vector<SimContract> contracts;
  std::vector<SimCombination> combinations;
  std::vector<SimAgency> agencies;

  const SimAccount* FindAccount(std::string_view fundAccount) const;
  SimAccount* FindAccount(std::string_view fundAccount);
  const SimContract* FindContract(std::string_view code) const;
  const SimCombination* FindCombination(std::string_view code) const;

  // Gives each contract whose limits are left 0 its pre-settlement price
  // ±10 %, rounded to its step.
  void FillDefaultLimits();
  // Fills the limits left 0 and checks every rule above; "" when sound,
  // otherwise one line per problem.
  std::string Validate();

  // A small market: one account and two contracts of each exchange, and one
  // combination per exchange.
  static Scenario BuiltinDefault();
  // nullopt and the reason in `error` when the file cannot be read or breaks
  // a rule; sections and keys the file leaves out take the defaults above.
  static std::optional<Scenario> Load(const std::filesystem::path& file, std::string* error = nullptr);
};

// Exchange types the back end uses.
bool IsExchangeType(std::string_view exchange);

// Splits "SP a&b" into its legs ("a", "b"); false when the code has no blank
// followed by two codes around "&".
bool SplitCombinationCode(std::string_view code, std::string& firstLeg, std::string& secondLeg);

}  // namespace fxsim
