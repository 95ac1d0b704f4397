// The orders page of the group window against a scripted host: batch and
// client cancels, paging, closing from a position and the hand-over of
// pushed order and fill reports.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <cstring>
#include <set>

#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/plugins/grouporders/ReportAnswers.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace basketplug;
using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs the real page against a host that answers each request from tables held here. The
// responders capture `this` and read `batches`, `nextBatches` and `details` when asked, so a test
// may change the tables before Open() or between two queries.
class OrdersPage : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The clock is replaced for the whole process, before any window exists; TearDown has to put
    // it back, since `clock` dies with the fixture.
    platform::setTickClock(&clock);
    session = grouptest::HostSession();
    std::memcpy(context.CheckField, "CHK", 3);
    host.responders[FN_QUERY_AGENCY_GROUPS] = [](const Sent&) { return Reply{grouptest::GroupsAnswer()}; };
    host.responders[FN_CHECK_AGENCY_PASSWORD] = [](const Sent&) {
      return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
    };
    // The tokens are built from the account, so a test can tell which client's token a cancel
    // carries: account 80009999 ends up with TK80009999.
    host.responders[FN_GET_DB_TOKEN] = [](const Sent& s) -> std::optional<Reply> {
      return Reply{Answer(TBizFormat::Biz1, {"db_token"}, {{"DB" + FieldOf(s, "fund_account")}})};
    };
    host.responders[FN_OPEN_TOKEN_SESSION] = [](const Sent& s) -> std::optional<Reply> {
      const std::string account = FieldOf(s, "fund_account");
      return Reply{Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                          {{account, "TK" + account, "11"}})};
    };
    // An empty position_str marks a query from the start and gets `batches`; any other value is a
    // request for a further page and gets `nextBatches`.
    host.responders[FN_QUERY_AGENCY_ENTRUSTS] = [this](const Sent& s) -> std::optional<Reply> {
      return Reply{Answer(
          TBizFormat::Biz2,
          {"batch_no", "group_no", "futu_base_type", "contract_code", "entrust_bs", "futures_direction",
           "futu_entrust_price", "entrust_amount", "business_amount", "cancel_amount", "position_str"},
          FieldOf(s, "position_str").empty() ? batches : nextBatches)};
    };
    // A batch without an entry in `details` gets an answer with no rows, because operator[]
    // creates an empty table for it.
    host.responders[FN_QUERY_AGENCY_ENTRUST_DETAILS] = [this](const Sent& s) -> std::optional<Reply> {
      return Reply{Answer(TBizFormat::Biz2,
                          {"entrust_no", "fund_account", "entrust_amount", "business_amount",
                           "entrust_status", "batch_no", "position_str"},
                          details[FieldOf(s, "batch_no")])};
    };
    // Batch 7 has 1 of 6 lots filled and so may be cancelled; batch 8 is a sell with 4 of 4 filled
    // and is refused. The last value of each row is its position for paging.
    batches = {{"7", "5", "1", "cu2405", "1", "1", "2850", "6", "1", "0", "1"},
               {"8", "0", "0", "cu2405", "2", "1", "2860", "4", "4", "0", "2"}};
    // One order for each case a cancel meets: 1001 is filled ('8'), 1002 part filled ('7'), and
    // 1003 had a cancel rejected ('D'), so it can still be cancelled.
    details["7"] = {{"1001", "80005678", "2", "2", "8", "7", "1"},
                    {"1002", "80009999", "2", "1", "7", "7", "2"},
                    {"1003", "80001234", "2", "0", "D", "7", "3"}};
    details["8"] = {{"1004", "80005678", "4", "4", "8", "8", "1"}};
  }
  void TearDown() override {
    // The window goes first, while the clock it may read and the directory it was given still
    // exist.
    window.reset();
    platform::setTickClock(nullptr);
    TempDirTest::TearDown();
  }

  // Ends with the window shown, its start-up checks finished and the list of sent requests
  // emptied, so a test counts only what it causes itself.
  void Open() {
    window = std::make_unique<TfrmCombinEntrust>(THostLink{&grouptest::FakeHost::Send, &host}, &session,
                                                 &context, dir_);
    // The window is looked up at each answer instead of being bound once, so the route stays right
    // when a test resets the window and opens another.
    grouptest::RouteAnswers(host, [this] { return window.get(); });
    window->InitPlugin();
    window->resize(900, 400);
    window->show();
    // A failed ASSERT leaves only this helper, not the test that called it; the lines after Open()
    // would still run.
    ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }));
    host.sent.clear();
  }
  platform::ui::StringGrid& Batch() { return *window->BatchGrid(); }
  platform::ui::StringGrid& Detail() { return *window->DetailGrid(); }
  std::string Cell(platform::ui::StringGrid& g, const char* column, int row) {
    return g.cell(g.columnByName(column), row);
  }
  // Withdrawals sent: "entrust_no/fund_account/token".
  std::set<std::string> Cancels() const {
    // A set, so tests compare which orders were cancelled and not the order of sending. Each
    // withdrawal must also have been sent asynchronously.
    std::set<std::string> out;
    for (const auto& s : host.Requests(FN_WITHDRAW_ENTRUST)) {
      EXPECT_EQ(s.flag, PLUGIN_SEND_ASYNC);
      out.insert(FieldOf(s, "entrust_no") + "/" + FieldOf(s, "fund_account") + "/" + FieldOf(s, "token"));
    }
    return out;
  }
  std::vector<std::pair<std::string, std::int32_t>> OrderLog() const {
    std::vector<std::pair<std::string, std::int32_t>> out;
    // The first 15 characters of each log request are cut off before comparing; a shorter text
    // would make substr throw. The flag is kept beside the text because it carries the level: 0
    // for cancels, 1 or -1 for reports.
    for (const auto& s : host.Requests(PLUGIN_CMD_ENTRUST_LOG)) out.emplace_back(s.Text().substr(15), s.flag);
    return out;
  }
  // The states whose sounds the host was asked to play.
  std::string Sounds() const {
    // The bodies are joined in the order sent, one state character each, so "28" means a sound for
    // '2' and then one for '8'.
    std::string out;
    for (const auto& s : host.Requests(PLUGIN_CMD_STATUS_SOUND)) out += s.body;
    return out;
  }

  // The order of these members matters: they are destroyed from the bottom up, so the window goes
  // before the host, session and context it points to, and installBoxes before the presenter it
  // refers to.
  platform::ManualTickClock clock{100000};
  platform::ui::ScopedQtDispatcher dispatcher;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter installBoxes{boxes};
  fxdesk::TSessionRecord session{};
  TPluginHostContext context{};
  grouptest::FakeHost host;
  Rows batches, nextBatches;
  std::map<std::string, Rows> details;
  std::unique_ptr<TfrmCombinEntrust> window;
};

