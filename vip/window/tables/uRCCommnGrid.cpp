#include "vip/window/tables/uRCCommnGrid.h"

#include <QVariant>
#include <cmath>
#include <exception>
#include <map>

#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uMemTable.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace vip {

using fxdesk::AnswerRows;
using fxdesk::DataRows;
using fxdesk::FieldNumber;
using fxdesk::FormatInt;
using fxdesk::FormatNumber;
using fxdesk::ResetRows;
using fxdesk::RestoreRow;
using fxdesk::TFillResult;
using fxdesk::TPagedFill;
using fxdesk::TrimmedNumber;
using fxdesk::WriteTaggedRow;

namespace {

std::string text(TBizUnpacker& u, std::string_view name) {
  return std::string(u.FieldByName(name)->AsText());
}
std::string trimmed(TBizUnpacker& u, std::string_view name) {
  return platform::trimBlanks(u.FieldByName(name)->AsText());
}
double number(TBizUnpacker& u, std::string_view name) { return FieldNumber(u, name); }
long long integer(TBizUnpacker& u, std::string_view name) { return std::llround(FieldNumber(u, name)); }
std::string sideText(std::string_view code) {
  return TBusinessToolKit::BuySellText(platform::trimView(code));
}
std::string openCloseText(std::string_view code) {
  return TBusinessToolKit::OpenCloseText(platform::trimView(code));
}

// The hedge text of a value read as an integer (0 when it is not one): 0
// 投机, 1 套保; any other number leaves the cell as it was.
Value hedgeText(std::string_view value) {
  const int n = platform::parseInt32(platform::trimView(value)).value_or(0);
  std::string t = fxdesk::HedgeZeroOneText(n);
  return t.empty() ? Value() : Value(std::move(t));
}

// business_time as six digits with leading zeros.
std::string sixDigitTime(std::string_view time) {
  return TToolKit::PadLeft(platform::trimView(time), "0", 6);
}

// A fixed-width field of a pushed record: up to its first NUL, as stored.
template <std::size_t N>
std::string stored(const char (&field)[N]) {
  return platform::readFixed(field, N);
}

// The page names the failure texts use.
std::string GridTitle(const StringGrid& grid) {
  static const std::map<std::string, const char*, std::less<>> titles{
      {"AdvGridEntrust", "委托挂单"},       {"AdvGridQueryEntrust", "委托查询"},
      {"AdvGridEntrustBusin", "成交明细"},  {"AdvGridQueryBusin", "成交查询"},
      {"AdvGridQueryFund", "资金查询"},     {"AdvGridQueryHold", "持仓查询"},
      {"AdvGrid_LockHold", "锁仓持仓"},     {"AdvGridQueryCurrent", "流水查询"},
      {"AdvGridBankReq", "银期转账"},       {"AdvGridQueryHisEntrust", "历史委托"},
      {"AdvGridQueryHisBusin", "历史成交"}, {"AdvGridPreService", "预约流水"},
      {"AdvGridPreEntrust", "预埋挂单"}};
  const std::string name = grid.objectName().toStdString();
  const auto it = titles.find(name);
  return it == titles.end() ? name : it->second;
}

}  // namespace

std::string TRCCommnGrid::Price(std::string_view code, double value) const {
  const int decimals = PriceDecimals ? PriceDecimals(platform::trimView(code)) : -1;
  return decimals < 0 ? std::string() : FormatNumber(fxdesk::PriceFormatOf(decimals), value);
}

std::string TRCCommnGrid::GetDictPrompt(std::string_view entry, std::string_view value) const {
  return FDictionary != nullptr ? FDictionary->GetPrompt(entry, value) : std::string();
}

bool TRCCommnGrid::Report(const StringGrid& grid, const TFillResult& result) const {
  if (result.complete) return true;
  if (ReportProblem)
    ReportProblem("『" + GridTitle(grid) + "』未能全部显示：已显示" + std::to_string(result.rowsWritten) +
                  "行，" + result.error);
  return false;
}

// ------------------------------------------------------------------ fillers

