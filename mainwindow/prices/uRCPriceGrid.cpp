/*
 * Fills the price pages with codes, writes incoming quotes into their cells and picks the colours
 * of the price cells. Each page has a code list in Codes that runs parallel to its grid: the code
 * at index i stands in row i + 1, and quotes find their row through it. Contract quotes go through
 * WriteQuoteCells, combination quotes through WriteArbitSides, which also weighs in the quotes of
 * the two legs. The grids themselves serve as the store: leg prices, the exchange's own
 * combination prices and the previously shown prices are read back from cells, so cells must be
 * written before the steps that read them.
 */
#include "mainwindow/prices/uRCPriceGrid.h"

#include <QFontMetrics>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "mainwindow/prices/uLevelPriceFrame.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using platform::ui::StringGrid;

namespace {

// Codes are folded to upper case both when added and when looked up, which makes the lookup blind
// to case while codes_ keeps the original spelling.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = platform::asciiUpper(c);
  return u;
}

std::string Trimmed(const StringGrid& grid, int col, int row) {
  return platform::trimBlanks(grid.cell(col, row));
}

// fxdesk's contract grids: every field in its own column, a contract of
// unknown format priced with at most kUnknownPriceDecimals decimals, its
// average with no more than its traded prices show (the average's own long
// text would be cut at the left of its column).
const TQuoteCells kQuoteCells{kPriceTags, &TRCPriceGrid::FormatPrice, &QuotedDecimals};

}  // namespace

// ------------------------------------------------------------------ TCodeList

void TCodeList::Clear() {
  codes_.clear();
  index_.clear();
}

// The position is taken before the push, so it is the one the new code gets. For a duplicate,
// emplace keeps the first position, yet codes_ still grows, so later codes stay in step with their
// grid rows.
void TCodeList::Add(std::string code) {
  index_.emplace(Upper(code), Count());
  codes_.push_back(std::move(code));
}

int TCodeList::IndexOf(std::string_view code) const {
  const auto it = index_.find(Upper(code));
  return it == index_.end() ? -1 : it->second;
}

// --------------------------------------------------------------- TRCPriceGrid

TRCPriceGrid::TRCPriceGrid(std::function<int(std::string_view)> codeDecimals)
    : codeDecimals_(std::move(codeDecimals)) {}

