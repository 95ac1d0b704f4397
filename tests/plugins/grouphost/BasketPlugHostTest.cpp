// A small test host that loads the real basketplug.so with dlopen by full
// path and talks to it only through the four entry points.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "plugins/abi/PluginAbi.h"
#include "plugins/group/uPreParePack.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/support/QtTestApp.h"

using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;

namespace {

// Drives the built plug-in library as a host would, through function pointers looked up by name.
// The library is opened once for the suite, while each test registers its own send routine, gets a
// fresh session and panel, and unloads at its end. Requests leave the plug-in through Record into
// the scripted host, whose replies come back through the deal entry. Registration has to precede a
// load, because loading already sends requests.
struct Plugin {
  void* lib = nullptr;
  TPluginRegSendCall reg = nullptr;
  TPluginLoadDLLModule load = nullptr;
  TPluginUnLoadDLLModule unload = nullptr;
  TPluginDllModuleDeal deal = nullptr;
};

class BasketPlugHost : public ::testing::Test {
 protected:
  // RTLD_NOW resolves the library's functions here, so a missing one fails the open instead of a
  // later call. A failed dlsym leaves a null pointer, which SetUp checks before any test uses it.
  static void SetUpTestSuite() {
    plugin.lib = dlopen(BASKETPLUG_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin.lib, nullptr) << dlerror();
    plugin.reg = reinterpret_cast<TPluginRegSendCall>(dlsym(plugin.lib, PLUGIN_ENTRY_REG_SEND_CALL));
    plugin.load = reinterpret_cast<TPluginLoadDLLModule>(dlsym(plugin.lib, PLUGIN_ENTRY_LOAD));
    plugin.unload = reinterpret_cast<TPluginUnLoadDLLModule>(dlsym(plugin.lib, PLUGIN_ENTRY_UNLOAD));
    plugin.deal = reinterpret_cast<TPluginDllModuleDeal>(dlsym(plugin.lib, PLUGIN_ENTRY_DEAL));
  }
  static void TearDownTestSuite() {
    if (plugin.lib) dlclose(plugin.lib);
  }

  void SetUp() override {
    ASSERT_TRUE(plugin.reg && plugin.load && plugin.unload && plugin.deal);
    // The account names the plug-in's user folder, so test processes running side by side get
    // separate folders. Process 4321, for example, uses account 94321.
    account = "9" + std::to_string(getpid() % 1000000);
    session = grouptest::HostSession();
    fxdesk::SetSessionFundAccount(session, account);
    context = {};
    std::memcpy(context.CheckField, "CHK", 3);
    // Replies go straight into the deal entry, so the answer to a synchronous request is handled
    // before the plug-in's send returns.
    host.deliver = [](const void* buf, std::int32_t len, std::int32_t code, std::int32_t err) {
      plugin.deal(buf, len, code, err);
    };
    const std::string acct = account;
    // One group, 9, with two members: the agent itself and client 80005678, the only row with a
    // password. That leaves one client to be checked and logged in, which is why the tests expect
    // a single token session.
    host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [acct](const Sent&) {
      return Reply{Answer(
          TBizFormat::Biz1,
          {"credited_type", "combine_no", "fund_account", "client_name", "combine_password"},
          {{"1", "9"}, {"2", "", acct, "代理人"}, {"2", "", "80005678", "客户甲", EncryptText("654321")}})};
    };
    host.responders[basketplug::FN_CHECK_AGENCY_PASSWORD] = [](const Sent&) {
      return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
    };
    host.responders[basketplug::FN_GET_DB_TOKEN] = [](const Sent&) {
      return Reply{Answer(TBizFormat::Biz1, {"db_token"}, {{"DB1"}})};
    };
    host.responders[basketplug::FN_OPEN_TOKEN_SESSION] = [](const Sent& s) {
      return Reply{Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                          {{FieldOf(s, "fund_account"), "TK1", "4"}})};
    };
    // Repeated for each test because the context is this fixture object, which does not outlive
    // its test.
    ASSERT_EQ(plugin.reg(&Record, this), 1);
    panel.resize(830, 366);
    panel.show();
  }
  // Unload also returns 0 when no window exists, so this works after tests that have already
  // unloaded. The folder goes last, once the window no longer uses it.
  void TearDown() override {
    plugin.unload();
    std::filesystem::remove_all(userFolder());
  }

