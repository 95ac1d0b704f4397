// Differs from fxdesk's: five pages with top lines; the entry's side hooks in; no self-select menu.
#include "vip/window/prices/uPricePages.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableView>

#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/prices/uRCPriceGrid.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/GridEvents.h"
#include "platform/ui/StringGrid.h"
#include "vip/window/prices/uLevelPriceFrame.h"

namespace vip {

using platform::ui::StringGrid;

namespace {

// The line under a price grid's header.
class TTopLine : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Builds the price tabs and the depth frame and ties them together. Grid signals end in the
  // hooks that the entry's side sets, and pushed quotes go through FPriceGrid to a grid row or
  // straight to the frame. A clicked or located row is first copied into the frame, which then
  // takes the quotes of that contract. In the code lists index 0 belongs to grid row 1, as row 0
  // is the header; the visible codes and the search for a contract both rest on this.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(128, 0, 0)); }
};

}  // namespace

// FPriceGrid is declared before ctx_, so it copies priceDecimals before the context is moved away.
// Swapping the two members would hand it an emptied context.
TPricePages::TPricePages(TContext context) : FPriceGrid(context.priceDecimals), ctx_(std::move(context)) {
  setObjectName(QStringLiteral("PricePages"));
  std::tie(pgcPrice, pmPriceConfig, NPriceConfig) = fxdesk::AddPriceTabs(*ctx_.pnlPrice);
  NStyleConfig = pmPriceConfig->addAction(QStringLiteral("外观自定义"));
  NStyleConfig->setObjectName(QStringLiteral("NStyleConfig"));
  connect(NPriceConfig, &QAction::triggered, this, [this] {
    if (OnPriceConfig) OnPriceConfig();
  });
  connect(NStyleConfig, &QAction::triggered, this, [this] {
    // menuPage_ is set by the right click that opens the menu; -1 means no grid has opened it yet.
    if (menuPage_ >= 0 && OnStyleConfig) OnStyleConfig(menuPage_);
  });
  for (int page = 0; page < kPricePages; ++page) BuildGrid(page);
  // Connected after the pages are built, so a page becoming current while the tabs are added calls
  // nothing here.
  connect(pgcPrice, &QTabWidget::currentChanged, this, [this](int page) {
    if (OnVisibleRowsChanged) OnVisibleRowsChanged(page);
  });

  FLevelPrice = new TFrameLevelPrice(ctx_.pnlLevelPrice, ctx_.priceDecimals);
  if (auto* layout = dynamic_cast<platform::ui::AlignLayout*>(ctx_.pnlLevelPrice->layout()))
    layout->addWidget(FLevelPrice, platform::ui::Align::Left, 170);
  FLevelPrice->OnLevelClick = [this](TFrameLevelPrice& frame, int row) {
    if (OnLevelClick) OnLevelClick(frame, row);
  };
}

TPricePages::~TPricePages() {
  // The grids outlive this object (their parents free them): their hooks
  // must not reach it any more.
  for (StringGrid* grid : Grids)
    if (grid) grid->setCellColorHook({});
  // The frame belongs to pnlLevelPrice and its hook holds a plain pointer to this object, so it is
  // cleared as well.
  FLevelPrice->OnLevelClick = nullptr;
}

void TPricePages::BuildGrid(int page) {
  const TPricePageInfo& info = kPricePageInfo[static_cast<std::size_t>(page)];
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(9);
  StringGrid* grid = fxdesk::AddPriceGridPage(
      *pgcPrice, {info.sheet, info.caption, info.grid, PriceGridColumns(), font, 19});
  Grids[static_cast<std::size_t>(page)] = grid;

  auto* line = new TTopLine(grid);
  line->setObjectName(QString::fromLatin1(info.topLine));
  // The width is only a start value; eventFilter fits the line to the grid at each resize.
  line->setGeometry(0, 20, grid->width(), 1);
  TopLines[static_cast<std::size_t>(page)] = line;

  grid->setCellColorHook([this, grid](int row, int col, QColor& color) {
    FPriceGrid.GetPriceCellColor(*grid, row, col, color);
  });
  // A quote repaints the cells it changed; the prices' colours compare them
  // with the settlement price, whose change repaints the row.
  grid->setRepaintChangedCellsOnly(true, {ptPreSquarePrice});
  grid->installEventFilter(this);
  connect(grid, &StringGrid::topRowChanged, this, [this, page](int) {
    if (page == ActivePricePage() && OnVisibleRowsChanged) OnVisibleRowsChanged(page);
  });
  // A grid that grows or shrinks, or first shows, shows other rows.
  connect(grid, &StringGrid::viewResized, this, [this, page] {
    if (page == ActivePricePage() && OnVisibleRowsChanged) OnVisibleRowsChanged(page);
  });
  connect(grid, &StringGrid::cellClicked, this,
          [this, page](int row, int) { AdvGridPrice_SelectClickCell(page, row); });
  connect(grid, &StringGrid::cellDoubleClicked, this, [this, page, grid](int row, int col) {
    if (row > 0 && OnPriceRowDoubleClick) OnPriceRowDoubleClick(page, *grid, row, col);
  });
  connect(grid, &StringGrid::cellRightClicked, this, [this, page](int, int) {
    // Stored before the menu opens, since the style action reads it to learn which grid was meant.
    menuPage_ = page;
    pmPriceConfig->popup(QCursor::pos());
  });
  // The watcher lives with the grid, which outlives this object.
  if (page >= ppZZ)
    grid->withView([self = QPointer<TPricePages>(this)](QTableView& view) {
      platform::ui::watchFocus(&view, [self](bool entered) {
        if (self && self->OnExchangeGridFocus) self->OnExchangeGridFocus(entered);
      });
    });
}

