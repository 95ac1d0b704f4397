#include "mainwindow/settings/uFormPlacement.h"

#include <QEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <string>

#include "mainwindow/settings/uWindowFit.h"
#include "platform/core/SettingsNotices.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/UnshownLayout.h"
#include "platform/ui/WindowFrame.h"

namespace fxdesk {

namespace {

// The window's least width and the least height the price pages keep.
constexpr int kLeastWindowWidth = 800;
constexpr int kPriceMinHeight = 120;

QRect ScreenOf(const QWidget& window) {
  return window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
}

TScreenRect AreaOf(const QWidget& window) {
  const QRect area = ScreenOf(window);
  return {area.x(), area.y(), area.width(), area.height()};
}

TFrameMargins MarginsOf(const QWidget& window) {
  const QMargins m = platform::ui::frameMargins(window);
  return {m.left(), m.top(), m.right(), m.bottom()};
}

TScreenRect ClientOf(const QWidget& window) {
  const QRect client = window.geometry();
  return {client.x(), client.y(), client.width(), client.height()};
}

// The client area set where it differs: placed with the client's geometry,
// which X11 keeps whether or not the window manager has framed the window
// yet (a frame position set before that would land on the client).
void SetClient(QWidget& window, const TScreenRect& client) {
  const QRect wanted(client.x, client.y, client.width, client.height);
  if (window.geometry() != wanted) window.setGeometry(wanted);
}

int ShownExtent(QWidget* panel) { return panel->isHidden() ? 0 : platform::ui::panelExtent(panel); }

// The depth frame shows beside the price pages (the horizontal entry).
bool DepthBesidePrices(const TFormPlacement& place) {
  const TDockedPanels& p = place.panels;
  return place.depthHeight && p.pnlLevelPrice != nullptr && p.pnlPrice != nullptr &&
         p.pnlLevelPrice->parentWidget() == p.pnlPrice && ShownExtent(p.pnlPrice) > 0 &&
         ShownExtent(p.pnlLevelPrice) > 0;
}

// Set on the window while room for the order rows is owed: a new layout
// asked for it on a page without the order table, which could not measure
// them; the fit that finds the table in view again gives it.
constexpr char kOrderRowsOwed[] = "fxOrderRowsOwed";

// The trade panel's height at which its table shows the least rows: what
// the panel holds besides the table's rows (page tabs, the page's boxes, the
// information strip, the header, frames) and the rows; 0 without a table
// shown.
int TradeRowsHeight(const TFormPlacement& place) {
  const platform::ui::StringGrid* grid = place.tradeGrid;
  if (grid == nullptr || !grid->view()->isVisibleTo(place.window)) return 0;
  return place.panels.pnlTrade->height() - grid->view()->viewport()->height() +
         kLeastTradeRows * grid->dataRowHeight();
}

// The window's place and size as the trader left them, the price panel's
// height with them: taken when the window closes, before its own close
// handling (which waits for the links) lets anything else reach it, or when
// it hides without a close. What comes after (a window manager's late answer
// to a resize asked just before, or its letting go of the window) changes
// nothing of what the end of the program stores. Shown again, the window's
// own count.
// Keeps the window's place as the trader left it (above); one per window,
// its child.
class TLeftPlaceWatch : public QObject {
 public:
  struct TLeft {
    TScreenRect frame;  // the frame's corner, the window's own size
    int priceHeight = 0;
  };

  TLeftPlaceWatch(QMainWindow& window, QWidget* pricePanel)
      : QObject(&window), window_(window), pricePanel_(pricePanel) {
    setObjectName(QLatin1String(kName));
    window.installEventFilter(this);
  }
  // Found by its name: the class has no meta-object of its own to find it by.
  static TLeftPlaceWatch* Of(const QMainWindow& window) {
    return dynamic_cast<TLeftPlaceWatch*>(
        window.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
  }
  const std::optional<TLeft>& Left() const { return left_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    const bool left =
        event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous() && !left_);
    if (left) {
      const TScreenRect frame = FrameAround(ClientOf(window_), MarginsOf(window_));
      left_ = TLeft{{frame.x, frame.y, window_.width(), window_.height()},
                    platform::ui::panelExtent(pricePanel_)};
    } else if (event->type() == QEvent::Show) {
      left_.reset();
    }
    return false;
  }