std::string TRCPriceGrid::FormatPrice(int decimals, double value) {
  if (value == 0) return "-";
  // Every quote formats a score of prices: std::to_chars writes what "%.*f"
  // writes, at a fraction of the cost. A contract not (yet) in the contract
  // list gets the shortest text, but no more than four decimals, so that a
  // computed price such as the average does not run on into a long row of
  // digits its column cuts.
  const int places = decimals >= 0 ? std::min(decimals, 15) : kUnknownPriceDecimals;
  // The largest double has 309 digits before the point; with a sign, the point and 15 decimals
  // that is 326 characters, which fits.
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
  std::string out;
  if (r.ec == std::errc()) {
    out.assign(text, static_cast<std::size_t>(r.ptr - text));
  } else {
    std::snprintf(text, sizeof text, "%.*f", places, value);
    out = text;
  }
  if (decimals >= 0) return out;
  while (out.back() == '0') out.pop_back();
  // The loop above stops at the point, so "3500.0000" has become "3500." here. A tiny negative
  // value such as -0.00001 ends as "-0" and is shown as "0".
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

std::string TRCPriceGrid::FormatAmount(std::int64_t value) {
  return value == 0 ? "-" : std::to_string(value);
}

// The change is tested first, so an unchanged price reads "0.00%" even without a reference price;
// a change without a reference gives "-". A change of 50 on 4000 gives "1.25%".
std::string TRCPriceGrid::FormatChangeRatio(double preSquarePrice, double change) {
  if (change == 0) return "0.00%";
  if (preSquarePrice == 0) return "-";
  const double ratio = change / preSquarePrice * 100;
  if (!std::isfinite(ratio)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%8.2f", ratio);
  return platform::trimBlanks(text) + "%";
}

// Text that is no finite number gives def. This covers the "-" that the formatters write for a
// missing value, so callers choose def according to what a missing value should mean to them.
double TRCPriceGrid::CellNumber(std::string_view text, double def) {
  const std::string t = platform::trimBlanks(text);
  if (t.empty()) return def;
  bool ok = false;
  const double v = QString::fromStdString(t).toDouble(&ok);
  return ok && std::isfinite(v) ? v : def;
}

double TRCPriceGrid::CellNumber(QStringView text, double def) {
  // The same blanks and control characters as trimView, as characters.
  while (!text.isEmpty() && text.front().unicode() <= ' ') text = text.mid(1);
  while (!text.isEmpty() && text.back().unicode() <= ' ') text.chop(1);
  if (text.isEmpty()) return def;
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok && std::isfinite(v) ? v : def;
}

int TRCPriceGrid::CodeDecimals(std::string_view code) const {
  return codeDecimals_ ? codeDecimals_(code) : -1;
}

// The finer leg sets the decimals: legs with 0 and 1 decimals give 1. The result is negative only
// if both legs are unknown.
int TRCPriceGrid::ArbitDecimals(std::string_view firstLeg, std::string_view secondLeg) const {
  return std::max(CodeDecimals(firstLeg), CodeDecimals(secondLeg));
}

int TRCPriceGrid::FindVisibleRow(int page, const StringGrid& grid, std::string_view code) const {
  if (page < 0 || page >= kPricePageCount) return -1;
  return VisibleRowOf(Codes[static_cast<std::size_t>(page)], grid, code);
}

// Gives -1 for an unlisted code and for a row below the view, so such quotes are dropped before
// any cell is formatted. Rows above the view are not filtered out.
int VisibleRowOf(const TCodeList& list, const StringGrid& grid, std::string_view code) {
  const int index = list.IndexOf(code);
  if (index < 0) return -1;
  const int row = index + 1;
  if (row >= grid.firstRowInView() + grid.rowsInView()) return -1;
  return row;
}

// Estimates a contract's decimals from its own quoted prices: 3512.5 and 3512.25 give 2. Zero
// prices are skipped because they stand for no quote. AvgPrice is left out, as it is the computed
// value this result is meant to limit.
int QuotedDecimals(const TQuoteRecord& q) {
  int most = 0;
  for (double v : {q.CurrentPrice, q.PreSquarePrice, q.BuyPrice1, q.SellPrice1, q.OpenPrice, q.HighPrice,
                   q.LowPrice, q.UpLimitPrice, q.DownLimitPrice}) {
    if (v == 0 || !std::isfinite(v)) continue;
    const std::string text = TRCPriceGrid::FormatPrice(-1, v);
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) most = std::max(most, static_cast<int>(text.size() - dot - 1));
  }
  return most;
}

// Goes by column tag rather than position, so the columns may stand in any order. The caller
// passes a valid row; legStore marks a quote stored as the leg of a combination, which changes how
// a few fields are written.
void WriteQuoteCells(StringGrid& grid, int row, const TQuoteRecord& q, int decimals, const TQuoteCells& how,
                     bool legStore) {
  const std::string exch = TrimmedField(q.ExchType);
  const auto price = [&how, decimals](double v) { return how.PriceText(decimals, v); };
  const auto amount = TRCPriceGrid::FormatAmount;
  for (int col = 0; col < grid.colCount(); ++col) {
    const int field = how.Tags.Field(grid.columnTag(col));
    std::string text;
    switch (field) {
      case ptCurrentPrice:
        text = price(q.CurrentPrice);
        break;
      case ptBuyPrice1:
        text = price(q.BuyPrice1);
        break;
      case ptBuyAmount1:
        text = amount(q.BuyAmount1);
        break;
      case ptSellPrice1:
        text = price(q.SellPrice1);
        break;
      case ptSellAmount1:
        text = amount(q.SellAmount1);
        break;
      case ptRealAmount:
        text = amount(q.RealAmount);
        break;
      case ptUnRealAmount:
        text = amount(q.UnRealAmount);
        break;
      case ptDirection:
        // In the leg form the change is written with up to 15 significant digits instead of the
        // contract's decimals, and a change of 0 reads "0" rather than "-".
        if (legStore) {
          char t[64];
          std::snprintf(t, sizeof t, "%.15g", q.Direction);
          text = t;
        } else {
          text = price(q.Direction);
        }
        break;
      case ptDirectionRange:
        text = TRCPriceGrid::FormatChangeRatio(q.PreSquarePrice, q.Direction);
        break;
      case ptHighPrice:
        text = price(q.HighPrice);
        break;
      case ptLowPrice:
        text = price(q.LowPrice);
        break;
      case ptAvgPrice:
        // For exchange F4 the average column shows PreSquarePrice, except in the leg form.
        // Otherwise UnknownAverageDecimals, if set, supplies the decimals when the contract's own
        // are unknown.
        if (!legStore && exch == "F4")
          text = price(q.PreSquarePrice);
        else if (decimals < 0 && how.UnknownAverageDecimals)
          text = how.PriceText(how.UnknownAverageDecimals(q), q.AvgPrice);
        else
          text = price(q.AvgPrice);
        break;
      case ptOpenPrice:
        text = price(q.OpenPrice);
        break;
      case ptPreSquarePrice:
        text = price(q.PreSquarePrice);
        break;
      case ptUpLimitPrice:
        text = price(q.UpLimitPrice);
        break;
      case ptDownLimitPrice:
        text = price(q.DownLimitPrice);
        break;
      case ptPreClosePrice:
        // Skipping the write leaves the cell's earlier text in place; a break would overwrite it
        // with an empty one.
        if (legStore) continue;
        text = price(q.PreClosePrice);
        break;
      case ptExchType:
        text = exch;
        break;
      default:
        // The tags from ptBuyPrice2 up to ptExchType must stay contiguous: four buy levels, then
        // four sell levels, price before amount in each. For k = 11, (11 - 8) / 2 = 1 selects
        // SellLevels[1], and the odd k its amount.
        if (field >= ptBuyPrice2 && field < ptExchType) {
          const int k = field - ptBuyPrice2;  // 0..15
          const TQuoteLevel& level = k < 8 ? q.BuyLevels[k / 2] : q.SellLevels[(k - 8) / 2];
          text = k % 2 == 0 ? price(level.Price) : amount(level.Amount);
          break;
        }
        continue;  // Code, CodeName and tags of no field are not written
    }
    grid.setCell(col, row, text);
  }
}

void TRCPriceGrid::UpdatePriceRow(int page, StringGrid& grid, const TQuoteRecord& q) const {
  // Page 5 is excluded because combination quotes have their own record and are written by
  // UpdateArbitQuote.
  if (page < 0 || page > 4) return;
  const std::string code = TrimmedField(q.ContractCode);
  const int row = FindVisibleRow(page, grid, code);
  if (row < 0) return;
  const int decimals = CodeDecimals(code);
  StringGrid::UpdateBatch batch(grid);
  WriteQuoteCells(grid, row, q, decimals, kQuoteCells);
}

// Kinds 0 to 3 are compared with the row's PreSquarePrice cell, higher kinds with zero. On each
// early return the caller's colour stays as it was.
void TRCPriceGrid::GetPriceCellColor(int page, const StringGrid& grid, int row, int col,
                                     QColor& color) const {
  if (row <= 0 || page < 0 || page > 4) return;
  const int kind = PriceColorKind(grid.columnTag(col));
  if (kind < 0) return;
  const QString& text = grid.cellText(col, row);
  if (text.isEmpty()) return;
  // Called for every price cell of every frame: read as the cell's own
  // characters, without copies.
  const double v = CellNumber(kind == 5 ? QStringView(text).left(4) : QStringView(text));
  double reference = 0;
  if (kind <= 3) {
    const int pre = grid.columnByTag(ptPreSquarePrice);
    reference = CellNumber(QStringView(grid.cellText(pre, row)));
  }
  const TPriceColors& c = Colors[static_cast<std::size_t>(page)][static_cast<std::size_t>(kind)];
  color = v > reference ? c.up : v < reference ? c.down : c.equal;
}

// The number n serves twice, as the index of the page's code list and as the digit of the exchange
// name "F1" to "F4" that the lines are filtered by.
void TRCPriceGrid::LoadExchangeCodes(StringGrid& grid, int n, const std::vector<std::string>& lines) {
  if (n < 1 || n > 4) return;
  FillExchangeRows(grid, Codes[static_cast<std::size_t>(n)], "F" + std::to_string(n), lines, ptCode,
                   ptCodeName);
}

// The first three comma fields of a line are exchange, code and name. Lines of another exchange
// are passed over and the rest keep their order, which becomes the order of the rows.
void FillExchangeRows(StringGrid& grid, TCodeList& list, std::string_view exch,
                      const std::vector<std::string>& lines, int codeTag, int nameTag) {
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string& line : lines) {
    if (TToolKit::GetField(line, 0, ',') != exch) continue;
    kept.emplace_back(platform::trimBlanks(TToolKit::GetField(line, 1, ',')),
                      platform::trimBlanks(TToolKit::GetField(line, 2, ',')));
  }
  FillCodeRows(grid, list, kept, codeTag, nameTag);
}

