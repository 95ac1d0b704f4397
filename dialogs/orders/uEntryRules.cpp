/*
 * Turns the texts of an order entry into a checked entrust record, and clicks on quote rows into
 * the values an entry takes over. An entry passes through CheckEntryValues, which yields plain
 * values and the exchange; Validate then puts them into the record, whose source and kind
 * ApplySourceAndKind may adjust before EntrustOrderText words it. On the quote side, a clicked row
 * becomes either a semicolon-separated text or a TPickedEntry, the latter shifted by the
 * contract's price link. No state is kept here between calls: inputs arrive as arguments, results
 * leave through return values and reference parameters.
 */
#include "dialogs/orders/uEntryRules.h"

#include <cmath>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

// N is deduced from the array itself, so the size handed on cannot differ from the field's; a
// plain char pointer does not compile here.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  platform::writeFixed(field, N, platform::trimBlanks(text));
}

TEntryCheck Fail(std::string message, TEntryField focus) { return {false, std::move(message), focus}; }

// "-" counts as an unknown exchange just like an empty hint, so both lead to a lookup by code.
bool NeedsExchange(std::string_view hint) { return hint.empty() || hint == "-"; }

// fxdesk's record: the values, the limits in the mini window, the token.
TEntryCheck Validate(const TEntryInput& in, const TEntryLookups& lookups, TEntrustRecord& record,
                     std::string& codeHint, bool mini) {
  // The record is cleared first, so nothing of an earlier order stays behind when a check fails
  // halfway.
  ClearEntrust(record);
  TEntryValues values;
  const TEntryCheck check = CheckEntryValues(in, lookups, values, codeHint, {.mini = mini});
  // Runs before the result is looked at: after a refusal the record still receives the values
  // accepted up to the failing check. The limits, token, source and kind below are set only for an
  // entry that passed.
  PutEntryValues(record, values);
  if (!check.ok) return check;
  if (mini) {
    Put(record.uplimited_price, in.upLimitText);
    Put(record.downlimited_price, in.downLimitText);
  }
  SetEntrustToken(record, in.token);
  record.entrust_source = kEntrustSourceNormal;
  record.entrust_kind = kEntrustKindNormal;
  return {};
}

// Keeps p on the permitted side of a limit: capAbove treats the limit as a ceiling, otherwise it
// is a floor. When the limit applies, its own trimmed text is returned, not a reformatted number:
// p 105 under a ceiling of "100.00" gives "100.00", while p 99 gives p as text.
std::string LimitCapped(double p, std::string_view limitText, bool capAbove) {
  // A limit that is 0, missing or "-" bounds nothing.
  const auto limit = ReadNumber(limitText);
  if (!limit || *limit <= 0) return GeneralText(p);
  if (capAbove) return *limit >= p ? GeneralText(p) : std::string(platform::trimBlanks(limitText));
  return *limit > p ? std::string(platform::trimBlanks(limitText)) : GeneralText(p);
}

// Uses the last price when the quoted one does not read as a number or equals 0.0001 within
// rounding error. If the chosen text is "-" or empty, the result is "0", so the caller gets a text
// it can calculate with.
std::string PriceOrLast(std::string_view price, std::string_view last) {
  const auto v = ReadNumber(price);
  std::string text = v && std::fabs(*v - 0.0001) > 1e-12 ? std::string(platform::trimBlanks(price))
                                                         : std::string(platform::trimBlanks(last));
  return text == "-" || text.empty() ? "0" : text;
}

}  // namespace

