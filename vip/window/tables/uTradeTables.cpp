// Differs from fxdesk: the pages' contents, queries and function numbers, refresh rules, menu items.
#include "vip/window/tables/uTradeTables.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "mainwindow/actions/uTradeGridKeys.h"
#include "mainwindow/prices/uRCPriceGrid.h"
#include "mainwindow/tables/uDelayedRefresh.h"
#include "mainwindow/tables/uGridFill.h"
#include "mainwindow/tables/uTradePages.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/GridEvents.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/answers/uAnswerRows.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/reports/uPushHandlers.h"
#include "vip/window/prices/uRCPriceGrid.h"
#include "vip/window/tables/uTradeTableColumns.h"
#include "vip/window/tables/uTradeTablesHost.h"

namespace vip {

using platform::ui::Align;
using platform::ui::AlignLayout;

// The list walk, the rate guard and the delayed refresh each read their time through this call, so
// their intervals are measured on one steady clock.
std::uint32_t ITradeTablesHost::TickCount() { return fxdesk::SteadyTickCount(); }

namespace {

// Counted in ticks of tmrRefresh_, which is set to 1000 ms, so the timer's own refresh comes after
// about fifteen seconds without another one.
constexpr int kRefreshTicks = 15;

// The object name is a grid's key throughout this unit: columns, menu items, event handlers and
// paging compare it as text. A name changed here has to change in those places too.
constexpr std::pair<TTradeGrid, const char*> kGridNames[] = {
    {TTradeGrid::AdvGridEntrust, "AdvGridEntrust"},
    {TTradeGrid::AdvGridEntrustBusin, "AdvGridEntrustBusin"},
    {TTradeGrid::AdvGridQueryEntrust, "AdvGridQueryEntrust"},
    {TTradeGrid::AdvGridQueryBusin, "AdvGridQueryBusin"},
    {TTradeGrid::AdvGridQueryFund, "AdvGridQueryFund"},
    {TTradeGrid::AdvGridQueryHold, "AdvGridQueryHold"},
    {TTradeGrid::AdvGridPreEntrust, "AdvGridPreEntrust"},
    {TTradeGrid::AdvGridQueryCurrent, "AdvGridQueryCurrent"},
    {TTradeGrid::AdvGridBankReq, "AdvGridBankReq"},
    {TTradeGrid::AdvGrid_LockHold, "AdvGrid_LockHold"},
    {TTradeGrid::AdvGridQueryHisEntrust, "AdvGridQueryHisEntrust"},
    {TTradeGrid::AdvGridQueryHisBusin, "AdvGridQueryHisBusin"},
    {TTradeGrid::AdvGridPreService, "AdvGridPreService"}};

// The trade pop-up menu's items a grid shows while it has the focus.
std::vector<std::string_view> GridMenuItems(std::string_view grid) {
  if (grid == "AdvGridEntrust") return {"NWithDraw", "NModiEntrustPrice", "mniNWithDrawAll"};
  if (grid == "AdvGridQueryEntrust")
    return {"NWithDraw", "NModiEntrustPrice", "mniNWithDrawAll", "mniNExportData"};
  if (grid == "AdvGridQueryBusin") return {"mniNExportData"};
  if (grid == "AdvGridQueryHold") return {"mniNExportData", "mniNDropOpen", "mniNLockHold"};
  // A grid not named above adds no items of its own, so GridEnter and GridExit change nothing for
  // it.
  return {};
}
// The union of the lists above. HideGridMenuItems hides what stands here, so an item added to a
// grid's list has to be added here as well, or it stays visible where it does not belong.
constexpr std::string_view kGridMenuItems[] = {"NWithDraw",      "NModiEntrustPrice", "mniNWithDrawAll",
                                               "mniNExportData", "mniNDropOpen",      "mniNLockHold"};

}  // namespace

// As a child of pnlTrade the object is deleted with that panel if it still exists then. The
// callbacks handed to the helpers capture this and reach the host when they run, so the host has
// to outlive the tables.
TTradeTables::TTradeTables(QWidget* pnlTrade, ITradeTablesHost& host)
    : QObject(pnlTrade),
      host_(host),
      commnGrid_(nullptr),
      positionProfits_([this](std::string_view code) { return host_.ContractMultiplier(code); }),
      walk_([this] { return host_.TickCount(); }, "EntrustNo"),
      queryFrequency_([this] { return host_.TickCount(); }),
      grids_(kGridNames) {
  setObjectName(QStringLiteral("TradeTables"));
  commnGrid_.PriceDecimals = [this](std::string_view code) { return host_.PriceDecimals(code); };
  commnGrid_.ReportProblem = [this](const std::string& text) { host_.ReportProblem(text); };
  BuildPages(pnlTrade);
  // The interval is set here, but the timer stands still until StartRefreshTimer.
  tmrRefresh_.setInterval(1000);
  connect(&tmrRefresh_, &QTimer::timeout, this, &TTradeTables::tmrRefreshTimer);
  delayedRefresh_ = new fxdesk::TDelayedRefresh(
      this, [this] { return host_.TickCount(); }, [this] { return DelayedRefresh(); });
  ExportDialog = fxdesk::CsvSaveDialog(pgcTrade_);
}

TTradeTables::~TTradeTables() { tmrRefresh_.stop(); }

// The name picks the columns and enters the grid into grids_, after which Grid(name) finds it.
// BuildPages relies on this when it hands grids to keys_ further down.
StringGrid* TTradeTables::NewGrid(QWidget* page, const char* name, int fixedRows) {
  StringGrid* grid = fxdesk::NewTradeGrid(page, name, TradeGridColumns(name), fixedRows);
  grids_.Add(name, grid);
  ConnectGrid(grid);
  return grid;
}

// The handlers are chosen by the grid's object name, so it has to be set before this call. Each
// connection captures the grid or its name by value, because it lives on after the function
// returns.
void TTradeTables::ConnectGrid(StringGrid* grid) {
  const std::string name = grid->objectName().toStdString();
  fxdesk::SetTradeGridColors(*grid, {&TRCPriceGrid::HoldGridGetCellColor, &TRCPriceGrid::FundGridGetCellColor,
                                     &TTradeTables::AdvGridEntrustGetCellColor});
  connect(grid, &StringGrid::cellRightClicked, this,
          [this, grid](int row, int) { ShowTradeMenu(grid, row); });
  if (name == "AdvGridEntrust" || name == "AdvGridQueryEntrust")
    connect(grid, &StringGrid::cellDoubleClicked, this, [this, grid](int row, int) {
      // A double click on a header row is let through without cancelling anything; the rows from
      // fixedRows() on are orders.
      if (row >= grid->fixedRows()) host_.CancelEntrustRow(*grid, row);
    });
  // The fund grid is made with no fixed rows, so it has no header whose font could follow a moved
  // column.
  if (name != "AdvGridQueryFund")
    connect(grid, &StringGrid::columnMoved, this, [grid](int from, int to) {
      platform::ui::takeHeaderFontOnMove(*grid, from, to, platform::ui::HeaderFontParts::Whole);
    });
  if (name == "AdvGridEntrust" || name == "AdvGridQueryEntrust" || name == "AdvGridQueryBusin" ||
      name == "AdvGridQueryHold")
    grid->withView([this, name](QTableView& view) {
      // Just the four grids that GridMenuItems knows are watched, since the focus changes nothing
      // in the menu for the others.
      platform::ui::watchFocus(&view,
                               [this, name](bool entered) { entered ? GridEnter(name) : GridExit(name); });
    });
}

void TTradeTables::AdvGridEntrustGetCellColor(const StringGrid& grid, int row, int col, QColor& color) {
  fxdesk::TTradeTables::AdvGridEntrustGetCellColor(grid, row, col, color);
}

void TTradeTables::SwitchGridMenuItems(std::string_view grid, bool visible) {
  fxdesk::ShowMenuItems(*pmTrade_, GridMenuItems(grid), visible);
}

void TTradeTables::GridEnter(std::string_view grid) { SwitchGridMenuItems(grid, true); }
void TTradeTables::GridExit(std::string_view grid) { SwitchGridMenuItems(grid, false); }

void TTradeTables::HideGridMenuItems() { fxdesk::ShowMenuItems(*pmTrade_, kGridMenuItems, false); }

// Builds from the outside in: the pages first, then the grids on them, then the menu and the keys
// that look those grids up. Moving the key set-up above the grids would hand keys_ null pointers.
void TTradeTables::BuildPages(QWidget* pnlTrade) {
  pgcTrade_ = fxdesk::BuildTradePages(pnlTrade, grids_.pages);
  const std::vector<QWidget*>& pages = grids_.pages;
  btnRefresh_ = new QToolButton(pgcTrade_);
  btnRefresh_->setObjectName(QStringLiteral("btnRefresh"));
  btnRefresh_->setText(QStringLiteral("F5刷新"));
  btnRefresh_->setAutoRaise(true);
  pgcTrade_->setCornerWidget(btnRefresh_, Qt::TopRightCorner);
  connect(btnRefresh_, &QToolButton::clicked, this, [this] { btnRefreshClick(); });

  // F3 委托挂单: the pending orders, the day's fills beside them when chosen.
  QWidget* ts = pages[tpEntrust];
  QWidget* top = fxdesk::PageStrip(ts, 22);
  chkShowBusinDetail_ = new QCheckBox(QStringLiteral("并列显示成交信息"), top);
  chkShowBusinDetail_->setObjectName(QStringLiteral("chkShowBusinDetail"));
  fxdesk::LayoutOf(top)->addWidget(chkShowBusinDetail_, Align::Left, 140);
  // The box and its strip stay out of sight, yet its checked state is what the refresh commands,
  // FillsBesideShown and the F2 command read.
  chkShowBusinDetail_->hide();
  top->hide();
  connect(chkShowBusinDetail_, &QCheckBox::clicked, this, &TTradeTables::chkShowBusinDetailClick);
  splEntrust_ = new QSplitter(Qt::Horizontal, ts);
  splEntrust_->setObjectName(QStringLiteral("splEntrust"));
  // Dragging the bar cannot squeeze either grid down to nothing.
  splEntrust_->setChildrenCollapsible(false);
  fxdesk::LayoutOf(ts)->addWidget(splEntrust_, Align::Client);
  splEntrust_->addWidget(NewGrid(splEntrust_, "AdvGridEntrust"));
  StringGrid* beside = NewGrid(splEntrust_, "AdvGridEntrustBusin");
  splEntrust_->addWidget(beside);
  // When the window grows, the extra width goes to the pending orders and the fills keep the width
  // they were given.
  splEntrust_->setStretchFactor(0, 1);
  splEntrust_->setStretchFactor(1, 0);
  // Handle 1 is the bar in front of the second widget, so it can be fetched once both grids are in
  // the splitter. Handle 0 is one that Qt keeps hidden.
  splEntrust_->handle(1)->setObjectName(QStringLiteral("splEntrustBar"));
  beside->hide();
  SetEntrustBusinWidth(200);

  fxdesk::LayoutOf(pages[tpQueryEntrust])
      ->addWidget(NewGrid(pages[tpQueryEntrust], "AdvGridQueryEntrust"), Align::Client);

  QWidget* tb = pages[tpQueryBusiness];
  QWidget* modes = fxdesk::PageStrip(tb, 24);
  radios_ =
      fxdesk::AddBusinessRadios(modes, {"rbBusinDetail", "rbBusinEntrust", "rbBusinPrice", "rbBusinCode"});
  // The clicked signal comes from the user's click and not from setChecked, so a choice set by
  // code sends no query. Clicking the button that is already chosen asks for the fills again.
  for (QRadioButton* rb : radios_)
    connect(rb, &QRadioButton::clicked, this, [this, rb] {
      if (rb->isChecked()) rbBusinDetailClick();
    });
  fxdesk::LayoutOf(tb)->addWidget(NewGrid(tb, "AdvGridQueryBusin"), Align::Client);

  StringGrid* fund = NewGrid(pages[tpQueryFund], "AdvGridQueryFund", 0);
  fxdesk::ShapeFundGrid(*fund);
  fxdesk::LayoutOf(pages[tpQueryFund])->addWidget(fund, Align::Client);

  QWidget* th = pages[tpQueryHold];
  QWidget* holdTop = fxdesk::PageStrip(th, 24);
  chkQryHoldByAction_ = new QCheckBox(QStringLiteral("区分投机套保"), holdTop);
  chkQryHoldByAction_->setObjectName(QStringLiteral("chkQryHoldByAction"));
  fxdesk::LayoutOf(holdTop)->addWidget(chkQryHoldByAction_, Align::Left, 110);
  // Because clicked is used and not toggled, the setChecked call in ShowQryHoldByAction does not
  // come back here and cause another save and query.
  connect(chkQryHoldByAction_, &QCheckBox::clicked, this, &TTradeTables::chkQryHoldByActionClick);
  fxdesk::LayoutOf(th)->addWidget(NewGrid(th, "AdvGridQueryHold"), Align::Client);

  fxdesk::LayoutOf(pages[tpPreEntrust])
      ->addWidget(NewGrid(pages[tpPreEntrust], "AdvGridPreEntrust"), Align::Client);
  fxdesk::LayoutOf(pages[tpQueryCurrent])
      ->addWidget(NewGrid(pages[tpQueryCurrent], "AdvGridQueryCurrent"), Align::Client);
  fxdesk::LayoutOf(pages[tpBankReq])->addWidget(NewGrid(pages[tpBankReq], "AdvGridBankReq"), Align::Client);

  // The trade grids' pop-up menu; the order and position actions add their
  // items to it.
  pmTrade_ = new QMenu(pgcTrade_);
  pmTrade_->setObjectName(QStringLiteral("pmTrade"));
  mniNExportData_ = pmTrade_->addAction(QStringLiteral("数据导出"));
  mniNExportData_->setObjectName(QStringLiteral("mniNExportData"));
  // menuGrid_ is null until a grid has been right-clicked, and until then the export has nothing
  // to work on.
  connect(mniNExportData_, &QAction::triggered, this, [this] {
    if (menuGrid_) mniNExportDataClick(*menuGrid_);
  });
  // At this point the menu holds just the export item; items added to it later are not touched by
  // this call.
  HideGridMenuItems();

  // The page keys arrive as tags for mnuEntrustClick. The refresh key passes true and so obeys the
  // 100 ms guard, while the corner button passes false and does not.
  fxdesk::AddPageKeys(
      pnlTrade, [this](int tag) { mnuEntrustClick(tag); }, [this] { mnuFlashClick(true); });
  // A shortcut works once its action belongs to a widget, hence the addAction on the panel below.
  // With the window context it answers wherever the focus is in that window.
  auto* f2 = new QAction(pnlTrade);
  f2->setObjectName(QStringLiteral("NQueryBusinInEntrust"));
  f2->setText(QStringLiteral("分页查成交"));
  f2->setShortcut(QKeySequence(Qt::Key_F2));
  f2->setShortcutContext(Qt::WindowShortcut);
  connect(f2, &QAction::triggered, this, [this] { NQueryBusinInEntrustClick(); });
  pnlTrade->addAction(f2);

  // Down and Page Down on the last row ask the next page; Delete on an order
  // row cancels it as a double click on its first cell does.
  keys_ = new fxdesk::TTradeGridKeys([this](StringGrid& grid) { RequestNextPage(grid); }, this);
  // The fund, pre-order and bank request grids are left out, as RequestNextPage has no further
  // page to ask for on their pages.
  for (const char* name : {"AdvGridEntrust", "AdvGridEntrustBusin", "AdvGridQueryEntrust",
                           "AdvGridQueryBusin", "AdvGridQueryHold", "AdvGridQueryCurrent"})
    keys_->Watch(Grid(name));
  for (const char* name : {"AdvGridEntrust", "AdvGridQueryEntrust"})
    keys_->WatchDelete(Grid(name), [this](StringGrid& grid, int row) { host_.CancelEntrustRow(grid, row); });

  // Connected last, so that page changes made while the pages are being built send no queries.
  connect(pgcTrade_, &QTabWidget::currentChanged, this, [this](int) { pgcTradeChange(); });
}

QWidget* TTradeTables::Page(std::string_view name) const { return grids_.Page(name); }
StringGrid* TTradeTables::Grid(std::string_view name) const { return grids_.Grid(name); }
StringGrid* TTradeTables::Grid(TTradeGrid grid) const { return grids_.Grid(grid); }
void TTradeTables::RegisterGrid(TTradeGrid id, StringGrid* grid) { grids_.Register(id, grid); }

// ------------------------------------------------------------ fillers

namespace {

// Trading codes show whole: the column widens to the longest, as the price
// pages' code and name columns do (a hidden column stays hidden). An answer
// measures every row; a row added by itself is measured alone.
void WidenTradingCodes(StringGrid& grid) {
  fxdesk::TRCPriceGrid::ExtendColWidth(grid, grid.columnByName("FutuAccount"));
}
void WidenTradingCodeOf(StringGrid& grid, int row) {
  const int col = grid.columnByName("FutuAccount");
  // A missing column, a hidden one (width 0) and a row outside the data rows are left alone;
  // measuring a hidden column would bring it back into view.
  if (col < 0 || grid.colWidth(col) == 0 || row < grid.fixedRows() || row >= grid.rowCount()) return;
  // Ten pixels are kept as a margin. A code 62 pixels wide wants 72: a column of 70 grows to 72,
  // while one of 80 stays, since widths are not reduced here.
  const int wanted =
      QFontMetrics(grid.columnFont(col)).horizontalAdvance(grid.cellText(col, row).trimmed()) + 10;
  if (grid.colWidth(col) < wanted) grid.setColWidth(col, wanted);
}

}  // namespace

// An orders answer may be a page of a walk and goes to the walk's target; other answers are
// written straight into their grid. For positions the profits are worked out afterwards from the
// filled rows.
bool TTradeTables::FillGridByFunction(TTradeGrid id, TBizUnpacker& u, std::int32_t gridFunction) {
  StringGrid* grid = Grid(id);
  // Without a grid the answer is dropped unread and reported as whole, so the caller has no rest
  // to wait for.
  if (grid == nullptr) return true;
  // A further page of positions comes below the rows there are.
  const bool positions = id == TTradeGrid::AdvGridQueryHold && gridFunction == kFillHold;
  // Read before the fill below, because positionProfits_ needs to know whether the grid already
  // held a page when this answer came.
  const bool appended = positions && fxdesk::GridTag(*grid) != 0;
  if (id == TTradeGrid::AdvGridEntrust || id == TTradeGrid::AdvGridQueryEntrust) {
    // A page of a walk goes to the walk's stage (uListWalk.h); the page
    // after it is asked before it is written.
    entrustAnswerRows_ = fxdesk::AnswerRows(u);
    // A value from AskAhead is the position of the next page. It goes through SendEntrustsQuery
    // and not QueryEntrusts, which could begin a new walk. The row count taken above is kept for
    // EntrustsAnswered.
    if (const auto next =
            walk_.AskAhead(grid, entrustAnswerRows_, TRCCommnGrid::OrdersPageEnd(u, gridFunction)))
      SendEntrustsQuery(*next);
    StringGrid& target = walk_.Target(*grid);
    const bool whole = commnGrid_.FillGridByFunction(target, u, gridFunction);
    // The list shown is widened for its codes once the walk has shown it.
    if (&target == grid) WidenTradingCodes(*grid);
    return whole;
  }
  const bool whole = commnGrid_.FillGridByFunction(*grid, u, gridFunction);
  WidenTradingCodes(*grid);
  if (positions) {
    // Copied before the profits take in the answer, so the two lists can be compared. If A and B
    // were held and the answer again gives A and B, the host is not told; if C joins them, it is
    // told once.
    const std::vector<std::string> held = positionProfits_.Codes();
    positionProfits_.Answered(*grid, u, appended);
    if (positionProfits_.Codes() != held) host_.HeldContractsChanged();
  }
  return whole;
}

void TTradeTables::HoldQuote(const TQuoteRecord& quote) {
  if (StringGrid* grid = Grid(TTradeGrid::AdvGridQueryHold)) positionProfits_.Quote(*grid, quote);
}

void TTradeTables::InsertEntrustRow(TTradeGrid id, TBizUnpacker& u) {
  StringGrid* grid = Grid(id);
  // The row measured next is the grid's current row, so this relies on the filler leaving the
  // current row on the order it has just written.
  if (grid == nullptr || !commnGrid_.InsertEntrustRow(*grid, u)) return;
  WidenTradingCodeOf(*grid, grid->row());
}

void TTradeTables::InsertQueryEntrustRow(TTradeGrid id, TBizUnpacker& u) {
  StringGrid* grid = Grid(id);
  if (grid == nullptr || !commnGrid_.InsertQueryEntrustRow(*grid, u)) return;
  WidenTradingCodeOf(*grid, grid->row());
}

// Works on the grid handed in, which may be a walk's stage and not the list on show; the id tells
// just which list's rules apply. An empty status is tested first because front() on an empty
// string is not allowed.
void TTradeTables::LayReport(TTradeGrid id, StringGrid& grid, const TKeptReport& r) {
  // The pending orders lose an order that has ended, as when its report
  // first arrived.
  if (id == TTradeGrid::AdvGridEntrust && !r.status.empty() &&
      PendingRowEnds(r.status.front(), r.fill.has_value()))
    commnGrid_.RemoveEntrustRow(grid, r.entrustNo);
  commnGrid_.UpdateEntrustByPush(grid, r.entrustNo, r.fill, r.status);
}

int TTradeTables::ActiveTradePage() const { return pgcTrade_->currentIndex(); }

void TTradeTables::SetActivePage(int page) {
  // Blocks currentChanged, which would refresh the page by itself. The key and menu commands
  // refresh after calling this, so without the block one key press would send the queries twice.
  const QSignalBlocker block(pgcTrade_);
  pgcTrade_->setCurrentIndex(page);
}

bool TTradeTables::FillsBesideShown() const { return chkShowBusinDetail_->isChecked(); }

void TTradeTables::RemoveEntrustRow(TTradeGrid id, std::int32_t entrustNo) {
  if (StringGrid* grid = Grid(id)) commnGrid_.RemoveEntrustRow(*grid, entrustNo);
}

// A report can meet the lists in three states: a query on its way, an order not listed yet, or a
// row already there. Each has its own step below, and one report may go through more than one of
// them.
void TTradeTables::UpdateEntrustByPush(TTradeGrid id, std::int32_t entrustNo,
                                       const std::optional<TPushedFill>& fill, std::string_view status) {
  // The answer on its way may have been drawn up before this report and would put the old state
  // back, so a copy is kept for EntrustsAnswered. This comes before the grid test, so it is kept
  // even when there is no grid.
  if (reportsOverQuery_.QueryOnItsWay()) reportsOverQuery_.Reported({entrustNo, fill, std::string(status)});
  StringGrid* grid = Grid(id);
  if (grid == nullptr) return;
  // Row 0 is the header, so a result below 1 means the order is not listed. The report kept in
  // that case is held by value, as the fill and status passed in need not outlive this call.
  const std::string no = std::to_string(entrustNo);
  // A report of an order not listed yet may have overtaken the order's own
  // answer (it comes on the push link): the answer's row takes it.
  if (fxdesk::FindRow(*grid, "EntrustNo", no) < 1)
    commnGrid_.KeepUnlistedReport(
        *grid, no, [this, id, r = TKeptReport{entrustNo, fill, std::string(status)}](StringGrid& g) {
          LayReport(id, g, r);
        });
  commnGrid_.UpdateEntrustByPush(*grid, entrustNo, fill, status);
}

// Closes one orders answer: the kept reports are laid over it, then the walk decides whether to go
// on. True means no further page is awaited.
bool TTradeTables::EntrustsAnswered(std::optional<TTradeGrid> shown) {
  // Taken before the grid is looked at, so the reports belonging to this answer are used up even
  // when it was shown nowhere.
  const std::vector<TKeptReport> over = reportsOverQuery_.Answered();
  StringGrid* grid = shown ? Grid(*shown) : nullptr;
  if (grid != nullptr) {
    // Laid over what the answer was written into: the walk's stage while a
    // walk goes on, so that the list it shows at its end holds them.
    StringGrid& target = walk_.Target(*grid);
    for (const TKeptReport& r : over) LayReport(*shown, target, r);
  }
  // No value means nothing is to be sent from here, a position means the walk goes on from there,
  // and an empty text means a new walk from the first page. In the last case the finished list is
  // already on show, so midWalk is false and it gets widened.
  const auto next = walk_.Answered(grid, entrustAnswerRows_);
  // Widened once the list is shown, not for each page of a walk.
  const bool midWalk = next ? !next->empty() : walk_.Waiting();
  if (grid != nullptr && !midWalk) WidenTradingCodes(*grid);
  if (next) {
    SendEntrustsQuery(next->empty() ? kFirstEntrustPage : std::string_view(*next));
    walk_.PrepareStage();
  }
  // Asked after the sending above, so a walk that has just gone on or begun anew is taken into
  // account.
  return !walk_.Waiting();
}

void TTradeTables::AddBusinessByPush(TTradeGrid id, const TBusinessReportRecord& record) {
  if (StringGrid* grid = Grid(id)) {
    commnGrid_.AddBusinessByPush(*grid, record);
    // Row 1, directly below the header, is measured as the new fill, so this relies on the filler
    // putting it at the top.
    WidenTradingCodeOf(*grid, 1);
  }
}

void TTradeTables::FollowReportedOrder(TTradeGrid id, std::int32_t entrustNo) {
  StringGrid* grid = Grid(id);
  if (grid == nullptr) return;
  if (fxdesk::FindRow(*grid, "EntrustNo", std::to_string(entrustNo)) > 0) return;
  if (std::find(askedUnlisted_.begin(), askedUnlisted_.end(), entrustNo) != askedUnlisted_.end()) return;
  // With 256 numbers held, the next one pushes out the oldest; an order pushed out this way could
  // be asked for once more if it is still not listed.
  if (askedUnlisted_.size() == kMaxUnlisted) askedUnlisted_.pop_front();
  // Remembered before the query, so later reports of the order do not ask again even if the walk
  // refuses to start now.
  askedUnlisted_.push_back(entrustNo);
  QueryEntrusts(kFirstEntrustPage);
}

void TTradeTables::RequestDelayedRefresh() { delayedRefresh_->Request(); }

bool TTradeTables::DelayedRefresh() {
  // Every report may have moved the money (frozen, released, paid): the
  // fund is asked on any page, so that the entry's 可用金 follows; the fund
  // page shows the answer, the positions page is asked as well.
  const int page = ActiveTradePage();
  // The waiting text appears just on the fund page; elsewhere this is a background query and the
  // status line is left as it is.
  QueryFund(page == tpQueryFund);
  if (page == tpQueryHold) QueryHold("");
  return true;
}

// ------------------------------------------------------------ queries

StringGrid* TTradeTables::OrdersShown() const {
  switch (ActiveTradePage()) {
    case tpEntrust:
      return Grid(TTradeGrid::AdvGridEntrust);
    case tpQueryEntrust:
      return Grid(TTradeGrid::AdvGridQueryEntrust);
    default:
      return nullptr;
  }
}

void TTradeTables::QueryEntrusts(std::string_view position) {
  // A first page needs the walk's consent, and when Start declines nothing is sent. Any other
  // position is sent as a plain request for that page.
  if (position == kFirstEntrustPage && !walk_.Start(OrdersShown())) return;
  SendEntrustsQuery(position);
  walk_.PrepareStage();
}

void TTradeTables::SendEntrustsQuery(std::string_view position) {
  TRequestHeader h = host_.FillRequestHeader();
  platform::writeFixed(h.position_str, sizeof h.position_str, position);
  // Both order lists use the same function number; the status filter of the page on show is what
  // tells the two queries apart.
  platform::writeFixed(h.en_entrust_status, sizeof h.en_entrust_status,
                       EntrustStatusFilter(ActiveTradePage()));
  host_.SendQuery(FN_QUERY_ENTRUSTS, h);
  // From here until the answer, UpdateEntrustByPush keeps copies of the reports that arrive. A
  // query sent without this call could overwrite newer states.
  reportsOverQuery_.QuerySent();
  host_.ShowWaitingAnswer(FN_QUERY_ENTRUSTS);
}

// The index follows the order in which BuildPages names the buttons, from 0 for rbBusinDetail to 3
// for rbBusinCode, so reordering them changes the query mode. With none checked the result is 0.
int TTradeTables::BusinessRadioMode() const {
  for (int i = 0; i < 4; ++i)
    if (radios_[static_cast<std::size_t>(i)]->isChecked()) return i;
  return 0;
}

void TTradeTables::QueryBusiness(std::string_view position) {
  TRequestHeader h = host_.FillRequestHeader();
  platform::writeFixed(h.position_str, sizeof h.position_str, position);
  h.query_mode = BusinessQueryMode(ActiveTradePage(), BusinessRadioMode(), fillsPerOrder_);
  host_.SendQuery(FN_QUERY_BUSINESS_BY_MODE, h);
  host_.ShowWaitingAnswer(FN_QUERY_BUSINESS_BY_MODE);
}

void TTradeTables::QueryFund(bool waitingText) {
  host_.SendQuery(FN_QUERY_FUND, host_.FillRequestHeader());
  if (waitingText) host_.ShowWaitingAnswer(FN_QUERY_FUND);
}

void TTradeTables::QueryHold(std::string_view position) {
  TRequestHeader h = host_.FillRequestHeader();
  platform::writeFixed(h.position_str, sizeof h.position_str, position);
  h.action_in = chkQryHoldByAction_->isChecked() ? 1 : 0;
  host_.SendQuery(FN_QUERY_HOLD, h);
  host_.ShowWaitingAnswer(FN_QUERY_HOLD);
}

void TTradeTables::QueryCurrents(std::string_view position) {
  TRequestHeader h = host_.FillRequestHeader();
  platform::writeFixed(h.position_str, sizeof h.position_str, position);
  host_.SendQuery(FN_QUERY_CURRENTS, h);
  host_.ShowWaitingAnswer(FN_QUERY_CURRENTS);
}

// ------------------------------------------------------------ commands

void TTradeTables::Run(const std::vector<TPageRequest>& requests, bool fromTimer) {
  // The queries go out in the order of the list. Whether the timer asked matters to the bank page
  // alone; the other queries are the same either way.
  for (const TPageRequest& r : requests) {
    switch (r.query) {
      case TPageQuery::Entrusts:
        QueryEntrusts(r.position);
        break;
      case TPageQuery::Business:
        QueryBusiness(r.position);
        break;
      case TPageQuery::Fund:
        QueryFund();
        break;
      case TPageQuery::Hold:
        QueryHold(r.position);
        break;
      case TPageQuery::Currents:
        QueryCurrents(r.position);
        break;
      case TPageQuery::BankPage:
        host_.RefreshBankPage(fromTimer);
        break;
    }
  }
}

void TTradeTables::RefreshActiveTab() {
  const int page = ActiveTradePage();
  host_.LayoutEntryArea(page);
  Run(PageRefreshRequests(page, host_.ContractListLoaded(), chkShowBusinDetail_->isChecked()), false);
  // Starts the timer's count again. A page refreshed at tick 14 is next refreshed by the timer
  // fifteen ticks later, not one.
  refreshTag_ = 0;
}

void TTradeTables::RefreshAllTables() {
  const int page = ActiveTradePage();
  host_.LayoutEntryArea(page);
  Run(ReconnectRequests(page, host_.ContractListLoaded(), chkShowBusinDetail_->isChecked()), false);
  refreshTag_ = 0;
}

void TTradeTables::TradeLinkLost() {
  walk_.LinkLost();
  reportsOverQuery_.LinkLost();
}

void TTradeTables::TradeLinkBack() { walk_.LinkBack(); }

void TTradeTables::mnuFlashClick(bool fromShortCut) {
  // With the last stamp at 1000 ms, a key at 1060 is refused and returns before Stamp, so a key at
  // 1110 passes.
  if (fromShortCut && queryFrequency_.TooSoon(100)) {
    platform::ui::messageBox(pgcTrade_, std::string(fxdesk::kQueryTooFastText), "操作信息",
                             platform::ui::MsgIcon::Warning);
    return;
  }
  RefreshActiveTab();
  // Stamped for unguarded refreshes too. CheckQueryFrequency uses the same guard object, so paging
  // 200 ms after a refresh falls within its 250 ms and is refused.
  queryFrequency_.Stamp();
}

void TTradeTables::mnuEntrustClick(int tag) {
  if (tag == 8) {
    host_.ClearEntryInput();
    return;
  }
  // The tag is an index into kPageKeyPages, hence the range test. Tag 6 needs the bank page; when
  // that is not enabled the page stays as it is, and the line below refreshes it all the same.
  if (tag >= 0 && tag <= 7 && (tag != 6 || host_.BankTabEnabled())) SetActivePage(fxdesk::kPageKeyPages[tag]);
  mnuFlashClick(true);
}

void TTradeTables::NNormalEntrustClick() {
  if (!pgcTrade_->window()->isVisible()) return;
  SetActivePage(tpEntrust);
  mnuFlashClick(true);
}

bool TTradeTables::CheckQueryFrequency() {
  if (queryFrequency_.Take(250)) return true;
  platform::ui::messageBox(pgcTrade_, std::string(fxdesk::kQueryTooFastText), "操作提示",
                           platform::ui::MsgIcon::Warning);
  return false;
}

void TTradeTables::RequestNextPage(StringGrid& grid, fxdesk::TPageWalk walk) {
  const std::string name = grid.objectName().toStdString();
  // The second callback tells whether a query was sent; false means there is no page to wait for.
  // It captures the local name by reference, so it has to run before this call returns.
  fxdesk::RequestGridPage(
      grid, [this] { return CheckQueryFrequency(); },
      [&](const std::string& hint) {
        // The pages of a walk come one after the other; the list it shows
        // at its end is whole.
        if (walk_.Waiting() && (name == "AdvGridEntrust" || name == "AdvGridQueryEntrust")) return false;
        // The page on show decides the query. Just the pending orders' page has two grids with
        // different queries, so there the grid's name decides as well.
        switch (ActiveTradePage()) {
          case tpEntrust:
            if (name == "AdvGridEntrust")
              QueryEntrusts(hint);
            else if (name == "AdvGridEntrustBusin")
              QueryBusiness(hint);
            else
              return false;
            return true;
          case tpQueryEntrust:
            QueryEntrusts(hint);
            return true;
          case tpQueryBusiness:
            QueryBusiness(hint);
            return true;
          case tpQueryHold:
            QueryHold(hint);
            return true;
          case tpQueryCurrent:
            QueryCurrents(hint);
            return true;
          default:
            return false;
        }
      },
      walk);
}

void TTradeTables::StartRefreshTimer() {
  // Later calls do nothing, since starting a running QTimer again would put off its next tick.
  if (refreshStarted_) return;
  refreshStarted_ = true;
  tmrRefresh_.start();
}

void TTradeTables::tmrRefreshTimer() {
  // Stopped while the work is done, so no second tick can come in if a query opens a message box
  // with its own event loop; the next second counts from the end of the work.
  tmrRefresh_.stop();
  // Raised before the comparison: from 0 the fifteenth tick makes 15 and refreshes, and the count
  // goes back to 0.
  if (++refreshTag_ >= kRefreshTicks) {
    refreshTag_ = 0;
    Run(TimerRefreshRequests(ActiveTradePage()), true);
  }
  // The handler can also be called directly, and then it must not set a timer going that was not
  // started.
  if (refreshStarted_) tmrRefresh_.start();
}

// ------------------------------------------------------------ view options

void TTradeTables::InitTradeWindow(const TCommonFieldFlags& flags,
                                   const std::array<StringGrid*, 5>& priceGrids,
                                   const std::array<QWidget*, 5>& topLines) {
  flags_ = flags;
  // The folder and dictionary are given to commnGrid_ before any style is loaded below. SaveStyles
  // does nothing as long as the folder is empty.
  commnGrid_.FFolder = host_.UserDir();
  commnGrid_.FDictionary = host_.Dictionary();
  for (std::size_t page = 0; page < priceGrids.size(); ++page)
    if (priceGrids[page]) commnGrid_.LoadTableGridStyle(*priceGrids[page], flags, topLines[page]);
  for (const char* name : {"AdvGridEntrust", "AdvGridQueryEntrust", "AdvGridQueryBusin"})
    commnGrid_.LoadTableGridStyle(*Grid(name), flags);
  TRCCommnGrid::InitFundGridLabels(*Grid("AdvGridQueryFund"), flags);
  for (const char* name : {"AdvGridQueryHold", "AdvGridQueryCurrent", "AdvGridBankReq", "AdvGridPreEntrust",
                           "AdvGridEntrustBusin"})
    commnGrid_.LoadTableGridStyle(*Grid(name), flags);
  FillPreEntrustGrid();
  // The bank page is there only for an account with bank transfers.
  pgcTrade_->setTabVisible(tpBankReq, host_.BankTabEnabled());
}

void TTradeTables::SaveStyles(const std::array<StringGrid*, 5>& priceGrids) {
  // Without a folder there is nowhere to write, so the styles are left unsaved and no problem is
  // reported.
  if (commnGrid_.FFolder.empty()) return;
  std::vector<const StringGrid*> order{priceGrids[0]};
  for (const char* name : {"AdvGridEntrust", "AdvGridQueryEntrust", "AdvGridQueryBusin", "AdvGridQueryHold",
                           "AdvGridQueryCurrent", "AdvGridBankReq", "AdvGridPreEntrust"})
    order.push_back(Grid(name));
  // The first price grid already leads the list, so this starts at 1. That makes one price grid,
  // seven trade grids, four more price grids and the fills beside the orders: thirteen.
  for (std::size_t page = 1; page < priceGrids.size(); ++page) order.push_back(priceGrids[page]);
  order.push_back(Grid("AdvGridEntrustBusin"));
  for (const StringGrid* grid : order) {
    std::string error;
    // A grid that cannot be saved is reported and the loop goes on, so one failure does not cost
    // the other grids their styles.
    if (grid != nullptr && !commnGrid_.SaveTableGridStyle(*grid, &error)) host_.ReportProblem(error);
  }
}

void TTradeTables::FillPreEntrustGrid() {
  const auto dir = host_.UserDir();
  if (!dir.empty()) commnGrid_.FillPreEntrustGrid(*Grid("AdvGridPreEntrust"), dir / "PreEntrust.xml");
}

void TTradeTables::SetEntrustBusinWidth(int width) {
  // Leaves the orders at least 100 pixels even before the splitter has a real size. For a width of
  // 200, a splitter of 80 counts as 300 and gives 100 and 200; one of 900 gives 700 and 200.
  const int total = std::max(splEntrust_->width(), width + 100);
  splEntrust_->setSizes({total - width, width});
  // The splitter does not lay out a hidden grid, so the grid is resized directly;
  // EntrustBusinWidth then reads the new width back while the fills are hidden.
  Grid("AdvGridEntrustBusin")->resize(width, Grid("AdvGridEntrustBusin")->height());
}

int TTradeTables::EntrustBusinWidth() const { return Grid("AdvGridEntrustBusin")->width(); }

void TTradeTables::chkShowBusinDetailClick() {
  const bool on = chkShowBusinDetail_->isChecked();
  Grid("AdvGridEntrustBusin")->setVisible(on);
  // The bar goes with the grid, and no query is sent here; the fills are asked for when the page
  // is next refreshed with the box checked.
  splEntrust_->handle(1)->setVisible(on);
}

void TTradeTables::NQueryBusinInEntrustClick() {
  if (!chkShowBusinDetail_->isChecked()) return;
  // Set before the query, because QueryBusiness reads it when it works out the mode.
  fillsPerOrder_ = true;
  QueryBusiness(kFirstEntrustPage);
}

void TTradeTables::rbBusinDetailClick() { QueryBusiness(kFirstEntrustPage); }

void TTradeTables::ShowQryHoldByAction(bool on) {
  chkQryHoldByAction_->setChecked(on);
  StringGrid* grid = Grid("AdvGridQueryHold");
  // A width of 0 hides the column, and the widening after an answer leaves a hidden column alone,
  // so the trading codes stay hidden while the split is off. A column the grid lacks gives a
  // negative index and is skipped.
  if (const int col = grid->columnByName("HedgeType"); col >= 0) grid->setColWidth(col, on ? 55 : 0);
  if (const int col = grid->columnByName("FutuAccount"); col >= 0) grid->setColWidth(col, on ? 70 : 0);
}

void TTradeTables::chkQryHoldByActionClick() {
  const bool on = chkQryHoldByAction_->isChecked();
  ShowQryHoldByAction(on);
  host_.SaveTradeIniInt("查持仓区分投机套保", on ? 1 : 0);
  // QueryHold reads the box for its action_in, so the refresh comes after the box and columns are
  // settled. Passing false skips the guard, so the click is not refused.
  mnuFlashClick(false);
}

void TTradeTables::ShowTradeMenu(StringGrid* grid, int row) {
  // Set before the menu opens, as the export item acts on this grid when it is chosen.
  menuGrid_ = grid;
  fxdesk::PopupGridMenu(*pmTrade_, kGridMenuItems, GridMenuItems(grid->objectName().toStdString()), *grid,
                        row);
}

void TTradeTables::mniNExportDataClick(StringGrid& grid) {
  std::string error;
  fxdesk::ShowExportResult(pgcTrade_, commnGrid_.ExportGridToCsv(grid, ExportDialog, error), error);
}

}  // namespace vip
