// The orders page of the group window against the simulated broker: group
// orders seeded in the book show as batches with their per-client details,
// fills pushed in parts move the rows, and a batch cancel turns a working
// batch cancelled. The host's side is a plain link that forwards the window's
// requests (waiting for the synchronous ones) and hands the answers of
// asynchronous ones and the pushed reports to the window's queue, as the
// host's receive thread does.

#include <gtest/gtest.h>

#include <QLabel>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "sim/FxSim.h"
#include "sim/answers/Orders.h"
#include "support/NoBoxByDefault.h"
#include "tests/plugins/group/AgencyScenario.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace basketplug;

namespace {

// The agency scenario with the agent itself as the group's first member.
fxsim::Scenario AgencyScenario() {
  fxsim::Scenario s = grouptest::AgencyScenario();
  s.agencies[0].members = {
      {"5", "80001234", "1", "1"}, {"5", "80005678", "2", "2"}, {"5", "80009999", "1", "3"}};
  return s;
}

class GroupOrdersSim : public fxdesk::testing::TempDirTest {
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
    // The reports of seeded orders go to this session: it must be known first.
    ASSERT_TRUE(sim.WaitForSessions(fxsim::Link::Trade, 1, std::chrono::seconds(5)));
    session = grouptest::HostSession(host->dbToken, host->token, host->clientIndex, "127.0.0.1|E2E");
    std::memcpy(context.CheckField, "CHK", 3);
  }
  void TearDown() override {
    window.reset();
    TempDirTest::TearDown();
  }

  static void Forward(void* ctx, const void* data, std::int32_t len, std::int32_t code, std::int32_t flag) {
    auto* self = static_cast<GroupOrdersSim*>(ctx);
    if (code == PLUGIN_CMD_STATUS_SOUND) {
      self->sounds += static_cast<char>(reinterpret_cast<std::uintptr_t>(data));
      return;
    }
    if (code == PLUGIN_CMD_ENTRUST_LOG) {
      self->log.emplace_back(platform::gbkToUtf8(std::string(static_cast<const char*>(data), len)).substr(15),
                             flag);
      return;
    }
    if (code <= 0 || !data) return;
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
      self->window->DealAnswer(answer->body.data(), static_cast<std::int32_t>(answer->body.size()), code,
                               answer->returnCode);
    }
  }

  // Hands what arrived on the link since the last call (reports and the
  // answers of asynchronous requests) to the window's queue.
  void Pump() {
    const auto messages = link.recorder->Messages();
    for (; seen < messages.size(); ++seen) {
      const auto& m = messages[seen];
      if (m.functionNo == FN_PUSH_ENTRUST_REPORT || m.functionNo == FN_PUSH_BUSINESS_REPORT ||
          m.functionNo == FN_WITHDRAW_ENTRUST)
        window->QueueAnswer(m.body.data(), static_cast<std::int32_t>(m.body.size()), m.functionNo,
                            m.returnCode);
    }
  }
  bool Until(const std::function<bool()>& pred) {
    return fxtest::waitUntil([&] {
      Pump();
      return pred();
    });
  }

  void Open() {
    window = std::make_unique<TfrmCombinEntrust>(THostLink{&Forward, this}, &session, &context, dir_);
    window->InitPlugin();
    window->resize(900, 380);
    window->show();
    ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }, 10000));
  }

  platform::ui::StringGrid& Batch() { return *window->BatchGrid(); }
  platform::ui::StringGrid& Detail() { return *window->DetailGrid(); }
  static std::string Cell(platform::ui::StringGrid& g, const char* column, int row) {
    return g.cell(g.columnByName(column), row);
  }
  // "account:filled/ordered:status" of every detail row.
  std::set<std::string> DetailRows() {
    std::set<std::string> out;
    for (int r = 1; r < Detail().rowCount(); ++r)
      out.insert(Cell(Detail(), "FundAccount", r) + ":" + Cell(Detail(), "RealAmount", r) + "/" +
                 Cell(Detail(), "EntrustAmount", r) + ":" + Cell(Detail(), "Status", r));
    return out;
  }

  fxsim::FxSim sim{AgencyScenario()};
  simtest::Client link;
  simtest::IssuedTokens issued;  // the agent's own session and its clients'
  platform::ui::ScopedQtDispatcher dispatcher;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter installBoxes{boxes};
  const bool strictBoxes = (fxtest::failOnUnscriptedBoxes(boxes), true);
  fxdesk::TSessionRecord session{};
  TPluginHostContext context{};
  std::size_t seen = 0;
  std::string sounds;
  std::vector<std::pair<std::string, std::int32_t>> log;
  std::unique_ptr<TfrmCombinEntrust> window;
};

}  // namespace

