// What both editions' trade grids share, run over each edition's own data:
// the column sets, the lock-position table, the pre-order table and the
// fills' times.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "TablesFixture.h"
#include "mainwindow/tables/uListWalk.h"
#include "platform/core/TextCodec.h"
#include "support/TempDir.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uReportRecords.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/tables/uRCCommnGrid.h"
#include "vip/window/tables/uTradeTableColumns.h"

namespace tables_test {
namespace {

using platform::ui::ColumnSpec;

struct Edition {
  const char* name;
  std::vector<ColumnSpec> (*columns)(std::string_view grid);
  std::vector<const char*> grids;
};

const Edition kEditions[] = {
    {"fxdesk",
     &fxdesk::TradeGridColumns,
     {"AdvGridEntrust", "AdvGridQueryEntrust", "AdvGridQueryBusin", "AdvGridQueryBusinF", "AdvGridQueryHold",
      "AdvGridQueryHoldF", "AdvGridQueryCurrent", "AdvGridBankReq", "AdvGridPreEntrust",
      "AdvGridQueryHisEntrust", "AdvGridQueryHisBusin", "AdvGridPreService", "AdvGrid_LockHold"}},
    {"vip",
     &vip::TradeGridColumns,
     {"AdvGridEntrust", "AdvGridQueryEntrust", "AdvGridQueryBusin", "AdvGridEntrustBusin", "AdvGridQueryHold",
      "AdvGridQueryCurrent", "AdvGridBankReq", "AdvGridPreEntrust", "AdvGridQueryHisEntrust",
      "AdvGridQueryHisBusin", "AdvGridPreService", "AdvGrid_LockHold"}}};

// A filler finds a column by its tag and code finds it by its name: a set
// derived from another must not hold either twice.
TEST(EditionColumns, EveryGridHasItsColumnsWithUniqueTagsAndNames) {
  for (const Edition& e : kEditions)
    for (const char* grid : e.grids) {
      SCOPED_TRACE(std::string(e.name) + " " + grid);
      const auto columns = e.columns(grid);
      ASSERT_FALSE(columns.empty());
      std::set<int> tags;
      std::set<std::string> names;
      for (const ColumnSpec& c : columns) {
        EXPECT_TRUE(tags.insert(c.tag).second) << "tag " << c.tag;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
      }
    }
  for (const Edition& e : kEditions) EXPECT_TRUE(e.columns("AdvGridUnknown").empty()) << e.name;
}

// A changed column keeps its place and takes every property of the change.
TEST(EditionColumns, DerivedSetsChangeColumnsInPlace) {
  struct Case {
    const char* grid;
    int position;
    const char* name;
    int width;
    bool editable;
  } cases[] = {{"AdvGridQueryHisEntrust", 0, "EntrustDate", 70, false},
               {"AdvGridQueryHisEntrust", 19, "FutuAccount", 64, false},
               {"AdvGridEntrustBusin", 8, "FareFee", 0, false},
               {"AdvGridQueryBusin", 8, "FareFee", 70, false},
               {"AdvGridPreEntrust", 0, "Selected", 30, true},
               {"AdvGridPreEntrust", 9, "FutuAccount", 80, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + c.name);
    const auto columns = vip::TradeGridColumns(c.grid);
    ASSERT_GT(columns.size(), static_cast<std::size_t>(c.position));
    const ColumnSpec& col = columns[static_cast<std::size_t>(c.position)];
    EXPECT_EQ(col.name, c.name);
    EXPECT_EQ(col.width, c.width);
    EXPECT_EQ(col.editable, c.editable);
  }
  EXPECT_TRUE(vip::TradeGridColumns("AdvGridPreEntrust")[0].checkBox);
}

std::unique_ptr<StringGrid> EditionGrid(const Edition& e, const char* name) {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(QString::fromLatin1(name));
  grid->setColumns(e.columns(name));
  return grid;
}

// ---------------------------------------------------------- lock positions

// The editions differ in the field of today's openings and in how an answer
// without hedge types shows its quantities.
struct LockEdition {
  const Edition& edition;
  const char* todayField;
  const char* unhedgedFive;
  std::function<void(StringGrid&, TBizUnpacker&)> fill;
};

TEST(EditionLockPositions, OneRowAHedgeTypeAndTodaysOpeningsKeptHidden) {
  const LockEdition editions[] = {
      {kEditions[0], "today_enable_amount", "5",
       [](StringGrid& g, TBizUnpacker& u) {
         fxdesk::TRCCommnGrid(nullptr).FillGridByFunction(g, u, 150300);
       }},
      {kEditions[1], "today_open_amount", "         5", [](StringGrid& g, TBizUnpacker& u) {
         vip::TRCCommnGrid(nullptr).FillGridByFunction(g, u, vip::kFillLockHold);
       }}};
  for (const LockEdition& e : editions) {
    SCOPED_TRACE(e.edition.name);
    auto grid = EditionGrid(e.edition, "AdvGrid_LockHold");
    const auto cell = [&](int tag, int row) { return grid->cell(grid->columnByTag(tag), row); };
    // Speculation first; hedging and a type that is neither go to row 2,
    // where the unknown type leaves the hedge text as it was.
    Answer hedged(
        {{"contract_code"}, {"entrust_bs"}, {"enable_amount", 'I'}, {e.todayField, 'I'}, {"hedge_type"}},
        {{"cu2501", "1", 5, 2, "0"}, {"cu2501", "2", 4, 4, "1"}, {"cu2501", "2", 3, 1, "7"}});
    e.fill(*grid, hedged.Open());
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(cell(1, 1), "5");
    EXPECT_EQ(cell(3, 1), "投机");
    EXPECT_EQ(cell(2, 2), "3") << "a later row of the same side overwrites";
    EXPECT_EQ(cell(5, 2), "1");
    EXPECT_EQ(cell(3, 2), "套保");
    EXPECT_EQ(grid->colWidth(grid->columnByTag(4)), 0);
    EXPECT_EQ(grid->colWidth(grid->columnByTag(5)), 0);

    auto plain = EditionGrid(e.edition, "AdvGrid_LockHold");
    Answer unhedged({{"contract_code"}, {"entrust_bs"}, {"enable_amount", 'I'}, {e.todayField, 'I'}},
                    {{"cu2501", "1", 5, 2}});
    e.fill(*plain, unhedged.Open());
    ASSERT_EQ(plain->rowCount(), 2);
    EXPECT_EQ(plain->cell(plain->columnByTag(1), 1), e.unhedgedFive);
    EXPECT_EQ(plain->cell(plain->columnByTag(3), 1), "投机");
    EXPECT_GT(plain->colWidth(plain->columnByTag(4)), 0);
  }
}

// ---------------------------------------------------------------- fill times

// The fills page and the history window's fills show a fill's time as a
// clock time, in both editions; a time of 0 shows nothing.
TEST(EditionFillTimes, FillsShowClockTimes) {
  struct Case {
    const Edition& edition;
    const char* grid;
    std::function<void(StringGrid&, TBizUnpacker&)> fill;
  };
  const Case cases[] = {
      {kEditions[0], "AdvGridQueryBusin",
       [](StringGrid& g, TBizUnpacker& u) {
         fxdesk::TRCCommnGrid(nullptr).FillGridByFunction(g, u, 634104);
       }},
      {kEditions[0], "AdvGridQueryHisBusin",
       [](StringGrid& g, TBizUnpacker& u) { fxdesk::TRCCommnGrid(nullptr).FillGridByFunction(g, u, 1507); }},
      {kEditions[1], "AdvGridQueryBusin",
       [](StringGrid& g, TBizUnpacker& u) {
         vip::TRCCommnGrid(nullptr).FillGridByFunction(g, u, vip::kFillBusiness);
       }},
      {kEditions[1], "AdvGridQueryHisBusin", [](StringGrid& g, TBizUnpacker& u) {
         vip::TRCCommnGrid(nullptr).FillGridByFunction(g, u, vip::kFillHisBusiness);
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    SimTable table({{"futu_business_no"},
                    {"init_date"},
                    {"entrust_no"},
                    {"contract_code"},
                    {"entrust_bs"},
                    {"futures_direction"},
                    {"futu_business_price", 'F'},
                    {"open_drop_price", 'F'},
                    {"business_amount", 'F'},
                    {"business_time"},
                    {"frozen_fare", 'F'},
                    {"hedge_type"},
                    {"futures_account"},
                    {"position_str"},
                    {"futu_position_str"}});
    for (const char* time : {"93005", "143005", "0"})
      table.AddRow(
          {"B", "20261214", "1", "cu2501", "1", "1", 70000.0, 70000.0, 1.0, time, 1.5, "0", "T01", "P", "P"});
    Answer fills(std::move(table));
    c.fill(*grid, fills.Open());
    EXPECT_EQ(Column(*grid, "RealTime"), (std::vector<std::string>{"09:30:05", "14:30:05", ""}));
  }
}

// ---------------------------------------------------------------- order rows

// Orders of the numbers given, in that order, with every field the order
// grids of both editions read; order n at position "P<n>" (padded by pad).
Answer OrdersNumbered(const std::vector<int>& numbers, const std::string& pad = "") {
  SimTable table({{"entrust_no"},
                  {"entrust_time"},
                  {"entrust_status"},
                  {"contract_code"},
                  {"entrust_bs"},
                  {"futures_direction"},
                  {"futu_entrust_price", 'F'},
                  {"entrust_amount", 'F'},
                  {"business_amount", 'F'},
                  {"business_balance", 'F'},
                  {"amount_per_hand", 'F'},
                  {"hold_balance", 'F'},
                  {"hedge_type"},
                  {"futu_entrust_prop"},
                  {"futures_account"},
                  {"position_str"}});
  for (int n : numbers)
    table.AddRow({std::to_string(n), "93005", "2", "cu2501", "1", "1", 70000.0, 1.0, 0.0, 0.0, 5.0, 0.0, "0",
                  "0", "T01", pad + "P" + std::to_string(n) + pad});
  return Answer(std::move(table));
}

// The order grids of both editions, each with its edition's filler and the
// position its pages end at.
struct OrderGrid {
  const Edition& edition;
  const char* grid;
  std::function<void(StringGrid&, TBizUnpacker&)> fill;
  std::function<std::string(TBizUnpacker&)> pageEnd;
};

const std::vector<OrderGrid>& OrderGrids() {
  static const std::vector<OrderGrid> grids = {
      {kEditions[0], "AdvGridEntrust",
       [](StringGrid& g, TBizUnpacker& u) { fxdesk::TRCCommnGrid(nullptr).FillGridByFunction(g, u, 634103); },
       [](TBizUnpacker& u) { return fxdesk::TRCCommnGrid::OrdersPageEnd(u, 634103); }},
      {kEditions[0], "AdvGridQueryEntrust",
       [](StringGrid& g, TBizUnpacker& u) { fxdesk::TRCCommnGrid(nullptr).FillGridByFunction(g, u, 0); },
       [](TBizUnpacker& u) { return fxdesk::TRCCommnGrid::OrdersPageEnd(u, 0); }},
      {kEditions[1], "AdvGridEntrust",
       [](StringGrid& g, TBizUnpacker& u) {
         vip::TRCCommnGrid(nullptr).FillGridByFunction(g, u, vip::kFillPendingEntrusts);
       },
       [](TBizUnpacker& u) { return vip::TRCCommnGrid::OrdersPageEnd(u, vip::kFillPendingEntrusts); }},
      {kEditions[1], "AdvGridQueryEntrust",
       [](StringGrid& g, TBizUnpacker& u) {
         vip::TRCCommnGrid(nullptr).FillGridByFunction(g, u, vip::kFillEntrusts);
       },
       [](TBizUnpacker& u) { return vip::TRCCommnGrid::OrdersPageEnd(u, vip::kFillEntrusts); }}};
  return grids;
}

// The next page asked as the trader's Down or Page Down on the last row asks
// it (walk) or as a click on that row does.
void AskNextPage(StringGrid& grid, fxdesk::TPageWalk walk = fxdesk::TPageWalk::WalkOn) {
  ASSERT_TRUE(fxdesk::RequestGridPage(
      grid, [] { return true; }, [](const std::string&) { return true; }, walk));
}

// A page of orders, answered as the back end answers it.
void AnswerPage(const OrderGrid& g, StringGrid& grid, const std::vector<int>& numbers) {
  Answer page = OrdersNumbered(numbers);
  g.fill(grid, page.Open());
}

std::string SelectedOrder(const StringGrid& grid) { return Cell(grid, "EntrustNo", grid.row()); }

// A new order's row goes on top; the orders asked again list the same way,
// the newest on top, whatever order the back end answers in. So the rows
// keep their places across a refresh and a click finds the order it was
// aimed at. A following page joins the list in that order, whatever orders
// it holds: one order from top to bottom, never blocks of pages.
TEST(EditionOrderRows, OrdersAreListedNewestFirstAfterAQueryAsANewRowIs) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    AnswerPage(c, *grid, {8, 9, 10, 11});
    EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"11", "10", "9", "8"}));
    // A following page of later orders (a back end paging from its oldest
    // orders) goes above.
    fxdesk::SetGridTag(*grid, 10);
    AnswerPage(c, *grid, {12, 13});
    EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"13", "12", "11", "10", "9", "8"}));
    // A page of older orders goes below; one of orders in between, between.
    fxdesk::SetGridTag(*grid, 10);
    AnswerPage(c, *grid, {5, 7, 6});
    fxdesk::SetGridTag(*grid, 10);
    AnswerPage(c, *grid, {14, 4});
    EXPECT_EQ(Column(*grid, "EntrustNo"),
              (std::vector<std::string>{"14", "13", "12", "11", "10", "9", "8", "7", "6", "5", "4"}));
    // An answer already newest first stays so.
    AnswerPage(c, *grid, {3, 2, 1});
    EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"3", "2", "1"}));
  }
}