bool TRCCommnGrid::FillGridByFunction(StringGrid& grid, TBizUnpacker& u, std::int32_t gridFunction) {
  TFillResult result;
  try {
    u.First();
    switch (gridFunction) {
      case kFillPendingEntrusts:
        result = FillPendingEntrustGrid(grid, u);
        break;
      case kFillEntrusts:
        result = FillEntrustGrid(grid, u);
        break;
      case kFillBusiness:
        result = FillBusinessGrid(grid, u);
        break;
      case kFillFund:
        result = FillFundGrid(grid, u);
        break;
      case kFillHold:
        result = FillHoldGrid(grid, u);
        break;
      case kFillLockHold:
        result = FillLockHoldGrid(grid, u);
        break;
      case kFillCurrents:
        result = FillCurrentsGrid(grid, u);
        break;
      case kFillTransfers:
        result = FillTransferGrid(grid, u);
        break;
      case kFillHisEntrusts:
        result = FillHisEntrustGrid(grid, u);
        break;
      case kFillHisBusiness:
        result = FillHisBusinessGrid(grid, u);
        break;
      case kFillAppointments:
        result = FillAppointmentGrid(grid, u);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    result.complete = false;
    result.error = e.what();
  }
  return Report(grid, result);
}

Value TRCCommnGrid::EntrustValue(TBizUnpacker& u, int tag) const {
  switch (tag) {
    case 0:
      return trimmed(u, "entrust_no");
    case 1:
      return GetDictPrompt("entrust_status", trimmed(u, "entrust_status"));
    case 2:
      return trimmed(u, "contract_code");
    case 3:
      return sideText(text(u, "entrust_bs"));
    case 4:
      return openCloseText(text(u, "futures_direction"));
    case 5:
      return Price(text(u, "contract_code"), number(u, "futu_entrust_price"));
    case 6:
      return TrimmedNumber("%10.0f", number(u, "entrust_amount"));
    case 7:
      return TrimmedNumber("%10.0f", number(u, "business_amount"));
    case 8:
      return hedgeText(text(u, "hedge_type"));
    case 9:
      return fxdesk::EntrustPropName(trimmed(u, "futu_entrust_prop"));
    case 10:
      return fxdesk::WeaveTypeName(trimmed(u, "weave_type"));
    case 11:
      return trimmed(u, "arbitrage_code");
    case 12:
      return trimmed(u, "futures_account");
    default:
      return std::nullopt;
  }
}

Value TRCCommnGrid::QueryEntrustValue(TBizUnpacker& u, int tag) const {
  switch (tag) {
    case 0:
      return text(u, "entrust_time");
    case 1:
      return text(u, "entrust_no");
    case 2:
      return text(u, "contract_code");
    case 3:
      return sideText(text(u, "entrust_bs"));
    case 4:
      return openCloseText(text(u, "futures_direction"));
    case 5:
      return Price(text(u, "contract_code"), number(u, "futu_entrust_price"));
    case 6:
      return FormatInt(integer(u, "entrust_amount"));
    case 7:
      return FormatInt(integer(u, "business_amount"));
    case 8: {
      const double amount = number(u, "business_amount");
      const auto avg = amount < 1 ? std::optional<double>(0.0)
                                  : fxdesk::AveragePrice(number(u, "business_balance"), amount,
                                                         number(u, "amount_per_hand"));
      return avg ? Price(text(u, "contract_code"), *avg) : std::string();
    }
    case 9:
      return GetDictPrompt("entrust_status", trimmed(u, "entrust_status"));
    case 10:
      return FormatNumber("%.2f", number(u, "hold_balance"));
    case 11:
      return hedgeText(text(u, "hedge_type"));
    case 12:
      return text(u, "confirm_no");
    case 13:
      return text(u, "forceclose_reason_name");
    case 14:
      return text(u, "error_message");
    case 15:
      return fxdesk::EntrustPropName(trimmed(u, "futu_entrust_prop"));
    case 16:
      return fxdesk::WeaveTypeName(trimmed(u, "weave_type"));
    case 17:
      return trimmed(u, "arbitrage_code");
    case 18:
      return trimmed(u, "futures_account");
    default:
      return std::nullopt;
  }
}

namespace {

TPagedFill Paged(std::string_view hintField, bool trimHint) {
  TPagedFill how;
  how.hintField = hintField;
  how.trimHint = trimHint;
  how.clearUnruled = false;
  return how;
}

}  // namespace

TFillResult TRCCommnGrid::FillPendingEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  TPagedFill how = Paged("position_str", true);
  // Partly cancelled and cancelled orders are no longer pending.
  how.skipRow = [](TBizUnpacker& row) {
    const std::string status = trimmed(row, "entrust_status");
    return status == "5" || status == "6";
  };
  return FillPagedGrid(grid, u, how, [&](int tag) { return EntrustValue(u, tag); });
}

