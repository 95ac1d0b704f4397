/*
 * Checks the decisions behind cancelling, amending, closing and locking orders, mostly as plain
 * functions from row or input values to a result, without any window. The tests run tables of
 * inputs against expected messages, focus fields, prices or order parts, so that the texts and the
 * precedence of the checks are both fixed. Exchange F3 runs through many of them: it refuses
 * market prices and splits today's position from the older one. The last part reads quick-close
 * options from a temporary XML file and checks which entries survive missing, foreign or broken
 * content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs/orders/uOrderActionRules.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/ColorText.h"

namespace fxdesk {
namespace {

// Defaults to a basic limit order, the type an amendment accepts, so that status and number alone
// decide the outcome unless a test changes the property.
TOrderRowValues Row(std::string status, std::string no) {
  TOrderRowValues r;
  r.Status = std::move(status);
  r.EntrustNo = std::move(no);
  r.WeaveType = "基本订单";
  r.EntrustProperty = "限价单";
  return r;
}

// Separates a refusal with a text from doing nothing. A finished order is refused by name of its
// status, while a row with no status, or with a number such as "x13" or "0", is passed over
// without a word. Blanks around the status do not matter.
TEST(OrderActionRules, StatusGateOfOneCancel) {
  struct Case {
    const char* status;
    const char* no;
    TCancelOne::Kind kind;
    const char* text;
  } cases[] = {
      {"", "5", TCancelOne::Nothing, ""},
      {"已成", "5", TCancelOne::Refuse, "委托状态为[已成]时不可撤单！"},
      {"已撤", "5", TCancelOne::Refuse, "委托状态为[已撤]时不可撤单！"},
      {" 已报 ", "12", TCancelOne::Cancel, ""},
      {"部成", "13", TCancelOne::Cancel, ""},
      {"未报", "x13", TCancelOne::Nothing, ""},
      {"撤废", "0", TCancelOne::Nothing, ""},
  };
  for (const auto& c : cases) {
    const TCancelOne d = DecideCancelOne(Row(c.status, c.no));
    EXPECT_EQ(d.kind, c.kind) << c.status << "/" << c.no;
    EXPECT_EQ(d.text, c.text) << c.status;
  }
}

TEST(OrderActionRules, CancelAllVariants) {
  // A mix for all variants: three cancellable rows out of number order, a filled one with the
  // highest number, and one whose number is not numeric.
  const std::vector<TOrderRowValues> rows = {Row("已报", "30"), Row("已成", "99"), Row("部成", "41"),
                                             Row("未报", "abc"), Row("已报", "7")};
  const auto all = PlanCancelAll(0, rows);
  EXPECT_EQ(all.question, "真的要撤消当前全部可见委托单吗？");
  // Row order is kept and the filled 99 is left out silently, but the unreadable number is
  // reported in skipped.
  EXPECT_EQ(all.entrustNos, (std::vector<std::string>{"30", "41", "7"}));
  EXPECT_EQ(all.skipped, (std::vector<std::string>{"委托号[abc]不是数字"}));

  // The highest number among the cancellable rows, not the last row nor the filled 99.
  const auto last = PlanCancelAll(1, rows);
  EXPECT_EQ(last.question, "真的撤销委托界面最后一次发出的可撤委托吗？");
  EXPECT_EQ(last.entrustNos, (std::vector<std::string>{"41"}));

  // The plan for the selected row is just a flag. It carries no question and no numbers, so the
  // caller has to handle that row.
  const auto selected = PlanCancelAll(2, rows);
  EXPECT_TRUE(selected.selectedRow);
  EXPECT_TRUE(selected.question.empty());
  EXPECT_TRUE(selected.entrustNos.empty());

  const auto byContract = PlanCancelAll(3, rows);
  EXPECT_TRUE(byContract.byContract);
  EXPECT_EQ(byContract.question, "真的要撤销全部可撤委托吗？");

  // An unknown variant must yield an empty plan, not fall back to cancelling everything.
  const auto other = PlanCancelAll(7, rows);
  EXPECT_TRUE(other.entrustNos.empty());
  EXPECT_FALSE(other.byContract || other.selectedRow);
  EXPECT_TRUE(PlanCancelAll(1, {Row("已成", "3")}).entrustNos.empty());
}

TEST(OrderActionRules, AmendRowAndDialogChecks) {
  // The row's status would allow a cancel, so the refusal can only come from its market price
  // property.
  TOrderRowValues market = Row("已报", "3");
  market.EntrustProperty = "市价单";
  EXPECT_EQ(AmendRowRefusal(market), "暂不支持对类型为[基本订单:市价单]的委托进行撤单改价！");
  EXPECT_EQ(AmendRowRefusal(Row("已成", "3")), "委托状态为[已成]时不可撤单！");
  EXPECT_EQ(AmendRowRefusal(Row("部成", "3")), "");

  struct Case {
    const char* price;
    const char* amount;
    // A value of 0 means that the limit or step is not there, and the matching check is skipped.
    double up, down, step;
    // Whether the contract's check has been answered. Until then the strict rules ask the user to
    // wait, even for a price that is otherwise fine.
    bool known;
    const char* exch;
    const char* message;
    TActionField focus;
  } cases[] = {
      {"", "1", 0, 0, 0, true, "F1", "请输入委托价格！", TActionField::Price},
      {"-3", "1", 0, 0, 0, true, "F1", "请正确输入委托价格！", TActionField::Price},
      {"abc", "1", 0, 0, 0, true, "F1", "请正确输入委托价格！", TActionField::Price},
      {"3200", "1", 0, 0, 0, false, "F1", "正在检查合约，请稍候再试！", TActionField::Price},
      {"0", "1", 0, 0, 0, true, "F1", "", TActionField::None},
      {"0", "1", 0, 0, 0, true, "F3", "该市场暂不支持市价委托！", TActionField::Price},
      {"3100", "1", 3300, 3150, 0, true, "F1", "委托价格小于跌停价：3150.000", TActionField::Price},
      {"3400", "1", 3300, 3150, 0, true, "F1", "委托价格大于涨停价：3300.000", TActionField::Price},
      {"3200.2", "1", 0, 0, 0.2, true, "F1", "", TActionField::None},
      {"3200.3", "1", 0, 0, 0.2, true, "F1", "该合约最小价差为：0.200", TActionField::Price},
      {"97.125", "2", 0, 0, 0.005, true, "F1", "", TActionField::None},
      {"3200", "", 0, 0, 0, true, "F1", "请输入委托数量！", TActionField::Amount},
      {"3200", "0", 0, 0, 0, true, "F1", "请正确输入委托数量！", TActionField::Amount},
  };
  for (const auto& c : cases) {
    // The empty third value is the price format, which makes the messages use three decimals, as
    // in 3150.000.
    TModiPriceInput in{c.price, c.amount, "", c.exch, c.up, c.down, c.step, c.known};
    // The step check needs some tolerance. 3200.3 / 0.2 = 16001.5 is refused, but 97.125 / 0.005 =
    // 19425 must pass although 0.005 has no exact binary form.
    const TActionCheck r = CheckModiPrice(in);
    EXPECT_EQ(r.message, c.message) << c.price;
    EXPECT_EQ(r.ok, std::string(c.message).empty()) << c.price;
    EXPECT_EQ(r.focus, c.focus) << c.price;
  }
  // An edition that neither waits for the limits nor refuses a market price
  // on F3 keeps every other check.
  const TModiPriceRules lenient{false, false};
  // With both rules off, a price of 0 passes on F3 even below the known lower limit of 3150, since
  // a market price is not measured against limits. A real price of 3100 is still refused.
  const Case lenientCases[] = {
      {"3200", "1", 0, 0, 0, false, "F1", "", TActionField::None},
      {"0", "1", 0, 0, 0, false, "F3", "", TActionField::None},
      {"0", "1", 3300, 3150, 0, true, "F3", "", TActionField::None},
      {"3100", "1", 3300, 3150, 0, true, "F3", "委托价格小于跌停价：3150.000", TActionField::Price},
      {"3200.3", "1", 0, 0, 0.2, false, "F1", "该合约最小价差为：0.200", TActionField::Price},
      {"-3", "1", 0, 0, 0, false, "F1", "请正确输入委托价格！", TActionField::Price},
      {"3200", "0", 0, 0, 0, false, "F1", "请正确输入委托数量！", TActionField::Amount},
  };
  for (const auto& c : lenientCases) {
    TModiPriceInput in{c.price, c.amount, "", c.exch, c.up, c.down, c.step, c.known};
    const TActionCheck r = CheckModiPrice(in, lenient);
    EXPECT_EQ(r.message, c.message) << "lenient " << c.price;
    EXPECT_EQ(r.focus, c.focus) << "lenient " << c.price;
  }

  // Reverse open: price 0 passes known limits off F3, F3 refuses it, amount 0 is refused.
  EXPECT_TRUE(CheckHoldDone({"0", "5", "", "F1", 3300, 3150}).ok);
  EXPECT_EQ(CheckHoldDone({"0", "5", "", "F3", 3300, 3150}).message, "该市场暂不支持市价委托！");
  EXPECT_EQ(CheckHoldDone({"1.2.3", "5", "", "F1", 0, 0}).message, "请检查委托价格输入是否符合要求！");
  EXPECT_EQ(CheckHoldDone({"3200", "0", "", "F1", 0, 0}).message, "请正确输入委托数量！");
  // The contract's own format also shapes the limit in the message: "%.1f" gives 3300.0.
  EXPECT_EQ(CheckHoldDone({"3400", "5", "%.1f", "F1", 3300, 3150}).message, "委托价格大于涨停价：3300.0");
}

// Changes one input step by step. The price is still 0 when the amount is emptied, so the last
// message shows that missing input is reported ahead of the market price refusal.
TEST(OrderActionRules, LockChecks) {
  TLockInput in{"cu2605", "卖出", "开仓", "251.35", "3", "", "F3", 0, 0};
  EXPECT_TRUE(CheckLockHold(in).ok);
  in.price = "0";
  EXPECT_EQ(CheckLockHold(in).message, "该市场暂不支持市价委托！");
  EXPECT_EQ(CheckLockHold(in).caption, "锁仓操作");
  in.amount = "";
  EXPECT_EQ(CheckLockHold(in).message, "参数条件不满足，操作终止！");
  EXPECT_TRUE(CheckLockHold(in).error);
}

TEST(OrderActionRules, CloseTodaySplits) {
  using P = std::vector<TClosePart>;
  // Compares the parts in sequence, so a result that closes the older position before today's
  // would fail.
  auto eq = [](const P& a, const P& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].direction != b[i].direction || a[i].amount != b[i].amount) return false;
    return true;
  };
  // 5 with 2 today: 2 x "4" then 3 x "2".
  EXPECT_TRUE(eq(SplitCloseToday("F3", 2, 5), P{{"4", 2}, {"2", 3}}));
  EXPECT_TRUE(eq(SplitCloseToday("F3", 5, 5), P{{"4", 5}}));
  // Today's 7 hands are more than the 5 to close, so the part is cut to 5 and no second part
  // follows.
  EXPECT_TRUE(eq(SplitCloseToday("F3", 7, 5), P{{"4", 5}}));
  EXPECT_TRUE(eq(SplitCloseToday("F3", 0, 5), P{{"2", 5}}));
  // Off F3 the 2 hands of today make no difference, and the whole amount goes out as an ordinary
  // close, "2".
  EXPECT_TRUE(eq(SplitCloseToday("F1", 2, 5), P{{"2", 5}}));
  EXPECT_TRUE(SplitCloseToday("F3", 2, 0).empty());
  EXPECT_TRUE(eq(QuickCloseParts("F3", 2, 5), P{{"4", 2}, {"2", 3}}));
  EXPECT_TRUE(eq(QuickCloseParts("F3", 5, 5), P{{"4", 5}}));
  EXPECT_TRUE(eq(QuickCloseParts("F2", 5, 5), P{{"2", 5}}));
}

// The heavier side decides the direction: more long than short proposes a sell, the reverse a buy,
// for the difference. With 5 long and 2 short that is 3. Clicking the heavier column opens the
// opposite side, clicking the lighter one closes the surplus. An empty clicked column or equal
// sides are refused.
TEST(OrderActionRules, LockProposals) {
  struct Case {
    const char *L, *S;
    bool longColumn;
    bool ok;
    bool buy;
    const char* oc;
    int amount;
    const char* message;
  } cases[] = {
      {"5", "2", true, true, false, "开仓", 3, ""},
      {"5", "2", false, true, false, "平仓", 3, ""},
      {"2", "5", true, true, true, "平仓", 3, ""},
      {"2", "5", false, true, true, "开仓", 3, ""},
      {"4", "0", false, false, false, "", 0, "cu2605在卖出方向没有未平仓位！"},
      {"4", "0", true, true, false, "开仓", 4, ""},
      {"0", "4", false, true, true, "开仓", 4, ""},
      {"3", "3", true, false, false, "", 0, "cu2605在买卖方向仓位相同！"},
  };
  for (const auto& c : cases) {
    const TLockProposal p = ProposeLock(" cu2605 ", c.L, c.S, c.longColumn);
    EXPECT_EQ(p.ok, c.ok) << c.L << "/" << c.S << c.longColumn;
    EXPECT_EQ(p.message, c.message);
    // A refused proposal is judged by its message alone. Its remaining values are not part of the
    // rule.
    if (!c.ok) continue;
    EXPECT_EQ(p.buy, c.buy) << c.L << "/" << c.S << c.longColumn;
    EXPECT_EQ(p.openCloseText, c.oc);
    EXPECT_EQ(p.amount, c.amount);
  }
}

TEST(OrderActionRules, QuickClosePricing) {
  // After the known flag come bid, ask, last, a further fallback price, upper limit, lower limit
  // and tick.
  TQuickPrices p{true, 100, 101, 100.5, 99, 110, 90, 0.5};
  // Style 0 asks for a market price, which F3 replaces by the limit price of the side. Style 1
  // adds ticks to the ask for a buy, 101 + 2 x 0.5 = 102, or takes them off the bid for a sell,
  // 100 - 1 = 99. At 40 ticks the results 121 and 80 are held to 110 and 90.
  struct Case {
    int style, ticks;
    bool buy;
    const char* exch;
    TQuickPrices prices;
    // Empty when no price can be formed. Style 0 on F1 needs no quote and still gives "0.00"
    // without one.
    std::optional<std::string> price;
  } cases[] = {
      {0, 0, true, "F1", p, "0.00"},
      {0, 0, true, "F1", TQuickPrices{}, "0.00"},
      {0, 0, true, "F3", p, "110.000"},
      {0, 0, false, "F3", p, "90.000"},
      {0, 0, false, "F3", TQuickPrices{}, std::nullopt},
      {1, 2, true, "F1", p, "102.000"},
      {1, 2, false, "F1", p, "99.000"},
      {1, 40, true, "F1", p, "110.000"},
      {1, 40, false, "F1", p, "90.000"},
      {1, 1, true, "F1", TQuickPrices{true, 100, 0, 0, 99, 110, 90, 1}, "100.000"},
      {1, 1, true, "F1", TQuickPrices{true, 100, 0, 98, 99, 110, 90, 1}, "99.000"},
      {1, 1, true, "F1", TQuickPrices{}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuickClosePrice(c.style, c.ticks, c.buy, c.exch, c.prices), c.price) << c.style << c.exch;

  // An empty reason lets the order go. A market price off F3 passes even with unknown limits, but
  // a typed price needs them, because it could not be compared otherwise.
  struct Refusal {
    const char* price;
    const char* exch;
    const char* up;
    const char* down;
    const char* reason;
  };
  for (const Refusal& c :
       {Refusal{"", "F1", "", "", "没有委托价格"}, Refusal{"0.00", "F3", "", "", "该市场暂不支持市价委托"},
        Refusal{"abc", "F1", "110", "90", "委托价格不是数字"},
        Refusal{"-5", "F1", "110", "90", "委托价格不能为负数"},
        Refusal{"120", "F1", "110", "90", "委托价格超出涨跌停"},
        Refusal{"80", "F1", "110", "90", "委托价格超出涨跌停"},
        Refusal{"100", "F1", "", "", "涨跌停价未知"},  // a typed price, the fetch failed
        Refusal{"0.00", "F1", "", "", ""}, Refusal{"0.00", "F1", "110", "90", ""},
        Refusal{"100", "F1", "110.000", "90.000", ""}})
    EXPECT_EQ(QuickClosePriceRefusal(c.price, c.exch, c.up, c.down), c.reason) << c.price << " " << c.up;
  struct Color {
    const char* column;
    const char* text;
    std::int32_t color;
  };
  // The colour depends on the column as well as the text: the same word for buy stays black
  // outside EntrustBS.
  for (const Color& c :
       {Color{"EntrustBS", "买入", platform::ui::clMaroon},
        Color{"EntrustBS", " 卖出", platform::ui::clGreen},
        Color{"Status", "获取价格失败", platform::ui::clRed},
        Color{"Status", "已发送", platform::ui::clGreen}, Color{"Status", "未发送", platform::ui::clBlack},
        Color{"EntrustCode", "买", platform::ui::clBlack}})
    EXPECT_EQ(QuickCloseCellColor(c.column, c.text), c.color) << c.column << c.text;
}

// A long position is closed by a sell and a short one by a buy. Closing today's part needs both F3
// and the TodayOpen column, so the same column on F1 gives an ordinary close.
TEST(OrderActionRules, PositionDoubleClickClosesThePosition) {
  const THoldPick his = PickHoldToClose("rb2610", "F3", "买入", "投机", "HisOpen", "3");
  EXPECT_TRUE(his.act);
  EXPECT_TRUE(his.sell);
  EXPECT_FALSE(his.closeToday);  // "2 平仓", not "4 平今仓"
  EXPECT_EQ(his.amount, "3");
  const THoldPick today = PickHoldToClose("rb2610", "F3", "卖", "套保", "TodayOpen", "2");
  EXPECT_TRUE(today.closeToday);
  EXPECT_FALSE(today.sell);
  EXPECT_TRUE(today.hedge);
  EXPECT_FALSE(PickHoldToClose("SR601", "F1", "买", "投机", "TodayOpen", "2").closeToday);
  // Subtotal rows, columns without a quantity, a quantity of 0 and an empty code must not start an
  // order.
  EXPECT_FALSE(PickHoldToClose("买持小计", "", "", "", "TotalEnable", "5").act);
  EXPECT_FALSE(PickHoldToClose("rb2610", "F3", "买入", "投机", "HedgeType", "5").act);
  EXPECT_FALSE(PickHoldToClose("rb2610", "F3", "买入", "投机", "TotalEnable", "0").act);
  EXPECT_FALSE(PickHoldToClose("", "F3", "买入", "投机", "TotalEnable", "4").act);
}

// Gives each test its own temporary file, named after the random seed and the fixture's address,
// and removes it afterwards.
class QuickDropFile : public ::testing::Test {
 protected:
  std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("QuickQropOption-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".xml");
  // The text is converted to match the GBK encoding its header declares. The stream is a
  // temporary, so the file is closed before the loader opens it.
  void Write(const std::string& utf8) { std::ofstream(file, std::ios::binary) << platform::utf8ToGbk(utf8); }
  void TearDown() override { std::filesystem::remove(file); }
};

TEST_F(QuickDropFile, ReadsOptionsFirstInFileWinsAndKeepsListOnBadFiles) {
  // An earlier entry to recognise: it must still be there after a missing file and after one with
  // a foreign root element, both of which count as success.
  std::vector<TQuickDropOption> options{{"old", 1, 1}};
  EXPECT_TRUE(LoadQuickDropOptions(file, options));  // missing: unchanged
  ASSERT_EQ(options.size(), 1u);

  Write("<?xml version=\"1.0\" encoding=\"GBK\"?><Other><a contracCode=\"x\"/></Other>");
  EXPECT_TRUE(LoadQuickDropOptions(file, options));
  EXPECT_EQ(options[0].contractCode, "old");

  Write(
      "<?xml version=\"1.0\" encoding=\"GBK\"?><QuickDropCfg><Item contracCode=\"cu2605\" style=\"1\" "
      "step=\"3\"/>"
      "<Item contracCode=\"cu2605\" style=\"0\" step=\"9\"/><Item contracCode=\"ag2606long\" style=\"x\"/>"
      "</QuickDropCfg>");
  EXPECT_TRUE(LoadQuickDropOptions(file, options));
  ASSERT_EQ(options.size(), 3u);
  // The file lists cu2605 twice, and the lookup must return the first, style 1 with step 3, not
  // the later 0 and 9.
  const TQuickDropOption cu = GetQuickDropOption(options, "cu2605", 0, 0);
  EXPECT_EQ(cu.style, 1);
  EXPECT_EQ(cu.step, 3);
  const TQuickDropOption ag = GetQuickDropOption(options, "ag2606long", 0, 0);
  EXPECT_EQ(ag.style, 0);  // not a number
  EXPECT_EQ(GetQuickDropOption(options, "ag2606long9", 0, 0).style, 0);
  // For a contract that is not listed, the lookup builds an option from the code and the defaults
  // passed in, here 1 and 4.
  const TQuickDropOption none = GetQuickDropOption(options, "rb2610", 1, 4);
  EXPECT_EQ(none.contractCode, "rb2610");
  EXPECT_EQ(none.style, 1);
  EXPECT_EQ(none.step, 4);

  Write("<QuickDropCfg><Item contracCode=\"zn2605\"");  // broken: refused, list kept
  // Broken XML is the one case here that reports failure, and the three options loaded before must
  // survive it.
  EXPECT_FALSE(LoadQuickDropOptions(file, options));
  EXPECT_EQ(options.size(), 3u);
}

}  // namespace
}  // namespace fxdesk