 private:
  QMainWindow& window_;
  QWidget* pricePanel_;
  std::optional<TLeft> left_;
  static constexpr char kName[] = "fxLeftPlaceWatch";
};

}  // namespace

int WindowWidthForNeeds(const QWidget& window, const std::vector<TStretchNeed>& needs, bool least) {
  int width = window.width();
  for (const TStretchNeed& n : needs)
    if (n.widget != nullptr && n.widget->isVisibleTo(&window))
      width =
          std::max(width, window.width() - n.widget->width() + (least && n.least >= 0 ? n.least : n.width));
  return width;
}

TStretchNeed TabsNeed(const QTabWidget& pages) {
  // The page control holds the tab bar and its corner widgets side by side;
  // the bar itself is only as wide as it is given.
  int corners = 0;
  for (Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner})
    if (const QWidget* w = pages.cornerWidget(corner); w != nullptr && w->isVisibleTo(&pages))
      corners += w->sizeHint().width();
  return {&pages, pages.tabBar()->sizeHint().width() + corners};
}

TStretchNeed GridPageNeed(const QTabWidget& pages, const platform::ui::StringGrid& grid) {
  int columns = 0;
  for (int c = 0; c < grid.colCount(); ++c) columns += grid.colWidth(c);
  // The grid's frame and the vertical scroll bar's room (the grid on a page
  // not shown has no view to ask); the page control's frame around the page
  // it shows.
  const int frames = grid.widthAroundColumns();
  const QWidget* page = pages.currentWidget();
  const int around = page != nullptr ? pages.width() - page->width() : 0;
  return {&pages, columns + frames + around};
}

void ApplyFormLayout(const TFormPlacement& place, const TFormLayout& layout) {
  QMainWindow& w = *place.window;
  // The window is made (not shown) and the window manager asked for the
  // title bar and borders it will add: the frame is sized and placed before
  // the window first shows.
  w.winId();
  platform::ui::askFrameMargins(w);
  if (!TLeftPlaceWatch::Of(w)) new TLeftPlaceWatch(w, place.panels.pnlPrice);
  if (layout.PriceH > 0) platform::ui::setPanelExtent(place.panels.pnlPrice, layout.PriceH);
  const QRect screen = ScreenOf(w);
  const QRect desktop = w.screen() ? w.screen()->availableVirtualGeometry() : screen;
  // A size the desktop cannot show is a bad value: reported, and the
  // default size serves (a size not stored keeps the window's own).
  const TFormLayout defaults;
  const auto storedWidth = StoredWindowExtent(layout.Width, desktop.width());
  const auto storedHeight = StoredWindowExtent(layout.Height, desktop.height());
  if (place.ini && !storedWidth)
    platform::reportBadSettingsValue(*place.ini, "FormSize", "Width", std::to_string(layout.Width));
  if (place.ini && !storedHeight)
    platform::reportBadSettingsValue(*place.ini, "FormSize", "Height", std::to_string(layout.Height));
  // A height the trader left is theirs: the trade pages' rows grow the
  // window only while none is stored.
  // A width the trader left is theirs too: the rows of figures and tabs
  // grow it only as far as they need to show every entry whole.
  // Lower than the layout would make it, the price panel gives up height so
  // that the window comes back as low as the trader left it.
  const bool heightOfTheTrader = layout.HeightStored && storedHeight;
  FitToScreen(place, storedWidth.value_or(layout.Width > 0 ? defaults.Width : w.width()),
              storedHeight.value_or(layout.Height > 0 ? defaults.Height : w.height()), !heightOfTheTrader,
              layout.WidthStored && storedWidth, heightOfTheTrader);
  // The stored place is the frame's corner; none: the frame centred. Either
  // way the title bar and borders stay on the screen, also where the window
  // grew since it was stored.
  std::optional<TScreenPoint> corner;
  if (auto stored = StoredWindowPlace(layout.MainX, layout.MainY, screen.width(), screen.height()))
    corner = TScreenPoint{stored->Left, stored->Top};
  const TScreenRect client = PlaceByFrame(corner, w.width(), w.height(), MarginsOf(w), AreaOf(w));
  w.setGeometry(client.x, client.y, client.width, client.height);
}