TFillResult TRCCommnGrid::FillEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillPagedGrid(grid, u, Paged("position_str", false),
                       [&](int tag) { return QueryEntrustValue(u, tag); });
}

TFillResult TRCCommnGrid::FillBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillPagedGrid(grid, u, Paged("futu_position_str", true), [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return trimmed(u, "futu_business_no");
      case 1:
        return text(u, "entrust_no");
      case 2:
        return trimmed(u, "contract_code");
      case 3:
        return sideText(text(u, "entrust_bs"));
      case 4:
        return openCloseText(text(u, "futures_direction"));
      case 5:
        return platform::trimBlanks(Price(trimmed(u, "contract_code"), number(u, "futu_business_price")));
      case 6:
        return TrimmedNumber("%10.0f", number(u, "business_amount"));
      case 7:
        return sixDigitTime(text(u, "business_time"));
      case 8:
        return TrimmedNumber("%10.2f", number(u, "frozen_fare"));
      case 9:
        return trimmed(u, "futures_account");
      default:
        return std::nullopt;
    }
  });
}

TFillResult TRCCommnGrid::FillHoldGrid(StringGrid& grid, TBizUnpacker& u) {
  const bool hasHedge = u.FieldExists("hedge_type");
  return FillPagedGrid(grid, u, Paged("futu_position_str", true), [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return trimmed(u, "contract_code");
      case 1:
        return sideText(text(u, "entrust_bs"));
      case 2:
        return FormatInt(integer(u, "today_open_amount"));
      case 3:
        return FormatInt(integer(u, "enable_amount") - integer(u, "today_open_amount"));
      case 4:
        return FormatInt(integer(u, "enable_amount"));
      case 5:
        return FormatInt(integer(u, "real_amount"));
      case 6:
        return Price(text(u, "contract_code"), number(u, "futu_average_price"));
      case 7:
        return FormatNumber("%.2f", number(u, "hold_balance"));
      case 8:
        return FormatNumber("%.2f", number(u, "hold_profit"));
      case 9:
        return FormatNumber("%.2f", number(u, "hold_profit_float"));
      case 10:
        return hasHedge ? hedgeText(text(u, "hedge_type")) : std::nullopt;
      case 11:
        return trimmed(u, "futu_exch_type");
      case 12:
        return trimmed(u, "futures_account");
      default:
        return std::nullopt;
    }
  });
}

TFillResult TRCCommnGrid::FillCurrentsGrid(StringGrid& grid, TBizUnpacker& u) {
  TPagedFill how = Paged("position_str", true);
  how.resetFirst = true;
  return FillPagedGrid(grid, u, how, [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return trimmed(u, "serial_no");
      case 1:
        return trimmed(u, "business_flag");
      case 2:
        return trimmed(u, "business_name");
      case 3:
        return FormatNumber("%10.2f", number(u, "post_balance") - number(u, "occur_balance"));
      case 4:
        return TrimmedNumber("%10.2f", number(u, "occur_balance"));
      case 5:
        return TrimmedNumber("%10.2f", number(u, "post_balance"));
      case 6:
        return trimmed(u, "remark");
      default:
        return std::nullopt;
    }
  });
}

TFillResult TRCCommnGrid::FillTransferGrid(StringGrid& grid, TBizUnpacker& u) {
  TPagedFill how = Paged("", true);
  how.resetFirst = true;
  how.lastRowFirst = true;
  return FillPagedGrid(grid, u, how, [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return trimmed(u, "entrust_time");
      case 1:
        return trimmed(u, "entrust_no");
      case 2:
        return trimmed(u, "trans_name");
      case 3:
        return trimmed(u, "entrust_name");
      case 4:
        return TrimmedNumber("%10.2f", number(u, "occur_balance"));
      case 5:
        return trimmed(u, "cancel_info");
      case 6:
        return trimmed(u, "bank_name");
      default:
        return std::nullopt;
    }
  });
}