// Pushed reports as the host hands them over: queued on its receive thread.
class PushedReports : public OrdersPage {
 protected:
  // For reports a test shapes itself: any set of fields, or an error number. Order() and Fill()
  // send well-formed ones through Queue().
  void Push(std::int32_t fn, const std::vector<std::string>& names, const std::vector<std::string>& values,
            std::int32_t errorNo = 0) {
    const std::string body = Answer(TBizFormat::Biz2, names, {values});
    // True means only that the report was taken into the queue; it is handled later, so a test has
    // to wait, usually with Sounded(), before looking at the results.
    ASSERT_TRUE(window->QueueAnswer(body.data(), static_cast<std::int32_t>(body.size()), fn, errorNo));
  }
  void Fill(const char* no, const char* account, const char* amount, const char* status) {
    Queue(grouptest::FillReport(no, account, amount, status), FN_PUSH_BUSINESS_REPORT);
  }
  void Order(const char* no, const char* account, const char* status, const char* cancelled = "0") {
    Queue(grouptest::OrderReport(no, account, status, cancelled), FN_PUSH_ENTRUST_REPORT);
  }
  void Queue(const std::string& body, std::int32_t fn) {
    ASSERT_TRUE(window->QueueAnswer(body.data(), static_cast<std::int32_t>(body.size()), fn, 0));
  }
  // The query page on its orders tab: reports ask no refresh, which would
  // refill the detail grid from the scripted host meanwhile.
  void Open() {
    // The base version is hidden, not overridden, so it is called by name. It must run first,
    // since it creates the window in which the tabs are looked up.
    OrdersPage::Open();
    auto* query = window->findChild<QTabWidget*>("pgcQuery");
    query->setCurrentWidget(window->findChild<QWidget*>("AdvGridQryEntrust"));
  }
  // Waits for at least n sounds. Every report that is not dropped makes one, even when it has no
  // log line, so the count shows how far the queue has been worked off.
  bool Sounded(std::size_t n) {
    return fxtest::waitUntil([&] { return Sounds().size() >= n; });
  }
};

}  // namespace