// Twelve orders at a back end that answers in pages of five, from its oldest
// orders or from its newest, with the list walked down by the trader (a list
// whose refill ended before its last page). Down on the last row loads the
// next page: the list stays one list, newest first, and the selection moves
// on to the row below the one Down was pressed on when the page put one
// there (older orders); a page of newer orders goes above, and it stays.
TEST(EditionOrderPages, APageDownLoadsJoinsOneListNewestFirst) {
  struct Paging {
    const char* name;
    std::vector<std::vector<int>> pages;
    std::vector<std::string> selected;  // after each following page
  };
  const Paging pagings[] = {{"oldest first", {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12}}, {"1", "1"}},
                            {"newest first", {{12, 11, 10, 9, 8}, {7, 6, 5, 4, 3}, {2, 1}}, {"7", "2"}}};
  const std::vector<std::string> listed = {"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
  for (const OrderGrid& c : OrderGrids())
    for (const Paging& p : pagings) {
      SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid + " " + p.name);
      auto grid = EditionGrid(c.edition, c.grid);
      AnswerPage(c, *grid, p.pages[0]);
      for (std::size_t page = 1; page < p.pages.size(); ++page) {
        grid->setRow(grid->rowCount() - 1);
        AskNextPage(*grid);
        AnswerPage(c, *grid, p.pages[page]);
        EXPECT_EQ(SelectedOrder(*grid), p.selected[page - 1]) << "page " << page;
      }
      EXPECT_EQ(Column(*grid, "EntrustNo"), listed);
    }
}

