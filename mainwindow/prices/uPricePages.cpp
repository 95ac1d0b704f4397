/*
 * Builds the six price tabs with their grids, menu and depth frame, and keeps the quote
 * subscriptions in step with the rows on screen. Incoming quotes go to FPriceGrid together with
 * the page's grid, or to the depth frame. Scrolling, resizing, changing tabs and loading a list
 * lead to SubscribeVisibleQuotes, which collects the rows in view and hands them to Subscriptions.
 * One page number indexes Grids, kPricePages and the tabs alike. The self-selected contracts live
 * in a file of the user directory; the menu commands change that file and load it again.
 */
#include "mainwindow/prices/uPricePages.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "dialogs/ModalResults.h"
#include "dialogs/views/ufrmPriceGridStyleConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/GridEvents.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uSharedLists.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using platform::ui::StringGrid;

namespace {

// The extent given to the depth panel when its check box is ticked; 0 hides it.
constexpr int kLevelPanelWidth = 175;

// The push link of the main window as the subscriptions' link.
class TPushSubscriptionLink : public IQuoteSubscriptionLink {
 public:
  // Only the main window is kept, not its push link: each call asks PushComm() again, so a link
  // replaced in between is picked up, and without one the call does nothing.
  explicit TPushSubscriptionLink(IMainWindowServices& main) : main_(main) {}
  void CancelSubscription(std::int32_t cancelType, std::int32_t issueType) override {
    if (auto* push = main_.PushComm()) push->CancelSubscription(cancelType, issueType);
  }
  void SubscribeQuotes(const std::vector<std::string>& codes) override {
    if (auto* push = main_.PushComm()) push->SubscribeQuotes(codes);
  }
  void QueryQuoteSnapshot(const std::vector<std::string>& codes) override {
    if (auto* push = main_.PushComm()) push->QueryQuoteSnapshot(codes);
  }
  void SubscribeArbitrageQuotes(const std::vector<std::string>& codes) override {
    if (auto* push = main_.PushComm()) push->SubscribeArbitrageQuotes(codes);
  }
  void QueryArbitrageSnapshot(const std::vector<std::string>& codes) override {
    if (auto* push = main_.PushComm()) push->QueryArbitrageSnapshot(codes);
  }

 private:
  IMainWindowServices& main_;
};

// The column is looked up by name, so callers need not know where it stands in the grid. The
// result is trimmed, which lets callers compare codes and test for empty.
std::string TrimmedCell(const StringGrid& grid, const char* name, int row) {
  return platform::trimBlanks(grid.cell(grid.columnByName(name), row));
}

// One row a data row again: the grid cleared down to its header and one row.
void ClearToOneRow(StringGrid& grid) {
  // The rows go first, then the cells of what is left. The one blank data row that remains is what
  // VisibleRows recognises as an empty page.
  grid.setRowCount(grid.fixedRows() + 1);
  grid.clearCells();
}

}  // namespace

