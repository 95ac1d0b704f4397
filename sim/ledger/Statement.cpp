// The settlement bill of the books, as aligned text lines.

#include "sim/ledger/Statement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/core/TextCodec.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxsim {

namespace {

constexpr char kBroker[] = "模拟期货经纪有限公司";
// One summary row fills exactly this width: 14 + 18 for the left pair, 4 blanks, 14 + 18 for the
// right pair, 68 in all. Changing a cell width there means changing this too, or the rules and the
// centred titles no longer fit.
constexpr std::size_t kSummaryWidth = 68;

std::string Rule(std::size_t width = kSummaryWidth) { return std::string(width, '-'); }

// The text padded with blanks to `width` GBK bytes, on the left when right-aligned.
std::string Cell(const std::string& text, std::size_t width, bool right = false) {
  // The comparison comes before the subtraction because the widths are unsigned. A text wider than
  // its cell is kept whole and pushes the rest of the line to the right.
  const std::size_t used = platform::gbkWidth(text);
  const std::string pad(used < width ? width - used : 0, ' ');
  return right ? pad + text : text + pad;
}

std::string Centred(const std::string& text) {
  // Pads on the left only: the ten-character broker name takes 20 GBK bytes and so gets (68 - 20)
  // / 2 = 24 blanks. A text wider than the line gets none.
  const std::size_t used = platform::gbkWidth(text);
  return std::string(used < kSummaryWidth ? (kSummaryWidth - used) / 2 : 0, ' ') + text;
}

std::string Money(double v) { return TToolKit::FormatMoney(v); }

// A price with as many decimals as the contract's step needs.
std::string Price(double price, const SimContract* c) {
  // Without a contract the price is printed rounded to a whole number.
  int decimals = 0;
  if (c) {
    // Counts how often the step must be multiplied by 10 to become whole, four times at most: 0.02
    // goes to 0.2 and 2, giving two decimals, and 5 gives none. The tolerance absorbs the binary
    // error of steps such as 0.02.
    for (double step = c->priceStep; decimals < 4 && std::fabs(step - std::round(step)) > 1e-9; step *= 10)
      ++decimals;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, price);
  return buf;
}

std::string Time(std::int32_t hhmmss) {
  char buf[16];
  // 93005 splits into 9, 30 and 5 and prints as 09:30:05.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
  return buf;
}

std::string BuySell(const std::string& bs) { return bs == "1" ? "买" : "卖"; }
std::string Side(const std::string& side) { return side == "1" ? "多" : "空"; }
std::string Hedge(const std::string& hedge) { return hedge == "1" ? "套保" : "投机"; }
std::string OpenClose(const std::string& direction) {
  return direction == "1" ? "开" : direction == "4" ? "平今" : "平";
}

// A table: a header row, a rule, the rows (or a line saying there are none).
struct Table {
  // The second argument lists the right-aligned columns by index, counted from 0, so inserting a
  // column means renumbering that list.
  Table(std::vector<std::pair<const char*, std::size_t>> c, std::vector<std::size_t> r)
      : columns(std::move(c)), rightAligned(std::move(r)) {}
  std::vector<std::pair<const char*, std::size_t>> columns;  // caption, width
  std::vector<std::size_t> rightAligned;
  std::vector<std::vector<std::string>> rows;

