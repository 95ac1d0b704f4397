// The group order entry's rules without a window: price formats, steppers,
// the host's quote text and market record, and the checks and split of a
// group order with the lines that report its sending.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/TextCodec.h"
#include "plugins/group/entry/uGroupEntryRules.h"

using namespace basketplug;

namespace {

// Builds a record for one client; the braces zero the fields not set here. Client, Group and
// Member fill the same record type and differ by Kind, so a flat list can hold all three. Members
// refer to their group by GroupNo and to their client by FundAccount.
TAgencyClientRecord Client(std::string_view account) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedClient;
  platform::writeFixed(r.FundAccount, account);
  return r;
}
TAgencyClientRecord Group(std::int32_t no, std::int32_t mode) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedGroup;
  r.GroupNo = no;
  r.OrderMode = mode;
  return r;
}
// The ratio is the member's weight in the split: a multiplier of the amount in a group by base, a
// share of the ratio sum in a group by total.
TAgencyClientRecord Member(std::int32_t group, std::string_view account, std::int32_t ratio) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedMember;
  r.GroupNo = group;
  platform::writeFixed(r.FundAccount, account);
  r.BaseRatio = ratio;
  return r;
}

// Group 5 by base and group 6 by total, both with members of ratios 1, 2, 3;
// group 7 by total with ratios 0; group 8 without members.
TClientRecords Records() {
  // The member order matters: Lots joins the shares in plan order, and the expected strings name
  // 80001111 first. Group 7's one member has ratio 0, which makes its ratio sum 0, and group 8 has
  // no member rows; both exist to be refused.
  return {Client("80001111"),
          Client("80002222"),
          Client("80003333"),
          Group(5, 1),
          Group(6, 2),
          Group(7, 2),
          Group(8, 2),
          Member(5, "80001111", 1),
          Member(5, "80002222", 2),
          Member(5, "80003333", 3),
          Member(6, "80001111", 1),
          Member(6, "80002222", 2),
          Member(6, "80003333", 3),
          Member(7, "80001111", 0)};
}

// Gives an order that passes the checks for group 5 once selector and amount are good, so a test
// case can spoil a single input. The entry mode keeps its default, which plans a group order;
// single-client cases set kEntryClient afterwards.
TGroupOrderInput Order(std::string selector, std::string amount, std::string price = "3500",
                       std::string exch = "F1") {
  TGroupOrderInput in;
  in.selector = std::move(selector);
  in.exchType = std::move(exch);
  in.code = "cu2405";
  in.bs = "1";
  in.kp = "1";
  in.price = std::move(price);
  in.amount = std::move(amount);
  return in;
}

// Flattens a plan into one comparable string such as "80001111=2;80002222=4;". Shares of unchecked
// members are left out unless sentOnly is false, so the string shows what would really be sent.
std::string Lots(const TGroupOrderPlan& plan, bool sentOnly = true) {
  std::string out;
  for (const auto& s : plan.shares)
    if (s.checked || !sentOnly) out += s.account + "=" + std::to_string(s.lots) + ";";
  return out;
}

}  // namespace

TEST(GroupEntryRules, PriceFormatsFromStepsAndTags) {
  // The format has as many decimals as the step needs: 0.05 gives two, 1.5 gives one. Four
  // decimals still count, but a step of 0.00001 falls back to none.
  struct {
    double step;
    const char* format;
  } steps[] = {{0.2, "%.1f"},    {0.05, "%.2f"},    {5, "%.0f"},
               {0.0001, "%.4f"}, {0.00001, "%.0f"}, {1.5, "%.1f"}};
  for (const auto& c : steps) EXPECT_EQ(PriceFormatOfDecimals(StepDecimals(c.step)), c.format) << c.step;
  EXPECT_EQ(PriceFormatOfDecimals(-1), "%.0f");  // a code outside the contract cache
  // The grids keep two decimals for such a code, the step's decimals else.
  EXPECT_EQ(GridPriceFormatOfDecimals(-1), "%.2f");
  EXPECT_EQ(GridPriceFormatOfDecimals(StepDecimals(0.005)), "%.3f");
  EXPECT_EQ(GridPriceFormatOfDecimals(StepDecimals(1)), "%.0f");
  // A tag is the price step in thousandths: 200 is 0.2 and needs one decimal, 5 is 0.005 and needs
  // three. Zero and negative tags carry no step and give an empty format.
  struct {
    std::int32_t tag;
    const char* format;
  } tags[] = {{200, "%.1f"}, {50, "%.2f"}, {5000, "%.0f"}, {1000, "%.0f"}, {5, "%.3f"}, {0, ""}, {-3, ""}};
  for (const auto& c : tags) EXPECT_EQ(StepFormatOfTag(c.tag), c.format) << c.tag;
  EXPECT_EQ(FormatPrice("%.2f", 3.456), "3.46");
}