TFillResult TRCCommnGrid::FillHisEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillPagedGrid(grid, u, Paged("position_str", true), [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return text(u, "init_date");
      case 1:
        return text(u, "entrust_time");
      case 2:
        return text(u, "entrust_no");
      case 3:
        return text(u, "contract_code");
      case 4:
        return sideText(text(u, "entrust_bs"));
      case 5:
        return openCloseText(text(u, "futures_direction"));
      case 6:
        return Price(text(u, "contract_code"), number(u, "futu_entrust_price"));
      case 7:
        return FormatNumber("%.0f", number(u, "entrust_amount"));
      case 8:
        return FormatNumber("%.0f", number(u, "business_amount"));
      case 9: {
        const double amount = number(u, "business_amount");
        const auto avg = amount <= 0 ? std::optional<double>(0.0)
                                     : fxdesk::AveragePrice(number(u, "business_balance"), amount,
                                                            number(u, "amount_per_hand"), 1e-9);
        return avg ? FormatNumber("%.2f", *avg) : std::string();
      }
      case 10:
        return text(u, "status_name");
      case 11:
        return FormatNumber("%10.2f", number(u, "hold_balance"));
      case 12:
        return hedgeText(text(u, "hedge_type"));
      case 13:
        return text(u, "confirm_no");
      case 14:
        return text(u, "forceclose_reason_name");
      case 15:
        return text(u, "error_message");
      case 16:
        return fxdesk::EntrustPropName(trimmed(u, "futu_entrust_prop"));
      case 17:
        return fxdesk::WeaveTypeName(trimmed(u, "weave_type"));
      case 18:
        return trimmed(u, "arbitrage_code");
      case 19:
        return trimmed(u, "futures_account");
      default:
        return std::nullopt;
    }
  });
}

TFillResult TRCCommnGrid::FillHisBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillPagedGrid(grid, u, Paged("position_str", false), [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return text(u, "futu_business_no");
      case 1:
        return text(u, "init_date");
      case 2:
        return sixDigitTime(text(u, "business_time"));
      case 3:
        return text(u, "entrust_no");
      case 4:
        return text(u, "contract_code");
      case 5:
        return sideText(text(u, "entrust_bs"));
      case 6:
        return openCloseText(text(u, "futures_direction"));
      case 7:
        return Price(text(u, "contract_code"), number(u, "open_drop_price"));
      case 8:
        return FormatNumber("%10.0f", number(u, "business_amount"));
      case 9:
        return FormatNumber("%10.2f", number(u, "frozen_fare"));
      case 10:
        return hedgeText(text(u, "hedge_type"));
      case 11:
        return trimmed(u, "futures_account");
      default:
        return std::nullopt;
    }
  });
}

TFillResult TRCCommnGrid::FillAppointmentGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillPagedGrid(grid, u, Paged("position_str", true),
                       [&](int tag) { return fxdesk::TRCCommnGrid::AppointmentValue(u, tag, FieldNumber); });
}

TFillResult TRCCommnGrid::FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u) {
  TFillResult result;
  StringGrid::UpdateBatch batch(grid);
  try {
    ResetRows(grid);
    const bool hasHedge = u.FieldExists("hedge_type");
    const int rows = AnswerRows(u);
    u.First();
    std::string reference;
    for (int n = 0; n < rows && !u.IsEOF(); ++n, u.Next()) {
      int row = 1;
      const std::string hedge = trimmed(u, "hedge_type");
      if (hasHedge) {
        if (n == 0) reference = hedge;
        if (hedge != reference) {
          row = 2;
          if (DataRows(grid) == 1) grid.insertRows(grid.rowCount(), 1);
        }
      }
      const std::string bs = trimmed(u, "entrust_bs");
      const auto amount = [&](const char* field) {
        return hasHedge ? FormatInt(integer(u, field)) : FormatNumber("%10.0f", number(u, field));
      };
      for (int col = 0; col < grid.colCount(); ++col) {
        const int tag = grid.columnTag(col);
        Value v;
        switch (tag) {
          case 0:
            v = trimmed(u, "contract_code");
            break;
          case 1:
          case 2:
            if (bs == (tag == 1 ? "1" : "2")) v = amount("enable_amount");
            break;
          case 3:
            v = hedgeText(hedge);
            break;
          case 4:
          case 5:
            // The today-open quantities are kept but not shown.
            if (hasHedge) grid.setColWidth(col, 0);
            if (bs == (tag == 4 ? "1" : "2")) v = amount("today_open_amount");
            break;
          default:
            break;
        }
        if (v) grid.setCell(col, row, *v);
      }
      ++result.rowsWritten;
    }
  } catch (const std::exception& e) {
    result.complete = false;
    result.error = e.what();
  }
  SetGridTag(grid, 0);
  return result;
}

