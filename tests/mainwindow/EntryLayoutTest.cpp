// The entry panel in every layout the settings allow, in the real main
// window at the size it takes after the log-in: no control overlaps another,
// and every control lies inside its panel and inside the window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/orders/uEntryWidgets.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/settings/uFormPlacement.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/settings/uWindowFit.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace fxdesk {
namespace {

struct Placed {
  std::string name;
  QRect rect;  // in the panel's coordinates
};

bool IsControl(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         dynamic_cast<const TUpDown*>(w) != nullptr;
}

// The controls a trader sees on the panel; the parts of a control (a combo
// box's edit, an up-down's arrows) count as the control.
std::vector<Placed> ShownControls(QWidget* panel) {
  std::vector<Placed> out;
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    if (!IsControl(w) || !w->isVisibleTo(panel)) continue;
    bool part = false;
    for (QWidget* up = w->parentWidget(); up != nullptr && up != panel; up = up->parentWidget())
      part = part || IsControl(up);
    if (part) continue;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->text().isEmpty()) continue;
    const QString name = w->objectName().isEmpty()
                             ? QString::fromLatin1(w->metaObject()->className()) + ":" +
                                   (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : QString())
                             : w->objectName();
    out.push_back({name.toStdString(), QRect(w->mapTo(panel, QPoint(0, 0)), w->size())});
  }
  return out;
}

struct Case {
  bool horizontal;
  bool oneClick;
  const char* order;
};

class EntryLayoutTest : public testing::TempDirTest {};

TEST_F(EntryLayoutTest, NoControlOverlapsAnotherAndAllStayInsideTheWindow) {
  const Case cases[] = {
      {false, false, "合约|买卖|开平|价格|数量|"}, {false, true, "合约|买卖|开平|价格|数量|"},
      {false, true, "价格|数量|合约|买卖|开平|"},  {true, false, "合约|买卖|开平|价格|数量|"},
      {true, true, "合约|买卖|开平|价格|数量|"},   {true, true, "数量|价格|开平|买卖|合约|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.horizontal ? "strip" : "vertical") + (c.oneClick ? ", one-click, " : ", ") +
                 c.order);
    TfrmMain form(nullptr, dir_);
    platform::IniFile(dir_ / "ZiZizuv.ini").writeString("EntrustOrder", "Order", c.order);
    TTradeSettings settings = DefaultTradeSettings(dir_);
    settings.EntrustStyle = c.horizontal ? 0 : 1;
    form.show();
    TEntryPanel& entry = *form.Entry();
    entry.ApplySettings(settings, dir_);
    if (c.oneClick) form.TradingWiring()->QuickEntrust().chkQuickEntrust->click();
    form.FitToScreen(settings.Layout.Width, settings.Layout.Height);
    ASSERT_TRUE(fxtest::waitUntil([&] { return form.isVisible(); }));
    QCoreApplication::processEvents();

    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE(form.width(), screen.width());
    EXPECT_LE(form.height(), screen.height());
    QWidget* panel = c.horizontal ? form.Panels().pnlEntrustHorizontal : form.Panels().pnlEntrust;
    ASSERT_TRUE(panel->isVisible());
    // The panel's part that shows inside the window's client area.
    const QRect shown = panel->rect().intersected(
        QRect(panel->mapFrom(form.clientArea(), QPoint(0, 0)), form.clientArea()->size()));
    const std::vector<Placed> controls = ShownControls(panel);
    ASSERT_GT(controls.size(), 20u);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      EXPECT_TRUE(shown.contains(controls[i].rect))
          << controls[i].name << " at " << controls[i].rect.x() << "," << controls[i].rect.y() << " "
          << controls[i].rect.width() << "x" << controls[i].rect.height();
      // Neighbours may share a border line, as the information boxes do.
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const QRect both = controls[i].rect.intersected(controls[j].rect);
        EXPECT_FALSE(both.width() > 1 && both.height() > 1)
            << controls[i].name << " overlaps " << controls[j].name;
      }
    }
    // One-click mode shows the multiplier; the one-click box and the
    // information boxes stay in the panel.
    const auto has = [&](const char* name) {
      return std::any_of(controls.begin(), controls.end(), [&](const Placed& p) { return p.name == name; });
    };
    EXPECT_EQ(has("edtRadio"), c.oneClick);
    EXPECT_TRUE(has("lbledtEnableMoney") && has("lbledtUpLimit") && has("chkQuickEntrust"));
  }
}