// Refills the code list and the grid together, which is what keeps index i and row i + 1 in step;
// changing one without the other would send quotes to wrong rows. The row arithmetic presumes a
// single fixed row.
void FillCodeRows(StringGrid& grid, TCodeList& list,
                  const std::vector<std::pair<std::string, std::string>>& rows, int codeTag, int nameTag) {
  list.Clear();
  StringGrid::UpdateBatch batch(grid);
  // Cutting down to one data row before clearing leaves an empty page with one blank row and no
  // old codes when rows is empty.
  grid.setRowCount(grid.fixedRows() + 1);
  grid.clearCells();
  if (rows.empty()) return;
  grid.setRowCount(grid.fixedRows() + static_cast<int>(rows.size()));
  const int codeCol = grid.columnByTag(codeTag);
  const int nameCol = grid.columnByTag(nameTag);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    list.Add(platform::trimBlanks(rows[i].first));
    // Columns other than code and name start as "-", the same text a missing value gets, until a
    // quote arrives.
    for (int col = 0; col < grid.colCount(); ++col)
      grid.setCell(col, row, col == codeCol ? rows[i].first : col == nameCol ? rows[i].second : "-");
  }
  // Codes and names show whole: their columns widen to the longest.
  TRCPriceGrid::ExtendColWidth(grid, codeCol);
  TRCPriceGrid::ExtendColWidth(grid, nameCol);
}

