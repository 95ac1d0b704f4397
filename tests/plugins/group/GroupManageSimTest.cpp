// The group window's settings and query pages against the simulated broker:
// a group is added and a group's clients reordered on the back end; a
// client's bill is queried in parts and confirmed; a query answer is shown
// under the client it was asked for. The host's side is a plain link that
// forwards the window's requests as the host does: a synchronous answer is
// handed over before the send returns (1018-1020 through the answer queue),
// other answers arrive later through the answer queue.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <mutex>

#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/manage/ufrmCombineClientEdit.h"
#include "plugins/group/manage/ufrmCombineGroupEdit.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "sim/FxSim.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Orders.h"
#include "sim/ledger/Statement.h"
#include "support/NoBoxByDefault.h"
#include "tests/plugins/group/AgencyScenario.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace basketplug;
using platform::ui::StringGrid;

namespace {

bool Queued(std::int32_t code) {
  return code == FN_ADD_AGENCY_GROUP || code == FN_MODIFY_AGENCY_GROUP || code == FN_DELETE_AGENCY_GROUP;
}

class GroupPagesSim : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_EQ(sim.Start(), 0) << sim.LastError();
    ASSERT_EQ(link.Connect(sim.TradePort(), "80001234_T_AABBCCDDEEFF_7"), 0);
    // fxdesk logged the agent in and registered its token session, before
    // any plug-in opens.
    const auto host = simtest::OpenTokenSession(link, "80001234", "123456");
    ASSERT_TRUE(host);
    issued.session["80001234"] = host->token;
    session = grouptest::HostSession(host->dbToken, host->token, host->clientIndex, "127.0.0.1|E2E");
    context = {};
    std::memcpy(context.CheckField, "CHK", 3);
    context.LastDate = 20261214;  // the last bill date, as the host has it from fxsim's 1016
    platform::ui::setMessageBoxPresenter(&boxes);
    platform::ui::setModalRunner(&dialogs);
    fxtest::failOnUnscriptedBoxes(boxes);
    fxtest::failOnUnscriptedDialogs(dialogs);
    window = std::make_unique<TfrmCombinEntrust>(THostLink{&Forward, this}, &session, &context, dir_);
    window->InitPlugin();
    window->resize(830, 366);
    window->show();
    ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }, 10000));
  }
  void TearDown() override {
    window.reset();
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::ui::setModalRunner(nullptr);
    TempDirTest::TearDown();
  }

  static void Forward(void* ctx, const void* data, std::int32_t len, std::int32_t code, std::int32_t flag) {
    auto* self = static_cast<GroupPagesSim*>(ctx);
    if (code <= 0) {
      std::lock_guard lock(self->mutex);
      self->commands.push_back(
          {code, data ? platform::gbkToUtf8(std::string(static_cast<const char*>(data), len)) : ""});
      return;
    }
    if (!data) return;
    const std::string_view body(static_cast<const char*>(data), static_cast<std::size_t>(len));
    if (flag == PLUGIN_SEND_ASYNC) {
      self->link.Post(code, body);
      return;
    }
    auto answer = self->link.Call(code, body);
    if (answer) self->issued.Note(code, body, *answer);
    // While the window is being freed (its clients log out) the host hands
    // it nothing more, as the plug-in's dispatch entry does.
    if (answer && self->window) {
      const auto size = static_cast<std::int32_t>(answer->body.size());
      if (Queued(code))
        self->window->QueueAnswer(answer->body.data(), size, code, answer->returnCode);
      else
        self->window->DealAnswer(answer->body.data(), size, code, answer->returnCode);
    }
  }
  // Hands the answers of posted requests to the window, as the host's
  // receive thread does.
  void Pump() {
    const auto messages = link.recorder->Messages();
    for (; delivered < messages.size(); ++delivered) {
      const auto& m = messages[delivered];
      if (m.functionNo <= 0) continue;
      window->QueueAnswer(m.body.data(), static_cast<std::int32_t>(m.body.size()), m.functionNo,
                          m.returnCode);
    }
  }
  bool WaitPumping(const std::function<bool()>& done, int ms = 5000) {
    return fxtest::waitUntil(
        [&] {
          Pump();
          return done();
        },
        ms);
  }
  bool Said(std::int32_t code, std::string_view text) {
    std::lock_guard lock(mutex);
    for (const auto& [c, t] : commands)
      if (c == code && t == text) return true;
    return false;
  }
  std::string SimMembers(const std::string& group) {
    std::lock_guard lock(sim.StateMutex());
    std::string out;
    for (const auto& m : sim.GetScenario().agencies[0].members)
      if (m.group == group) out += m.account + ":" + m.ratio + ":" + m.order + " ";
    return out;
  }
  std::string Texts() {
    std::lock_guard lock(mutex);
    std::string out;
    for (const auto& [c, t] : commands) out += std::to_string(c) + ":" + t + "\n";
    return out;
  }
  StringGrid& Grid(QWidget* page, const char* name) { return *page->findChild<StringGrid*>(name); }

  fxsim::FxSim sim{grouptest::AgencyScenario()};
  simtest::Client link;
  simtest::IssuedTokens issued;  // the agent's own session and its clients'
  platform::ui::ScopedQtDispatcher dispatcher;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScriptedModalRunner dialogs;
  fxdesk::TSessionRecord session{};
  TPluginHostContext context{};
  std::mutex mutex;
  std::vector<std::pair<std::int32_t, std::string>> commands;
  std::size_t delivered = 0;
  std::unique_ptr<TfrmCombinEntrust> window;
};

}  // namespace