namespace {

// The window's least width in the layout it shows: the stretching rows at
// their least widths (the page tabs whole) and the status bar's texts and
// pictures side by side; within the screen's room (none: screenWidth 0).
void HoldLeastWidth(const TFormPlacement& place, int screenWidth) {
  QMainWindow& w = *place.window;
  platform::ui::layOutUnshown(w);
  int least = w.statusBar()->isHidden() ? 0 : w.statusBar()->minimumSizeHint().width();
  if (place.stretchNeeds)
    for (const TStretchNeed& n : place.stretchNeeds())
      if (n.widget != nullptr && n.widget->isVisibleTo(&w))
        least = std::max(least, w.width() - n.widget->width() + (n.least >= 0 ? n.least : n.width));
  if (screenWidth > 0) least = std::min(least, screenWidth);
  // Held by the client area, which spans the window: the window's own least
  // size still follows its layout.
  place.clientArea->setMinimumWidth(least);
}

// FitToScreen; growOnly: the window's present size is the least it keeps (a
// size the trader gave it, larger than the screen, too), and it is brought
// back onto the screen only when it grew.
// widthOfTheTrader: the stretching rows are measured at their least widths;
// heightOfTheTrader: the price panel gives up height to keep storedHeight.
void FitWindow(const TFormPlacement& place, int storedWidth, int storedHeight, bool roomForRows,
               bool growOnly, bool widthOfTheTrader, bool heightOfTheTrader) {
  QMainWindow& w = *place.window;
  const QSize before = w.size();
  const QRect screen = ScreenOf(w);
  const bool tableShown = place.tradeGrid != nullptr && place.tradeGrid->view()->isVisibleTo(&w);
  if (!roomForRows && tableShown && w.property(kOrderRowsOwed).toBool()) roomForRows = true;
  if (roomForRows) w.setProperty(kOrderRowsOwed, place.tradeGrid != nullptr && !tableShown);
  TWindowFitInput in;
  in.storedWidth = storedWidth;
  in.storedHeight = storedHeight;
  in.heightOfTheTrader = heightOfTheTrader;
  // The title bar and borders the window manager adds take their share of
  // the screen.
  const TFrameMargins frame = MarginsOf(w);
  in.availableWidth = screen.width();
  in.availableHeight = screen.height();
  in.frameWidth = frame.left + frame.right;
  in.frameHeight = frame.top + frame.bottom;
  // The trade pages keep at least the room their own controls need.
  const TDockedPanels& p = place.panels;
  const QSize tradeMin = p.pnlTrade->layout() ? p.pnlTrade->layout()->minimumSize() : QSize();
  const int across = ShownExtent(p.pnlEntrust) + ShownExtent(p.pnlLevelPrice) + tradeMin.width();
  // The stretching rows are measured at the window's present size, with the
  // layout placed.
  platform::ui::layOutUnshown(w);
  const int stretched =
      place.stretchNeeds ? WindowWidthForNeeds(w, place.stretchNeeds(), widthOfTheTrader) : 0;
  in.neededWidth =
      std::max({kLeastWindowWidth, place.entryStripWidth ? place.entryStripWidth() : 0, across, stretched});
  const int menu = w.menuBar()->isHidden() ? 0 : w.menuBar()->sizeHint().height();
  int strips = ShownExtent(p.pnlEntrustHorizontal);
  for (QWidget* panel : place.moreStrips) strips += ShownExtent(panel);
  const int centre = std::max(place.entryVerticalHeight ? place.entryVerticalHeight() : 0, tradeMin.height());
  const int bars = menu + w.statusBar()->sizeHint().height();
  in.heightBesidePrice = bars + strips + centre;
  // Where the order rows set the height, what else the laid-out window holds
  // above and below its panels (frames beside the bars) is theirs to make up.
  const int around =
      std::max(0, w.height() - ShownExtent(p.pnlPrice) - strips - p.pnlCenter->height() - bars);
  in.tradeRowsMore = roomForRows ? std::max(0, TradeRowsHeight(place) + around - centre) : 0;
  const int priceHeight = ShownExtent(p.pnlPrice);
  in.priceHeight = priceHeight;
  // The depth frame beside the price pages (the horizontal entry) shows every
  // row; a screen too low for it still takes height from the price panel.
  if (DepthBesidePrices(place)) in.priceHeight = std::max(priceHeight, place.depthHeight());
  in.minPriceHeight = std::min(in.priceHeight, kPriceMinHeight);
  TWindowFit fit = FitMainWindow(in);
  if (growOnly) {
    fit.width = std::max(fit.width, before.width());
    fit.height = std::max(fit.height, before.height());
  }
  if (fit.priceHeight != priceHeight) platform::ui::setPanelExtent(p.pnlPrice, fit.priceHeight);
  // The window's least size follows the smaller price panel before the resize.
  place.clientArea->updateGeometry();
  if (QLayout* own = w.layout()) own->activate();
  w.resize(fit.width, fit.height);
  // Rows placed anew at the new width may still want a few pixels more
  // (page tabs beside a corner button): one more step gives them.
  if (place.stretchNeeds) {
    platform::ui::layOutUnshown(w);
    const int more = std::min(WindowWidthForNeeds(w, place.stretchNeeds(), widthOfTheTrader),
                              in.availableWidth - in.frameWidth);
    if (more > w.width()) w.resize(more, w.height());
  }
  if (!growOnly || w.width() > before.width() || w.height() > before.height()) KeepOnScreen(w);
  HoldLeastWidth(place, in.availableWidth > 0 ? in.availableWidth - in.frameWidth : 0);
}

}  // namespace