// Row counts include the header, so two batches give 3. The details follow the current batch:
// three orders for batch 7, one for batch 8.
TEST_F(OrdersPage, ShowsBatchesWithTheDetailsOfTheCurrentOne) {
  Open();
  EXPECT_EQ(Batch().rowCount(), 3);
  EXPECT_EQ(Cell(Batch(), "BatchNo", 1), "7");
  EXPECT_EQ(Cell(Batch(), "EntrustType", 1), "按基数下单");
  EXPECT_EQ(Batch().cellFontColor(Batch().columnByTag(4), 2), QColor(0, 0x80, 0));  // a sell
  EXPECT_EQ(Cell(Detail(), "EntrustNo", 3), "1003");
  EXPECT_EQ(Cell(Detail(), "Status", 3), "撤废");
  EXPECT_EQ(window->OrdersPage()->DetailCountLabel()->text(), "3");
  // The click handler is called directly, so the current row is set by hand first.
  Batch().setRow(2);
  window->OrdersPage()->AdvGridEntrustClickCell(2, 0);
  EXPECT_EQ(FieldOf(host.Requests(FN_QUERY_AGENCY_ENTRUST_DETAILS).back(), "batch_no"), "8");
  EXPECT_EQ(window->OrdersPage()->DetailCountLabel()->text(), "1");
  // Without details shown, the panel goes and no details are asked.
  window->OrdersPage()->ShowDetailBox()->click();
  EXPECT_FALSE(Detail().isVisibleTo(window.get()));
  // Forgets the detail queries made so far; the check for none below then covers only the click
  // made with the panel hidden.
  host.sent.clear();
  window->OrdersPage()->AdvGridEntrustClickCell(1, 0);
  EXPECT_TRUE(host.Requests(FN_QUERY_AGENCY_ENTRUST_DETAILS).empty());
  // The hide boxes ask again with their filter.
  window->OrdersPage()->HideWithdrawnBox()->click();
  window->OrdersPage()->HideFilledBox()->click();
  // Each click sends its own query. Only the last one is looked at, since it goes out with both
  // boxes ticked and so carries both digits.
  EXPECT_EQ(FieldOf(host.Requests(FN_QUERY_AGENCY_ENTRUSTS).back(), "hide_status"), "12");
}

// The checks run from cheap to costly: the batch's own amounts, then whether any detail can be
// cancelled, then the question, and only then the withdrawals. Each case shows one box at most, so
// a refusal comes instead of the question.
TEST_F(OrdersPage, BatchCancelSendsOneCancelPerCancellableOrderOfACheckedClient) {
  struct Case {
    const char* name;
    int row;
    Rows details7;
    bool ask;
    MsgResult answer;
    std::set<std::string> cancels;
    std::vector<std::string> boxes;
  };
  const std::string tk5678 = "TK80005678", tk9999 = "TK80009999";
  // Only 1002 and 1003 can be cancelled here. 1002 goes out with its client's own token, while
  // 1003 belongs to an account expected to use HOSTTOKEN.
  const Rows threeClients = {{"1001", "80005678", "2", "2", "8", "7"},
                             {"1002", "80009999", "2", "1", "7", "7"},
                             {"1003", "80001234", "2", "0", "D", "7"}};
  // State '2' could be cancelled, but account 80007777 is not among the checked clients, so the
  // batch ends with the message that nothing can be cancelled.
  const Rows unchecked = {{"1005", "80007777", "2", "0", "2", "7"}};
  for (const Case& c : {
           Case{"filled batch",
                2,
                threeClients,
                true,
                MsgResult::Yes,
                {},
                {"该笔委托状态为[已成],不可撤单！"}},
           Case{"two of three, one question",
                1,
                threeClients,
                true,
                MsgResult::Yes,
                {"1002/80009999/" + tk9999, "1003/80001234/HOSTTOKEN"},
                {"确实要撤消该笔委托吗？"}},
           Case{"answered no", 1, threeClients, true, MsgResult::No, {}, {"确实要撤消该笔委托吗？"}},
           Case{"no question when the setting is off",
                1,
                threeClients,
                false,
                MsgResult::Yes,
                {"1002/80009999/" + tk9999, "1003/80001234/HOSTTOKEN"},
                {}},
           Case{"only unchecked clients",
                1,
                unchecked,
                true,
                MsgResult::Yes,
                {},
                {"该笔委托的明细中没有可撤委托！"}},
       }) {
    // Set before Open(), because opening the window already loads the details of the first batch.
    details["7"] = c.details7;
    Open();
    window->OrdersEntryHooks.askBeforeCancel = [&] { return c.ask; };
    boxes.clear();
    // The answer has to be ready before the double click, which shows the question and goes on
    // with the cancel within the same call.
    boxes.answer(c.answer);
    host.sent.clear();
    Batch().setRow(c.row);
    window->OrdersPage()->AdvGridEntrustDblClickCell(c.row, 0);
    EXPECT_EQ(Cancels(), c.cancels) << c.name;
    std::vector<std::string> shown;
    for (const auto& b : boxes.shown()) {
      shown.push_back(b.text);
      // The icon decides the expected caption: a question is a confirmation, everything else a
      // notice.
      EXPECT_EQ(b.caption, b.icon == MsgIcon::Question ? "撤单确认" : "撤单提示") << c.name;
    }
    EXPECT_EQ(shown, c.boxes) << c.name;
    const auto log = OrderLog();
    // The log gets one line per batch, not one per order: two withdrawals from batch 7 still make
    // a single line. Without a withdrawal, whether refused or answered no, there is none.
    if (c.cancels.empty()) {
      EXPECT_TRUE(log.empty()) << c.name;
    } else {
      ASSERT_EQ(log.size(), 1u) << c.name;
      EXPECT_EQ(log[0], std::make_pair(std::string("代理委托撤单|撤单批号：7"), 0)) << c.name;
    }
    // Closes the window before the next case. Assigning a new one in Open() would build it while
    // the old one still lives, and the hook set above refers to this case's `c`.
    window.reset();
  }
}