void TRCPriceGrid::LoadExchangeCodes(StringGrid& grid, int n, const std::filesystem::path& file) {
  std::vector<std::string> lines;
  platform::readGbkLines(file, lines);
  LoadExchangeCodes(grid, n, lines);
}

// The active page is kept if it is the contract's exchange page. For a contract of page 2 viewed
// from page 3, the result is ppSelect if the self-select page lists it, otherwise 2.
int PageForContract(int activePage, int exchangePage, bool selfSelectLists) {
  if (activePage == exchangePage) return exchangePage;
  return selfSelectLists ? ppSelect : exchangePage;
}

int TRCPriceGrid::GotoCode(int page, StringGrid& grid, std::string_view code) const {
  if (page < 0 || page >= kPricePageCount) return -1;
  const int index = Codes[static_cast<std::size_t>(page)].IndexOf(code);
  if (index < 0) return -1;
  const int codeCol = grid.columnByName("Code");
  // The lookup ignores case but this comparison does not: with another spelling the index is still
  // returned, though the current row stays where it is.
  if (Trimmed(grid, codeCol, index + 1) == code) {
    grid.setRow(index + 1);
    // Scrolls only when the row is out of view. With topRow 1 and 20 visible rows, row 20 leaves
    // the view alone and row 21 becomes the top row.
    if (index + 1 < grid.topRow() || index + 1 >= grid.topRow() + grid.visibleRowCount())
      grid.setTopRow(index + 1);
  }
  return index;
}

// ------------------------------------------------------------- combinations

std::pair<std::string, std::string> ArbitLegCodes(std::string_view arbitCode) {
  // The first leg follows a blank in the part before "&": "SP m2405&m2409" gives "m2405" and
  // "m2409".
  const std::string firstPart = TToolKit::GetField(arbitCode, 0, '&');
  return {platform::trimBlanks(TToolKit::GetField(firstPart, 1, ' ')),
          platform::trimBlanks(TToolKit::GetField(arbitCode, 1, '&'))};
}

