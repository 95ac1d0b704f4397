/*
 * Turns answer packets into rows of the group window's grids and writes the query grids out as
 * CSV. Each filler hands Fill the name of a paging field and a callback that gives one cell's text
 * for a column tag; Fill walks the answer, sizes the grid and stores the paging text that
 * LastPosition reads back. The tags are the numbers in DesignColumns, so those numbers and the
 * fillers' case labels must change together. Group names come from a callback set after
 * construction, which has to be in place before the agency grid is filled.
 */
#include "plugins/group/uRCAdvGrid.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/GridStyleFile.h"
#include "plugins/group/uSDK.h"
#include "tradelink/answers/uAnswerRows.h"

namespace basketplug {

using platform::ui::ColumnSpec;
using platform::ui::StringGrid;

namespace {

std::string text(TBizUnpacker& r, std::string_view name) { return r.FieldByName(name)->AsString(); }
std::string trimmed(TBizUnpacker& r, std::string_view name) { return platform::trimBlanks(text(r, name)); }
std::string intText(TBizUnpacker& r, std::string_view name) {
  return std::to_string(r.FieldByName(name)->AsInteger());
}
std::string money(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}
std::string money(TBizUnpacker& r, std::string_view name) { return money(r.FieldByName(name)->AsFloat()); }
// A blank or non-numeric hedge_type counts as 0 and reads as 投机; 1 reads as 套保, and a number such
// as 2 gives an empty text.
std::string hedgeText(TBizUnpacker& r) {
  const auto v = platform::parseInt32(trimmed(r, "hedge_type")).value_or(0);
  return v == 0 ? "投机" : v == 1 ? "套保" : std::string();
}

}  // namespace

// Each entry gives name, tag, caption and width. The tag says what the column holds and need not
// match its place: in the positions grid HedgeType stands third but has tag 10. Columns of width 0
// with an empty caption carry values in their cells without being shown or exported.
std::vector<ColumnSpec> TRCCommnGrid::DesignColumns(std::string_view g) {
  if (g == "AdvGridQryEntrust") {
    return {{"EntrustTime", 0, "委托时间", 60},
            {"EntrustNo", 1, "委托号", 50},
            {"ContractCode", 2, "合约", 50},
            {"EntrustBS", 3, "买卖", 36},
            {"EntrustKP", 4, "开平", 36},
            {"EntrustPrice", 5, "委托价格", 60},
            {"EntrustAmount", 6, "委手", 36},
            {"RealAmount", 7, "成手", 36},
            {"AvgPrice", 8, "成交均价", 60},
            {"Status", 9, "状态", 50},
            {"FrozenFare", 10, "冻结/解冻资金", 80},
            {"Hedge", 11, "投机套保", 56},
            {"ConfirnSerial", 12, "主场单号", 60},
            {"ForceCloseReason", 13, "强平原因", 56},
            {"ErrorMsg", 14, "反馈信息", 100},
            {"FundAccount", 15, "资产帐号", 70}};
  }
  if (g == "AdvGridQueryBusin") {
    return {{"RealNo", 0, "成交编号", 60}, {"EntrustNo", 1, "委托号", 50},  {"ContractCode", 2, "合约", 50},
            {"EntrustBS", 3, "买卖", 36},  {"EntrustKP", 4, "开平", 36},    {"RealPrice", 5, "成交价格", 60},
            {"RealAmount", 6, "手数", 36}, {"RealTime", 7, "成交时间", 60}, {"FareFee", 8, "手续费", 56}};
  }
  if (g == "AdvGridQueryHold") {
    return {{"ContractCode", 0, "合约", 50},     {"EntrustBS", 1, "买卖", 36},
            {"HedgeType", 10, "投机套保", 56},   {"TodayOpen", 2, "今开可用", 56},
            {"HisOpen", 3, "历史开可用", 66},    {"TotalEnable", 4, "总可用", 50},
            {"TotalHold", 5, "总持仓", 50},      {"AvgPrice", 6, "开仓均价", 60},
            {"BailFee", 7, "履约保证金", 70},    {"HoldProfit", 8, "盯市盈亏", 60},
            {"HoldProfit_F", 9, "浮动盈亏", 60}, {"ExchType", 11, "", 0}};
  }
  if (g == "AdvGridEntrust") {
    return {{"BatchNo", 0, "批号", 40},          {"GrioupName", 1, "小组名称", 60},
            {"EntrustType", 2, "下单方式", 66},  {"EntrustCode", 3, "合约", 50},
            {"EntrustBS", 4, "买卖", 36},        {"EntrustKP", 5, "开平", 36},
            {"EntrustPrice", 6, "委托价格", 60}, {"EntrustAmount", 7, "委手", 36},
            {"BusinessAmount", 8, "", 0},        {"CancelAmount", 9, "", 0}};
  }
  if (g == "AdvGridEntrustDetail") {
    return {{"EntrustNo", 0, "委托号", 50},   {"FundAccount", 1, "代理客户", 70},
            {"EntrustAmount", 2, "委手", 36}, {"RealAmount", 3, "成手", 36},
            {"Status", 4, "状态", 50},        {"BatchNo", 5, "", 0}};
  }
  if (g == "AdvGridUserCheck") {
    return {{"FundAccount", 0, "客户帐号", 70}, {"Name", 1, "客户名称", 67}, {"Checked", 2, "验证标识", 66}};
  }
  return {};
}

// The format is chosen by the contract code of the row the unpacker stands on, so that answer must
// have a contract_code field. The callback's text goes to snprintf with one double and therefore
// has to hold exactly one floating-point conversion; without a callback two decimals are used.
std::string TRCCommnGrid::Price(TBizUnpacker& r, std::string_view fieldName) const {
  const std::string fmt = priceFormat_ ? priceFormat_(trimmed(r, "contract_code")) : "%.2f";
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt.c_str(), r.FieldByName(fieldName)->AsFloat());
  return buf;
}

