/*
 * Passes answers, reports and quotes to a plug-in's entry while another thread may be detaching
 * it. Enter and Leave bracket a call: they count it in running_ and list the gate per thread, and
 * the call itself runs without mutex_. Detach clears the entry, then waits on idle_ for the count
 * to fall. pluginShared_ counts the plug-in's open shared requests and helps HandAnswer decide
 * whether the host takes an answer too.
 */
#include "tradelink/links/uPluginGate.h"

#include <algorithm>
#include <vector>

#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

TPluginDispatchGate::TPluginDispatchGate() { SetOwnFunctions(kPluginOwnFunctions); }

namespace {

// The gates this thread is inside a call of, innermost last.
thread_local std::vector<const TPluginDispatchGate*> tCallsOfThisThread;

}  // namespace

void TPluginDispatchGate::Attach(DispatchEntry entry, bool groupPlugin, std::string_view ownAccount) {
  std::lock_guard lock(mutex_);
  entry_ = entry ? std::make_shared<const DispatchEntry>(std::move(entry)) : nullptr;
  // Tests entry_, because entry has been moved from by now; an empty entry leaves the group state
  // false.
  groupActive_ = groupPlugin && entry_;
  ownAccount_ = platform::trimBlanks(ownAccount);
  pluginShared_ = 0;
}

void TPluginDispatchGate::Detach() {
  // This thread's own calls cannot return while it waits here, so they are left out: with running_
  // at 3 and own at 1, the wait ends when running_ reaches 1.
  const auto own = static_cast<int>(std::count(tCallsOfThisThread.begin(), tCallsOfThisThread.end(), this));
  std::unique_lock lock(mutex_);
  // Cleared before the wait, so that Enter returns null and running_ can only fall.
  entry_ = nullptr;
  groupActive_ = false;
  pluginShared_ = 0;
  idle_.wait(lock, [&] { return running_ <= own; });
}

std::shared_ptr<const TPluginDispatchGate::DispatchEntry> TPluginDispatchGate::Enter() {
  std::lock_guard lock(mutex_);
  if (!entry_) return nullptr;
  ++running_;
  tCallsOfThisThread.push_back(this);
  return entry_;
}

void TPluginDispatchGate::Leave() {
  tCallsOfThisThread.pop_back();
  std::lock_guard lock(mutex_);
  --running_;
  // Notified with mutex_ still held, so a waiting Detach cannot go on before this thread is done
  // with idle_.
  idle_.notify_all();
}

void TPluginDispatchGate::SetGroupPluginActive(bool active) {
  std::lock_guard lock(mutex_);
  groupActive_ = active;
}

void TPluginDispatchGate::SetOwnFunctions(std::span<const std::string_view> numbers) {
  std::set<std::int32_t> parsed;
  for (std::string_view n : numbers) {
    if (const auto v = platform::parseInt32(n)) parsed.insert(*v);
  }
  std::lock_guard lock(mutex_);
  ownFunctions_ = std::move(parsed);
}

bool TPluginDispatchGate::Loaded() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(entry_);
}

bool TPluginDispatchGate::GroupPluginActive() const {
  std::lock_guard lock(mutex_);
  return groupActive_;
}

bool TPluginDispatchGate::HandAnswer(const void* data, std::int32_t length, std::int32_t functionNo,
                                     std::int32_t returnCode) {
  if (const auto entry = Enter()) {
    // Calls Leave even when the entry throws; otherwise running_ would stay raised and Detach
    // would wait forever.
    const TLeaveAtEnd leave(*this);
    (*entry)(data, length, functionNo, returnCode);
  }
  std::lock_guard lock(mutex_);
  // With the group plug-in active and the default numbers, 1505 returns true here, 634101 goes on
  // to the account check and 1506 yields false.
  if (!groupActive_ || ownFunctions_.contains(functionNo)) return true;
  return functionNo == kPluginSharedFunction && HostsOwnSharedAnswer(data, length);
}

void TPluginDispatchGate::PluginAsked(std::int32_t functionNo) {
  std::lock_guard lock(mutex_);
  if (functionNo == kPluginSharedFunction && entry_) ++pluginShared_;
}

void TPluginDispatchGate::PluginRequestNotSent(std::int32_t functionNo) {
  std::lock_guard lock(mutex_);
  // Attach or Detach may have reset the count since PluginAsked, so it is kept from going below 0.
  if (functionNo == kPluginSharedFunction && pluginShared_ > 0) --pluginShared_;
}

bool TPluginDispatchGate::HostsOwnSharedAnswer(const void* data, std::int32_t length) {
  std::string named;
  if (data != nullptr && length > 0) {
    // One reader pair per SDK thread, reused from answer to answer.
    thread_local TBizPacketReader reader;
    try {
      TBizUnpacker& rows =
          reader.Open(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length)));
      if (rows.FieldExists("fund_account") && rows.GetRowCount() > 0) {
        rows.First();
        named = platform::trimBlanks(rows.FieldByName("fund_account")->AsText());
      }
    } catch (const std::exception&) {
      // A body that cannot be read is treated as one that names no account.
      named.clear();
    }
  }
  if (!named.empty()) {
    if (!ownAccount_.empty() && named == ownAccount_) return true;
    // With own account A and a count of 1, an answer naming B lowers the count to 0 and returns
    // false, while one naming A leaves it at 1.
    if (pluginShared_ > 0) --pluginShared_;
    return ownAccount_.empty();
  }
  // No account named (a refusal, or an empty answer): the plug-in's while it
  // waits for one, else the host's.
  if (pluginShared_ > 0) {
    --pluginShared_;
    return false;
  }
  return true;
}

bool TPluginDispatchGate::SendQuote(const void* record, std::int32_t length) {
  return Dispatch(record, length, PLUGIN_CMD_MARKET_DATA, 0);
}

bool TPluginDispatchGate::Dispatch(const void* data, std::int32_t length, std::int32_t code,
                                   std::int32_t errorNo) {
  const auto entry = Enter();
  if (!entry) return false;
  const TLeaveAtEnd leave(*this);
  (*entry)(data, length, code, errorNo);
  return true;
}

}  // namespace fxdesk