// Reads the legs' best quotes from the cells of the Dalian page, so they are as fresh as the last
// write there. A leg that is not listed keeps its zeroed record, which WriteArbitSides takes as
// not quoted.
std::pair<TLegQuoteRecord, TLegQuoteRecord> TRCPriceGrid::BuildLegQuotes(const StringGrid& dlGrid,
                                                                         std::string_view arbitCode) const {
  std::pair<TLegQuoteRecord, TLegQuoteRecord> legs{};
  const auto [first, second] = ArbitLegCodes(arbitCode);
  const TCodeList& dl = Codes[ppDL];
  const int bp = dlGrid.columnByName("BuyPrice1"), ba = dlGrid.columnByName("BuyAmount1");
  const int sp = dlGrid.columnByName("SellPrice1"), sa = dlGrid.columnByName("SellAmount1");
  auto fill = [&](const std::string& code, TLegQuoteRecord& leg) {
    if (code.empty()) return;
    const int i = dl.IndexOf(code);
    if (i < 0) return;
    platform::writeFixed(leg.Code, sizeof leg.Code, code);
    leg.BidPrice = CellNumber(dlGrid.cell(bp, i + 1));
    leg.BidAmount = static_cast<std::int32_t>(CellNumber(dlGrid.cell(ba, i + 1)));
    leg.AskPrice = CellNumber(dlGrid.cell(sp, i + 1));
    leg.AskAmount = static_cast<std::int32_t>(CellNumber(dlGrid.cell(sa, i + 1)));
  };
  fill(first, legs.first);
  fill(second, legs.second);
  return legs;
}

int TRCPriceGrid::FindArbitRow(std::string_view code, int limit) const {
  const int index = Codes[ppArbit].IndexOf(code);
  return index >= 0 && index + 1 < limit ? index + 1 : -1;
}

// The best bid and ask shown on a combination row: the exchange's own, or
// the better price implied by the legs' best quotes. A side whose legs are not
// both quoted (a leg missing from the Dalian page or without that price)
// implies nothing: its zero would give a price no market offers. An exchange
// side of 0 is no quote at all: the implied price and the legs' amount stand
// alone there instead of the empty side hiding them.
void TRCPriceGrid::WriteArbitSides(StringGrid& grid, int row,
                                   const std::pair<TLegQuoteRecord, TLegQuoteRecord>* legs, double bid,
                                   std::int32_t bidAmount, double ask, std::int32_t askAmount,
                                   int decimals) const {
  double shownBid = bid, shownAsk = ask;
  std::int32_t shownBidAmount = bidAmount, shownAskAmount = askAmount;
  if (legs) {
    const TLegQuoteRecord& a = legs->first;
    const TLegQuoteRecord& b = legs->second;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    if (a.BidPrice != 0 && b.AskPrice != 0) {
      // An infinitely bad price stands in for the missing exchange side, so any implied price
      // beats it. A plain 0 would win over a negative implied bid, and spreads can be negative.
      const double own = bid == 0 ? -kNone : bid;
      shownBid = TBusinessToolKit::SpreadBidPrice(a, b, own);
      shownBidAmount = TBusinessToolKit::SpreadBidAmount(a, b, own, bidAmount);
    }
    if (a.AskPrice != 0 && b.BidPrice != 0) {
      const double own = ask == 0 ? kNone : ask;
      shownAsk = TBusinessToolKit::SpreadAskPrice(a, b, own);
      shownAskAmount = TBusinessToolKit::SpreadAskAmount(a, b, own, askAmount);
    }
  }
  // The old text must move to the "last" column before the new one overwrites it, because
  // GetArbitCellColor compares the two. A grid without the column is skipped.
  const auto keep = [&](int tag, int lastTag, const std::string& text) {
    const int col = grid.columnByTag(tag);
    if (col < 0) return;
    grid.setCell(grid.columnByTag(lastTag), row, grid.cell(col, row));
    grid.setCell(col, row, text);
  };
  keep(atBuyPrice, atBuyPriceLast, FormatPrice(decimals, shownBid));
  keep(atBuyAmount, atBuyAmountLast, FormatAmount(shownBidAmount));
  keep(atSellPrice, atSellPriceLast, FormatPrice(decimals, shownAsk));
  keep(atSellAmount, atSellAmountLast, FormatAmount(shownAskAmount));
}

