#pragma once
// The painter of the six price grids: which code sits in which row of each
// grid, the texts of a pushed quote written into its row, the font colours of
// the price cells, the exchange pages filled from the contract list, the
// combination page merged with its Dalian legs, and the style files.

#include <QColor>
#include <QStringView>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mainwindow/prices/uPriceColumns.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uQuoteRecords.h"

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TFrameLevelPrice;

// A code list whose look-ups ignore letter case; entry i belongs to grid row
// i + 1.
class TCodeList {
 public:
  void Clear();
  void Add(std::string code);
  int IndexOf(std::string_view code) const;
  int Count() const { return static_cast<int>(codes_.size()); }
  const std::string& operator[](int i) const { return codes_[static_cast<std::size_t>(i)]; }
  const std::vector<std::string>& Codes() const { return codes_; }

 private:
  std::vector<std::string> codes_;
  std::unordered_map<std::string, int> index_;  // upper-case code -> first index
};

struct TPriceColors {
  QColor up{Qt::red};
  QColor down{Qt::green};
  QColor equal{Qt::white};
};

// The price page a contract typed into the entry is shown on: its
// exchange's page (1 to 4) when that page shows, else the self-selected page
// when it lists the contract, else its exchange's page.
int PageForContract(int activePage, int exchangePage, bool selfSelectLists);

class TRCPriceGrid {
 public:
  // codeDecimals: the decimals of a contract's prices, -1 when the contract
  // is not in the contract list (TfrmMain.GetPriceDecimals).
  explicit TRCPriceGrid(std::function<int(std::string_view)> codeDecimals = {});

  std::array<TCodeList, kPricePageCount> Codes;
  // Up, down and equal colour per contract grid (page 0 to 4) and kind.
  std::array<std::array<TPriceColors, 6>, 5> Colors;
  // The combination grid: BuyPrice and SellPrice up / down.
  TPriceColors ArbitBuyColors, ArbitSellColors;

  // Text makers. FormatPrice with decimals -1 (the contract's step not
  // known) writes at most kUnknownPriceDecimals decimals, trailing zeros cut.
  static constexpr int kUnknownPriceDecimals = 4;
  static std::string FormatPrice(int decimals, double value);
  static std::string FormatAmount(std::int64_t value);
  static std::string FormatChangeRatio(double preSquarePrice, double change);
  // The number in a cell text; def when the text is not a number.
  static double CellNumber(std::string_view text, double def = 0.0);
  static double CellNumber(QStringView text, double def = 0.0);

  int CodeDecimals(std::string_view code) const;
  // Decimals of a combination: the larger of its legs' (-1 when neither leg
  // is known).
  int ArbitDecimals(std::string_view firstLeg, std::string_view secondLeg) const;

  // Contract grids (page 0 to 4).
  void UpdatePriceRow(int page, platform::ui::StringGrid& grid, const TQuoteRecord& q) const;
  void GetPriceCellColor(int page, const platform::ui::StringGrid& grid, int row, int col,
                         QColor& color) const;
  // Exchange page n (1 to 4) from the lines of the contract list file
  // ("F<n>,code,name,..."); other n do nothing.
  void LoadExchangeCodes(platform::ui::StringGrid& grid, int n, const std::vector<std::string>& lines);
  void LoadExchangeCodes(platform::ui::StringGrid& grid, int n, const std::filesystem::path& file);
  int GotoCode(int page, platform::ui::StringGrid& grid, std::string_view code) const;
  int FindVisibleRow(int page, const platform::ui::StringGrid& grid, std::string_view code) const;

  // The combination grid.
  std::pair<TLegQuoteRecord, TLegQuoteRecord> BuildLegQuotes(const platform::ui::StringGrid& dlGrid,
                                                             std::string_view arbitCode) const;
  int FindArbitRow(std::string_view code, int limit) const;
  void UpdateArbitQuote(platform::ui::StringGrid& arbitGrid, const platform::ui::StringGrid& dlGrid,
                        const TArbitQuoteRecord& q) const;
  void UpdateArbitLegs(platform::ui::StringGrid& arbitGrid, platform::ui::StringGrid& dlGrid,
                       TFrameLevelPrice* frame, const TQuoteRecord& q) const;
  void GetArbitCellColor(const platform::ui::StringGrid& grid, int row, int col, QColor& color) const;

