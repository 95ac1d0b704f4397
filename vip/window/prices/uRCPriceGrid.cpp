// Differs from fxdesk's: five pages, no combinations, no price without a format, its own colour rule.
#include "vip/window/prices/uRCPriceGrid.h"

#include "mainwindow/tables/uTradeTables.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"

namespace vip {

using fxdesk::TrimmedField;
using platform::ui::StringGrid;

namespace {

using Base = fxdesk::TRCPriceGrid;

// Puts quotes and contract lists into the price grids and chooses the text colours. A quote finds
// its row through the page's code list, gets its decimals from priceDecimals_ and is written
// through kQuoteCells with this edition's tags. Colours are worked out from the cell texts when
// asked for, so they follow what the grid shows. Codes and grid rows must be filled together,
// because a code's index plus one is its row.
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

// This edition's tags; a contract without a price format shows no price.
const fxdesk::TQuoteCells kQuoteCells{kPriceTags, &TRCPriceGrid::PriceText};

}  // namespace

TRCPriceGrid::TRCPriceGrid(std::function<int(std::string_view)> priceDecimals)
    : priceDecimals_(std::move(priceDecimals)) {}

// Only stores the colours; nothing here repaints the grids. They also serve the two limit columns.
void TRCPriceGrid::SetPriceColors(const QColor& rising, const QColor& falling) {
  rising_ = rising;
  falling_ = falling;
}

// Static, so that kQuoteCells can hold it as a plain function pointer. Zero is tested before the
// format and gives "-" in either case.
std::string TRCPriceGrid::PriceText(int decimals, double value) {
  if (value == 0) return "-";
  return decimals < 0 ? std::string() : Base::FormatPrice(decimals, value);
}

std::string TRCPriceGrid::AmountText(std::int64_t value) { return Base::FormatAmount(value); }

std::string TRCPriceGrid::ChangePercentText(double change, double preSquarePrice) {
  // The base function takes the settlement price first, the reverse of the order here.
  return Base::FormatChangeRatio(preSquarePrice, change);
}

int TRCPriceGrid::PriceDecimals(std::string_view code) const {
  // Without a lookup function each code counts as having no price format, so its prices other than
  // zero come out empty.
  return priceDecimals_ ? priceDecimals_(code) : -1;
}

int TRCPriceGrid::RowOfCode(int page, const StringGrid& grid, std::string_view code) const {
  if (page < 0 || page >= kPricePages) return -1;
  return fxdesk::VisibleRowOf(Codes[static_cast<std::size_t>(page)], grid, code);
}

void TRCPriceGrid::UpdatePriceRow(int page, StringGrid& grid, const TQuoteRecord& q) const {
  const std::string code = TrimmedField(q.ContractCode);
  const int row = RowOfCode(page, grid, code);
  // A contract that has no row to update is skipped before its decimals are looked up.
  if (row < 0) return;
  const int decimals = PriceDecimals(code);
  StringGrid::UpdateBatch batch(grid);
  fxdesk::WriteQuoteCells(grid, row, q, decimals, kQuoteCells);
}

void TRCPriceGrid::LoadExchangeCodes(StringGrid& grid, int page, const std::vector<std::string>& lines) {
  // The self-selected page is refused, as its rows do not come from the contract file. The others
  // are picked by a key made from the page number, "F2" for page 2.
  if (page < ppZZ || page > ppZJ) return;
  fxdesk::FillExchangeRows(grid, Codes[static_cast<std::size_t>(page)], "F" + std::to_string(page), lines,
                           ptCode, ptCodeName);
}

void TRCPriceGrid::LoadExchangeCodes(StringGrid& grid, int page, const std::filesystem::path& file) {
  std::vector<std::string> lines;
  platform::readGbkLines(file, lines);
  LoadExchangeCodes(grid, page, lines);
}

void TRCPriceGrid::GotoCode(int page, StringGrid& grid, std::string_view code) const {
  if (page < 0 || page >= kPricePages) return;
  const int index = Codes[static_cast<std::size_t>(page)].IndexOf(code);
  if (index < 0) return;
  const int codeCol = grid.columnByName("Code");
  // Selects the row only if the grid really shows the code there; if list and grid disagree, the
  // selection stays and the caller has to check it.
  if (grid.cell(codeCol, index + 1) == code) grid.setRow(index + 1);
}

void TRCPriceGrid::GetPriceCellColor(const StringGrid& grid, int row, int col, QColor& color) const {
  if (row <= 0) return;
  const int tag = grid.columnTag(col);
  const auto compare = [&](double v, double reference) {
    color = v > reference ? rising_ : v < reference ? falling_ : kWhite;
  };
  switch (tag) {
    case ptCurrentPrice:
    case ptBuyPrice1:
    case ptSellPrice1:
    case ptHighPrice:
    case ptLowPrice:
    case ptAvgPrice: {
      const QString& text = grid.cellText(col, row);
      // An empty text is a price without a format; the cell keeps the colour passed in.
      if (text.isEmpty()) return;
      if (text == QLatin1String("-")) {
        color = kYellow;
        return;
      }
      // The reference is the settlement price of the same row, so each contract is measured
      // against its own.
      const int pre = grid.columnByTag(ptPreSquarePrice);
      compare(Base::CellNumber(text.toStdString()), Base::CellNumber(grid.cellText(pre, row).toStdString()));
      return;
    }
    case ptDirection:
    case ptDirectionRange: {
      const QString& text = grid.cellText(col, row);
      if (text == QLatin1String("-")) {
        color = kYellow;
        return;
      }
      // A change shown as a percentage is falling whenever it is below zero,
      // also when it rounds to "-0.00%".
      const std::string t = platform::trimBlanks(text.toStdString());
      if (tag == ptDirectionRange) {
        // The sign is read from the text because "-0.00" as a number equals 0 and would turn
        // white.
        if (!t.empty() && t.front() == '-') {
          color = falling_;
          return;
        }
        // Cuts the percent sign off first: "1.25%" becomes 1.25 and takes the rising colour.
        // Without a sign the whole text is read.
        compare(Base::CellNumber(t.substr(0, t.find('%'))), 0);
        return;
      }
      compare(Base::CellNumber(t), 0);
      return;
    }
    // The limit columns have fixed colours, whatever their text, even "-".
    case ptUpLimitPrice:
      color = rising_;
      return;
    case ptDownLimitPrice:
      color = falling_;
      return;
    default:
      color = kYellow;
      return;
  }
}

void TRCPriceGrid::HoldGridGetCellColor(const StringGrid& grid, int row, int col, QColor& color) {
  fxdesk::TTradeTables::AdvGridQueryHoldGetCellColor(grid, row, col, color);
}

void TRCPriceGrid::FundGridGetCellColor(const StringGrid& grid, int row, int col, QColor& color) {
  fxdesk::TTradeTables::AdvGridQueryFundGetCellColor(grid, row, col, color);
}

}  // namespace vip