void FitToScreen(const TFormPlacement& place, int storedWidth, int storedHeight, bool roomForRows,
                 bool widthOfTheTrader, bool heightOfTheTrader) {
  FitWindow(place, storedWidth, storedHeight, roomForRows, false, widthOfTheTrader, heightOfTheTrader);
}

// The window's present width is the trader's (or what grew it): the rows
// grow it only to their least widths.
void FitToContent(const TFormPlacement& place, bool roomForRows) {
  FitWindow(place, place.window->width(), place.window->height(), roomForRows, true, true, false);
}

void KeepOnScreen(QWidget& window) {
  const TFrameMargins margins = MarginsOf(window);
  const TScreenRect frame = FrameAround(ClientOf(window), margins);
  const TScreenRect kept = KeepWithinArea(frame, AreaOf(window));
  SetClient(window, ClientWithin(kept, margins));
}

void TakeFormLayout(const TFormPlacement& place, TFormLayout& layout) {
  const QMainWindow& w = *place.window;
  const TLeftPlaceWatch* watch = TLeftPlaceWatch::Of(w);
  if (watch && watch->Left() && !w.isVisible()) {
    const TLeftPlaceWatch::TLeft& left = *watch->Left();
    layout.MainX = left.frame.y;
    layout.MainY = left.frame.x;
    layout.Width = left.frame.width;
    layout.Height = left.frame.height;
    layout.PriceH = left.priceHeight;
    return;
  }
  const TScreenRect frame = FrameAround(ClientOf(w), MarginsOf(w));
  layout.MainX = frame.y;
  layout.MainY = frame.x;
  layout.Height = w.height();
  layout.Width = w.width();
  layout.PriceH = platform::ui::panelExtent(place.panels.pnlPrice);
}

}  // namespace fxdesk
