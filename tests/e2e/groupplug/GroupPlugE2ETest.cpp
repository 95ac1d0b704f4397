// The group plug-in inside the logged-in main window against fxsim: the
// agent opens 代理委托 from the main menu, the group window checks each of the
// agent's clients and logs the others in with their own token sessions, the
// clients' heart-beats reach the back end and pass its checks, and unloading
// logs the clients out.

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <set>

#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "sim/answers/PluginLayouts.h"
#include "tests/e2e/basketplug/AgencyScenario.h"
#include "tradelink/requests/uRequestCheck.h"

namespace fxdesk {
namespace {

constexpr std::int32_t kQueryAgencyGroups = 1017;
constexpr std::int32_t kCheckAgencyPassword = 1058;

// The agent's scenario, with the right to the group plug-in.
fxsim::Scenario AgentScenario() {
  fxsim::Scenario s = grouptest::AgencyScenario();
  s.FindAccount("80001234")->clientRights = "01";
  return s;
}

class GroupPlugE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    sim_ = std::make_unique<fxsim::FxSim>(AgentScenario());
  }
  std::set<std::string> Accounts(std::int32_t functionNo) const {
    std::set<std::string> out;
    for (const auto& r : sim_->Requests(functionNo)) out.insert(r.ValueOr("fund_account"));
    return out;
  }
};

TEST_F(GroupPlugE2E, AgencyMenuOpensTheGroupWindowWhoseClientsLogInBeatAndLogOut) {
  LogInToMainWindow();
  std::filesystem::copy_file(BASKETPLUG_PATH, dir_ / PLUGIN_FILE_BASKETPLUG);
  TMainMenu& menu = form_->Shell().MainMenu();
  TPluginHost& host = form_->PluginHost();

  // The agent's right shows the item; the item opens the group window in
  // the centre panel.
  ASSERT_TRUE(menu.Item("mniNBasketPlug")->isVisible());
  sim_->ClearRequests();  // what follows comes from the plug-in
  menu.Click("mniNBasketPlug");
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_BASKETPLUG));
  EXPECT_TRUE(menu.Item("mniNBasketPlug")->isChecked());
  QWidget* plugin = host.PluginWindow();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->objectName(), "frmCombinEntrust");
  EXPECT_EQ(plugin->parentWidget(), form_->Panels().pnlCenter);

  // Every client is checked; once the last check passed the working pages show.
  auto* pages = plugin->findChild<QTabWidget*>("pgczx");
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(fxtest::waitUntil([&] { return pages->isTabVisible(1); }, 15000))
      << plugin->findChild<QPlainTextEdit*>("mmoLog")->toPlainText().toStdString();
  EXPECT_FALSE(pages->isTabVisible(0));
  EXPECT_EQ(Accounts(kQueryAgencyGroups), (std::set<std::string>{"80001234"}));
  EXPECT_EQ(Accounts(kCheckAgencyPassword), (std::set<std::string>{"80001234", "80005678", "80009999"}));
  // The two clients log in with their own database tokens; the agent keeps
  // the host's session.
  std::set<std::string> opened;
  for (const auto& r : sim_->Requests(FN_OPEN_TOKEN_SESSION))
    opened.insert(r.ValueOr("fund_account") + "/" + r.ValueOr("db_token"));
  EXPECT_EQ(opened, (std::set<std::string>{"80005678/DB80005678", "80009999/DB80009999"}));
  EXPECT_EQ(Accounts(FN_GET_DB_TOKEN), (std::set<std::string>{"80005678", "80009999"}));

  // Heart-beats of the two client sessions: their layout passes the back
  // end's request check, with each client's token.
  auto* heart = plugin->findChild<QTimer*>("HeartBeatTimer");
  ASSERT_NE(heart, nullptr);
  EXPECT_TRUE(heart->isActive());
  EXPECT_EQ(heart->interval(), 150000);
  heart->start(20);
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_TOKEN_HEARTBEAT).size() >= 4; }));
  heart->start(150000);
  std::set<std::string> beats;
  for (const auto& r : sim_->Requests(FN_TOKEN_HEARTBEAT)) {
    const TRequestCheck check =
        fxsim::RecheckWithPluginLayouts(r.functionNo, CheckRequestBody(r.functionNo, r.body));
    EXPECT_TRUE(check.Ok) << (check.Problems.empty() ? "" : check.Problems[0]);
    if (r.ValueOr("fund_account") != "80001234")  // the host's own session beats too
      beats.insert(r.ValueOr("fund_account") + "/" + r.ValueOr("token"));
  }
  EXPECT_EQ(beats, (std::set<std::string>{"80005678/TK80005678", "80009999/TK80009999"}));

  // Unloading closes the two client sessions and takes the window away.
  host.UnloadPluginModules(kClearAllModules);
  EXPECT_FALSE(host.IsPluginLoaded(PLUGIN_FILE_BASKETPLUG));
  EXPECT_FALSE(menu.Item("mniNBasketPlug")->isChecked());
  EXPECT_EQ(Accounts(FN_CLOSE_TOKEN_SESSION), (std::set<std::string>{"80005678", "80009999"}));
  EXPECT_TRUE(form_->Panels().pnlCenter->findChildren<QWidget*>("frmCombinEntrust").isEmpty());
}

}  // namespace
}  // namespace fxdesk
