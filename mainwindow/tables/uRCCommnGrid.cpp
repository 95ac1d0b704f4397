#include "mainwindow/tables/uRCCommnGrid.h"

#include <QVariant>
#include <exception>
#include <map>
#include <optional>

#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uMemTable.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

// Writes one row: every column gets the value its tag selects; a column
// without a value is cleared, so no earlier row's text stays behind.
template <typename Rule>
void writeRow(StringGrid& grid, int row, Rule&& valueOf) {
  WriteTaggedRow(grid, row, valueOf, true);
}

std::string text(TBizUnpacker& u, std::string_view name) {
  return std::string(u.FieldByName(name)->AsText());
}
std::string trimmed(TBizUnpacker& u, std::string_view name) {
  return platform::trimBlanks(u.FieldByName(name)->AsText());
}
double number(TBizUnpacker& u, std::string_view name) { return u.FieldByName(name)->AsFloat(); }
int integer(TBizUnpacker& u, std::string_view name) { return u.FieldByName(name)->AsInteger(); }
int intOrZero(std::string_view t) { return platform::parseInt32(platform::trimView(t)).value_or(0); }

template <std::size_t N>
std::string fixedText(const char (&f)[N]) {
  return platform::trimBlanks(platform::readFixed(f));
}

// The shared fill procedure of the paged query tables.
template <typename Rule>
void fillPaged(StringGrid& grid, TBizUnpacker& u, bool trimHint, Rule&& valueOf) {
  TPagedFill how;
  how.trimHint = trimHint;
  FillPagedGrid(grid, u, how, valueOf);
}

}  // namespace

std::string TRCCommnGrid::Price(std::string_view code, double value) const {
  const int decimals = PriceDecimals ? PriceDecimals(platform::trimView(code)) : 2;
  return FormatNumber(PriceFormatOf(decimals), value);
}

std::string TRCCommnGrid::GetDictPrompt(std::string_view entry, std::string_view value) const {
  return FDictionary != nullptr ? FDictionary->GetPrompt(entry, value) : std::string();
}

// ------------------------------------------------------------------ fillers

void TRCCommnGrid::FillGridByFunction(StringGrid& grid, TBizUnpacker& u, std::int32_t functionNo) {
  try {
    switch (functionNo) {
      case 0:
        FillQueryEntrustGrid(grid, u);
        break;
      case 634103:
        FillEntrustGrid(grid, u);
        break;
      case 634104:
        FillBusinessGrid(grid, u);
        break;
      case 404:
        FillCurrentsGrid(grid, u);
        break;
      case 1012:
        FillBankTransferGrid(grid, u);
        break;
      case 1505:
        FillHisEntrustGrid(grid, u);
        break;
      case 1507:
        FillHisBusinessGrid(grid, u);
        break;
      case 1525:
        FillAppointmentGrid(grid, u);
        break;
      case 150300:
        FillLockHoldGrid(grid, u);
        break;
      case 634101:
        FillFundAnswer(grid, u);
        break;
      default:
        break;
    }
  } catch (const std::exception&) {
    // A fill that fails leaves what it wrote.
  }
}

