// The query page against a scripted host: a query answer is shown only under
// the client it was asked for; bills are queried, saved and confirmed one by
// one or in a batch that goes on past a client without answer.

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/core/FileIo.h"
#include "tests/plugins/group/ManagedWindow.h"

using namespace basketplug;
using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;
using platform::ui::StringGrid;

namespace {

// The fixture opens the managed window, keeps a pointer to its TCombinQueries and drops whatever
// was sent while opening. Tests act through that object and the Qt widgets, then read the
// resulting requests from host. Answers come back either by hand through Deliver or from a
// responder installed in host.responders. Each test starts with ShowPage, which already asks for
// the selected client's orders, so that request counts in later totals.
class QueryPage : public grouptest::ManagedWindow {
 protected:
  void SetUp() override {
    ManagedWindow::SetUp();
    Open();
    queries = window->Queries();
    host.sent.clear();
  }
  // findChild looks the grid up by object name and gives null if there is none, so renaming the
  // widget breaks these tests at run time and not at compile time.
  StringGrid& Orders() { return *window->QueryPage()->findChild<StringGrid*>("AdvGridQryEntrust"); }
  QTabWidget& Tabs() { return *window->QueryPage()->findChild<QTabWidget*>("pgcQuery"); }
  // Hands the window an answer as the host would; err stays 0 unless a failure is wanted.
  void Deliver(std::int32_t fn, const std::string& body, std::int32_t err = 0) {
    window->DealAnswer(body.data(), static_cast<std::int32_t>(body.size()), fn, err);
  }
  // Builds an answer with a single order. Cells are addressed by column and then row, with row 0
  // as the header, so this contract code is expected at cell(2, 1).
  static std::string Orders(const char* code) {
    return Answer(TBizFormat::Biz2, {"entrust_no", "contract_code", "entrust_amount", "position_str"},
                  {{"1", code, "2", "1"}});
  }
  // Joins account and token of each request, so one comparison shows both who was asked for and
  // whether the right token was used.
  std::vector<std::string> Asked(std::int32_t fn) {
    std::vector<std::string> out;
    for (const auto& s : host.Requests(fn))
      out.push_back(FieldOf(s, "fund_account") + "/" + FieldOf(s, "token"));
    return out;
  }
  TCombinQueries* queries = nullptr;
};

}  // namespace

TEST_F(QueryPage, AnAnswerIsShownOnlyUnderTheClientItWasAskedFor) {
  ShowPage(window->QueryPage());
  // The first group's first member is selected and its orders asked.
  EXPECT_EQ(queries->cbbQueryGroupType->itemText(0).toStdString(), "5 一组");
  EXPECT_EQ(queries->SelectedFundAccount(), "80005678");
  EXPECT_EQ(queries->grpCombineGroupForQry->title().toStdString(), "代理客户:80005678");
  queries->cbbQueryGroupType->setCurrentIndex(1);  // "A 全部客户": the agent's account first
  queries->AdvGridClientForQryClickCell(3);
  // One request per step: showing the page asks for 80005678, switching the group for 80001234,
  // and clicking row 3 for 80009999.
  EXPECT_EQ(Asked(FN_QUERY_ENTRUSTS),
            (std::vector<std::string>{"80005678/TK80005678", "80001234/HOSTTOKEN", "80009999/TK80009999"}));
  for (const auto& s : host.Requests(FN_QUERY_ENTRUSTS)) EXPECT_EQ(s.flag, PLUGIN_SEND_ASYNC);

  // The answers come in the order asked: only the selected client's shows.
  Deliver(FN_QUERY_ENTRUSTS, Orders("cu2601"));
  // The answers carry no account, so only their order ties them to the requests. This one and the
  // one before belong to clients no longer selected, and the grid stays empty.
  Deliver(FN_QUERY_ENTRUSTS, Orders("SR601"));
  EXPECT_EQ(Orders().cell(2, 1), "");
  Deliver(FN_QUERY_ENTRUSTS, Orders("IF2601"));
  EXPECT_EQ(Orders().cell(2, 1), "IF2601");
  // An answer nobody asked for changes nothing.
  Deliver(FN_QUERY_ENTRUSTS, Orders("a2601"));
  EXPECT_EQ(Orders().cell(2, 1), "IF2601");

  // The funds page asks funds and positions; the bill page asks nothing.
  host.sent.clear();
  Tabs().setCurrentIndex(2);
  EXPECT_EQ(Asked(FN_QUERY_FUND), (std::vector<std::string>{"80009999/TK80009999"}));
  EXPECT_EQ(Asked(FN_QUERY_HOLD), (std::vector<std::string>{"80009999/TK80009999"}));
  host.sent.clear();
  Tabs().setCurrentIndex(3);
  // A click on another client sends requests on the other pages, so this shows that the bill page
  // really holds back.
  queries->AdvGridClientForQryClickCell(2);
  EXPECT_TRUE(host.sent.empty());
}

