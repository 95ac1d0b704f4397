// The main window's order actions against the recording fake of the main
// window, fake trade tables and a recording trade link: cancel one and cancel
// all, amend, reverse open with its close-today split and its follow-ups,
// the dialogs' checks, and the follow-up time-out on a manual clock.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "dialogs/orders/ufrmDropHodlQuick.h"
#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "mainwindow/actions/uOrderActions.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

using platform::readFixed;
using platform::ui::MsgResult;
using platform::ui::StringGrid;

// Holds the order and position rows in plain fields that a test sets directly. Rows are handed out
// as copies, so an action sees the values as they were when it asked.
class FakeTables : public IOrderActionTables {
 public:
  int page = 0;
  int current = 0;
  std::vector<TOrderRowValues> rows;
  std::optional<THoldRowValues> hold;
  int ActivePage() const override { return page; }
  std::optional<TOrderRowValues> CurrentOrderRow() const override {
    // An index out of range means no current row, which also covers an empty table with current
    // left at 0.
    if (current < 0 || current >= static_cast<int>(rows.size())) return std::nullopt;
    return rows[static_cast<std::size_t>(current)];
  }
  std::vector<TOrderRowValues> OrderRows() const override { return rows; }
  // Finding a row also makes it the current one, as a selection would. The first match wins, and a
  // number that is not found leaves the current row as it was.
  std::optional<TOrderRowValues> SelectOrderRow(std::string_view no) override {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].EntrustNo == no) {
        current = static_cast<int>(i);
        return rows[i];
      }
    return std::nullopt;
  }
  std::optional<THoldRowValues> CurrentHoldRow() const override { return hold; }
};

// Values go in by position, status and order number first. Contract, side, open or close, hedge
// and order types are the same for each row, so a test changes only what it is about.
TOrderRowValues Order(const char* status, const char* no, const char* price = "3200",
                      const char* amount = "5") {
  return {status, no, "rb2610", "买入", "开仓", price, amount, "投机", "基本订单", "限价单"};
}

class OrderActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the actions exist, so the follow-up times they take come from the manual
    // clock. TearDown has to remove it again because the clock dies with the fixture.
    platform::setTickClock(&clock_);
    auto r = std::make_unique<TTradingCodeRecord>();
    *r = {};
    platform::writeFixed(r->futu_exch_type, "F3");
    // The account for exchange F3. The reverse-open test expects its orders to carry it.
    platform::writeFixed(r->futures_account, "SH0001");
    main_.lists.FTradingCodeList.push_back(std::move(r));
    auto c = std::make_unique<TContractInfo>();
    *c = {};
    platform::writeFixed(c->contract_code, "rb2610");
    platform::writeFixed(c->futu_exch_type, "F3");
    c->futu_price_step = 1;
    // The list is keyed by the upper-case code, while the record keeps the contract's own
    // spelling.
    main_.lists.FContractList.emplace("RB2610", std::move(c));
    main_.op.DlClickWithDrawShowMessageBox = 1;
    main_.op.DopOpenNeedConfirm = 1;
    TOrderActionLink link;
    // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
    link.withdrawEntrust = [this](const TEntrustRecord& rec) { withdrawn_.push_back(+rec.entrust_no); };
    // Records the contract and mode as one string, so a cancel with an empty contract and mode 0
    // reads "|0".
    link.withdrawThenEntrust = [this](const TEntrustRecord& rec, int mode) {
      byContract_.push_back(readFixed(rec.contract_code) + "|" + std::to_string(mode));
      return true;
    };
    // Answers before it returns, so the reverse-open dialog already has its price and limits when
    // the scripted runner gets it. Other dialogs get nothing from here, and their tests set the
    // limits themselves.
    link.checkContractSync = [this](const TEntrustRecord&) {
      // The answer's effect while the reverse-open flag is set.
      if (auto* d = main_.HoldDoneWindow(); d && main_.FormState().FReverseOpenRequest) {
        d->SetPriceText(syncPrice_);
        d->SetLimits(3500, 3000);
      }
    };
    // The actions are built last, once the link's callbacks are set, because the link is moved
    // into them.
    actions_ = std::make_unique<TOrderActions>(main_, tables_, std::move(link), engine_, nullptr);
    holdDoneHook_ = [this] { return actions_->HoldDoneWindow(); };
    main_.hook = &holdDoneHook_;
  }
  void TearDown() override { platform::setTickClock(nullptr); }

  // The fake's dialog getter reaches the component's dialog.
  struct Main : testing::FakeMainWindowServices {
    std::function<IEntryDialog*()>* hook = nullptr;
    // Returns null until SetUp has set the hook.
    IEntryDialog* HoldDoneWindow() override { return hook && *hook ? (*hook)() : nullptr; }
  };

  platform::ManualTickClock clock_{1000};
  Main main_;
  FakeTables tables_;
  // The engine is bound to main_ and must therefore be declared after it. The same holds for
  // actions_, which refers to main_, tables_ and engine_ and is destroyed before them.
  TFollowUpEngine engine_{main_};
  std::vector<std::int32_t> withdrawn_;
  std::vector<std::string> byContract_;
  // The price the contract check answers with. A test empties it to get an order without a price.
  std::string syncPrice_ = "3205";
  std::unique_ptr<TOrderActions> actions_;
  std::function<IEntryDialog*()> holdDoneHook_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter boxScope_{boxes_};
  platform::ui::ScriptedModalRunner modal_;
  // Declared after the runner it installs, so it is taken out before the runner is destroyed.
  platform::ui::ScopedInstall<platform::ui::ModalRunner, platform::ui::setModalRunner> modalScope_{modal_};
};

