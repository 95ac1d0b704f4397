// Which panels a trade page leaves to the entry and the depth frame.
#include <gtest/gtest.h>

#include "mainwindow/entry/uEntryArea.h"

namespace fxdesk {
namespace {

TEST(EntryAreaTest, PagesBeforeTheFlowPageKeepTheEntryAndTheLaterOnesTakeItsRoom) {
  struct Case {
    TEntryAreaState state;
    std::optional<int> levelPrice, entrust, strip;
    bool oneClickOff;
  };
  const Case cases[] = {
      // page, horizontal, order plug-in, 行情盘口
      {{0, false, false, true}, 175, 181, std::nullopt, false},
      {{5, false, false, false}, 0, 181, std::nullopt, false},
      {{1, false, true, true}, 175, 205, std::nullopt, false},
      {{4, true, false, true}, 175, std::nullopt, 85, false},
      {{0, true, true, false}, 0, 205, std::nullopt, false},  // the plug-in panel wins over the strip
      {{6, false, false, true}, 0, 0, std::nullopt, true},
      {{7, true, false, true}, std::nullopt, 0, 0, true},  // the depth frame stays in the price area
      {{8, false, true, true}, 0, 0, std::nullopt, true},
  };
  for (const Case& c : cases) {
    const TEntryAreaLayout out = EntryAreaLayout(c.state);
    SCOPED_TRACE(testing::Message() << "page " << c.state.page << " horizontal " << c.state.horizontal
                                    << " plug-in " << c.state.orderPlugShown);
    EXPECT_EQ(out.levelPrice, c.levelPrice);
    EXPECT_EQ(out.entrust, c.entrust);
    EXPECT_EQ(out.strip, c.strip);
    EXPECT_EQ(out.switchOffOneClick, c.oneClickOff);
  }
}

}  // namespace
}  // namespace fxdesk