// Builds tabs, menu, grids and depth frame in that order, since each needs the ones before it. The
// widgets belong to the panels of the context, which must therefore be there already.
TPricePages::TPricePages(TContext context)
    : FPriceGrid([services = context.services](std::string_view code) {
        // -1 stands for unknown decimals, here when there are no services.
        return services ? services->GetPriceDecimals(code) : -1;
      }),
      ctx_(std::move(context)) {
  setObjectName(QStringLiteral("PricePages"));
  std::tie(pgcPrice, pmPriceConfig, NPriceConfig) = AddPriceTabs(*ctx_.pnlPrice);
  NAddToSelect = pmPriceConfig->addAction(QStringLiteral("加入自选"));
  NAddToSelect->setObjectName(QStringLiteral("NAddToSelect"));
  NDeleteSelect = pmPriceConfig->addAction(QStringLiteral("移出自选"));
  NDeleteSelect->setObjectName(QStringLiteral("NDeleteSelect"));
  // Starts hidden, because removing applies to the self-selected page alone; the focus handlers of
  // the grids swap it with NAddToSelect.
  NDeleteSelect->setVisible(false);
  pmPriceConfig->addSeparator();
  NStyleConfig = pmPriceConfig->addAction(QStringLiteral("外观自定义"));
  NStyleConfig->setObjectName(QStringLiteral("NStyleConfig"));
  connect(NPriceConfig, &QAction::triggered, this, [this] { NPriceConfigClick(); });
  connect(NAddToSelect, &QAction::triggered, this, [this] { NAddToSelectClick(); });
  connect(NDeleteSelect, &QAction::triggered, this, [this] { NDeleteSelectClick(); });
  connect(NStyleConfig, &QAction::triggered, this, [this] { NStyleConfigClick(); });

  // All grids are made before currentChanged is connected. Adding the first tab already makes it
  // current, and the handler would then look for grids that are not yet in Grids.
  for (int page = 0; page < kPricePageCount; ++page) BuildGrid(page);
  // The grid of the page that shows may have told its first size already.
  connect(pgcPrice, &QTabWidget::currentChanged, this, [this](int) { RowsInViewChanged(); });

  chkShowLevelPrice = new QCheckBox(QStringLiteral("行情盘口"), pgcPrice);
  chkShowLevelPrice->setObjectName(QStringLiteral("chkShowLevelPrice"));
  chkShowLevelPrice->setChecked(true);
  pgcPrice->setCornerWidget(chkShowLevelPrice, Qt::TopRightCorner);
  // Connected to clicked, which setChecked does not emit, so setting the box from code does not
  // resize the panel or refill the frame.
  connect(chkShowLevelPrice, &QCheckBox::clicked, this, [this] { chkShowLevelPriceClick(); });

  FLevelPrice = new TFrameLevelPrice(ctx_.pnlLevelPrice, [services = ctx_.services](std::string_view code) {
    return services ? services->GetPriceDecimals(code) : -1;
  });
  if (auto* layout = dynamic_cast<platform::ui::AlignLayout*>(ctx_.pnlLevelPrice->layout()))
    layout->addWidget(FLevelPrice, platform::ui::Align::Client);
  // The handler is looked up at the time of the double click, so OnLevelRowDoubleClick may be set
  // or replaced after construction.
  FLevelPrice->OnRowDoubleClick = [this](TFrameLevelPrice& frame, int row) {
    if (OnLevelRowDoubleClick) OnLevelRowDoubleClick(frame, row);
  };
}

// Reaches into the grids and the depth frame, so this object has to be destroyed before the panels
// that own them.
TPricePages::~TPricePages() {
  // The grids outlive this object (their parents free them): their hooks
  // must not reach it any more.
  for (StringGrid* grid : Grids)
    if (grid) grid->setCellColorHook({});
  // Qt ends signal connections whose context object is gone, but this callback is a plain function
  // holding this, so it is cleared by hand.
  FLevelPrice->OnRowDoubleClick = nullptr;
}

// Makes the tab control and a menu holding just the settings command; the caller adds further
// commands and connects them. The tabs are owned by the panel and the menu by the tabs, so nothing
// returned here is to be deleted by the caller.
std::tuple<QTabWidget*, QMenu*, QAction*> AddPriceTabs(QWidget& pnlPrice) {
  auto* pgcPrice = new QTabWidget(&pnlPrice);
  pgcPrice->setObjectName(QStringLiteral("pgcPrice"));
  pgcPrice->setDocumentMode(true);
  // The tabs fill the panel only where it has an AlignLayout; with another layout or none they are
  // children that the caller has to place.
  if (auto* layout = dynamic_cast<platform::ui::AlignLayout*>(pnlPrice.layout()))
    layout->addWidget(pgcPrice, platform::ui::Align::Client);
  auto* pmPriceConfig = new QMenu(pgcPrice);
  pmPriceConfig->setObjectName(QStringLiteral("pmPriceConfig"));
  QAction* NPriceConfig = pmPriceConfig->addAction(QStringLiteral("行情设置"));
  NPriceConfig->setObjectName(QStringLiteral("NPriceConfig"));
  return {pgcPrice, pmPriceConfig, NPriceConfig};
}

