#pragma once
// Rules of the order entries that need no widget: the entry options, the
// validation of one order and the record it builds (main window and mini
// order window), the order source and kind, the order text of the
// confirmation and the order log, the price links and the quote-linked
// entry (what a double click on a price-grid row, a combination row or a
// depth-frame row puts into the entry), and the follow-price rule.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uSmartPrice.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uEntrustRecord.h"

namespace fxdesk {

// The [Param] and [PriceLink] options of ZiZizuv.ini the entries read.
struct TEntryOptions {
  bool UpDownTab = true;      // UPDOWNTAB
  bool LeftRightTab = false;  // LEFTRIGHTTAB
  bool EnablePriceEnter = false;
  bool EnableSmartPrice = false;
  bool UseQuickCode = false;
  bool UseQuickMode = false;
  // FQuickCodes / FQuickModes of the window: the [QuickCode] and [QuickMode]
  // entries of the digits 0..9 a single typed digit expands to.
  std::array<std::string, 10> QuickCodes;
  std::array<std::string, 10> QuickModes;
  bool TabCancelCode = true;
  bool DonotClearLastEntrustData = false;
  bool DlClickWithDrawShowMessageBox = true;
  bool ConfirmEntrust = false;
  bool UsePriceLink = true;
  int FlashEntrustPrice = 0;  // 0 fixed price, 1 follow price
  bool CancelBeforEntrust = false;
  int CancelBeforEntrustType = 0;  // 0 all, 1 opening orders, 2 closing orders
};

// The side, open/close items and captions.
inline constexpr char kSideBuyItem[] = "1 买入";
inline constexpr char kSideSellItem[] = "2 卖出";
inline constexpr char kOpenItem[] = "1 开仓";
inline constexpr char kCloseItem[] = "2 平仓";
inline constexpr char kAutoItem[] = "7 自动";
inline constexpr char kCloseTodayItem[] = "4 平今仓";
inline constexpr char kFixedPriceCaption[] = "固定价";
inline constexpr char kFollowPriceCaption[] = "跟随价";

// The fields of the entry, numbered as in the entry order.
enum class TEntryField : std::uint8_t { None = 0, Code = 1, Side = 2, OpenClose = 3, Price = 4, Amount = 5 };

// What the entry shows when an order is checked.
struct TEntryInput {
  std::string billFlag;         // the operator's tabconfirm_flag ("1": bill not confirmed)
  bool billAskedAgain = false;  // the operator's TabConfirmAskedAgain (uBillWord.h)
  int openCloseIndex = 0;       // selected item of the open/close box
  std::string code;
  std::string sideText;
  std::string openCloseText;
  std::string price;
  std::string amount;
  std::string codeHint;  // exchange type held by the code box ("", "-" or F1..F4)
  bool hedge = false;
  // One-click mode: the multiplier box is enabled and visible.
  bool multiplierActive = false;
  std::string multiplierText;
  // The mini window also copies the limit texts into the record.
  std::string upLimitText;
  std::string downLimitText;
  std::string token;  // scrambled token of the session
};

struct TEntryCheck {
  bool ok = true;
  std::string message;  // red status text of the first failed check
  TEntryField focus = TEntryField::None;
};

struct TEntryLookups {
  std::function<std::string(std::string_view code)> exchangeOf;  // GetContractExchType
  std::function<std::string(std::string_view exch, std::string_view hedge)> tradingCode;  // GetFuturesAccount
};

// The side hint of a side text ("1" when it holds "1", else "2" when it holds
// "2", else empty) and the open/close hint (the first character when it is
// 1, 2, 4, 5, 6 or 7, else empty).
std::string SideHintOf(std::string_view sideText);
std::string OpenCloseHintOf(std::string_view openCloseText);
// The open/close code the price check sends: "7" as "1", "5" as "2".
std::string PriceCheckDirection(std::string_view openCloseHint);

// What differs between the entries that share the checks.
struct TEntryRuleParams {
  // The mini order window: no multiplier; an unconfirmed bill also refuses
  // "7 自动".
  bool mini = false;
  // "F4" orders always go as speculation: the hedge box is not read there
  // (the trading code carries the hedge kind).
  bool f4Speculation = false;
};

// The texts the checks pass, in check order, before they go into an
// edition's order record; a failed check leaves the later ones empty.
struct TEntryValues {
  std::string code;  // trimmed
  std::string side;
  std::string direction;
  std::string price;   // trimmed
  std::string amount;  // trimmed, times the multiplier in one-click mode
  std::string hedge;   // "0" or "1"
  std::string exchange;
  std::string tradingCode;
};

// The checked values into an edition's order record, where both editions'
// records name the fields alike; each text trimmed.
template <class Record>
void PutEntryValues(Record& record, const TEntryValues& v) {
  const auto put = [](auto& field, std::string_view text) {
    platform::writeFixed(field, sizeof field, platform::trimBlanks(text));
  };
  put(record.contract_code, v.code);
  put(record.entrust_bs, v.side);
  put(record.futures_direction, v.direction);
  put(record.futu_entrust_price, v.price);
  put(record.entrust_amount, v.amount);
  put(record.hedge_type, v.hedge);
  put(record.futu_exch_type, v.exchange);
  put(record.futures_account, v.tradingCode);
}

// The checks both editions run, in order, without an order record. codeHint
// receives the exchange type the code box holds afterwards.
TEntryCheck CheckEntryValues(const TEntryInput& in, const TEntryLookups& lookups, TEntryValues& values,
                             std::string& codeHint, const TEntryRuleParams& params);

// The main window's checks in order. The record is cleared first, then
// filled: contract, side, open/close, price, amount (times the multiplier in
// one-click mode), hedge, exchange, trading code, token. codeHint receives
// the exchange type the code box holds afterwards.
TEntryCheck ValidateEntry(const TEntryInput& in, const TEntryLookups& lookups, TEntrustRecord& record,
                          std::string& codeHint);
// The mini order window's checks: as above without the multiplier, the bill
// check also refusing "7 自动", and the limit texts copied.
TEntryCheck ValidateMiniEntry(const TEntryInput& in, const TEntryLookups& lookups, TEntrustRecord& record,
                              std::string& codeHint);

// Hands times the multiplier, rounded to the nearest integer (a half to the
// even neighbour); nullopt when the multiplier is not above 0 or above 20.
std::optional<long long> MultipliedAmount(long long hands, std::string_view multiplierText);

// Source and kind by submit mode: mode 4 one-click (source 4, kind 4);
// open/close "7" makes source 0, kind 4 whatever the mode.
void ApplySourceAndKind(TEntrustRecord& record, int mode);
// "合约：…|买入(投机)|开仓|价格：…|数量：…".
std::string EntrustOrderText(const TEntrustRecord& record);
// The order text from its words (each trimmed here); a trading code, when
// given, follows the hedge word: "买入(投机,T001)".
struct TOrderTextParts {
  std::string code, side, hedge, tradingCode, openClose, price, amount;
};
std::string OrderText(const TOrderTextParts& parts);
// The market-order flag: 1 when the price reads as 0.
std::int32_t EntrustPropOf(std::string_view price);
// "真的要撤消合约[cu1205]的所有开仓委托单吗？" for scope 0, 1, 2.
std::string CancelBeforeQuestion(std::string_view contract, int scope);
// "撤销挂单", "只撤开仓", "只撤平仓".
std::string CancelScopeCaption(int scope);

// ---- price links and quote-linked entry

// One line of DefaultAmount.csv: code, buy amount, sell amount, price offset.
struct TPriceLink {
  std::string code;
  std::string buyAmount;
  std::string sellAmount;
  double offset = 0;
};
std::vector<TPriceLink> ParsePriceLinks(const std::vector<std::string>& lines);
const TPriceLink* FindPriceLink(const std::vector<TPriceLink>& links, std::string_view code);

// The values of a row of the five contract grids.
struct TPriceRowValues {
  std::string Code;
  std::string BuyPrice1;
  std::string SellPrice1;
  std::string CurrentPrice;
  std::string UpLimitPrice;
  std::string DownLimitPrice;
};
// The values of a row of the combination grid.
struct TArbitRowValues {
  std::string FirstCode;
  std::string SecondCode;
  std::string BuyPrice;
  std::string SellPrice;
  std::string UpLimitPrice;
  std::string DownLimitPrice;
};
// The depth frame: its contract, the price cell of each of its 13 rows
// (0..4 asks 卖五..卖一, 5..9 bids 买一..买五, 10 最新, 11, 12) and its limits.
struct TDepthFrameValues {
  std::string Code;
  std::array<std::string, 13> Prices;
  double UpLimit = 0;
  double DownLimit = 0;
};
// The values of a depth frame of either edition (Code, CellText(1, row),
// UpLimitPrice, DownLimitPrice).
template <typename Frame>
TDepthFrameValues DepthFrameValuesOf(const Frame& frame) {
  TDepthFrameValues values;
  values.Code = frame.Code();
  for (int row = 0; row < static_cast<int>(values.Prices.size()); ++row)
    values.Prices[static_cast<std::size_t>(row)] = frame.CellText(1, row);
  values.UpLimit = frame.UpLimitPrice();
  values.DownLimit = frame.DownLimitPrice();
  return values;
}

// What a double click puts into the entry.
struct TPickedEntry {
  bool act = false;  // false: the click changes nothing
  std::string code;  // set the code box (and check the contract) when not empty
  int side = -1;     // 0 buy, 1 sell, -1 unchanged
  bool openWhenEnabled = false;
  bool setPrice = false;
  std::string price;
  bool setAmount = false;
  std::string amount;
  bool focusPrice = false;
};

// Texts handed to an order-entry plug-in ("code;side;price;fall-back;up;down;").
std::string PriceRowQuotePicked(const TPriceRowValues& row, std::string_view column);
std::string ArbitRowQuotePicked(const TArbitRowValues& row, std::string_view column);
std::string DepthRowQuotePicked(const TDepthFrameValues& frame, int row);

// A double click on a price-grid row; column is the column's name
// (BuyPrice1, BuyAmount1, SellPrice1, SellAmount1 or another).
TPickedEntry PickFromPriceRow(const TPriceRowValues& row, std::string_view column,
                              const std::vector<TPriceLink>& links, bool enableSmartPrice);
// A double click on a depth-frame row; codeBoxText is the code box's text.
TPickedEntry PickFromDepthRow(const TDepthFrameValues& frame, int row, const std::vector<TPriceLink>& links,
                              std::string_view codeBoxText);

// The follow-price rule for one quote: the opposite best price (the last
// price when it is 0), moved by the price link's offset within the limits;
// formatted with 1 or 2 decimals for such contracts. nullopt: leave the box.
struct TFollowQuote {
  double askPrice1 = 0;
  double bidPrice1 = 0;
  double lastPrice = 0;
  double upLimit = 0;
  double downLimit = 0;
};
std::optional<std::string> FollowPriceText(int sideIndex, const TFollowQuote& quote, const TPriceLink* link,
                                           int decimals);

// The general text of a number (shortest decimal form).
std::string GeneralText(double value);

}  // namespace fxdesk

namespace fxdesk {

// A single digit typed into a code box expands to the [QuickCode] entry of
// that digit (selected whole) with UseQuickCode, else to the [QuickMode]
// entry (caret at the end) with UseQuickMode; nullopt: the text stays.
struct TCodeExpansion {
  std::string text;
  bool selectAll = false;
};
std::optional<TCodeExpansion> ExpandCodeDigit(std::string_view text, const TEntryOptions& options);

}  // namespace fxdesk

class TBizUnpacker;

namespace fxdesk {

// The information texts of a contract-check answer in order: up limit, down
// limit (in the contract's price format), enable money ("%10.2f"), buy and
// sell holdings ("%d"), all trimmed; filled counts the texts read before the
// first field that is missing.
struct TContractInfoTexts {
  std::string upLimit, downLimit, enableMoney, buyAmount, saleAmount;
  int filled = 0;
};
TContractInfoTexts ReadContractInfoTexts(TBizUnpacker& answer, const char* priceFormat);

}  // namespace fxdesk