// Handles the exchange's own quote of a combination. Rows that are unlisted or below the view are
// dropped; for Dalian the legs are fetched as well, so the displayed sides may be better than
// those in q.
void TRCPriceGrid::UpdateArbitQuote(StringGrid& arbitGrid, const StringGrid& dlGrid,
                                    const TArbitQuoteRecord& q) const {
  const std::string code = TrimmedField(q.ArbitCode);
  const int row = FindArbitRow(code, arbitGrid.firstRowInView() + arbitGrid.rowsInView());
  if (row < 0) return;
  const auto [first, second] = ArbitLegCodes(code);
  const int decimals = ArbitDecimals(first, second);
  const std::string exch = TrimmedField(q.ExchType);
  // The exchange is accepted in both spellings, "F2" and "2". For other exchanges a null legs
  // pointer makes WriteArbitSides show the quote unchanged.
  const bool dalian = exch == "F2" || exch == "2";
  std::pair<TLegQuoteRecord, TLegQuoteRecord> legs{};
  if (dalian) legs = BuildLegQuotes(dlGrid, code);
  StringGrid::UpdateBatch batch(arbitGrid);
  const int kindCol = arbitGrid.columnByTag(atArbiType);
  // The kind is filled in once, while the cell still holds the "-" placeholder.
  if (kindCol >= 0 && Trimmed(arbitGrid, kindCol, row) == "-")
    arbitGrid.setCell(kindCol, row, TBusinessToolKit::ArbitrageKindText(q.ArbiType, code));
  WriteArbitSides(arbitGrid, row, dalian ? &legs : nullptr, q.BuyPrice, q.BuyAmount, q.SellPrice,
                  q.SellAmount, decimals);
  // The columns tagged "Clear" receive the exchange's sides without any implied price.
  // UpdateArbitLegs reads them back when a leg moves; starting from the displayed price instead
  // would keep an old implied price alive after the legs had left it.
  const auto set = [&](int tag, const std::string& text) {
    if (const int col = arbitGrid.columnByTag(tag); col >= 0) arbitGrid.setCell(col, row, text);
  };
  set(atTotalBuyAmount, FormatAmount(q.TotalBuyAmount));
  set(atTotalSellAmount, FormatAmount(q.TotalSellAmount));
  set(atHighPrice, FormatPrice(decimals, q.HighPrice));
  set(atLowPrice, FormatPrice(decimals, q.LowPrice));
  set(atUpLimitPrice, FormatPrice(decimals, q.UpLimitPrice));
  set(atDownLimitPrice, FormatPrice(decimals, q.DownLimitPrice));
  set(atBuyPriceClear, FormatPrice(decimals, q.BuyPrice));
  set(atBuyAmountClear, FormatAmount(q.BuyAmount));
  set(atSellPriceClear, FormatPrice(decimals, q.SellPrice));
  set(atSellAmountClear, FormatAmount(q.SellAmount));
}