void TRCCommnGrid::InitFundGridLabels(StringGrid& grid, const TCommonFieldFlags& flags) {
  static constexpr const char* left[] = {"客户风险率", "期初权益", "当前权益",
                                         "可用资金",   "可取资金", "质押金额"};
  static constexpr const char* right[] = {"平仓盈亏(盯/浮)", "持仓盈亏(盯/浮)", "总盈亏", "持仓保证金",
                                          "挂单冻结"};
  StringGrid::UpdateBatch batch(grid);
  if (grid.rowCount() < 7) grid.setRowCount(7);
  for (int r = 0; r < 6; ++r) grid.setCell(0, r, left[r]);
  grid.setCell(0, 6, flags[2] != 0 ? "交易所风险率" : "");
  for (int r = 0; r < 5; ++r) grid.setCell(2, r, right[r]);
  grid.setCell(2, 5, flags[1] != 0 ? "手续费" : "");
  // The label columns look like fixed cells.
  for (int col : {0, 2}) grid.setColumnColor(col, QColor(240, 240, 240));
}

TFillResult TRCCommnGrid::FillFundGrid(StringGrid& grid, TBizUnpacker& u) {
  TFillResult result;
  if (AnswerRows(u) <= 0) return result;
  try {
    // Every value is read before the grid changes: an answer that cannot be
    // read leaves the funds shown as they were.
    u.First();
    const auto money = [&](const char* field) { return FormatNumber("%10.2f", number(u, field)); };
    const auto pair = [](double a, double b) {
      return FormatNumber("%.2f", a) + "/" + FormatNumber("%.2f", b);
    };
    const double rights = number(u, "rights_balance");
    const double bail = number(u, "bail_balance");
    const double drop = number(u, "real_drop"), dropFloat = number(u, "real_drop_float");
    const double hold = number(u, "hold_profit"), holdFloat = number(u, "hold_profit_float");
    const bool anyRights = std::fabs(rights) >= 0.001;
    const auto percent = [&](double v) {
      return anyRights && std::isfinite(v) ? FormatNumber("%.2f", v) + "%" : std::string("0.00%");
    };
    const bool exchRiskShown = !platform::trimView(grid.cell(0, 6)).empty();
    const bool feeShown = !platform::trimView(grid.cell(2, 5)).empty();
    const std::array<std::string, 7> values{percent(anyRights ? bail / rights * 100 : 0),
                                            money("pre_rights_balance"),
                                            FormatNumber("%10.2f", rights),
                                            money("enable_balance"),
                                            money("fetch_balance"),
                                            money("futu_impawn_balance"),
                                            exchRiskShown ? percent(number(u, "exch_risk")) : std::string()};
    const std::array<std::string, 6> right{
        pair(drop, dropFloat),
        pair(hold, holdFloat),
        pair(hold + drop, holdFloat + dropFloat),
        FormatNumber("%10.2f", bail),
        money("real_hold_balanceA"),
        feeShown ? FormatNumber("%.2f", number(u, "frozen_fare")) : std::string()};
    StringGrid::UpdateBatch batch(grid);
    for (int r = 0; r < grid.rowCount(); ++r) grid.setCell(1, r, "");
    for (std::size_t r = 0; r < values.size(); ++r) grid.setCell(1, static_cast<int>(r), values[r]);
    for (std::size_t r = 0; r < right.size(); ++r)
      if (r < 5 || feeShown) grid.setCell(3, static_cast<int>(r), right[r]);
    result.rowsWritten = 1;
  } catch (const std::exception& e) {
    result.complete = false;
    result.error = e.what();
  }
  return result;
}

// ------------------------------------------------- rows from answers and reports