// A grid that was never given the property yields an invalid QVariant, which becomes an empty
// string.
std::string TRCCommnGrid::LastPosition(const StringGrid& grid) const {
  return grid.property("lastPosition").toString().toStdString();
}

// Shared loop of the fillers. Row 0 is the title row, so data starts at row 1, or below the last
// row when appending. The columns are asked for their tags on each row, so the callback never
// depends on where a column stands.
bool TRCCommnGrid::Fill(StringGrid& grid, TBizUnpacker& r, bool append, std::string_view pagingField,
                        const Cell& cell) {
  const int selected = grid.row();
  bool ok = true;
  {
    // The batch lives only in this inner block, so it has ended before the selection is put back
    // below.
    StringGrid::UpdateBatch batch(grid);
    try {
      // An empty answer (one row of empty texts and zeros) shows no row.
      const int n = fxdesk::AnswerRows(r);
      int row = 1;
      if (append) {
        // With 6 rows present and 3 in the answer, writing starts at row 6 and the grid ends with
        // 9 rows. An append without rows leaves the row count alone.
        row = grid.rowCount();
        if (n > 0) grid.setRowCount(grid.rowCount() + 1);
      }
      const int start = row;
      r.First();
      for (int i = 0; i < n && !r.IsEOF(); ++i, r.Next()) {
        // The grid grows one row at a time as records arrive, so a fill that stops midway adds no
        // block of blank rows.
        if (grid.rowCount() <= row) grid.setRowCount(row + 1);
        for (int col = 0; col < grid.colCount(); ++col) {
          grid.setCell(col, row, cell(grid.columnTag(col), r));
        }
        // Overwritten for each record, so the last one written wins. An answer without rows keeps
        // the earlier value.
        grid.setProperty("lastPosition", QString::fromStdString(trimmed(r, pagingField)));
        ++row;
      }
      if (!append) {
        // Cuts off rows left from a longer earlier fill: 5 records keep 6 rows, title included. At
        // least 2 rows stay, so an empty answer leaves one data row, which is blanked below.
        const int keep = std::max(2, start + n);
        if (grid.rowCount() > keep) grid.setRowCount(keep);
        if (n == 0) {
          for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, 1, "");
        }
      }
    } catch (...) {
      // The rows written so far stay; the caller says the fill is incomplete.
      ok = false;
    }
  }
  // Puts the selection back only if it was on a data row that still exists. With row 8 selected
  // and 5 new records, the grid has 6 rows and the old selection is dropped.
  if (selected > 0 && selected < grid.rowCount()) grid.setRow(selected);
  return ok;
}