// A filled order is refused before any question is asked. For an open order only Yes sends the
// cancel, and with the option at 0 it goes out at once.
TEST_F(OrderActionsTest, CancelOneAsksAndRefusesFilledOrders) {
  tables_.rows = {Order("已成", "7"), Order("已报", "8")};
  tables_.current = 0;
  actions_->AdvGridEntrustDblClickCell();
  EXPECT_EQ(boxes_.last().text, "委托状态为[已成]时不可撤单！");
  EXPECT_TRUE(withdrawn_.empty());

  tables_.current = 1;
  boxes_.answer(MsgResult::No);
  actions_->AdvGridEntrustDblClickCell();
  EXPECT_EQ(boxes_.last().text, "真的要撤消委托号为[8]的委托单吗？");
  EXPECT_TRUE(withdrawn_.empty());
  boxes_.answer(MsgResult::Yes);
  actions_->AdvGridEntrustDblClickCell();
  EXPECT_EQ(withdrawn_, (std::vector<std::int32_t>{8}));
  EXPECT_NE(main_.logs.back().text.find("委托撤单，委托号：8"), std::string::npos);

  main_.op.DlClickWithDrawShowMessageBox = 0;  // no question
  boxes_.clear();
  actions_->AdvGridEntrustDblClickCell();
  // The fake table does not change the row's status after a cancel, so the same order can be
  // cancelled a second time here.
  EXPECT_EQ(withdrawn_.size(), 2u);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(OrderActionsTest, CancelAllSendsTheBurstMarkedForItsAnswers) {
  // One open order, one filled, one partly filled, and one whose number is not numeric. The filled
  // one is passed over, the partly filled one can still be cancelled, and "4x" is reported as a
  // hint without stopping the others.
  tables_.rows = {Order("已报", "30"), Order("已成", "99"), Order("部成", "41"), Order("未报", "4x")};
  // Cancel all is refused on this page before any question about the orders.
  tables_.page = 3;
  actions_->mniNWithDrawAllClick();
  EXPECT_EQ(boxes_.last().text, "当前页面不能使用全部撤单快捷键！");
  EXPECT_EQ(boxes_.last().caption, "全部撤单");

  tables_.page = 0;
  main_.op.WithDrawAllType = 0;
  boxes_.answer(MsgResult::Yes);
  actions_->mniNWithDrawAllClick();
  EXPECT_EQ(withdrawn_, (std::vector<std::int32_t>{30, 41}));
  EXPECT_EQ(main_.FormState().WithDrawAllTag, 1);  // marked for the answers
  EXPECT_EQ(main_.entrustQueries, 1);
  EXPECT_NE(main_.entrustHints.back().text.find("委托号[4x]不是数字"), std::string::npos);

  withdrawn_.clear();
  main_.op.WithDrawAllType = 1;
  boxes_.answer(MsgResult::Yes);
  actions_->mniNWithDrawAllClick();
  // Type 1 cancels a single order, 41, from the same rows.
  EXPECT_EQ(withdrawn_, (std::vector<std::int32_t>{41}));
  // The test does not reset the tag left at 1 by the burst, so the click itself must have cleared
  // it.
  EXPECT_EQ(main_.FormState().WithDrawAllTag, 0);  // the one cancel goes unmarked

  main_.op.WithDrawAllType = 3;
  boxes_.answer(MsgResult::Yes);
  actions_->mniNQuickWithDrawAllClick(false);
  EXPECT_EQ(boxes_.last().text, "真的要撤销全部可撤委托吗？");
  // Type 3 goes through the by-contract cancel, with an empty contract standing for all orders.
  EXPECT_EQ(byContract_, (std::vector<std::string>{"|0"}));
  actions_->mniNQuickWithDrawAllClick(true);  // the basket plug-in owns the key
  EXPECT_EQ(byContract_.size(), 1u);
}

TEST_F(OrderActionsTest, AmendRegistersKindOneThenCancelsAndSendsTheUnfilledHands) {
  tables_.rows = {Order("部成", "55", "3200", "10")};
  boxes_.answer(MsgResult::Yes);
  // The handler runs in place of the modal loop. It works the dialog as a user would and returns
  // the dialog's result to the waiting action.
  modal_.answerWith([](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmModiPrice&>(d);
    EXPECT_EQ(dlg.edtEntrustNo->text(), QStringLiteral("55"));
    dlg.edtEntrustPrice->setText(QStringLiteral("3210"));
    dlg.btnOKClick();  // refused: the contract check has not answered
    // A result of 0 means the dialog is still open, so the new price can be sent once the limits
    // arrive.
    EXPECT_EQ(dlg.result(), 0);
    dlg.SetLimits(3500, 3000);
    dlg.btnOKClick();
    return dlg.result();
  });
  actions_->NModiEntrustPriceClick();
  // Index 1, because the first box shown was the question whether to cancel the order.
  EXPECT_EQ(boxes_.shown()[1].text, "正在检查合约，请稍候再试！");
  EXPECT_EQ(withdrawn_, (std::vector<std::int32_t>{55}));
  ASSERT_EQ(main_.lists.FFollowUpList.size(), 1u);
  // The follow-up waits for the cancel report of order 55, the order being replaced.
  EXPECT_EQ(main_.lists.FFollowUpList[0]->awaited_no, 55);
  EXPECT_EQ(actions_->ModiPriceWindow(), nullptr);  // freed

  // 4 of 10 filled before the cancel: only 6 go again, at the new price.
  TEntrustReportRecord report{};
  report.entrust_no = 55;
  report.entrust_status = '5';
  report.entrust_amount = 10;
  report.business_total_amount = 4;
  // The engine finds the entry by the report's order number, sends 10 - 4 = 6 hands and removes
  // the entry.
  engine_.SendAfterWithdraw(report);
  ASSERT_EQ(main_.sentEntrusts.size(), 1u);
  EXPECT_EQ(readFixed(main_.sentEntrusts[0].entrust_amount), "6");
  EXPECT_EQ(readFixed(main_.sentEntrusts[0].futu_entrust_price), "3210");
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());

  // Refused rows.
  tables_.rows = {Order("已报", "56")};
  // Only this field changes. The price type still comes from Order, which gives the pair named in
  // the message.
  tables_.rows[0].WeaveType = "条件单";
  actions_->NModiEntrustPriceClick();
  EXPECT_EQ(boxes_.last().text, "暂不支持对类型为[条件单:限价单]的委托进行撤单改价！");
}

