// The price pages as the main window holds them: self-select lists, clicks,
// page changes and contract location, against a recording link.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "RecordingLink.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/core/FileIo.h"
#include "platform/ui/StringGrid.h"
#include "support/PricePanels.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

using fxtest::AddContract;

// Runs TPricePages on a fake main window, a temporary user folder and a link that records its
// calls. SetUp puts contracts into the lists before LoadExchangePages reads them; the tests then
// call the page's handlers or send real mouse and key events. Results are read from the grids,
// from the list files on disk and from the recorded link calls. Take empties that record, so a
// test calls it once before the step it wants to watch. Page changes matter to the link, because
// the codes in view decide what is subscribed.
class PricePagesTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    AddContract(main_.lists, "F2", "c2405", "玉米", 1);
    AddContract(main_.lists, "F2", "m2405", "豆粕", 1);
    AddContract(main_.lists, "F3", "sc2405", "原油", 0.1);
    AddContract(main_.lists, "F3", "ag2406", "白银", 1);
    TPricePages::TContext ctx = panels_.Context(main_);
    ctx.userDir = [this] { return dir_; };
    ctx.link = &link_;
    pages_ = std::make_unique<TPricePages>(std::move(ctx));
    host_.show();
    pages_->LoadExchangePages();
  }
  // pages_ reaches dir_ through its callback, so it is dropped before the base class tears down.
  void TearDown() override {
    pages_.reset();
    TempDirTest::TearDown();
  }
  std::vector<std::string> SelfLines() const {
    std::vector<std::string> lines;
    platform::readGbkLines(dir_ / "SelectPriceCode.ini", lines);
    return lines;
  }
  // Row 0 is the header, so a code's row is its list index + 1; a result of 0 means the code is
  // not on the page.
  int RowOf(int page, const char* code) const {
    return pages_->FPriceGrid.Codes[static_cast<std::size_t>(page)].IndexOf(code) + 1;
  }

  testing::FakeMainWindowServices main_;
  RecordingLink link_;
  fxtest::PricePanels panels_;
  QWidget& host_ = panels_.host;
  std::unique_ptr<TPricePages> pages_;
};

TEST_F(PricePagesTest, AddAndRemoveCompareTheWholeCode) {
  ASSERT_TRUE(platform::writeGbkLines(dir_ / "SelectPriceCode.ini", {"sc2405|原油|F3"}));
  pages_->LoadSelfSelectCodes(0);
  EXPECT_EQ(pages_->Grid(ppSelect).cell(0, 1), "sc2405");

  pages_->SetActivePage(ppDL);
  pages_->Grid(ppDL).setRow(RowOf(ppDL, "c2405"));
  // No quote has come in to fill the exchange column, so the test writes F2 itself; it becomes the
  // last field of the saved line.
  pages_->Grid(ppDL).setCell(pages_->Grid(ppDL).columnByName("ExchType"), RowOf(ppDL, "c2405"), "F2");
  pages_->NAddToSelectClick();
  // c2405 is also the tail of sc2405, so a search for part of a line would take it for already
  // listed.
  EXPECT_EQ(SelfLines(), (std::vector<std::string>{"sc2405|原油|F3", "c2405|玉米|F2"}))
      << "c2405 beside sc2405";
  pages_->NAddToSelectClick();
  EXPECT_EQ(SelfLines().size(), 2u) << "already listed: unchanged";

  pages_->NDeleteSelectClick();
  EXPECT_EQ(SelfLines().size(), 2u) << "removing works on the self-select page only";
  pages_->SetActivePage(ppSelect);
  pages_->Grid(ppSelect).setRow(2);
  ASSERT_EQ(pages_->Grid(ppSelect).cell(0, 2), "c2405");
  pages_->NDeleteSelectClick();
  EXPECT_EQ(SelfLines(), (std::vector<std::string>{"sc2405|原油|F3"})) << "the exact line goes";
  EXPECT_EQ(pages_->Grid(ppSelect).rowCount(), 2);
}

