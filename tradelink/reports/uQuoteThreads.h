#pragma once
// The market-price thread puts every pushed quote into the order entries, the
// active price page and the depth-of-market frame; the calculation thread
// recomputes the profits of the positions in the quoted contract and refills
// the fund table. Queue threads whose handlers run on the main thread.

#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/threads/uCommThread.h"

namespace fxdesk {

class IMainWindowServices;

class TMarketPriceProessThread : public TBaseProessThread {
 public:
  explicit TMarketPriceProessThread(IMainWindowServices& main,
                                    platform::LocalClock clock = platform::localNow);
  ~TMarketPriceProessThread() override;

  // Handler of one queued quote (main thread). A quote that cannot be shown
  // is dropped: nothing leaves the handler.
  void Handle(const TQueueNode& node) noexcept;
  void ShowQuote(const TQuoteRecord& quote);
  void ShowArbitQuote(const TArbitQuoteRecord& quote);

 protected:
  void Execute() override;

 private:
  IMainWindowServices& main_;
};

class TCalculateProessThread : public TBaseProessThread {
 public:
  explicit TCalculateProessThread(IMainWindowServices& main, platform::LocalClock clock = platform::localNow);
  ~TCalculateProessThread() override;

  // Handler of one queued quote (main thread).
  void Handle(const TQueueNode& node);
  // Recomputes the positions of the quote's contract; when one changed, the
  // changed position rows and the fund table are refreshed. Returns whether
  // a position changed.
  bool Calculate(TQuoteRecord quote);

 protected:
  void Execute() override;

 private:
  IMainWindowServices& main_;
};

}  // namespace fxdesk