Value TRCCommnGrid::EntrustValue(TBizUnpacker& u, int tag) const {
  switch (tag) {
    case 0:
      return text(u, "entrust_no");
    case 1:
      return EntrustStatusText(text(u, "entrust_status"),
                               GetDictPrompt("entrust_status", text(u, "entrust_status")));
    case 2:
      return text(u, "contract_code");
    case 3:
      return TBusinessToolKit::BuySellShortText(text(u, "entrust_bs"));
    case 4:
      return TBusinessToolKit::OpenCloseShortText(text(u, "futures_direction"));
    case 5:
      return Price(text(u, "contract_code"), number(u, "futu_entrust_price"));
    case 6:
      return FormatInt(integer(u, "entrust_amount"));
    case 7:
      return FormatInt(integer(u, "business_amount"));
    case 8:
      return TBusinessToolKit::HedgeText(trimmed(u, "hedge_type"));
    case 9:
      return EntrustPropName(text(u, "futu_entrust_prop"));
    case 10:
      return WeaveTypeName(text(u, "weave_type"));
    case 11:
      return trimmed(u, "arbitrage_code");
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
      return TBusinessToolKit::BuySellShortText(text(u, "entrust_bs"));
    case 4:
      return TBusinessToolKit::OpenCloseShortText(text(u, "futures_direction"));
    case 5:
      return Price(text(u, "contract_code"), number(u, "futu_entrust_price"));
    case 6:
      return FormatInt(integer(u, "entrust_amount"));
    case 7:
      return FormatInt(integer(u, "business_amount"));
    case 8: {
      const auto avg = AveragePrice(number(u, "business_balance"), number(u, "business_amount"),
                                    number(u, "amount_per_hand"));
      return avg ? Price(text(u, "contract_code"), *avg) : std::string();
    }
    case 9:
      return EntrustStatusText(text(u, "entrust_status"),
                               GetDictPrompt("entrust_status", text(u, "entrust_status")));
    case 10:
      return FormatNumber("%.2f", number(u, "hold_balance"));
    case 11:
      return HedgeZeroOneText(intOrZero(text(u, "hedge_type")));
    case 12:
      return trimmed(u, "confirm_no");
    case 13:
      return GetDictPrompt("forceclose_reason", text(u, "forceclose_reason"));
    case 14:
      return trimmed(u, "error_message");
    case 15:
      return EntrustPropName(text(u, "futu_entrust_prop"));
    case 16:
      return WeaveTypeName(text(u, "weave_type"));
    case 17:
      return trimmed(u, "arbitrage_code");
    case 18:
      return trimmed(u, "futures_account");
    default:
      return std::nullopt;
  }
}

void TRCCommnGrid::FillEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  fillPaged(grid, u, true, [&](int tag) { return EntrustValue(u, tag); });
}

void TRCCommnGrid::FillQueryEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  fillPaged(grid, u, false, [&](int tag) { return QueryEntrustValue(u, tag); });
}

void TRCCommnGrid::FillBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  const bool hasTime = u.FieldExists("business_time");
  fillPaged(grid, u, true, [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return trimmed(u, "futu_business_no");
      case 1: {
        std::string no = text(u, "entrust_no");
        return platform::trimView(no) == "0" ? std::string() : no;
      }
      case 2:
        return trimmed(u, "contract_code");
      case 3:
        return TBusinessToolKit::BuySellShortText(text(u, "entrust_bs"));
      case 4:
        return TBusinessToolKit::OpenCloseShortText(text(u, "futures_direction"));
      case 5:
        return Price(trimmed(u, "contract_code"), number(u, "futu_business_price"));
      case 6:
        return TrimmedNumber("%10.0f", number(u, "business_amount"));
      case 7:
        return hasTime ? BusinessTimeText(text(u, "business_time")) : std::string();
      case 8:
        return TrimmedNumber("%10.2f", number(u, "frozen_fare"));
      default:
        return std::nullopt;
    }
  });
}

void TRCCommnGrid::FillCurrentsGrid(StringGrid& grid, TBizUnpacker& u) {
  TPagedFill how;
  how.resetFirst = true;
  FillPagedGrid(grid, u, how, [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return text(u, "serial_no");
      case 1:
        return text(u, "business_flag");
      case 2:
        return trimmed(u, "business_name");
      case 3:
        return FormatNumber("%.2f", number(u, "post_balance") - number(u, "occur_balance"));
      case 4:
        return FormatNumber("%.2f", number(u, "occur_balance"));
      case 5:
        return FormatNumber("%.2f", number(u, "post_balance"));
      case 6:
        return trimmed(u, "remark");
      default:
        return std::nullopt;
    }
  });
}

