// The tour's stop at the group window of basketplug: the identity page while
// a client's check failed, then the orders, query and group-settings pages,
// the pre-orders, an option code in the entry and 外观自定义.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/ui/ModalDialogs.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/e2e/mainwindow/TourFixture.h"
#include "tests/plugins/group/WindowOnPanel.h"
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
  grouptest::ScriptClientLogIns(host);
  host.responders[basketplug::FN_CHECK_AGENCY_PASSWORD] = [](const Sent& s) -> std::optional<Reply> {
    if (FieldOf(s, "fund_account") == "80009999" && FieldOf(s, "password") != "222222") {
      return Reply{Answer(TBizFormat::Biz1, {"error_info"}, {{"客户密码错误"}}), -1};
    }
    return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  host.responders[basketplug::FN_QUERY_AGENCY_ENTRUSTS] = [](const Sent&) {
    return Reply{Answer(TBizFormat::Biz2,
                        {"batch_no", "group_no", "futu_base_type", "contract_code", "entrust_bs",
                         "futures_direction", "futu_entrust_price", "entrust_amount", "position_str"},
                        {{"1", "5", "1", "cu2601", "1", "1", "87000", "6", "1"},
                         {"2", "0", "0", "SR601", "2", "2", "5600", "2", "2"}})};
  };

  grouptest::WindowOnPanel shown(host, session, context, dir_);
  QWidget& panel = shown.panel;
  TfrmCombinEntrust& window = shown.window;
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return window.PendingChecks().size() == 1 && !window.CheckTimer()->isActive() &&
           window.CheckButton()->isEnabled();
  }));
  Save(panel, "27-01-identity-check.png");

  window.CheckPassEdit()->setText("222222");
  window.CheckButton()->click();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window.ChecksDone(); }));
  Save(panel, "27-02-orders-page.png");
  // The fund page of the client selected on the query page.
  window.selectedQueryAccount = [] { return std::string("80005678"); };
  const std::string fund =
      Answer(TBizFormat::Biz2,
             {"fund_account", "pre_rights_balance", "rights_balance", "enable_balance", "fetch_balance",
              "futu_impawn_balance", "real_drop", "real_drop_float", "hold_profit", "hold_profit_float",
              "real_hold_balanceA", "frozen_fare", "bail_balance", "exch_bail_balance"},
             {{"80005678", "500000", "512340.5", "402000", "398000", "0", "1200", "1350", "11140.5", "10800",
               "2600", "86.4", "107740.5", "98000"}});
  window.DealAnswer(fund.data(), static_cast<std::int32_t>(fund.size()), basketplug::FN_QUERY_FUND, 0);
  window.Pages()->setCurrentIndex(2);
  // The fund grid sits on the 资金/持仓查询 tab.
  window.QueryPage()->findChild<QTabWidget*>("pgcQuery")->setCurrentIndex(2);
  Save(panel, "27-03-query-page.png");
  window.Pages()->setCurrentIndex(4);
  Save(panel, "27-04-group-settings.png");

  // Two pre-orders waiting: a group order by base and one for a single client.
  auto order = [](std::int32_t group, const char* account, const char* code, const char* bs,
                  const char* lots) {
    basketplug::TCombineOrderHeader h{};
    platform::writeFixed(h.FundAccount, account);
    h.GroupNo = group;
    h.OrderMode = group ? 1 : 2;
    platform::writeFixed(h.ExchType, "F3");
    platform::writeFixed(h.ContractCode, code);
    platform::writeFixed(h.EntrustBs, bs);
    platform::writeFixed(h.FuturesDirection, "1");
    platform::writeFixed(h.Price, "87000");
    platform::writeFixed(h.Amount, lots);
    platform::writeFixed(h.HedgeType, "0");
    return h;
  };
  std::vector<basketplug::TCombineOrderHeader> prepared{order(5, "80001234", "cu2601", "1", "2"),
                                                        order(0, "80005678", "al2601", "2", "3")};
  window.PreEntrustPage()->prepareGroupOrder = [&]() -> std::optional<basketplug::TCombineOrderHeader> {
    if (prepared.empty()) return std::nullopt;
    auto h = prepared.front();
    prepared.erase(prepared.begin());
    return h;
  };
  window.PreEntrustPage()->btnPreEntrustClick();
  window.PreEntrustPage()->btnPreEntrustClick();
  ASSERT_EQ(window.Pages()->currentWidget(), window.PreEntrustTab());
  ASSERT_EQ(window.PreEntrustGrid()->rowCount(), 3);
  Save(panel, "27-05-pre-orders.png");

  // An option code in the entry beside the orders page and its splitter;
  // 外观自定义 for the batch grid.
  host.responders[basketplug::FN_CHECK_CONTRACT] = [](const Sent&) {
    return Reply{Answer(TBizFormat::Biz2,
                        {"futu_price_step", "uplimited_price", "downlimited_price", "futu_exch_type",
                         "contract_code", "enable_balance"},
                        {{"0.5", "120", "1", "F1", "SR601C5000", "402000"}})};
  };
  window.Pages()->setCurrentIndex(1);
  window.CodeBox()->setEditText("SR601C5000");
  window.cbbEntrustCodeChange();
  window.cbbEntrustCodeExit();
  window.PriceBox()->setText("35");
  window.AmountBox()->setText("2");
  QCoreApplication::processEvents();
  Save(panel, "27-06-option-code-and-splitter.png");
  struct Runner : platform::ui::ModalRunner {
    std::function<void(QWidget&)> save;
    int run(QDialog& dialog) override {
      dialog.show();
      QCoreApplication::processEvents();
      save(dialog);
      dialog.hide();
      return QDialog::Rejected;
    }
  } runner;
  runner.save = [this](QWidget& w) { Save(w, "27-07-grid-style.png"); };
  {
    platform::ui::ScopedModalRunner scoped(runner);
    window.OpenGridStyleDialog("AdvGridEntrust");
  }
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
  EXPECT_EQ(saved_.size(), 7u);
}

}  // namespace
}  // namespace fxdesk
