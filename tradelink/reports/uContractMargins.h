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

// The paging of the margin answer by the last row's position: whether a page
// brings nothing new, and what follows a page. Both editions' margin
// handlers keep one.
class TMarginPaging {
 public:
  enum class TStep : std::uint8_t {
    Next,    // ask for the page after the position
    End,     // the page was the last one
    TooMany  // the page limit is reached
  };
  // A full page that ends where the previous one ended: the peer ignores the
  // paging key.
  bool Repeats(std::int32_t rows, const std::string& lastPosition) const;
  // Counts the page and says what follows it.
  TStep Advance(std::int32_t rows, const std::string& lastPosition);
  void Reset();
  int Pages() const { return pages_; }

 private:
  int pages_ = 0;
  std::string lastPosition_;
};

// TProcessRecvData.ContractMarginsAnswer with its paging state; the main
// window keeps one.
class TContractMarginsPager {
 public:
  // Adds the page's contracts to the contract list and asks for the next
  // page (QueryBailInfo with the last row's position) or ends the paging
  // (QueryBailInfo "e"). An error answer shows its text and, unless the margin
  // dialog asked, lets the log-in steps go on without the list.
  void Answer(IMainWindowServices& main, TBizUnpacker& reader, std::int32_t errorNo);
  // Forgets the paging in progress (a new query from the first page).
  void Reset() { paging_.Reset(); }
  int Pages() const { return paging_.Pages(); }

 private:
  void End(IMainWindowServices& main);
  TMarginPaging paging_;
};

}  // namespace fxdesk