void TRCCommnGrid::FillBankTransferGrid(StringGrid& grid, TBizUnpacker& u) {
  constexpr int kBankPageRows = 500;
  const int rows = AnswerRows(u);
  {
    StringGrid::UpdateBatch batch(grid);
    const int selected = grid.row();
    try {
      if (GridHint(grid).empty()) {
        ResetRows(grid);
        if (rows > 1) grid.insertRows(1, rows - 1);
      } else if (rows > 0) {
        grid.insertRows(1, rows);
      }
      u.First();
      for (int n = 0; n < rows && !u.IsEOF(); ++n) {
        writeRow(grid, rows - n, [&](int tag) -> Value {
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
              return FormatNumber("%.2f", number(u, "occur_balance"));
            case 5:
              return trimmed(u, "cancel_info");
            case 6:
              return trimmed(u, "bank_name");
            default:
              return std::nullopt;
          }
        });
        SetGridHint(grid, trimmed(u, "position_str"));
        u.Next();
      }
      if (selected >= 1 && selected < grid.rowCount()) grid.setRow(1);
    } catch (const std::exception&) {
    }
  }
  if (rows == kBankPageRows) {
    if (QueryBankTransfers) QueryBankTransfers();
  } else {
    SetGridHint(grid, "");
  }
}

void TRCCommnGrid::FillHisEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  fillPaged(grid, u, true, [&](int tag) -> Value {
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
        return TBusinessToolKit::BuySellShortText(text(u, "entrust_bs"));
      case 5:
        return TBusinessToolKit::OpenCloseShortText(text(u, "futures_direction"));
      case 6:
        return Price(text(u, "contract_code"), number(u, "futu_entrust_price"));
      case 7:
        return FormatNumber("%.0f", number(u, "entrust_amount"));
      case 8:
        return FormatNumber("%.0f", number(u, "business_amount"));
      case 9: {
        const auto avg = AveragePrice(number(u, "business_balance"), number(u, "business_amount"),
                                      number(u, "amount_per_hand"), 1e-9);
        return avg ? FormatNumber("%.2f", *avg) : std::string();
      }
      case 10:
        return text(u, "status_name");
      case 11:
        return FormatNumber("%10.2f", number(u, "hold_balance"));
      case 12:
        return HedgeZeroOneText(intOrZero(text(u, "hedge_type")));
      case 13:
        return text(u, "confirm_no");
      case 14:
        return text(u, "forceclose_reason_name");
      case 15:
        return text(u, "error_message");
      case 16:
        return EntrustPropName(text(u, "futu_entrust_prop"));
      case 17:
        return WeaveTypeName(text(u, "weave_type"));
      case 18:
        return trimmed(u, "arbitrage_code");
      default:
        return std::nullopt;
    }
  });
}

void TRCCommnGrid::FillHisBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  fillPaged(grid, u, false, [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return text(u, "futu_business_no");
      case 1:
        return text(u, "init_date");
      case 2:
        return TToolKit::PadLeft(platform::trimBlanks(text(u, "business_time")), "0", 6);
      case 3:
        return text(u, "entrust_no");
      case 4:
        return text(u, "contract_code");
      case 5:
        return TBusinessToolKit::BuySellShortText(text(u, "entrust_bs"));
      case 6:
        return TBusinessToolKit::OpenCloseShortText(text(u, "futures_direction"));
      case 7:
        return platform::trimBlanks(Price(text(u, "contract_code"), number(u, "open_drop_price")));
      case 8:
        return TrimmedNumber("%10.0f", number(u, "business_amount"));
      case 9:
        return TrimmedNumber("%10.2f", number(u, "frozen_fare"));
      default:
        return std::nullopt;
    }
  });
}

void TRCCommnGrid::FillAppointmentGrid(StringGrid& grid, TBizUnpacker& u) {
  fillPaged(grid, u, true, [&](int tag) { return AppointmentValue(u, tag, number); });
}

Value TRCCommnGrid::AppointmentValue(TBizUnpacker& u, int tag, const NumberOf& number) {
  switch (tag) {
    case 0:
      return trimmed(u, "serial_no");
    case 1:
      return trimmed(u, "curr_date");
    case 2:
      return trimmed(u, "draw_type_name");
    case 3:
      return TrimmedNumber("%10.2f", number(u, "max_balance"));
    case 4:
      return trimmed(u, "precont_date");
    case 5:
      return trimmed(u, "execute_date");
    case 6:
      return trimmed(u, "treat_status_name");
    case 7:
      return trimmed(u, "remark");
    case 8:
      return trimmed(u, "treat_status");
    case 9:
      return trimmed(u, "draw_type");
    case 10:
      return trimmed(u, "bank_no");
    default:
      return std::nullopt;
  }
}

