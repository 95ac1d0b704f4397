#pragma once
// The report thread (TRealBackProcessThread) shows, logs and applies every
// pushed order and fill report; the position-update thread
// (TUpdateProessThread) rebuilds the position list after every fill. Both are
// queue threads whose handlers run on the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tradelink/records/uReportRecords.h"
#include "tradelink/threads/uCommThread.h"

namespace fxdesk {

class IMainWindowServices;
class TFollowUpEngine;

// Status texts of the position rebuild.
inline constexpr std::string_view kHoldsRefreshedText = "『查持仓』返回成功！";
inline constexpr std::string_view kHoldsFailedText = "『查持仓』失败：";

class TUpdateProessThread : public TBaseProessThread {
 public:
  // Rebuilds FHoldList page by page (TFuturesR4Comm::LoadHoldsList); false,
  // with the reason, when a page could not be read (the list then holds the
  // rows read before it).
  using HoldsLoader = std::function<bool(std::string& error)>;

  TUpdateProessThread(IMainWindowServices& main, HoldsLoader loader,
                      platform::LocalClock clock = platform::localNow);
  ~TUpdateProessThread() override;

  void SetLoader(HoldsLoader loader) { loader_ = std::move(loader); }

  // Main thread: rebuilds the positions at once and says so on the status
  // line (success in black, a failed page in red).
  void RefreshHolds() { Rebuild(true); }
  // The rebuild; a failure is always shown and logged, a success only when
  // asked for. Returns whether every page was read.
  bool Rebuild(bool reportSuccess);
  // Handler of one queued fill (main thread). Fills that wait behind it are
  // covered by the rebuild of the last of them.
  void Handle(const TQueueNode& node);

 protected:
  void Execute() override;

 private:
  IMainWindowServices& main_;
  HoldsLoader loader_;
};

// The order statuses an order report reads as cancelled: "3" 已报待撤, "4"
// 部成待撤, "5" 部撤, "6" 已撤.
inline constexpr std::string_view kCancelReportStatuses = "3456";

class TRealBackProcessThread : public TBaseProessThread {
 public:
  TRealBackProcessThread(IMainWindowServices& main, TFollowUpEngine& followUps,
                         std::function<void()> refreshHolds, platform::LocalClock clock = platform::localNow);
  ~TRealBackProcessThread() override;

  bool PushReport(const void* data, std::size_t length, std::uint8_t kind) {
    return PushKind(data, length, kind);
  }

  // The hint and order-log texts of a report; stamp is "HH:MM:SS ZZZ ->".
  // An order report says "撤单成功" for kCancelReportStatuses.
  static std::string OrderReportText(const TEntrustReportRecord& record, std::string_view stamp);
  static std::string FillReportText(const TBusinessReportRecord& record, std::string_view stamp);

  // Handler of one queued report (main thread).
  void Handle(const TQueueNode& node);
  void HandleEntrustReport(const TEntrustReportRecord& record, std::string_view stamp);
  void HandleBusinessReport(const TBusinessReportRecord& record, std::string_view stamp);

 protected:
  void Execute() override;

 private:
  IMainWindowServices& main_;
  TFollowUpEngine& followUps_;
  std::function<void()> refreshHolds_;
};

}  // namespace fxdesk