  // Style files. Load: false with error (naming the file) when a colour
  // text cannot be read; the grid stays usable and keeps what was applied.
  // A missing file does nothing and succeeds.
  bool LoadPriceGridStyle(int page, platform::ui::StringGrid& grid, const std::filesystem::path& file,
                          std::string* error = nullptr);
  static void SavePriceGridStyle(const platform::ui::StringGrid& grid, const std::filesystem::path& file);
  // Widens a column to its widest trimmed text plus 10 pixels; never narrows
  // and leaves hidden columns alone.
  static void ExtendColWidth(platform::ui::StringGrid& grid, int col);

 private:
  void WriteArbitSides(platform::ui::StringGrid& grid, int row,
                       const std::pair<TLegQuoteRecord, TLegQuoteRecord>* legs, double bid,
                       std::int32_t bidAmount, double ask, std::int32_t askAmount, int decimals) const;
  std::function<int(std::string_view)> codeDecimals_;
};

// How an edition writes a pushed quote into its contract grids: its tags of
// the quote fields, and its text of a price with the contract's decimals (-1
// when the contract's format is not known).
struct TQuoteCells {
  const TPriceTagMap& Tags;
  std::string (*PriceText)(int decimals, double value);
  // The decimals of the computed average while the contract's format is not
  // known; null: the average takes the decimals of the other prices.
  int (*UnknownAverageDecimals)(const TQuoteRecord& q) = nullptr;
};
// The most decimals the quote's own prices show (at most
// TRCPriceGrid::kUnknownPriceDecimals): a computed price takes no more.
int QuotedDecimals(const TQuoteRecord& q);
// The quote's texts into row of grid, each column by the field its tag
// names; Code, CodeName and tags of no field are left alone. Exchange "F4"
// shows the previous settlement as 均价. legStore: the row keeps a spread
// leg's quote for the combination page: the change as a plain number, 均价
// as sent, 昨收盘 left alone.
void WriteQuoteCells(platform::ui::StringGrid& grid, int row, const TQuoteRecord& q, int decimals,
                     const TQuoteCells& how, bool legStore = false);

// A price page of contracts: the rows of the contracts of exchange exch
// ("F1" … "F4") in the contract list's lines ("exch,code,name,..."), in file
// order: the code list rebuilt, each row showing code and name and "-" in
// every other column; one empty row when the exchange has none.
void FillExchangeRows(platform::ui::StringGrid& grid, TCodeList& list, std::string_view exch,
                      const std::vector<std::string>& lines, int codeTag, int nameTag);
// A price page of the given contracts (code and name), in order: the code
// list rebuilt with the trimmed codes, each row showing code and name and "-"
// in every other column, the code and name columns widened to show them
// whole; one empty row when there is none.
void FillCodeRows(platform::ui::StringGrid& grid, TCodeList& list,
                  const std::vector<std::pair<std::string, std::string>>& rows, int codeTag, int nameTag);
// The row of a listed code while the trader sees at least a part of it or
// it lies above (rows scrolled out above count); -1 below the bottom edge.
int VisibleRowOf(const TCodeList& list, const platform::ui::StringGrid& grid, std::string_view code);

// A fixed-width text field of a quote record, trimmed.
template <std::size_t N>
std::string TrimmedField(const char (&field)[N]) {
  return platform::trimBlanks(platform::readFixed(field, N));
}

// Leg codes of a combination code: the first is field 1 of the blank-split
// part before the first "&" (empty when that part has no blank), the second
// field 1 of the "&"-split code.
std::pair<std::string, std::string> ArbitLegCodes(std::string_view arbitCode);

}  // namespace fxdesk