void TRCCommnGrid::FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u) {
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
        if (n > 0 && hedge != reference && DataRows(grid) == 1) grid.insertRows(grid.rowCount(), 1);
        row = hedge == reference ? 1 : 2;
      }
      const std::string bs = trimmed(u, "entrust_bs");
      for (int col = 0; col < grid.colCount(); ++col) {
        const int tag = grid.columnTag(col);
        switch (tag) {
          case 0:
            grid.setCell(col, row, trimmed(u, "contract_code"));
            break;
          case 1:
            if (bs == "1") grid.setCell(col, row, FormatInt(integer(u, "enable_amount")));
            break;
          case 2:
            if (bs == "2") grid.setCell(col, row, FormatInt(integer(u, "enable_amount")));
            break;
          case 3:
            // An answer without hedge types does not split speculation from
            // hedging: its one row is speculation, as the positions' hedge
            // code defaults to 0 everywhere else.
            grid.setCell(col, row, HedgeZeroOneText(hasHedge ? intOrZero(hedge) : 0));
            break;
          case 4:
          case 5:
            if (hasHedge) grid.setColWidth(col, 0);
            if (bs == (tag == 4 ? "1" : "2"))
              grid.setCell(col, row, FormatInt(integer(u, "today_enable_amount")));
            break;
          default:
            break;
        }
      }
    }
  } catch (const std::exception&) {
  }
  SetGridTag(grid, 0);
}

void TRCCommnGrid::FillPreEntrustGrid(StringGrid& grid) {
  std::vector<std::string> list;
  TBusinessToolKit::ListPreEntrusts(FFolder / std::string(kPreEntrustFileName), list, ",0,");
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  try {
    ResetRows(grid);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      auto field = [&](int n) { return TToolKit::GetField(list[i], n, ';'); };
      writeRow(grid, row, [&](int tag) -> Value {
        switch (tag) {
          case 0:
            return std::string(StringGrid::kUnchecked);
          case 1:
            return field(0);
          case 2:
            return field(1);
          case 3:
            return TBusinessToolKit::BuySellShortText(field(2));
          case 4:
            return TBusinessToolKit::OpenCloseShortText(field(3));
          case 5:
            return field(4);
          case 6:
            return field(5);
          case 7:
            return TBusinessToolKit::HedgeText(field(6));
          case 8:
            return field(7);
          case 9:
            return field(8) == "1" ? "已发送" : "未发送";
          default:
            return std::nullopt;
        }
      });
      if (i + 1 < list.size()) grid.insertRows(grid.rowCount(), 1);
    }
    RestoreRow(grid, selected);
  } catch (const std::exception&) {
  }
}

// ------------------------------------------------- rows from answers and reports

// A new order has filled nothing yet; the order query leaves the fields the
// order answer does not carry empty.
void TRCCommnGrid::InsertEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  InsertTopRow(grid, "EntrustNo", [&](int tag) { return tag == 7 ? Value("0") : EntrustValue(u, tag); });
}

void TRCCommnGrid::InsertQueryEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  InsertTopRow(grid, "EntrustNo", [&](int tag) -> Value {
    switch (tag) {
      case 7:
        return std::string("0");
      case 8:
        return std::string("0.00");
      case 12:
      case 14:
      case 18:
        return std::nullopt;
      default:
        return QueryEntrustValue(u, tag);
    }
  });
}