// Orders grid. The case numbers are the tags of AdvGridQryEntrust.
bool TRCCommnGrid::FillEntrustGrid(StringGrid& grid, TBizUnpacker& r, bool append) {
  return Fill(grid, r, append, "position_str", [this](int tag, TBizUnpacker& x) -> std::string {
    switch (tag) {
      case 0:
        return trimmed(x, "entrust_time");
      case 1:
        return trimmed(x, "entrust_no");
      case 2:
        return trimmed(x, "contract_code");
      case 3:
        return TBusinessToolKit::BuySellText(text(x, "entrust_bs"));
      case 4:
        return TBusinessToolKit::OpenCloseText(text(x, "futures_direction"));
      case 5:
        return Price(x, "futu_entrust_price");
      case 6:
        return intText(x, "entrust_amount");
      case 7:
        return intText(x, "business_amount");
      case 8: {
        // Held as a double so that the divisions below are not integer ones.
        const double amount = x.FieldByName("business_amount")->AsInteger();
        const double perHand = x.FieldByName("amount_per_hand")->AsFloat();
        double avg = 0;
        // The average price is the traded balance per lot and per unit of the contract, rounded to
        // 4 decimals: 1234567 over 3 lots of 10 gives 41152.2333. An order without fills, or a
        // zero amount_per_hand, skips the division and shows a formatted 0.
        if (amount >= 1 && perHand != 0) {
          avg = std::round(x.FieldByName("business_balance")->AsFloat() / amount / perHand * 10000) / 10000;
        }
        const std::string fmt = priceFormat_ ? priceFormat_(trimmed(x, "contract_code")) : "%.2f";
        char buf[64];
        std::snprintf(buf, sizeof buf, fmt.c_str(), avg);
        return buf;
      }
      case 9:
        return TBusinessToolKit::OrderStatusText(text(x, "entrust_status"));
      case 10:
        return money(x, "hold_balance");
      case 11:
        return hedgeText(x);
      case 12:
        return text(x, "confirm_no");
      case 13:
        return {};
      case 14:
        return text(x, "error_message");
      case 15:
        return text(x, "fund_account");
      default:
        return {};
    }
  });
}

// Fills grid. It pages by futu_position_str, as the positions grid does, while the order grids use
// position_str.
bool TRCCommnGrid::FillBusinessGrid(StringGrid& grid, TBizUnpacker& r, bool append) {
  return Fill(grid, r, append, "futu_position_str", [this](int tag, TBizUnpacker& x) -> std::string {
    switch (tag) {
      case 0:
        return text(x, "futu_business_no");
      case 1:
        return text(x, "entrust_no");
      case 2:
        return text(x, "contract_code");
      case 3:
        return TBusinessToolKit::BuySellText(text(x, "entrust_bs"));
      case 4:
        return TBusinessToolKit::OpenCloseText(text(x, "futures_direction"));
      case 5:
        return Price(x, "futu_business_price");
      case 6:
        return intText(x, "business_amount");
      case 7:
        // Cuts the time to six characters and pads a shorter one on the left, so 93015 becomes
        // 093015.
        return TToolKit::PadLeft(text(x, "business_time").substr(0, 6), "0", 6);
      case 8:
        return money(x, "frozen_fare");
      default:
        return {};
    }
  });
}