TEST(WindowFit, StoredSizeGrowsToTheControlsAndTheScreenBoundsIt) {
  struct Row {
    TWindowFitInput in;
    TWindowFit out;
  };
  // stored w/h, screen w/h, needed width, height beside the price panel,
  // price panel, its floor, what the trade pages' rows need more.
  const Row rows[] = {
      // A large screen: the default 800 x 600 grows to show everything.
      {{800, 600, 1920, 1040, 900, 560, 300, 120}, {900, 860, 300}},
      // A stored size larger than needed stays.
      {{1200, 900, 1920, 1040, 900, 560, 300, 120}, {1200, 900, 300}},
      // A low screen: the price panel gives up height, the window fits.
      {{800, 600, 1024, 728, 900, 560, 300, 120}, {900, 728, 168}},
      // A very low screen: the price panel keeps its floor.
      {{800, 600, 800, 600, 900, 560, 300, 120}, {800, 600, 120}},
      // The trade pages' rows make the window taller where the screen has
      // room; a low screen gives them what is left, the price panel keeps
      // its height.
      {{800, 600, 1920, 1040, 900, 330, 300, 120, 144}, {900, 774, 300}},
      {{800, 600, 1024, 700, 900, 330, 300, 120, 144}, {900, 700, 300}},
      // A window manager's frame (a 20-pixel title bar, a 5-pixel bottom
      // edge, 1-pixel sides) takes its share of the screen: the frame, not
      // the client area, fits it.
      {{800, 600, 1280, 720, 1242, 560, 300, 120, 144, 2, 25}, {1242, 695, 135}},
      {{800, 600, 1366, 768, 1400, 330, 300, 120, 0, 2, 25}, {1364, 630, 300}},
      {{1366, 768, 1366, 768, 900, 330, 300, 120, 0, 2, 25}, {1364, 743, 300}},
  };
  for (const Row& r : rows) {
    const TWindowFit fit = FitMainWindow(r.in);
    EXPECT_EQ(fit.width, r.out.width) << r.in.availableWidth << "x" << r.in.availableHeight;
    EXPECT_EQ(fit.height, r.out.height) << r.in.availableWidth << "x" << r.in.availableHeight;
    EXPECT_EQ(fit.priceHeight, r.out.priceHeight) << r.in.availableWidth << "x" << r.in.availableHeight;
  }
}

// A height the trader left comes back as it was: lower than the layout
// would make the window, the price panel gives up the difference down to its
// floor; below that floor, or on a lower screen, the window still shows
// every control.
TEST(WindowFit, AHeightTheTraderLeftComesBackWhereThePricePanelCanGiveWay) {
  struct Row {
    const char* what;
    TWindowFitInput in;
    TWindowFit out;
  };
  // stored w/h, screen w/h, needed width, height beside the price panel,
  // price panel, its floor, rows, frame; whether the height is the trader's.
  const Row rows[] = {
      {"lower than the layout: the price panel makes room",
       {1142, 585, 1280, 720, 1142, 452, 180, 120, 0, 2, 25, true},
       {1142, 585, 133}},
      {"as low as the price panel's floor allows",
       {1142, 572, 1280, 720, 1142, 452, 180, 120, 0, 2, 25, true},
       {1142, 572, 120}},
      {"below the floor: every control still shows",
       {1142, 540, 1280, 720, 1142, 452, 180, 120, 0, 2, 25, true},
       {1142, 572, 120}},
      {"taller than the layout: the price panel keeps its height",
       {1142, 660, 1280, 720, 1142, 452, 180, 120, 0, 2, 25, true},
       {1142, 660, 180}},
      {"taller than the screen: the screen bounds it",
       {1142, 900, 1280, 720, 1142, 452, 180, 120, 0, 2, 25, true},
       {1142, 695, 180}},
      {"not the trader's: the window grows to its layout",
       {1142, 585, 1280, 720, 1142, 452, 180, 120, 0, 2, 25, false},
       {1142, 632, 180}},
  };
  for (const Row& r : rows) {
    const TWindowFit fit = FitMainWindow(r.in);
    EXPECT_EQ(fit.height, r.out.height) << r.what;
    EXPECT_EQ(fit.priceHeight, r.out.priceHeight) << r.what;
    EXPECT_EQ(fit.width, r.out.width) << r.what;
  }
}

