// TRCCommnGrid: style files, the fund grid and the cell colours.

#include <cmath>
#include <cstdio>

#include "platform/core/TextUtil.h"
#include "platform/ui/GridStyleFile.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uRCAdvGrid.h"
#include "plugins/group/uSDK.h"

namespace basketplug {

using platform::ui::StringGrid;

namespace {

// Shared by the cell hooks below and by BuySellColor.
const QColor kMaroon{128, 0, 0};
const QColor kGreen{0, 128, 0};
const QColor kRed{255, 0, 0};

std::string twoDecimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Joins the two profit figures of one cell, matching the (盯/浮) captions: 100 and -30.5 give
// 100.00/-30.50.
std::string pairText(double a, double b) { return twoDecimals(a) + "/" + twoDecimals(b); }

}  // namespace

std::string TRCCommnGrid::GetStyleName(std::string_view gridName) {
  return TToolKit::ReplaceAll(gridName, "AdvGrid", "");
}

void TRCCommnGrid::LoadTableGridStyle(StringGrid& grid, std::uint8_t feeFlag,
                                      const std::filesystem::path& folder) {
  const std::string name = grid.objectName().toStdString();
  platform::ui::GridStyleOptions options;
  // FareFee exists only among the columns of this grid, so the flag has no effect on the others.
  if (name == "AdvGridQueryBusin" && feeFlag == 0) options.untitledColumn = "FareFee";
  platform::ui::loadGridStyle(grid, folder / (GetStyleName(name) + ".ini"), options);
}

void TRCCommnGrid::SaveTableGridStyle(const StringGrid& grid, const std::filesystem::path& folder) {
  platform::ui::saveGridStyle(grid, folder / (GetStyleName(grid.objectName().toStdString()) + ".ini"));
}

// flags must point to at least three bytes. The two optional labels also act as switches:
// FillFundGrid writes the exchange risk and the fee only where it finds their label, so this has
// to run before the first fill.
void TRCCommnGrid::InitFundGridLabels(StringGrid& grid, const std::uint8_t* flags) {
  static const char* left[] = {"资金风险率", "期初权益", "当前权益", "可用资金", "可取资金", "质押金额"};
  static const char* right[] = {"平仓盈亏(盯/浮)", "持仓盈亏(盯/浮)", "总盈亏", "持仓保证金", "挂单冻结"};
  for (int row = 0; row < 6; ++row) grid.setCell(0, row, left[row]);
  if (flags[2] != 0) grid.setCell(0, 6, "交易所风险率");
  for (int row = 0; row < 5; ++row) grid.setCell(2, row, right[row]);
  if (flags[1] != 0) grid.setCell(2, 5, "手续费");
}

// Touches only the value columns 1 and 3, so the labels, and with them the optional rows, stay.
void TRCCommnGrid::ClearFundGridValues(StringGrid& grid) {
  for (int row = 0; row <= 6; ++row) grid.setCell(1, row, "");
  for (int row = 0; row <= 5; ++row) grid.setCell(3, row, "");
}

// A margin of 25000 on an equity of 100000 gives 25.00%. Equity within 0.001 of zero gives 0.00%
// instead of a division by almost nothing, and negative equity gives the fixed 999999%. The finite
// check catches NaN or infinite input.
std::string TRCCommnGrid::RiskRateText(double margin, double equity) {
  if (std::fabs(equity) < 0.001) return "0.00%";
  if (equity < -0.001) return "999999%";
  const double rate = margin / equity * 100;
  if (!std::isfinite(rate)) return "0.00%";
  return twoDecimals(rate) + "%";
}

bool TRCCommnGrid::FillFundGrid(StringGrid& grid, TBizUnpacker& r, std::string_view selectedAccount) {
  const std::string selected = platform::trimBlanks(selectedAccount);
  StringGrid::UpdateBatch batch(grid);
  try {
    // Nothing to show is not a failure: no selected account, no rows or another client's answer
    // all return true with the grid unchanged.
    if (selected.empty() || r.GetRowCount() < 1) return true;
    r.First();
    if (platform::trimBlanks(r.FieldByName("fund_account")->AsString()) != selected) return true;
    auto real = [&](std::string_view name) { return r.FieldByName(name)->AsFloat(); };
    // All fields are read before the first cell is written, so an exception from a missing field
    // leaves the old values whole instead of mixing two answers.
    const double preRights = real("pre_rights_balance");
    const double rights = real("rights_balance");
    const double enable = real("enable_balance");
    const double fetch = real("fetch_balance");
    const double impawn = real("futu_impawn_balance");
    const double drop = real("real_drop");
    const double dropFloat = real("real_drop_float");
    const double holdProfit = real("hold_profit");
    const double holdProfitFloat = real("hold_profit_float");
    const double frozen = real("real_hold_balanceA");
    const double fare = real("frozen_fare");
    const double bail = real("bail_balance");
    const double exchBail = real("exch_bail_balance");
    for (int row = 0; row <= 6; ++row) grid.setCell(1, row, "");
    grid.setCell(1, 0, RiskRateText(bail, rights));
    // The label in column 0 tells whether the exchange risk row is in use; otherwise its value
    // stays blank from the loop above.
    if (!grid.cell(0, 6).empty()) grid.setCell(1, 6, RiskRateText(exchBail, rights));
    grid.setCell(1, 1, twoDecimals(preRights));
    grid.setCell(1, 2, twoDecimals(rights));
    grid.setCell(1, 3, twoDecimals(enable));
    grid.setCell(1, 4, twoDecimals(fetch));
    grid.setCell(1, 5, twoDecimals(impawn));
    grid.setCell(3, 0, pairText(drop, dropFloat));
    grid.setCell(3, 1, pairText(holdProfit, holdProfitFloat));
    // The total is held plus closed profit, added separately for each half: 100 closed and -30
    // held give 70.00 on that side.
    grid.setCell(3, 2, pairText(holdProfit + drop, holdProfitFloat + dropFloat));
    grid.setCell(3, 3, twoDecimals(bail));
    grid.setCell(3, 4, twoDecimals(frozen));
    if (!grid.cell(2, 5).empty()) grid.setCell(3, 5, twoDecimals(fare));
    return true;
  } catch (...) {
    return false;
  }
}

// Searches for the character anywhere in the text, so longer texts containing it are coloured too.
// 买 wins if both occur.
QColor TRCCommnGrid::BuySellColor(std::string_view text) {
  if (text.find("买") != std::string_view::npos) return kMaroon;
  if (text.find("卖") != std::string_view::npos) return kGreen;
  return Qt::black;
}

void TRCCommnGrid::SetFundGridColors(StringGrid& grid) {
  grid.setCellColorHook([](int row, int col, QColor& color) {
    // Rows 1 and 2 of the first value column are the opening and the current equity.
    if (col == 1 && (row == 1 || row == 2)) color = kMaroon;
  });
}

void TRCCommnGrid::SetHoldGridColors(StringGrid& grid) {
  // The hook keeps a reference to the grid it is installed on, and reads the cell text each time
  // it is called, so new values need no second call. Columns are told apart by tag and may be
  // moved.
  grid.setCellColorHook([&grid](int row, int col, QColor& color) {
    if (row < 1) return;
    const QString& text = grid.cellText(col, row);
    switch (grid.columnTag(col)) {
      case 1:
        if (!text.isEmpty()) color = BuySellColor(text.toStdString());
        break;
      case 8:
      case 9: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // The small offset makes zero red, so only a real loss such as -0.01 turns green. Text
        // that is no number counts as zero.
        color = (ok ? v : 0.0) + 0.0001 > 0 ? kRed : kGreen;
        break;
      }
      case 10:
        if (text == QString::fromUtf8("套保")) color = kMaroon;
        break;
      default:
        break;
    }
  });
}

}  // namespace basketplug