// Appends one grid as a new tab and gives it the designed colours, which a style file may replace
// later. The tab's index follows from the order of the calls, so pages must be added in page
// number order. The tab control owns the grid.
StringGrid* AddPriceGridPage(QTabWidget& pages, const TPriceGridPage& page) {
  auto* grid = new StringGrid(&pages);
  grid->setObjectName(QString::fromLatin1(page.grid));
  grid->setColumns(page.columns);
  for (int c = 0; c < grid->colCount(); ++c) {
    grid->setColumnFont(c, page.font, platform::ui::toQColor(kPriceGridColors.font));
    grid->setColumnHeaderFont(c, page.font, platform::ui::toQColor(kPriceGridColors.headerFont));
  }
  grid->setGridColor(platform::ui::toQColor(kPriceGridColors.background));
  grid->setHeaderColor(Qt::black);
  grid->setGridLineColor(QColor(64, 64, 64));
  grid->setSelectionColor(QColor(0, 0, 128));
  grid->setSelectionTextColor(Qt::white);
  grid->setHeaderRowHeight(22);
  grid->setDataRowHeight(page.rowHeight);
  // A stray letter must not move the selection to another contract: the
  // one-click orders trade the selected row.
  grid->setTypeAheadSearch(false);
  pages.addTab(grid, QString::fromUtf8(page.caption));
  // The sheet name travels with the grid as a dynamic property, since the grid's object name is
  // taken by the grid name.
  grid->setProperty("sheet", QString::fromLatin1(page.sheet));
  return grid;
}

// Creates the grid of one page, stores it in Grids and connects its events. It must run once per
// page from 0 upwards, so that the tab index equals the page number.
void TPricePages::BuildGrid(int page) {
  const TPricePageInfo& info = kPricePages[static_cast<std::size_t>(page)];
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(13);
  font.setBold(true);
  StringGrid* grid =
      AddPriceGridPage(*pgcPrice, {info.sheet, info.caption, info.grid,
                                   page == ppArbit ? ArbitGridColumns() : PriceGridColumns(), font, 20});
  Grids[static_cast<std::size_t>(page)] = grid;

  // The combination grid has other columns and tags, so its colours come from a routine of its
  // own.
  if (page == ppArbit)
    grid->setCellColorHook([this, grid](int row, int col, QColor& color) {
      FPriceGrid.GetArbitCellColor(*grid, row, col, color);
    });
  else {
    // The page number is captured with the grid, because one routine colours five contract grids.
    grid->setCellColorHook([this, grid, page](int row, int col, QColor& color) {
      FPriceGrid.GetPriceCellColor(page, *grid, row, col, color);
    });
    // A quote repaints the cells it changed; the prices' colours compare
    // them with the settlement price, whose change repaints the row.
    grid->setRepaintChangedCellsOnly(true, {ptPreSquarePrice});
  }
  connect(grid, &StringGrid::topRowChanged, this,
          [this, grid](int) { AdvGridPrice_SelectTopLeftChanged(grid); });
  // A grid that grows or shrinks, or first shows, shows other rows: they are
  // subscribed.
  connect(grid, &StringGrid::viewResized, this, [this, page] {
    // Grids on hidden tabs may be resized too; their rows are not on screen and must not replace
    // the subscription of the current page.
    if (page == ActivePricePage()) RowsInViewChanged();
  });
  connect(grid, &StringGrid::cellClicked, this,
          [this, page](int row, int col) { AdvGridPrice_SelectClickCell(page, row, col); });
  connect(grid, &StringGrid::cellDoubleClicked, this, [this, page, grid](int row, int) {
    // Row 0 is the header, so a double click there is not passed on.
    if (row > 0 && OnPriceRowDoubleClick) OnPriceRowDoubleClick(page, *grid, row);
  });
  connect(grid, &StringGrid::cellRightClicked, this, [this, grid](int row, int) {
    // The clicked row is selected before the menu opens, as the add and remove commands work on
    // the selected row. A click on the header leaves the selection as it was.
    if (row > 0) grid->setRow(row);
    pmPriceConfig->popup(QCursor::pos());
  });
  connect(grid, &StringGrid::columnMoved, this,
          [this, grid](int from, int to) { AdvGridPrice_SelectAfterColumnMoved(*grid, from, to); });
  grid->withView([this, page](QTableView& view) {
    // Entering or leaving a grid changes which menu commands show: one pair of handlers for the
    // self-selected page, one for the combination page and one shared by the four exchange pages.
    platform::ui::watchFocus(&view, [this, page](bool entered) {
      if (page == ppSelect)
        entered ? AdvGridPrice_SelectEnter() : AdvGridPrice_SelectExit();
      else if (page == ppArbit)
        entered ? AdvGridPrice_ArbitEnter() : AdvGridPrice_ArbitExit();
      else
        entered ? AdvGridPrice_ZZEnter() : AdvGridPrice_ZZExit();
    });
  });
}

// ------------------------------------------------------------ quote routing

int TPricePages::ActivePricePage() const { return pgcPrice->currentIndex(); }