// A double click on a detail row concerns that one order: a final state brings a warning and no
// question, a working order is asked about and then withdrawn.
TEST_F(OrdersPage, SingleCancelRefusesFinalStatesAndCancelsAWorkingOrder) {
  Open();
  window->OrdersEntryHooks.askBeforeCancel = [] { return true; };
  window->OrdersPage()->AdvGridEntrustDetailDblClickCell(1, 0);  // 已成
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "该笔委托状态为[已成],不可撤单！");
  EXPECT_EQ(boxes.last().icon, MsgIcon::Warning);
  EXPECT_TRUE(Cancels().empty());
  // Scripted only now, since the refusal above asks nothing and must not need an answer.
  boxes.answer(MsgResult::Yes);
  window->OrdersPage()->AdvGridEntrustDetailDblClickCell(2, 0);  // 部成
  EXPECT_EQ(Cancels(), (std::set<std::string>{"1002/80009999/TK80009999"}));
  // A single cancel is logged by its order number, with a different wording from the line for a
  // whole batch.
  EXPECT_EQ(OrderLog(), (std::vector<std::pair<std::string, std::int32_t>>{{"委托撤单|原委托号：1002", 0}}));
}

TEST_F(OrdersPage, DownOnTheLastRowAsksTheNextPageOnceAndAppends) {
  // Served only when the page asks onward from a position; the first load still shows the two rows
  // of `batches`.
  nextBatches = {{"9", "0", "0", "SR405", "1", "1", "5600", "1", "0", "0", "3"}};
  Open();
  Batch().setRow(2);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  // Sent directly, so the query and its answer are finished when the call returns and the same
  // event object can be used again.
  QCoreApplication::sendEvent(Batch().view(), &down);
  const auto pages = host.Requests(FN_QUERY_AGENCY_ENTRUSTS);
  ASSERT_EQ(pages.size(), 1u);
  // "2" is the position_str of batch 8, the last row loaded: the next page continues from there.
  EXPECT_EQ(FieldOf(pages[0], "position_str"), "2");
  EXPECT_EQ(Batch().rowCount(), 4);  // appended below the two rows
  EXPECT_EQ(Cell(Batch(), "BatchNo", 3), "9");
  // Again at once on the new last row: the rate message, nothing asked.
  Batch().setRow(3);
  // 100 ticks are below the 250 that TQueryThrottle asks for between two queries.
  clock.advance(100);
  QCoreApplication::sendEvent(Batch().view(), &down);
  EXPECT_EQ(host.Requests(FN_QUERY_AGENCY_ENTRUSTS).size(), 1u);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "您的查询频率太快了，请减慢按键速度！");
  // A replacing query that follows replaces again.
  window->RefreshActivePage();
  // Two batches and the header again: a refresh starts with an empty position, and the append mode
  // of the page before must not stay on, which would give more rows.
  EXPECT_EQ(Batch().rowCount(), 3);
}