// The order the trader picked stays picked, wherever its row goes: when the
// orders are asked again and a new one came first, when a page comes that
// the trader did not walk into (moved up meanwhile, clicked the last row, or
// sorted the view), and when a page holds an order listed on top already.
// An order that is gone leaves no order highlighted, not the one that took
// its row, and none is until the trader picks one.
TEST(EditionOrderPages, TheSelectionStaysOnTheOrderThroughEveryRefill) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    AnswerPage(c, *grid, {1, 2, 3, 4});
    grid->setRow(3);
    ASSERT_EQ(SelectedOrder(*grid), "2");
    // Asked again: two new orders on top, one gone.
    AnswerPage(c, *grid, {6, 5, 4, 2, 1});
    EXPECT_EQ(grid->row(), 4);
    EXPECT_EQ(SelectedOrder(*grid), "2");
    // The trader's order is gone: no order is highlighted, and none comes
    // back by itself.
    AnswerPage(c, *grid, {6, 5, 4, 1});
    EXPECT_FALSE(grid->hasSelectedRow());
    EXPECT_EQ(grid->row(), 0);
    AnswerPage(c, *grid, {7, 6, 5, 4, 2, 1});
    EXPECT_FALSE(grid->hasSelectedRow());
    AnswerPage(c, *grid, {6, 5, 4, 1});

    // Down asked the next page, then the trader went up before it came.
    grid->setRow(grid->rowCount() - 1);
    AskNextPage(*grid);
    grid->setRow(2);
    ASSERT_EQ(SelectedOrder(*grid), "5");
    AnswerPage(c, *grid, {20});
    EXPECT_EQ(SelectedOrder(*grid), "5");
    // A click on the last row asked it.
    grid->setRow(grid->rowCount() - 1);
    ASSERT_EQ(SelectedOrder(*grid), "1");
    AskNextPage(*grid, fxdesk::TPageWalk::Stay);
    AnswerPage(c, *grid, {21});
    EXPECT_EQ(SelectedOrder(*grid), "1");
    // The trader sorted the view: the page's rows go where the sort puts
    // them, the selection stays on its order.
    grid->sortByColumn(grid->columnByName("EntrustNo"), true);
    grid->setRow(fxdesk::FindRow(*grid, "EntrustNo", "6"));
    AskNextPage(*grid);
    AnswerPage(c, *grid, {22});
    EXPECT_EQ(SelectedOrder(*grid), "6");
    grid->clearSort();

    // A new order on top moves the rows down, not the selection.
    const int keyTag = grid->columnTag(grid->columnByName("EntrustNo"));
    ASSERT_TRUE(
        fxdesk::AddTopRowUnlessListed(*grid, "EntrustNo", "30", {{keyTag, std::string("30")}}, false));
    EXPECT_EQ(SelectedOrder(*grid), "6");
    // That order comes again in a page: it stays listed once.
    grid->setRow(grid->rowCount() - 1);
    AskNextPage(*grid);
    AnswerPage(c, *grid, {31, 30});
    EXPECT_EQ(Column(*grid, "EntrustNo"),
              (std::vector<std::string>{"31", "30", "22", "21", "20", "6", "5", "4", "1"}));
    EXPECT_EQ(SelectedOrder(*grid), "1");
  }
}

// ---------------------------------------------------------------- order walk

// A refill of an order list as the programs run it (TListWalk): the first
// page asked, the next one asked ahead from the position a page ends at
// before that page is written where the walk says, or after it from the
// position the walk gives, until neither gives one. The positions asked
// after the first page are kept in asked, those asked ahead in ahead.
struct Walk {
  Walk(const OrderGrid& filler, StringGrid& list) : c(filler), grid(list) {}
  const OrderGrid& c;
  StringGrid& grid;
  std::uint32_t now = 0;
  fxdesk::TListWalk walk{[this] { return now; }, "EntrustNo"};
  std::vector<std::string> asked, ahead;
  // Runs between the page asked ahead and the page written (a link lost).
  std::function<void()> beforeWrite;