// An extent of 0 means hidden. The main window's answer is preferred; the frame's own width is
// used where no panelExtent was supplied.
bool TPricePages::DepthFrameVisible() const {
  return ctx_.panelExtent ? ctx_.panelExtent(ctx_.pnlLevelPrice) > 0 : FLevelPrice->width() > 0;
}

void TPricePages::UpdatePriceRow(int page, const TQuoteRecord& q) {
  // Pages 0 to 4 share the contract columns. Page 5, the combination grid, is laid out differently
  // and gets its quotes through UpdateArbitLegs and UpdateArbitQuote.
  if (page >= 0 && page <= 4) FPriceGrid.UpdatePriceRow(page, Grid(page), q);
}

void TPricePages::UpdateArbitLegs(const TQuoteRecord& q) {
  // A contract's quote is offered to the combinations it may be a leg of. The depth frame goes
  // along only while its panel has an extent, otherwise a null pointer is passed.
  FPriceGrid.UpdateArbitLegs(Grid(ppArbit), Grid(ppDL), DepthFrameVisible() ? FLevelPrice : nullptr, q);
}

void TPricePages::UpdateArbitQuote(const TArbitQuoteRecord& q) {
  FPriceGrid.UpdateArbitQuote(Grid(ppArbit), Grid(ppDL), q);
}

void TPricePages::ShowLevelQuote(const TQuoteRecord& q) { FLevelPrice->ShowLevelQuote(q); }

void TPricePages::ShowArbitLevelQuote(const TArbitQuoteRecord& q) { FLevelPrice->ShowArbitLevelQuote(q); }

std::string TPricePages::DepthFrameContract() const { return FLevelPrice->Code(); }

// ------------------------------------------------------- pages and lists

std::filesystem::path TPricePages::UserFile(const char* name) const {
  // Without a user directory the result is an empty path instead of a bare file name, which would
  // point into the working directory. Callers test for empty before they read or write.
  const std::filesystem::path dir = ctx_.userDir ? ctx_.userDir() : std::filesystem::path();
  return dir.empty() ? std::filesystem::path() : dir / name;
}

// Follows the same rule as UserFile: an empty path means there is no place for styles. The page
// must be a valid index of kPricePages.
std::filesystem::path TPricePages::StyleFile(int page) const {
  const std::filesystem::path dir = ctx_.userDir ? ctx_.userDir() : std::filesystem::path();
  return dir.empty() ? std::filesystem::path()
                     : dir / "style" / kPricePages[static_cast<std::size_t>(page)].style;
}

// Fills the self-selected page (kind 0) or the combination page (kind 1) from its file, then
// subscribes anew. Without a user directory no lines are read and the page is loaded as an empty
// list.
void TPricePages::LoadSelfSelectCodes(int kind) {
  if (kind != 0 && kind != 1) return;
  const int page = kind == 0 ? ppSelect : ppArbit;
  StringGrid& grid = Grid(page);
  std::vector<std::string> lines;
  if (const auto file = UserFile(kind == 0 ? "SelectPriceCode.ini" : "SelectArbiPriceCode.ini");
      !file.empty())
    platform::readGbkLines(file, lines);
  TCodeList& list = FPriceGrid.Codes[static_cast<std::size_t>(page)];
  if (kind == 0) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Each line starts with code and name, parted by bars; the further fields are not needed here.
    for (const std::string& line : lines)
      rows.emplace_back(TToolKit::GetField(line, 0, '|'), TToolKit::GetField(line, 1, '|'));
    FillCodeRows(grid, list, rows, ptCode, ptCodeName);
  } else {
    list.Clear();
    // Holds the grid's updates together until the end of this branch, as many cells are written
    // one by one.
    StringGrid::UpdateBatch batch(grid);
    ClearToOneRow(grid);
    // With no lines the single blank row from ClearToOneRow stays, and the page then counts as
    // empty.
    if (!lines.empty()) grid.setRowCount(grid.fixedRows() + static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      const std::string& line = lines[i];
      // Every cell starts as a dash, so columns without a value yet are not blank; the known ones
      // are overwritten below.
      for (int c = 0; c < grid.colCount(); ++c) grid.setCell(c, row, "-");
      const std::string arbit = TToolKit::GetField(line, 0, '|');
      const std::string firstPart = TToolKit::GetField(arbit, 0, '&');
      // The first leg may follow a type word. From "SP c2405&c2409|F2" the part before & is "SP
      // c2405"; it has a blank, so its second word c2405 becomes the first leg. The second leg is
      // c2409, the code column keeps "SP c2405&c2409" and the exchange type is F2. Without a blank
      // the whole part is the leg.
      const std::string first =
          firstPart.find(' ') == std::string::npos ? firstPart : TToolKit::GetField(firstPart, 1, ' ');
      grid.setCell(grid.columnByName("FirstCode"), row, first);
      grid.setCell(grid.columnByName("SecondCode"), row, TToolKit::GetField(arbit, 1, '&'));
      grid.setCell(grid.columnByName("Code"), row, platform::trimBlanks(arbit));
      grid.setCell(grid.columnByName("ExchType"), row, TToolKit::GetField(line, 1, '|'));
      list.Add(platform::trimBlanks(arbit));
    }
  }
  // The old subscription belongs to rows that may have gone, so it is cancelled before the rows
  // now in view are subscribed.
  if (IQuoteSubscriptionLink* link = Link()) Subscriptions.CancelAll(*link);
  SubscribeVisibleQuotes("");
}

