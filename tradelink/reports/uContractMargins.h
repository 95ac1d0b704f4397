#pragma once
// The contract list from the pages of the contract-margins answer (1510), and
// position rows of the positions answer (634102).
//
// Paging is bounded: a page whose last position is the one the previous page
// ended with (a peer that ignores the paging key) or a page beyond the page
// limit ends the paging with a red status line instead of asking forever.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uContractRecords.h"

namespace fxdesk {

class IMainWindowServices;

inline constexpr std::string_view kMarginQueryFailText = "『查询合约保证金信息』失败：";
inline constexpr std::string_view kPagingStuckText = "翻页位置未前进，已停止翻页";
inline constexpr std::string_view kPagingLimitText = "页数超出上限，已停止翻页";
// A margin page of this many rows or more asks for the next one.
inline constexpr std::int32_t kMarginPageRows = 200;
inline constexpr int kMaxMarginPages = 100;  // 20,000 contracts

// The contract record of one margin-answer row (texts trimmed).
TContractInfo ContractInfoFromRow(TBizUnpacker& reader);
// The position record of one positions-answer row.
std::unique_ptr<THoldsinfo> HoldsInfoFromRow(TBizUnpacker& reader);

// The main window as the margin answer reaches it; each edition lends its
// own.
class IMarginWindow {
 public:
  virtual ~IMarginWindow() = default;
  // One contract row of the answer (never the blank row of an empty answer).
  virtual void AddContract(TBizUnpacker& row) = 0;
  // TfrmMain.QueryBailInfo: the next page, or "e" at the end of the paging.
  virtual void QueryBailInfo(std::string_view positionStr) = 0;
  // The margin window asked for the query, not the log-in steps.
  virtual bool BailQueryByDialog() const = 0;
  // The text on the status line in red, and also in the application log when
  // asked.
  virtual void ShowError(std::string_view text, bool log) = 0;
  // A failed query of the log-in steps: WM_NEXT_STEP to the main window and
  // WM_STEP_PROGRESS (-1, 1510) to the wait window.
  virtual void StepFailed() = 0;
};

// TProcessRecvData.ContractMarginsAnswer with its paging state; the main
// window keeps one.
class TContractMarginsPager {
 public:
  // Adds the page's contracts and asks for the next page (QueryBailInfo with
  // the last row's position) or ends the paging (QueryBailInfo "e"). An
  // error answer shows its text and, unless the margin dialog asked, lets the
  // log-in steps go on without the list.
  void Answer(IMarginWindow& window, TBizUnpacker& reader, std::int32_t errorNo);
  // The same for fxdesk's main window: contracts into its contract list.
  void Answer(IMainWindowServices& main, TBizUnpacker& reader, std::int32_t errorNo);
  // Forgets the paging in progress (a new query from the first page).
  void Reset();
  int Pages() const { return pages_; }

 private:
  void End(IMarginWindow& window);
  int pages_ = 0;
  std::string lastPosition_;
};

}  // namespace fxdesk
