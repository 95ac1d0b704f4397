#pragma once
// The day's pre-orders in PreEntrust.xml of the account folder, as both
// editions keep them: root "PreEntrust" (version, count) with one "enum"
// element per pre-order in the order of addition. Ids are the number of items
// before plus 1 and items are never removed (deleting or sending only sets the
// status to -1), so ids stay unique for the day; the first listing on a later
// day deletes the file.
//
// The editions differ only in what TPreEntrustLayout names: the VIP edition
// keeps each pre-order's trading code in the attribute "futures_account" and
// lists it before the status.
//
// A damaged file (not well-formed XML or not GBK) is never changed and never
// read as a partial list: every operation fails and, when `error` is given,
// leaves a text saying what is wrong there. A file whose root element is not
// "PreEntrust" is likewise never changed.

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

inline constexpr std::string_view kPreEntrustFileName = "PreEntrust.xml";
inline constexpr std::int32_t kPreEntrustWaiting = 0;
inline constexpr std::int32_t kPreEntrustDone = -1;  // deleted by the user or sent

// What the pre-order page of either edition says when the file could not be
// listed (damaged, not a file); the file itself is kept.
inline std::string PreEntrustListProblemText(std::string_view error) {
  std::string text = "『预埋挂单』";
  text += error;
  return text;
}

// One pre-order as the file holds it (UTF-8 texts, trimmed).
struct TPreEntrustItem {
  std::string code;
  std::string bs;
  std::string kp;
  std::string price;
  std::string amount;
  std::string hedge;
  std::string uplimitprice;
  std::string downlimitprice;
  std::string futures_account;  // kept only with TPreEntrustLayout::tradingCode
};

struct TPreEntrustLayout {
  // Write and read "futures_account" (after "downlimitprice"); list it
  // between the time and the status.
  bool tradingCode = false;
};

class TPreEntrustStore {
 public:
  TPreEntrustStore() = delete;

  // Appends one pre-order with status 0; the new item's id in decimal, or ""
  // when nothing was added. `time` is written as given ("HH:MM:SS").
  static std::string Add(const std::filesystem::path& file, const TPreEntrustItem& item,
                         std::string_view time, const TPreEntrustLayout& layout,
                         std::string* error = nullptr);
  // The item with that id (the latest one when ids repeat); false when there
  // is no such item or the file cannot be read. An attribute the item lacks
  // reads as the empty text.
  static bool Read(const std::filesystem::path& file, std::string_view id, TPreEntrustItem& item,
                   const TPreEntrustLayout& layout, std::string* error = nullptr);
  // First deletes a file last written before the local day of `now`; then
  // lists the items newest first, one row "id;code;bs;kp;price;amount;hedge;
  // time;status;" each ("...;time;futures_account;status;" with the trading
  // code), keeping those whose ",status," occurs in a non-empty filter. False
  // when there is no file (the list is then untouched) or the file is damaged
  // (the list is then empty and `error` says why).
  static bool List(const std::filesystem::path& file, std::vector<std::string>& list, std::string_view filter,
                   std::time_t now, const TPreEntrustLayout& layout, std::string* error = nullptr);
  // Sets one item's status; true when the item was found and the file saved.
  static bool Update(const std::filesystem::path& file, std::string_view id, std::int32_t status,
                     std::string* error = nullptr);
};

// The store's fields of an order record. Both editions' TEntrustRecord name
// them alike; texts are read up to their first NUL within the width, trimmed.
template <class Record>
TPreEntrustItem PreEntrustItemOf(const Record& r) {
  auto text = [](const auto& field) { return platform::trimBlanks(platform::readFixed(field)); };
  return {text(r.contract_code),      text(r.entrust_bs),        text(r.futures_direction),
          text(r.futu_entrust_price), text(r.entrust_amount),    text(r.hedge_type),
          text(r.uplimited_price),    text(r.downlimited_price), text(r.futures_account)};
}

// Zeroes the whole record, then fills the store's fields from the item, each
// cut to its width; the trading code only with the layout that keeps it.
// The caller sets the order source.
template <class Record>
void PutPreEntrustItem(const TPreEntrustItem& item, const TPreEntrustLayout& layout, Record& r) {
  static_assert(std::is_trivially_copyable_v<Record>, "a fixed-width record");
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  platform::writeFixed(r.contract_code, item.code);
  platform::writeFixed(r.entrust_bs, item.bs);
  platform::writeFixed(r.futures_direction, item.kp);
  platform::writeFixed(r.futu_entrust_price, item.price);
  platform::writeFixed(r.entrust_amount, item.amount);
  platform::writeFixed(r.hedge_type, item.hedge);
  platform::writeFixed(r.uplimited_price, item.uplimitprice);
  platform::writeFixed(r.downlimited_price, item.downlimitprice);
  if (layout.tradingCode) platform::writeFixed(r.futures_account, item.futures_account);
}