TEST_F(GroupOrdersSim, BatchesFillInPartsAndABatchCancelCancelsEveryWorkingMemberOrder) {
  // Batch 1 at the market price fills lot by lot; batch 2 far below it stays.
  fxsim::SetSimFillChunk(sim, 1);
  for (auto [account, hands] : {std::pair{"80001234", 1}, std::pair{"80005678", 2}, std::pair{"80009999", 1}})
    ASSERT_NE(fxsim::AddSimGroupOrder(sim, "80001234", 1, account, "cu2601", "1", "1", "0", hands, 0.0), 0);
  for (auto [account, hands] : {std::pair{"80001234", 1}, std::pair{"80005678", 2}, std::pair{"80009999", 1}})
    ASSERT_NE(fxsim::AddSimGroupOrder(sim, "80001234", 2, account, "cu2601", "1", "1", "0", hands, 80000.0),
              0);
  Open();
  window->OrdersEntryHooks.askBeforeCancel = [] { return false; };

  ASSERT_EQ(Batch().rowCount(), 3);
  EXPECT_EQ(Cell(Batch(), "BatchNo", 1), "1");
  EXPECT_EQ(Cell(Batch(), "GrioupName", 1), "一组");
  EXPECT_EQ(Cell(Batch(), "EntrustType", 1), "按基数下单");
  EXPECT_EQ(Cell(Batch(), "EntrustAmount", 1), "4");
  EXPECT_EQ(DetailRows(),
            (std::set<std::string>{"80001234:0/1:已报", "80005678:0/2:已报", "80009999:0/1:已报"}));
  EXPECT_EQ(window->OrdersPage()->DetailCountLabel()->text(), "3");

  // The exchange step: order reports, then four fills of one lot.
  EXPECT_GT(fxsim::MatchSimOrders(sim), 0);
  ASSERT_TRUE(Until([&] { return std::count(sounds.begin(), sounds.end(), '8') == 3; }));
  EXPECT_EQ(DetailRows(),
            (std::set<std::string>{"80001234:1/1:已成", "80005678:2/2:已成", "80009999:1/1:已成"}));
  EXPECT_NE(sounds.find('7'), std::string::npos);  // 80005678's first lot
  std::size_t fillLines = 0;
  for (const auto& [text, level] : log) {
    EXPECT_EQ(level, 1) << text;
    if (text.find("回报[ 资金帐号：") != std::string::npos) ++fillLines;
  }
  EXPECT_EQ(fillLines, 4u);

  // Batch 2: its details, then the batch cancel.
  Batch().setRow(2);
  window->OrdersPage()->AdvGridEntrustClickCell(2, 0);
  EXPECT_EQ(DetailRows(),
            (std::set<std::string>{"80001234:0/1:已报", "80005678:0/2:已报", "80009999:0/1:已报"}));
  log.clear();
  window->OrdersPage()->AdvGridEntrustDblClickCell(2, 0);
  EXPECT_EQ(boxes.count(), 0u);
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim.Requests(FN_WITHDRAW_ENTRUST).size() == 3; }));
  std::set<std::string> cancelled;
  for (const auto& r : sim.Requests(FN_WITHDRAW_ENTRUST))
    cancelled.insert(r.ValueOr("fund_account") + "/" + r.ValueOr("token"));
  EXPECT_EQ(cancelled, (std::set<std::string>{"80001234/" + issued.session["80001234"],
                                              "80005678/" + issued.session["80005678"],
                                              "80009999/" + issued.session["80009999"]}));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], std::make_pair(std::string("代理委托撤单|撤单批号：2"), 0));
  EXPECT_GT(fxsim::ConfirmSimCancels(sim), 0);
  ASSERT_TRUE(Until([&] { return std::count(sounds.begin(), sounds.end(), '6') == 3; }));
  ASSERT_TRUE(Until([&] {
    return DetailRows() ==
           std::set<std::string>{"80001234:0/1:已撤", "80005678:0/2:已撤", "80009999:0/1:已撤"};
  }));
  // The batch now counts as cancelled: a second double-click is refused.
  window->RefreshActivePage();
  Batch().setRow(2);
  EXPECT_EQ(Cell(Batch(), "CancelAmount", 2), "4");
  boxes.expect("该笔委托状态为[已撤],不可撤单！", platform::ui::MsgResult::Ok);
  window->OrdersPage()->AdvGridEntrustDblClickCell(2, 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "该笔委托状态为[已撤],不可撤单！");
  EXPECT_EQ(sim.Requests(FN_WITHDRAW_ENTRUST).size(), 3u);
}

// The back end answers an empty query with one row of empty texts and zero
// numbers: the page shows no batch, no client order and a count of 0.
TEST_F(GroupOrdersSim, AnAgentWithoutOrdersSeesAnEmptyOrdersPage) {
  Open();
  for (platform::ui::StringGrid* grid : {&Batch(), &Detail()}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    ASSERT_EQ(grid->rowCount(), 2);
    for (int c = 0; c < grid->colCount(); ++c) EXPECT_EQ(grid->cell(c, 1), "") << grid->columnName(c);
  }
  EXPECT_EQ(window->OrdersPage()->DetailCountLabel()->text(), "0");
}