// Three double clicks on one position run through the cases: no lots, today's lots, and the whole
// position.
TEST_F(OrdersPage, ClosingFromAPositionFillsTheEntryForTheShownClient) {
  Open();
  std::vector<std::string> checks;
  // The padded account is expected back trimmed, both for the single client and in the contract
  // check.
  window->OrdersEntryHooks.queryHoldAccount = [] { return std::string(" 80005678 "); };
  window->OrdersEntryHooks.checkContractForClose = [&](const std::string& code, const std::string& account,
                                                       const std::string& token) {
    checks.push_back(code + "/" + account + "/" + token);
  };
  std::string single;
  window->OrdersEntryHooks.singleClient = [&](const std::string& a) { single = a; };
  auto& hold = *window->HoldGrid();
  hold.setRowCount(2);
  const std::pair<const char*, const char*> cells[] = {{"ContractCode", "cu2405"}, {"EntrustBS", "买入"},
                                                       {"TodayOpen", "3"},         {"HisOpen", "0"},
                                                       {"TotalEnable", "3"},       {"ExchType", "F3"}};
  for (auto [name, text] : cells) hold.setCell(hold.columnByName(name), 1, text);
  // Starts from the query page, so that the switch to the entry page can be seen.
  window->Pages()->setCurrentIndex(window->Pages()->indexOf(window->findChild<QWidget*>("tsQuery")));

  emit hold.cellDoubleClicked(1, hold.columnByName("HisOpen"));  // 0 lots: the page and the client only
  EXPECT_EQ(window->Pages()->currentWidget()->objectName(), "tsEntrust");
  EXPECT_EQ(single, "80005678");
  EXPECT_TRUE(window->CodeBox()->currentText().isEmpty());

  // Position bought on F3, so today's 3 lots are closed by a sell with close today.
  emit hold.cellDoubleClicked(1, hold.columnByName("TodayOpen"));
  EXPECT_EQ(window->CodeBox()->currentText(), "cu2405");
  EXPECT_EQ(window->BsBox()->currentText(), QString::fromUtf8("2 卖出"));
  EXPECT_EQ(window->KpBox()->currentText(), QString::fromUtf8("4 平今仓"));
  EXPECT_EQ(window->AmountBox()->text(), "3");
  // One check in all: the click on 0 lots before it must not have started one.
  ASSERT_EQ(checks.size(), 1u);  // the client's token, scrambled as kept
  // The first 16 characters are the 6 of the contract, the 8 of the account and two slashes; the
  // rest is the token, which is compared after decrypting because it is handed on in scrambled
  // form.
  EXPECT_EQ(checks[0].substr(0, 16), "cu2405/80005678/");
  EXPECT_EQ(DecryptText(checks[0].substr(16)), "TK80005678");

  emit hold.cellDoubleClicked(1, hold.columnByName("TotalEnable"));
  EXPECT_EQ(window->KpBox()->currentText(), QString::fromUtf8("2 平仓"));
  // The close-today entry must also be gone from the list, not merely unselected, once a plain
  // close is filled in.
  EXPECT_EQ(window->KpBox()->findText(QString::fromUtf8("4 平今仓")), -1);
}