TEST(GroupEntryRules, QuickEntriesAreFoundOnlyForADigitInTheList) {
  // The braces leave the other slots empty, so a digit without an entry reads the same as text
  // that is no digit: both give "".
  TQuickList list{};
  list[3] = "cu2405";
  EXPECT_EQ(QuickEntryAt(list, "3"), "cu2405");
  EXPECT_EQ(QuickEntryAt(list, "4"), "");
  EXPECT_EQ(QuickEntryAt(list, "x"), "");
  // "10" and "-1" would parse as numbers, yet must not be used as an index into the list.
  EXPECT_EQ(QuickEntryAt(list, "10"), "");
  EXPECT_EQ(QuickEntryAt(list, "-1"), "");
}

TEST(GroupEntryRules, SteppersKeepPricesAndQuantitiesSound) {
  using K = TStepOutcome::Kind;
  struct {
    const char* text;
    bool up;
    const char* format;
    K kind;
    const char* result;
  } prices[] = {
      {"", true, "%.1f", K::Set, "2"},        // ten steps of 0.2
      {"0.2", false, "%.1f", K::Set, "0.0"},  // never below 0
      {"0", false, "%.1f", K::Set, "0.0"},    //
      {"3500", true, "%.1f", K::Set, "3500.2"}, {"3500.2", false, "", K::Set, "3500"},
      {"abc", true, "%.1f", K::Invalid, ""},
  };
  for (const auto& c : prices) {
    // 200 is the step tag for 0.2, so "3500" goes up to "3500.2". With an empty format the result
    // has no fixed decimals: "3500.2" goes down to "3500".
    const auto out = StepPrice(c.text, 200, c.up, c.format);
    EXPECT_EQ(out.kind, c.kind) << c.text;
    EXPECT_EQ(out.text, c.result) << c.text;
  }
  // The quantity stops at 1 going down. A negative text, or one already at the largest 32-bit
  // value where adding 1 would overflow, is Unchanged. The result text is then empty, so a caller
  // must look at the kind before writing the text back.
  struct {
    const char* text;
    bool up;
    K kind;
    const char* result;
  } amounts[] = {{"", true, K::Set, "1"},
                 {"1", false, K::Set, "1"},
                 {"3", false, K::Set, "2"},
                 {"3", true, K::Set, "4"},
                 {"abc", true, K::Invalid, ""},
                 {"-2", true, K::Unchanged, ""},
                 {"2147483647", true, K::Unchanged, ""}};
  for (const auto& c : amounts) {
    const auto out = StepAmount(c.text, 1, c.up);
    EXPECT_EQ(out.kind, c.kind) << c.text;
    EXPECT_EQ(out.text, c.result) << c.text;
  }
}

TEST(GroupEntryRules, QuoteTextTakesTheFallbackAndKeepsTheLinkedPriceWithinTheLimits) {
  // A line holds code, buy quantity, sell quantity and price offset. The first line differs from
  // the wanted code only in case, which shows that the match is exact: its 9s must not turn up.
  const std::vector<std::string> lines = {"CU2405,9,9,1,", "cu2405,3,4,20,", "rb2410,1,2,,"};
  const auto link = FindPriceLink(lines, "cu2405");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->buyAmount, "3");
  EXPECT_EQ(link->offset, 20);
  // The offset field of this line is empty and reads as 0.
  EXPECT_EQ(FindPriceLink(lines, "rb2410")->offset, 0);
  EXPECT_FALSE(FindPriceLink(lines, "RB2410"));

  // The text holds code, side, price, fallback price, upper limit and lower limit. A link adds its
  // offset for a buy and subtracts it for a sell: 3500 becomes 3520 or 3480. 3590 + 20 = 3610 is
  // cut to 3600, and 3410 - 20 = 3390 is raised to 3400.
  struct {
    const char* text;
    bool linked;
    int direction;
    const char* price;
    const char* amount;
  } cases[] = {
      {"cu2405;1;-;3510;3600;3400;", false, 0, "3510", ""},  // "-" takes the fallback
      {"cu2405;1;3500;3510;3600;3400;", true, 0, "3520", "3"},
      {"cu2405;1;3590;3510;3600;3400;", true, 0, "3600", "3"},  // past the upper limit: the limit
      {"cu2405;2;3410;3510;3600;3400;", true, 1, "3400", "4"},  // below the lower limit: the limit
      {"cu2405;2;3500;3510;3600;3400;", true, 1, "3480", "4"},
      {"cu2405;1;3500;3510;;;", true, 0, "3520", "3"},  // no limits known
      {"cu2405;x;3500;;;;", false, 0, "3500", ""},      // side not a number: buy
  };
  for (const auto& c : cases) {
    // Without a link the price stays as quoted and the quantity stays empty.
    const TQuotePick pick = ReadQuotePick(c.text, c.linked ? link : std::nullopt);
    EXPECT_EQ(pick.code, "cu2405");
    EXPECT_EQ(pick.directionIndex, c.direction) << c.text;
    EXPECT_EQ(pick.price, c.price) << c.text;
    EXPECT_EQ(pick.amount, c.amount) << c.text;
  }
}