// The checks run in a fixed order and the first failure ends them, which decides the message and
// the field to focus. values fills up as checks pass, so it is complete only when the result is
// ok. codeHint is an output as well and may hold a looked-up exchange even after a refusal.
TEntryCheck CheckEntryValues(const TEntryInput& in, const TEntryLookups& lookups, TEntryValues& values,
                             std::string& codeHint, const TEntryRuleParams& params) {
  values = {};
  codeHint = in.codeHint;
  const std::string code = platform::trimBlanks(in.code);
  // The exchange is known before the market-order check, so that a code
  // whose exchange the box has not been told yet cannot slip through it.
  if (NeedsExchange(codeHint) && lookups.exchangeOf) codeHint = lookups.exchangeOf(code);

  // An unconfirmed bill refuses what may open: "1 开仓", and in the mini
  // window also "7 自动", which the back end may turn into an opening order.
  const std::string ocHint = OpenCloseHintOf(in.openCloseText);
  // Comes before the empty-code check, so an unconfirmed bill is reported even when no code has
  // been typed.
  if (in.billFlag == "1" && (in.openCloseIndex == 0 || (params.mini && ocHint == "7")))
    return Fail(BillRefusalText(in.billAskedAgain), TEntryField::Code);
  if (code.empty()) return Fail("请输入合约代码！", TEntryField::Code);
  values.code = code;
  if (platform::trimBlanks(in.sideText).empty()) return Fail("请选择买卖方向！", TEntryField::Side);
  values.side = SideHintOf(in.sideText);
  if (platform::trimBlanks(in.openCloseText).empty()) return Fail("请选择开平方向！", TEntryField::OpenClose);
  values.direction = ocHint;

  const std::string price = platform::trimBlanks(in.price);
  if (price.empty()) return Fail("请输入委托价格！", TEntryField::Price);
  const auto priceValue = ReadNumber(price);
  // A price of 0 stands for a market order, which is refused for this exchange only; elsewhere 0
  // passes as a valid price.
  if (codeHint == kExchShanghai && priceValue.value_or(0) == 0)
    return Fail("该市场暂不支持市价委托！", TEntryField::Price);
  if (!priceValue) return Fail("委托价格输入非法！", TEntryField::Price);
  values.price = price;

  const std::string amount = platform::trimBlanks(in.amount);
  if (amount.empty()) return Fail("请输入委托手数！", TEntryField::Amount);
  const auto hands = platform::parseInt32(amount);
  // A negative amount is refused like a zero one: it cannot be an order.
  if (!hands || *hands <= 0) return Fail("请正确输入委托手数！", TEntryField::Amount);
  // Without a multiplier the amount goes out as the trimmed text that was typed; the parsed number
  // serves only for the check.
  std::string sent = amount;
  // The mini window ignores the multiplier. The two refusals differ: no result means the
  // multiplier itself is unusable, while a result of 0 means the product rounds to less than one
  // hand, as with 1 hand times 0.5.
  if (!params.mini && in.multiplierActive) {
    const auto multiplied = MultipliedAmount(*hands, in.multiplierText);
    if (!multiplied) return Fail("委托倍率输入不合法,请检查", TEntryField::None);
    if (*multiplied <= 0) return Fail("委托手数乘以倍率后不足1手,请检查", TEntryField::Amount);
    sent = std::to_string(*multiplied);
  }
  values.amount = sent;

  // With f4Speculation set, an order on this exchange goes out as speculation even when the hedge
  // box is ticked.
  const bool speculation = params.f4Speculation && codeHint == kExchFinancial;
  values.hedge = in.hedge && !speculation ? kHedgeHedging : kHedgeSpeculation;
  if (NeedsExchange(codeHint) && lookups.exchangeOf) codeHint = lookups.exchangeOf(code);
  values.exchange = codeHint;
  // The trading code depends on both the exchange and the hedge flag, so both must be settled
  // before this lookup. With no lookup function the account stays empty and the entry is refused.
  const std::string account =
      lookups.tradingCode ? lookups.tradingCode(codeHint, values.hedge) : std::string();
  if (account.empty()) return Fail("未找到该市场交易编码！", TEntryField::Code);
  values.tradingCode = account;
  return {};
}

// Looks for the digit anywhere in the text, and "1" wins if both occur. A text with neither gives
// an empty hint.
std::string SideHintOf(std::string_view sideText) {
  if (sideText.find('1') != std::string_view::npos) return "1";
  if (sideText.find('2') != std::string_view::npos) return "2";
  return {};
}