// Turns the contract list into lines of exchange type, code and name parted by commas, and gives
// the same lines to each of the four exchange pages along with its number.
void TPricePages::LoadExchangePages() {
  if (!ctx_.services) return;
  std::vector<std::string> lines;
  for (const auto& [key, c] : ctx_.services->Lists().FContractList) {
    lines.push_back(TrimmedField(c->futu_exch_type) + "," + TrimmedField(c->contract_code) + "," +
                    TrimmedField(c->contract_name));
  }
  for (int n = 1; n <= 4; ++n) FPriceGrid.LoadExchangeCodes(Grid(n), n, lines);
}

// A link handed in by the context has priority. Otherwise an adapter over the main window is made
// at first use and kept; without services the result is null, which callers must check.
IQuoteSubscriptionLink* TPricePages::Link() {
  if (ctx_.link) return ctx_.link;
  if (!ctx_.services) return nullptr;
  if (!pushLink_) pushLink_ = std::make_unique<TPushSubscriptionLink>(*ctx_.services);
  return pushLink_.get();
}

// Lists the rows on screen with their codes, top to bottom. An unknown page or one whose first
// data row has no code gives an empty list.
std::vector<TVisibleRow> TPricePages::VisibleRows(int page) const {
  std::vector<TVisibleRow> rows;
  if (page < 0 || page >= kPricePageCount) return rows;
  const StringGrid& grid = Grid(page);
  if (TrimmedCell(grid, "Code", 1).empty()) return rows;
  // Every row the trader sees a part of: a row the edge cuts shows prices
  // too.
  const int top = grid.firstRowInView();
  // At least one row is taken even if the view reports none. With top 5, 10 rows in view and a row
  // count of 12, the loop yields rows 5 to 11.
  const int count = std::max(1, grid.rowsInView());
  for (int r = top; r < top + count && r < grid.rowCount(); ++r) {
    TVisibleRow v;
    v.code = TrimmedCell(grid, "Code", r);
    // The legs and the exchange type are read for combinations alone; on contract pages these
    // fields stay empty.
    if (page == ppArbit) {
      v.firstCode = TrimmedCell(grid, "FirstCode", r);
      v.secondCode = TrimmedCell(grid, "SecondCode", r);
      v.exchType = TrimmedCell(grid, "ExchType", r);
    }
    rows.push_back(std::move(v));
  }
  return rows;
}

// With codes given, subscribes those and returns false; with an empty string it subscribes the
// rows in view and returns the answer of SubscribeVisible. RowsInViewChanged relies on that
// difference to decide whether the positions must be subscribed again. forPlugin matters only
// together with codes.
bool TPricePages::SubscribeVisibleQuotes(std::string_view codes, bool forPlugin) {
  // A missing pushLinkUp counts as a link that is up.
  if (ctx_.pushLinkUp && !ctx_.pushLinkUp()) return false;
  IQuoteSubscriptionLink* link = Link();
  if (!link) return false;
  if (!codes.empty()) {
    Subscriptions.SubscribeCodes(*link, codes, forPlugin);
    return false;
  }
  const int page = ActivePricePage();
  // The code in the order entry is handed over beside the visible rows, since its contract need
  // not be among them.
  return Subscriptions.SubscribeVisible(*link, page, VisibleRows(page),
                                        {EntryCode ? EntryCode() : std::string()});
}

