// The group window against a scripted host: fetching the groups, checking
// each client, logging the clients in with their own tokens, heart-beats and
// log-outs.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstring>

#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace basketplug;
using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;

namespace {

// The fixture gives each test a fresh folder, a host session and a FakeHost whose responders stand
// in for the back end. Synchronous requests are answered inside the send, while the client checks
// run on the window's timer, so the tests wait for a state with waitUntil. The default script lets
// 80001234 and 80005678 pass and 80009999 fail. A test that needs another script must change the
// responders before Open(), because set-up already sends the groups query.
class GroupWindow : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    session = grouptest::HostSession();
    context = {};
    std::memcpy(context.CheckField, "CHK", 3);
    host.responders[FN_QUERY_AGENCY_GROUPS] = [](const Sent&) { return Reply{grouptest::GroupsAnswer()}; };
    // The groups answer stores 111111 for 80009999, so its check fails until 222222 is typed. The
    // agent passes only with 123456, not with the combine_password 999999000 that the same answer
    // carries for it.
    host.responders[FN_CHECK_AGENCY_PASSWORD] = [](const Sent& s) -> std::optional<Reply> {
      const std::string account = FieldOf(s, "fund_account");
      const std::string password = FieldOf(s, "password");
      const bool ok = (account == "80001234" && password == "123456") ||
                      (account == "80005678" && password == "654321") ||
                      (account == "80009999" && password == "222222");
      if (ok) return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
      return Reply{Answer(TBizFormat::Biz1, {"error_info"}, {{"密码错误"}}), -1};
    };
    host.responders[FN_GET_DB_TOKEN] = [](const Sent& s) -> std::optional<Reply> {
      return Reply{Answer(TBizFormat::Biz1, {"db_token"}, {{"DB" + FieldOf(s, "fund_account")}})};
    };
    // Index 11 differs from the agent's 7, so a test can tell a session opened here from the one
    // taken over from the host.
    host.responders[FN_OPEN_TOKEN_SESSION] = [](const Sent& s) -> std::optional<Reply> {
      const std::string account = FieldOf(s, "fund_account");
      return Reply{Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                          {{account, "TK" + account, "11"}})};
    };
    host.responders[FN_QUERY_AGENCY_ENTRUSTS] = [](const Sent&) -> std::optional<Reply> {
      return Reply{Answer(TBizFormat::Biz2,
                          {"batch_no", "group_no", "futu_base_type", "contract_code", "entrust_amount"},
                          {{"1", "5", "1", "cu2405", "6"}})};
    };
  }
  // The window goes before the folder does. reset() empties the pointer before it deletes the
  // window, so RouteAnswers finds null and drops an answer that arrives during the destruction.
  void TearDown() override {
    window.reset();
    TempDirTest::TearDown();
  }

  void Open() {
    window = std::make_unique<TfrmCombinEntrust>(THostLink{&grouptest::FakeHost::Send, &host}, &session,
                                                 &context, dir_);
    // The route must stand before InitPlugin, whose groups query is answered inside the send;
    // calling an empty deliver function would throw. The lambda reads the pointer at each
    // delivery, so it follows a later reset.
    grouptest::RouteAnswers(host, [this] { return window.get(); });
    window->InitPlugin();
    window->show();
  }
  std::string Cell(int col, int row) const { return window->UserCheckGrid()->cell(col, row); }
  // Filtering by kind matters because the groups answer names 80005678 twice, as a client and as a
  // member of group 5. An unknown account gives a default record, not a failure.
  TAgencyClientRecord Record(std::string_view account) const {
    for (const auto& r : window->ClientRecords()) {
      if (r.Kind == kCreditedClient && platform::readFixed(r.FundAccount) == account) return r;
    }
    return {};
  }

  platform::ui::ScopedQtDispatcher dispatcher;
  fxdesk::TSessionRecord session;
  TPluginHostContext context;
  grouptest::FakeHost host;
  // Declared last and so destroyed first: it holds the addresses of the host, the session and the
  // context above.
  std::unique_ptr<TfrmCombinEntrust> window;
};

}  // namespace