// With answerInside the answer arrives before the send has returned. The page must therefore note
// whom it asks for before it sends, or the answer would look like one nobody asked for.
TEST_F(QueryPage, AnAnswerThatArrivesInsideItsSendIsShown) {
  host.answerInside.insert(FN_QUERY_ENTRUSTS);
  host.responders[FN_QUERY_ENTRUSTS] = [](const Sent& s) -> std::optional<Reply> {
    // The contract code depends on the account, so the grid shows whose answer it displays.
    return Reply{Orders(FieldOf(s, "fund_account") == "80009999" ? "SR601" : "cu2601")};
  };
  ShowPage(window->QueryPage());
  EXPECT_EQ(Orders().cell(2, 1), "cu2601");
  queries->cbbQueryGroupType->setCurrentIndex(1);
  queries->AdvGridClientForQryClickCell(3);
  EXPECT_EQ(queries->SelectedFundAccount(), "80009999");
  EXPECT_EQ(Orders().cell(2, 1), "SR601");
}

TEST_F(QueryPage, BillsAreQueriedSavedAndConfirmedAloneOrInABatch) {
  ShowPage(window->QueryPage());
  Tabs().setCurrentIndex(3);
  // The fixed date reappears as begin_date 20261211 and in the proposed file name.
  window->BillDatePicker()->setDate(QDate(2026, 12, 11));
  queries->btnQueriBillReportClick();
  // The second click follows at once and must end in the warning box, leaving a single request.
  queries->btnQueriBillReportClick();
  EXPECT_EQ(boxes.last().text, "您的查询频率太快了，请减慢按键速度！");
  const auto bills = host.Requests(FN_QUERY_SETTLEMENT_BILL);
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(FieldOf(bills[0], "fund_account"), "80005678");
  EXPECT_EQ(FieldOf(bills[0], "password"), "654321");
  EXPECT_EQ(FieldOf(bills[0], "begin_date"), "20261211");
  Deliver(FN_QUERY_SETTLEMENT_BILL,
          Answer(TBizFormat::Biz1, {"check_tab_data"}, {{"客户80005678 日结算单"}, {"权益 100000.00"}}));
  EXPECT_EQ(queries->mmoBillReport->toPlainText().toStdString(), "客户80005678 日结算单\n权益 100000.00");
  std::vector<std::string> lines;
  // The bill is for client 80005678 but is kept in the folder of the agent's account, 80001234.
  ASSERT_EQ(platform::readGbkLines(dir_ / "80001234" / "bill.prn", lines), platform::FileReadStatus::Ok);
  EXPECT_EQ(lines.size(), 2u);

  std::string proposed;
  // Stands in for the file dialog: it records the proposed name and returns a path in the test's
  // folder.
  queries->SetSaveFileAsker([&](const std::string& name) -> std::optional<std::filesystem::path> {
    proposed = name;
    return dir_ / "saved.txt";
  });
  queries->btnSaveAsClick();
  EXPECT_EQ(proposed, "20261211日帐单.txt");
  ASSERT_EQ(platform::readGbkLines(dir_ / "saved.txt", lines), platform::FileReadStatus::Ok);
  EXPECT_EQ(lines[1], "权益 100000.00");

  queries->btnConfirmBillClick();
  const auto confirms = host.Requests(FN_QRT_CONFIRM_BILL);
  ASSERT_EQ(confirms.size(), 1u);
  // A confirmation waits for its answer, unlike the order queries, which are sent asynchronously.
  EXPECT_EQ(confirms[0].flag, PLUGIN_SEND_SYNC);
  EXPECT_EQ(FieldOf(confirms[0], "fund_account"), "80005678");
  EXPECT_EQ(FieldOf(confirms[0], "token"), "TK80005678");
  EXPECT_EQ(FieldOf(confirms[0], "password"), "654321");
  EXPECT_TRUE(Has(Infos(), "『QRT帐单确认』返回成功！"));
  // Confirming a client's bill must not send this command; the batch below sends it once, for the
  // agent's own.
  EXPECT_TRUE(host.Requests(PLUGIN_CMD_BILL_CONFIRMED).empty());

  // Batch: one client gets no answer, one is refused; the batch goes on.
  host.responders[FN_QRT_CONFIRM_BILL] = [](const Sent& s) -> std::optional<Reply> {
    const std::string account = FieldOf(s, "fund_account");
    // An empty result means that the host gives no answer, which the batch must report apart from
    // a refusal with its reason.
    if (account == "80005678") return std::nullopt;
    if (account == "80009999") return Refused(TBizFormat::Biz2, "帐单未生成");
    return Reply{Answer(TBizFormat::Biz2, {"error_no"}, {{"0"}})};
  };
  queries->btnBatchConfirmClick();
  EXPECT_EQ(queries->mmoBillReport->toPlainText().toStdString(),
            "80001234：确认成功！\n80005678：确认失败！未收到应答\n80009999：确认失败！帐单未生成");
  EXPECT_EQ(host.Requests(PLUGIN_CMD_BILL_CONFIRMED).size(), 1u);  // the agent's own bill
  // The text box now holds the batch's results and not a bill, so saving and confirming both have
  // to refuse although it isn't empty.
  EXPECT_FALSE(queries->HasBatchBills());
  queries->btnSaveAsClick();
  EXPECT_EQ(boxes.last().text, "当前无帐单内容！");
  EXPECT_EQ(boxes.last().caption, "错误信息");
  queries->btnConfirmBillClick();
  EXPECT_EQ(boxes.last().text, "当前无帐单可确认！");
}

