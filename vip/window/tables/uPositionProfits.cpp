/*
 * Keeps one entry per data row of the positions grid and recomputes the two profit cells of the
 * matching rows when a quote comes. Answered has to run after the grid was filled from the same
 * answer, because the entries are matched to the grid by position alone. Codes gives the contracts
 * worth following, and Quote writes to the grid without changing the entries, so each quote is
 * worked out from the answer's figures and not from the previous quote.
 */
#include "vip/window/tables/uPositionProfits.h"

#include <algorithm>
#include <exception>

#include "mainwindow/tables/uGridFill.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"

namespace vip {

namespace {

std::string Trimmed(TBizUnpacker& u, std::string_view field) {
  return platform::trimBlanks(u.FieldByName(field)->AsText());
}

}  // namespace

void TPositionProfits::Answered(const platform::ui::StringGrid& grid, TBizUnpacker& u, bool appended) {
  if (!appended) rows_.clear();
  try {
    for (u.First(); !u.IsEOF(); u.Next()) {
      Row row;
      const std::string code = Trimmed(u, "contract_code");
      // An empty code or an unset callback counts as an unknown contract.
      const int multiplier = code.empty() || !multiplier_ ? 0 : multiplier_(code);
      if (multiplier > 0) {
        row.code = code;
        row.basis = fxdesk::PositionProfitBasis(
            Trimmed(u, "entrust_bs") == "1", u.FieldByName("real_amount")->AsFloat(), multiplier,
            u.FieldByName("futu_average_price")->AsFloat(), u.FieldByName("hold_profit")->AsFloat(),
            u.FieldByName("hold_profit_float")->AsFloat());
      }
      // Pushed even when the contract is unknown: skipping it would shift every later entry to the
      // wrong grid row.
      rows_.push_back(std::move(row));
    }
  } catch (const std::exception&) {
    // An answer without the figures: its rows keep what it shows.
    rows_.clear();
  }
  // The rows must be the grid's, one for one; otherwise none follows.
  if (static_cast<int>(rows_.size()) != fxdesk::DataRows(grid)) rows_.clear();
}

std::vector<std::string> TPositionProfits::Codes() const {
  std::vector<std::string> codes;
  for (const Row& r : rows_)
    if (!r.code.empty() && std::find(codes.begin(), codes.end(), r.code) == codes.end())
      codes.push_back(r.code);
  return codes;
}

bool TPositionProfits::Quote(platform::ui::StringGrid& grid, const TQuoteRecord& quote) const {
  const std::string code =
      platform::trimBlanks(platform::readFixed(quote.ContractCode, sizeof quote.ContractCode));
  const int codeCol = grid.columnByName("ContractCode");
  const int holdCol = grid.columnByName("HoldProfit"), floatCol = grid.columnByName("HoldProfit_F");
  if (code.empty() || codeCol < 0 || holdCol < 0 || floatCol < 0) return false;
  bool changed = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& r = rows_[i];
    // Row 0 is the header, so entry 0 belongs to grid row 1.
    const int row = static_cast<int>(i) + 1;
    // The grid's own cell is compared as well, so a row that now shows another contract is not
    // overwritten.
    if (r.code != code || platform::trimBlanks(grid.cell(codeCol, row)) != code) continue;
    const fxdesk::TPositionProfits p = fxdesk::PositionProfitsAt(r.basis, quote);
    grid.setCell(holdCol, row, fxdesk::FormatNumber("%.2f", p.hold));
    grid.setCell(floatCol, row, fxdesk::FormatNumber("%.2f", p.holdFloat));
    changed = true;
  }
  return changed;
}

}  // namespace vip