bool TRCCommnGrid::FillHoldGrid(StringGrid& grid, TBizUnpacker& r, bool append) {
  return Fill(grid, r, append, "futu_position_str", [this](int tag, TBizUnpacker& x) -> std::string {
    switch (tag) {
      case 0:
        return trimmed(x, "contract_code");
      case 1:
        return TBusinessToolKit::BuySellText(text(x, "entrust_bs"));
      case 2:
        return intText(x, "today_enable_amount");
      case 3:
        // The answer carries only the total and today's part, so the history part is their
        // difference: 10 available with 3 from today shows 7.
        return std::to_string(x.FieldByName("enable_amount")->AsInteger() -
                              x.FieldByName("today_enable_amount")->AsInteger());
      case 4:
        return intText(x, "enable_amount");
      case 5:
        return intText(x, "current_amount");
      case 6:
        return Price(x, "futu_average_price");
      case 7:
        return money(x, "hold_balance");
      case 8:
        return money(x, "hold_profit");
      case 9:
        return money(x, "hold_profit_float");
      case 10:
        // The field is looked up first because an answer may come without hedge_type; the cell is
        // then blank rather than read as 投机.
        return x.FieldExists("hedge_type") ? hedgeText(x) : std::string();
      case 11:
        return trimmed(x, "futu_exch_type");
      default:
        return {};
    }
  });
}

// Agency orders grid, one row for each record. group_no feeds both the group name and the order
// type text, and 0 in it means an order for a single client.
bool TRCCommnGrid::FillAgencyEntrustGrid(StringGrid& grid, TBizUnpacker& r, bool append) {
  return Fill(grid, r, append, "position_str", [this](int tag, TBizUnpacker& x) -> std::string {
    switch (tag) {
      case 0:
        return trimmed(x, "batch_no");
      case 1:
        return GroupNameText(x.FieldByName("group_no")->AsInteger());
      case 2:
        return BaseTypeText(x.FieldByName("group_no")->AsInteger(),
                            x.FieldByName("futu_base_type")->AsInteger());
      case 3:
        return text(x, "contract_code");
      case 4:
        return TBusinessToolKit::BuySellText(text(x, "entrust_bs"));
      case 5:
        return TBusinessToolKit::OpenCloseText(text(x, "futures_direction"));
      case 6:
        return Price(x, "futu_entrust_price");
      case 7:
        return intText(x, "entrust_amount");
      case 8:
        return intText(x, "business_amount");
      case 9:
        return intText(x, "cancel_amount");
      default:
        return {};
    }
  });
}

// The callback captures nothing because this grid shows no prices or group names. The batch number
// goes into a zero-width column.
bool TRCCommnGrid::FillAgencyEntrustDetailGrid(StringGrid& grid, TBizUnpacker& r, bool append) {
  return Fill(grid, r, append, "position_str", [](int tag, TBizUnpacker& x) -> std::string {
    switch (tag) {
      case 0:
        return text(x, "entrust_no");
      case 1:
        return text(x, "fund_account");
      case 2:
        return intText(x, "entrust_amount");
      case 3:
        return intText(x, "business_amount");
      case 4:
        return TBusinessToolKit::OrderStatusText(text(x, "entrust_status"));
      case 5:
        return trimmed(x, "batch_no");
      default:
        return {};
    }
  });
}

// At least two rows are ensured first, so the title row is never overwritten. The client check
// grid has three designed columns, so there the fourth item is dropped.
void TRCCommnGrid::AppendRowText(StringGrid& grid, std::string_view rowText) {
  if (grid.rowCount() < 2) grid.setRowCount(2);
  // Only the first cell decides whether the last row is in use. A row written with an empty first
  // item is therefore overwritten by the next call.
  if (!grid.cell(0, grid.rowCount() - 1).empty()) grid.setRowCount(grid.rowCount() + 1);
  const int row = grid.rowCount() - 1;
  for (int col = 0; col < 4 && col < grid.colCount(); ++col) {
    grid.setCell(col, row, TToolKit::GetField(rowText, col, ';'));
  }
}