// A full page is 50 orders. The next one is requested only from its last row, and the position_str
// of that row, "50", tells the host where to go on.
TEST_F(QueryPage, DownOnTheLastRowOfAFullPageAsksTheNextPageAndAppendsIt) {
  ShowPage(window->QueryPage());
  // Order number and position_str both equal the row number, so a request or a cell can be traced
  // to its row.
  auto page = [](int first, int count) {
    std::vector<std::vector<std::string>> rows;
    for (int i = first; i < first + count; ++i)
      rows.push_back({std::to_string(i), "cu2601", std::to_string(i)});
    return Answer(TBizFormat::Biz2, {"entrust_no", "contract_code", "position_str"}, rows);
  };
  Deliver(FN_QUERY_ENTRUSTS, page(1, 50));
  // 50 orders and the header row.
  ASSERT_EQ(Orders().rowCount(), 51);
  Orders().setRow(49);
  EXPECT_FALSE(queries->AdvGridQryEntrustKeyDown(Qt::Key_Down));  // not the last row
  Orders().setRow(50);
  // Page Down on the last row asks for more, just as Down does.
  EXPECT_TRUE(queries->AdvGridQryEntrustKeyDown(Qt::Key_PageDown));
  const auto asked = host.Requests(FN_QUERY_ENTRUSTS);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(FieldOf(asked[1], "position_str"), "50");
  Deliver(FN_QUERY_ENTRUSTS, page(51, 3));
  // The 3 new orders follow the 51 rows already there; a page that replaced them would leave only
  // 4.
  ASSERT_EQ(Orders().rowCount(), 54);
  EXPECT_EQ(Orders().cell(1, 51), "51");
  EXPECT_EQ(Orders().cell(1, 1), "1");
  // A short page leaves nothing to page on from.
  Orders().setRow(53);
  EXPECT_FALSE(queries->AdvGridQryEntrustKeyDown(Qt::Key_Down));
  // Still the first request and one further page, so the refused key sent nothing.
  EXPECT_EQ(host.Requests(FN_QUERY_ENTRUSTS).size(), 2u);
}
