// The group plug-in's order-status tables and its owning list.

#include <gtest/gtest.h>

#include <cstdlib>

#include "plugins/group/uSDK.h"
#include "plugins/group/uSelfList.h"
#include "tradelink/records/uBusinessToolKit.h"

using GroupKit = basketplug::TBusinessToolKit;

// Only the first character counts, as "8x" shows, and case matters. Codes outside the table and an
// empty code give an empty text. The host has a class of the same name in another namespace, and
// its table lacks Y and Z.
TEST(GroupToolKit, OrderStatusTextKnowsYAndZUnlikeTheHost) {
  struct Case {
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {"0", "未报"},     {"8x", "已成"},          {"B", "未报"}, {"G", "单腿成交"}, {"W", "待确认"},
      {"Y", "待报待撤"}, {"Z", "待报待撤待确认"}, {"X", ""},     {"", ""},          {"A", ""},
      {"a", ""}};
  for (const auto& c : cases) EXPECT_EQ(GroupKit::OrderStatusText(c.code), c.text) << c.code;
  EXPECT_EQ(fxdesk::TBusinessToolKit::OrderStatusText("Y"), "");
  EXPECT_EQ(fxdesk::TBusinessToolKit::OrderStatusText("Z"), "");
}

// With "2006" the results for 0, B and Z agree with OrderStatusText; other sets use another table,
// where B means something else and 0 or Z have no text.
TEST(GroupToolKit, EntrustStatusNameChoosesTheTableByCodeSet) {
  EXPECT_EQ(GroupKit::EntrustStatusName('0', "2006"), "未报");
  EXPECT_EQ(GroupKit::EntrustStatusName('0', "2005"), "");
  EXPECT_EQ(GroupKit::EntrustStatusName('B', "2006"), "未报");
  EXPECT_EQ(GroupKit::EntrustStatusName('B', "2005"), "部成");
  EXPECT_EQ(GroupKit::EntrustStatusName('G', ""), "转帐");
  EXPECT_EQ(GroupKit::EntrustStatusName('Z', "2006"), "待报待撤待确认");
  EXPECT_EQ(GroupKit::EntrustStatusName('Z', "2005"), "");
}

TEST(GroupSelfList, DeleteAndClearFreeTheBlocksExtractHandsThemOver) {
  // Run under the sanitizers: a double free or a leak shows there.
  auto* list = new basketplug::TSelfList;
  for (int i = 0; i < 3; ++i) list->Add(basketplug::TSelfList::NewBlock(110));
  list->Add(nullptr);
  // Extract takes the item out without freeing it, so the block now belongs to the test and is
  // released with std::free. The Delete below frees the next block, leaving one block and the null
  // item.
  void* extracted = list->Extract(0);
  EXPECT_EQ(list->Count(), 3);
  list->Delete(0);
  EXPECT_EQ(list->Count(), 2);
  delete list;  // frees the remaining block and skips the null item
  std::free(extracted);
}