// An unconfirmed bill stops the action before the position is looked at: no hold row is set at
// that point.
TEST_F(OrderActionsTest, ReverseOpenSplitsOnF3AndWaitsForItsClosingOrders) {
  main_.op.TabConfirmFlag = "1";
  actions_->mniNDropOpenClick();
  EXPECT_EQ(boxes_.last().text, "帐单尚未确认！");
  // The back end the link came back to asked for it: where it is confirmed.
  main_.op.TabConfirmAskedAgain = true;
  actions_->mniNDropOpenClick();
  EXPECT_EQ(boxes_.last().text, "帐单尚未确认！请到结算单页面查询并确认帐单。");
  main_.op.TabConfirmFlag = "0";

  // A long position of 5 hands, 2 of them opened today. The reversal therefore sells all 5.
  tables_.hold = THoldRowValues{"rb2610", "F3", "买入", "投机", "2", "3", "5"};
  modal_.answerWith([](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmHoldDone&>(d);
    EXPECT_EQ(dlg.edtEntrustBS->text(), QStringLiteral("卖出"));
    EXPECT_EQ(dlg.edtEntrustKP->text(), QStringLiteral("反向开仓"));
    EXPECT_EQ(dlg.edtEntrustPrice->text(), QStringLiteral("3205"));
    EXPECT_EQ(dlg.edtEntrustAmount->text(), QStringLiteral("5"));
    dlg.btnOKClick();
    return dlg.result();
  });
  actions_->btnDropOpenClick();
  // Once the action is over the flag must be down, or a later contract answer would still be
  // written into the dialog.
  EXPECT_FALSE(main_.FormState().FReverseOpenRequest);
  // F3 closes today's hands separately: 2 go with direction "4" and the remaining 3 with direction
  // "2", together the 5 shown in the dialog. Both are sells.
  ASSERT_EQ(main_.confirmedEntrusts.size(), 2u);
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[0].futures_direction), "4");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[0].entrust_amount), "2");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[1].futures_direction), "2");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[1].entrust_amount), "3");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[1].entrust_bs), "2");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[1].futures_account), "SH0001");
  // There is one follow-up for each closing order. Both still hold -1 in place of an order number.
  ASSERT_EQ(main_.lists.FFollowUpList.size(), 2u);
  for (const auto& f : main_.lists.FFollowUpList) {
    EXPECT_EQ(f->kind, fkReverseOpen);
    EXPECT_EQ(f->awaited_no, -1);
  }

  // Without the dialog, a market price on F3 is refused, not sent.
  main_.confirmedEntrusts.clear();
  main_.lists.FFollowUpList.clear();
  main_.op.DopOpenNeedConfirm = 0;
  // Without a price the order counts as a market order, which F3 does not take.
  syncPrice_ = "";
  actions_->mniNDropOpenClick();
  EXPECT_TRUE(main_.confirmedEntrusts.empty());
  EXPECT_EQ(boxes_.last().text, "该市场暂不支持市价委托！");

  // With no hands available the action stops at the position, before a price matters.
  tables_.hold->TotalEnable = "0";
  actions_->mniNDropOpenClick();
  EXPECT_EQ(boxes_.last().text, "当前合约无可用仓位！");
}

