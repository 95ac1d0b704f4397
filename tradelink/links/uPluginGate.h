#pragma once
// The loaded plug-in's dispatch entry as the SDK threads reach it.
//
// The main window loads and unloads a plug-in on the main thread while the
// SDK callback hands answers, reports and quotes to the plug-in on the SDK's
// threads. A library is never unloaded while a call into it runs: every call
// is counted while it runs, and detaching the entry (which the host does
// before it frees the library) waits until the calls of other threads have
// returned. No lock is held during a call: a plug-in that waits inside one
// for a synchronous answer does not stop the link's thread from handing it
// a report meanwhile (or from reading that answer), and a plug-in may be
// handed a reply, or be detached, on a thread that is already inside a call.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace fxdesk {

// Host command codes sent through the dispatch entry.
inline constexpr std::int32_t PLUGIN_CMD_MARKET_DATA = -2005;  // a 312-byte TQuoteRecord

// Function numbers whose answers the host still handles while the group
// plug-in is active (FPluginOwnFunctions).
inline constexpr std::string_view kPluginOwnFunctions[] = {"452",  "1051", "1052", "1053",   "1505",  "1507",
                                                           "1510", "1525", "1527", "620200", "620201"};

// The fund answer reaches the host as well while the group plug-in runs, so
// that the fund bar keeps following the account's own figures. Only the
// answers to the trader's own account reach it: an answer that names another
// account is a client's, and one that names none (a refusal) is taken as the
// answer to the oldest fund query the plug-in is still waiting for, if any.
inline constexpr std::int32_t kPluginSharedFunction = 634101;

class TPluginDispatchGate {
 public:
  // DllModuleDeal: data, length, code (function number, or a negative host
  // command), error number. The data is lent for the duration of the call.
  using DispatchEntry =
      std::function<void(const void* data, std::int32_t length, std::int32_t code, std::int32_t errorNo)>;

  TPluginDispatchGate();

  // Main thread. Makes entry the dispatch entry of the loaded plug-in;
  // groupPlugin: the group plug-in (mniNBasketPlug checked); ownAccount: the
  // trader's fund account.
  void Attach(DispatchEntry entry, bool groupPlugin, std::string_view ownAccount = {});
  // Main thread. Forgets the entry and waits until the dispatch calls other
  // threads have in progress have returned: afterwards no thread calls into
  // the plug-in. A call of this thread that is still in progress (the
  // plug-in asked for its own unloading) is not waited for.
  void Detach();
  // Main thread: the checked state of mniNBasketPlug.
  void SetGroupPluginActive(bool active);
  // Main thread, at start-up: FPluginOwnFunctions (decimal texts).
  void SetOwnFunctions(std::span<const std::string_view> numbers);

  bool Loaded() const;
  bool GroupPluginActive() const;

  // Any thread. Hands a received answer or report to the loaded plug-in and
  // says whether the host's answer queue takes it as well: always without
  // the group plug-in, else only for the numbers of FPluginOwnFunctions and
  // the trader's own answers of kPluginSharedFunction.
  bool HandAnswer(const void* data, std::int32_t length, std::int32_t functionNo, std::int32_t returnCode);
  // Any thread: the plug-in sends a request whose answer comes through
  // HandAnswer (told before it goes, so that no answer can overtake it), or
  // the request did not go out after all.
  void PluginAsked(std::int32_t functionNo);
  void PluginRequestNotSent(std::int32_t functionNo);
  // Any thread (TfrmMain.SendQuoteToPlugin): hands a contract quote record to
  // the loaded plug-in with PLUGIN_CMD_MARKET_DATA. False when none is loaded.
  bool SendQuote(const void* record, std::int32_t length);
  // Any thread: calls the entry when a plug-in is loaded; false otherwise.
  bool Dispatch(const void* data, std::int32_t length, std::int32_t code, std::int32_t errorNo);

 private:
  // The entry as a call takes it: shared, so that a detach during a call
  // leaves the running call its own.
  std::shared_ptr<const DispatchEntry> Enter();
  void Leave();
  struct TLeaveAtEnd {
    explicit TLeaveAtEnd(TPluginDispatchGate& gate) : gate_(gate) {}
    ~TLeaveAtEnd() { gate_.Leave(); }
    TLeaveAtEnd(const TLeaveAtEnd&) = delete;
    TLeaveAtEnd& operator=(const TLeaveAtEnd&) = delete;
    TPluginDispatchGate& gate_;
  };

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::shared_ptr<const DispatchEntry> entry_;
  int running_ = 0;  // calls in progress, on every thread
  // Whether an answer of kPluginSharedFunction is the trader's own.
  bool HostsOwnSharedAnswer(const void* data, std::int32_t length);

  bool groupActive_ = false;
  std::set<std::int32_t> ownFunctions_;
  std::string ownAccount_;
  // The plug-in's kPluginSharedFunction requests not answered yet.
  int pluginShared_ = 0;
};

}  // namespace fxdesk