// Handles a new quote of a Dalian contract: stores it on the Dalian page, then recomputes the
// combinations in view that have it as a leg.
void TRCPriceGrid::UpdateArbitLegs(StringGrid& arbitGrid, StringGrid& dlGrid, TFrameLevelPrice* frame,
                                   const TQuoteRecord& q) const {
  const std::string code = TrimmedField(q.ContractCode);
  const int index = Codes[ppDL].IndexOf(code);
  if (index < 0) return;
  // This must come first, since BuildLegQuotes below reads these cells. The row is taken from the
  // index without a view check, because a leg is needed even when its own row is scrolled away.
  WriteQuoteCells(dlGrid, index + 1, q, CodeDecimals(code), kQuoteCells, true);

  const int firstCol = arbitGrid.columnByTag(atFirstCode), secondCol = arbitGrid.columnByTag(atSecondCode);
  const int exchCol = arbitGrid.columnByTag(atExchType), codeCol = arbitGrid.columnByTag(atCode);
  const int top = arbitGrid.topRow();
  // The range includes one row beyond the fully visible ones, for a row cut off at the bottom, and
  // is held to the last row of the grid.
  const int last = std::min(top + arbitGrid.visibleRowCount(), arbitGrid.rowCount() - 1);
  StringGrid::UpdateBatch batch(arbitGrid);
  for (int r = top; r <= last; ++r) {
    if (Trimmed(arbitGrid, exchCol, r) != "F2") continue;
    if (!platform::equalsNoCase(Trimmed(arbitGrid, firstCol, r), code) &&
        !platform::equalsNoCase(Trimmed(arbitGrid, secondCol, r), code))
      continue;
    const std::string arbitCode = Trimmed(arbitGrid, codeCol, r);
    const auto legs = BuildLegQuotes(dlGrid, arbitCode);
    const auto [first, second] = ArbitLegCodes(arbitCode);
    const auto clear = [&](int tag) { return CellNumber(arbitGrid.cell(arbitGrid.columnByTag(tag), r)); };
    WriteArbitSides(arbitGrid, r, &legs, clear(atBuyPriceClear),
                    static_cast<std::int32_t>(clear(atBuyAmountClear)), clear(atSellPriceClear),
                    static_cast<std::int32_t>(clear(atSellAmountClear)), ArbitDecimals(first, second));
    // A frame narrower than one pixel counts as hidden. The texts are read after WriteArbitSides,
    // so the frame gets the same sides as the grid.
    if (frame && frame->width() >= 1) {
      const auto text = [&](int tag) { return arbitGrid.cell(arbitGrid.columnByTag(tag), r); };
      frame->ShowArbitLegQuote(arbitCode, text(atSellPrice), text(atSellAmount), text(atBuyPrice),
                               text(atBuyAmount));
    }
  }
}

// Colours the two price cells by their move since the previous write. An equal price takes the up
// colour; there is no separate one for no change.
void TRCPriceGrid::GetArbitCellColor(const StringGrid& grid, int row, int col, QColor& color) const {
  if (row <= 0) return;
  const int tag = grid.columnTag(col);
  if (tag != atBuyPrice && tag != atSellPrice) return;
  const int lastCol = grid.columnByTag(tag == atBuyPrice ? atBuyPriceLast : atSellPriceLast);
  // Spread prices may be negative, so a missing price is read as a value far below them: going
  // from "-" to -25 counts as up, and from -25 to "-" as down.
  constexpr double kNone = -1000000;
  const double v = CellNumber(grid.cellText(col, row).toStdString(), kNone);
  const double ref = CellNumber(grid.cellText(lastCol, row).toStdString(), kNone);
  const TPriceColors& c = tag == atBuyPrice ? ArbitBuyColors : ArbitSellColors;
  color = v >= ref ? c.up : c.down;
}

// Widens a column to its longest text and never narrows it. A width of 0 means a hidden column,
// which must stay hidden.
void TRCPriceGrid::ExtendColWidth(StringGrid& grid, int col) {
  if (col < 0 || col >= grid.colCount() || grid.colWidth(col) == 0) return;
  const QFontMetrics cells(grid.columnFont(col));
  const QFontMetrics header(grid.columnHeaderFont(col));
  int wanted = 0;
  for (int row = 0; row < grid.fixedRows() && row < grid.rowCount(); ++row)
    wanted =
        std::max(wanted, header.horizontalAdvance(QString::fromStdString(grid.columnCaption(col)).trimmed()));
  // A column of codes holds few texts over many rows: each is measured once
  // (a measure lays the text out, a few microseconds a row of a long list).
  QSet<QString> measured;
  for (int row = grid.fixedRows(); row < grid.rowCount(); ++row) {
    const QString text = grid.cellText(col, row).trimmed();
    if (measured.contains(text)) continue;
    measured.insert(text);
    wanted = std::max(wanted, cells.horizontalAdvance(text));
  }
  // Ten pixels are added as margin: a longest text of 62 asks for 72, so a column of 60 grows to
  // 72 and one of 80 stays.
  wanted += 10;
  if (grid.colWidth(col) < wanted) grid.setColWidth(col, wanted);
}

}  // namespace fxdesk
