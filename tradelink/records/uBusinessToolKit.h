#pragma once
// TBusinessToolKit: stateless class operations that turn the back end's codes
// into the texts the grids, messages and logs show (and some back), name the
// kind of a combination contract, compute the implied best quotes of a
// two-leg spread, and keep the day's pre-orders in PreEntrust.xml.
// Texts are UTF-8 in memory. The request helpers shared by every deliverable
// (RandomDigits, EncodeCheckField) come from the shared toolkit it extends.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uPreEntrustStore.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

class TBusinessToolKit : public ::TBusinessToolKit {
 public:
  TBusinessToolKit() = delete;

  // Code to text.
  static std::string ExchangeName(std::string_view exchType);
  static std::string BuySellText(std::string_view entrustBs);
  static std::string BuySellShortText(std::string_view entrustBs);
  static std::string OpenCloseText(std::string_view futuresDirection);
  static std::string OpenCloseShortText(std::string_view futuresDirection);
  static std::string HedgeText(std::string_view hedgeType);
  static std::string EntrustSourceText(std::int32_t entrustSource);
  static std::string OrderStatusText(std::string_view entrustStatus);
  static std::string EntrustStatusName(char status, std::string_view codeSet);
  static std::string FunctionName(std::int32_t functionNo);

  // Text to code.
  static std::string BuySellToCode(std::string_view text);
  static std::string OpenCloseToCode(std::string_view text);
  static std::string HedgeToCode(std::string_view text);

  // Contracts, combinations and grids.
  static std::string ProductPrefix(std::string_view contractCode);
  static std::string ArbitrageKindText(char kind, std::string_view arbitCode);
  // Index of a grid by its component name; 255 for any other name.
  static std::uint8_t GridIndexByName(std::string_view gridName);

  // Implied best quotes of a spread from its two legs and the exchange's own
  // quote of the combination. Comparisons are exact on doubles.
  static double SpreadBidPrice(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB, double exchangeBid);
  static std::int32_t SpreadBidAmount(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB,
                                      double exchangeBid, std::int32_t exchangeBidAmount);
  static double SpreadAskPrice(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB, double exchangeAsk);
  static std::int32_t SpreadAskAmount(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB,
                                      double exchangeAsk, std::int32_t exchangeAskAmount);

  // Pre-order store (PreEntrust.xml in the account folder, GBK on disk; see
  // uPreEntrustStore.h for a damaged file).

  // Appends one pre-order; the new item's id in decimal, or "" when nothing
  // was added. `time` is "HH:MM:SS".
  static std::string AddPreEntrust(const std::filesystem::path& file, const TEntrustRecord& record,
                                   std::string_view time, std::string* error = nullptr);
  // Fills the record from the item with that id (the latest one when ids
  // repeat); false when there is no such item or the file cannot be read.
  static bool ReadPreEntrust(const std::filesystem::path& file, std::string_view id, TEntrustRecord& record,
                             std::string* error = nullptr);
  // Lists the items newest first, one row "id;code;bs;kp;price;amount;hedge;
  // time;status;" each, keeping those whose ",status," occurs in a non-empty
  // filter. First deletes a file last written before today. False when there
  // is no file (the list is then untouched) or the file is damaged (the list
  // is then empty and `error` says why).
  static bool ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                              std::string_view filter, std::string* error = nullptr);
  // The same with the moment that decides "today" given (local time).
  static bool ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                              std::string_view filter, std::time_t now, std::string* error);
  // Sets one item's status; true when the item was found and the file saved.
  static bool UpdatePreEntrust(const std::filesystem::path& file, std::string_view id, std::int32_t status,
                               std::string* error = nullptr);
};

}  // namespace fxdesk
