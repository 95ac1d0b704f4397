// The tour's stop at the group window's orders page: three group orders as
// batches, the per-client orders of the first one after fills, and the
// question before a batch cancel.

#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "e2e/mainwindow/TourFixture.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, GroupOrders) {
  OpenGroupWindow();
  ASSERT_TRUE(ChecksDone());
  // Group 1 buys cu2701 and the ten-year bond by base; 80002001 alone sells
  // two of the SR705 lots it brought from an earlier day.
  ASSERT_NO_FATAL_FAILURE(SendGroupOrder("cu2701", "86020", "2", 2));
  std::map<std::string, std::int32_t> copper;
  for (const auto& o : Book()) copper[o.account] = o.no;
  ChooseEntryMode("按个人");
  ChooseInEntry("cbbGroupList", "80002001");
  ChooseInEntry("cbbEntrustBS", "2");
  ChooseInEntry("cbbEntrustKP", "2");
  ASSERT_NO_FATAL_FAILURE(SendGroupOrder("SR705", "5661", "2", 3));
  ChooseEntryMode("按小组");
  ChooseInEntry("cbbGroupList", "1");
  ChooseInEntry("cbbEntrustBS", "1");
  ChooseInEntry("cbbEntrustKP", "1");
  ASSERT_NO_FATAL_FAILURE(SendGroupOrder("T2703", "108.525", "2", 5));

  // The exchange fills the copper: 80002001's whole, 80002002's in part.
  ASSERT_EQ(copper.size(), 2u);
  EXPECT_GT(fxsim::FillSimOrder(*sim_, copper["80002001"], 4), 0);
  EXPECT_GT(fxsim::FillSimOrder(*sim_, copper["80002002"], 1), 0);
  ShowPage("tsEntrust");
  platform::ui::StringGrid& batches = Grid("AdvGridEntrust");
  int copperRow = -1;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        copperRow = -1;
        for (int r = 1; r < batches.rowCount(); ++r)
          if (Cell(batches, "EntrustCode", r) == "cu2701") copperRow = r;
        return batches.rowCount() == 4 && copperRow > 0;
      },
      5000));
  ClickCell(batches, copperRow, batches.columnByName("BatchNo"));
  platform::ui::StringGrid& detail = Grid("AdvGridEntrustDetail");
  const auto filled = [&] {
    std::set<std::string> out;
    for (int r = 1; r < detail.rowCount(); ++r)
      out.insert(Cell(detail, "FundAccount", r) + ":" + Cell(detail, "RealAmount", r));
    return out;
  };
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return filled() == std::set<std::string>{"80002001:4", "80002002:1"};
      },
      5000))
      << ::testing::PrintToString(filled());
  SaveWindow("28-03-orders-page.png");

  // A double click on the batch asks before the cancel; 否 keeps the orders.
  expectedBoxes_.push_back({"确实要撤消该笔委托吗？", QMessageBox::No});
  DoubleClickCell(batches, copperRow, batches.columnByName("BatchNo"));
  ASSERT_TRUE(fxtest::waitUntil([&] { return expectedBoxes_.empty(); }, 5000));
  EXPECT_EQ(questions_, std::vector<std::string>{"确实要撤消该笔委托吗？"});
  EXPECT_TRUE(sim_->Requests(FN_WITHDRAW_ENTRUST).empty());
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
