// Which panels a trade page leaves to the entry and the depth frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "mainwindow/entry/uEntryArea.h"
#include "platform/ui/AlignLayout.h"

namespace fxdesk {
namespace {

TEST(EntryAreaTest, PagesBeforeTheFlowPageKeepTheEntryAndTheLaterOnesTakeItsRoom) {
  struct Case {
    TEntryAreaState state;
    std::optional<int> levelPrice, entrust, strip;
    bool oneClickOff;
    int tabsLeft, tabsTop;  // where the tab bar keeps its place
  };
  const Case cases[] = {
      // page, horizontal, order plug-in, 行情盘口
      {{0, false, false, true}, 175, 181, std::nullopt, false, 0, 0},
      {{5, false, false, false}, 0, 181, std::nullopt, false, 0, 0},
      {{1, false, true, true}, 175, 205, std::nullopt, false, 0, 0},
      {{4, true, false, true}, 175, std::nullopt, 85, false, 0, 0},
      {{0, true, true, false}, 0, 205, std::nullopt, false, 0, 0},  // the plug-in panel wins over the strip
      // The pages without the entry: the tab bar stays right of the room the
      // entry and the depth frame beside it leave, or below the strip's.
      {{6, false, false, true}, 0, 0, std::nullopt, true, 181 + 175, 0},
      {{6, false, false, false}, 0, 0, std::nullopt, true, 181, 0},
      {{7, true, false, true}, std::nullopt, 0, 0, true, 0, 85},  // the depth frame stays in the price area
      {{8, false, true, true}, 0, 0, std::nullopt, true, 205 + 175, 0},
      // The plug-in's panel with the strip chosen: the depth frame stays in
      // the centre, the tabs keep the panel's room only.
      {{8, true, true, true}, std::nullopt, 0, 0, true, 205, 0},
  };
  for (const Case& c : cases) {
    const TEntryAreaLayout out = EntryAreaLayout(c.state);
    SCOPED_TRACE(testing::Message() << "page " << c.state.page << " horizontal " << c.state.horizontal
                                    << " plug-in " << c.state.orderPlugShown << " depth "
                                    << c.state.levelPriceChecked);
    EXPECT_EQ(out.levelPrice, c.levelPrice);
    EXPECT_EQ(out.entrust, c.entrust);
    EXPECT_EQ(out.strip, c.strip);
    EXPECT_EQ(out.switchOffOneClick, c.oneClickOff);
    EXPECT_EQ(out.tabsLeft, c.tabsLeft);
    EXPECT_EQ(out.tabsTop, c.tabsTop);
  }
  // The edition's own entry width.
  const TEntryAreaExtents narrow{.entrust = 178, .entrustWithPlugin = 178};
  EXPECT_EQ(EntryAreaLayout({2, false, false, true}, narrow).entrust, 178);
  EXPECT_EQ(EntryAreaLayout({6, false, false, true}, narrow).tabsLeft, 178 + 175);
}

TEST(EntryAreaTest, DepthPanelDocksInThePriceAreaBesideTheHorizontalStrip) {
  using platform::ui::Align;
  using platform::ui::AlignLayout;
  QWidget window;
  window.resize(800, 600);
  auto* outer = new AlignLayout(&window);
  auto* price = new QWidget(&window);
  auto* priceLayout = new AlignLayout(price);
  outer->addWidget(price, Align::Top, 300);
  auto* pages = new QWidget(price);
  priceLayout->addWidget(pages, Align::Client);
  auto* center = new QWidget(&window);
  auto* centerLayout = new AlignLayout(center);
  outer->addWidget(center, Align::Client);
  auto* entrust = new QWidget(center);
  centerLayout->addWidget(entrust, Align::Left, 181);
  auto* depth = new QWidget(center);
  centerLayout->addWidget(depth, Align::Left, 175);
  auto* trade = new QWidget(center);
  centerLayout->addWidget(trade, Align::Client);
  window.show();

  DockDepthPanel(depth, price, center, true);
  ASSERT_EQ(depth->parentWidget(), price);
  EXPECT_EQ(priceLayout->alignOf(depth), Align::Right);
  EXPECT_EQ(priceLayout->extentOf(depth), 175);
  EXPECT_EQ(centerLayout->indexOf(depth), -1);
  EXPECT_TRUE(depth->isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(depth->geometry(), QRect(800 - 175, 0, 175, 300));
  EXPECT_EQ(pages->width(), 800 - 175);

  // A hidden (0 wide) depth panel goes back beside the vertical entry panel.
  priceLayout->setExtent(depth, 0);
  DockDepthPanel(depth, price, center, false);
  ASSERT_EQ(depth->parentWidget(), center);
  EXPECT_EQ(centerLayout->alignOf(depth), Align::Left);
  EXPECT_EQ(centerLayout->extentOf(depth), 0);
  centerLayout->setExtent(depth, 175);
  QCoreApplication::processEvents();
  EXPECT_EQ(depth->x(), 181);
  EXPECT_EQ(trade->x(), 181 + 175);
  EXPECT_EQ(pages->width(), 800);
  DockDepthPanel(depth, price, center, false);  // already there: nothing moves
  EXPECT_EQ(centerLayout->extentOf(depth), 175);

  // A centre with another left-docked panel after the entry panel: named,
  // the entry panel keeps the depth panel right beside it.
  auto* side = new QWidget(center);
  centerLayout->addWidget(side, Align::Left, 100);
  DockDepthPanel(depth, price, center, true);
  DockDepthPanel(depth, price, center, false, entrust);
  QCoreApplication::processEvents();
  EXPECT_EQ(depth->x(), 181);
  EXPECT_EQ(side->x(), 181 + 175);
}

}  // namespace
}  // namespace fxdesk
