#pragma once
// TBusinessToolKit of the VIP edition: fxdesk's code-to-text tables where this
// edition reads them alike (BuySellText, HedgeText, EntrustSourceText,
// OrderStatusText, ProductPrefix) and the shared request helpers
// (RandomDigits, EncodeCheckField: the check field of every request, drawn
// from the toolkit's own generator, never reseeded from the clock), with the
// operations that differ in this edition written again here, and the VIP
// pre-order store. Texts are UTF-8.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uPreEntrustStore.h"

namespace vip {

class TBusinessToolKit : public fxdesk::TBusinessToolKit {
 public:
  TBusinessToolKit() = delete;

  // The code read as an integer (0 when not a number): 1 "开仓", 2 " 平仓",
  // 4 " 平今仓", 6 "平今+平仓", any other "未知" (fxdesk: 7 "自动", no 6).
  static std::string OpenCloseText(std::string_view futuresDirection);

  // Status text of a pushed order report. Code set "2006": the table of
  // OrderStatusText without "B" (empty); any other set: the older table
  // (1 "待撤" … G "转帐"). Empty for a character the table lacks.
  static std::string EntrustStatusName(char status, std::string_view codeSet);

  // Chinese name of a function number of this edition (622104 "委托确认",
  // 1503 "查持仓" …), else "未定义[" + number + "]".
  static std::string FunctionName(std::int32_t functionNo);

  // Grid number by component name (exact, case-sensitive): 0..12 as fxdesk's,
  // 13 "AdvGridEntrustBusin", 14 "AdvGridQueryHoldF"; 255 for any other name.
  static std::uint8_t GridIndexByName(std::string_view gridName);

  // Text to code, with the words of the chosen language (TranslateText, kind
  // "2"): "买入" -> "1", "卖出" -> "2". The trimmed input is compared with each
  // word and with its translation; no short forms. Any other input comes back
  // unchanged.
  static std::string BuySellToCode(std::string_view text);
  // "开仓" -> "1", "平仓" -> "2", "平今仓" -> "4": the input as given against
  // each word, then the trimmed input against its translation; no short forms.
  static std::string OpenCloseToCode(std::string_view text);

  // Pre-order store (PreEntrust.xml in the account folder, GBK on disk; see
  // tradelink/records/uPreEntrustStore.h). Each item also keeps the order's
  // trading code in "futures_account". Record is the edition's order record
  // (contract_code, entrust_bs, futures_direction, futu_entrust_price,
  // entrust_amount, hedge_type, futures_account, uplimited_price,
  // downlimited_price, entrust_source).

  // Appends one pre-order; the new item's id in decimal, or "" when nothing
  // was added. `time` ("HH:MM:SS") is stored trimmed.
  template <class Record>
  static std::string AddPreEntrust(const std::filesystem::path& file, const Record& record,
                                   std::string_view time, std::string* error = nullptr) {
    return TPreEntrustStore::Add(file, PreEntrustItemOf(record), platform::trimView(time), kLayout, error);
  }
  // Zeroes the record and fills it from the item with that id (the latest
  // when ids repeat), trading code included, order source 1 (pre-order);
  // false (record untouched) when there is no such item or no readable file.
  template <class Record>
  static bool ReadPreEntrust(const std::filesystem::path& file, std::string_view id, Record& record,
                             std::string* error = nullptr) {
    TPreEntrustItem item;
    if (!TPreEntrustStore::Read(file, id, item, kLayout, error)) return false;
    PutPreEntrustItem(item, kLayout, record);
    record.entrust_source = kPreEntrustSource;
    return true;
  }
  // Deletes a file last written before today, then lists the items newest
  // first, one row "id;code;bs;kp;price;amount;hedge;time;futures_account;
  // status;" each (an item without a trading code lists it empty), keeping
  // those whose ",status," occurs in a non-empty filter. False when there is
  // no file (list untouched) or it is damaged (list empty, error says why).
  static bool ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                              std::string_view filter, std::string* error = nullptr);
  // The same with the moment that decides "today" given (local time).
  static bool ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                              std::string_view filter, std::time_t now, std::string* error);
  // UpdatePreEntrust (an item's status, -1 once sent or deleted) is fxdesk's.

  static constexpr TPreEntrustLayout kLayout{.tradingCode = true};
  static constexpr std::int32_t kPreEntrustSource = 1;  // order source "预埋委托"
};

}  // namespace vip
