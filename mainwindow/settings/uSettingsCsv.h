#pragma once
// The two small CSV files of the account folder the main window reads:
// QuickEntrustSet.csv (per-contract defaults of the one-click orders, written
// by the order-entry settings dialog) and DefaultAmount.csv (price-link rows,
// written by the price-link dialog). Both are GBK text, one row a line, each
// field followed by ",", no header line.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fxdesk {

inline constexpr char kQuickEntrustSetFile[] = "QuickEntrustSet.csv";
inline constexpr char kDefaultAmountFile[] = "DefaultAmount.csv";

// One line of QuickEntrustSet.csv.
struct TQuickEntrustSet {
  std::string ContractCode;  // at most 7 characters
  std::int16_t BuyAmount = 1;
  std::int16_t SellAmount = 1;
  double OverBuy = 0;   // price offset of a buy
  double OverSell = 0;  // price offset of a sell
};

// Field 0 cut to 7 characters; fields 1 and 2 as integers (1 when not a
// 16-bit integer), fields 3 and 4 as numbers (0 when not a number).
TQuickEntrustSet ParseQuickEntrustSetLine(std::string_view line);

// FQuickEntrustSets: sets is replaced by the file's rows (blank lines
// skipped); a missing file gives no rows. Returns the error text when the file
// exists but cannot be read (no rows then), empty otherwise.
std::string ReadQuickEntrustSets(const std::filesystem::path& file, std::vector<TQuickEntrustSet>& sets);

// The five cells of a row of the settings dialog, written as they stand.
using TQuickEntrustCells = std::array<std::string, 5>;
// Replaces the file with one line per row; no rows deletes the file. A cell
// holding "," or a line break, or text without a GBK form, is refused and the
// file left as it was. Returns the error text, empty on success.
std::string WriteQuickEntrustSets(const std::filesystem::path& file,
                                  const std::vector<TQuickEntrustCells>& rows);

// FPriceLinkList: the lines of DefaultAmount.csv. When the file is missing,
// lines keeps what it held; when it cannot be read, too, and the error text is
// returned.
std::string ReadDefaultAmountLines(const std::filesystem::path& file, std::vector<std::string>& lines);
// Replaces the file with the lines; a line holding a line break, or text
// without a GBK form, is refused and the file left as it was.
std::string WriteDefaultAmountLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace fxdesk