bool TPricePages::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    for (int page = 0; page < kPricePages; ++page) {
      if (watched != Grids[static_cast<std::size_t>(page)]) continue;
      QWidget* line = TopLines[static_cast<std::size_t>(page)];
      // Only the width follows the grid; the line keeps its height position. The event itself is
      // passed on, so the grid still handles its resize.
      line->setGeometry(0, line->y(), static_cast<QResizeEvent*>(event)->size().width(), 1);
    }
  }
  return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------ quote routing

int TPricePages::ActivePricePage() const { return pgcPrice->currentIndex(); }

void TPricePages::SetActivePage(int page) { pgcPrice->setCurrentIndex(page); }

bool TPricePages::DepthFrameVisible() const {
  // The width is tested too, because a panel folded to width 0 can still count as visible.
  return ctx_.pnlLevelPrice->width() > 0 && ctx_.pnlLevelPrice->isVisible();
}

void TPricePages::UpdatePriceRow(int page, const TQuoteRecord& q) {
  // Checked here because Grid(page) indexes the array and dereferences the pointer without a check
  // of its own.
  if (page < 0 || page >= kPricePages) return;
  FPriceGrid.UpdatePriceRow(page, Grid(page), q);
}

void TPricePages::ShowLevelQuote(const TQuoteRecord& q) { FLevelPrice->ShowLevelQuote(&q); }

// ------------------------------------------------------------ pages

void TPricePages::SetSelfSelectRows(const std::vector<std::pair<std::string, std::string>>& rows) {
  fxdesk::FillCodeRows(Grid(ppSelect), FPriceGrid.Codes[ppSelect], rows, ptCode, ptCodeName);
}

void TPricePages::LoadExchangePages(const std::filesystem::path& bailInfo) {
  for (int page = ppZZ; page <= ppZJ; ++page) FPriceGrid.LoadExchangeCodes(Grid(page), page, bailInfo);
  // Called once after all four pages are filled, as the codes behind the rows in view may now be
  // others.
  if (OnVisibleRowsChanged) OnVisibleRowsChanged(ActivePricePage());
}

std::vector<std::string> TPricePages::VisibleCodes(int page) const {
  std::vector<std::string> codes;
  if (page < 0 || page >= kPricePages) return codes;
  const StringGrid& grid = Grid(page);
  const TCodeList& list = FPriceGrid.Codes[static_cast<std::size_t>(page)];
  // Every row the trader sees a part of: a row the edge cuts shows prices
  // too.
  const int last = std::min(grid.firstRowInView() + grid.rowsInView() - 1, list.Count());
  for (int row = std::max(grid.firstRowInView(), 1); row <= last; ++row) codes.push_back(list[row - 1]);
  return codes;
}

void TPricePages::ShowRowInDepthFrame(int page, int row) {
  if (page < 0 || page >= kPricePages || row <= 0) return;
  const StringGrid& grid = Grid(page);
  // The code must go first: SetLevelCode clears all levels and limits and would wipe what
  // ShowLevelFromGrid has written.
  FLevelPrice->SetLevelCode(platform::trimBlanks(grid.cell(grid.columnByTag(ptCode), row)));
  FLevelPrice->ShowLevelFromGrid(grid, row);
}

void TPricePages::LocateContractInPriceGrids(std::string_view code, int exchangePage) {
  const bool exchange = exchangePage >= ppZZ && exchangePage <= ppZJ;
  // A code outside the exchange pages can still be on the self-selected page; if it is on neither,
  // the frame gets the code and the active page stays.
  const bool selfSelectLists = FPriceGrid.Codes[ppSelect].IndexOf(code) >= 0;
  if (!exchange && !selfSelectLists) {
    FLevelPrice->SetLevelCode(code);
    return;
  }
  const int active = ActivePricePage();
  const int page = exchange ? fxdesk::PageForContract(active, exchangePage, selfSelectLists) : ppSelect;
  if (page != active) SetActivePage(page);
  StringGrid& grid = Grid(page);
  FPriceGrid.GotoCode(page, grid, code);
  const int row = grid.row();
  // GotoCode returns nothing and leaves the selection alone when it does not find the code, so the
  // selected row may belong to another contract. Its code is compared before the row is used; on a
  // mismatch the page stays switched and the frame gets the code alone.
  if (row <= 0 || platform::trimBlanks(grid.cell(grid.columnByTag(ptCode), row)) != code) {
    FLevelPrice->SetLevelCode(code);
    return;
  }
  // Scrolls only if the row is out of view: with top row 1 and 10 visible rows, row 10 stays put
  // and row 11 becomes the top row.
  if (row < grid.topRow() || row >= grid.topRow() + grid.visibleRowCount()) grid.setTopRow(row);
  ShowRowInDepthFrame(page, row);
  // The entry's contract is kept among the quotes of the rows in view.
  if (OnVisibleRowsChanged) OnVisibleRowsChanged(page);
}

void TPricePages::AdvGridPrice_SelectClickCell(int page, int row) {
  if (row <= 0) return;
  // Runs before the hook, so the frame already holds the code and limits of the clicked row when
  // the entry's side reacts.
  ShowRowInDepthFrame(page, row);
  if (OnPriceRowClick) OnPriceRowClick(page, Grid(page), row);
}

}  // namespace vip