int TRCCommnGrid::ExportGridToCsv(const StringGrid& grid, const AskFile& ask) {
  const std::string name = grid.objectName().toStdString();
  std::string file;
  if (name == "AdvGridQryEntrust")
    file = "委托查询.csv";
  else if (name == "AdvGridQueryBusin")
    file = "成交查询.csv";
  else if (name == "AdvGridQueryHold")
    file = "持仓查询.csv";
  else
    return -1;
  // An empty callback counts as a cancelled choice and gives 0, just like a callback that returns
  // no path.
  const auto path = ask ? ask(file) : std::nullopt;
  if (!path) return 0;
  std::string out;
  for (int row = 0; row < grid.rowCount(); ++row) {
    for (int col = 0; col < grid.colCount(); ++col) {
      // The same test runs for the title row and the data rows, so the columns line up in the
      // file.
      if (grid.colWidth(col) == 0 || grid.isColumnHidden(col) || grid.columnCaption(col).empty()) continue;
      std::string cell = row == 0 ? grid.columnCaption(col) : grid.cell(col, row);
      std::string quoted = "\"";
      // Quotes inside a field are doubled, so a"b is written as "a""b" followed by a comma.
      for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += quoted + "\",";
    }
    out += "\r\n";
  }
  // Binary mode keeps the CR LF pairs as built; text mode on Windows would turn each LF into
  // another CR LF.
  std::ofstream stream(*path, std::ios::binary | std::ios::trunc);
  const std::string gbk = platform::utf8ToGbk(out);
  stream.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
  // Closing flushes the buffer, so a write error such as a full disk can show up only here. The
  // stream is tested after it for that reason.
  stream.close();
  return stream ? 1 : 0;
}

namespace {
// AdvGridQueryHold gives QueryHoldWidth.ini. Loading and saving both go through here, so they
// agree on the name.
std::filesystem::path widthFile(const StringGrid& grid, const std::filesystem::path& folder) {
  return folder / (TToolKit::ReplaceAll(grid.objectName().toStdString(), "AdvGrid", "") + "Width.ini");
}
}  // namespace

int TRCCommnGrid::LoadGridWidth(const StringGrid& grid, const std::filesystem::path& folder) {
  return platform::IniFile(widthFile(grid, folder))
      .readInteger("Grid", "Width", 397, 0, platform::ui::kMaxStyleColumnWidth);
}

void TRCCommnGrid::SaveGridWidth(const StringGrid& grid, const std::filesystem::path& folder, int width) {
  platform::IniFile(widthFile(grid, folder)).writeInteger("Grid", "Width", width);
}

// 20240131 parses to that day. A value such as 0 or 20240230 is no valid date and falls back to
// the day before the given today.
QDate TRCCommnGrid::BillDate(std::int32_t lastDate, const QDate& today) {
  const QDate date = QDate::fromString(QString::number(lastDate), "yyyyMMdd");
  return date.isValid() ? date : today.addDays(-1);
}

// Group 0 is tested first, so the order mode does not matter for a single client.
std::string TRCCommnGrid::BaseTypeText(std::int32_t groupNo, std::int32_t orderMode) {
  if (groupNo == 0) return "单客户下单";
  if (orderMode == 1) return "按基数下单";
  if (orderMode == 2) return "按总数下单";
  return "未知";
}

// Without a name callback a real group number gives an empty text, while group 0 still shows "-".
std::string TRCCommnGrid::GroupNameText(std::int32_t groupNo) const {
  if (groupNo == 0) return "-";
  return groupName_ ? groupName_(groupNo) : std::string();
}

}  // namespace basketplug