  // The send routine; the host may be called from the plug-in's main thread only.
  static void Record(void* context, const void* data, std::int32_t len, std::int32_t code,
                     std::int32_t flag) {
    auto* self = static_cast<BasketPlugHost*>(context);
    // Counted rather than asserted here, since the call may come from another thread; the counter
    // is atomic for the same reason.
    if (std::this_thread::get_id() != self->mainThread) self->offThreadSends++;
    grouptest::FakeHost::Send(&self->host, data, len, code, flag);
  }

  std::filesystem::path userFolder() const {
    return std::filesystem::canonical(BASKETPLUG_PATH).parent_path() / account;
  }
  void* Load(const char* name = PLUGIN_MODULE_BASKETPLUG) {
    return plugin.load(&panel, name, &session, &context);
  }

  static inline Plugin plugin;
  std::string account;
  fxdesk::TSessionRecord session;
  TPluginHostContext context;
  grouptest::FakeHost host;
  QWidget panel;
  std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> offThreadSends{0};
};

}  // namespace

// Follows one load from start to end: refused names send nothing, a second load returns null and
// leaves the first window alone, and unloading closes the one client session that was opened.
TEST_F(BasketPlugHost, LoadsOnlyUnderItsOwnNameAndOnlyOnce) {
  EXPECT_EQ(plugin.unload(), 0);  // no window yet
  EXPECT_EQ(Load("combineentrust"), nullptr);
  EXPECT_EQ(Load("CommEntrust"), nullptr);
  EXPECT_TRUE(host.sent.empty());
  void* window = Load();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(static_cast<QWidget*>(window)->parentWidget(), &panel);
  EXPECT_EQ(static_cast<QWidget*>(window)->size(), panel.size());
  EXPECT_EQ(Load(), nullptr);
  EXPECT_EQ(panel.findChildren<QWidget*>("frmCombinEntrust").size(), 1);
  // The groups request left while loading; its answer was handled inside the
  // send, so the checks run: the other client is checked and logged in.
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return host.Requests(basketplug::FN_OPEN_TOKEN_SESSION).size() == 1; }));
  EXPECT_EQ(host.Codes().front(), basketplug::FN_QUERY_AGENCY_GROUPS);
  EXPECT_EQ(FieldOf(host.Requests(basketplug::FN_OPEN_TOKEN_SESSION)[0], "db_token"), "DB1");
  // The client login used DB1 from the token reply, while the host's session record must keep its
  // own value.
  EXPECT_EQ(fxdesk::SessionDbToken(session), "HOSTDB");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return !host.Requests(basketplug::FN_QUERY_AGENCY_ENTRUSTS).empty(); }));

  // Unloading logs the client out; afterwards nothing of the plug-in runs.
  host.sent.clear();
  EXPECT_EQ(plugin.unload(), 0);
  EXPECT_EQ(host.Requests(basketplug::FN_CLOSE_TOKEN_SESSION).size(), 1u);
  EXPECT_TRUE(panel.findChildren<QWidget*>("frmCombinEntrust").empty());
  host.sent.clear();
  const std::string failed = Answer(TBizFormat::Biz2, {"error_info"}, {{"x"}});
  // The next test makes the same call with a window loaded and gets an error text for it. After
  // unloading, it must produce no send at all.
  std::thread late([&] { plugin.deal(failed.data(), static_cast<std::int32_t>(failed.size()), 634101, -1); });
  late.join();
  // The condition never holds, so the event loop runs for the full 100 ms and anything still
  // queued has its chance to send.
  fxtest::waitUntil([] { return false; }, 100);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(plugin.unload(), 0);
}

