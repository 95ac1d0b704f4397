// The amend and position actions of the VIP window against the recording fake
// of the main window and real trade grids: their refusals (bill not
// confirmed, no lots, an order that may not be amended), the reverse open
// sent at once when it needs no confirmation (and its follow-ups only for the
// closing orders that went out), and the close-from-position
// pick that only acts on hands columns of a table with positions.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/NoBoxByDefault.h"
#include "support/QtTestApp.h"
#include "tradelink/reports/uFollowUpWalk.h"
#include "vip/window/actions/uPositionActions.h"
#include "vip/window/entry/EntryFixture.h"
#include "vip/window/tables/uTradeTableColumns.h"

namespace vipentry_test {
namespace {

using platform::ui::StringGrid;

class VipPositionActions : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::setMessageBoxPresenter(&boxes_);
    fxtest::failOnUnscriptedBoxes(boxes_);
    platform::ui::setModalRunner(&modals_);
    FillAccount(main_);
    for (StringGrid* g : {&holds_, &orders_}) g->setParent(&window_);
    holds_.setColumns(TradeGridColumns("AdvGridQueryHold"));
    orders_.setColumns(TradeGridColumns("AdvGridQueryEntrust"));
    TPositionActions::THooks h;
    h.owner = &window_;
    h.askBeforeCancel = [] { return true; };
    h.reverseOpenNeedsConfirm = [this] { return confirmReverseOpen_; };
    h.activePage = [] { return kTradePageQueryEntrust; };
    h.orderGrid = [this](int page) { return page == kTradePageQueryEntrust ? &orders_ : nullptr; };
    h.holdGrid = [this] { return &holds_; };
    h.withdrawEntrust = [this](std::string_view no) { withdrawn_.emplace_back(no); };
    h.checkContractSync = [this](const TEntrustRecord& r) { checks_.push_back(readFixed(r.contract_code)); };
    h.confirmAndSend = [this](const TEntrustRecord& r) {
      sent_.push_back(readFixed(r.entrust_bs) + "/" + readFixed(r.futures_direction) + "x" +
                      readFixed(r.entrust_amount) + "@" + readFixed(r.futu_entrust_price) + " " +
                      readFixed(r.futures_account));
      // The trade link takes the order unless the test says otherwise.
      if (notTaken_.empty()) return true;
      const bool taken = !notTaken_.front();
      notTaken_.erase(notTaken_.begin());
      return taken;
    };
    h.fillEntryToClose = [this](const fxdesk::THoldPick& pick, const std::string& code) {
      picks_.push_back(pick.amount + (pick.closeToday ? " today " : " ") + code);
    };
    actions_ = std::make_unique<TPositionActions>(main_, followUps_, std::move(h));
  }
  void TearDown() override {
    actions_.reset();
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
  }

  // The one data row, selected: column name, text.
  static void Row(StringGrid& g, const std::vector<std::pair<const char*, const char*>>& cells) {
    g.clearCells();
    for (const auto& [name, text] : cells) g.setCell(g.columnByName(name), 1, text);
    g.setRow(1);
  }
  void CopperLong(const char* total, const char* today) {
    Row(holds_, {{"ContractCode", "cu2601"},
                 {"EntrustBS", "买入"},
                 {"TodayOpen", today},
                 {"HisOpen", "3"},
                 {"TotalEnable", total},
                 {"HedgeType", "投机"},
                 {"ExchType", "F3"},
                 {"FutuAccount", "SH001"}});
  }

  QWidget window_;
  StringGrid holds_, orders_;
  Fake main_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScriptedModalRunner modals_;
  TFollowUpList followUps_;
  bool confirmReverseOpen_ = true;
  std::vector<bool> notTaken_;  // per order sent: true when the link does not take it
  std::vector<std::string> withdrawn_, checks_, sent_, picks_;
  std::unique_ptr<TPositionActions> actions_;
};

TEST_F(VipPositionActions, RefusalsSendNothingAndShowNoDialog) {
  struct Case {
    const char* what;
    const char* billFlag;
    const char* totalEnable;
    void (TPositionActions::*action)();
    const char* text;
    const char* caption;
  } cases[] = {
      {"reverse open, bill open", "1", "5", &TPositionActions::mniNDropOpenClick, "帐单尚未确认！",
       "反向开仓"},
      {"lock, bill open", "1", "5", &TPositionActions::mniNLockHoldClick, "帐单尚未确认！", "锁仓"},
      {"reverse open, no lots", "0", "0", &TPositionActions::mniNDropOpenClick, "当前合约无可用仓位！",
       "操作提示"},
      {"lock, no lots", "0", "0", &TPositionActions::mniNLockHoldClick, "当前合约无可用仓位！", "操作提示"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopperLong(c.totalEnable, "2");
    main_.op.TabConfirmFlag = c.billFlag;
    boxes_.expect(c.text, platform::ui::MsgResult::Ok);
    ((*actions_).*c.action)();
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.last().caption, c.caption);
    boxes_.clear();
    EXPECT_EQ(modals_.count(), 0u);
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(main_.state.FReverseOpenRunning || main_.state.FLockRunning);
  }
}