TEST(GroupEntryRules, FollowPriceReadsTheMarketRecord) {
  // The zeroed buffer ends the code after its six characters. The prices are copied in by memcpy
  // because a char array need not be aligned for double.
  char record[312] = {};
  std::memcpy(record, "cu2405", 6);
  const double last = 3500, bid = 3499, ask = 0, upper = 3600, lower = 3400;
  std::memcpy(record + 32, &last, 8);
  std::memcpy(record + 40, &bid, 8);
  std::memcpy(record + 56, &ask, 8);
  std::memcpy(record + 120, &upper, 8);
  std::memcpy(record + 128, &lower, 8);
  const auto q = ReadFollowQuote(record, sizeof record);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->code, "cu2405");
  // 100 bytes end before the limits at offsets 120 and 128, so no quote is read.
  EXPECT_FALSE(ReadFollowQuote(record, 100));
  EXPECT_EQ(FollowPrice(*q, true, std::nullopt), 3500);  // no ask: the last price
  EXPECT_EQ(FollowPrice(*q, false, std::nullopt), 3499);
  EXPECT_EQ(FollowPrice(*q, true, TPriceLink{"1", "1", 50}), 3550);
  // 3500 + 150 = 3650 lies above 3600, so the offset is dropped and the plain price stands.
  // ReadQuotePick differs here: it moves the price to the limit.
  EXPECT_EQ(FollowPrice(*q, true, TPriceLink{"1", "1", 150}), 3500);  // would pass the upper limit
  // The same on the sell side: 3499 - 150 = 3349 lies below 3400, so the bid stands.
  EXPECT_EQ(FollowPrice(*q, false, TPriceLink{"1", "1", 150}), 3499);
}

TEST(GroupEntryRules, GroupOrdersAreSplitByBaseAndByTotal) {
  const TClientRecords records = Records();
  auto all = [](std::string_view) { return true; };
  auto not3 = [](std::string_view a) { return a != "80003333"; };
  // By base, the amount is multiplied by each ratio: 2 gives 2, 4 and 6. By total, it is divided
  // by the ratio sum first: 12 / 6 = 2 lots per ratio unit. The sum still includes unchecked
  // members, so without 80003333 only 6 of the 12 lots go out and the others' shares do not grow.
  struct {
    const char* selector;
    const char* amount;
    TIsChecked checked;
    const char* lots;
  } cases[] = {
      {"5 一组", "2", all, "80001111=2;80002222=4;80003333=6;"},    // by base
      {"6 二组", "12", all, "80001111=2;80002222=4;80003333=6;"},   // by total
      {"6 二组", "12", not3, "80001111=2;80002222=4;"},             // an unchecked member gets nothing
      {"5 一组", " 2 ", all, "80001111=2;80002222=4;80003333=6;"},  // blanks around the digits
  };
  for (const auto& c : cases) {
    // The message after << is evaluated only when the assertion fails; on a good plan
    // std::get<TEntryFault> would throw.
    auto planned = PlanGroupOrder(records, Order(c.selector, c.amount), c.checked);
    ASSERT_TRUE(std::holds_alternative<TGroupOrderPlan>(planned)) << std::get<TEntryFault>(planned).text;
    EXPECT_EQ(Lots(std::get<TGroupOrderPlan>(planned)), c.lots) << c.selector << " " << c.amount;
  }
  const auto byTotal = std::get<TGroupOrderPlan>(PlanGroupOrder(records, Order("6 二组", "12"), all));
  EXPECT_EQ(byTotal.baseType, '2');
  EXPECT_EQ(byTotal.sum, 6);
  // The selector's number is enough; the group name after it is optional.
  const auto byBase = std::get<TGroupOrderPlan>(PlanGroupOrder(records, Order("5", "2"), all));
  EXPECT_EQ(byBase.baseType, '1');
  EXPECT_EQ(byBase.groupNo, 5);

  // An order for one client bypasses groups and ratios: the account gets the full 7 lots, with
  // base type '0' and group number 0.
  TGroupOrderInput one = Order("80002222 客户乙", "7");
  one.entryMode = kEntryClient;
  const auto single = std::get<TGroupOrderPlan>(PlanGroupOrder(records, one, not3));
  EXPECT_EQ(single.baseType, '0');
  EXPECT_EQ(single.groupNo, 0);
  EXPECT_EQ(Lots(single), "80002222=7;");
}