// Only the first character counts, so the item text must begin with its digit. "3" and anything
// else outside the listed digits give an empty hint.
std::string OpenCloseHintOf(std::string_view openCloseText) {
  if (openCloseText.empty()) return {};
  const char c = openCloseText.front();
  switch (c) {
    case '1':
    case '2':
    case '4':
    case '5':
    case '6':
    case '7':
      return std::string(1, c);
    default:
      return {};
  }
}

// The price check knows automatic ("7") as opening ("1"), and "5" is sent as "2"; other hints pass
// unchanged.
std::string PriceCheckDirection(std::string_view openCloseHint) {
  if (openCloseHint == "7") return "1";
  if (openCloseHint == "5") return "2";
  return std::string(openCloseHint);
}

TEntryCheck ValidateEntry(const TEntryInput& in, const TEntryLookups& lookups, TEntrustRecord& record,
                          std::string& codeHint) {
  return Validate(in, lookups, record, codeHint, false);
}

// Differs from ValidateEntry in three ways: an unconfirmed bill also refuses "7 自动", the
// multiplier is not applied, and both price limits are written into the record.
TEntryCheck ValidateMiniEntry(const TEntryInput& in, const TEntryLookups& lookups, TEntrustRecord& record,
                              std::string& codeHint) {
  return Validate(in, lookups, record, codeHint, true);
}

// Accepts multipliers above 0 up to and including 20; text that is no number counts as 0 and is
// refused. The negated comparison also refuses NaN. In the default rounding mode halves go to the
// even number: 3 times 1.5 is 4.5 and gives 4, 5 times 1.5 is 7.5 and gives 8.
std::optional<long long> MultipliedAmount(long long hands, std::string_view multiplierText) {
  const double m = ReadNumber(multiplierText).value_or(0);
  if (!(m > 0) || m > 20) return std::nullopt;
  return static_cast<long long>(std::nearbyint(static_cast<double>(hands) * m));
}

// Needs a record whose direction is already filled in. The order of the two steps matters: an
// automatic direction comes second and sets the source back to normal, so such an order in mode 4
// ends with the normal source and the automatic kind. Records that match neither case stay as they
// are.
void ApplySourceAndKind(TEntrustRecord& record, int mode) {
  if (mode == 4) {
    record.entrust_source = kEntrustSourceOneClick;
    record.entrust_kind = kEntrustKindAuto;
  }
  if (platform::trimBlanks(platform::readFixed(record.futures_direction, sizeof record.futures_direction)) ==
      kDirectionAuto) {
    record.entrust_source = kEntrustSourceNormal;
    record.entrust_kind = kEntrustKindAuto;
  }
}

// The trading code joins the hedge text in the brackets only when there is one: "(H,T)" with it,
// "(H)" without.
std::string OrderText(const TOrderTextParts& p) {
  auto t = [](const std::string& s) { return platform::trimBlanks(s); };
  std::string text = "合约：" + t(p.code) + "|" + t(p.side) + "(" + t(p.hedge);
  if (!p.tradingCode.empty()) text += "," + t(p.tradingCode);
  return text + ")" + "|" + t(p.openClose) + "|" + "价格：" + t(p.price) + "|" + "数量：" + t(p.amount);
}

// Words the order from the finished record rather than from the controls, so the text shows what
// the record holds, including a multiplied amount. The trading code is left out on purpose of the
// empty field, which drops it from the brackets.
std::string EntrustOrderText(const TEntrustRecord& r) {
  auto f = [](const auto& field) { return platform::trimBlanks(platform::readFixed(field, sizeof field)); };
  return OrderText({.code = f(r.contract_code),
                    .side = TBusinessToolKit::BuySellText(f(r.entrust_bs)),
                    .hedge = TBusinessToolKit::HedgeText(f(r.hedge_type)),
                    .tradingCode = {},
                    .openClose = TBusinessToolKit::OpenCloseText(f(r.futures_direction)),
                    .price = f(r.futu_entrust_price),
                    .amount = f(r.entrust_amount)});
}

