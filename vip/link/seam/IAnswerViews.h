#pragma once
// Windows and panels the VIP trading answers write into, as the main window
// lends them through IMainWindowServices: the main order-entry panel, the
// amend, reverse-open and lock dialogs and the mini order window. The
// dialogs and the mini window read as fxdesk's do; the entry panel adds what
// this edition's contract check does beside fxdesk's. A window that does not
// exist is lent as a null pointer. Main thread only.

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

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

// The contract checks sent and not yet answered, oldest first. The back end
// answers the trade link's requests in the order they were sent, so an
// answer belongs to the oldest check still open.
class TContractCheckQueue {
 public:
  void Asked(TCheckAsker asker) { asked_.push_back(asker); }
  // The asker of the next answer, taken from the queue; none when no check
  // is open.
  std::optional<TCheckAsker> Answered() {
    if (asked_.empty()) return std::nullopt;
    const TCheckAsker asker = asked_.front();
    asked_.pop_front();
    return asker;
  }
  // The link was lost: the open checks will not be answered.
  void Clear() { asked_.clear(); }
  std::size_t Open() const { return asked_.size(); }

 private:
  std::deque<TCheckAsker> asked_;
};

}  // namespace vip
