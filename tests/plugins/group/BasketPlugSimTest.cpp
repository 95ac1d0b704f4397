// The group window against the simulated broker: the agent's combination is
// fetched, every client's password is checked, the clients log in with their
// own token sessions, heart-beats keep them alive and unloading logs them out.
// The host's side is a plain link that forwards the window's requests, waiting
// for the synchronous ones as the host does.

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/core/TextCodec.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "sim/FxSim.h"
#include "tests/plugins/group/AgencySim.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tradelink/toolkit/Cl_crypt32.h"

using namespace basketplug;

namespace {

class BasketPlugSim : public grouptest::AgencySim {
 protected:
  BasketPlugSim() : AgencySim(grouptest::AgencyScenario()) {}
};

}  // namespace

TEST_F(BasketPlugSim, ClientsAreCheckedLoggedInKeptAliveAndLoggedOut) {
  OpenWindow();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }, 10000))
      << (Errors().empty() ? "" : Errors()[0]);
  // The agency-order query that follows is not served by the simulator yet.
  for (const auto& e : Errors()) EXPECT_EQ(e.find("登录失败"), std::string::npos) << e;
  EXPECT_EQ(results[FN_GET_DB_TOKEN], (std::vector<int>{0, 0}));
  EXPECT_EQ(results[FN_OPEN_TOKEN_SESSION], (std::vector<int>{0, 0}));
  EXPECT_EQ(window->CombineNo(), "9");
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(window->UserCheckGrid()->cell(2, row), "通过") << row;

  // Each other client logged in with its own database token and session.
  std::set<std::string> opened;
  for (const auto& r : sim.Requests(FN_OPEN_TOKEN_SESSION)) {
    opened.insert(r.ValueOr("fund_account") + "/" + r.ValueOr("db_token"));
  }
  EXPECT_EQ(opened, (std::set<std::string>{"80005678/" + issued.db["80005678"],
                                           "80009999/" + issued.db["80009999"]}));
  EXPECT_NE(issued.db["80005678"], issued.db["80009999"]);
  EXPECT_EQ(fxdesk::SessionDbToken(session), host.dbToken);

  // Heart-beats reach the back end with the clients' tokens and session indexes.
  window->HeartBeatTimerTimer();
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim.Requests(FN_TOKEN_HEARTBEAT).size() == 2; }));
  std::set<std::string> beats;
  for (const auto& r : sim.Requests(FN_TOKEN_HEARTBEAT))
    beats.insert(r.ValueOr("fund_account") + "/" + r.ValueOr("token") + "/" + r.ValueOr("client_index"));
  // (The agent's own session, registered at its log-in, holds index 1.)
  EXPECT_EQ(beats, (std::set<std::string>{"80005678/" + issued.session["80005678"] + "/2",
                                          "80009999/" + issued.session["80009999"] + "/3"}));
  // ... and the back end answers them: the plug-in's layout is accepted.
  auto beatAnswers = [&] {
    std::vector<int> codes;
    for (const auto& m : link.recorder->Messages())
      if (m.functionNo == FN_TOKEN_HEARTBEAT) codes.push_back(m.returnCode);
    return codes;
  };
  ASSERT_TRUE(fxtest::waitUntil([&] { return beatAnswers().size() == 2; }));
  EXPECT_EQ(beatAnswers(), (std::vector<int>{0, 0}));

  // Unloading closes the two client sessions (not the host's).
  window->ShutdownPlugin();
  std::set<std::string> closed;
  for (const auto& r : sim.Requests(FN_CLOSE_TOKEN_SESSION)) closed.insert(r.ValueOr("fund_account"));
  EXPECT_EQ(closed, (std::set<std::string>{"80005678", "80009999"}));
  EXPECT_EQ(results[FN_CLOSE_TOKEN_SESSION], (std::vector<int>{0, 0}));
}
