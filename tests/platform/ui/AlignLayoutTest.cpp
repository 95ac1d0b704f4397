/*
 * Checks the rectangles that a layout gives to widgets docked to the edges of a container, with a
 * client widget taking what is left. A table of dock lists is laid out by calling setGeometry on a
 * host that is not shown; the other tests change extents and docking afterwards, or resize a
 * window on screen. Hidden and undocked widgets are expected to take no space.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlignLayout.h"
#include "support/QtTestApp.h"

using platform::ui::Align;
using platform::ui::AlignLayout;

namespace {

struct Dock {
  Align align;
  // Height for Top and Bottom, width for Left and Right; the Client rows pass 0, as their size
  // comes from the space left.
  int extent;
  QRect expected;
  bool visible = true;
};

struct LayoutCase {
  std::string name;
  std::vector<Dock> docks;  // in the order the controls are added
};

std::string describe(const QRect& r) {
  // append: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string
  return std::string("(")
      .append(std::to_string(r.x()))
      .append(",")
      .append(std::to_string(r.y()))
      .append(" ")
      .append(std::to_string(r.width()))
      .append("x")
      .append(std::to_string(r.height()))
      .append(")");
}

}  // namespace

// Container of 400 x 300.
TEST(AlignLayout, DocksLikeTheFormsDo) {
  // Tops and bottoms are taken off first, then lefts and rights, then the client, whatever the
  // order of adding. With Left 50 added before Top 40, the left starts at y 40 and is 300 - 40 =
  // 260 high. In the last case the bottom starts at 300 - 200 = 100, over the top, and the
  // client's height stops at 0 instead of going to -100.
  const std::vector<LayoutCase> cases = {
      {"client alone", {{Align::Client, 0, {0, 0, 400, 300}}}},
      {"top bottom client",
       {{Align::Top, 30, {0, 0, 400, 30}},
        {Align::Bottom, 20, {0, 280, 400, 20}},
        {Align::Client, 0, {0, 30, 400, 250}}}},
      {"tops stack in creation order",
       {{Align::Top, 10, {0, 0, 400, 10}},
        {Align::Top, 20, {0, 10, 400, 20}},
        {Align::Client, 0, {0, 30, 400, 270}}}},
      {"bottoms stack upwards",
       {{Align::Bottom, 10, {0, 290, 400, 10}}, {Align::Bottom, 20, {0, 270, 400, 20}}}},
      {"a top added after a left still spans the width",
       {{Align::Left, 50, {0, 40, 50, 260}},
        {Align::Top, 40, {0, 0, 400, 40}},
        {Align::Client, 0, {50, 40, 350, 260}}}},
      {"client added first still takes the rest",
       {{Align::Client, 0, {50, 0, 290, 300}},
        {Align::Right, 60, {340, 0, 60, 300}},
        {Align::Left, 50, {0, 0, 50, 300}}}},
      {"lefts and rights between top and bottom",
       {{Align::Top, 25, {0, 0, 400, 25}},
        {Align::Bottom, 25, {0, 275, 400, 25}},
        {Align::Left, 100, {0, 25, 100, 250}},
        {Align::Right, 80, {320, 25, 80, 250}},
        {Align::Left, 20, {100, 25, 20, 250}},
        {Align::Client, 0, {120, 25, 200, 250}}}},
      {"hidden controls take no space",
       {{Align::Top, 30, {}, false},
        {Align::Left, 40, {0, 0, 40, 300}},
        {Align::Client, 0, {40, 0, 360, 300}}}},
      {"docks larger than the space leave an empty client",
       {{Align::Top, 200, {0, 0, 400, 200}},
        {Align::Bottom, 200, {0, 100, 400, 200}},
        {Align::Client, 0, {0, 200, 400, 0}}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    auto* layout = new AlignLayout(&host);
    std::vector<QWidget*> children;
    for (const Dock& d : c.docks) {
      auto* w = new QWidget(&host);
      // The host is not shown, so isVisible() is false for each child here; an explicit hide() is
      // what sets this one apart.
      if (!d.visible) w->hide();
      layout->addWidget(w, d.align, d.extent);
      children.push_back(w);
    }
    layout->setGeometry(QRect(0, 0, 400, 300));
    for (std::size_t i = 0; i < c.docks.size(); ++i) {
      if (!c.docks[i].visible) continue;
      EXPECT_EQ(children[i]->geometry(), c.docks[i].expected)
          << "control " << i << " at " << describe(children[i]->geometry());
    }
  }
}

TEST(AlignLayout, ExtentComesFromTheWidgetAndChangesRelayOut) {
  QWidget host;
  auto* layout = new AlignLayout(&host);
  auto* top = new QWidget(&host);
  top->resize(123, 41);
  auto* client = new QWidget(&host);
  auto* loose = new QWidget(&host);
  loose->setGeometry(5, 6, 7, 8);
  layout->addWidget(top, Align::Top);  // extent = its current height
  layout->addWidget(client);           // plain add docks as client
  layout->addWidget(loose, Align::None);
  EXPECT_EQ(layout->extentOf(top), 41);
  EXPECT_EQ(layout->alignOf(client), Align::Client);

  layout->setGeometry(QRect(0, 0, 400, 300));
  EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 41));
  EXPECT_EQ(client->geometry(), QRect(0, 41, 400, 259));
  EXPECT_EQ(loose->geometry(), QRect(5, 6, 7, 8));  // not docked: left alone

  layout->setExtent(top, 60);
  layout->setAlign(client, Align::Bottom);
  layout->setExtent(client, 40);
  // The rectangle is the same as before, so the new positions must come from the changed extents
  // and docking.
  layout->setGeometry(QRect(0, 0, 400, 300));
  EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 60));
  EXPECT_EQ(client->geometry(), QRect(0, 260, 400, 40));
  // The height is 60 + 40 = 100 from the two docked widgets; the loose one adds nothing.
  EXPECT_EQ(layout->minimumSize(), QSize(0, 100));
}

TEST(AlignLayout, FollowsTheWindowWhenItIsResized) {
  QWidget host;
  auto* layout = new AlignLayout(&host);
  auto* top = new QWidget(&host);
  auto* right = new QWidget(&host);
  auto* client = new QWidget(&host);
  layout->addWidget(top, Align::Top, 30);
  layout->addWidget(right, Align::Right, 50);
  layout->addWidget(client, Align::Client);
  host.resize(300, 200);
  host.show();
  // Once shown, the host passes its size to the layout through events, so the test waits: 300 - 50
  // = 250 wide and 200 - 30 = 170 high.
  ASSERT_TRUE(fxtest::waitUntil([&] { return client->geometry() == QRect(0, 30, 250, 170); }))
      << describe(client->geometry());
  host.resize(500, 400);
  ASSERT_TRUE(fxtest::waitUntil([&] { return client->geometry() == QRect(0, 30, 450, 370); }))
      << describe(client->geometry());
  EXPECT_EQ(right->geometry(), QRect(450, 30, 50, 370));
  EXPECT_EQ(top->geometry(), QRect(0, 0, 500, 30));
}