  // One answer to the page on its way; the next position, if any.
  std::optional<std::string> Answer(const std::vector<int>& numbers, StringGrid* shown) {
    tables_test::Answer page = OrdersNumbered(numbers);
    TBizUnpacker& u = page.Open();
    const int rows = static_cast<int>(numbers.size());
    auto next = walk.AskAhead(shown, rows, c.pageEnd(u));
    if (next) ahead.push_back(*next);
    if (beforeWrite) beforeWrite();
    if (shown != nullptr) c.fill(walk.Target(*shown), u);
    const auto after = walk.Answered(shown, rows);
    EXPECT_FALSE(next && after) << "a page asked twice";
    if (after) next = after;
    if (next) asked.push_back(*next);
    return next;
  }
  // A whole refill: started, every page answered in turn.
  void Refill(const std::vector<std::vector<int>>& pages) {
    ASSERT_TRUE(walk.Start(&grid));
    asked.clear();
    ahead.clear();
    for (std::size_t n = 0; n < pages.size(); ++n) {
      const auto next = Answer(pages[n], &grid);
      ASSERT_EQ(next.has_value(), n + 1 < pages.size()) << "page " << n;
    }
  }
};

// The numbers in pages of kPageRows, in the order given.
std::vector<std::vector<int>> Chunk(const std::vector<int>& numbers) {
  std::vector<std::vector<int>> pages;
  for (int n : numbers) {
    if (pages.empty() || pages.back().size() == static_cast<std::size_t>(fxdesk::TListWalk::kPageRows))
      pages.emplace_back();
    pages.back().push_back(n);
  }
  return pages;
}

// The numbers from first to last, but those left out.
std::vector<int> Range(int first, int last, const std::vector<int>& leftOut = {}) {
  std::vector<int> out;
  for (int n = first;; n += first <= last ? 1 : -1) {
    if (std::find(leftOut.begin(), leftOut.end(), n) == leftOut.end()) out.push_back(n);
    if (n == last) break;
  }
  return out;
}

std::vector<std::vector<int>> Pages(int first, int last) { return Chunk(Range(first, last)); }

std::vector<std::string> Numbers(int newest, int oldest) {
  std::vector<std::string> out;
  for (int n = newest; n >= oldest; --n) out.push_back(std::to_string(n));
  return out;
}

// A refill asks every page, from the first on, each from the position the
// last one ended at, until a page comes back short, and then shows one list,
// newest first, whichever way the back end pages. Until then the list shows
// what it showed; the trader's column order is kept.
TEST(EditionOrderWalk, ARefillAsksEveryPageAndShowsOneListNewestFirst) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> pages;
    std::vector<std::string> asked;
    std::vector<std::string> listed;
  };
  const Case cases[] = {{"oldest first", Pages(1, 120), {"P50", "P100"}, Numbers(120, 1)},
                        {"newest first", Pages(120, 1), {"P71", "P21"}, Numbers(120, 1)},
                        {"full pages, then an empty one",
                         {Pages(1, 100)[0], Pages(1, 100)[1], {}},
                         {"P50", "P100"},
                         Numbers(100, 1)},
                        {"one short page", {{3, 1, 2}}, {}, {"3", "2", "1"}},
                        {"no orders", {{}}, {}, {""}}};
  for (const OrderGrid& c : OrderGrids())
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid + " " + k.name);
      auto grid = EditionGrid(c.edition, c.grid);
      AnswerPage(c, *grid, {7, 8});
      grid->moveColumn(grid->columnByName("EntrustNo"), 4);
      Walk w{c, *grid};
      ASSERT_TRUE(w.walk.Start(grid.get()));
      for (std::size_t n = 0; n < k.pages.size(); ++n) {
        w.Answer(k.pages[n], grid.get());
        if (n + 1 < k.pages.size()) {
          EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"8", "7"}));
        }
      }
      EXPECT_FALSE(w.walk.Waiting());
      EXPECT_EQ(w.asked, k.asked);
      EXPECT_EQ(w.ahead, k.asked) << "each asked before its page before it was written";
      EXPECT_EQ(Column(*grid, "EntrustNo"), k.listed);
      EXPECT_EQ(Cell(*grid, "ContractCode", 1), k.listed[0].empty() ? "" : "cu2501");
      EXPECT_EQ(fxdesk::GridHint(*grid), "") << "the list is whole: Down asks no page";
    }
}

// The next page of a walk is asked as soon as a page is in, before that
// page is written, from the position the page ends at as its fill leaves it;
// never for a page that came while another list shows, a page whose
// position does not move on, or once the walk was given up.
TEST(EditionOrderWalk, TheNextPageIsAskedBeforeAPageIsWritten) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    for (const std::string pad : {"", "  "})
      for (const std::vector<int>& numbers : {std::vector<int>{3, 9, 4}, std::vector<int>{}}) {
        SCOPED_TRACE("pad '" + pad + "', " + std::to_string(numbers.size()) + " orders");
        auto grid = EditionGrid(c.edition, c.grid);
        Answer page = OrdersNumbered(numbers, pad);
        TBizUnpacker& u = page.Open();
        const std::string end = c.pageEnd(u);
        c.fill(*grid, u);
        EXPECT_EQ(end, fxdesk::GridHint(*grid));
        EXPECT_EQ(Column(*grid, "EntrustNo").size(), std::max<std::size_t>(numbers.size(), 1));
      }

    auto grid = EditionGrid(c.edition, c.grid);
    auto other = EditionGrid(c.edition, c.grid);
    Walk w{c, *grid};
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 60)));
    ASSERT_TRUE(w.walk.Start(grid.get()));
    w.ahead.clear();
    EXPECT_FALSE(w.Answer(Pages(1, 120)[0], other.get())) << "another list shows";
    EXPECT_TRUE(w.ahead.empty());
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(60, 1));

    ASSERT_TRUE(w.walk.Start(grid.get()));
    EXPECT_EQ(w.Answer(Pages(1, 120)[0], grid.get()), "P50");
    EXPECT_FALSE(w.Answer(Range(99, 50), grid.get())) << "ends where the page before ended";
    EXPECT_EQ(w.ahead, (std::vector<std::string>{"P50"}));
    EXPECT_FALSE(w.walk.Waiting());
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(99, 1));

    // The link goes down between the page asked ahead and the page written.
    ASSERT_TRUE(w.walk.Start(grid.get()));
    w.ahead.clear();
    w.beforeWrite = [&w] { w.walk.LinkLost(); };
    EXPECT_EQ(w.Answer(Pages(1, 120)[0], grid.get()), "P50");
    w.beforeWrite = nullptr;
    EXPECT_FALSE(w.walk.Waiting());
    EXPECT_FALSE(w.Answer(Pages(1, 120)[1], grid.get())) << "the page asked ahead, come after all";
    EXPECT_EQ(w.ahead, (std::vector<std::string>{"P50"}));
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(99, 1));
    w.walk.LinkBack();
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 120)));
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(120, 1));
  }
}

