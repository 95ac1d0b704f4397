/*
 * Turns queued quotes into window updates along two separate paths, one for prices and one for
 * position profits. In both classes Execute passes Handle to the base class's worker loop, and
 * Handle copies the node's bytes into a local record before anything uses them. The threads share
 * no members; what they read and show goes through the main window interface.
 */
#include "tradelink/reports/uQuoteThreads.h"

#include "tradelink/reports/uProfitCalc.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uRCThreadManager.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

// -------------------------------------------------- TMarketPriceProessThread

TMarketPriceProessThread::TMarketPriceProessThread(IMainWindowServices& main, platform::LocalClock clock)
    : TBaseProessThread(kMarketPriceKindText, std::move(clock)), main_(main) {}

// Stopped here because the loop's callback uses this object, whose own part is already gone when
// the base destructor runs.
TMarketPriceProessThread::~TMarketPriceProessThread() { Stop(); }

void TMarketPriceProessThread::Execute() {
  RunWorkerLoop([this](const TQueueNode& node) { Handle(node); });
}

// An exception leaving a noexcept function ends the program, hence the catch for everything. Nodes
// of other kinds are ignored.
void TMarketPriceProessThread::Handle(const TQueueNode& node) noexcept {
  try {
    if (node.kind == qkQuote) {
      TQuoteRecord q;
      CopyQuoteRecord(node.data.get(), static_cast<std::size_t>(node.length), q);
      ShowQuote(q);
    } else if (node.kind == qkArbitQuote) {
      TArbitQuoteRecord q;
      CopyArbitQuoteRecord(node.data.get(), static_cast<std::size_t>(node.length), q);
      ShowArbitQuote(q);
    }
  } catch (...) {
    // A quote that cannot be shown is dropped; the next one follows shortly.
  }
}

void TMarketPriceProessThread::ShowQuote(const TQuoteRecord& q) {
  main_.FollowEntrustPrice(q);
  const int page = main_.ActivePricePage();
  // Pages 0 to 4 take the quote as a row, and the arbitrage page takes it for its legs. On any
  // other page the order entries and a visible depth frame are still served.
  if (page >= 0 && page <= 4)
    main_.UpdatePriceRow(page, q);
  else if (page == kPricePageArbitLegs)
    main_.UpdateArbitLegs(q);
  if (main_.DepthFrameVisible()) main_.ShowLevelQuote(q);
}

void TMarketPriceProessThread::ShowArbitQuote(const TArbitQuoteRecord& q) {
  if (main_.ArbitPageActive()) main_.UpdateArbitQuote(q);
  if (main_.DepthFrameVisible()) main_.ShowArbitLevelQuote(q);
}

// ---------------------------------------------------- TCalculateProessThread

TCalculateProessThread::TCalculateProessThread(IMainWindowServices& main, platform::LocalClock clock)
    : TBaseProessThread(kCalculateKindText, std::move(clock)), main_(main) {}

TCalculateProessThread::~TCalculateProessThread() { Stop(); }

void TCalculateProessThread::Execute() {
  RunWorkerLoop([this](const TQueueNode& node) { Handle(node); });
}

void TCalculateProessThread::Handle(const TQueueNode& node) {
  if (node.kind != qkQuote) return;
  TQuoteRecord q;
  CopyQuoteRecord(node.data.get(), static_cast<std::size_t>(node.length), q);
  Calculate(q);
}

// Taken by value because the calculation may replace a missing last price with the pre-settlement
// price.
bool TCalculateProessThread::Calculate(TQuoteRecord quote) {
  TSharedLists& lists = main_.Lists();
  const TProfitUpdate update = CalculateHoldProfits(lists, quote);
  // The totals are summed only when a row changed; going on without one would put zeros into the
  // fund table.
  if (update.changedRows.empty()) return false;
  main_.UpdateHoldRows(update.changedRows);
  // Before a fund answer there are no base figures to move, so only the position rows are
  // refreshed.
  if (lists.FFundValues.answered)
    main_.FillFundGrid(FundTexts(lists.FFundValues, update.totalFloat, update.totalHold));
  return true;
}

}  // namespace fxdesk