void TRCCommnGrid::UpdateEntrustByPush(StringGrid& grid, std::int32_t entrustNo, std::string_view status,
                                       std::string_view businessTotal, const void* record, int page, int kind,
                                       bool onlyCancellable) {
  if (record == nullptr) return;
  const auto* order = kind == kEntrustReportKind ? static_cast<const TEntrustReportRecord*>(record) : nullptr;
  const auto* fill =
      kind == kBusinessReportKind ? static_cast<const TBusinessReportRecord*>(record) : nullptr;
  if (order == nullptr && fill == nullptr) return;
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  try {
    const int noCol = grid.columnByName("EntrustNo");
    const int statusCol = grid.columnByName("Status");
    const int realCol = grid.columnByName("RealAmount");
    const char code = status.empty()                       ? '\0'
                      : platform::trimView(status).empty() ? '\0'
                                                           : platform::trimView(status).front();
    const std::string no = std::to_string(entrustNo);
    const std::string contract = order ? fixedText(order->contract_code) : fixedText(fill->contract_code);
    const std::string bs = order ? fixedText(order->bs_name) : fixedText(fill->bs_name);
    const std::string kp = order ? fixedText(order->direction_name) : fixedText(fill->direction_name);
    const std::string hedge = order ? fixedText(order->hedge_name) : fixedText(fill->hedge_name);
    const double price = order ? order->entrust_price : fill->entrust_price;
    const int amount = order ? order->entrust_amount : fill->entrust_amount;
    const int total = order ? order->business_total_amount : fill->business_total_amount;
    const std::string confirm = order ? fixedText(order->confirm_no) : fixedText(fill->confirm_no);
    const std::string statusText = EntrustStatusText(std::string(1, code));

    const QString qno = QString::fromStdString(no);
    int found = -1;
    if (noCol >= 0)
      for (int row = 1; row < grid.rowCount(); ++row)
        if (grid.cellText(noCol, row) == qno) {
          found = row;
          break;
        }
    if (found > 0) {
      if (onlyCancellable && !IsCancellableStatus(code)) {
        if (DataRows(grid) > 1)
          grid.removeRows(found, 1);
        else
          ResetRows(grid);
      } else {
        if (statusCol >= 0) grid.setCell(statusCol, found, statusText);
        if (!businessTotal.empty() && realCol >= 0) grid.setCell(realCol, found, FormatInt(total));
        if (grid.objectName() == QLatin1String("AdvGridQueryEntrust")) {
          const int confirmCol = grid.columnByName("ConfirnSerial");
          if (confirmCol >= 0) grid.setCell(confirmCol, found, confirm);
          if (fill != nullptr) {
            if (int c = grid.columnByName("AvgPrice"); c >= 0) grid.setCell(c, found, "-");
            if (int c = grid.columnByName("FrozenFare"); c >= 0) grid.setCell(c, found, "-");
          }
        }
      }
    } else if (page == kTradePageOrders) {
      if (!onlyCancellable || IsCancellableStatus(code)) {
        if (noCol < 0 || !grid.cell(noCol, 1).empty()) grid.insertRows(1, 1);
        writeRow(grid, 1, [&](int tag) -> Value {
          switch (tag) {
            case 0:
              return no;
            case 1:
              return statusText;
            case 2:
              return contract;
            case 3:
              return bs;
            case 4:
              return kp;
            case 5:
              return Price(contract, price);
            case 6:
              return FormatInt(amount);
            case 7:
              return FormatInt(total);
            case 8:
              return hedge;
            default:
              return std::nullopt;
          }
        });
      }
    } else if (page == kTradePageOrderQuery) {
      if (noCol < 0 || !grid.cell(noCol, 1).empty()) grid.insertRows(1, 1);
      writeRow(grid, 1, [&](int tag) -> Value {
        switch (tag) {
          case 0:
            return order ? FormatInt(order->curr_time) : std::string();
          case 1:
            return no;
          case 2:
            return contract;
          case 3:
            return bs;
          case 4:
            return kp;
          case 5:
            return Price(contract, price);
          case 6:
            return FormatInt(amount);
          case 7:
            return FormatInt(total);
          case 8:
            return order ? std::string("0.00") : Price(contract, fill->business_price);
          case 9:
            return statusText;
          case 11:
            return hedge;
          case 12:
            return confirm;
          default:
            return std::nullopt;
        }
      });
    }
    RestoreRow(grid, selected);
  } catch (const std::exception&) {
  }
}

