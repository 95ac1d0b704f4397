// An order the trader types into the VIP window, and the back end's pushed
// order reports of it: fxsim lays each record out as the edition's order
// record has it (order number, local number, cancelled amount and status;
// every other byte zero), and the window takes them by those fields.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <mutex>
#include <string>
#include <vector>

#include "OrderElsewhere.h"
#include "VipQuickE2E.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/startup/uShellTimers.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "support/HeldAnswers.h"
#include "support/TraderHands.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

std::string CellOf(const platform::ui::StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

int RowOf(const platform::ui::StringGrid& g, const std::string& no) {
  for (int row = g.fixedRows(); row < g.rowCount(); ++row)
    if (CellOf(g, "EntrustNo", row) == no) return row;
  return -1;
}

bool HintHas(vip::TfrmMain& form, const std::string& text) {
  return form.EntrustHintText().toStdString().find(text) != std::string::npos;
}

// The back end pushes an order report of the account's order with this
// status and cancelled amount (as a back end that reports a cancel request
// before its outcome does).
void PushOrderReport(fxsim::FxSim& sim, std::int32_t no, char status, int cancelled) {
  std::string key;
  std::string record;
  {
    std::lock_guard lock(sim.StateMutex());
    const fxsim::Scenario& scenario = sim.GetScenario();
    fxsim::SimOrderEvent e;
    e.order = *sim.Books().Order(no);
    e.order.status = status;
    e.order.cancelled = cancelled;
    e.status = status;
    const fxsim::SimAccount* account = scenario.FindAccount(e.order.account);
    key = fxsim::FxSim::AccountKey(std::to_string(account->branch), e.order.account);
    record = fxsim::VipReportRecord(scenario, e);
  }
  ASSERT_EQ(sim.PushIssue(fxsim::kIssueOrderReport, key, fxsim::PackVipReportRows({{record, false}})), 1);
}

TEST_F(VipQuickE2E, TheReportsOfATypedOrderMoveItsPendingRow) {
  LogInActive();
  Key(Qt::Key_F3);
  ASSERT_EQ(Tables().ActiveTradePage(), vip::tpEntrust);
  StringGrid& pending = Grid("AdvGridEntrust");

  // A buy below the market: the back end takes it and it waits.
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, "SR701", "5400", "2");
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  std::string no;
  ASSERT_TRUE(fxtest::waitUntil([&] {
    const auto sent = sim_->Requests(vip::FN_SEND_ENTRUST);
    if (sent.size() != 1) return false;
    for (int row = pending.fixedRows(); row < pending.rowCount(); ++row)
      if (CellOf(pending, "ContractCode", row) == "SR701") no = CellOf(pending, "EntrustNo", row);
    return !no.empty();
  })) << form_->StatusText().toStdString();

  // The back end reports the order taken.
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  EXPECT_TRUE(fxtest::waitUntil([&] { return HintHas(*form_, "委托号：[" + no + "] 下单成功"); }))
      << form_->EntrustHintText().toStdString();
  EXPECT_GT(RowOf(pending, no), 0);

  // The trader cancels it with a double click; the orders asked again show
  // it waiting for the cancel. Once the back end reports the cancel done,
  // its row leaves the pending orders by that report alone.
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  fxtest::DoubleClickCell(pending, RowOf(pending, no), pending.columnByName("EntrustNo"));
  ASSERT_TRUE(fxtest::waitUntil([&] {
    const int row = RowOf(pending, no);
    return row > 0 && CellOf(pending, "Status", row) == "已报待撤";
  }));
  boxes_.clear();
  const std::size_t asked = sim_->Requests(vip::FN_QUERY_ENTRUSTS).size();
  EXPECT_GT(fxsim::ConfirmSimCancels(*sim_), 0);
  EXPECT_TRUE(fxtest::waitUntil([&] { return RowOf(pending, no) < 0; })) << RowOf(pending, no);
  EXPECT_TRUE(HintHas(*form_, "委托号：[" + no + "] 撤单成功：[撤单数量：2]"))
      << form_->EntrustHintText().toStdString();
  EXPECT_EQ(sim_->Requests(vip::FN_QUERY_ENTRUSTS).size(), asked);  // the pushes alone
}