TEST_F(GroupWindow, ChecksEveryClientLogsTheOthersInWithTheirOwnTokensAndStopsAtAFailedCheck) {
  Open();
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "80001234" / "style" / "link"));
  // The groups answer came inside the send and stopped the time-out.
  EXPECT_FALSE(window->SysTimer()->isActive());
  // One pending client is not enough to wait for, as the count is already one when 80005678 has
  // passed. The stopped timer shows that the check of 80009999 has been tried too.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return window->PendingChecks().size() == 1 && !window->CheckTimer()->isActive(); }));
  EXPECT_EQ(Cell(0, 1), "80001234");
  EXPECT_EQ(Cell(2, 1), "通过");
  EXPECT_EQ(Cell(0, 2), "80005678");
  EXPECT_EQ(Cell(1, 2), "客户甲");
  // The agent's own account takes the host's session over: no log-in of its own.
  const auto agent = Record("80001234");
  EXPECT_EQ(agent.LoggedIn, 1);
  EXPECT_EQ(agent.ClientIndex, 7);
  EXPECT_EQ(platform::readFixed(agent.Token), fxdesk::SessionToken(session));
  // The other client: 654099, then 634001 with its own database token.
  const auto tokens = host.Requests(FN_GET_DB_TOKEN);
  // One request only: the agent needs none, and 80009999 has not passed its check.
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(FieldOf(tokens[0], "fund_account"), "80005678");
  // The groups answer carries this password encrypted; the request holds it decrypted.
  EXPECT_EQ(FieldOf(tokens[0], "password"), "654321");
  const auto opens = host.Requests(FN_OPEN_TOKEN_SESSION);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(FieldOf(opens[0], "db_token"), "DB80005678");
  const auto client = Record("80005678");
  EXPECT_EQ(client.LoggedIn, 1);
  // A token from a log-in is kept encrypted in the client's record, unlike the agent's, which
  // equals the session's token as it stands.
  EXPECT_EQ(DecryptText(platform::readFixed(client.Token)), "TK80005678");
  EXPECT_EQ(fxdesk::SessionDbToken(session), "HOSTDB");  // the host's session is left alone
  // 80009999's stored password fails: it stays first in line, the buttons come back.
  EXPECT_TRUE(window->CheckButton()->isEnabled());
  EXPECT_TRUE(window->LogMemo()->toPlainText().contains(QString::fromUtf8("密码错误")));
  EXPECT_TRUE(window->Pages()->isTabVisible(0));
  EXPECT_TRUE(window->HeartTimer()->isActive());

  // Typed password: replaces the stored one and passes.
  window->CheckPassEdit()->setText("222222");
  window->CheckButton()->click();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }));
  EXPECT_EQ(DecryptText(platform::readFixed(Record("80009999").Password)), "222222");
  EXPECT_EQ(Cell(2, 3), "通过");
  // Passing the last check hides the identity page, shows the entry panel and sends the first
  // query for the agency orders.
  EXPECT_FALSE(window->Pages()->isTabVisible(0));
  EXPECT_TRUE(window->EntryPanel()->isVisible());
  EXPECT_EQ(host.Requests(FN_QUERY_AGENCY_ENTRUSTS).size(), 1u);

  // Heart-beats and log-outs go to the clients with their own sessions only.
  host.sent.clear();
  window->HeartBeatTimerTimer();
  std::set<std::string> beats;
  for (const auto& s : host.Requests(FN_TOKEN_HEARTBEAT)) {
    EXPECT_EQ(s.flag, PLUGIN_SEND_ASYNC);
    beats.insert(FieldOf(s, "fund_account") + "/" + FieldOf(s, "token"));
  }
  // The agent is absent because it runs on the host's session. The tokens are sent in plain form,
  // though the records keep them encrypted. A set is compared, so the order of the clients does
  // not matter.
  EXPECT_EQ(beats, (std::set<std::string>{"80005678/TK80005678", "80009999/TK80009999"}));
  window->ShutdownPlugin();
  EXPECT_EQ(host.Requests(FN_CLOSE_TOKEN_SESSION).size(), 2u);
  EXPECT_EQ(window->Threads(), nullptr);
}

