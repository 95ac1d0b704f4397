// The tour's stop at the group window's entry panel: a checked contract with
// its limit prices, then the order detail window of a group order by base.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/e2e/mainwindow/TourDemoAgency.h"
#include "tests/e2e/mainwindow/TourFixture.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/plugins/group/WindowOnPanel.h"

namespace fxdesk {
namespace {

using basketplug::TfrmCombinEntrust;
using basketplug::TfrmEntrustDetail;
using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;

TEST_F(GuiTour, GroupEntry) {
  TSessionRecord session = grouptest::HostSession();
  TPluginHostContext context{};
  context.LastDate = 20261214;  // the demo's last bill date, as the host has it from fxsim
  grouptest::FakeHost host;
  host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [](const Sent&) {
    return Reply{tour::DemoGroupsAnswer()};
  };
  grouptest::ScriptClientLogIns(host);
  // SR701 of the demo market and what each client's money opens at 5,612:
  // 5,612 x 10 x 7 % margin and 3 fee a lot.
  tour::DemoBooks demo;
  const fxsim::SimContract& sugar = demo.Contract("SR701");
  host.responders[basketplug::FN_CHECK_CONTRACT] = [&](const Sent& s) {
    return Reply{Answer(TBizFormat::Biz2,
                        {"futu_price_step", "uplimited_price", "downlimited_price", "futu_exch_type",
                         "contract_code", "enable_balance"},
                        {{"1", std::to_string(static_cast<int>(sugar.upLimit)),
                          std::to_string(static_cast<int>(sugar.downLimit)), "F1", "SR701",
                          tour::Amount(demo.Fund(FieldOf(s, "fund_account")).available)}})};
  };
  host.responders[basketplug::FN_CHECK_ENTRUST_PRICE] = [&](const Sent& s) {
    const double perLot = 5612.0 * 10 * 0.07 + 3;
    const int lots = static_cast<int>(demo.Fund(FieldOf(s, "fund_account")).available / perLot);
    return Reply{Answer(TBizFormat::Biz2, {"enable_amount"}, {{std::to_string(lots)}})};
  };

  grouptest::WindowOnPanel shown(host, session, context, dir_, {basketplug::FN_CHECK_ENTRUST_PRICE});
  QWidget& panel = shown.panel;
  TfrmCombinEntrust& window = shown.window;
  ASSERT_TRUE(fxtest::waitUntil([&] { return window.ChecksDone(); }));

  window.CodeBox()->setEditText("SR701");
  window.cbbEntrustCodeChange();
  window.cbbEntrustCodeExit();
  window.PriceBox()->setText("5612");
  window.AmountBox()->setText("3");
  window.ShowDetailBox()->setChecked(true);
  Save(panel, "28-01-group-entry-panel.png");

  struct Runner : platform::ui::ModalRunner {
    std::function<void(QWidget&)> save;
    int run(QDialog& dialog) override {
      auto& d = static_cast<TfrmEntrustDetail&>(dialog);
      d.show();
      EXPECT_TRUE(fxtest::waitUntil([&] { return d.PendingCount() == 0; }));
      save(d);
      d.hide();
      return QDialog::Rejected;
    }
  } runner;
  runner.save = [this](QWidget& w) { Save(w, "28-02-order-detail.png"); };
  platform::ui::ScopedModalRunner scoped(runner);
  window.btnEntrustClick();
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