// A report that the cancel of an order is asked ("3") says 撤单成功 with the
// amount and takes the order out of the pending orders; one that its cancel
// was refused ("D") keeps the order there, which still works.
TEST_F(VipQuickE2E, ACancelReportTakesThePendingRowOutAndSaysSo) {
  const std::int32_t first = PlaceOrderElsewhere(*sim_, 5400, 2, kVipF1TradingCode);
  const std::int32_t second = PlaceOrderElsewhere(*sim_, 5401, 1, kVipF1TradingCode);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  LogInActive();
  Key(Qt::Key_F3);
  StringGrid& pending = Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return RowOf(pending, std::to_string(first)) > 0 && RowOf(pending, std::to_string(second)) > 0;
  }));

  PushOrderReport(*sim_, first, '3', 2);
  EXPECT_TRUE(fxtest::waitUntil([&] { return RowOf(pending, std::to_string(first)) < 0; }));
  EXPECT_TRUE(fxtest::waitUntil([&] {
    return HintHas(*form_, "委托号：[" + std::to_string(first) + "] 撤单成功：[撤单数量：2][本地单号:");
  })) << form_->EntrustHintText().toStdString();

  PushOrderReport(*sim_, second, 'D', 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return HintHas(*form_, "撤单废单"); }))
      << form_->EntrustHintText().toStdString();
  const int row = RowOf(pending, std::to_string(second));
  ASSERT_GT(row, 0);
  EXPECT_EQ(CellOf(pending, "Status", row), "撤废");
}

// The order's reports come on the push link, its answer on the trade link.
// When the back end has taken and filled the order before its answer
// arrives, the answer's row takes those reports too: a filled order does not
// stay among the pending ones as not yet reported.
TEST_F(VipQuickE2E, ReportsThatOvertakeTheOrdersAnswerAreLaidOverItsRow) {
  LogInActive();
  Key(Qt::Key_F3);
  StringGrid& pending = Grid("AdvGridEntrust");
  fxtest::HeldAnswers held(*sim_, fxsim::Edition::Vip, vip::FN_SEND_ENTRUST);
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, "SR701", "5400", "2");
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return held.Held() == 1; }));

  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return HintHas(*form_, "下单成功"); }))
      << form_->EntrustHintText().toStdString();
  const std::string hint = form_->EntrustHintText().toStdString();
  const std::size_t at = hint.find("委托号：[") + std::string("委托号：[").size();
  const std::string no = hint.substr(at, hint.find(']', at) - at);
  ASSERT_GT(fxsim::FillSimOrder(*sim_, std::stoi(no), 2), 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return HintHas(*form_, "成交编号"); }))
      << form_->EntrustHintText().toStdString();

  held.Release();
  ASSERT_TRUE(fxtest::waitUntil([&] { return HintHas(*form_, "委托指令已发出！委托号：" + no); }))
      << form_->EntrustHintText().toStdString();
  EXPECT_LT(RowOf(pending, no), 0) << CellOf(pending, "Status", std::max(RowOf(pending, no), 1));
}