// The trader's highlighted order stays highlighted through every refill,
// wherever its row goes; when it has left the list no order is highlighted
// until the trader picks one.
TEST(EditionOrderWalk, TheHighlightStaysOnItsOrderOrOnNone) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    Walk w{c, *grid};
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 125)));
    grid->setRow(fxdesk::FindRow(*grid, "EntrustNo", "94"));
    // Six new orders, one old one gone.
    ASSERT_NO_FATAL_FAILURE(w.Refill(Chunk(Range(1, 131, {4}))));
    EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "131");
    EXPECT_EQ(SelectedOrder(*grid), "94");
    EXPECT_EQ(grid->row(), 132 - 94);
    // The order itself has gone.
    ASSERT_NO_FATAL_FAILURE(w.Refill(Chunk(Range(1, 131, {4, 94}))));
    EXPECT_EQ(fxdesk::FindRow(*grid, "EntrustNo", "94"), -1);
    EXPECT_FALSE(grid->hasSelectedRow());
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 131)));
    EXPECT_FALSE(grid->hasSelectedRow());
  }
}

// One page of a walk is on its way at a time: a refill asked meanwhile runs
// once the walk on its way has shown its list (those asked meanwhile make
// one), a page that never comes is given up, and an answer that failed, or
// came while another list shows, leaves the list as it was.
TEST(EditionOrderWalk, AnswersNeverCrossAndAFailedWalkLeavesTheList) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    auto other = EditionGrid(c.edition, c.grid);
    Walk w{c, *grid};
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 60)));

    ASSERT_TRUE(w.walk.Start(grid.get()));
    EXPECT_FALSE(w.walk.Start(grid.get())) << "after the walk on its way";
    EXPECT_FALSE(w.walk.Start(grid.get()));
    EXPECT_EQ(w.Answer(Pages(1, 70)[0], grid.get()), "P50");
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(60, 1));
    EXPECT_EQ(w.Answer(Pages(1, 70)[1], grid.get()), std::string()) << "then the first page again";
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(70, 1));
    EXPECT_EQ(w.Answer(Pages(1, 71)[0], grid.get()), "P50");
    EXPECT_FALSE(w.Answer(Pages(1, 71)[1], grid.get())) << "one walk for both";
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(71, 1));

    // Failed, or written while another list of orders shows.
    for (StringGrid* shown : {static_cast<StringGrid*>(nullptr), other.get()}) {
      ASSERT_TRUE(w.walk.Start(grid.get()));
      EXPECT_EQ(w.Answer(Pages(1, 90)[0], grid.get()), "P50");
      EXPECT_FALSE(w.Answer(Pages(1, 90)[1], shown));
      EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(71, 1));
      EXPECT_EQ(Column(*other, "EntrustNo"), (std::vector<std::string>{""}));
    }
    ASSERT_TRUE(w.walk.Start(grid.get()));
    EXPECT_FALSE(w.walk.Start(grid.get()));
    EXPECT_EQ(w.Answer(Pages(1, 90)[0], nullptr), std::string()) << "the refill asked meanwhile runs";
    EXPECT_FALSE(w.Answer({5}, grid.get()));
    EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"5"}));
    // A page that never comes holds a refill back only for a while.
    ASSERT_TRUE(w.walk.Start(grid.get()));
    w.now += fxdesk::TListWalk::kAnswerWaitMs - 1;
    EXPECT_FALSE(w.walk.Start(grid.get()));
    w.now += 1;
    EXPECT_TRUE(w.walk.Start(grid.get()));
    EXPECT_FALSE(w.Answer({90}, grid.get()));
    EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"90"}));
    // A page the trader's Down asks outside a walk goes into the list.
    fxdesk::SetGridTag(*grid, 10);
    EXPECT_FALSE(w.Answer({91}, grid.get()));
    EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "91");
  }
}

// An order the back end lists in two pages of a walk (its list moved by an
// order placed meanwhile), or that a report put on top of the gathered rows
// before its page came, is listed once.
TEST(EditionOrderWalk, AnOrderThatComesAgainInALaterPageIsListedOnce) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    Walk w{c, *grid};
    ASSERT_TRUE(w.walk.Start(grid.get()));
    ASSERT_TRUE(w.Answer(Range(200, 151), grid.get()));
    ASSERT_TRUE(w.Answer(Range(151, 102), grid.get())) << "151 again";
    ASSERT_TRUE(w.Answer(Range(101, 52), grid.get()));
    // A row put on top of what the walk gathered: an order of a later page.
    StringGrid& stage = w.walk.Target(*grid);
    ASSERT_NE(&stage, grid.get());
    const int tag = stage.columnTag(stage.columnByName("EntrustNo"));
    ASSERT_TRUE(fxdesk::AddTopRowUnlessListed(stage, "EntrustNo", "30", {{tag, "30"}}, false));
    ASSERT_TRUE(w.Answer(Range(52, 3), grid.get())) << "52 again";
    EXPECT_FALSE(w.Answer(Range(3, 1), grid.get())) << "3 again";
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(200, 1));
  }
}

// The trade link goes down while a page of a walk is on its way: that page
// will never come, so the walk is given up at once, the list showing what it
// showed. Nothing is asked while the link is down; once it is back, the
// refill it brings starts at once (no wait for the lost page), takes along
// the one that waited, and shows the back end's new book. A page of the lost
// walk that still reaches the window goes into no list.
TEST(EditionOrderWalk, AWalkWhoseLinkWentDownIsGivenUpAtOnce) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    Walk w{c, *grid};
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 240)));

    ASSERT_TRUE(w.walk.Start(grid.get()));
    ASSERT_EQ(w.Answer(Pages(1, 240)[0], grid.get()), "P50");
    EXPECT_FALSE(w.walk.Start(grid.get())) << "waits behind the walk on its way";
    w.walk.LinkLost();
    EXPECT_FALSE(w.walk.Waiting());
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(240, 1));
    EXPECT_FALSE(w.walk.Start(grid.get())) << "nothing is asked on a lost link";
    EXPECT_FALSE(w.Answer(Pages(1, 240)[1], grid.get())) << "a page of the lost walk";
    EXPECT_EQ(Column(*grid, "EntrustNo"), Numbers(240, 1));

    w.walk.LinkBack();
    ASSERT_TRUE(w.walk.Start(grid.get())) << "at once, not after the lost page's wait";
    EXPECT_FALSE(w.Answer({1003, 1002, 1001}, grid.get())) << "one walk for the waiting refills";
    EXPECT_FALSE(w.walk.Waiting());
    EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"1003", "1002", "1001"}));
    // A page the trader's Down asks goes into the list again.
    fxdesk::SetGridTag(*grid, 10);
    EXPECT_FALSE(w.Answer({1004}, grid.get()));
    EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "1004");

    // Lost with no walk on its way: the refill asked while it is down runs
    // once it is back.
    ASSERT_NO_FATAL_FAILURE(w.Refill({{7}}));
    w.walk.LinkLost();
    EXPECT_FALSE(w.walk.Start(grid.get()));
    w.walk.LinkBack();
    ASSERT_NO_FATAL_FAILURE(w.Refill({{8, 7}}));
    EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"8", "7"}));
  }
}