// Subscribes the contracts of all positions, whether or not a grid shows them. Null entries are
// skipped, and no request is sent for an empty list.
void TPricePages::SubscribeHoldQuotes() {
  if (!ctx_.services || (ctx_.pushLinkUp && !ctx_.pushLinkUp())) return;
  std::vector<std::string> codes;
  for (const auto& [key, hold] : ctx_.services->Lists().FHoldList)
    if (hold) codes.push_back(TrimmedField(hold->contract_code));
  if (IQuoteSubscriptionLink* link = Link(); link && !codes.empty()) link->SubscribeQuotes(codes);
}

// Forgets what was subscribed before asking again; otherwise unchanged rows could pass for
// subscribed already. The null sender means there is no grid to repaint.
void TPricePages::Resubscribe() {
  Subscriptions.Forget();
  AdvGridPrice_SelectTopLeftChanged(nullptr);
}

// Repeats a click on the selected row to fill the depth frame. The tag -1 tells the click handler
// not to take the keyboard focus, and it must be set back to 0 afterwards, or real clicks would no
// longer focus the grid.
void TPricePages::RetargetDepthFrame() {
  const int page = ActivePricePage();
  if (page < 0) return;
  FLevelPrice->setProperty("tag", -1);
  AdvGridPrice_SelectClickCell(page, Grid(page).row(), 1);
  FLevelPrice->setProperty("tag", 0);
}

// Changing the tab emits currentChanged, so the new page's rows are subscribed through
// RowsInViewChanged. An index out of range is ignored.
void TPricePages::SetActivePage(int page) {
  if (page >= 0 && page < kPricePageCount) pgcPrice->setCurrentIndex(page);
}

void TPricePages::SetPageVisible(int page, bool visible) {
  if (page < 0 || page >= kPricePageCount) return;
  pgcPrice->setTabVisible(page, visible);
  if (!visible && pgcPrice->currentIndex() == page) pgcPrice->setCurrentIndex(ppSelect);
}

bool TPricePages::PageVisible(int page) const {
  return page >= 0 && page < kPricePageCount && pgcPrice->isTabVisible(page);
}

void TPricePages::LocateContractInPriceGrids(std::string_view code) {
  if (!ctx_.services) return;
  std::string exchange, stored;
  ctx_.services->FindContract(code, exchange, stored);
  // Only the types F1 to F4 have a page, and their digit is the page number: F3 gives 3, which is
  // ppSH. A contract not found or of another type leaves the pages as they are.
  if (exchange.size() != 2 || exchange[0] != 'F' || exchange[1] < '1' || exchange[1] > '4') return;
  const int n = exchange[1] - '0';
  const int active = ActivePricePage();
  // The self-selected page's row of the contract is selected as it is asked.
  const bool selfSelectLists = active != n && FPriceGrid.GotoCode(ppSelect, Grid(ppSelect), stored) != -1;
  const int page = PageForContract(active, n, selfSelectLists);
  if (page != active) {
    // The tab change would subscribe by way of RowsInViewChanged. It is silenced so that the call
    // below does this once, and that call subscribes the positions in any case.
    const QSignalBlocker block(pgcPrice);
    SetActivePage(page);
    AdvGridPrice_SelectTopLeftChanged(nullptr);
  }
  // Needed only for the exchange page; on the self-selected page the search above has already
  // selected the row.
  if (page == n) FPriceGrid.GotoCode(n, Grid(n), stored);
}

// Shows the dialog for kind 0 (contracts) or 1 (combinations) and loads the list again only after
// OK. The contract list is supplied for kind 0 alone; combination codes are asked for through
// QueryCombinationCodes.
void TPricePages::ShowSelfSelectDialog(int kind) {
  const std::filesystem::path dir = ctx_.userDir ? ctx_.userDir() : std::filesystem::path();
  if (dir.empty()) return;
  TfrmSelfPriceSelect dialog(pgcPrice->window());
  if (kind == 0 && ctx_.services)
    for (const auto& [key, c] : ctx_.services->Lists().FContractList) dialog.FContracts.push_back(*c);
  dialog.FConfigDir = dir;
  dialog.FMode = kind;
  dialog.QueryArbitCodes = [this](int n) {
    if (QueryCombinationCodes) QueryCombinationCodes(n);
  };
  // Lets RefreshSelfSelectDialog reach the dialog while the modal loop runs. The dialog lives on
  // the stack, so the pointer is cleared as soon as the loop ends.
  selfSelect_ = &dialog;
  const int result = platform::ui::showModal(dialog);
  selfSelect_ = nullptr;
  if (result == mrOk) LoadSelfSelectCodes(kind);
}

