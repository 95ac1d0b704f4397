// The tour's stop at the group window's orders page: three group orders as
// batches, the per-client orders of the first one after pushed fills, and
// the question before a batch cancel.

#include <QTabWidget>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/e2e/mainwindow/TourDemoAgency.h"
#include "tests/e2e/mainwindow/TourFixture.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/plugins/group/WindowOnPanel.h"
#include "tests/plugins/grouporders/ReportAnswers.h"

namespace fxdesk {
namespace {

using basketplug::TfrmCombinEntrust;
using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;
using Rows = std::vector<std::vector<std::string>>;

// A fill of the first batch's cu2701 buy at 86,030, as fxsim reports it.
std::string DemoFill(const std::string& no, const std::string& account, const std::string& amount,
                     const std::string& status) {
  const std::map<std::string, std::string> demo = {{"futures_account", "TCF3" + account.substr(2)},
                                                   {"futu_business_no", "B" + no},
                                                   {"contract_code", "cu2701"},
                                                   {"business_price", "86030"},
                                                   {"business_total_amount", amount},
                                                   {"entrust_price", "86020"},
                                                   {"batch_no", "1"},
                                                   {"business_time", "93105"},
                                                   {"confirm_no", "C" + no},
                                                   {"frozen_fare", "21.51"}};
  const auto& names = grouptest::FillReportFields();
  auto values = grouptest::FillReportValues(no, account, amount, status);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (auto it = demo.find(names[i]); it != demo.end()) values[i] = it->second;
  return Answer(TBizFormat::Biz2, names, {values});
}

TEST_F(GuiTour, GroupOrders) {
  TSessionRecord session = grouptest::HostSession();
  TPluginHostContext context{};
  context.LastDate = 20261214;  // the demo's last bill date, as the host has it from fxsim
  grouptest::FakeHost host;
  host.responders[basketplug::FN_QUERY_AGENCY_GROUPS] = [](const Sent&) {
    return Reply{tour::DemoGroupsAnswer()};
  };
  grouptest::ScriptClientLogIns(host);
  host.responders[basketplug::FN_QUERY_AGENCY_ENTRUSTS] = [](const Sent&) {
    return Reply{
        Answer(TBizFormat::Biz2,
               {"batch_no", "group_no", "futu_base_type", "contract_code", "entrust_bs", "futures_direction",
                "futu_entrust_price", "entrust_amount", "business_amount", "cancel_amount", "position_str"},
               {{"1", "1", "1", "cu2701", "1", "1", "86020", "4", "0", "0", "1"},
                {"2", "0", "0", "SR705", "2", "2", "5661", "2", "0", "0", "2"},
                {"3", "1", "1", "T2703", "1", "1", "108.525", "4", "0", "0", "3"}})};
  };
  host.responders[basketplug::FN_QUERY_AGENCY_ENTRUST_DETAILS] = [](const Sent& s) {
    // Group 1 by base: 80002001 twice the base, 80002002 once; 80002001
    // closes part of the SR705 lots it brought from an earlier day.
    const Rows rows = FieldOf(s, "batch_no") == "1" ? Rows{{"1001", "80001234", "1", "0", "2", "1"},
                                                           {"1002", "80002001", "2", "0", "2", "1"},
                                                           {"1003", "80002002", "1", "0", "2", "1"}}
                                                    : Rows{{"1004", "80002001", "2", "0", "2", "2"}};
    return Reply{Answer(
        TBizFormat::Biz2,
        {"entrust_no", "fund_account", "entrust_amount", "business_amount", "entrust_status", "batch_no"},
        rows)};
  };

  // The contracts' steps: each batch's price shows the decimals of its step.
  const std::filesystem::path user = dir_ / platform::trimBlanks(SessionFundAccount(session));
  std::filesystem::create_directories(user);
  std::ofstream(user / "BailInfo.csv", std::ios::binary) << platform::utf8ToGbk(
      "F3,cu2701,沪铜2701,5,10.000,0.1,\r\nF1,SR705,白糖705,10,1.000,0.07,\r\n"
      "F4,T2703,十债2703,10000,0.005,0.03,\r\n");
  grouptest::WindowOnPanel shown(host, session, context, dir_);
  QWidget& panel = shown.panel;
  TfrmCombinEntrust& window = shown.window;
  ASSERT_TRUE(fxtest::waitUntil([&] { return window.ChecksDone(); }));

  // Fills of the first batch pushed: one client filled, one in part.
  auto fill = [&](const char* no, const char* account, const char* amount, const char* status) {
    const std::string body = DemoFill(no, account, amount, status);
    window.QueueAnswer(body.data(), static_cast<std::int32_t>(body.size()),
                       basketplug::FN_PUSH_BUSINESS_REPORT, 0);
  };
  fill("1001", "80001234", "1", "8");
  fill("1002", "80002001", "1", "7");
  auto& detail = *window.DetailGrid();
  ASSERT_TRUE(fxtest::waitUntil([&] { return detail.cell(detail.columnByName("RealAmount"), 2) == "1"; }));
  Save(panel, "28-03-orders-page.png");

  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter install(boxes);
  boxes.expect("确实要撤消该笔委托吗？", platform::ui::MsgResult::No);
  window.OrdersEntryHooks.askBeforeCancel = [] { return true; };
  window.BatchGrid()->setRow(1);
  window.OrdersPage()->AdvGridEntrustDblClickCell(1, 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "确实要撤消该笔委托吗？");
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