// The rows in view stay where they were when the list shown changes: the
// highlighted row keeps its place on the screen; a list shown from its top
// stays at its top, the newest order in view, while the highlighted row
// stays in view there.
TEST(EditionOrderWalk, TheRowsInViewStayWhereTheyWere) {
  for (const OrderGrid& c : OrderGrids()) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    grid->setDataRowHeight(20);
    grid->resize(600, 22 + 10 * 20 + 30);
    grid->show();
    Walk w{c, *grid};
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 120)));
    const auto shownAt = [&](const char* no) {
      return grid->displayPosition(fxdesk::FindRow(*grid, "EntrustNo", no)) - grid->topRow();
    };
    // Scrolled down, 95 highlighted: it keeps its place; twenty new orders
    // come above.
    grid->setTopRow(21);
    grid->setRow(fxdesk::FindRow(*grid, "EntrustNo", "95"));
    ASSERT_EQ(shownAt("95"), 5);
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 140)));
    EXPECT_EQ(shownAt("95"), 5);
    EXPECT_EQ(Cell(*grid, "EntrustNo", grid->rowAtDisplay(grid->topRow())), "100");
    // The highlight out of view: the top row stays.
    grid->setRow(fxdesk::FindRow(*grid, "EntrustNo", "20"));
    grid->setTopRow(31);
    const std::string top = Cell(*grid, "EntrustNo", grid->rowAtDisplay(31));
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 145)));
    EXPECT_EQ(Cell(*grid, "EntrustNo", grid->rowAtDisplay(grid->topRow())), top);
    // At the top with the newest highlighted: it stays at the top, the new
    // orders in view above it.
    grid->setTopRow(1);
    grid->setRow(1);
    ASSERT_NO_FATAL_FAILURE(w.Refill(Pages(1, 148)));
    EXPECT_EQ(grid->topRow(), 1);
    EXPECT_EQ(SelectedOrder(*grid), "145");
    EXPECT_EQ(grid->row(), 4);
  }
}