void TPricePages::RefreshSelfSelectDialog() {
  if (selfSelect_ && selfSelect_->isVisible()) selfSelect_->RefreshCodeList();
}

void TPricePages::ReloadStyles() {
  for (int page = 0; page < kPricePageCount; ++page) {
    const auto file = StyleFile(page);
    if (file.empty()) continue;
    std::string error;
    // A page whose style fails to load is reported, and the loop goes on with the next one.
    if (!FPriceGrid.LoadPriceGridStyle(page, Grid(page), file, &error) && OnStyleError) OnStyleError(error);
  }
}

void TPricePages::SaveStyles() {
  for (int page = 0; page < kPricePageCount; ++page)
    if (const auto file = StyleFile(page); !file.empty()) TRCPriceGrid::SavePriceGridStyle(Grid(page), file);
}

// --------------------------------------------------------------- handlers

void TPricePages::RowsInViewChanged() {
  // A subscription of the rows made anew cancelled the positions' contracts
  // with the old one.
  if (SubscribeVisibleQuotes("") && ctx_.services) SubscribeHoldQuotes();
}

// Unlike RowsInViewChanged, subscribes the positions whatever SubscribeVisibleQuotes returned. The
// sender is null when the call comes from code and not from a scrolled grid.
void TPricePages::AdvGridPrice_SelectTopLeftChanged(StringGrid* sender) {
  SubscribeVisibleQuotes("");
  if (ctx_.services) SubscribeHoldQuotes();
  if (sender) sender->update();
}

// Handles a click as well as calls from code that refill the depth frame. A data row is selected
// and shown; on the header, row 0, the column is handed to ExtendColWidth, the one place where col
// is used.
void TPricePages::AdvGridPrice_SelectClickCell(int page, int row, int col) {
  StringGrid& grid = Grid(page);
  if (row > 0) {
    grid.setRow(row);
    // The frame gets the code even while hidden; the row's prices are passed only when it can be
    // seen.
    FLevelPrice->SetLevelCode(TrimmedCell(grid, "Code", row));
    if (DepthFrameVisible()) FLevelPrice->ShowLevelFromGrid(grid, row, page == ppArbit);
  } else if (row == 0) {
    TRCPriceGrid::ExtendColWidth(grid, col);
  }
  // The tag is -1 during RetargetDepthFrame, which must not move the focus.
  if (FLevelPrice->property("tag").toInt() != -1) grid.setFocus();
}

void TPricePages::AdvGridPrice_SelectAfterColumnMoved(StringGrid& grid, int from, int to) {
  platform::ui::takeHeaderFontOnMove(grid, from, to, platform::ui::HeaderFontParts::Whole);
}

// On the self-selected page a contract can be removed but not added, so the two commands change
// places; leaving the grid reverses this.
void TPricePages::AdvGridPrice_SelectEnter() {
  NDeleteSelect->setVisible(true);
  NAddToSelect->setVisible(false);
}

void TPricePages::AdvGridPrice_SelectExit() {
  NDeleteSelect->setVisible(false);
  NAddToSelect->setVisible(true);
}

// The exchange pages have no list to configure, and NPriceConfigClick ignores them as well.
void TPricePages::AdvGridPrice_ZZEnter() { NPriceConfig->setVisible(false); }
void TPricePages::AdvGridPrice_ZZExit() { NPriceConfig->setVisible(true); }
// A combination cannot be added to the self-selected contracts; NAddToSelectClick accepts the
// exchange pages alone.
void TPricePages::AdvGridPrice_ArbitEnter() { NAddToSelect->setVisible(false); }
void TPricePages::AdvGridPrice_ArbitExit() { NAddToSelect->setVisible(true); }

void TPricePages::chkShowLevelPriceClick() {
  if (!chkShowLevelPrice->isChecked()) {
    if (ctx_.setPanelExtent) ctx_.setPanelExtent(ctx_.pnlLevelPrice, 0);
    return;
  }
  // The panel gets its width before the row is shown, because the click handler fills the frame
  // only if DepthFrameVisible says so. The combination page is not refilled here.
  if (ctx_.setPanelExtent) ctx_.setPanelExtent(ctx_.pnlLevelPrice, kLevelPanelWidth);
  const int page = ActivePricePage();
  if (page >= 0 && page <= 4) AdvGridPrice_SelectClickCell(page, Grid(page).row(), 1);
  if (OnDepthFrameShown) OnDepthFrameShown();
}