void TRCCommnGrid::AddBusinessByPush(StringGrid& grid, const TBusinessReportRecord& r) {
  const std::string businessNo = fixedText(r.futu_business_no);
  const int realNoCol = grid.columnByName("RealNo");
  const QString qBusinessNo = QString::fromStdString(businessNo);
  if (realNoCol >= 0)
    for (int row = 1; row < grid.rowCount(); ++row)
      if (grid.cellText(realNoCol, row) == qBusinessNo) return;
  StringGrid::UpdateBatch batch(grid);
  try {
    if (realNoCol < 0 || !grid.cell(realNoCol, 1).empty()) grid.insertRows(1, 1);
    const std::string contract = fixedText(r.contract_code);
    writeRow(grid, 1, [&](int tag) -> Value {
      switch (tag) {
        case 0:
          return businessNo;
        case 1:
          return FormatInt(r.entrust_no);
        case 2:
          return contract;
        case 3:
          return fixedText(r.bs_name);
        case 4:
          return fixedText(r.direction_name);
        case 5:
          return Price(contract, r.business_price);
        case 6:
          return TrimmedNumber("%10.0f", r.business_amount);
        case 7:
          return BusinessTimeText(std::to_string(r.business_time));
        case 8:
          return std::string();
        default:
          return std::nullopt;
      }
    });
  } catch (const std::exception&) {
  }
}

// ------------------------------------------------------ positions and fund

void TRCCommnGrid::WriteHoldRow(StringGrid& grid, int row, const THoldsinfo& h) {
  const std::string code = fixedText(h.contract_code);
  writeRow(grid, row, [&](int tag) -> Value {
    switch (tag) {
      case 0:
        return code;
      case 1:
        return TBusinessToolKit::BuySellShortText(fixedText(h.entrust_bs));
      case 2:
        return FormatInt(h.today_enable_amount);
      case 3:
        return FormatInt(static_cast<long long>(h.enable_amount) - h.today_enable_amount);
      case 4:
        return FormatInt(h.enable_amount);
      case 5:
        return FormatInt(h.current_amount);
      case 6:
        return Price(code, h.futu_average_price);
      case 7:
        return FormatNumber("%.2f", h.hold_balance);
      case 8:
        return FormatNumber("%.2f", h.hold_profit);
      case 9:
        return FormatNumber("%.2f", h.hold_profit_float);
      case 10:
        return HedgeZeroOneText(intOrZero(h.hedge_type));
      case 11:
        return fixedText(h.futu_exch_type);
      default:
        return std::nullopt;
    }
  });
}

void TRCCommnGrid::FillHoldGrid(StringGrid& grid, const THoldList& list) {
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  try {
    const bool append = GridTag(grid) != 0;
    const int start = append ? grid.rowCount() : 1;
    const std::size_t first = append ? static_cast<std::size_t>(start - 1) : 0;
    for (std::size_t i = first; i < list.size(); ++i) {
      const int row = start + static_cast<int>(i - first);
      if (grid.rowCount() <= row) grid.insertRows(grid.rowCount(), grid.rowCount() - row + 1);
      if (list[i].second) WriteHoldRow(grid, row, *list[i].second);
    }
    const int items = static_cast<int>(list.size());
    if (!append && items < DataRows(grid)) {
      if (items == 0)
        ResetRows(grid);
      else
        grid.removeRows(items + 1, DataRows(grid) - items);
    }
    RestoreRow(grid, selected);
  } catch (const std::exception&) {
  }
  SetGridTag(grid, 0);
}

void TRCCommnGrid::UpdateHoldRows(StringGrid& grid, const THoldList& list,
                                  const std::vector<std::string>& changed) {
  if (list.empty() || changed.empty()) return;
  for (const std::string& entry : changed) {
    const std::size_t k = static_cast<std::size_t>(std::stoi(entry));
    const THoldsinfo* h = list.at(k).second.get();
    if (h == nullptr) throw std::runtime_error("持仓列表项为空");
    StringGrid::UpdateBatch batch(grid);
    if (static_cast<int>(k) + 1 < grid.rowCount()) WriteHoldRow(grid, static_cast<int>(k) + 1, *h);
  }
}