TEST(GroupEntryRules, ChecksRefuseInOrderWithTheirTextAndField) {
  TClientRecords records = Records();
  // Group 9 goes by base, so 2 lots times the ratio 2000000000 make 4000000000, above the 32-bit
  // maximum of 2147483647. The order must be refused with the client's name, not sent with a
  // wrapped number.
  records.push_back(Group(9, 1));
  records.push_back(Member(9, "80001111", 2000000000));
  auto all = [](std::string_view) { return true; };
  using F = TEntryFocus;
  auto client = [](TGroupOrderInput in) {
    in.entryMode = kEntryClient;
    return in;
  };
  auto code = [](TGroupOrderInput in, std::string c) {
    in.code = std::move(c);
    return in;
  };
  // Each row breaks one rule and names the field that should get the focus. For amounts by total,
  // 10 is refused because 10 / 6 leaves 4, and group 7 because its ratio sum of 0 gives no
  // smallest lot.
  struct {
    TGroupOrderInput in;
    F focus;
    const char* text;
  } cases[] = {
      {Order("", "2"), F::GroupList, "请选择下单小组！"},
      {client(Order("", "2")), F::GroupList, "请选择下单帐户！"},
      {client(Order("80007777 某人", "2")), F::GroupList, "代理客户中未找到该帐户！"},
      {Order("8 空组", "2"), F::GroupList, "当前小组尚未添加组员！"},
      {code(Order("5", "2"), " "), F::Code, "请输入合约代码！"},
      {Order("5", "2", ""), F::Price, "请输入委托价格！"},
      {Order("5", "2", "3.5.1"), F::Price, "请检查委托价格输入是否符合要求！"},
      {Order("5", "2", "0", "F3"), F::Price, "该市场暂不支持市价委托！"},
      {Order("5", ""), F::Amount, "请输入委托手数！"},
      {Order("5", "0"), F::Amount, "请正确输入委托手数！"},
      {Order("5", "abc"), F::Amount, "请正确输入委托手数！"},
      {Order("7", "2"), F::Amount, "该小组最小委托手数显示为0，请检查小组设置是否存在异常！"},
      {Order("6", "10"), F::Amount, "委托手数必须为该小组最小委托手数[6]的整倍数！"},
      {Order("9", "2"), F::Amount, "客户80001111的委托手数超出范围！"},  // 4e9 lots
  };
  for (const auto& c : cases) {
    auto planned = PlanGroupOrder(records, c.in, all);
    ASSERT_TRUE(std::holds_alternative<TEntryFault>(planned)) << c.text;
    EXPECT_EQ(std::get<TEntryFault>(planned).text, c.text);
    EXPECT_EQ(std::get<TEntryFault>(planned).focus, c.focus) << c.text;
  }
  // A market order outside "F3" goes out.
  EXPECT_TRUE(std::holds_alternative<TGroupOrderPlan>(PlanGroupOrder(records, Order("5", "2", "0"), all)));
}

TEST(GroupEntryRules, SummarySaysSuccessOnlyWhenEveryMemberSucceeded) {
  // An empty reason is reported as an unanswered request. The batch number appears once at least
  // one member succeeded, and a total failure leaves it out. An empty result list counts as a
  // failure, not as a success without failures.
  struct {
    std::vector<TMemberResult> results;
    const char* text;
    int level;
  } cases[] = {
      {{{"80001111", true, ""}, {"80002222", true, ""}}, "代理委托下单成功！委托批号：7", 1},
      {{{"80001111", true, ""}, {"80002222", false, "资金不足"}, {"80003333", false, ""}},
       "代理委托下单部分失败！委托批号：7，失败客户：80002222(资金不足)；80003333(未收到应答)",
       -1},
      {{{"80001111", false, "令牌无法还原"}}, "代理委托下单失败！失败客户：80001111(令牌无法还原)", -1},
      {{}, "代理委托下单失败！", -1},
  };
  for (const auto& c : cases) {
    const auto line = GroupOrderSummary(7, c.results);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.level, c.level) << c.text;
  }
  // The arguments after the code are side, "0" for 投机, open or close, price and quantity; here "2"
  // in fourth place gives 平仓.
  EXPECT_EQ(GroupOrderLine("cu2405", "1", "0", "2", "3500", "6"),
            "合约：cu2405|买入(投机)|平仓|价格：3500|数量：6");
}