// A failed database token does not undo a passed check: 80005678 leaves the line with
// SessionFailed set, and the checks go on to 80009999. The token session needs the database token,
// so it is not requested at all.
TEST_F(GroupWindow, SkippedClientIsNotPassedAndAFailedDbTokenOpensNoSession) {
  host.responders[FN_GET_DB_TOKEN] = [](const Sent&) -> std::optional<Reply> {
    return Reply{Answer(TBizFormat::Biz1, {"error_info"}, {{"令牌服务忙"}}), -1};
  };
  Open();
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return window->PendingChecks().size() == 1 && window->CheckButton()->isEnabled(); }));
  EXPECT_TRUE(host.Requests(FN_OPEN_TOKEN_SESSION).empty());
  const auto failed = Record("80005678");
  EXPECT_EQ(failed.LoggedIn, 0);
  EXPECT_EQ(failed.SessionFailed, 1);
  const auto errors = host.Texts(PLUGIN_CMD_ERROR_TEXT);
  // The text joins the request's name with the error_info of the answer.
  EXPECT_NE(std::find(errors.begin(), errors.end(), "『QRT获取数据库令牌』失败：令牌服务忙"), errors.end());

  // Skipping takes 80009999 out of the line without a pass, which ends the checks although one
  // client never succeeded.
  window->SkipButton()->click();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }));
  EXPECT_EQ(Cell(2, 3), "未通过");
  EXPECT_EQ(window->UserCheckGrid()->cellFontColor(2, 3), QColor(Qt::red));
  EXPECT_EQ(Record("80009999").CheckResult, 0);
  host.sent.clear();
  window->HeartBeatTimerTimer();
  // Nobody is left to keep alive: the agent uses the host's session, 80005678 got no session and
  // 80009999 never passed.
  EXPECT_TRUE(host.Requests(FN_TOKEN_HEARTBEAT).empty());
}

// Page 0 is the identity page, 1 the orders page and 2 the page F4 opens. QueuePrice returns true
// only on page 1, and a hot key pressed before the checks are done leaves the page as it is.
TEST_F(GroupWindow, QuotesAreQueuedOnlyWhileTheOrdersPageShowsAndHotKeysWaitForTheChecks) {
  host.responders[FN_CHECK_AGENCY_PASSWORD] = [](const Sent&) {
    return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  Open();
  char quote[312] = {};
  EXPECT_FALSE(window->QueuePrice(quote, sizeof quote));  // identity page
  window->SwitchPageByHotKey("F4");
  EXPECT_EQ(window->Pages()->currentIndex(), 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }));
  EXPECT_TRUE(window->QueuePrice(quote, sizeof quote));  // orders page
  window->SwitchPageByHotKey("F4");
  EXPECT_EQ(window->Pages()->currentIndex(), 2);
  EXPECT_FALSE(window->QueuePrice(quote, sizeof quote));
  EXPECT_FALSE(window->EntryPanel()->isVisible());
  window->SwitchPageByHotKey("F3");
  EXPECT_EQ(window->Pages()->currentIndex(), 1);
  EXPECT_TRUE(window->EntryPanel()->isVisible());
}

TEST_F(GroupWindow, NoGroupsAnswerOffersTheManualRetryAfterTheTimeOut) {
  // Without a responder FakeHost records the request and returns with no answer, so the time-out
  // keeps running.
  host.responders.erase(FN_QUERY_AGENCY_GROUPS);
  Open();
  EXPECT_TRUE(window->SysTimer()->isActive());
  // The short interval only spares the test the real waiting time.
  window->SysTimer()->setInterval(10);
  window->SysTimer()->start();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window->ManualButton()->isVisibleTo(window.get()); }));
  EXPECT_TRUE(window->LogMemo()->toPlainText().contains(QString::fromUtf8("获取代理小组信息超时")));
  // The responder must be back before the click, since the answer arrives inside it and is what
  // hides the button and stops the timer.
  host.responders[FN_QUERY_AGENCY_GROUPS] = [](const Sent&) { return Reply{grouptest::GroupsAnswer()}; };
  window->ManualButton()->click();
  EXPECT_FALSE(window->ManualButton()->isVisibleTo(window.get()));
  EXPECT_FALSE(window->SysTimer()->isActive());
  // One query from the set-up and one from the button: the time-out itself sends none.
  EXPECT_EQ(host.Requests(FN_QUERY_AGENCY_GROUPS).size(), 2u);
}

TEST_F(GroupWindow, AFolderThatCannotBeMadeStopsTheSetUp) {
  // A plain file takes the name of the account's folder, so the folder cannot be created. The
  // temporary stream closes at the end of the statement, before the set-up runs.
  std::ofstream(dir_ / "80001234") << "a file";
  window = std::make_unique<TfrmCombinEntrust>(THostLink{&grouptest::FakeHost::Send, &host}, &session,
                                               &context, dir_);
  EXPECT_THROW(window->InitPlugin(), std::runtime_error);
}