TEST_F(GroupPagesSim, AGroupIsAddedAndAGroupsClientsAreReordered) {
  window->Pages()->setCurrentWidget(window->ConfigPage());
  TGroupManage& manage = *window->GroupManage();
  StringGrid& groups = Grid(window->ConfigPage(), "AdvGridGroup");
  StringGrid& members = Grid(window->ConfigPage(), "AdvGridGroupClient");

  dialogs.answerWith([](QDialog& d) {
    auto& g = dynamic_cast<TfrmCombineGroupEdit&>(d);
    g.show();
    g.edtGroupName->setText(QString::fromUtf8("二组"));  // through the input method
    g.cbbType->setCurrentIndex(1);
    QTest::mouseClick(g.btnConfirm, Qt::LeftButton);
    g.hide();
    return d.result();
  });
  QTest::mouseClick(manage.btnAddGroup, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return groups.cell(1, 2) == "二组"; }));
  EXPECT_TRUE(Said(PLUGIN_CMD_INFO_TEXT, "增加代理小组成功！"));
  {
    std::lock_guard lock(sim.StateMutex());
    const auto& added = sim.GetScenario().agencies[0].groups.back();
    EXPECT_EQ(added.no + ":" + added.name + ":" + added.mode, "6:二组:2");
  }

  // Group 5: move the second member up and save the order.
  groups.setRow(1);
  manage.AdvGridGroupClickCell(1);
  ASSERT_EQ(members.cell(0, 2), "80009999");
  members.setRow(2);
  QTest::mouseClick(manage.btnUPOrder, Qt::LeftButton);
  QTest::mouseClick(manage.btnSaveClientOrder, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Said(PLUGIN_CMD_INFO_TEXT, "保存客户顺序成功！"); }));
  EXPECT_EQ(SimMembers("5"), "80005678:2:2 80009999:1:1 ");

  // A client joins the new group by total with its minimum lots.
  groups.setRow(2);
  manage.AdvGridGroupClickCell(2);
  dialogs.answerWith([](QDialog& d) {
    auto& c = dynamic_cast<TfrmCombineClientEdit&>(d);
    c.show();
    c.cbbClient->setCurrentIndex(1);  // 80005678
    c.edtBaseRatio->selectAll();
    QTest::keyClicks(c.edtBaseRatio, "4");
    QTest::mouseClick(c.btnOK, Qt::LeftButton);
    c.hide();
    return d.result();
  });
  QTest::mouseClick(manage.btnAddClient, Qt::LeftButton);
  EXPECT_EQ(members.cell(0, 1), "80005678");
  EXPECT_EQ(members.columnCaption(1), "最小手数");
  EXPECT_EQ(SimMembers("6"), "80005678:4:1 ");
}