// Gives 1 for a zero price, the market order of CheckEntryValues, and 0 for a real price. Text
// that is no number counts as zero.
std::int32_t EntrustPropOf(std::string_view price) { return ReadNumber(price).value_or(0) == 0 ? 1 : 0; }

std::string CancelScopeCaption(int scope) {
  switch (scope) {
    case 1:
      return "只撤开仓";
    case 2:
      return "只撤平仓";
    default:
      return "撤销挂单";
  }
}

// Uses the same scopes as CancelScopeCaption: 1 opening, 2 closing. Any other value leaves the
// word out, so the question covers the contract's orders of both kinds.
std::string CancelBeforeQuestion(std::string_view contract, int scope) {
  const char* what = scope == 1 ? "开仓" : scope == 2 ? "平仓" : "";
  return "真的要撤消合约[" + std::string(contract) + "]的所有" + what + "委托单吗？";
}

std::string GeneralText(double value) { return answers::FloatText(value); }

// Each line reads code, buy amount, sell amount, offset: "X,1,2,5" buys 1, sells 2 and shifts the
// price by 5. Blank lines are skipped; repeated codes are kept in line order.
std::vector<TPriceLink> ParsePriceLinks(const std::vector<std::string>& lines) {
  std::vector<TPriceLink> links;
  for (const auto& line : lines) {
    if (platform::trimBlanks(line).empty()) continue;
    TPriceLink l;
    l.code = platform::trimBlanks(TToolKit::GetField(line, 0, ','));
    l.buyAmount = platform::trimBlanks(TToolKit::GetField(line, 1, ','));
    l.sellAmount = platform::trimBlanks(TToolKit::GetField(line, 2, ','));
    l.offset = answers::NumberOrZero(TToolKit::GetField(line, 3, ','));
    links.push_back(std::move(l));
  }
  return links;
}

// Returns the first link with exactly this code, so an earlier line wins over a later duplicate,
// or null when there is none. The pointer refers into links and must not be used once that vector
// changes or goes away.
const TPriceLink* FindPriceLink(const std::vector<TPriceLink>& links, std::string_view code) {
  const std::string c = platform::trimBlanks(code);
  for (const auto& l : links)
    if (l.code == c) return &l;
  return nullptr;
}

namespace {
bool IsBidColumn(std::string_view c) { return c == "BuyPrice1" || c == "BuyAmount1"; }
bool IsAskColumn(std::string_view c) { return c == "SellPrice1" || c == "SellAmount1"; }
// Ends each field with a semicolon, the last one too, so an empty field keeps its place: "X", "2",
// "10", "", "12", "8" become "X;2;10;;12;8;".
std::string Picked(std::initializer_list<std::string_view> fields) {
  std::string s;
  for (auto f : fields) (s += f) += ';';
  return s;
}
}  // namespace

// The side is the one that trades against the clicked quote: a bid cell gives "2" (sell) at the
// bid, an ask cell "1" (buy) at the ask. Other columns carry just the code and side "1".
std::string PriceRowQuotePicked(const TPriceRowValues& row, std::string_view column) {
  if (IsBidColumn(column))
    return Picked({row.Code, "2", row.BuyPrice1, row.CurrentPrice, row.UpLimitPrice, row.DownLimitPrice});
  if (IsAskColumn(column))
    return Picked({row.Code, "1", row.SellPrice1, row.CurrentPrice, row.UpLimitPrice, row.DownLimitPrice});
  return row.Code + ";1;;;;";
}

// The pair's code is both legs joined by "&". The last-price field stays empty, and a column that
// is not one of the two bid columns is handled as the ask.
std::string ArbitRowQuotePicked(const TArbitRowValues& row, std::string_view column) {
  const std::string code = row.FirstCode + "&" + row.SecondCode;
  if (column == "BuyPrice" || column == "BuyAmount")
    return Picked({code, "2", row.BuyPrice, "", row.UpLimitPrice, row.DownLimitPrice});
  return Picked({code, "1", row.SellPrice, "", row.UpLimitPrice, row.DownLimitPrice});
}