void TRCCommnGrid::InitFundGridLabels(StringGrid& grid) {
  static constexpr const char* left[] = {"资金风险率", "期初权益", "当前权益",
                                         "可用资金",   "可取资金", "质押金额"};
  static constexpr const char* right[] = {"平仓盈亏(盯/浮)", "持仓盈亏(盯/浮)", "总盈亏", "持仓保证金",
                                          "挂单冻结"};
  StringGrid::UpdateBatch batch(grid);
  if (grid.rowCount() < 7) grid.setRowCount(7);
  for (int r = 0; r < 6; ++r) grid.setCell(0, r, left[r]);
  grid.setCell(0, 6, Flags[2] != 0 ? "交易所风险率" : "");
  for (int r = 0; r < 5; ++r) grid.setCell(2, r, right[r]);
  grid.setCell(2, 5, Flags[1] != 0 ? "手续费" : "");
}

void TRCCommnGrid::WriteFundValues(StringGrid& grid, const std::array<double, 13>& v) {
  const double rights = v[0], enable = v[1], fetch = v[2], holdFloat = v[3], hold = v[4], preRights = v[5],
               impawn = v[6], drop = v[7], dropFloat = v[8], frozen = v[9], fare = v[10], bail = v[11],
               exchBail = v[12];
  for (int r = 0; r < grid.rowCount(); ++r) grid.setCell(1, r, "");
  grid.setCell(1, 0, RiskRateText(bail, rights));
  if (!platform::trimView(grid.cell(0, 6)).empty()) grid.setCell(1, 6, RiskRateText(exchBail, rights));
  grid.setCell(1, 1, FormatNumber("%10.2f", preRights));
  grid.setCell(1, 2, FormatNumber("%10.2f", rights));
  grid.setCell(1, 3, FormatNumber("%10.2f", enable));
  grid.setCell(1, 4, FormatNumber("%10.2f", fetch));
  grid.setCell(1, 5, FormatNumber("%10.2f", impawn));
  auto pair = [](double a, double b) { return FormatNumber("%.2f", a) + "/" + FormatNumber("%.2f", b); };
  grid.setCell(3, 0, pair(drop, dropFloat));
  grid.setCell(3, 1, pair(hold, holdFloat));
  grid.setCell(3, 2, pair(hold + drop, holdFloat + dropFloat));
  grid.setCell(3, 3, FormatNumber("%10.2f", bail));
  grid.setCell(3, 4, FormatNumber("%10.2f", frozen));
  grid.setCell(3, 5,
               !platform::trimView(grid.cell(2, 5)).empty() ? FormatNumber("%.2f", fare) : std::string());
}

void TRCCommnGrid::FillFundAnswer(StringGrid& grid, TBizUnpacker& u) {
  if (AnswerRows(u) <= 0) return;
  StringGrid::UpdateBatch batch(grid);
  try {
    u.First();
    WriteFundValues(
        grid, {number(u, "rights_balance"), number(u, "enable_balance"), number(u, "fetch_balance"),
               number(u, "hold_profit_float"), number(u, "hold_profit"), number(u, "pre_rights_balance"),
               number(u, "futu_impawn_balance"), number(u, "real_drop"), number(u, "real_drop_float"),
               number(u, "real_hold_balanceA"), number(u, "frozen_fare"), number(u, "bail_balance"),
               number(u, "exch_bail_balance")});
  } catch (const std::exception&) {
  }
}

void TRCCommnGrid::FillFundGrid(StringGrid& grid, const std::vector<std::string>& values) {
  if (values.size() < 13) return;
  // Every value is read before anything is cleared: a list that is not all
  // numbers leaves the grid and the bar as they were.
  std::array<double, 13> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto n = ParseNumber(values[i]);
    if (!n) return;
    v[i] = *n;
  }
  {
    StringGrid::UpdateBatch batch(grid);
    WriteFundValues(grid, v);
  }
  if (!SetFundBarField) return;
  const double rights = v[0], hold = v[4], holdFloat = v[3], drop = v[7], dropFloat = v[8];
  const std::array<double, 14> bar{
      v[5], rights, v[1], v[2], v[6], drop, dropFloat, hold, holdFloat, hold + drop, holdFloat + dropFloat,
      v[9], v[10],  v[11]};
  for (std::size_t i = 0; i < bar.size(); ++i)
    SetFundBarField(static_cast<int>(i), TToolKit::FormatMoney(bar[i]));
  SetFundBarField(14, RiskRateText(v[11], rights));
  SetFundBarField(15, RiskRateText(v[12], rights));
}

}  // namespace fxdesk