// The window is placed by its frame: a stored place is the frame's corner,
// so a window that did not move comes back where it was, title bar and all;
// without a stored place the frame is centred; either way the frame stays
// within the screen's available area.
TEST(WindowFit, TheWindowIsPlacedByItsFrame) {
  struct Row {
    const char* what;
    std::optional<TScreenPoint> corner;
    int width, height;
    TFrameMargins margins;
    TScreenRect client;
  };
  const TFrameMargins wm{1, 20, 1, 5};
  const TFrameMargins none;
  const TScreenRect area{0, 0, 1366, 768};
  const Row rows[] = {
      {"stored: the frame at the corner", TScreenPoint{113, 6}, 1065, 628, wm, {114, 26, 1065, 628}},
      {"stored at the top edge", TScreenPoint{61, 0}, 1242, 671, wm, {62, 20, 1242, 671}},
      {"no window manager: the client at the corner",
       TScreenPoint{113, 6},
       1065,
       628,
       none,
       {113, 6, 1065, 628}},
      {"none stored: the frame centred", std::nullopt, 1242, 632, wm, {62, 75, 1242, 632}},
      {"stored near the bottom: moved up", TScreenPoint{200, 700}, 1000, 600, wm, {201, 163, 1000, 600}},
      {"stored above the screen: moved down", TScreenPoint{100, -14}, 1000, 600, wm, {101, 20, 1000, 600}},
      {"as tall as the screen: cut to the frame's room", std::nullopt, 1242, 768, wm, {62, 20, 1242, 743}},
  };
  for (const Row& r : rows) {
    const TScreenRect client = PlaceByFrame(r.corner, r.width, r.height, r.margins, area);
    EXPECT_EQ(client.x, r.client.x) << r.what;
    EXPECT_EQ(client.y, r.client.y) << r.what;
    EXPECT_EQ(client.width, r.client.width) << r.what;
    EXPECT_EQ(client.height, r.client.height) << r.what;
  }
  // An area below a panel.
  const TScreenRect client = PlaceByFrame(TScreenPoint{0, 0}, 800, 600, wm, {0, 30, 1366, 738});
  EXPECT_EQ(client.x, 1);
  EXPECT_EQ(client.y, 50);
}

// A window grown at run time stays within the screen's available area: it
// moves back in across the edge it passed, keeping its size; only a window
// larger than the area is cut to it.
TEST(WindowFit, AGrownWindowMovesBackOntoTheScreenAndIsCutOnlyWhereLarger) {
  struct Row {
    const char* what;
    TScreenRect frame, kept;
  };
  const TScreenRect area{0, 0, 1366, 768};
  const Row rows[] = {
      {"inside: stays", {62, 68, 1242, 632}, {62, 68, 1242, 632}},
      {"past the bottom: moves up", {62, 68, 1242, 753}, {62, 15, 1242, 753}},
      {"past the right: moves left", {300, 10, 1242, 600}, {124, 10, 1242, 600}},
      {"exactly the area", {0, 0, 1366, 768}, {0, 0, 1366, 768}},
      {"taller than the area: at the top, cut", {62, 68, 1242, 900}, {62, 0, 1242, 768}},
      {"above and left of the area: moves in", {-40, -10, 800, 600}, {0, 0, 800, 600}},
      {"wider and lower: at the left, cut, moved up", {10, 500, 1500, 600}, {0, 168, 1366, 600}},
  };
  for (const Row& r : rows) {
    const TScreenRect kept = KeepWithinArea(r.frame, area);
    EXPECT_EQ(kept.x, r.kept.x) << r.what;
    EXPECT_EQ(kept.y, r.kept.y) << r.what;
    EXPECT_EQ(kept.width, r.kept.width) << r.what;
    EXPECT_EQ(kept.height, r.kept.height) << r.what;
  }
  // An area that does not start at the screen's corner (a panel above it).
  const TScreenRect kept = KeepWithinArea({100, 700, 800, 600}, {0, 30, 1366, 738});
  EXPECT_EQ(kept.y, 168);
  EXPECT_EQ(kept.height, 600);
}

// The size and place stored at the end are those the window had when it
// hid: a size that reaches it after that (a window manager's late answer to
// a resize asked before the trader left) is not the trader's. Shown again,
// the window's own count once more; closed, the size at the close counts.
TEST_F(EntryLayoutTest, TheLayoutStoredIsTheOneTheWindowHadWhenItHid) {
  TfrmMain form(nullptr, dir_);
  TFormPlacement place;
  place.window = &form;
  place.clientArea = form.clientArea();
  place.panels = form.Panels();
  ApplyFormLayout(place, TFormLayout{});
  form.show();
  ASSERT_TRUE(fxtest::waitUntil([&] { return form.isVisible(); }));
  const QSize left = form.size() + QSize(40, 30);
  form.resize(left);
  form.hide();
  form.resize(left - QSize(100, 50));
  TFormLayout stored;
  TakeFormLayout(place, stored);
  EXPECT_EQ(stored.Width, left.width());
  EXPECT_EQ(stored.Height, left.height());

  // Shown again and closed: the size at the close counts.
  form.show();
  ASSERT_TRUE(fxtest::waitUntil([&] { return form.isVisible(); }));
  form.resize(left + QSize(20, 10));
  form.close();
  form.resize(left);
  TakeFormLayout(place, stored);
  EXPECT_EQ(stored.Width, left.width() + 20);
  EXPECT_EQ(stored.Height, left.height() + 10);
}

}  // namespace
}  // namespace fxdesk