// Rows 5 to 9 are the bids and give "2"; other rows give "1". A row outside 0 to 12 yields an
// empty price instead of reading past the array.
std::string DepthRowQuotePicked(const TDepthFrameValues& frame, int row) {
  const std::string price =
      row >= 0 && row < 13 ? frame.Prices[static_cast<std::size_t>(row)] : std::string();
  // Picked receives views of temporary strings here; they live until the full expression ends, so
  // the call must finish using them, as it does by copying into its result.
  return Picked({platform::trimBlanks(frame.Code), row >= 5 && row <= 9 ? "2" : "1", price, "",
                 GeneralText(frame.UpLimit), GeneralText(frame.DownLimit)});
}

TPickedEntry PickFromPriceRow(const TPriceRowValues& row, std::string_view column,
                              const std::vector<TPriceLink>& links, bool enableSmartPrice) {
  TPickedEntry e;
  e.act = true;
  e.code = platform::trimBlanks(row.Code);
  e.setPrice = true;  // the price box is emptied at least
  e.focusPrice = true;
  const TPriceLink* link = FindPriceLink(links, e.code);
  if (IsBidColumn(column) || IsAskColumn(column)) {
    const bool bid = IsBidColumn(column);
    // Side index 0 is buy and 1 is sell, so clicking a bid prepares a sell order.
    e.side = bid ? 1 : 0;
    e.openWhenEnabled = true;
    e.price = PriceOrLast(bid ? row.BuyPrice1 : row.SellPrice1, row.CurrentPrice);
    e.setAmount = true;
    if (link) {
      e.amount = bid ? link->sellAmount : link->buyAmount;
      const double price = answers::NumberOrZero(e.price);
      // A link moves the price toward a quicker fill, but not past the day's limit: a bid of 100
      // with offset 2 gives 98, or 99 when the down limit is 99. An ask moves up in the same way.
      e.price = bid ? LimitCapped(price - link->offset, row.DownLimitPrice, false)
                    : LimitCapped(price + link->offset, row.UpLimitPrice, true);
    }
  } else if (enableSmartPrice) {
    const std::string last = platform::trimBlanks(row.CurrentPrice);
    e.price = last == "-" || last.empty() ? "0" : last;
  }
  return e;
}

// Rows 0 to 4 are asks and prepare a buy, rows 5 to 9 are bids and prepare a sell. An empty code
// or a row outside 0 to 12 returns the entry with act not set here, so callers must look at act
// first.
TPickedEntry PickFromDepthRow(const TDepthFrameValues& frame, int row, const std::vector<TPriceLink>& links,
                              std::string_view codeBoxText) {
  TPickedEntry e;
  const std::string code = platform::trimBlanks(frame.Code);
  if (code.empty() || row < 0 || row > 12) return e;
  e.act = true;
  // The code is passed on only when it differs from the one already in the code box.
  if (platform::trimBlanks(codeBoxText) != code) e.code = code;
  if (row >= 10) return e;  // 最新 and the rows below it only set the contract
  const bool buy = row <= 4;
  e.side = buy ? 0 : 1;
  e.openWhenEnabled = true;
  e.setPrice = true;
  e.focusPrice = true;
  const std::string& cell = frame.Prices[static_cast<std::size_t>(row)];
  const auto v = ReadNumber(cell);
  // A cell that is no number, or not above 0.0001, is replaced by the last price in row 10, and by
  // "0" if that is missing too.
  std::string price = v && *v > 0.0001 ? platform::trimBlanks(cell) : platform::trimBlanks(frame.Prices[10]);
  if (price == "-" || price.empty()) price = "0";
  e.price = price;
  e.setAmount = true;
  if (const TPriceLink* link = FindPriceLink(links, code)) {
    const double p = answers::NumberOrZero(price);
    if (buy) {
      e.amount = link->buyAmount;
      const double q = p + link->offset;
      // The offset result is capped only when the frame has a limit above 0: 100 plus 2 with an up
      // limit of 101 gives 101, and with a limit of 0 stays 102.
      e.price = frame.UpLimit > 0 && q > frame.UpLimit ? GeneralText(frame.UpLimit) : GeneralText(q);
    } else {
      e.amount = link->sellAmount;
      const double q = p - link->offset;
      e.price = frame.DownLimit > 0 && q <= frame.DownLimit ? GeneralText(frame.DownLimit) : GeneralText(q);
    }
  }
  return e;
}