// The grid row has 5 hands on one side and 2 on the other, so closing 5 - 2 = 3 makes them even.
// Only 1 of the hands is from today, so the close is sent as 1 with direction "4" and 2 with
// direction "2".
TEST_F(OrderActionsTest, LockProposesEvensAndSplitsTheCloseOnF3) {
  tables_.hold = THoldRowValues{"rb2610", "F3", "买入", "投机", "1", "4", "5"};
  std::vector<std::string> queries;
  modal_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmLockHold&>(d);
    auto* g = dlg.AdvGrid_LockHold;
    const std::vector<std::string> row = {"rb2610", "5", "2", "投机", "1", "0"};
    // setCell takes the column first. Row 1 is the first data row.
    for (int c = 0; c < 6; ++c) g->setCell(c, 1, row[static_cast<std::size_t>(c)]);
    dlg.AdvGrid_LockHoldDblClickCell(1, g->columnByName("SHoldAmount"));
    EXPECT_EQ(dlg.edtEntrustBS->text(), QStringLiteral("卖出"));
    EXPECT_EQ(dlg.edtEntrustKP->text(), QStringLiteral("平仓"));
    EXPECT_EQ(dlg.edtEntrustAmount->text(), QStringLiteral("3"));
    // A price of 0 counts as a market price. It is refused with the dialog left open, so the
    // handler can correct it and press OK again.
    dlg.edtEntrustPrice->setText(QStringLiteral("0"));
    dlg.btnOKClick();  // F3 takes no market price
    EXPECT_EQ(dlg.result(), 0);
    dlg.edtEntrustPrice->setText(QStringLiteral("3201"));
    dlg.btnOKClick();
    return dlg.result();
  });
  actions_->btnLockHoldClick();
  EXPECT_EQ(boxes_.last().text, "该市场暂不支持市价委托！");
  ASSERT_EQ(main_.confirmedEntrusts.size(), 2u);
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[0].futures_direction), "4");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[0].entrust_amount), "1");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[1].futures_direction), "2");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[1].entrust_amount), "2");
  EXPECT_EQ(readFixed(main_.confirmedEntrusts[1].entrust_bs), "2");
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());  // a lock registers no follow-up
  EXPECT_FALSE(main_.FormState().FLockHoldRequest);
}