// The deal entry returns 1 for unknown codes, null data and a negative length alike, so the return
// value does not tell whether a call had any effect.
TEST_F(BasketPlugHost, CommandsAndUnknownCodesAreSafeAndAnswersFromAnotherThreadReachTheMainThread) {
  ASSERT_NE(Load(), nullptr);
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return !host.Requests(basketplug::FN_QUERY_AGENCY_ENTRUSTS).empty(); }));
  const char data[8] = "xyz";
  EXPECT_EQ(plugin.deal(data, 3, 777777, 0), 1);
  EXPECT_EQ(plugin.deal(nullptr, 0, 777777, 0), 1);
  EXPECT_EQ(plugin.deal(nullptr, 0, -9999, 0), 1);
  EXPECT_EQ(plugin.deal(data, -5, 1017, 0), 1);
  EXPECT_EQ(plugin.deal("F4", 2, PLUGIN_CMD_HOTKEY, 0), 1);
  char quote[PLUGIN_QUOTE_RECORD_BYTES] = {};
  EXPECT_EQ(plugin.deal(quote, sizeof quote, PLUGIN_CMD_MARKET_DATA, 0), 1);  // query page: dropped
  EXPECT_EQ(plugin.deal(nullptr, 0, PLUGIN_CMD_RESIZE, 0), 1);
  EXPECT_EQ(plugin.deal(nullptr, 0, PLUGIN_CMD_REFRESH, 0), 1);

  host.sent.clear();
  const std::string failed = Answer(TBizFormat::Biz2, {"error_info"}, {{"无此客户"}});
  std::thread receiver([&] {
    for (int i = 0; i < 20; ++i)
      plugin.deal(failed.data(), static_cast<std::int32_t>(failed.size()), 634101, -1);
    plugin.deal(quote, sizeof quote, PLUGIN_CMD_MARKET_DATA, 0);
  });
  // Joined before the event loop runs, so deal must not wait for the main thread when called from
  // another one. The 20 error texts appear only once the main thread works through the queue.
  receiver.join();
  ASSERT_TRUE(fxtest::waitUntil([&] { return host.Texts(PLUGIN_CMD_ERROR_TEXT).size() == 20; }));
  EXPECT_EQ(host.Texts(PLUGIN_CMD_ERROR_TEXT)[0], "『查资金』失败：无此客户");
  EXPECT_EQ(offThreadSends.load(), 0);
}

TEST_F(BasketPlugHost, AFailedSetUpLeavesNoWindowAndALaterLoadSucceeds) {
  // A plain file where the user folder belongs makes the set-up fail. The temporary stream closes
  // at the end of the statement, so the file is in place before the load.
  std::ofstream(userFolder()) << "not a folder";
  EXPECT_EQ(Load(), nullptr);
  EXPECT_TRUE(panel.findChildren<QWidget*>("frmCombinEntrust").empty());
  std::filesystem::remove(userFolder());
  // Succeeds only if the failed attempt left no trace of a loaded window, because a second load is
  // otherwise refused.
  EXPECT_NE(Load(), nullptr);
}

// Fills in an order for a single client with the detail option ticked, so that the click opens a
// modal window and blocks. The unload then arrives while the plug-in's own code is still on the
// call stack.
TEST_F(BasketPlugHost, UnloadedWhileItsOrderDetailWindowIsOpenItStaysLoadedUntilThatWindowClosed) {
  auto* window = static_cast<QWidget*>(Load());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return !host.Requests(basketplug::FN_QUERY_AGENCY_ENTRUSTS).empty(); }));
  for (auto* rb : window->findChildren<QRadioButton*>())
    if (rb->text() == QString::fromUtf8("按个人")) rb->click();
  window->findChild<QComboBox*>("cbbGroupList")->setEditText("80005678");
  window->findChild<QComboBox*>("cbbEntrustCode")->setEditText("cu2405");
  window->findChild<QLineEdit*>("edtEntrustPrice")->setText("87000");
  window->findChild<QLineEdit*>("edtEntrustAmount")->setText("1");
  window->findChild<QCheckBox*>("chkShowDetail")->setChecked(true);

  // The host unloads the plug-in, and drops its library, from inside the
  // detail window's loop.
  bool detailShown = false, stillLoaded = false;
  // Queued before the click, so it runs inside the modal window's event loop.
  QTimer::singleShot(0, [&] {
    detailShown = QApplication::activeModalWidget() != nullptr;
    EXPECT_EQ(plugin.unload(), 0);
    dlclose(plugin.lib);
    // RTLD_NOLOAD yields a handle only if the library is still in memory. After the test has given
    // up its own reference, a handle here means that something else keeps the library loaded. The
    // call also adds a reference, which the suite goes on using.
    void* again = dlopen(BASKETPLUG_PATH, RTLD_NOW | RTLD_NOLOAD);
    stillLoaded = again != nullptr;
    plugin.lib = again;  // the other tests' reference
  });
  window->findChild<QPushButton*>("btnEntrust")->click();  // returns once the detail window closed
  EXPECT_TRUE(detailShown);
  EXPECT_TRUE(stillLoaded);
  // Closing the detail window through an unload must not count as a confirmation, so no order goes
  // out.
  EXPECT_TRUE(host.Requests(basketplug::FN_SEND_AGENCY_ENTRUST).empty());
  EXPECT_TRUE(panel.findChildren<QWidget*>("frmCombinEntrust").empty());
  // Runs deletions that were put off until the event loop, so that the check below finds a window
  // only if it was really left behind, for instance one detached from the panel.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "frmCombinEntrust");
  if (!plugin.lib) plugin.lib = dlopen(BASKETPLUG_PATH, RTLD_NOW | RTLD_LOCAL);
}