// A buy follows the best ask and a sell the best bid, with the last price standing in for a quote
// of 0. A side index other than 0 or 1, such as an empty box, gives no price.
std::optional<std::string> FollowPriceText(int sideIndex, const TFollowQuote& quote, const TPriceLink* link,
                                           int decimals) {
  if (sideIndex != 0 && sideIndex != 1) return std::nullopt;
  const bool buy = sideIndex == 0;
  std::string text = GeneralText(buy ? quote.askPrice1 : quote.bidPrice1);
  if (text == "0") text = GeneralText(quote.lastPrice);
  if (link) {
    const double p = answers::NumberOrZero(text) + (buy ? link->offset : -link->offset);
    // A shift that would cross the limit is dropped, not capped as in the row pickers: ask 100
    // with offset 5 and up limit 103 stays at 100.
    if (buy ? p <= quote.upLimit : p >= quote.downLimit) text = GeneralText(p);
  }
  // Only 1 or 2 decimals force a fixed format, so "100" becomes "100.0" or "100.00"; other values
  // leave the text alone.
  if (decimals == 1 || decimals == 2) {
    if (const auto v = ReadNumber(text)) text = answers::FormatNumber(decimals == 1 ? "%.1f" : "%.2f", *v);
  }
  return text;
}

}  // namespace fxdesk

namespace fxdesk {

// Expands a text of exactly one digit. Quick codes take precedence: while they are on, an empty
// slot gives no expansion and the quick modes are not tried. The flag in the result tells which
// list the text came from, true for quick codes.
std::optional<TCodeExpansion> ExpandCodeDigit(std::string_view text, const TEntryOptions& options) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto digit = static_cast<std::size_t>(text[0] - '0');
  if (options.UseQuickCode) {
    if (options.QuickCodes[digit].empty()) return std::nullopt;
    return TCodeExpansion{options.QuickCodes[digit], true};
  }
  if (options.UseQuickMode) {
    if (options.QuickModes[digit].empty()) return std::nullopt;
    return TCodeExpansion{options.QuickModes[digit], false};
  }
  return std::nullopt;
}

}  // namespace fxdesk

#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

// The fields are read in a fixed order joined by &&, so reading stops at the first one absent from
// the answer. If enable_balance is absent, both amounts stay unread even when present. filled
// counts the fields read, which tells the caller how far the texts are valid.
TContractInfoTexts ReadContractInfoTexts(TBizUnpacker& u, const char* priceFormat) {
  TContractInfoTexts t;
  auto number = [&](const char* field, const char* format, std::string& out) {
    if (!u.FieldExists(field)) return false;
    // Trimming removes the padding that a width such as "%10.2f" puts in front of short numbers.
    out = platform::trimBlanks(answers::FormatNumber(format, u.FieldByName(field)->AsFloat()));
    ++t.filled;
    return true;
  };
  auto integer = [&](const char* field, std::string& out) {
    if (!u.FieldExists(field)) return false;
    out = std::to_string(u.FieldByName(field)->AsInteger());
    ++t.filled;
    return true;
  };
  (void)(number("uplimited_price", priceFormat, t.upLimit) &&
         number("downlimited_price", priceFormat, t.downLimit) &&
         number("enable_balance", "%10.2f", t.enableMoney) && integer("buy_amount", t.buyAmount) &&
         integer("sale_amount", t.saleAmount));
  return t;
}

}  // namespace fxdesk
