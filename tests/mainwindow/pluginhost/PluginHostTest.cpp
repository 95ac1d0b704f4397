// The plug-in host against a stub plug-in (loading, refusals, the send
// callback both ways, commands) and against the real orderplug library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <thread>

#include "mainwindow/pluginhost/uPluginHost.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "support/Eventually.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

using platform::ui::ScopedMessageBoxPresenter;
using platform::ui::ScriptedPresenter;

// Runs the event loop as the program's loop runs it until pred() holds:
// posted events are delivered in their order, deferred deletions among them
// (the test's body runs outside any loop, where Qt keeps those for the loop
// to come: they are delivered after the rest, in their own order).
bool LoopUntil(const std::function<bool()>& pred) {
  return fxtest::waitUntil([&] {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pred();
  });
}

class PluginHostTest : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    presenter_.setDefaultAnswer(platform::ui::MsgResult::Ok);
    panel_.resize(205, 500);
  }
  void TearDown() override {
    host_.reset();
    TempDirTest::TearDown();
  }
  // Copies a built library into the test's program folder under name.
  void Install(const char* built, const std::string& name) {
    std::filesystem::copy_file(built, dir_ / name, std::filesystem::copy_options::overwrite_existing);
  }
  TPluginHost& Host() {
    if (!host_) host_ = std::make_unique<TPluginHost>(main_, dir_, hooks_);
    return *host_;
  }
  // The stub's own exports, reached through the library the host loaded.
  std::string StubLog() {
    void* lib = dlopen((dir_ / "stub.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return "<not loaded>";
    auto fn = reinterpret_cast<const char* (*)()>(dlsym(lib, "StubLog"));
    std::string log = fn ? fn() : "";
    dlclose(lib);
    return log;
  }
  void StubSend(const char* data, std::int32_t code, std::int32_t flag) {
    void* lib = dlopen((dir_ / "stub.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto fn = reinterpret_cast<void (*)(const void*, std::int32_t, std::int32_t, std::int32_t)>(
        dlsym(lib, "StubSend"));
    fn(data, data ? static_cast<std::int32_t>(std::strlen(data)) : 0, code, flag);
    dlclose(lib);
  }

  ScriptedPresenter presenter_;
  ScopedMessageBoxPresenter install_{presenter_};
  testing::FakeMainWindowServices main_;
  TPluginHostHooks hooks_;
  QWidget panel_;
  std::unique_ptr<TPluginHost> host_;
};

TEST_F(PluginHostTest, RefusedLoadsShowTheirBoxAndLeaveNothingLoaded) {
  Install(STUBPLUG_NOENTRY_PATH, "noentry.so");
  testing::writeBytes(dir_ / "broken.so", "this is not a library");
  Install(STUBPLUG_PATH, "stub.so");
  struct Case {
    std::string file, module, box;
  };
  const Case cases[] = {
      {"missing.so", "StubModule", "插件missing.so不存在！请下载安装最新客户端程序！"},
      {"../stub.so", "StubModule", "插件../stub.so不存在！请下载安装最新客户端程序！"},
      {"broken.so", "StubModule", "加载插件失败！"},
      {"noentry.so", "StubModule", "插件格式读取失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    presenter_.clear();
    EXPECT_FALSE(Host().LoadPluginModule(c.file, c.module, &panel_));
    ASSERT_EQ(presenter_.count(), 1u);
    EXPECT_EQ(presenter_.last().text, c.box);
    EXPECT_EQ(presenter_.last().caption, "错误");
    EXPECT_FALSE(Host().IsPluginLoaded(c.file));
    EXPECT_FALSE(Host().SendCommand(PLUGIN_CMD_RESIZE));  // no slot: the resize reaches nobody
  }
  // A plug-in that refuses the module name is unloaded again, not leaked.
  presenter_.clear();
  EXPECT_FALSE(Host().LoadPluginModule("stub.so", "stubmodule", &panel_));
  EXPECT_EQ(presenter_.count(), 0u);
  EXPECT_FALSE(Host().IsPluginLoaded("stub.so"));
  EXPECT_TRUE(LoopUntil([&] { return StubLog() == "<not loaded>"; })) << StubLog();
}

TEST_F(PluginHostTest, SynchronousAnswerArrivesInsideTheSendAndAsynchronousOneFromAnotherThread) {
  Install(STUBPLUG_PATH, "stub.so");
  // The link answers an asynchronous request later, on a thread of its own.
  std::vector<std::pair<std::string, std::int32_t>> later;
  hooks_.sendRawRequest = [this, &later](const void* data, std::int32_t length, std::int32_t code,
                                         std::int32_t flag) {
    const std::string answer = "re:" + std::string(static_cast<const char*>(data), length);
    if (flag == PLUGIN_SEND_SYNC)
      host_->Gate().Dispatch(answer.data(), static_cast<std::int32_t>(answer.size()), code, 0);
    else
      later.emplace_back(answer, code + 1);
  };
  ASSERT_TRUE(Host().LoadPluginModule("stub.so", "StubModule", &panel_));
  EXPECT_TRUE(Host().IsPluginLoaded("stub.so"));
  EXPECT_EQ(StubLog(), "reg;load;");

  StubSend("abc", 634010, PLUGIN_SEND_SYNC);
  EXPECT_EQ(StubLog(), "reg;load;[634010:0:re:abc;]");

  StubSend("xyz", 634013, PLUGIN_SEND_ASYNC);
  EXPECT_EQ(StubLog(), "reg;load;[634010:0:re:abc;][]");
  ASSERT_EQ(later.size(), 1u);
  std::thread link([this, &later] {
    const auto& [answer, code] = later[0];
    host_->Gate().HandAnswer(answer.data(), static_cast<std::int32_t>(answer.size()), code, -1);
  });
  link.join();
  EXPECT_EQ(StubLog(), "reg;load;[634010:0:re:abc;][]634014:-1:re:xyz@other;");

  Host().UnloadPluginModules(kClearAllModules);
  EXPECT_FALSE(Host().IsPluginLoaded("stub.so"));
  EXPECT_TRUE(LoopUntil([&] { return StubLog() == "<not loaded>"; })) << StubLog();
}

// Loaded as the group plug-in, the host's gate knows the trader's account:
// a fund answer of the trader's reaches the host, one of a client does not.
TEST_F(PluginHostTest, AsTheGroupPluginOnlyTheTradersOwnFundAnswersReachTheHost) {
  Install(STUBPLUG_PATH, PLUGIN_FILE_BASKETPLUG);
  platform::writeFixed(main_.session.FundAccount, "80001234");
  ASSERT_TRUE(Host().LoadPluginModule(PLUGIN_FILE_BASKETPLUG, "StubModule", &panel_));
  ASSERT_TRUE(Host().Gate().GroupPluginActive());
  auto toHost = [this](const char* account) {
    auto p = NewBizPacker(TBizFormat::Biz2);
    p->BeginPack();
    p->AddStrField("fund_account", 18);
    p->FieldByName("fund_account")->SetValue(std::string(account));
    p->EndPack();
    const std::string body(p->GetPack());
    return Host().Gate().HandAnswer(body.data(), static_cast<std::int32_t>(body.size()), 634101, 0);
  };
  EXPECT_TRUE(toHost("80001234"));
  EXPECT_FALSE(toHost("80002001"));
  Host().UnloadPluginModules(kClearAllModules);
}

TEST_F(PluginHostTest, CallbackRoutesCommandsAndForwardsTheRest) {
  Install(STUBPLUG_PATH, "stub.so");
  std::vector<std::string> sent, events;
  bool depth = false;
  hooks_.sendRawRequest = [&sent](const void* data, std::int32_t length, std::int32_t code,
                                  std::int32_t flag) {
    sent.push_back(std::to_string(code) + "/" + std::to_string(flag) + "/" +
                   std::string(static_cast<const char*>(data), length));
  };
  hooks_.refreshTradePages = [&events] { events.push_back("refresh"); };
  hooks_.showContract = [&events](const std::string& code) { events.push_back("show:" + code); };
  hooks_.levelPriceChecked = [&depth] { return depth; };
  hooks_.setLevelPriceChecked = [&depth, &events](bool on) {
    depth = on;
    events.push_back(on ? "depth:on" : "depth:off");
  };
  hooks_.pushLinkUsable = [] { return true; };
  hooks_.subscribeQuotes = [&events](const std::string& codes) { events.push_back("sub:" + codes); };
  hooks_.withdrawAll = [&events] { events.push_back("withdrawall"); };
  hooks_.switchTradePage = [&events](const std::string& key) { events.push_back("page:" + key); };
  ASSERT_TRUE(Host().LoadPluginModule("stub.so", "StubModule", &panel_));

  const std::string error = platform::utf8ToGbk("合约错误");
  Host().PluginCallback(error.data(), static_cast<std::int32_t>(error.size()), PLUGIN_CMD_ERROR_TEXT, 1);
  Host().PluginCallback("ok", 2, PLUGIN_CMD_INFO_TEXT, 1);
  const std::string good = platform::utf8ToGbk("12:00:00 000 ->下单成功");
  Host().PluginCallback(good.data(), static_cast<std::int32_t>(good.size()), PLUGIN_CMD_ENTRUST_LOG, 1);
  Host().PluginCallback(good.data(), static_cast<std::int32_t>(good.size()), PLUGIN_CMD_ENTRUST_LOG, -1);
  Host().PluginCallback(good.data(), static_cast<std::int32_t>(good.size()), PLUGIN_CMD_ENTRUST_LOG, 7);
  Host().PluginCallback(nullptr, 0, PLUGIN_CMD_REFRESH, 0);
  Host().PluginCallback("a2505", 5, PLUGIN_CMD_SHOW_CONTRACT, 0);
  Host().PluginCallback(nullptr, 0, PLUGIN_CMD_SHOW_LEVEL_PRICE, 1);
  Host().PluginCallback(nullptr, 0, PLUGIN_CMD_SHOW_LEVEL_PRICE, 1);  // already on: nothing
  Host().PluginCallback("a2505", 5, PLUGIN_CMD_SUBSCRIBE_QUOTE, 0);
  Host().PluginCallback("a2505", 5, PLUGIN_CMD_SUBSCRIBE_QUOTE, 0);  // already subscribed
  Host().PluginCallback(nullptr, 0, PLUGIN_CMD_WITHDRAW_ALL, 1);
  Host().PluginCallback("F4", 2, PLUGIN_CMD_HOTKEY, 1);
  Host().PluginCallback(reinterpret_cast<const void*>(std::uintptr_t{'8'}), 1, PLUGIN_CMD_STATUS_SOUND, 0);
  main_.op.TabConfirmFlag = "1";
  Host().PluginCallback(nullptr, 0, PLUGIN_CMD_BILL_CONFIRMED, 0);
  Host().PluginCallback(nullptr, 0, PLUGIN_CMD_ORDER_TYPE_CHANGED, 0);  // no handler, no data: dropped
  Host().PluginCallback(nullptr, 0, -2099, 0);                          // unknown without data: dropped
  Host().PluginCallback("body", 4, 634013, 1);                          // a request: forwarded
  Host().PluginCallback("body", 4, -2099, 0);                           // unknown with data: forwarded

  EXPECT_EQ(events, (std::vector<std::string>{"refresh", "show:a2505", "depth:on", "sub:a2505,",
                                              "withdrawall", "page:F4"}));
  EXPECT_EQ(sent, (std::vector<std::string>{"634013/1/body", "-2099/0/body"}));
  EXPECT_EQ(Host().SubscribedCodes(), "a2505,");
  EXPECT_EQ(main_.tradeSounds, std::vector<char>{'8'});
  EXPECT_EQ(main_.op.TabConfirmFlag, "0");
  ASSERT_GE(main_.statusLines.size(), 2u);
  EXPECT_EQ(main_.statusLines[0].text, "合约错误");
  EXPECT_EQ(main_.statusLines[0].kind, kStatusError);
  EXPECT_EQ(main_.statusLines[1].text, "ok");
  EXPECT_EQ(main_.statusLines[1].kind, kStatusInfo);
  ASSERT_EQ(main_.entrustHints.size(), 2u);
  EXPECT_EQ(main_.entrustHints[0].kind, kHintOk);
  EXPECT_EQ(main_.entrustHints[0].text, "下单成功");
  EXPECT_EQ(main_.entrustHints[1].kind, kHintError);
}

TEST_F(PluginHostTest, HostContextCarriesTheLogInAndTheListsAtLoad) {
  Install(STUBPLUG_PATH, "stub.so");
  bool depth = true;
  hooks_.levelPriceChecked = [&depth] { return depth; };
  hooks_.fillHostContext = [](TPluginHost& host) {
    const std::uint8_t flags[4] = {1, 0, 1, 0};
    host.FillHostContext("0101", 2, "CHK", flags, 20261211, 20261214);
  };
  ASSERT_TRUE(Host().LoadPluginModule("stub.so", "StubModule", &panel_));
  const TPluginHostContext& ctx = Host().HostContext();
  EXPECT_STREQ(ctx.BranchNo, "0101");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+ctx.BillTotalType, 2);
  EXPECT_STREQ(ctx.CheckField, "CHK");
  EXPECT_EQ(ctx.CommonFieldFlag[2], 1);
  EXPECT_EQ(+ctx.LastDate, 20261211);
  EXPECT_EQ(+ctx.TradingDate, 20261214);
  EXPECT_EQ(ctx.DepthPanelFlag, 1);
  // The lists and the unscrambler as the plug-in reaches them.
  auto code = std::make_unique<TTradingCodeRecord>();
  platform::writeFixed(code->futu_exch_type, "F2");
  main_.lists.FTradingCodeList.push_back(std::move(code));
  auto info = std::make_unique<TContractInfo>();
  platform::writeFixed(info->contract_code, "a2505");
  main_.lists.FContractList.emplace("A2505", std::move(info));
  ASSERT_NE(+ctx.TradingCodes, nullptr);
  EXPECT_EQ(ctx.TradingCodes->Count(ctx.TradingCodes->Owner), 1);
  EXPECT_NE(ctx.TradingCodes->Item(ctx.TradingCodes->Owner, 0), nullptr);
  EXPECT_EQ(ctx.TradingCodes->Item(ctx.TradingCodes->Owner, 1), nullptr);
  EXPECT_NE(ctx.Contracts->Find(ctx.Contracts->Owner, "A2505"), nullptr);
  EXPECT_EQ(ctx.Contracts->Find(ctx.Contracts->Owner, "a2505"), nullptr);
  char plain[32];
  const std::string scrambled = EncryptText("tok123");
  EXPECT_EQ(ctx.UnscrambleText(scrambled.c_str(), plain, sizeof plain), 6);
  EXPECT_STREQ(plain, "tok123");
  EXPECT_EQ(ctx.UnscrambleText(scrambled.c_str(), plain, 4), -1);  // does not fit: refused, not cut
  EXPECT_STREQ(plain, "");
}

TEST_F(PluginHostTest, MenuHandlerEmbedsOrderplugAndUnloadingRestoresThePanel) {
  Install(ORDERPLUG_PATH, PLUGIN_FILE_ORDERPLUG);
  std::vector<int> widths;
  hooks_.setEntrustPanelWidth = [&widths, this](int w) {
    widths.push_back(w);
    panel_.resize(w, panel_.height());
  };
  std::vector<std::string> sent;
  hooks_.sendRawRequest = [&sent](const void*, std::int32_t, std::int32_t code, std::int32_t flag) {
    sent.push_back(std::to_string(code) + "/" + std::to_string(flag));
  };
  QAction comm("通用委托"), basket("代理委托");
  comm.setCheckable(true);
  basket.setCheckable(true);
  Host().SetMenuItems(&comm, &basket);
  Host().SetPanels(&panel_, nullptr);
  panel_.show();

  Host().mniNCommEntrustClick();
  ASSERT_TRUE(Host().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_TRUE(comm.isChecked());
  ASSERT_NE(Host().PluginWindow(), nullptr);
  EXPECT_EQ(Host().PluginWindow()->parentWidget(), &panel_);
  EXPECT_EQ(Host().PluginWindow()->width(), 205);
  EXPECT_TRUE(Host().PluginWindow()->isVisible());

  // The panel follows the host's panel size.
  panel_.resize(205, 420);
  EXPECT_TRUE(fxtest::waitUntil([&] { return Host().PluginWindow()->height() == 420; }));

  // A quote picked in the host reaches the plug-in, which checks the
  // contract synchronously.
  sent.clear();
  EXPECT_TRUE(Host().QuotePicked("a2505", "1", "3000", "-", "3100", "2900"));
  EXPECT_EQ(sent, std::vector<std::string>{"634010/0"});

  // Clicking again while loaded does nothing; the click's toggle of the
  // item's tick is undone.
  comm.setChecked(false);
  Host().mniNCommEntrustClick();
  EXPECT_TRUE(Host().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_TRUE(comm.isChecked());

  Host().UnloadPluginModules(kClearAllModules);
  EXPECT_FALSE(Host().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG));
  EXPECT_FALSE(comm.isChecked());
  EXPECT_EQ(widths.back(), kEntrustPanelWidth);
  EXPECT_TRUE(panel_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

// Whether the library file `name` of the test's program folder is mapped.
bool Mapped(const std::filesystem::path& file) {
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (lib) dlclose(lib);
  return lib != nullptr;
}

// What a plug-in leaves to the event loop when it is unloaded (its window's
// deferred deletion, a queued call of its code) runs before its library is
// closed; a window of its class that it keeps keeps its library mapped.
TEST_F(PluginHostTest, WhatAnUnloadedPluginLeavesBehindRunsWithItsLibraryStillMapped) {
  Install(QTSTUBPLUG_PATH, "qtstub.so");
  const auto told = [this](const std::string& text) {
    for (const auto& line : main_.statusLines)
      if (line.text == text) return true;
    return false;
  };
  panel_.show();
  struct Case {
    const char* module;
    const char* told;
  };
  for (const Case& c : {Case{"LaterModule", "gone"}, Case{"QueuedModule", "queued"}}) {
    SCOPED_TRACE(c.module);
    main_.statusLines.clear();
    ASSERT_TRUE(Host().LoadPluginModule("qtstub.so", c.module, &panel_));
    Host().UnloadPluginModules(kClearAllModules);
    EXPECT_TRUE(LoopUntil([&] { return told(c.told); }));
    EXPECT_TRUE(LoopUntil([&] { return !Mapped(dir_ / "qtstub.so"); }));
  }

  main_.statusLines.clear();
  ASSERT_TRUE(Host().LoadPluginModule("qtstub.so", "KeptModule", &panel_));
  Host().UnloadPluginModules(kClearAllModules);
  QWidget* kept = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "StubWindow") kept = w;
  ASSERT_NE(kept, nullptr);
  // The event loop comes round: the library stays, and says so in the log.
  EXPECT_TRUE(LoopUntil([&] {
    for (const auto& line : main_.logs)
      if (line.text.find("插件库保留在内存中") != std::string::npos) return true;
    return false;
  }));
  EXPECT_TRUE(Mapped(dir_ / "qtstub.so"));
  delete kept;  // the window's own destructor: the library's code
  EXPECT_TRUE(told("gone"));
}

// While a plug-in builds its window it is not loaded yet: a change of its
// panel's size is not sent to it (the window takes the panel's size once it
// exists), and an unloading the host is asked for
// meanwhile (here through the page key it sends) leaves the load to finish.
TEST_F(PluginHostTest, APluginBuildingItsWindowGetsNoCommandAndIsNotUnloadedUnderIt) {
  Install(QTSTUBPLUG_PATH, "qtstub.so");
  panel_.show();
  int unloads = 0;
  hooks_.switchTradePage = [this, &unloads](const std::string&) {
    ++unloads;
    host_->UnloadPluginModules(kClearAllModules);
  };
  for (const char* module : {"ResizingModule", "HotKeyModule"}) {
    SCOPED_TRACE(module);
    host_.reset();
    Host().SetPanels(&panel_, nullptr);
    main_.statusLines.clear();
    ASSERT_TRUE(Host().LoadPluginModule("qtstub.so", module, &panel_));
    EXPECT_TRUE(Host().IsPluginLoaded("qtstub.so"));
    ASSERT_NE(Host().PluginWindow(), nullptr);
    EXPECT_TRUE(Host().PluginWindow()->isVisible());
    for (const auto& line : main_.statusLines) EXPECT_NE(line.text, "early");
    // The panel's size as it is once the window exists.
    EXPECT_EQ(Host().PluginWindow()->size(), panel_.size());
    // Loaded, it follows its panel.
    panel_.resize(panel_.width(), panel_.height() + 5);
    EXPECT_EQ(Host().PluginWindow()->size(), panel_.size());
    Host().UnloadPluginModules(kClearAllModules);
    EXPECT_FALSE(Host().IsPluginLoaded("qtstub.so"));
  }
  EXPECT_EQ(unloads, 1);
}

// An order-log line's hint loses the plug-in's time stamp only when the line
// starts with one: a plug-in that sends none keeps its whole text.
TEST(PluginEntrustLog, OnlyATimeStampIsCutFromTheHint) {
  struct Case {
    const char* text;
    std::size_t stamp;
  };
  for (const Case& c : {Case{"12:00:00 000 ->下单成功", 15}, Case{"09:31:05 123 ->", 15},
                        Case{"委托失败：价格超出涨跌停板", 0}, Case{"12:00:00 000 -", 0},
                        Case{"12:00:0x 000 ->ok", 0}, Case{"short", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EntrustLogStampBytes(c.text), c.stamp);
  }
}

}  // namespace
}  // namespace fxdesk
