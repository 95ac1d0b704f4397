#pragma once
// Windows and panels the VIP trading answers write into, as the main window
// lends them through IMainWindowServices: the main order-entry panel, the
// amend, reverse-open and lock dialogs and the mini order window. The
// dialogs and the mini window read as fxdesk's do; the entry panel adds what
// this edition's contract check does beside fxdesk's. A window that does not
// exist is lent as a null pointer. Main thread only.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/TextUtil.h"
#include "tradelink/seam/IAnswerViews.h"

namespace vip {

using fxdesk::IEntryDialog;
using fxdesk::IMiniEntrust;

// The main order-entry panel.
class IEntryPanel : public fxdesk::IEntryPanel {
 public:
  // cbbFuturesAccount holds the trading codes of the exchange
  // (TfrmMain.FillTradingCodeCombo).
  virtual void FillTradingCodeCombo(std::string_view exchType) = 0;
  // chkHedge and lblHedge enabled, or chkHedge cleared and both disabled.
  virtual void SetHedgeEnabled(bool enabled) = 0;
  // TfrmMain.FPriceFormat: the entry price's format ("%.0f".."%.3f", or
  // empty for the number as it is).
  virtual void SetPriceFormat(std::string_view format) = 0;
  // TfrmMain.ShowContractInfo: the information boxes from a contract-check
  // answer, or emptied (null).
  virtual void ShowContractInfo(TBizUnpacker* answer) = 0;
  // chkQuickEntrust: one-click mode.
  virtual bool QuickEntrustChecked() const = 0;
};

// Who sent a contract check (622102), so that its answer reaches that
// window and no other.
enum class TCheckAsker : std::uint8_t {
  MainEntry,    // the entry panel (and the cancel answer's check)
  MiniEntrust,  // the mini order window
  ModiPrice,    // the amend dialog
  ReverseOpen,  // the reverse-open dialog
  LockHold,     // the lock dialog
};

// The contract checks sent and not yet answered, oldest first, each with
// its contract. The back end answers the trade link's requests in the order
// they were sent, but an answer may be lost (the callback drops some, a peer
// may not answer): an answer is paired by the contract it names, and a lost
// answer shifts no other pairing.
class TContractCheckQueue {
 public:
  void Asked(TCheckAsker asker, std::string_view contract) {
    asked_.push_back({asker, std::string(platform::trimView(contract))});
  }
  // The asker of an answer, taken from the queue; none when no check is
  // open. The answer belongs to the oldest open check of the contract it
  // names; the checks asked before that one have lost their answers and are
  // dropped. An answer that names no open check's contract (a failure names
  // none) belongs to the oldest open check whose window still waits for it
  // (waiting(asker)), else to the oldest; the checks before it are dropped.
  std::optional<TCheckAsker> Answered(std::string_view contract,
                                      const std::function<bool(TCheckAsker)>& waiting) {
    if (asked_.empty()) return std::nullopt;
    const std::string_view code = platform::trimView(contract);
    auto it = std::find_if(asked_.begin(), asked_.end(), [code](const TAsked& a) {
      return !code.empty() && platform::equalsNoCase(a.contract, code);
    });
    if (it == asked_.end())
      it = std::find_if(asked_.begin(), asked_.end(),
                        [&waiting](const TAsked& a) { return !waiting || waiting(a.asker); });
    if (it == asked_.end()) it = asked_.begin();
    const TCheckAsker asker = it->asker;
    asked_.erase(asked_.begin(), std::next(it));
    return asker;
  }
  // The link was lost: the open checks will not be answered.
  void Clear() { asked_.clear(); }
  std::size_t Open() const { return asked_.size(); }

 private:
  struct TAsked {
    TCheckAsker asker;
    std::string contract;
  };
  std::deque<TAsked> asked_;
};

}  // namespace vip