TEST_F(VipPositionActions, AnOrderThatMayNotBeAmendedIsRefusedBeforeAnyQuestion) {
  struct Case {
    const char* status;
    const char* weave;
    const char* property;
    const char* text;
  } cases[] = {
      {"已成", "基本订单", "限价单", "委托状态为[已成]时不可撤单！"},
      {"已报", "组合订单", "限价单", "暂不支持对类型为[组合订单:限价单]的委托进行撤单改价！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Row(orders_, {{"EntrustNo", "1001"},
                  {"Status", c.status},
                  {"ContractCode", "SR601"},
                  {"WeaveType", c.weave},
                  {"EntrustProperty", c.property}});
    boxes_.expect(c.text, platform::ui::MsgResult::Ok);
    actions_->NModiEntrustPriceClick();
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.last().icon, platform::ui::MsgIcon::Error);
    boxes_.clear();
    EXPECT_EQ(modals_.count(), 0u);
    EXPECT_TRUE(withdrawn_.empty());
    EXPECT_TRUE(followUps_.empty());
  }
}

TEST_F(VipPositionActions, AReverseOpenWithoutConfirmationSendsAtOnceAndWaitsForBothCloses) {
  confirmReverseOpen_ = false;
  CopperLong("5", "2");
  actions_->mniNDropOpenClick();
  EXPECT_EQ(modals_.count(), 0u);
  EXPECT_EQ(checks_, std::vector<std::string>{"cu2601"});
  // No answer brought a price: a market order, today's lots closed first.
  EXPECT_EQ(sent_, (std::vector<std::string>{"2/4x2@0 SH001", "2/2x3@0 SH001"}));
  ASSERT_EQ(followUps_.size(), 2u);
  for (const auto& a : followUps_) {
    EXPECT_EQ(a->kind, fxdesk::fkReverseOpen);
    EXPECT_EQ(a->awaited_no, -1);
  }
  EXPECT_FALSE(main_.state.FReverseOpenRunning);
  EXPECT_EQ(main_.logs.back().text.substr(main_.logs.back().text.find("->")), "->反向开仓，即将进行平仓操作");
}

// A closing order the trade link does not take leaves no follow-up waiting
// for it: nothing could ever open for it, and the trader is told so.
TEST_F(VipPositionActions, AClosingOrderThatDidNotGoOutLeavesNoFollowUp) {
  confirmReverseOpen_ = false;
  struct Case {
    const char* what;
    std::vector<bool> notTaken;        // close today (2 lots), then close (3 lots)
    std::vector<std::string> waiting;  // direction x hands of the follow-ups left
  } cases[] = {
      {"both taken", {false, false}, {"4x2", "2x3"}},
      {"the close not taken", {false, true}, {"4x2"}},
      {"neither taken", {true, true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    followUps_.clear();
    sent_.clear();
    main_.hints.clear();
    notTaken_ = c.notTaken;
    CopperLong("5", "2");
    actions_->mniNDropOpenClick();
    EXPECT_EQ(sent_.size(), 2u);
    std::vector<std::string> waiting;
    for (const auto& a : followUps_)
      waiting.push_back(fxdesk::FollowUpField(a->futures_direction) + "x" + fxdesk::FollowUpField(a->amount));
    std::sort(waiting.begin(), waiting.end());
    std::vector<std::string> expected = c.waiting;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(waiting, expected);
    std::size_t told = 0;
    for (const auto& [kind, text] : main_.hints)
      if (kind == -1 && text.find(fxdesk::kReverseOpenNotSentText) != std::string::npos) ++told;
    EXPECT_EQ(told, static_cast<std::size_t>(std::count(c.notTaken.begin(), c.notTaken.end(), true)));
  }
}

TEST_F(VipPositionActions, ADoubleClickClosesOnlyFromTheHandsColumnsOfAPositionTable) {
  CopperLong("5", "2");
  struct Case {
    const char* column;
    const char* pick;  // empty: nothing
  } cases[] = {{"TodayOpen", "2 today SH001"},
               {"HisOpen", "3 SH001"},
               {"TotalEnable", "5 SH001"},
               {"ContractCode", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    picks_.clear();
    actions_->AdvGridQueryHoldDblClickCell(1, holds_.columnByName(c.column));
    EXPECT_EQ(picks_, *c.pick ? std::vector<std::string>{c.pick} : std::vector<std::string>{});
  }
  // A table whose first row holds no contract does nothing, whatever row.
  holds_.setRowCount(3);
  for (int col = 0; col < holds_.colCount(); ++col) {
    holds_.setCell(col, 2, holds_.cell(col, 1));
    holds_.setCell(col, 1, "");
  }
  picks_.clear();
  actions_->AdvGridQueryHoldDblClickCell(2, holds_.columnByName("TotalEnable"));
  EXPECT_TRUE(picks_.empty());
}

}  // namespace
}  // namespace vipentry_test