TEST_F(GroupWindow, SetUpReadsTheContractsAndGridLooksAndShutdownKeepsTheLooks) {
  const auto user = dir_ / "80001234";
  std::filesystem::create_directories(user / "style" / "link");
  // The file must exist before Open(), which reads it during set-up. The fifth value, 10.000, is
  // the price step checked below.
  ASSERT_TRUE(platform::writeGbkLines(user / "BailInfo.csv", {"F3,cu2601,铜2601,5,10.000,1,500,0.120000"}));
  {
    // Looks saved by an earlier run: the fill number moved to the third place, taller rows.
    platform::ui::StringGrid saved;
    // The object name selects both the design columns and the style file, which is the name
    // without its AdvGrid prefix: QueryBusin.ini.
    saved.setObjectName("AdvGridQueryBusin");
    saved.setColumns(TRCCommnGrid::DesignColumns("AdvGridQueryBusin"));
    saved.moveColumn(saved.columnByName("RealNo"), 2);
    saved.setDataRowHeight(23);
    TRCCommnGrid::SaveTableGridStyle(saved, user / "style" / "link");
  }
  context.CommonFieldFlag[0] = 0;  // no fee column in the fills grid
  Open();
  // The lookup ignores case: the file says cu2601, and both spellings find it.
  ASSERT_NE(window->FindContract("CU2601"), nullptr);
  EXPECT_DOUBLE_EQ(window->FindContract("cu2601")->futu_price_step, 10.0);
  platform::ui::StringGrid* fills = window->BusinessGrid();
  EXPECT_EQ(fills->columnByName("RealNo"), 2);
  EXPECT_EQ(fills->dataRowHeight(), 23);
  // The fee column is hidden by a width of 0, not removed, so columnByName still finds it.
  EXPECT_EQ(fills->colWidth(fills->columnByName("FareFee")), 0);

  window->HoldGrid()->setColWidth(window->HoldGrid()->columnByName("ContractCode"), 91);
  window->ShutdownPlugin();
  // Shutdown writes a file for each of these grids, including those whose looks were not touched.
  for (const char* name : {"Entrust", "EntrustDetail", "QryEntrust", "QueryBusin", "QueryHold", "PreEntrust"})
    EXPECT_TRUE(std::filesystem::exists(user / "style" / "link" / (std::string(name) + ".ini"))) << name;
  EXPECT_EQ(
      platform::IniFile(user / "style" / "link" / "QueryHold.ini").readInteger("ContractCode", "Width", 0),
      91);
  // Shutdown also empties the contract list, so a pointer from FindContract must not be used after
  // it.
  EXPECT_EQ(window->Contracts().Count(), 0u);
}

TEST_F(GroupWindow, PopupMenuRefreshesSwitchesPagesAndExportsTheGridItWasOpenedOn) {
  host.responders[FN_CHECK_AGENCY_PASSWORD] = [](const Sent&) {
    return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  Open();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }));
  TLinkEntrustMenu& menu = *window->LinkMenu();
  // Counted here because the end of the checks has already sent a query of its own.
  const std::size_t queries = host.Requests(FN_QUERY_AGENCY_ENTRUSTS).size();
  menu.mniNF5Fresh->trigger();
  EXPECT_EQ(host.Requests(FN_QUERY_AGENCY_ENTRUSTS).size(), queries + 1);
  menu.mniNQuery->trigger();
  EXPECT_EQ(window->Pages()->currentWidget(), window->QueryPage());
  menu.mniNF5Fresh->trigger();  // nothing to refresh on the query page yet
  EXPECT_EQ(host.Requests(FN_QUERY_AGENCY_ENTRUSTS).size(), queries + 1);

  platform::ui::ScriptedPresenter boxes;
  // The export reports its result in a message box; the scripted presenter takes it, so that no
  // modal box holds up the test.
  platform::ui::ScopedMessageBoxPresenter scoped{boxes};
  menu.askExportFile = [this](const std::string& name) { return std::optional(dir_ / name); };
  // PrepareFor sets the grid that the export works on and shows or hides the entries to suit it,
  // so it has to run before the trigger.
  menu.PrepareFor(window->HoldGrid());
  EXPECT_TRUE(menu.mniNExportData->isVisible());
  EXPECT_TRUE(menu.mniNGridStyle->isVisible());
  menu.mniNExportData->trigger();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "持仓查询.csv"));
  EXPECT_EQ(boxes.last().text, "数据导出成功！");
  menu.PrepareFor(window->FundGrid());
  // The fund grid is not one of those that can be exported, so both entries go.
  EXPECT_FALSE(menu.mniNExportData->isVisible());
  EXPECT_FALSE(menu.mniNGridStyle->isVisible());
}