// Adds the selected contract of an exchange page to the self-selected file. It stops without a
// user directory or when the selected row has no code.
void TPricePages::NAddToSelectClick() {
  const int page = ActivePricePage();
  if (page < ppZZ || page > ppZJ) return;
  const auto file = UserFile("SelectPriceCode.ini");
  if (file.empty()) return;
  std::vector<std::string> lines;
  platform::readGbkLines(file, lines);
  StringGrid& grid = Grid(page);
  const int row = grid.row();
  const std::string code = TrimmedCell(grid, "Code", row);
  if (code.empty()) return;
  // The code field is compared whole: "c2405" is not "sc2405".
  for (const std::string& line : lines)
    if (platform::trimBlanks(TToolKit::GetField(line, 0, '|')) == code) {
      // Already listed: no second line is written, and the page is just loaded from the file
      // again.
      LoadSelfSelectCodes(0);
      return;
    }
  // A line holds code, name and exchange type, as in "c2405|name|F2". The code must come first,
  // since loading, the check above and removal all read field 0.
  lines.push_back(code + "|" + TrimmedCell(grid, "CodeName", row) + "|" + TrimmedCell(grid, "ExchType", row));
  platform::writeGbkLines(file, lines);
  LoadSelfSelectCodes(0);
}

// Removes the selected contract from the file and reloads the page. Codes are compared whole and
// trimmed, as when adding.
void TPricePages::NDeleteSelectClick() {
  if (ActivePricePage() != ppSelect) return;
  const auto file = UserFile("SelectPriceCode.ini");
  if (file.empty()) return;
  std::vector<std::string> lines;
  platform::readGbkLines(file, lines);
  StringGrid& grid = Grid(ppSelect);
  const std::string code = TrimmedCell(grid, "Code", grid.row());
  if (code.empty()) return;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (platform::trimBlanks(TToolKit::GetField(*it, 0, '|')) == code) {
      // Erasing makes the iterator invalid, so the loop has to end here; one line is removed per
      // command.
      lines.erase(it);
      break;
    }
  }
  platform::writeGbkLines(file, lines);
  LoadSelfSelectCodes(0);
}

void TPricePages::NPriceConfigClick() {
  const int page = ActivePricePage();
  if (page != ppSelect && page != ppArbit) return;
  // Called before the dialog opens, so the hook has run by the time the list can change.
  if (UncheckQuickEntrust) UncheckQuickEntrust();
  // The dialog's kind matches that of LoadSelfSelectCodes: 0 for contracts, 1 for combinations.
  ShowSelfSelectDialog(page == ppSelect ? 0 : 1);
}

void TPricePages::NStyleConfigClick() {
  const int page = ActivePricePage();
  if (page < 0) return;
  const auto file = StyleFile(page);
  if (file.empty()) return;
  std::error_code ec;
  // The overload with an error code is used so that a failure does not throw.
  std::filesystem::create_directories(file.parent_path(), ec);
  // The grid's present look is written first, so that the file agrees with what the trader sees
  // when the dialog opens.
  TRCPriceGrid::SavePriceGridStyle(Grid(page), file);
  // The file lies in style/ below the user directory, so two steps up give the user directory
  // itself, which the dialog receives.
  TfrmPriceGridStyleConfig dialog(pgcPrice->window(), file.parent_path().parent_path());
  dialog.BindGrid(Grid(page), page);
  if (platform::ui::showModal(dialog) != mrOk) return;
  const std::array<bool, 5> chosen = dialog.ChosenPages();
  // The dialog's choice covers the five contract pages, numbered 0 to 4. Each chosen page loads
  // its own style file; the others keep their look.
  for (int p = 0; p < 5; ++p) {
    if (!chosen[static_cast<std::size_t>(p)]) continue;
    std::string error;
    if (!FPriceGrid.LoadPriceGridStyle(p, Grid(p), StyleFile(p), &error) && OnStyleError) OnStyleError(error);
  }
  // The combination page is not among those five flags, so it is loaded again only when the dialog
  // was opened for it.
  if (page == ppArbit) {
    std::string error;
    if (!FPriceGrid.LoadPriceGridStyle(ppArbit, Grid(ppArbit), StyleFile(ppArbit), &error) && OnStyleError)
      OnStyleError(error);
  }
}

}  // namespace fxdesk