// Three positions: a long F3 position with 2 of 5 hands today and a pending
// closing order of 4 hands being cancelled first, a short F1 position priced
// at the market, and a row whose price fetch failed.
class QuickCloseTest : public ::testing::Test {
 protected:
  // Wires the dialog's callbacks to this fixture. Positions and cancelled orders are read when the
  // dialog asks for them, but priceDecimals is copied here, so a test must set it before it calls
  // Host.
  TFrmDropHoldQuick::Host Host() {
    TFrmDropHoldQuick::Host h;
    h.QueryHoldsForQuickDrop = [this](int, const auto& fill) -> std::int32_t {
      // An empty list is answered with a failure code instead of an empty result.
      if (holds.empty()) return -1000;
      fill(holds, false);
      return 0;
    };
    // In each price set the bid is 3200, the ask 3202, the limits are 3500 and 2900 and the price
    // step is 1. zn2605 fails, which leaves its row without price and limits.
    h.FetchPrices = [](std::string_view code, std::string_view, TQuickPrices& p) {
      if (code == "zn2605") return false;
      p = {true, 3200, 3202, 3201, 3190, 3500, 2900, 1};
      return true;
    };
    // rb2610 closes 2 ticks through the opposite price. Any other contract gets rule 0, the market
    // price.
    h.GetQuickDropOption = [](std::string_view code) {
      return code == "rb2610" ? TQuickDropOption{"rb2610", 1, 2} : TQuickDropOption{std::string(code), 0, 0};
    };
    // Records each contract asked for, but only rb2610 has closing orders to report.
    h.WithdrawByContract = [this](std::string_view code, int, std::vector<TCancelledOrder>& rows) {
      cancelled.emplace_back(code);
      if (code == "rb2610") rows = cancels;
      return 0;
    };
    // Flattens an order to contract, side, direction, price, hands and price kind, so one
    // comparison covers content and sending order. The last part is 1 for a market order and 0 for
    // a priced one.
    h.SendEntrust = [this](const TEntrustRecord& r) {
      sent.push_back(readFixed(r.contract_code) + "|" + readFixed(r.entrust_bs) + "|" +
                     readFixed(r.futures_direction) + "|" + readFixed(r.futu_entrust_price) + "|" +
                     readFixed(r.entrust_amount) + "|" + std::to_string(r.futu_entrust_prop));
      return true;
    };
    h.AddFollowUp = [this](std::unique_ptr<TFollowUpAction> a) { followUps.push_back(std::move(a)); };
    h.WriteLog = [this](std::string_view line) { logs.emplace_back(line); };
    h.PriceDecimals = priceDecimals;
    h.cancelFirst = true;
    return h;
  }
  // Left empty by default, in which case prices come out with three decimals.
  std::function<int(std::string_view)> priceDecimals;
  // Each row gives contract, side ("1" long, "2" short), hedge code, account, hands that can be
  // closed, exchange and how many of those hands are today's.
  std::vector<TQuickHoldRow> holds = {{"rb2610", "1", "0", "SH0001", "1", "F3", "0"},
                                      {"ag2606", "2", "0", "ZZ01", "3", "F1", "0"},
                                      {"zn2605", "1", "0", "SH0001", "2", "F3", "0"}};
  // The closing orders the cancel of rb2610 reports.
  std::vector<TCancelledOrder> cancels = {{77, "2", "2", "2", 4, "SH0001", "0", "F3"}};
  std::vector<std::string> cancelled, sent, logs;
  TFollowUpList followUps;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(QuickCloseTest, CancelsFirstPricesSplitsAndNamesTheRowsThatFailed) {
  holds[0].today_enable_amount = "0";
  TFrmDropHoldQuick dlg(Host());
  ASSERT_EQ(dlg.LoadHolds(50), 0);
  dlg.FillClosePrices();
  EXPECT_EQ(dlg.Cell("EntrustBS", 1), "卖出");
  EXPECT_EQ(dlg.Cell("EntrustPrice", 1), "3198.000");  // bid 3200 less 2 ticks
  EXPECT_EQ(dlg.Cell("EntrustPrice", 2), "0.00");      // market price off F3
  EXPECT_EQ(dlg.Cell("EntrustPrice", 3), "");
  EXPECT_EQ(dlg.Cell("Status", 3), "获取价格失败");

  // False because one row failed, yet the other two are sent all the same.
  EXPECT_FALSE(dlg.SendQuickCloseOrders());
  // The cancel runs for each contract, even for zn2605, which has no price to close at.
  EXPECT_EQ(cancelled, (std::vector<std::string>{"rb2610", "ag2606", "zn2605"}));
  ASSERT_EQ(followUps.size(), 1u);  // the pending closing order is re-sent once its cancel is reported
  EXPECT_EQ(followUps[0]->kind, fkQuickClose);
  EXPECT_EQ(followUps[0]->awaited_no, 77);
  EXPECT_EQ(readFixed(followUps[0]->price), "3198.000");
  // rb2610 sells only the 1 hand of its row. The 4 hands of pending order 77 wait in the
  // follow-up, since sending them now could close them twice. ag2606 is short, so it is bought
  // back at the market.
  EXPECT_EQ(sent, (std::vector<std::string>{"rb2610|2|2|3198.000|1|0", "ag2606|1|2|0.00|3|1"}));
  EXPECT_EQ(dlg.Cell("Status", 1), "已发送");
  EXPECT_EQ(dlg.Cell("Status", 3), "检查价格失败");
  EXPECT_EQ(dlg.lblStatus->text(), QStringLiteral("一键平仓未全部完成: zn2605:没有委托价格"));
}

TEST_F(QuickCloseTest, SplitsTodayOnF3AndReportsCompletion) {
  holds = {{"rb2610", "1", "0", "SH0001", "5", "F3", "2"}};
  TFrmDropHoldQuick dlg(Host());
  ASSERT_EQ(dlg.LoadHolds(50), 0);
  dlg.FillClosePrices();
  dlg.btnYesClick();
  // Of the 5 hands, today's 2 go with direction "4" and the other 3 with direction "2", at the
  // same price.
  EXPECT_EQ(sent, (std::vector<std::string>{"rb2610|2|4|3198.000|2|0", "rb2610|2|2|3198.000|3|0"}));
  EXPECT_EQ(dlg.lblStatus->text(), QStringLiteral("一键平仓完成!"));
  EXPECT_TRUE(dlg.FFinished);

  // Re-pricing by the window's own rule: the limits on F3.
  dlg.cbbType->setCurrentIndex(0);
  dlg.btnRefreshClick();
  EXPECT_EQ(dlg.Cell("EntrustPrice", 1), "2900.000");
}

// The closing prices are written with the contract's own decimals, by the
// contract's rule and by the window's re-pricing alike; a contract the list
// does not know keeps three.
TEST_F(QuickCloseTest, ClosingPricesTakeTheContractsDecimals) {
  holds = {{"rb2610", "1", "0", "SH0001", "5", "F3", "0"},
           {"cu2701", "2", "0", "SH0001", "1", "F3", "0"},
           {"ag2606", "2", "0", "ZZ01", "3", "F1", "0"}};
  // No decimals for rb2610, one for cu2701, and -1 for a contract that is not known.
  priceDecimals = [](std::string_view code) { return code == "rb2610" ? 0 : code == "cu2701" ? 1 : -1; };
  TFrmDropHoldQuick dlg(Host());
  ASSERT_EQ(dlg.LoadHolds(50), 0);
  dlg.FillClosePrices();
  EXPECT_EQ(dlg.Cell("EntrustPrice", 1), "3198");    // bid 3200 less 2 ticks
  EXPECT_EQ(dlg.Cell("EntrustPrice", 2), "3500.0");  // the up limit, market rule on F3
  EXPECT_EQ(dlg.Cell("EntrustPrice", 3), "0.00");    // a market order off F3
  dlg.cbbType->setCurrentIndex(0);
  dlg.btnRefreshClick();
  EXPECT_EQ(dlg.Cell("EntrustPrice", 1), "2900");
  EXPECT_EQ(dlg.Cell("EntrustPrice", 2), "3500.0");
  // Type 1 goes through the opposite price by the ticks typed in: a sell gets 3200 - 3 = 3197, a
  // buy 3202 + 3 = 3205.
  dlg.cbbType->setCurrentIndex(1);
  QTest::keyClicks(dlg.edtStep, "3");
  dlg.btnRefreshClick();
  EXPECT_EQ(dlg.Cell("EntrustPrice", 1), "3197");
  EXPECT_EQ(dlg.Cell("EntrustPrice", 3), "3205.000");
  dlg.btnYesClick();
  // ag2606 now has a real price, so it goes out as a priced order with 0 at the end and not as a
  // market order.
  EXPECT_EQ(sent, (std::vector<std::string>{"rb2610|2|2|3197|5|0", "cu2701|1|2|3205.0|1|0",
                                            "ag2606|1|2|3205.000|3|0"}));
}

// A speculative and a hedge long position of one contract: a cancelled
// closing order belongs to the row of its own hedge code (on "F4" to the
// first row of its side).
TEST_F(QuickCloseTest, CancelledClosesFindTheRowOfTheirHedge) {
  holds = {{"rb2610", "1", "0", "SH0001", "3", "F3", "0"}, {"rb2610", "1", "1", "SH0001", "2", "F3", "0"}};
  TFrmDropHoldQuick dlg(Host());
  ASSERT_EQ(dlg.LoadHolds(50), 0);
  struct Case {
    const char* bs;
    const char* exch;
    const char* account;
    const char* hedge;
    int row;
  };
  // Rows count from 1 and -1 means none fits. The contract is matched without regard to case. An
  // empty hedge code takes the first row of the side, while a wrong side or account finds nothing.
  for (const Case& c : {Case{"2", "F3", "SH0001", "1", 2}, Case{"2", "F3", "SH0001", "0", 1},
                        Case{"2", "F4", "SH0001", "1", 1}, Case{"2", "F3", "SH0001", "", 1},
                        Case{"1", "F3", "SH0001", "1", -1}, Case{"2", "F3", "SH0002", "1", -1}})
    EXPECT_EQ(dlg.FindCloseRow("RB2610", c.bs, c.exch, c.account, c.hedge), c.row)
        << c.bs << c.exch << c.account << c.hedge;

  // A hedge close already cancelled adds its hands to the hedge row; one
  // still pending is closed again as a hedge close.
  cancels = {{78, "2", "2", "6", 2, "SH0001", "1", "F3"}, {79, "2", "4", "2", 1, "SH0001", "1", "F3"}};
  TFrmDropHoldQuick again(Host());
  ASSERT_EQ(again.LoadHolds(50), 0);
  again.FillClosePrices();
  // Called on its own so that the amounts can be read before anything is sent. Order 78 is already
  // cancelled, so its 2 hands raise the hedge row from 2 to 4. Order 79 is still pending and adds
  // nothing yet.
  again.CancelBeforeQuickClose();
  EXPECT_EQ(again.Cell("EntrustAmount", 1), "3");
  EXPECT_EQ(again.Cell("EntrustAmount", 2), "4");
  // Only the pending order 79 needs a follow-up. It keeps that order's own direction "4" along
  // with the hedge code.
  ASSERT_EQ(followUps.size(), 1u);
  EXPECT_EQ(readFixed(followUps[0]->hedge_type), "1");
  EXPECT_EQ(readFixed(followUps[0]->futures_direction), "4");
}

// The price column takes what the trader types; the side and status cells
// are coloured.
TEST_F(QuickCloseTest, TypedPricesAreSentAndSideAndStatusAreColoured) {
  holds = {{"ag2606", "2", "0", "ZZ01", "3", "F1", "0"}, {"zn2605", "1", "0", "SH0001", "2", "F3", "0"}};
  TFrmDropHoldQuick dlg(Host());
  ASSERT_EQ(dlg.LoadHolds(50), 0);
  dlg.FillClosePrices();
  // The view must be laid out before a cell has a rectangle that can be clicked.
  dlg.show();
  StringGrid& g = *dlg.AdvGridQuickDropList;
  // Clicks the row's price cell, checks that the editor opened there and types the text without
  // committing it. The editor is returned so that the caller decides how the edit ends.
  const auto type = [&](int row, const char* text) {
    QTableView* view = g.view();
    // The model counts data rows from 0 and the grid from 1. The row is first mapped to its place
    // on screen.
    const QModelIndex index =
        view->model()->index(g.displayPosition(row) - 1, g.columnByName("EntrustPrice"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    EXPECT_EQ(g.editingCell(), std::make_pair(row, g.columnByName("EntrustPrice")));
    QWidget* editor = view->indexWidget(index);
    if (editor != nullptr) QTest::keyClicks(editor, text);
    return editor;
  };
  QWidget* editor = type(1, "3050");
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  // The typed text is kept as it is, without added decimals.
  EXPECT_EQ(dlg.Cell("EntrustPrice", 1), "3050");
  // The second row's fetch failed: a typed price cannot be checked against
  // limits nobody knows. Still in the editor when 确定 is pressed, it counts.
  ASSERT_NE(type(2, "21000"), nullptr);
  dlg.btnYesClick();
  // Only ag2606 goes out: 3050 lies between its limits 2900 and 3500, and being typed it is sent
  // as a priced order.
  EXPECT_EQ(sent, (std::vector<std::string>{"ag2606|1|2|3050|3|0"}));
  EXPECT_EQ(dlg.Cell("EntrustPrice", 2), "21000");
  EXPECT_EQ(dlg.lblStatus->text(), QStringLiteral("一键平仓未全部完成: zn2605:涨跌停价未知"));

  const auto color = [&](const char* column, int row) {
    return g.cellFontColor(g.columnByName(column), row);
  };
  EXPECT_EQ(color("EntrustBS", 1), QColor(128, 0, 0));  // 买入
  EXPECT_EQ(color("EntrustBS", 2), QColor(0, 128, 0));  // 卖出
  EXPECT_EQ(color("Status", 1), QColor(0, 128, 0));     // 已发送
  EXPECT_EQ(color("Status", 2), QColor(255, 0, 0));     // 检查价格失败
  // Columns other than side and status keep the normal text colour.
  EXPECT_EQ(color("EntrustCode", 1), QColor(Qt::black));
}

TEST_F(OrderActionsTest, QuickCloseWithoutPositionsSaysSo) {
  main_.op.QuickDropNeedConfirm = 0;
  actions_->NmniQuickDropClick();  // no positions query wired: a failure
  EXPECT_EQ(boxes_.last().text, "获取持仓信息失败,一键平仓终止!");
}

TEST_F(OrderActionsTest, FollowUpsAreChasedThenDroppedOnTheClock) {
  tables_.rows = {Order("已报", "70")};
  main_.op.DlClickWithDrawShowMessageBox = 0;
  modal_.answerWith([](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmModiPrice&>(d);
    // Limits of 0 do not bound the price: the row's 3200 is accepted and the follow-up is
    // registered.
    dlg.SetLimits(0, 0);
    dlg.btnOKClick();
    return dlg.result();
  });
  actions_->NModiEntrustPriceClick();
  ASSERT_EQ(main_.lists.FFollowUpList.size(), 1u);
  // Cleared so that only the queries made while chasing the follow-up are counted.
  main_.entrustQueries = 0;
  for (int i = 0; i < 3; ++i) actions_->CheckFollowUpTimeouts();  // every third beat
  EXPECT_EQ(main_.entrustQueries, 1);
  // Takes the wait past its time limit. Another full round of three beats is then needed before
  // the check acts on it.
  clock_.advance(6001);
  for (int i = 0; i < 3; ++i) actions_->CheckFollowUpTimeouts();
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());
  EXPECT_NE(main_.entrustHints.back().text.find("[撤单改价]等待原委托撤单状态超时"), std::string::npos);
  // The cancel is reported after its follow-up was dropped. Nothing may be sent now, or the trader
  // would get an order after being told that the wait had ended.
  TEntrustReportRecord late{};
  late.entrust_no = 70;
  late.entrust_status = '6';
  late.entrust_amount = 5;
  engine_.SendAfterWithdraw(late);
  EXPECT_TRUE(main_.sentEntrusts.empty());
}

}  // namespace
}  // namespace fxdesk
