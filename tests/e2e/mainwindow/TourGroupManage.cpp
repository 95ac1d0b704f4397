// The tour's stop at the group window's settings and query pages: the group
// dialog and the client dialog as the agent fills them in, the settings page
// with a group's clients, and the query page with a client's bill.

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstring>

#include "platform/ui/StringGrid.h"
#include "plugins/group/manage/ufrmCombineClientEdit.h"
#include "plugins/group/manage/ufrmCombineGroupEdit.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/e2e/mainwindow/TourDemoAgency.h"
#include "tests/e2e/mainwindow/TourFixture.h"
#include "tests/plugins/group/ManagedWindow.h"
#include "tests/plugins/group/WindowOnPanel.h"

namespace fxdesk {
namespace {

using basketplug::TfrmCombinEntrust;
using grouptest::Answer;

TEST_F(GuiTour, GroupManage) {
  TSessionRecord session = grouptest::HostSession();
  TPluginHostContext context{};
  context.LastDate = 20261214;  // the demo's last bill date, as the host has it from fxsim
  grouptest::FakeHost host;
  grouptest::ScriptPassingChecks(host);
  host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [](const grouptest::Sent&) {
    return grouptest::Reply{tour::DemoGroupsAnswer()};
  };

  grouptest::WindowOnPanel shown(host, session, context, dir_);
  QWidget& panel = shown.panel;
  TfrmCombinEntrust& window = shown.window;
  ASSERT_TRUE(fxtest::waitUntil([&] { return window.ChecksDone(); }));

  // Settings page: the group dialog, then a client joining the group.
  window.Pages()->setCurrentWidget(window.ConfigPage());
  basketplug::TGroupManage& manage = *window.GroupManage();
  modals_.answerWith([&](QDialog& d) {
    auto& g = dynamic_cast<basketplug::TfrmCombineGroupEdit&>(d);
    g.show();
    g.edtGroupName->setText(QString::fromUtf8("套利二组"));
    g.cbbType->setCurrentIndex(1);
    Save(g, "28-04-group-edit.png");
    return static_cast<int>(QDialog::Rejected);
  });
  manage.btnAddGroupClick();
  auto& groups = *window.ConfigPage()->findChild<platform::ui::StringGrid*>("AdvGridGroup");
  groups.setRow(1);
  manage.AdvGridGroupClickCell(1);
  modals_.answerWith([&](QDialog& d) {
    auto& c = dynamic_cast<basketplug::TfrmCombineClientEdit&>(d);
    c.show();
    c.cbbClient->setCurrentIndex(1);
    c.edtBaseRatio->setText("3");
    Save(c, "28-05-client-edit.png");
    c.btnOKClick();
    return c.result();
  });
  manage.btnAddClientClick();
  QCoreApplication::processEvents();  // the page's layout without the entry panel
  Save(panel, "28-06-group-settings.png");

  // Query page: a client's daily bill, the statement fxsim makes of its day.
  window.Pages()->setCurrentWidget(window.QueryPage());
  basketplug::TCombinQueries& queries = *window.Queries();
  window.QueryPage()->findChild<QTabWidget*>("pgcQuery")->setCurrentIndex(3);
  queries.btnQueriBillReportClick();
  std::vector<std::vector<std::string>> lines;
  for (const auto& line : tour::DemoBooks().Statement("80002001"))
    lines.push_back({line.empty() ? " " : line});
  const std::string bill = Answer(TBizFormat::Biz1, {"check_tab_data"}, lines);
  window.DealAnswer(bill.data(), static_cast<std::int32_t>(bill.size()), basketplug::FN_QUERY_SETTLEMENT_BILL,
                    0);
  ASSERT_FALSE(queries.mmoBillReport->toPlainText().isEmpty());
  QCoreApplication::processEvents();
  Save(panel, "28-07-query-bill.png");
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
