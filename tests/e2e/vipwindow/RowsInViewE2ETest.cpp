// The price rows the trader sees get fxsim's quotes in both editions: every
// row of the active price page at least partly in view, also the one the
// grid's lower edge cuts, at the size the window first takes, after the
// window was resized, after a change of the layout, after the trader dragged
// the splitter under the price panel until the grid cuts a row, and after the
// program was left and started again with that panel.

#include <QElapsedTimer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <sstream>
#include <string>
#include <vector>

#include "EditionHands.h"
#include "platform/ui/AlignSplitter.h"
#include "vip/window/entry/uEntryPanel.h"

namespace viptest::editions {
namespace {

using platform::ui::StringGrid;

struct RowInView {
  std::string code;
  int row = 0;
  bool cut = false;  // the lower edge cuts it
};

template <class TEdition>
class RowsInViewE2E : public EditionE2E<TEdition> {
 protected:
  StringGrid& Prices() { return TEdition::PriceGrid(this->form(), fxdesk::ppZZ); }
  void ShowZhengzhou() {
    fxtest::ClickPage(TEdition::PricePages(this->form()), "郑州");
    StringGrid& grid = Prices();
    ASSERT_TRUE(fxtest::waitUntil([&] { return grid.rowCount() > 12 && !Code(grid, 1).empty(); }, 10000));
  }
  static std::string Code(const StringGrid& grid, int row) {
    return platform::trimBlanks(grid.cell(grid.columnByName("Code"), row));
  }
  // The rows the trader sees at least a part of, as the screen shows them.
  std::vector<RowInView> RowsInView() {
    StringGrid& grid = Prices();
    QTableView* view = grid.view();
    const int height = view->viewport()->height();
    const int first = view->rowAt(0);
    int last = view->rowAt(height - 1);
    if (last < 0) last = view->model()->rowCount() - 1;
    std::vector<RowInView> rows;
    for (int r = std::max(first, 0); r <= last; ++r)
      rows.push_back({Code(grid, r + 1), r + 1, view->rowViewportPosition(r) + view->rowHeight(r) > height});
    return rows;
  }
  // Each of them is subscribed and shows fxsim's last price.
  void ExpectQuotedInView(const std::string& when) {
    SCOPED_TRACE(when);
    const std::vector<RowInView> rows = RowsInView();
    ASSERT_FALSE(rows.empty());
    StringGrid& grid = Prices();
    const int lastCol = grid.columnByName("CurrentPrice");
    for (const RowInView& r : rows) {
      EXPECT_TRUE(this->sim_->WaitForSubscription(fxsim::kIssueQuote, r.code, std::chrono::seconds(5)))
          << r.code << " at row " << r.row << (r.cut ? " (cut)" : "") << " is not subscribed";
      // fxsim sends the row's quote again every 100 ms, as a live feed
      // does. Pushing on every wake of the wait would queue quotes faster
      // than a slow client shows them, and the row's own quote would wait
      // behind them longer than the wait lasts.
      QElapsedTimer sincePush;
      const bool quoted = fxtest::waitUntil(
          [&] {
            if (!sincePush.isValid() || sincePush.hasExpired(100)) {
              this->sim_->PushQuote(this->SimQuote(r.code.c_str()));
              sincePush.start();
            }
            const std::string shown = platform::trimBlanks(grid.cell(lastCol, r.row));
            return !shown.empty() && shown != "-";
          },
          5000);
      EXPECT_TRUE(quoted) << r.code << " at row " << r.row << (r.cut ? " (cut)" : "") << " shows no quote";
    }
  }
  // Whether the lower edge cuts the last row in view.
  bool LastRowCut() {
    const auto rows = RowsInView();
    return !rows.empty() && rows.back().cut;
  }
  QWidget* PricePanel() { return this->form().Panels().pnlPrice; }
  // The 2-pixel splitter under the price panel dragged with the mouse by
  // `by` pixels (down is positive).
  void DragSplitterBy(int by) {
    auto* splitter = this->form().template findChild<platform::ui::AlignSplitter*>(QStringLiteral("spl1"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(fxtest::waitUntil([&] { return splitter->isVisible(); }, 5000));
    const QPoint grip = splitter->rect().center();
    QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
    QTest::mouseMove(splitter, grip + QPoint(0, by));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(0, by));
  }
  std::string Geometry() {
    QTableView* view = Prices().view();
    std::ostringstream out;
    out << "viewport " << view->viewport()->height() << " px, rows of " << view->rowHeight(0) << " px";
    return out.str();
  }
};

using Editions = ::testing::Types<Desk, Vip>;
TYPED_TEST_SUITE(RowsInViewE2E, Editions);

TYPED_TEST(RowsInViewE2E, EveryPriceRowAtLeastPartlyInViewGetsQuotes) {
  this->LogInActive();
  this->ShowZhengzhou();
  this->ExpectQuotedInView("at the first size");

  // Narrower, the grid shows its scroll bar below the rows.
  this->form().resize(700, this->form().height());
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return this->Prices().view()->horizontalScrollBar()->isVisible(); }, 5000));
  this->ExpectQuotedInView("after the window was made narrower");

  // 横向排列 with 行情盘口: the depth frame lies beside the prices, whose
  // panel takes its height.
  if (!TypeParam::DepthBox(this->form())->isChecked()) fxtest::ClickBox(TypeParam::DepthBox(this->form()));
  fxtest::SetEntrySettings<typename TypeParam::EntryConfig>(
      this->modals_, this->form().Shell().MainMenu().Item("NEntrustConfig"), [](auto& d) {
        fxtest::ClickPage(d.pgc1, "下单顺序");
        fxtest::ClickBox(d.rbHorizontal);
      });
  ASSERT_TRUE(fxtest::waitUntil([&] { return TypeParam::HorizontalEntry(this->form()); }, 5000));
  this->ExpectQuotedInView("after 横向排列 with 行情盘口");

  // The trader drags the splitter under the price panel down until the
  // grid's lower edge cuts a row through its middle.
  QTableView* view = this->Prices().view();
  const int row = view->rowHeight(0), shown = view->viewport()->height();
  const int by = (shown / row + 1) * row + row / 2 - shown;
  const int priceHeight = this->PricePanel()->height() + by;
  ASSERT_NO_FATAL_FAILURE(this->DragSplitterBy(by));
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->PricePanel()->height() == priceHeight; }, 5000))
      << this->PricePanel()->height() << " instead of " << priceHeight;
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->LastRowCut(); }, 5000)) << this->Geometry();
  this->ExpectQuotedInView("after the splitter was dragged");

  // 退出系统 from the menu bar ends the program; it starts again with the
  // panel as the trader left it.
  ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
  this->form_.reset();
  this->LogInActive();
  this->ShowZhengzhou();
  EXPECT_EQ(this->PricePanel()->height(), priceHeight);
  ASSERT_TRUE(this->LastRowCut()) << this->Geometry();
  this->ExpectQuotedInView("after a restart");
}

}  // namespace
}  // namespace viptest::editions
