// Where the VIP mini order window opens: [Position] MiniX is its top and
// MiniY its left (fxdesk's rule, shared); a place off the screen, or none
// stored, centres it.
#include <gtest/gtest.h>

#include "mainwindow/settings/uTradeSettings.h"

namespace vip {
namespace {

TEST(VipMiniWindowPlace, StoredOrCentred) {
  struct Case {
    int miniX, miniY;
    bool centred;
  } cases[] = {
      {120, 300, false}, {0, 300, false}, {120, 0, false}, {0, 0, true}, {120, 1921, true}, {1081, 300, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.miniX) + "," + std::to_string(c.miniY));
    const auto place = fxdesk::StoredWindowPlace(c.miniX, c.miniY, 1920, 1080);
    ASSERT_EQ(!place.has_value(), c.centred);
    if (!place) continue;
    EXPECT_EQ(place->Top, c.miniX);
    EXPECT_EQ(place->Left, c.miniY);
  }
}

}  // namespace
}  // namespace vip