TEST_F(PricePagesTest, PageChangeSubscribesTheVisibleCodesAndPositions) {
  auto hold = std::make_unique<THoldsinfo>();
  platform::writeFixed(hold->contract_code, sizeof hold->contract_code, "ag2406");
  main_.lists.FHoldList.emplace_back("ag2406", std::move(hold));
  link_.Take();
  pages_->SetActivePage(ppSH);
  // The old subscription is cancelled first, then the codes in view are subscribed and a snapshot
  // is asked for; held contracts follow in a call of their own, so ag2406 is subscribed twice.
  EXPECT_EQ(link_.Take(),
            (std::vector<std::string>{"cancel " + std::to_string(ISSUE_QUOTE), "sub ag2406,sc2405",
                                      "snap ag2406,sc2405", "sub ag2406"}));
  pages_->AdvGridPrice_SelectTopLeftChanged(nullptr);
  EXPECT_EQ(link_.Take(), (std::vector<std::string>{"sub ag2406"})) << "unchanged rows: only positions again";
  pages_->Resubscribe();
  EXPECT_EQ(link_.Take(), (std::vector<std::string>{"cancel " + std::to_string(ISSUE_QUOTE),
                                                    "sub ag2406,sc2405", "snap ag2406,sc2405", "sub ag2406"}))
      << "after a reconnection everything is subscribed again";
}

TEST_F(PricePagesTest, RowClickFillsTheDepthFrameAndHeaderClickWidens) {
  pages_->SetActivePage(ppDL);
  StringGrid& grid = pages_->Grid(ppDL);
  const int row = RowOf(ppDL, "m2405");
  grid.setCell(grid.columnByName("BuyPrice1"), row, "3000");
  grid.setCell(grid.columnByName("PreSquarePrice"), row, "2990");
  pages_->AdvGridPrice_SelectClickCell(ppDL, row, 1);
  EXPECT_EQ(pages_->DepthFrameContract(), "m2405");
  EXPECT_EQ(pages_->FLevelPrice->CellText(1, TFrameLevelPrice::kBidRow1), "3000");
  EXPECT_EQ(pages_->FLevelPrice->CellText(1, TFrameLevelPrice::kPreSquareRow), "2990");

  const int nameCol = grid.columnByName("CodeName");
  // A width of 10 is too small for the name set next, so the click on the header, row 0, has to
  // widen the column.
  grid.setColWidth(nameCol, 10);
  grid.setCell(nameCol, row, "一个很长很长的合约名称");
  pages_->AdvGridPrice_SelectClickCell(ppDL, 0, nameCol);
  const int widened = grid.colWidth(nameCol);
  EXPECT_GT(widened, 60);
  grid.setCell(nameCol, row, "短");
  pages_->AdvGridPrice_SelectClickCell(ppDL, 0, nameCol);
  EXPECT_EQ(grid.colWidth(nameCol), widened) << "never narrowed";

  pages_->chkShowLevelPrice->setChecked(false);
  pages_->chkShowLevelPriceClick();
  EXPECT_FALSE(pages_->DepthFrameVisible());
}

// A typed letter in a price grid leaves the selected contract alone: a
// one-click key that follows trades the row the trader picked.
TEST_F(PricePagesTest, ATypedLetterKeepsTheSelectedContract) {
  pages_->SetActivePage(ppDL);
  StringGrid& grid = pages_->Grid(ppDL);
  const int row = RowOf(ppDL, "c2405");
  // Without m2405 on the page the letter M would have nothing to jump to and the test would prove
  // nothing.
  ASSERT_GT(RowOf(ppDL, "m2405"), 0);
  QTableView* view = grid.view();
  // The model counts data rows only, so the header rows are taken off the display position.
  const QModelIndex index =
      view->model()->index(grid.displayPosition(row) - grid.fixedRows(), grid.columnByName("Code"));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  ASSERT_EQ(grid.row(), row);
  // By default a Qt item view jumps to an entry that starts with the typed letter, which here
  // would be m2405.
  QTest::keyClick(view, Qt::Key_M);
  EXPECT_EQ(grid.row(), row);
}

