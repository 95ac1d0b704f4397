// What both editions' trade grids share, run over each edition's own data:
// the column sets.

#include <gtest/gtest.h>

#include <set>

#include "TablesFixture.h"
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

}  // namespace
}  // namespace tables_test