TEST_F(GroupPagesSim, AClientsBillIsQueriedAndConfirmedAndItsQueriesShowUnderIt) {
  fxsim::AddSimPosition(sim, "80009999", "cu2601", "1", "0", 3, 87000.0);
  window->Pages()->setCurrentWidget(window->QueryPage());
  TCombinQueries& queries = *window->Queries();
  auto& tabs = *window->QueryPage()->findChild<QTabWidget*>("pgcQuery");
  StringGrid& holds = Grid(window->QueryPage(), "AdvGridQueryHold");

  // Positions of 80009999 asked, then 80005678 selected before they come.
  tabs.setCurrentIndex(2);
  queries.cbbQueryGroupType->setCurrentIndex(1);  // every client
  queries.AdvGridClientForQryClickCell(3);
  queries.AdvGridClientForQryClickCell(2);
  // Four clients' funds and positions and the first orders query answered.
  ASSERT_TRUE(WaitPumping([&] { return delivered == 9; })) << delivered << Texts();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Said(PLUGIN_CMD_INFO_TEXT, "『查持仓』返回成功！"); }))
      << Texts();
  EXPECT_EQ(holds.cell(0, 1), "");  // 80005678 holds nothing
  queries.AdvGridClientForQryClickCell(3);
  ASSERT_TRUE(WaitPumping([&] { return holds.cell(0, 1) == "cu2601"; }));
  // Each query carried its own client's token and was answered.
  std::set<std::string> asked;
  for (const auto& r : sim.Requests(FN_QUERY_HOLD))
    asked.insert(r.ValueOr("fund_account") + "/" + r.ValueOr("token"));
  EXPECT_EQ(asked, (std::set<std::string>{"80001234/" + issued.session["80001234"],
                                          "80005678/" + issued.session["80005678"],
                                          "80009999/" + issued.session["80009999"]}));

  // The bill of 80009999 is the statement of its day, asked for in parts and
  // shown whole.
  tabs.setCurrentIndex(3);
  QTest::mouseClick(queries.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(WaitPumping([&] { return queries.mmoBillReport->toPlainText().contains("手续费汇总"); }))
      << queries.mmoBillReport->toPlainText().toStdString() << Texts();
  const auto parts = sim.Requests(FN_QUERY_SETTLEMENT_BILL);
  ASSERT_GE(parts.size(), 2u);
  std::string statement;
  {
    std::lock_guard lock(sim.StateMutex());
    const fxsim::StatementRequest period{"80009999", parts[0].ValueOr("begin_date"),
                                         parts[0].ValueOr("end_date"), false};
    for (const auto& line : fxsim::SettlementStatement(sim.Books(), period, sim.Prices()))
      statement += line + "\n";
  }
  std::string shown = queries.mmoBillReport->toPlainText().toStdString();
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  statement.pop_back();
  EXPECT_EQ(shown, statement);
  EXPECT_NE(shown.find("客户号：80009999"), std::string::npos);
  QTest::mouseClick(queries.btnConfirmBill, Qt::LeftButton);
  EXPECT_TRUE(Said(PLUGIN_CMD_INFO_TEXT, "『QRT帐单确认』返回成功！"));
  const auto confirm = sim.Requests(FN_QRT_CONFIRM_BILL);
  ASSERT_EQ(confirm.size(), 1u);
  EXPECT_EQ(confirm[0].ValueOr("fund_account") + "/" + confirm[0].ValueOr("token"),
            "80009999/" + issued.session["80009999"]);

  // A request with another client's token is refused by the back end.
  TAgencyClientRecord other{};
  platform::writeFixed(other.FundAccount, "80009999");
  platform::writeFixed(other.Token, EncryptText(issued.session["80005678"]));
  auto packer = NewBizPacker(TBizFormat::Biz2);
  TPreParePack::PackQueryHold(*packer, TPackSource{}, other, "");
  const auto wrong = link.Call(FN_QUERY_HOLD, packer->GetPack());
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->returnCode, 22004);
}