// Between queries the reports put rows on top and take rows away; the rows
// below move, the selection stays on the order (or fill) it was on.
TEST(EditionOrderRows, RowsAReportPutsOnTopOrTakesAwayLeaveTheSelectionOnItsOrder) {
  // fxdesk's order report of the order in the status, pushed onto the
  // grid of the page (0 pending orders, 1 the orders query).
  const auto deskReport = [](int no, char status, const char* businessTotal, int page, bool onlyCancellable) {
    return [=](StringGrid& grid) {
      fxdesk::TEntrustReportRecord r{};
      r.entrust_no = no;
      platform::writeFixed(r.contract_code, "cu2501");
      r.entrust_status = status;
      r.entrust_amount = 1;
      fxdesk::TRCCommnGrid(nullptr).UpdateEntrustByPush(grid, no, std::string(1, status), businessTotal, &r,
                                                        page, fxdesk::kEntrustReportKind, onlyCancellable);
    };
  };
  struct Case {
    const char* what;
    const OrderGrid& grid;
    std::function<void(StringGrid&)> report;
    std::vector<std::string> listed;
  };
  const std::vector<OrderGrid>& g = OrderGrids();
  const Case cases[] = {
      {"an order of another terminal on the pending orders",
       g[0],
       deskReport(9, '2', "", 0, false),
       {"9", "3", "2", "1"}},
      {"an order of another terminal on the orders query",
       g[1],
       deskReport(9, '2', "", 1, false),
       {"9", "3", "2", "1"}},
      {"a filled order leaves the cancellable ones", g[0], deskReport(3, '8', "1", 0, true), {"2", "1"}},
      {"a filled order leaves the pending ones",
       g[2],
       [](StringGrid& grid) { vip::TRCCommnGrid(nullptr).RemoveEntrustRow(grid, 3); },
       {"2", "1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid.edition.name) + " " + c.what);
    auto grid = EditionGrid(c.grid.edition, c.grid.grid);
    AnswerPage(c.grid, *grid, {1, 2, 3});
    grid->setRow(2);
    ASSERT_EQ(SelectedOrder(*grid), "2");
    c.report(*grid);
    EXPECT_EQ(Column(*grid, "EntrustNo"), c.listed);
    EXPECT_EQ(SelectedOrder(*grid), "2");
  }
  // A fill pushed on top of fxdesk's fills.
  auto fills = EditionGrid(kEditions[0], "AdvGridQueryBusin");
  fxdesk::TRCCommnGrid filler(nullptr);
  for (const char* no : {"F1", "F2"}) {
    fxdesk::TBusinessReportRecord r{};
    platform::writeFixed(r.futu_business_no, no);
    filler.AddBusinessByPush(*fills, r);
  }
  fills->setRow(2);
  fxdesk::TBusinessReportRecord r{};
  platform::writeFixed(r.futu_business_no, "F3");
  filler.AddBusinessByPush(*fills, r);
  EXPECT_EQ(Column(*fills, "RealNo"), (std::vector<std::string>{"F3", "F2", "F1"}));
  EXPECT_EQ(Cell(*fills, "RealNo", fills->row()), "F1");
}

// The other paged tables keep the selected row by what it stands for too: a
// fill by its number, a journal line by its serial number, a position by its
// contract, side and hedge type. A refill that lists new rows first leaves
// the selection on the same fill, line or position; one without it leaves
// none selected.
TEST(EditionGridSelection, EveryTableKeepsTheSelectedRowThroughARefill) {
  using Keys = std::vector<std::string>;
  const auto fills = [](const Keys& keys) {
    SimTable t({{"futu_business_no"},
                {"entrust_no"},
                {"contract_code"},
                {"entrust_bs"},
                {"futures_direction"},
                {"futu_business_price", 'F'},
                {"business_amount", 'F'},
                {"business_time"},
                {"frozen_fare", 'F'},
                {"futures_account"},
                {"position_str"},
                {"futu_position_str"}});
    for (const std::string& k : keys)
      t.AddRow({k, "1", "cu2501", "1", "1", 70000.0, 1.0, "93005", 1.5, "T01", "P", "P"});
    return Answer(std::move(t));
  };
  const auto journal = [](const Keys& keys) {
    SimTable t({{"serial_no"},
                {"business_flag"},
                {"business_name"},
                {"post_balance", 'F'},
                {"occur_balance", 'F'},
                {"remark"},
                {"position_str"}});
    for (const std::string& k : keys) t.AddRow({k, "4002", "入金", 100.0, 10.0, "", "P"});
    return Answer(std::move(t));
  };
  const auto holds = [](const Keys& keys) {
    SimTable t({{"contract_code"},
                {"entrust_bs"},
                {"today_open_amount", 'F'},
                {"enable_amount", 'F'},
                {"real_amount", 'F'},
                {"futu_average_price", 'F'},
                {"hold_balance", 'F'},
                {"hold_profit", 'F'},
                {"hold_profit_float", 'F'},
                {"hedge_type"},
                {"futu_exch_type"},
                {"futures_account"},
                {"futu_position_str"}});
    for (const std::string& k : keys)
      t.AddRow({k, "1", 0.0, 2.0, 2.0, 5500.0, 0.0, 0.0, 0.0, "0", "F1", "T01", "P"});
    return Answer(std::move(t));
  };
  struct Case {
    const Edition& edition;
    const char* grid;
    const char* keyColumn;
    std::function<void(StringGrid&, const Keys&)> list;
  };
  const auto desk = [](std::int32_t fn, auto answer) {
    return [fn, answer](StringGrid& g, const Keys& keys) {
      Answer a = answer(keys);
      fxdesk::TRCCommnGrid(nullptr).FillGridByFunction(g, a.Open(), fn);
    };
  };
  const auto vip = [](std::int32_t fn, auto answer) {
    return [fn, answer](StringGrid& g, const Keys& keys) {
      Answer a = answer(keys);
      vip::TRCCommnGrid(nullptr).FillGridByFunction(g, a.Open(), fn);
    };
  };
  const Case cases[] = {
      {kEditions[0], "AdvGridQueryBusin", "RealNo", desk(634104, fills)},
      {kEditions[1], "AdvGridQueryBusin", "RealNo", vip(vip::kFillBusiness, fills)},
      {kEditions[0], "AdvGridQueryCurrent", "SerialNo", desk(404, journal)},
      {kEditions[1], "AdvGridQueryCurrent", "SerialNo", vip(vip::kFillCurrents, journal)},
      {kEditions[1], "AdvGridQueryHold", "ContractCode", vip(vip::kFillHold, holds)},
      {kEditions[0], "AdvGridQueryHold", "ContractCode", [](StringGrid& g, const Keys& keys) {
         fxdesk::THoldList list;
         for (const std::string& k : keys) {
           auto h = std::make_unique<fxdesk::THoldsinfo>();
           platform::writeFixed(h->contract_code, k);
           platform::writeFixed(h->entrust_bs, "1");
           list.emplace_back(k, std::move(h));
         }
         fxdesk::TRCCommnGrid(nullptr).FillHoldGrid(g, list);
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition.name) + " " + c.grid);
    auto grid = EditionGrid(c.edition, c.grid);
    c.list(*grid, {"a1", "b2", "c3"});
    grid->setRow(2);
    ASSERT_EQ(Cell(*grid, c.keyColumn, 2), "b2");
    c.list(*grid, {"x0", "a1", "y9", "b2", "c3"});
    EXPECT_EQ(Cell(*grid, c.keyColumn, grid->row()), "b2");
    // Gone: no row is selected, not the one that took its place, until
    // the trader picks one.
    c.list(*grid, {"x0", "a1", "y9", "c3"});
    EXPECT_FALSE(grid->hasSelectedRow());
    c.list(*grid, {"x0", "a1", "b2", "c3"});
    EXPECT_FALSE(grid->hasSelectedRow());
  }
}

// ---------------------------------------------------------------- positions

// A position's average open price shows the contract's decimals but never
// fewer than two: an average between two ticks shows as it is, in both
// editions alike.
TEST(EditionPositions, TheAverageOpenPriceShowsItsHalfTick) {
  struct Price {
    const char* code;
    int decimals;
    double average;
    const char* shown;
  };
  const Price prices[] = {
      {"SR701", 0, 5505.5, "5505.50"},   {"SR701", 0, 5470.5, "5470.50"}, {"SR701", 0, 5476.5, "5476.50"},
      {"SR701", 0, 5493.5, "5493.50"},   {"SR701", 0, 5590, "5590.00"},   {"IF2612", 1, 4585.2, "4585.20"},
      {"IF2612", 1, 4585.35, "4585.35"}, {"au2612", 2, 612.34, "612.34"}, {"xx2612", 3, 1.2345, "1.234"}};
  const auto decimals = [&prices](std::string_view code) {
    for (const Price& p : prices)
      if (code == p.code) return p.decimals;
    return -1;
  };
  // fxdesk lists the positions the position thread keeps.
  for (const Price& p : prices) {
    SCOPED_TRACE(std::string("fxdesk ") + p.code + " " + p.shown);
    fxdesk::TRCCommnGrid filler(nullptr);
    filler.PriceDecimals = decimals;
    auto grid = EditionGrid(kEditions[0], "AdvGridQueryHold");
    fxdesk::THoldList list;
    auto h = std::make_unique<fxdesk::THoldsinfo>();
    platform::writeFixed(h->contract_code, p.code);
    platform::writeFixed(h->entrust_bs, "1");
    h->futu_average_price = p.average;
    list.emplace_back(p.code, std::move(h));
    filler.FillHoldGrid(*grid, list);
    EXPECT_EQ(Cell(*grid, "AvgPrice", 1), p.shown);
  }
  // The VIP edition lists the positions of the answer.
  for (const Price& p : prices) {
    SCOPED_TRACE(std::string("vip ") + p.code + " " + p.shown);
    vip::TRCCommnGrid filler(nullptr);
    filler.PriceDecimals = decimals;
    auto grid = EditionGrid(kEditions[1], "AdvGridQueryHold");
    Answer holds({{"contract_code"},
                  {"entrust_bs"},
                  {"today_open_amount", 'F'},
                  {"enable_amount", 'F'},
                  {"real_amount", 'F'},
                  {"futu_average_price", 'F', 0, 4},
                  {"hold_balance", 'F'},
                  {"hold_profit", 'F'},
                  {"hold_profit_float", 'F'},
                  {"hedge_type"},
                  {"futu_exch_type"},
                  {"futures_account"},
                  {"futu_position_str"}},
                 {{p.code, "1", 0.0, 2.0, 2.0, p.average, 0.0, 0.0, 0.0, "0", "F1", "T01", "P1"}});
    ASSERT_TRUE(filler.FillGridByFunction(*grid, holds.Open(), vip::kFillHold));
    EXPECT_EQ(Cell(*grid, "AvgPrice", 1), p.shown);
  }
}

// ---------------------------------------------------------------- pre-orders

// Each edition lists its own pre-order store (the VIP one keeps the trading
// code) into the same kind of table.
struct PreOrderEdition {
  const Edition& edition;
  std::function<std::string(const std::filesystem::path& file, const char* time)> add;
  std::function<void(StringGrid&, const std::filesystem::path& file)> fill;
  const char* sell;
};

template <class Record>
Record SellOrder() {
  Record r{};
  platform::writeFixed(r.contract_code, "cu2501");
  platform::writeFixed(r.entrust_bs, "2");
  platform::writeFixed(r.futures_direction, "1");
  platform::writeFixed(r.futu_entrust_price, "70000");
  platform::writeFixed(r.entrust_amount, "2");
  platform::writeFixed(r.hedge_type, "1");
  return r;
}

class EditionPreOrders : public fxdesk::testing::TempDirTest {};

TEST_F(EditionPreOrders, OnlyTheUnsentNewestFirst) {
  const PreOrderEdition editions[] = {
      {kEditions[0],
       [](const std::filesystem::path& file, const char* time) {
         return fxdesk::TBusinessToolKit::AddPreEntrust(file, SellOrder<fxdesk::TEntrustRecord>(), time);
       },
       [](StringGrid& g, const std::filesystem::path& file) {
         fxdesk::TRCCommnGrid c(nullptr);
         c.FFolder = file.parent_path();
         c.FillPreEntrustGrid(g);
       },
       " 卖"},
      {kEditions[1],
       [](const std::filesystem::path& file, const char* time) {
         return vip::TBusinessToolKit::AddPreEntrust(file, SellOrder<vip::TEntrustRecord>(), time);
       },
       [](StringGrid& g, const std::filesystem::path& file) {
         vip::TRCCommnGrid(nullptr).FillPreEntrustGrid(g, file);
       },
       " 卖出"}};
  for (const PreOrderEdition& e : editions) {
    SCOPED_TRACE(e.edition.name);
    const auto file = dir_ / e.edition.name / "PreEntrust.xml";
    std::filesystem::create_directories(file.parent_path());
    const std::string first = e.add(file, "09:30:00");
    const std::string second = e.add(file, "09:31:00");
    auto grid = EditionGrid(e.edition, "AdvGridPreEntrust");
    e.fill(*grid, file);
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Cell(*grid, "PreEntrustNo", 1), second) << "newest first";
    EXPECT_EQ(Cell(*grid, "Selected", 1), "N");
    EXPECT_EQ(Cell(*grid, "EntrustBS", 1), e.sell);
    EXPECT_EQ(Cell(*grid, "Hedge", 1), "套保");
    EXPECT_EQ(Cell(*grid, "EntrustTime", 2), "09:30:00");
    EXPECT_EQ(grid->cell(grid->columnByCaption("状态"), 1), "未发送");

    ASSERT_TRUE(fxdesk::TBusinessToolKit::UpdatePreEntrust(file, second, 1));
    e.fill(*grid, file);
    EXPECT_EQ(Column(*grid, "PreEntrustNo"), (std::vector<std::string>{first}));
    ASSERT_TRUE(fxdesk::TBusinessToolKit::UpdatePreEntrust(file, first, 1));
    e.fill(*grid, file);
    EXPECT_EQ(Column(*grid, "PreEntrustNo"), (std::vector<std::string>{""})) << "one empty row";
  }
}

// A damaged pre-order file shows an empty page in both editions, is said
// the same way by both and stays as it was.
TEST_F(EditionPreOrders, ADamagedFileIsSaidTheSameWayByBothAndKept) {
  using Fill = std::function<void(StringGrid&, const std::filesystem::path&, std::vector<std::string>&)>;
  const std::pair<const Edition*, Fill> editions[] = {
      {&kEditions[0],
       [](StringGrid& g, const std::filesystem::path& file, std::vector<std::string>& said) {
         fxdesk::TRCCommnGrid c(nullptr);
         c.FFolder = file.parent_path();
         c.ReportProblem = [&said](const std::string& text) { said.push_back(text); };
         c.FillPreEntrustGrid(g);
       }},
      {&kEditions[1], [](StringGrid& g, const std::filesystem::path& file, std::vector<std::string>& said) {
         vip::TRCCommnGrid c(nullptr);
         c.ReportProblem = [&said](const std::string& text) { said.push_back(text); };
         c.FillPreEntrustGrid(g, file);
       }}};
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: a folder in place of the file
    const char* said;
  };
  const Case cases[] = {
      {"random bytes", "\x81\x20\xff\xfe<\x01", "『预埋挂单』PreEntrust.xml: not valid GBK text"},
      {"truncated", "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<PreEntrusts><Item id=\"1\"",
       "『预埋挂单』PreEntrust.xml: damaged XML"},
      {"a folder", nullptr, "『预埋挂单』PreEntrust.xml: not a file"}};
  for (const auto& [edition, fill] : editions)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(edition->name) + " " + c.name);
      const auto folder = dir_ / edition->name / c.name;
      const auto file = folder / "PreEntrust.xml";
      std::filesystem::create_directories(folder);
      if (c.bytes != nullptr)
        fxdesk::testing::writeBytes(file, c.bytes);
      else
        std::filesystem::create_directory(file);
      auto grid = EditionGrid(*edition, "AdvGridPreEntrust");
      std::vector<std::string> said;
      fill(*grid, file, said);
      EXPECT_EQ(Column(*grid, "PreEntrustNo"), (std::vector<std::string>{""}));
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(said[0].starts_with(c.said)) << said[0];
      if (c.bytes != nullptr)
        EXPECT_EQ(fxdesk::testing::readBytes(file), c.bytes);
      else
        EXPECT_TRUE(std::filesystem::is_directory(file));
    }
}

}  // namespace
}  // namespace tables_test