// The pending orders list the newest order on top however they came: the
// orders the page asks for, the trader's own order with its answer, and an
// order from another terminal, whose report asks for the orders again. So
// no row moves under the trader's pointer when the orders are asked again.
TEST_F(VipQuickE2E, PendingOrdersListTheNewestOnTopHoweverTheyCame) {
  LogInActive();
  StringGrid& pending = Grid("AdvGridEntrust");
  auto listed = [&] {
    std::vector<std::string> numbers;
    for (int row = pending.fixedRows(); row < pending.rowCount(); ++row)
      numbers.push_back(CellOf(pending, "EntrustNo", row));
    return numbers;
  };
  // Sugar bought below the market rests.
  const std::string first = std::to_string(PlaceOrderElsewhere(*sim_, 5400, 1));
  const std::string second = std::to_string(PlaceOrderElsewhere(*sim_, 5401, 1));
  Key(Qt::Key_F3);
  ASSERT_TRUE(fxtest::waitUntil([&] { return RowOf(pending, first) > 0 && RowOf(pending, second) > 0; }));
  EXPECT_EQ(listed(), (std::vector<std::string>{second, first}));

  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, "SR701", "5402", "1");
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return listed().size() == 3; })) << form_->StatusText().toStdString();
  const std::string own = CellOf(pending, "EntrustNo", 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{own, second, first}));

  const std::string third = std::to_string(PlaceOrderElsewhere(*sim_, 5403, 1));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);  // the reports go out; nothing fills
  ASSERT_TRUE(fxtest::waitUntil([&] { return RowOf(pending, third) > 0; }));
  EXPECT_EQ(listed(), (std::vector<std::string>{third, own, second, first}));
}

// The trader leaves the day's bill unconfirmed at log-in: an opening order is
// refused before anything goes out; once the bill is confirmed on its page,
// the same order reaches the back end.
TEST_F(VipQuickE2E, AnOpeningOrderWaitsForTheBillToBeConfirmed) {
  {
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().FindAccount(kVipAccount)->billToConfirm = true;
  }
  StartProgram();
  fxdesk::TfrmQueryBill* bill = nullptr;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return (bill = form_->Account().BillWindow()) != nullptr && bill->isVisible(); }, 30000))
      << "stuck at step " << form_->Steps().CurrentStep();
  boxes_.expect("帐单未确认，不能下开仓单！\n是否继续？", platform::ui::MsgResult::Yes);
  QTest::mouseClick(bill->btnCancel, Qt::LeftButton);
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  EXPECT_EQ(boxes_.unusedAnswers(), 0u);
  boxes_.clear();  // the question was expected
  Activate(*form_);

  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, "SR701", "5400", "2");
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == QStringLiteral("帐单尚未确认！"); }))
      << form_->StatusText().toStdString();
  EXPECT_TRUE(sim_->Requests(vip::FN_SEND_ENTRUST).empty());

  // The bill asked for on its page and confirmed there.
  QTabBar* tabs = form_->Tables().pgcTrade()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vip::tpQueryBill).center());
  fxdesk::TBillPage& page = form_->Account().BillPage();
  ASSERT_TRUE(page.isVisible());
  QTest::mouseClick(page.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return page.mmoBillReport->blockCount() > 10; }, 8000));
  QTest::mouseClick(page.btnConfirmBill, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->Operator().TabConfirmFlag == "0"; }, 5000));

  Activate(*form_);
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  const auto sent = sim_->WaitForRequest(vip::FN_SEND_ENTRUST, 5s);
  ASSERT_TRUE(sent) << form_->StatusText().toStdString();
  EXPECT_EQ(sent->ValueOr("contract_code"), "SR701");
}

// The back end takes an order and never answers it: once the answer wait has
// passed, the status line says the order's fate is unknown and where it will
// show; nothing else is sent for it.
TEST_F(VipQuickE2E, AnOrderLeftUnansweredIsToldAsOfUnknownFate) {
  sim_->SetHandler(fxsim::Edition::Vip, vip::FN_SEND_ENTRUST,
                   [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); });
  LogInActive();
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, "SR701", "5400", "2");
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  ASSERT_TRUE(sim_->WaitForRequest(vip::FN_SEND_ENTRUST, 5s));
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->StatusText().contains(QString::fromUtf8(fxdesk::kEntrustFateUnknownText)); },
      20000))
      << form_->StatusText().toStdString();
  EXPECT_TRUE(form_->StatusText().contains(QStringLiteral("请求等待应答超时！")))
      << form_->StatusText().toStdString();
  EXPECT_EQ(sim_->Requests(vip::FN_SEND_ENTRUST).size(), 1u);
}

}  // namespace
}  // namespace viptest