  // Cells are matched to columns by position. Missing cells become blanks, cells beyond the last
  // column are dropped, and blanks at the end of the line are cut.
  std::string Line(const std::vector<std::string>& cells) const {
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const bool right = std::find(rightAligned.begin(), rightAligned.end(), i) != rightAligned.end();
      out += Cell(i < cells.size() ? cells[i] : std::string(), columns[i].second, right);
      if (i + 1 < columns.size()) out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  void Write(std::vector<std::string>& out, const std::string& title) const {
    // One blank separates neighbouring columns, hence the count less one. The test for no columns
    // keeps the unsigned subtraction from wrapping.
    std::size_t width = columns.empty() ? 0 : columns.size() - 1;
    for (const auto& c : columns) width += c.second;
    out.push_back("");
    out.push_back(title);
    out.push_back(Rule(width));
    std::vector<std::string> header;
    for (const auto& [caption, w] : columns) header.push_back(caption);
    // The captions go through Line as well, so they get the padding and alignment of the cells
    // below them.
    out.push_back(Line(header));
    out.push_back(Rule(width));
    if (rows.empty()) out.push_back("无");
    for (const auto& r : rows) out.push_back(Line(r));
    out.push_back(Rule(width));
  }
};

}  // namespace

// Checks the date range, takes one fund snapshot for the summary, then appends each table to the
// same list of lines. The fills loop also gathers the lots and fees that the last table prints.
// The prices given here serve both the fund snapshot and the rows of open lots.
std::vector<std::string> SettlementStatement(Ledger& books, const StatementRequest& request,
                                             const LedgerPrices& prices, SimRefusal* why) {
  const Scenario& world = books.World();
  const std::string& day = world.tradingDate;
  // Comparing the strings orders the dates because yyyymmdd has a fixed width, and both ends
  // belong to the range. Returning here also comes before Account, which would open books for the
  // account on first use.
  if (day < request.fromDate || day > request.toDate) {
    if (why) *why = kRefuseNoStatement();
    return {};
  }
  LedgerAccount& account = books.Account(request.account);
  // Null for an account the scenario does not list; its name is then left blank.
  const SimAccount* known = world.FindAccount(request.account);
  const LedgerFund fund = books.Fund(request.account, prices);

  std::vector<std::string> out;
  out.push_back(Centred(kBroker));
  out.push_back(Centred(request.monthly ? "交易结算单(盯市) 月报" : "交易结算单(盯市)"));
  out.push_back("");
  out.push_back(Cell("客户号：" + request.account, 36) + "客户名称：" + (known ? known->clientName : ""));
  out.push_back(request.monthly ? "日期：" + request.fromDate + "-" + request.toDate : "日期：" + day);

  // Account summary: the balance on the left, what it is used for on the right.
  out.push_back("");
  out.push_back(Cell("资金状况", 36) + "币种：人民币");
  out.push_back(Rule());
  // Row i joins left[i] with right[i] and the loop counts by this array, so both must keep the
  // same length.
  const std::pair<std::string, std::string> left[] = {
      {"期初结存", Money(fund.startBalance)}, {"出入金", Money(fund.deposits - fund.withdrawals)},
      {"平仓盈亏", Money(fund.closeProfit)},  {"持仓盯市盈亏", Money(fund.holdProfit)},
      {"手续费", Money(fund.fees)},           {"期末结存", Money(fund.balance)}};
  char risk[32];
  std::snprintf(risk, sizeof risk, "%.2f%%", fund.RiskPercent());
  const std::pair<std::string, std::string> right[] = {{"客户权益", Money(fund.equity)},
                                                       {"保证金占用", Money(fund.margin)},
                                                       {"挂单冻结", Money(fund.Frozen())},
                                                       {"可用资金", Money(fund.available)},
                                                       {"风险度", risk},
                                                       {"可取资金", Money(fund.fetchable)}};
  for (std::size_t i = 0; i < std::size(left); ++i)
    out.push_back(Cell(left[i].first + "：", 14) + Cell(left[i].second, 18, true) + "    " +
                  Cell(right[i].first + "：", 14) + Cell(right[i].second, 18, true));
  out.push_back(Rule());

  Table moves{{{"发生日期", 10}, {"时间", 8}, {"类型", 6}, {"入金", 16}, {"出金", 16}, {"说明", 30}}, {3, 4}};
  for (const LedgerJournalLine& j : account.journal) {
    // The journal also has flags for fees and close profit, which are left out here. The flag is a
    // std::string, so this compares text and not pointers.
    if (j.flag != kJournalDeposit && j.flag != kJournalWithdrawal) continue;
    // The sign picks the column: -500 shows as 500 under withdrawals, with the deposit cell empty.
    const bool in = j.amount >= 0;
    moves.rows.push_back(
        {day, Time(j.time), j.name, in ? Money(j.amount) : "", in ? "" : Money(-j.amount), j.remark});
  }
  moves.Write(out, "出入金明细");

  Table fills{{{"成交日期", 10},
               {"成交时间", 8},
               {"合约", 8},
               {"买卖", 4},
               {"开平", 4},
               {"投保", 4},
               {"成交价", 10},
               {"手数", 5},
               {"成交额", 16},
               {"手续费", 10},
               {"平仓盈亏", 12},
               {"委托号", 6}},
              {6, 7, 8, 9, 10, 11}};
  // Being a map, it also puts the fee summary in order of contract code.
  std::map<std::string, std::pair<std::int32_t, double>> feesByContract;  // lots, fee
  for (const LedgerFill& f : books.Fills()) {
    if (f.account != request.account) continue;
    const SimContract* c = world.FindContract(f.contract);
    // A price of 3500 with multiplier 10 and 2 lots gives 70000; a contract the scenario lacks
    // counts with multiplier 1.
    const double value = f.price * (c ? c->multiplier : 1) * f.hands;
    fills.rows.push_back({day, Time(f.time), f.contract, BuySell(f.bs), OpenClose(f.direction),
                          Hedge(f.hedge), Price(f.price, c), std::to_string(f.hands), Money(value),
                          Money(f.fee), f.direction == "1" ? "" : Money(f.closeProfit),
                          std::to_string(f.entrustNo)});
    auto& sum = feesByContract[f.contract];
    sum.first += f.hands;
    sum.second += f.fee;
  }
  fills.Write(out, "成交记录");

  Table closes{{{"平仓日期", 10},
                {"合约", 8},
                {"持仓", 4},
                {"投保", 4},
                {"开仓日期", 10},
                {"开仓价", 10},
                {"昨结算", 10},
                {"平仓价", 10},
                {"手数", 5},
                {"平仓盈亏", 12},
                {"逐笔盈亏", 12}},
               {5, 6, 7, 8, 9, 10}};
  for (const LedgerClose& x : books.Closes()) {
    if (x.account != request.account) continue;
    const SimContract* c = world.FindContract(x.contract);
    // The previous settlement is shown only for earlier lots, as today's lots are marked against
    // their open price.
    closes.rows.push_back({day, x.contract, Side(x.side), Hedge(x.hedge), x.openDate, Price(x.openPrice, c),
                           x.today ? "" : Price(x.preSettlement, c), Price(x.closePrice, c),
                           std::to_string(x.hands), Money(x.profit), Money(x.profitFloat)});
  }
  closes.Write(out, "平仓明细");

  Table lots{{{"合约", 8},
              {"持仓", 4},
              {"投保", 4},
              {"开仓日期", 10},
              {"手数", 5},
              {"开仓价", 10},
              {"昨结算", 10},
              {"结算价", 10},
              {"盯市盈亏", 12},
              {"浮动盈亏", 12},
              {"保证金", 14}},
             {4, 5, 6, 7, 8, 9, 10}};
  for (const auto& [key, held] : account.positions) {
    const SimContract* c = world.FindContract(key.contract);
    // Without the contract there is no multiplier, settlement price or margin ratio to reckon
    // with.
    if (!c) continue;
    // An empty price function is tested first, since calling one throws.
    const double last = prices && prices(*c) > 0 ? prices(*c) : c->preSettlement;
    const double sign = key.side == "1" ? 1.0 : -1.0;
    for (const LedgerLot& l : held) {
      // Take 2 earlier long lots opened at 3480, with settlement 3500, last price 3510 and
      // multiplier 10. The marked profit is (3510 - 3500) x 10 x 2 = 200 and the floating one 600;
      // margin is reckoned on 3500. Had they been opened today, 3480 would be the base and both
      // profits 600.
      const double base = l.today ? l.openPrice : c->preSettlement;
      lots.rows.push_back(
          {key.contract, Side(key.side), Hedge(key.hedge), l.openDate, std::to_string(l.hands),
           Price(l.openPrice, c), l.today ? "" : Price(c->preSettlement, c), Price(last, c),
           Money(RoundCents(sign * (last - base) * c->multiplier * l.hands)),
           Money(RoundCents(sign * (last - l.openPrice) * c->multiplier * l.hands)),
           Money(RoundCents(base * c->multiplier * l.hands * Ledger::MarginRatio(*c, key.side)))});
    }
  }
  lots.Write(out, "持仓明细");

  Table fees{{{"合约", 8}, {"成交手数", 8}, {"手续费", 16}}, {1, 2}};
  for (const auto& [contract, sum] : feesByContract)
    fees.rows.push_back({contract, std::to_string(sum.first), Money(RoundCents(sum.second))});
  // The total comes from the fund snapshot, so it matches the fee in the summary. It is added only
  // when there are rows, so that an empty table still prints its line for none.
  if (!fees.rows.empty()) fees.rows.push_back({"合计", "", Money(fund.fees)});
  fees.Write(out, "手续费汇总");

  out.push_back("");
  out.push_back("盯市盈亏以昨结算价为今日以前开仓的成本，浮动盈亏以开仓价为成本；结算价为查询时的最新价。");
  return out;
}

}  // namespace fxsim
