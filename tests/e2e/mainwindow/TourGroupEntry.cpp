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
#include "tests/e2e/mainwindow/TourFixture.h"
#include "tests/plugins/group/WindowOnPanel.h"
#include "tests/plugins/group/FakeHost.h"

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
  grouptest::FakeHost host;
  host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [](const Sent&) {
    return Reply{Answer(
        TBizFormat::Biz1,
        {"credited_type", "combine_no", "combine_name", "fund_account", "client_name", "combine_password",
         "group_no", "group_name", "futu_base_type", "futu_base_ratio", "order_no"},
        {{"1", "9", "甲组合"},
         {"2", "", "", "80005678", "客户甲", EncryptText("654321")},
         {"2", "", "", "80009999", "客户乙", EncryptText("111111")},
         {"3", "", "", "", "", "", "5", "一组", "1"},
         {"4", "", "", "80005678", "", "", "5", "", "", "1", "1"},
         {"4", "", "", "80009999", "", "", "5", "", "", "2", "2"}})};
  };
  grouptest::ScriptClientLogIns(host);
  host.responders[basketplug::FN_CHECK_CONTRACT] = [](const Sent&) {
    return Reply{Answer(TBizFormat::Biz2,
                        {"futu_price_step", "uplimited_price", "downlimited_price", "futu_exch_type",
                         "contract_code", "enable_balance"},
                        {{"1", "5880", "5320", "F1", "SR601", "100000"}})};
  };
  host.responders[basketplug::FN_CHECK_ENTRUST_PRICE] = [](const Sent& s) {
    return Reply{Answer(TBizFormat::Biz2, {"enable_amount"},
                        {{FieldOf(s, "fund_account") == "80005678" ? "35" : "18"}})};
  };

  grouptest::WindowOnPanel shown(host, session, context, dir_, {basketplug::FN_CHECK_ENTRUST_PRICE});
  QWidget& panel = shown.panel;
  TfrmCombinEntrust& window = shown.window;
  ASSERT_TRUE(fxtest::waitUntil([&] { return window.ChecksDone(); }));

  window.CodeBox()->setEditText("SR601");
  window.cbbEntrustCodeChange();
  window.cbbEntrustCodeExit();
  window.PriceBox()->setText("5600");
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
