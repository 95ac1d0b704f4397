#pragma once
// The group window after its checks, against a scripted host: every client
// of the demo combination passes, and the answers of the group changes
// (1018-1020) take the answer queue as the plug-in's dispatch entry sends
// them; every other synchronous answer is handled inside the send.

#include <gtest/gtest.h>

#include <QTabWidget>
#include <cstring>
#include <memory>

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/support/Eventually.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace grouptest {

// Every client of the demo combination passes its check and logs in; the
// group changes and bill confirmations succeed.
inline void ScriptPassingChecks(FakeHost& host) {
  auto ok = [](TBizFormat f) { return Reply{Answer(f, {"error_no"}, {{"0"}})}; };
  host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [](const Sent&) { return Reply{GroupsAnswer()}; };
  ScriptClientLogIns(host, "11");
  for (std::int32_t fn : {basketplug::FN_ADD_AGENCY_GROUP, basketplug::FN_MODIFY_AGENCY_GROUP,
                          basketplug::FN_DELETE_AGENCY_GROUP, basketplug::FN_ADD_AGENCY_CLIENT,
                          basketplug::FN_MODIFY_AGENCY_CLIENT, basketplug::FN_DELETE_AGENCY_CLIENT,
                          basketplug::FN_QRT_CONFIRM_BILL}) {
    host.responders[fn] = [ok](const Sent& s) {
      return ok(s.code == basketplug::FN_QRT_CONFIRM_BILL ? TBizFormat::Biz2 : TBizFormat::Biz1);
    };
  }
}

class ManagedWindow : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    session = HostSession();
    context = {};
    std::memcpy(context.CheckField, "CHK", 3);
    ScriptPassingChecks(host);
    platform::ui::setMessageBoxPresenter(&boxes);
    platform::ui::setModalRunner(&dialogs);
  }
  void TearDown() override {
    window.reset();
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::ui::setModalRunner(nullptr);
    TempDirTest::TearDown();
  }

  void Open() {
    window = std::make_unique<basketplug::TfrmCombinEntrust>(basketplug::THostLink{&FakeHost::Send, &host},
                                                             &session, &context, dir_);
    RouteAnswers(host, [this] { return window.get(); },
                 {basketplug::FN_ADD_AGENCY_GROUP, basketplug::FN_MODIFY_AGENCY_GROUP,
                  basketplug::FN_DELETE_AGENCY_GROUP});
    window->InitPlugin();
    window->resize(830, 366);
    window->show();
    ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }));
  }
  void ShowPage(QWidget* page) { window->Pages()->setCurrentWidget(page); }
  // The texts the host was asked to show: errors, then information.
  std::vector<std::string> Errors() const { return host.Texts(PLUGIN_CMD_ERROR_TEXT); }
  std::vector<std::string> Infos() const { return host.Texts(PLUGIN_CMD_INFO_TEXT); }
  static bool Has(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // An error answer of a classic request.
  static Reply Refused(TBizFormat format, const char* text) {
    return Reply{Answer(format, {"error_info"}, {{text}}), -1};
  }

  platform::ui::ScopedQtDispatcher dispatcher;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScriptedModalRunner dialogs;
  fxdesk::TSessionRecord session{};
  TPluginHostContext context{};
  FakeHost host;
  std::unique_ptr<basketplug::TfrmCombinEntrust> window;
};

}  // namespace grouptest
