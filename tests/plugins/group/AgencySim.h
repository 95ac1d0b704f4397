#pragma once
// The group window against the simulated broker. The host's side is a plain
// link that forwards the window's requests: an asynchronous one is posted; a
// synchronous one waits for its answer, which reaches the window before the
// send returns (decoded at once, or queued for the codes in `queued`, as the
// plug-in's dispatch entry does). The host commands' texts and the return codes
// of the synchronous answers are kept for the test.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/ui/QtDispatcher.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "sim/FxSim.h"
#include "tests/plugins/group/AgencyScenario.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace grouptest {

class AgencySim : public fxdesk::testing::TempDirTest {
 protected:
  explicit AgencySim(const fxsim::Scenario& scenario) : sim(scenario) {}

  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_EQ(sim.Start(), 0) << sim.LastError();
    ASSERT_EQ(link.Connect(sim.TradePort(), "80001234_T_AABBCCDDEEFF_7"), 0);
    // fxdesk logged the agent in and registered its token session, before
    // any plug-in opens.
    const auto logIn = simtest::OpenTokenSession(link, "80001234", "123456");
    ASSERT_TRUE(logIn);
    host = *logIn;
    sim.ClearRequests();  // the tests look at what the plug-in sends
    session = HostSession(host.dbToken, host.token, host.clientIndex, "127.0.0.1|E2E");
    context = {};
    std::memcpy(context.CheckField, "CHK", 3);
  }

  void TearDown() override {
    window.reset();  // null while it goes, so that no answer reaches it
    TempDirTest::TearDown();
  }

  void OpenWindow() {
    window = std::make_unique<basketplug::TfrmCombinEntrust>(basketplug::THostLink{&Forward, this}, &session,
                                                             &context, dir_);
    window->InitPlugin();
    window->show();
  }

  std::vector<std::string>& Errors() { return texts[PLUGIN_CMD_ERROR_TEXT]; }

  static void Forward(void* ctx, const void* data, std::int32_t len, std::int32_t code, std::int32_t flag) {
    auto* self = static_cast<AgencySim*>(ctx);
    if (code <= 0 || !data) {
      if (code == PLUGIN_CMD_ENTRUST_LOG || code == PLUGIN_CMD_ERROR_TEXT)
        self->texts[code].push_back(platform::gbkToUtf8(std::string(static_cast<const char*>(data), len)));
      return;
    }
    const std::string_view body(static_cast<const char*>(data), static_cast<std::size_t>(len));
    if (flag == PLUGIN_SEND_ASYNC) {
      self->link.Post(code, body);
      return;
    }
    auto answer = self->link.Call(code, body);
    if (answer) self->results[code].push_back(answer->returnCode);
    if (answer) self->issued.Note(code, body, *answer);
    // While the window is being freed (its clients log out) the host hands
    // it nothing more, as the plug-in's dispatch entry does.
    if (answer && self->window) {
      const auto size = static_cast<std::int32_t>(answer->body.size());
      if (self->queued.count(code) != 0)
        self->window->QueueAnswer(answer->body.data(), size, code, answer->returnCode);
      else
        self->window->DealAnswer(answer->body.data(), size, code, answer->returnCode);
    }
  }

  fxsim::FxSim sim;
  simtest::Client link;
  simtest::TokenSession host;    // the agent's own session, registered at its log-in
  simtest::IssuedTokens issued;  // to the plug-in's clients
  platform::ui::ScopedQtDispatcher dispatcher;
  fxdesk::TSessionRecord session{};
  TPluginHostContext context{};
  std::set<std::int32_t> queued;
  std::map<std::int32_t, std::vector<std::string>> texts;  // host commands' texts by command
  std::map<std::int32_t, std::vector<int>> results;        // return codes of the synchronous answers
  std::unique_ptr<basketplug::TfrmCombinEntrust> window;
};

}  // namespace grouptest
