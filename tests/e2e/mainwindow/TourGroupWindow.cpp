// The tour's stop at the group window of basketplug: the identity page while
// a client's check failed, then the orders, query and group-settings pages.

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstring>

#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/e2e/mainwindow/TourFixture.h"
#include "tests/plugins/group/FakeHost.h"

namespace fxdesk {
namespace {

using basketplug::TfrmCombinEntrust;
using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;

TEST_F(GuiTour, GroupWindow) {
  TSessionRecord session = grouptest::HostSession();
  TPluginHostContext context{};
  grouptest::FakeHost host;
  host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [](const Sent&) {
    return Reply{grouptest::GroupsAnswer()};
  };
  host.responders[basketplug::FN_CHECK_AGENCY_PASSWORD] = [](const Sent& s) -> std::optional<Reply> {
    if (FieldOf(s, "fund_account") == "80009999" && FieldOf(s, "password") != "222222") {
      return Reply{Answer(TBizFormat::Biz1, {"error_info"}, {{"客户密码错误"}}), -1};
    }
    return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  host.responders[basketplug::FN_GET_DB_TOKEN] = [](const Sent& s) {
    return Reply{Answer(TBizFormat::Biz1, {"db_token"}, {{"DB" + FieldOf(s, "fund_account")}})};
  };
  host.responders[basketplug::FN_OPEN_TOKEN_SESSION] = [](const Sent& s) {
    const std::string account = FieldOf(s, "fund_account");
    return Reply{Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                        {{account, "TK" + account, "3"}})};
  };
  host.responders[basketplug::FN_QUERY_AGENCY_ENTRUSTS] = [](const Sent&) {
    return Reply{Answer(TBizFormat::Biz2,
                        {"batch_no", "group_no", "futu_base_type", "contract_code", "entrust_bs",
                         "futures_direction", "futu_entrust_price", "entrust_amount", "position_str"},
                        {{"1", "5", "1", "cu2601", "1", "1", "87000", "6", "1"},
                         {"2", "0", "0", "SR601", "2", "2", "5600", "2", "2"}})};
  };

  QWidget panel;
  panel.resize(830, 366);
  TfrmCombinEntrust window(basketplug::THostLink{&grouptest::FakeHost::Send, &host}, &session, &context, dir_,
                           &panel);
  host.deliver = [&](const void* buf, std::int32_t len, std::int32_t code, std::int32_t err) {
    window.DealAnswer(buf, len, code, err);
  };
  window.InitPlugin();
  window.setGeometry(0, 0, 830, 366);
  panel.show();
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return window.PendingChecks().size() == 1 && !window.CheckTimer()->isActive() &&
           window.CheckButton()->isEnabled();
  }));
  Save(panel, "27-01-identity-check.png");

  window.CheckPassEdit()->setText("222222");
  window.CheckButton()->click();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window.ChecksDone(); }));
  Save(panel, "27-02-orders-page.png");
  window.Pages()->setCurrentIndex(2);
  Save(panel, "27-03-query-page.png");
  window.Pages()->setCurrentIndex(4);
  Save(panel, "27-04-group-settings.png");
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