namespace {

// The values of a new row are all read before the grid changes, so an answer
// that cannot be read adds no half row.
std::map<int, std::string> ReadRow(const StringGrid& grid, const fxdesk::TagRule& rule) {
  std::map<int, std::string> values;
  for (int col = 0; col < grid.colCount(); ++col) {
    const int tag = grid.columnTag(col);
    if (Value v = rule(tag)) values[tag] = std::move(*v);
  }
  return values;
}

}  // namespace

bool TRCCommnGrid::InsertEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  try {
    u.First();
    const double price = number(u, "futu_entrust_price");
    const auto values = ReadRow(grid, [&](int tag) -> Value {
      switch (tag) {
        case 0:
          return trimmed(u, "entrust_no");
        case 1:
          return TBusinessToolKit::OrderStatusText(trimmed(u, "entrust_status"));
        case 2:
          return trimmed(u, "contract_code");
        case 3:
          return platform::trimBlanks(sideText(text(u, "entrust_bs")));
        case 4:
          return platform::trimBlanks(openCloseText(text(u, "futures_direction")));
        case 5:
          return platform::trimBlanks(Price(text(u, "contract_code"), price));
        case 6:
          return TrimmedNumber("%10.0f", number(u, "entrust_amount"));
        case 7:
          return std::string("0");
        case 8:
          return hedgeText(text(u, "hedge_type"));
        case 9:
          return std::string(price != 0 ? "限价单" : "市价单");
        case 10:
          return std::string("基本订单");
        case 11:
          return std::string();
        case 12:
          return trimmed(u, "futures_account");
        default:
          return std::nullopt;
      }
    });
    fxdesk::InsertTopRow(grid, "EntrustNo", [&](int tag) -> Value {
      const auto it = values.find(tag);
      return it == values.end() ? Value() : Value(it->second);
    });
    return true;
  } catch (const std::exception& e) {
    return Report(grid, {false, 0, e.what()});
  }
}

bool TRCCommnGrid::InsertQueryEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  try {
    u.First();
    const double price = number(u, "futu_entrust_price");
    const auto values = ReadRow(grid, [&](int tag) -> Value {
      switch (tag) {
        case 0:
          return trimmed(u, "entrust_time");
        case 1:
          return trimmed(u, "entrust_no");
        case 2:
          return trimmed(u, "contract_code");
        case 3:
          return sideText(text(u, "entrust_bs"));
        case 4:
          return openCloseText(text(u, "futures_direction"));
        case 5:
          return platform::trimBlanks(Price(text(u, "contract_code"), price));
        case 6:
          return TrimmedNumber("%10.0f", number(u, "entrust_amount"));
        case 7:
          return std::string("0");
        case 8:
          return std::string("0.00");
        case 9:
          return TBusinessToolKit::OrderStatusText(trimmed(u, "entrust_status"));
        case 10:
          return TrimmedNumber("%10.2f", number(u, "hold_balance"));
        case 11:
          return hedgeText(text(u, "hedge_type"));
        case 12:
        case 13:
        case 14:
        case 17:
          return std::string();
        case 15:
          return std::string(price != 0 ? "限价单" : "市价单");
        case 16:
          return std::string("基本订单");
        case 18:
          return trimmed(u, "futures_account");
        default:
          return std::nullopt;
      }
    });
    fxdesk::InsertTopRow(grid, "EntrustNo", [&](int tag) -> Value {
      const auto it = values.find(tag);
      return it == values.end() ? Value() : Value(it->second);
    });
    return true;
  } catch (const std::exception& e) {
    return Report(grid, {false, 0, e.what()});
  }
}

