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
#include "tests/e2e/mainwindow/TourDemoAgency.h"
#include "tests/e2e/mainwindow/TourFixture.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/plugins/group/WindowOnPanel.h"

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
  context.LastDate = 20261214;  // the demo's last bill date, as the host has it from fxsim
  grouptest::FakeHost host;
  // 80002003 changed its password at the broker: the window asks for it.
  host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [](const Sent&) {
    return Reply{tour::DemoGroupsAnswer("80002003")};
  };
  grouptest::ScriptClientLogIns(host);
  host.responders[basketplug::FN_CHECK_AGENCY_PASSWORD] = [](const Sent& s) -> std::optional<Reply> {
    if (FieldOf(s, "fund_account") == "80002003" && FieldOf(s, "password") != "333333") {
      return Reply{Answer(TBizFormat::Biz1, {"error_info"}, {{"客户密码错误"}}), -1};
    }
    return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  host.responders[basketplug::FN_QUERY_AGENCY_ENTRUSTS] = [](const Sent&) {
    return Reply{Answer(TBizFormat::Biz2,
                        {"batch_no", "group_no", "futu_base_type", "contract_code", "entrust_bs",
                         "futures_direction", "futu_entrust_price", "entrust_amount", "position_str"},
                        {{"1", "1", "1", "cu2701", "1", "1", "86020", "6", "1"},
                         {"2", "0", "0", "SR705", "2", "2", "5661", "2", "2"}})};
  };

  grouptest::WindowOnPanel shown(host, session, context, dir_);
  QWidget& panel = shown.panel;
  TfrmCombinEntrust& window = shown.window;
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return window.PendingChecks().size() == 1 && !window.CheckTimer()->isActive() &&
           window.CheckButton()->isEnabled();
  }));
  Save(panel, "27-01-identity-check.png");

  window.CheckPassEdit()->setText("333333");
  window.CheckButton()->click();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window.ChecksDone(); }));
  Save(panel, "27-02-orders-page.png");
  // The query page: a click on 80002001, the first client of group 1, asks
  // for its fund and positions, which the demo's back end answers.
  fxsim::FxSim demo(fxtest::DemoScenario());
  for (std::int32_t fn : {basketplug::FN_QUERY_FUND, basketplug::FN_QUERY_HOLD}) {
    host.responders[fn] = tour::SimAnswers(demo);
    host.answerInside.insert(fn);
  }
  window.Pages()->setCurrentIndex(2);
  // The fund grid sits on the 资金/持仓查询 tab.
  window.QueryPage()->findChild<QTabWidget*>("pgcQuery")->setCurrentIndex(2);
  window.Queries()->AdvGridClientForQryClickCell(1);
  auto* fundGrid = window.QueryPage()->findChild<platform::ui::StringGrid*>("AdvGridQueryFund");
  ASSERT_NE(fundGrid, nullptr);
  EXPECT_TRUE(fxtest::waitUntil([&] { return !fundGrid->cell(1, 2).empty(); }));
  Save(panel, "27-03-query-page.png");
  window.Pages()->setCurrentIndex(4);
  Save(panel, "27-04-group-settings.png");

  // Two pre-orders waiting: a group order by base and one for a single client.
  auto order = [](std::int32_t group, const char* account, const char* code, const char* bs,
                  const char* price, const char* lots) {
    basketplug::TCombineOrderHeader h{};
    platform::writeFixed(h.FundAccount, account);
    h.GroupNo = group;
    h.OrderMode = group ? 1 : 2;
    platform::writeFixed(h.ExchType, "F3");
    platform::writeFixed(h.ContractCode, code);
    platform::writeFixed(h.EntrustBs, bs);
    platform::writeFixed(h.FuturesDirection, "1");
    platform::writeFixed(h.Price, price);
    platform::writeFixed(h.Amount, lots);
    platform::writeFixed(h.HedgeType, "0");
    return h;
  };
  std::vector<basketplug::TCombineOrderHeader> prepared{order(1, "80001234", "cu2701", "1", "86020", "2"),
                                                        order(0, "80002001", "al2701", "2", "20515", "3")};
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
                        {{"0.5", "120", "1", "F1", "SR701C5600", "736508.80"}})};
  };
  window.Pages()->setCurrentIndex(1);
  window.CodeBox()->setEditText("SR701C5600");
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
