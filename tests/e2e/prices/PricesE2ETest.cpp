// The price pages against fxsim: after the log-in the self-select page shows
// moving prices, scrolling an exchange page changes what the push session
// subscribed, and a row click fills the depth frame.

#include <QTableView>

#include "PricesScenario.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/links/uPushNumbers.h"

namespace fxdesk {
namespace {

class PricesE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    fxsim::FxSimOptions options;
    options.quoteIntervalMs = 40;
    sim_ = std::make_unique<fxsim::FxSim>(fxtest::ScenarioWithDalianContracts(40), options);
  }
  // The self-select page chosen in an earlier session: m2601, cu2601 and
  // IF2601.
  void ChooseSelfSelectedEarlier() {
    LogInToMainWindow(true);
    if (HasFatalFailure()) return;
    ChooseSelfSelected(ppSelect, {{1, {"m2601"}}, {2, {"cu2601"}}, {3, {"IF2601"}}});
  }
  std::vector<std::string> Subscribed() const {
    std::vector<std::string> all;
    for (const auto& s : sim_->Sessions(fxsim::Link::Push))
      for (auto& c : sim_->Subscriptions(s.id, ISSUE_QUOTE)) all.push_back(c);
    return all;
  }
  bool IsSubscribed(const std::string& code) const {
    const auto all = Subscribed();
    return std::find(all.begin(), all.end(), code) != all.end();
  }
};

TEST_F(PricesE2E, MovingPricesScrollSubscriptionsAndDepth) {
  ChooseSelfSelectedEarlier();
  LogInAgain();
  TPricePages& pages = form_->PricePages();
  ASSERT_EQ(pages.ActivePricePage(), ppSelect);
  platform::ui::StringGrid& self = pages.Grid(ppSelect);
  const int last = self.columnByName("CurrentPrice");
  ASSERT_EQ(self.cell(0, 1), "m2601");

  // Moving prices on the first page.
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return self.cell(last, 1) != "-" && !self.cell(last, 1).empty(); }, 8000));
  const std::string first = self.cell(last, 1);
  EXPECT_TRUE(fxtest::waitUntil([&] { return self.cell(last, 1) != first; }, 8000)) << "the price moves";
  EXPECT_NE(self.cell(self.columnByName("BuyPrice1"), 3), "-") << "IF2601 quoted too";

  // An exchange page: its visible rows are subscribed; scrolling changes them.
  ClickTab(pages.pgcPrice, ppDL);
  platform::ui::StringGrid& dl = pages.Grid(ppDL);
  ASSERT_GT(dl.rowCount(), 30);
  // Row 3: the first row no position of the demo account holds.
  const std::string top = dl.cell(0, 3);
  ASSERT_TRUE(fxtest::waitUntil([&] { return IsSubscribed(top); }, 5000));
  const int visible = dl.visibleRowCount();
  ASSERT_GT(visible, 0);
  // The wheel turned down, as far as the page goes.
  fxtest::TurnWheel(dl, -dl.rowCount());
  ASSERT_GT(dl.topRow(), 3);
  const std::string lastRow = dl.cell(0, dl.topRow() + dl.visibleRowCount() - 1);
  EXPECT_TRUE(fxtest::waitUntil([&] { return IsSubscribed(lastRow) && !IsSubscribed(top); }, 5000))
      << "scrolled: " << lastRow << " in, " << top
      << " out; subscribed: " << ::testing::PrintToString(Subscribed());

  // A row click fills the depth frame, and pushed quotes follow.
  const int row = dl.topRow();
  QTableView* view = dl.view();
  const QRect rect = view->visualRect(view->model()->index(dl.displayPosition(row) - 1, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(pages.DepthFrameContract(), dl.cell(0, row));
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return pages.FLevelPrice->CellText(1, 0) != "-" && pages.FLevelPrice->CellText(1, 9) != "-"; },
      5000))
      << "all five levels from the pushed quotes";
}

// While the system messages wait for the trader, the contract list has not
// come yet: the prices still read as prices, the average too.
TEST_F(PricesE2E, PricesReadWellBeforeTheContractListArrives) {
  ChooseSelfSelectedEarlier();
  std::vector<std::string> averages;
  onSysMsgShown = [&](QWidget&) {
    if (!averages.empty()) return;
    platform::ui::StringGrid& self = form_->PricePages().Grid(ppSelect);
    const int avg = self.columnByName("AvgPrice");
    fxtest::waitUntil(
        [&] {
          for (int r = 1; r <= 3; ++r)
            if (self.cell(avg, r).empty() || self.cell(avg, r) == "-") return false;
          return true;
        },
        5000);
    for (int r = 1; r <= 3; ++r) averages.push_back(self.cell(avg, r));
  };
  LogInAgain();
  ASSERT_EQ(averages.size(), 3u) << "no system message window";
  for (const std::string& a : averages) {
    const auto point = a.find('.');
    EXPECT_TRUE(point == std::string::npos || a.size() - point - 1 <= 4) << a;
  }
}

}  // namespace
}  // namespace fxdesk