void TRCCommnGrid::AddBusinessByPush(StringGrid& grid, const TBusinessReportRecord& r) {
  const std::string businessNo = ReportText(r.futu_business_no);
  const int realNoCol = grid.columnByName("RealNo");
  if (realNoCol < 0) return;
  const QString key = QString::fromStdString(businessNo);
  for (int row = 1; row < grid.rowCount(); ++row)
    if (grid.cellText(realNoCol, row) == key) return;
  StringGrid::UpdateBatch batch(grid);
  if (!grid.cell(realNoCol, 1).empty()) grid.insertRows(1, 1);
  const std::string contract = ReportText(r.contract_code);
  WriteTaggedRow(
      grid, 1,
      [&](int tag) -> Value {
        switch (tag) {
          case 0:
            return businessNo;
          case 1:
            return std::to_string(r.entrust_no);
          case 2:
            return contract;
          case 3:
            return stored(r.bs_name);
          case 4:
            return stored(r.direction_name);
          case 5:
            return platform::trimBlanks(Price(contract, r.business_price));
          case 6:
            return TrimmedNumber("%10.0f", r.business_amount);
          case 7:
            return sixDigitTime(std::to_string(r.business_time));
          case 8:
            return TrimmedNumber("%10.2f", r.frozen_fare);
          case 9:
            return ReportText(r.futures_account);
          default:
            return std::nullopt;
        }
      },
      false);
  grid.setRow(1);
}

namespace {

int RowOfEntrust(const StringGrid& grid, std::int32_t entrustNo) {
  const int noCol = grid.columnByName("EntrustNo");
  if (noCol < 0) return -1;
  const QString key = QString::number(entrustNo);
  for (int row = 1; row < grid.rowCount(); ++row)
    if (grid.cellText(noCol, row) == key) return row;
  return -1;
}

int IntOrZero(std::string_view text) { return platform::parseInt32(platform::trimView(text)).value_or(0); }

}  // namespace

void TRCCommnGrid::UpdateEntrustByPush(StringGrid& grid, std::int32_t entrustNo,
                                       const std::optional<TPushedFill>& fill, std::string_view status) {
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  const int row = RowOfEntrust(grid, entrustNo);
  if (row > 0) {
    const char code = status.empty() ? '\0' : status.front();
    if (const int c = grid.columnByName("Status"); c >= 0)
      grid.setCell(c, row, TBusinessToolKit::EntrustStatusName(code, "2006"));
    const int realCol = grid.columnByName("RealAmount");
    if (fill && realCol >= 0) {
      const int done = IntOrZero(grid.cell(realCol, row));
      const std::string orderedText = grid.cell(grid.columnByName("EntrustAmount"), row);
      const int ordered = IntOrZero(orderedText);
      // The report's total already holds every fill of the order; a fill the
      // row's last query counted must not be added again.
      const long long filled = fill->total > 0 ? std::max<long long>(done, fill->total)
                                               : static_cast<long long>(done) + IntOrZero(fill->amount);
      grid.setCell(realCol, row, ordered < filled ? orderedText : std::to_string(filled));
    }
  }
  RestoreRow(grid, selected);
}

void TRCCommnGrid::RemoveEntrustRow(StringGrid& grid, std::int32_t entrustNo) {
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  const int row = RowOfEntrust(grid, entrustNo);
  if (row > 0) {
    for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, row, "");
    if (DataRows(grid) > 1) grid.removeRows(row, 1);
  }
  RestoreRow(grid, selected);
}

void TRCCommnGrid::FillPreEntrustGrid(StringGrid& grid, const std::filesystem::path& file) {
  std::vector<std::string> list;
  std::string error;
  TBusinessToolKit::ListPreEntrusts(file, list, ",0,", &error);
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  ResetRows(grid);
  if (!list.empty()) grid.setRowCount(grid.fixedRows() + static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto field = [&](int n) { return TToolKit::GetField(list[i], n, ';'); };
    WriteTaggedRow(
        grid, static_cast<int>(i) + 1,
        [&](int tag) -> Value {
          switch (tag) {
            case 0:
              return std::string(StringGrid::kUnchecked);
            case 1:
              return field(0);
            case 2:
              return field(1);
            case 3:
              return TBusinessToolKit::BuySellText(field(2));
            case 4:
              return TBusinessToolKit::OpenCloseText(field(3));
            case 5:
              return field(4);
            case 6:
              return field(5);
            case 7:
              return TBusinessToolKit::HedgeText(field(6));
            case 8:
              return field(7);
            case 9:
              return field(8);
            case 10:
              return std::string(field(9) == "1" ? "已发送" : "未发送");
            default:
              return std::nullopt;
          }
        },
        true);
  }
  RestoreRow(grid, selected);
  if (!error.empty() && ReportProblem) ReportProblem("『预埋挂单』" + error);
}

}  // namespace vip