TEST_F(PricePagesTest, MenuItemsFollowTheGridWithTheFocus) {
  host_.activateWindow();
  // Keyboard focus needs an active window, and the menu items go by the grid that has the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  // ppSelect comes first and last: the second visit shows that items hidden for the other pages
  // come back.
  struct Case {
    int page;
    bool deleteSelect, addToSelect, priceConfig;
  } cases[] = {{ppSelect, true, false, true},
               {ppZZ, false, true, false},
               {ppArbit, false, false, true},
               {ppDL, false, true, false},
               {ppSelect, true, false, true}};
  for (const Case& c : cases) {
    pages_->SetActivePage(c.page);
    QTableView* view = pages_->Grid(c.page).view();
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);  // the press gives the focus
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages_->pmPriceConfig->isVisible(); }, 2000)) << c.page;
    EXPECT_EQ(pages_->NDeleteSelect->isVisible(), c.deleteSelect) << c.page;
    EXPECT_EQ(pages_->NAddToSelect->isVisible(), c.addToSelect) << c.page;
    EXPECT_EQ(pages_->NPriceConfig->isVisible(), c.priceConfig) << c.page;
    // Closed here so that the wait in the next round sees the new popup and not this one.
    pages_->pmPriceConfig->hide();
  }
}

TEST_F(PricePagesTest, LocateContractPrefersTheSelfSelectPage) {
  ASSERT_TRUE(platform::writeGbkLines(dir_ / "SelectPriceCode.ini", {"m2405|豆粕|F2"}));
  pages_->LoadSelfSelectCodes(0);
  pages_->SetActivePage(ppSH);
  // m2405 is on the Dalian page too, but the self-select page wins; the look-up ignores case.
  pages_->LocateContractInPriceGrids("M2405");
  EXPECT_EQ(pages_->ActivePricePage(), ppSelect);
  EXPECT_EQ(pages_->Grid(ppSelect).row(), 1);

  pages_->LocateContractInPriceGrids("ag2406");
  EXPECT_EQ(pages_->ActivePricePage(), ppSH);
  EXPECT_EQ(pages_->Grid(ppSH).row(), RowOf(ppSH, "ag2406"));
  pages_->LocateContractInPriceGrids("unknown1");
  EXPECT_EQ(pages_->ActivePricePage(), ppSH);
}

TEST_F(PricePagesTest, CombinationListSplitsItsLegs) {
  // The second line has no kind before a blank; unlike ArbitLegCodes, the list loader still finds
  // its first leg.
  ASSERT_TRUE(platform::writeGbkLines(dir_ / "SelectArbiPriceCode.ini",
                                      {"SP m2405&c2405|F2", "m2405&y2405|F2", "SP ag2406&ag2412|F3"}));
  pages_->LoadSelfSelectCodes(1);
  const StringGrid& g = pages_->Grid(ppArbit);
  const auto cell = [&](const char* name, int row) { return g.cell(g.columnByName(name), row); };
  EXPECT_EQ(cell("FirstCode", 1), "m2405");
  EXPECT_EQ(cell("SecondCode", 1), "c2405");
  EXPECT_EQ(cell("FirstCode", 2), "m2405") << "no blank: the part before &";
  EXPECT_EQ(cell("ExchType", 3), "F3");
  EXPECT_EQ(cell("BuyPrice", 3), "-");
  link_.Take();
  pages_->SetActivePage(ppArbit);
  const auto calls = link_.Take();
  ASSERT_GE(calls.size(), 4u);
  // Legs are subscribed here, not the combinations themselves: row 1 gives m2405,c2405 and row 2
  // gives m2405,y2405, with the repeated m2405 left in.
  EXPECT_EQ(calls[1], "sub m2405,c2405,m2405,y2405");
}

}  // namespace
}  // namespace fxdesk