// Eight reports go in and six are kept. The kept ones show that log line, row update and sound are
// separate results: a report without a text still updates its row and sounds.
TEST_F(PushedReports, OrderAndFillReportsReachTheOrderLogTheDetailRowsAndTheSounds) {
  Open();
  Order("1002", "80009999", "2");
  Fill("1002", "80009999", "1", "8");
  // FillReport() sends a total of 0, so the lots are added to the row: 2 + 3 is held at the 2
  // ordered. The log line still states the 3 of the report.
  Fill("1001", "80005678", "3", "8");  // already 2 of 2: stays at 2
  Order("1003", "80001234", "D");
  Fill("1003", "80001234", "1", "6");  // a fill state without text: no line
  Push(FN_PUSH_ENTRUST_REPORT, grouptest::OrderReportFields(),
       grouptest::OrderReportValues("1003", "80001234", "9"),
       -1);                                                // a failed report: dropped
  Push(FN_PUSH_ENTRUST_REPORT, {"entrust_no"}, {"1003"});  // unreadable: dropped
  Order("1003", "80001234", "2", "0");                     // handed over after the two above (one queue)
  // The sixth sound belongs to the last order, queued behind the two dropped reports, so by then
  // those have been dealt with as well.
  ASSERT_TRUE(Sounded(6));
  const std::vector<std::pair<std::string, std::int32_t>> expected = {
      {"委托号：[1002] 下单成功：[本地单号：L1002]", 1},
      {"委托号：[1002] 回报[ 资金帐号：80009999,cu2601,买入,开仓, 成交价格：2850.000, 数量：1, "
       "本地单号：L1002,投机, "
       "成交编号：B1]",
       1},
      {"委托号：[1001] 回报[ 资金帐号：80005678,cu2601,买入,开仓, 成交价格：2850.000, 数量：3, "
       "本地单号：L1001,投机, "
       "成交编号：B1]",
       1},
      {"委托号：[1003] 撤单废单：[本地单号：L1003]", -1},
      {"委托号：[1003] 下单成功：[本地单号：L1003]", 1}};
  EXPECT_EQ(OrderLog(), expected);
  // States '2', '8', '8', 'D', '6' and '2' in the order queued; the dropped '9' is not among them.
  EXPECT_EQ(Sounds(), "288D62");
  EXPECT_EQ(Cell(Detail(), "RealAmount", 1), "2");
  // Order 1002 had 1 lot and gained 1, which makes its 2 ordered lots and the state "已成".
  EXPECT_EQ(Cell(Detail(), "RealAmount", 2), "2");
  EXPECT_EQ(Cell(Detail(), "Status", 2), "已成");
  // The fill with state '6' added its lot although it has no text, and the order report after it
  // changed the state to "已报" without touching the amount.
  EXPECT_EQ(Cell(Detail(), "RealAmount", 3), "1");
  EXPECT_EQ(Cell(Detail(), "Status", 3), "已报");
}

// The row update depends on the page shown; log and sound do not.
TEST_F(PushedReports, OnAnotherPageNoRowChangesButTheLineAndTheSoundStay) {
  Open();
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>("tsConfig"));
  Order("1002", "80009999", "6", "1");
  ASSERT_TRUE(Sounded(1));
  EXPECT_EQ(OrderLog(), (std::vector<std::pair<std::string, std::int32_t>>{
                            {"委托号：[1002] 撤单成功：[撤单数量：1][本地单号:L1002]", 1}}));
  // Still the state loaded at the start: the cancel report, '6', would otherwise have turned it
  // into "已撤".
  EXPECT_EQ(Cell(Detail(), "Status", 2), "部成");
}

// The hand-over against fakes: the refresh of the query page and the
// re-check of the entry contract, once for a burst of reports.
TEST(ReportHandOver, RefreshesTheQueryPageAndRechecksTheContractOnceAfterABurst) {
  int refreshes = 0, rechecks = 0;
  bool fillsShown = true;
  std::vector<std::string> lines;
  TReportHandOverHooks hooks;
  hooks.orderLog = [&](std::string_view text, int) { lines.emplace_back(text); };
  // No grid to update, so the reports only reach the log, the refresh and the re-check.
  hooks.reportGrid = [] { return nullptr; };
  hooks.queryShowsFillsOrFunds = [&] { return fillsShown; };
  hooks.requestRefresh = [&] { ++refreshes; };
  hooks.codeBoxFilled = [] { return true; };
  hooks.recheckContract = [&] { ++rechecks; };
  TReportHandOver handOver(hooks);
  TEntrustReportRecord r{};
  r.entrust_no = 1;
  // Three reports in a row without returning to the event loop, which makes them one burst.
  for (char status : {'2', '7', '8'}) {
    r.entrust_status = status;
    handOver.ProcessEntrustReport(r);
  }
  EXPECT_EQ(rechecks, 0);  // not inside the hand-over
  EXPECT_TRUE(handOver.RecheckPending());
  // The re-check runs from the event loop while waiting here. It is merged into one for the burst,
  // whereas the refresh is asked for once per report, three times in all.
  ASSERT_TRUE(fxtest::waitUntil([&] { return rechecks == 1; }));
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(lines.size(), 1u);  // "7" and "8" are fill states: no order line
  fillsShown = false;
  // With neither fills nor funds shown no refresh is asked, but the re-check still follows. That
  // it comes a second time shows the pending mark was cleared after the first.
  handOver.ProcessEntrustReport(r);
  EXPECT_EQ(refreshes, 3);
  ASSERT_TRUE(fxtest::waitUntil([&] { return rechecks == 2; }));
}
