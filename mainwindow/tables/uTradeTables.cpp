/*
 * Builds the trade pages with their grids, pop-up menu and page keys, and carries data between
 * those grids and the host. Page changes, keys, menu items and the timer end in the query methods,
 * which send numbered requests through host_; answers and pushed reports come back through the
 * fill and update methods, which leave the cell writing to commnGrid_. Order lists arrive in
 * pages: walk_ follows them and reportsOverQuery_ keeps reports that come while a query is out, so
 * EntrustsAnswered has to follow each order answer. View choices live in an ini file in the user's
 * folder.
 */
#include "mainwindow/tables/uTradeTables.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <cstring>

#include "dialogs/ModalResults.h"
#include "dialogs/views/ufrmFrontFundConf.h"
#include "dialogs/views/ufrmGridStyleConfig.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/tables/uDelayedRefresh.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradePages.h"
#include "mainwindow/tables/uTradeTableColumns.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "mainwindow/tables/uTradeTablesHost.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/GridEvents.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/answers/uAnswerRows.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using platform::ui::Align;
using platform::ui::AlignLayout;

// The one clock behind the page walk, the delayed refresh and the query frequency check, which all
// receive it as a callback. The count has 32 bits and wraps, so compare differences and not
// absolute values.
std::uint32_t ITradeTablesHost::TickCount() { return SteadyTickCount(); }

namespace {

constexpr char kParam[] = "Param";
constexpr int kFillsPanelWidth = 330;
constexpr int kHoldsPanelHeight = 120;

// Ties the enum ids to the object names under which grids are looked up. AdvGridQueryHoldF and
// AdvGridPreEntrust have no entry here, so the code below reaches them by name alone.
constexpr std::pair<TTradeGrid, const char*> kGridNames[] = {
    {TTradeGrid::AdvGridEntrust, "AdvGridEntrust"},
    {TTradeGrid::AdvGridQueryEntrust, "AdvGridQueryEntrust"},
    {TTradeGrid::AdvGridQueryBusin, "AdvGridQueryBusin"},
    {TTradeGrid::AdvGridQueryBusinF, "AdvGridQueryBusinF"},
    {TTradeGrid::AdvGridQueryFund, "AdvGridQueryFund"},
    {TTradeGrid::AdvGridQueryHold, "AdvGridQueryHold"},
    {TTradeGrid::AdvGridQueryCurrent, "AdvGridQueryCurrent"},
    {TTradeGrid::AdvGridBankReq, "AdvGridBankReq"},
    {TTradeGrid::AdvGrid_LockHold, "AdvGrid_LockHold"},
    {TTradeGrid::AdvGridQueryHisEntrust, "AdvGridQueryHisEntrust"},
    {TTradeGrid::AdvGridQueryHisBusin, "AdvGridQueryHisBusin"},
    {TTradeGrid::AdvGridPreService, "AdvGridPreService"}};

}  // namespace

// Puts the shortcuts on the owner as hidden-menu style actions. An action hands on its index in
// the table as the tag, and mnuEntrustClick switches on that number, so entries must not be
// reordered.
void AddPageKeys(QWidget* owner, const std::function<void(int tag)>& onPageKey,
                 const std::function<void()>& onF5) {
  // The index is the tag: F3 is 0, F10 is 6 and Escape is 8. The nameless entry keeps slot 7
  // occupied so that Escape stays at 8.
  const std::pair<const char*, Qt::Key> keys[] = {
      {"mnuEntrust", Qt::Key_F3},   {"mnuQueryEntrust", Qt::Key_F4}, {"mnuQueryReal", Qt::Key_F6},
      {"mnuQueryFund", Qt::Key_F7}, {"mnuQueryHold", Qt::Key_F8},    {"mnuCurrents", Qt::Key_F9},
      {"mnuBankZz", Qt::Key_F10},   {"", Qt::Key_unknown},           {"mniClearEntustInput", Qt::Key_Escape}};
  // The shortcut works while the owner's window is the active one, whichever child has the focus.
  // The owner is parent and connection context, so the actions and their callbacks go with it.
  const auto add = [owner](const char* name, Qt::Key key, std::function<void()> onKey) {
    auto* a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(QKeySequence(key));
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, owner, std::move(onKey));
    owner->addAction(a);
  };
  // The bound 9 is the length of the table; both have to change together. Slot 7 is skipped
  // because it has no key.
  for (int tag = 0; tag < 9; ++tag)
    if (keys[tag].second != Qt::Key_unknown)
      add(keys[tag].first, keys[tag].second, [onPageKey, tag] { onPageKey(tag); });
  // F5 has no tag: it refreshes the page that shows and switches nothing.
  add("mnuFlash", Qt::Key_F5, onF5);
}

// Wires the helpers first and builds the pages afterwards, because the builder already registers
// grids and connects handlers. The callbacks capture this and read host_ when they run, so the
// host must outlive this object.
TTradeTables::TTradeTables(QWidget* pnlTrade, QWidget* pnlFrontFund, ITradeTablesHost& host)
    : QObject(pnlTrade),
      host_(host),
      commnGrid_(nullptr),
      walk_([this] { return host_.TickCount(); }, "EntrustNo"),
      grids_(kGridNames),
      queryFrequency_([this] { return host_.TickCount(); }) {
  setObjectName(QStringLiteral("TradeTables"));
  commnGrid_.PriceDecimals = [this](std::string_view code) { return host_.PriceDecimals(code); };
  commnGrid_.QueryBankTransfers = [this] { QueryBankTransfers(); };
  commnGrid_.ReportProblem = [this](const std::string& text) { host_.ReportProblem(text); };
  fundBar_ = std::make_unique<TFundBar>(pnlFrontFund);
  // A refresh asked for on the bar restarts the count of CountFundBarRefresh, so the periodic
  // query does not follow right behind it.
  fundBar_->OnRefresh = [this] {
    fundBarTag_ = 0;
    QueryFund(false);
  };
  fundBar_->OnCustomise = [this](TFundBar& bar) { return CustomiseFundBar(bar); };
  // The fund table's refresh after each quote's position calculation: the
  // bar takes the last figures once the loop turns.
  commnGrid_.SetFundBarField = [this](int field, const std::string& text) {
    fundBar_->QueueFundBarField(field, text);
  };
  delayedRefresh_ = new TDelayedRefresh(
      this, [this] { return host_.TickCount(); },
      [this] {
        QueryFund();
        return true;
      });
  BuildPages(pnlTrade);
  tmrRefresh_.setInterval(1000);
  connect(&tmrRefresh_, &QTimer::timeout, this, &TTradeTables::tmrRefreshTimer);
  // Needs pgcTrade_ as the dialog's parent, so it has to come after BuildPages.
  ExportDialog = CsvSaveDialog(pgcTrade_);
}

TTradeTables::~TTradeTables() { tmrRefresh_.stop(); }

// The name does three jobs: it picks the column set, becomes the lookup key in grids_ and decides
// in ConnectGrid which handlers the grid gets. A renamed grid loses all three unless the tables
// are changed too.
StringGrid* TTradeTables::NewGrid(QWidget* page, const char* name, int fixedRows) {
  StringGrid* grid = NewTradeGrid(page, name, TradeGridColumns(name), fixedRows);
  grids_.Add(name, grid);
  ConnectGrid(grid);
  return grid;
}

// Connects what the grids share (cell colours, paging click, pop-up menu) and then what depends on
// the object name. The name must therefore be set before this runs.
void TTradeTables::ConnectGrid(StringGrid* grid) {
  const std::string name = grid->objectName().toStdString();
  SetTradeGridColors(
      *grid, {&TTradeTables::AdvGridQueryHoldGetCellColor, &TTradeTables::AdvGridQueryFundGetCellColor,
              &TTradeTables::AdvGridEntrustGetCellColor});
  connect(grid, &StringGrid::cellClicked, this,
          [this, grid](int row, int col) { AdvGridEntrustClickCell(*grid, row, col); });
  connect(grid, &StringGrid::cellRightClicked, this,
          [this, grid](int row, int) { ShowTradeMenu(grid, row); });
  // The pending orders get a second pair of click handlers, which bring the window to the front.
  // Qt calls them after the shared ones, in the order of connection.
  if (name == "AdvGridEntrust") {
    connect(grid, &StringGrid::cellClicked, this, [this] { AdvGridEntrustClick(); });
    connect(grid, &StringGrid::cellRightClicked, this,
            [this](int row, int col) { AdvGridEntrustRightClickCell(row, col); });
  }
  // The two side panels take over only colour and size of a moved header, the other grids the
  // whole font. The fund table gets no handler for moved columns.
  if (name == "AdvGridQueryBusinF" || name == "AdvGridQueryHoldF")
    connect(grid, &StringGrid::columnMoved, this,
            [grid](int from, int to) { AdvGridQueryBusinFAfterColumnMoved(*grid, from, to); });
  else if (name != "AdvGridQueryFund")
    ConnectColumnMoved(grid);
  struct FocusHandlers {
    std::string_view grid;
    void (TTradeTables::*enter)();
    void (TTradeTables::*exit)();
  };
  // The grids whose focus switches menu items. A grid added here also needs its item list in
  // GridMenuItems, since both handlers pass its name there.
  static constexpr FocusHandlers kFocus[] = {
      {"AdvGridEntrust", &TTradeTables::AdvGridEntrustEnter, &TTradeTables::AdvGridEntrustExit},
      {"AdvGridQueryEntrust", &TTradeTables::AdvGridQueryEntrustEnter,
       &TTradeTables::AdvGridQueryEntrustExit},
      {"AdvGridQueryBusin", &TTradeTables::AdvGridQueryBusinEnter, &TTradeTables::AdvGridQueryBusinExit},
      {"AdvGridQueryHold", &TTradeTables::AdvGridQueryHoldEnter, &TTradeTables::AdvGridQueryHoldExit}};
  // The table row f is captured by copy, because the focus callback runs long after this loop has
  // ended. Entering picks the enter method, leaving the exit method.
  for (const FocusHandlers& f : kFocus)
    if (name == f.grid)
      grid->withView([this, f](QTableView& view) {
        platform::ui::watchFocus(&view, [this, f](bool entered) { (this->*(entered ? f.enter : f.exit))(); });
      });
}

// Colours only the columns tagged 3 and 4, and only below the header row. The tag belongs to the
// column, so the colour follows a column that the user has moved.
void TTradeTables::AdvGridEntrustGetCellColor(const StringGrid& grid, int row, int col, QColor& color) {
  const int tag = grid.columnTag(col);
  if (row < 1 || (tag != 3 && tag != 4)) return;
  const std::string text = grid.cell(col, row);
  if (!text.empty()) color = BuySellColor(text);
}

// Chooses by column tag: 1 gets the buy/sell colour, 8 and 9 the profit colour, and 10 turns
// maroon for hedge positions alone. Other columns keep the colour they came with.
void TTradeTables::AdvGridQueryHoldGetCellColor(const StringGrid& grid, int row, int col, QColor& color) {
  if (row < 1) return;
  const std::string text = grid.cell(col, row);
  switch (grid.columnTag(col)) {
    case 1:
      if (!text.empty()) color = BuySellColor(text);
      break;
    case 8:
    case 9:
      color = ProfitColor(text);
      break;
    case 10:
      if (text == "套保") color = kColorMaroon;
      break;
    default:
      break;
  }
}

// This grid has no header row, so rows 1 and 2 are its second and third lines of figures; column 1
// lies between the two grey columns 0 and 2.
void TTradeTables::AdvGridQueryFundGetCellColor(const StringGrid&, int row, int col, QColor& color) {
  if (col == 1 && (row == 1 || row == 2)) color = kColorMaroon;
}

void TTradeTables::ConnectColumnMoved(StringGrid* grid) {
  connect(grid, &StringGrid::columnMoved, this, [grid](int from, int to) {
    platform::ui::takeHeaderFontOnMove(*grid, from, to, platform::ui::HeaderFontParts::Whole);
  });
}

void TTradeTables::AdvGridQueryBusinFAfterColumnMoved(StringGrid& grid, int from, int to) {
  platform::ui::takeHeaderFontOnMove(grid, from, to, platform::ui::HeaderFontParts::ColourAndSize);
}

// A click on the last row asks for the next page. With five rows, header included, only row 4 does
// so; row 0 is ruled out separately because in an empty grid the header is the last row too.
void TTradeTables::AdvGridEntrustClickCell(StringGrid& grid, int row, int) {
  // The header row sorts by itself (the grid's header click).
  if (row == 0 || row != grid.rowCount() - 1) return;
  // A last row without a contract code is not a record to continue from, so it asks for nothing. A
  // grid lacking that column gives a negative index and is left alone as well.
  const int code = grid.columnByName("ContractCode");
  if (code >= 0 && !grid.cell(code, row).empty()) RequestNextPage(grid, TPageWalk::Stay);
}

void TTradeTables::AdvGridEntrustClick() {
  if (QWidget* window = pgcTrade_->window()) window->activateWindow();
}

void TTradeTables::AdvGridEntrustRightClickCell(int, int) { AdvGridEntrustClick(); }

void TTradeTables::SwitchGridMenuItems(std::string_view grid, bool visible) {
  ShowMenuItems(*pmTrade_, GridMenuItems(grid), visible);
}

void TTradeTables::AdvGridEntrustEnter() { SwitchGridMenuItems("AdvGridEntrust", true); }
void TTradeTables::AdvGridEntrustExit() { SwitchGridMenuItems("AdvGridEntrust", false); }
void TTradeTables::AdvGridQueryEntrustEnter() { SwitchGridMenuItems("AdvGridQueryEntrust", true); }
void TTradeTables::AdvGridQueryEntrustExit() { SwitchGridMenuItems("AdvGridQueryEntrust", false); }
void TTradeTables::AdvGridQueryBusinEnter() { SwitchGridMenuItems("AdvGridQueryBusin", true); }
void TTradeTables::AdvGridQueryBusinExit() { SwitchGridMenuItems("AdvGridQueryBusin", false); }
void TTradeTables::AdvGridQueryHoldEnter() { SwitchGridMenuItems("AdvGridQueryHold", true); }
void TTradeTables::AdvGridQueryHoldExit() { SwitchGridMenuItems("AdvGridQueryHold", false); }

// Hides every item that depends on a grid. 刷新 and 外观自定义 are not in kGridMenuItems and stay visible
// whichever grid has the focus.
void TTradeTables::HideGridMenuItems() { ShowMenuItems(*pmTrade_, kGridMenuItems, false); }

// Creates all widgets, registers the grids and connects the signals. Later methods dereference
// grids such as AdvGridQueryHold without a null check, so the names created here must stay
// available.
void TTradeTables::BuildPages(QWidget* pnlTrade) {
  pgcTrade_ = BuildTradePages(pnlTrade, grids_.pages);
  const std::vector<QWidget*>& pages = grids_.pages;

  // F3 委托挂单: the orders, with fills on the right and positions below
  // when chosen. The user drags the bars between them (splV beside the
  // fills, splH above the positions); a hidden panel takes its bar along.
  QWidget* ts = pages[tpEntrust];
  QWidget* top = PageStrip(ts, 24);
  chkShowBusiness_ = new QCheckBox(QStringLiteral("显示成交信息"), top);
  chkShowBusiness_->setObjectName(QStringLiteral("chkShowBusiness"));
  LayoutOf(top)->addWidget(chkShowBusiness_, Align::Left, 110);
  chkShowHold_ = new QCheckBox(QStringLiteral("显示持仓信息"), top);
  chkShowHold_->setObjectName(QStringLiteral("chkShowHold"));
  LayoutOf(top)->addWidget(chkShowHold_, Align::Left, 110);
  splitH_ = new QSplitter(Qt::Vertical, ts);
  splitH_->setChildrenCollapsible(false);
  LayoutOf(ts)->addWidget(splitH_, Align::Client);
  splitV_ = new QSplitter(Qt::Horizontal, splitH_);
  splitV_->setChildrenCollapsible(false);
  splitH_->addWidget(splitV_);
  splitV_->addWidget(NewGrid(splitV_, "AdvGridEntrust"));
  StringGrid* busiF = NewGrid(splitV_, "AdvGridQueryBusinF");
  splitV_->addWidget(busiF);
  StringGrid* holdF = NewGrid(splitH_, "AdvGridQueryHoldF");
  splitH_->addWidget(holdF);
  // The orders take what the window gains; the panels keep their size.
  for (QSplitter* split : {splitV_, splitH_}) {
    // Index 0 is the orders (in splitH_, the splitter holding them), index 1 the panel. Factor 1
    // against 0 sends extra width or height to the orders.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
  }
  splitV_->setSizes({570, kFillsPanelWidth});
  splitH_->setSizes({200, kHoldsPanelHeight});
  // A splitter has one handle per widget, and handle 0 is always hidden. The bar between the first
  // and second widget is therefore handle 1, which splV and splH return too.
  splitV_->handle(1)->setObjectName(QStringLiteral("splV"));
  splitH_->handle(1)->setObjectName(QStringLiteral("splH"));
  // Both panels start hidden; RestoreTradeViewOptions shows them when the trader had them open.
  busiF->hide();
  holdF->hide();
  connect(chkShowBusiness_, &QCheckBox::clicked, this, &TTradeTables::chkShowBusinessClick);
  connect(chkShowHold_, &QCheckBox::clicked, this, &TTradeTables::chkShowHoldClick);

  LayoutOf(pages[tpQueryEntrust])
      ->addWidget(NewGrid(pages[tpQueryEntrust], "AdvGridQueryEntrust"), Align::Client);

  QWidget* tb = pages[tpQueryBusiness];
  QWidget* modes = PageStrip(tb, 24);
  // The order of the names fixes the query mode: BusinessMode returns the index of the checked
  // button, 0 to 3.
  radios_ = AddBusinessRadios(modes, {"rbBusiDetails", "rbBusiEntrust", "rbBusiPrice", "rbBusiCode"});
  connect(radios_[0], &QRadioButton::clicked, this, &TTradeTables::rbBusiDetailsClick);
  connect(radios_[1], &QRadioButton::clicked, this, &TTradeTables::rbBusiEntrustClick);
  connect(radios_[2], &QRadioButton::clicked, this, &TTradeTables::rbBusiPriceClick);
  connect(radios_[3], &QRadioButton::clicked, this, &TTradeTables::rbBusiCodeClick);
  LayoutOf(tb)->addWidget(NewGrid(tb, "AdvGridQueryBusin"), Align::Client);

  // Zero fixed rows: the fund table carries its labels in columns instead of a header row.
  StringGrid* fund = NewGrid(pages[tpQueryFund], "AdvGridQueryFund", 0);
  ShapeFundGrid(*fund);
  fund->setColumnColor(0, QColor(240, 240, 240));
  fund->setColumnColor(2, QColor(240, 240, 240));
  LayoutOf(pages[tpQueryFund])->addWidget(fund, Align::Client);

  QWidget* th = pages[tpQueryHold];
  QWidget* holdTop = PageStrip(th, 24);
  chkQryHoldByAction_ = new QCheckBox(QStringLiteral("区分投机套保"), holdTop);
  chkQryHoldByAction_->setObjectName(QStringLiteral("chkQryHoldByAction"));
  chkQryHoldByAction_->setChecked(true);
  chkQryHoldByAction_->setEnabled(false);
  LayoutOf(holdTop)->addWidget(chkQryHoldByAction_, Align::Left, 110);
  connect(chkQryHoldByAction_, &QCheckBox::clicked, this, &TTradeTables::chkQryHoldByActionClick);
  LayoutOf(th)->addWidget(NewGrid(th, "AdvGridQueryHold"), Align::Client);

  LayoutOf(pages[tpPreEntrust])->addWidget(NewGrid(pages[tpPreEntrust], "AdvGridPreEntrust"), Align::Client);
  LayoutOf(pages[tpQueryCurrent])
      ->addWidget(NewGrid(pages[tpQueryCurrent], "AdvGridQueryCurrent"), Align::Client);
  // The bank page stays hidden until InitTradeWindow has asked the host whether transfers are
  // allowed.
  pgcTrade_->setTabVisible(tpBankReq, false);

  // The trade grids' pop-up menu.
  pmTrade_ = new QMenu(pgcTrade_);
  pmTrade_->setObjectName(QStringLiteral("pmTrade"));
  mniHideCancel_ = pmTrade_->addAction(QStringLiteral("显示可撤"));
  mniHideCancel_->setObjectName(QStringLiteral("mniHideCancel"));
  mniHideCancel_->setCheckable(true);
  connect(mniHideCancel_, &QAction::triggered, this, [this] { mniHideCancelClick(); });
  mniNExportData_ = pmTrade_->addAction(QStringLiteral("数据导出"));
  mniNExportData_->setObjectName(QStringLiteral("mniNExportData"));
  // menuGrid_ is the grid last right-clicked; ShowTradeMenu sets it before the menu opens. Until
  // then there is nothing to act on, hence the check.
  connect(mniNExportData_, &QAction::triggered, this, [this] {
    if (menuGrid_) mniNExportDataClick(*menuGrid_);
  });
  QAction* refresh = pmTrade_->addAction(QStringLiteral("刷新"));
  refresh->setObjectName(QStringLiteral("mniNRefresh"));
  // False skips the frequency check and its message box; only the page keys and F5 pass true.
  connect(refresh, &QAction::triggered, this, [this] { mnuFlashClick(false); });
  QAction* look = pmTrade_->addAction(QStringLiteral("外观自定义"));
  look->setObjectName(QStringLiteral("mniNAppearance"));
  connect(look, &QAction::triggered, this, [this] {
    if (menuGrid_) mniAppearanceClick(*menuGrid_);
  });
  // No grid has reported its focus yet, so the menu starts without the items that depend on one.
  HideGridMenuItems();

  AddPageKeys(
      pnlTrade, [this](int tag) { mnuEntrustClick(tag); }, [this] { mnuFlashClick(true); });

  // Connected at the very end, so that building the tabs and hiding the bank page cannot set off
  // queries on half-built widgets.
  connect(pgcTrade_, &QTabWidget::currentChanged, this, [this](int) { RefreshActiveTab(); });
}

QWidget* TTradeTables::Page(std::string_view name) const { return grids_.Page(name); }
StringGrid* TTradeTables::Grid(std::string_view name) const { return grids_.Grid(name); }
StringGrid* TTradeTables::Grid(TTradeGrid grid) const { return grids_.Grid(grid); }

// Takes in a grid that was not made by NewGrid. The bank grid gets its header-font handler here
// because it never passes through ConnectGrid; a grid that Register turns down gets none.
void TTradeTables::RegisterGrid(TTradeGrid id, StringGrid* grid) {
  if (grids_.Register(id, grid) && id == TTradeGrid::AdvGridBankReq) ConnectColumnMoved(grid);
}

// ------------------------------------------------------------ fillers

void TTradeTables::FillGridByFunction(TTradeGrid id, TBizUnpacker& u, std::int32_t functionNo) {
  StringGrid* grid = Grid(id);
  if (grid == nullptr) return;
  if (id == TTradeGrid::AdvGridEntrust || id == TTradeGrid::AdvGridQueryEntrust) {
    // A page of a walk goes to the walk's stage (uListWalk.h); the page
    // after it is asked before it is written.
    entrustAnswerRows_ = AnswerRows(u);
    // The row count just taken is used twice: here to decide on asking ahead, and again in
    // EntrustsAnswered once the answer is complete.
    if (const auto next =
            walk_.AskAhead(grid, entrustAnswerRows_, TRCCommnGrid::OrdersPageEnd(u, functionNo)))
      SendEntrustsQuery(*next);
    // Target may be the walk's stage instead of the visible grid, so code that follows must not
    // expect the new rows in the grid yet.
    commnGrid_.FillGridByFunction(walk_.Target(*grid), u, functionNo);
    return;
  }
  commnGrid_.FillGridByFunction(*grid, u, functionNo);
}

void TTradeTables::InsertEntrustRow(TTradeGrid id, TBizUnpacker& u) {
  if (StringGrid* grid = Grid(id)) commnGrid_.InsertEntrustRow(*grid, u);
}

void TTradeTables::InsertQueryEntrustRow(TTradeGrid id, TBizUnpacker& u) {
  if (StringGrid* grid = Grid(id)) commnGrid_.InsertQueryEntrustRow(*grid, u);
}

int TTradeTables::ActiveTradePage() const { return pgcTrade_->currentIndex(); }
void TTradeTables::SetActivePage(int page) { pgcTrade_->setCurrentIndex(page); }
bool TTradeTables::OnlyCancellableShown() const { return mniHideCancel_->isChecked(); }
bool TTradeTables::ShowBusinessChecked() const { return chkShowBusiness_->isChecked(); }
bool TTradeTables::BusinessDetailsChecked() const { return radios_[0]->isChecked(); }
bool TTradeTables::FrontFundVisible() const { return !fundBar_->Panel()->isHidden(); }
bool TTradeTables::BankTabVisible() const { return pgcTrade_->isTabVisible(tpBankReq); }

namespace {

// The number of bytes to keep of a report, by its kind. Zero stands for an unknown kind, and such
// a report is not kept.
std::size_t ReportSize(int kind) {
  return kind == kEntrustReportKind    ? sizeof(TEntrustReportRecord)
         : kind == kBusinessReportKind ? sizeof(TBusinessReportRecord)
                                       : 0;
}

}  // namespace

// Writes a pushed report into the order grid of the given page and, while an order query is out,
// also keeps it. The answer may show the state before the report and would otherwise put the old
// values back.
void TTradeTables::UpdateEntrustByPush(int page, std::int32_t entrustNo, bool onlyCancellable, int kind,
                                       const void* record, std::string_view businessTotal,
                                       std::string_view status) {
  StringGrid* grid = page == tpEntrust        ? Grid("AdvGridEntrust")
                     : page == tpQueryEntrust ? Grid("AdvGridQueryEntrust")
                                              : nullptr;
  // This comes before the grid check, so a report is kept even for a page without an order grid.
  // The bytes are copied because the record belongs to the caller and may be gone when the answer
  // arrives.
  if (reportsOverQuery_.QueryOnItsWay() && record != nullptr && ReportSize(kind) > 0)
    reportsOverQuery_.Reported({entrustNo, kind,
                                std::string(static_cast<const char*>(record), ReportSize(kind)),
                                std::string(businessTotal), std::string(status)});
  if (grid)
    commnGrid_.UpdateEntrustByPush(*grid, entrustNo, status, businessTotal, record, page, kind,
                                   onlyCancellable);
}

// Closes one answered order page: lays the kept reports over the rows, then either asks for the
// next page or lets the walk end. Returns true when no further page is awaited.
bool TTradeTables::EntrustsAnswered(std::optional<TTradeGrid> shown) {
  const std::vector<TKeptReport> over = reportsOverQuery_.Answered();
  StringGrid* grid = shown ? Grid(*shown) : nullptr;
  if (grid != nullptr && !over.empty()) {
    // Laid over what the answer was written into: the walk's stage while a
    // walk goes on, so that the list it shows at its end holds them.
    StringGrid& target = walk_.Target(*grid);
    // Only the pending-orders grid may drop orders that can no longer be cancelled; the order
    // query always lists them all.
    const bool pending = *shown == TTradeGrid::AdvGridEntrust;
    const int page = pending ? tpEntrust : tpQueryEntrust;
    const bool onlyCancellable = pending && OnlyCancellableShown();
    for (const TKeptReport& r : over) {
      // The kept bytes go back into a record of their own type: the grid
      // reads the report through a typed pointer.
      TEntrustReportRecord order;
      TBusinessReportRecord fill;
      void* record = r.kind == kEntrustReportKind ? static_cast<void*>(&order) : static_cast<void*>(&fill);
      std::memcpy(record, r.record.data(), r.record.size());
      commnGrid_.UpdateEntrustByPush(target, r.entrustNo, r.status, r.businessTotal, record, page, r.kind,
                                     onlyCancellable);
    }
  }
  // The kept reports must have been taken out by now, because SendEntrustsQuery tells
  // reportsOverQuery_ that a new query is on its way.
  if (const auto next = walk_.Answered(grid, entrustAnswerRows_)) {
    SendEntrustsQuery(*next);
    walk_.PrepareStage();
  }
  return !walk_.Waiting();
}

// Adds a pushed fill to the panel beside the orders or to the fills page, depending on the page
// given. Other pages are ignored.
void TTradeTables::AddBusinessByPush(int page, const TBusinessReportRecord& record) {
  StringGrid* grid = page == tpEntrust         ? Grid("AdvGridQueryBusinF")
                     : page == tpQueryBusiness ? Grid("AdvGridQueryBusin")
                                               : nullptr;
  if (grid) commnGrid_.AddBusinessByPush(*grid, record);
}

// Writes the panel and the positions page from the same list, whether they are visible or not.
// That is why showing the panel later needs no query.
void TTradeTables::FillHoldGrids() {
  commnGrid_.FillHoldGrid(*Grid("AdvGridQueryHoldF"), host_.HoldList());
  commnGrid_.FillHoldGrid(*Grid("AdvGridQueryHold"), host_.HoldList());
}

void TTradeTables::UpdateHoldRows(const std::vector<std::string>& rows) {
  commnGrid_.UpdateHoldRows(*Grid("AdvGridQueryHoldF"), host_.HoldList(), rows);
  commnGrid_.UpdateHoldRows(*Grid("AdvGridQueryHold"), host_.HoldList(), rows);
}

void TTradeTables::FillFundGrid(const std::vector<std::string>& values) {
  commnGrid_.FillFundGrid(*Grid("AdvGridQueryFund"), values);
}

// Overwrites the status text of one order. The search starts at row 1, below the header, and ends
// at the first matching order number; an unknown number or a missing column changes nothing.
void TTradeTables::SetEntrustStatusCell(int page, std::string_view entrustNo, std::string_view statusText) {
  StringGrid* grid = page == tpEntrust        ? Grid("AdvGridEntrust")
                     : page == tpQueryEntrust ? Grid("AdvGridQueryEntrust")
                                              : nullptr;
  if (grid == nullptr) return;
  const int no = grid->columnByName("EntrustNo");
  const int status = grid->columnByName("Status");
  if (no < 0 || status < 0) return;
  for (int row = 1; row < grid->rowCount(); ++row)
    if (grid->cell(no, row) == entrustNo) {
      grid->setCell(status, row, statusText);
      return;
    }
}

void TTradeTables::ShowFrontFund(TBizUnpacker& u) { fundBar_->ShowFrontFund(u); }

void TTradeTables::RequestDelayedRefresh() { delayedRefresh_->Request(); }

void TTradeTables::PlayTradeSound(char status) {
  sounds_.PlayTradeSound(status, platform::ui::soundService());
}

// ------------------------------------------------------------ queries

StringGrid* TTradeTables::OrdersShown() const {
  // Only two pages have an order list. On the others the result is null, and QueryEntrusts hands
  // that null to the walk.
  switch (ActiveTradePage()) {
    case tpEntrust:
      return Grid("AdvGridEntrust");
    case tpQueryEntrust:
      return Grid("AdvGridQueryEntrust");
    default:
      return nullptr;
  }
}

// An empty position begins the list anew, a filled one continues it from that point.
void TTradeTables::QueryEntrusts(std::string_view position) {
  // Only a fresh start goes through the walk, which may refuse it; then nothing is sent. A
  // continuing page is sent without asking.
  if (position.empty() && !walk_.Start(OrdersShown())) return;
  SendEntrustsQuery(position);
  // The stage is prepared after the request has gone out, so the preparation does not delay the
  // query. EntrustsAnswered keeps the same order.
  walk_.PrepareStage();
}

// Sends one page request without touching the walk, so the walk's own follow-up pages use it
// directly. Going through QueryEntrusts with an empty position would start the list over.
void TTradeTables::SendEntrustsQuery(std::string_view position) {
  TRequestHeader h = host_.NewRequestHeader();
  platform::writeFixed(h.position_str, sizeof h.position_str, position);
  // The 显示可撤 choice counts on the pending-orders page only. On every other page the filter for all
  // statuses is sent, even while the item is checked.
  const bool onlyCancellable = ActiveTradePage() == tpEntrust && mniHideCancel_->isChecked();
  platform::writeFixed(h.en_entrust_status, sizeof h.en_entrust_status,
                       onlyCancellable ? kCancellableFilter : kAllStatusFilter);
  host_.SendQuery(634103, h);
  // From here on UpdateEntrustByPush keeps the reports it receives, so each order query has to
  // pass this line.
  reportsOverQuery_.QuerySent();
  host_.ShowWaitingAnswer(634103);
}

// Asks for fills as details (0) or in one of the grouped modes. The mode comes from BusinessMode,
// except for the panel beside the orders, which always uses 0.
void TTradeTables::QueryBusiness(std::string_view position, int mode) {
  TRequestHeader h = host_.NewRequestHeader();
  // Mode 3 is a different request with a fixed position: the position passed in is ignored and no
  // waiting text is shown.
  if (mode == 3) {
    platform::writeFixed(h.position_str, sizeof h.position_str, "999999");
    h.query_mode = 3;
    host_.SendQuery(1506, h);
    return;
  }
  platform::writeFixed(h.position_str, sizeof h.position_str, position);
  // Modes below 3 are sent as they are and larger ones fall back to details: 2 stays 2, 5 becomes
  // 0. Mode 3 has already returned above.
  h.query_mode = mode < 3 ? mode : 0;
  host_.SendQuery(634109, h);
  host_.ShowWaitingAnswer(634104);
}

// The fund figures also feed the bar, so they are often asked for while another page shows. The
// waiting text appears only when the fund page is in front and the caller wants it.
void TTradeTables::QueryFund(bool waitingText) {
  host_.SendQuery(634101, host_.NewRequestHeader());
  if (waitingText && ActiveTradePage() == tpQueryFund) host_.ShowWaitingAnswer(634101);
}

void TTradeTables::QueryCurrents(std::string_view position) {
  TRequestHeader h = host_.NewRequestHeader();
  platform::writeFixed(h.position_str, sizeof h.position_str, position);
  host_.SendQuery(404, h);
  host_.ShowWaitingAnswer(404);
}

// Passes the bank grid's hint along with the query, or an empty text as long as no such grid has
// been registered.
void TTradeTables::QueryBankTransfers() {
  StringGrid* grid = Grid(TTradeGrid::AdvGridBankReq);
  host_.SendBankTransferQuery(grid ? GridHint(*grid) : std::string());
  host_.ShowWaitingAnswer(1012);
}

// With none of the other three buttons checked the answer is 0, the details.
int TTradeTables::BusinessMode() const {
  if (radios_[1]->isChecked()) return 1;
  if (radios_[2]->isChecked()) return 2;
  if (radios_[3]->isChecked()) return 3;
  return 0;
}

// ------------------------------------------------------------ commands

void TTradeTables::PageQueries(int page) {
  // The queries a page needs, shared by page changes, manual refreshes and the timer. A page
  // without a case, such as tpPreEntrust, asks for nothing.
  switch (page) {
    case tpEntrust:
      QueryEntrusts("");
      // The side panels cost a query only while their boxes are checked.
      if (chkShowBusiness_->isChecked()) QueryBusiness("", 0);
      if (chkShowHold_->isChecked()) host_.RefreshHolds();
      break;
    case tpQueryEntrust:
      QueryEntrusts("");
      break;
    case tpQueryBusiness:
      QueryBusiness("", BusinessMode());
      break;
    case tpQueryFund:
      QueryFund();
      break;
    case tpQueryHold:
      // Positions are left alone while the host shows its lock-position view.
      if (!host_.LockHoldShowing()) host_.RefreshHolds();
      break;
    case tpQueryCurrent:
      QueryCurrents("0");
      break;
    case tpBankReq:
      // As long as the password check is in front, it gets the focus and no account, fund or
      // transfer query goes out.
      if (host_.BankFundPassCheckShown()) {
        host_.FocusBankFundPassCheck();
        break;
      }
      host_.LoadTransferAccounts();
      QueryFund();
      QueryBankTransfers();
      break;
    default:
      break;
  }
}

// Asks for orders, fills, positions and funds in one go, without the frequency check and without
// the waiting text for funds.
void TTradeTables::RefreshAllTables() {
  QueryEntrusts("");
  // On the pending-orders page the fills go to the side panel, which shows details. Elsewhere the
  // mode chosen on the fills page applies.
  const bool fillsBesideOrders = ActiveTradePage() == tpEntrust && chkShowBusiness_->isChecked();
  QueryBusiness("", fillsBesideOrders ? 0 : BusinessMode());
  if (!host_.LockHoldShowing()) host_.RefreshHolds();
  QueryFund(false);
}

// Both helpers may be waiting for an answer that was asked for over the lost link, so both have to
// hear of it; on return only the walk is told.
void TTradeTables::TradeLinkLost() {
  walk_.LinkLost();
  reportsOverQuery_.LinkLost();
}

void TTradeTables::TradeLinkBack() { walk_.LinkBack(); }

// Runs on every page change and at the end of a manual refresh. The entry area is laid out for the
// page before its queries go out.
void TTradeTables::RefreshActiveTab() {
  const int page = ActiveTradePage();
  host_.LayoutEntryArea(page);
  PageQueries(page);
  // Restarts the timer's count, so the next automatic refresh comes a full period after this one.
  refreshTag_ = 0;
}

// The common end of F5, the page keys and the menu's 刷新. Only callers passing true can be turned
// away as too fast, but a refresh by any caller counts for the next check.
void TTradeTables::mnuFlashClick(bool withSender) {
  if (withSender && queryFrequency_.TooSoon(100)) {
    platform::ui::messageBox(pgcTrade_, std::string(kQueryTooFastText), "操作信息",
                             platform::ui::MsgIcon::Warning);
    return;
  }
  // Refresh returns false when the plug-in took over; such a refresh leaves no stamp and does not
  // hold up the next one.
  if (Refresh()) queryFrequency_.Stamp();
}

bool TTradeTables::Refresh() {
  // A group plug-in that shows refreshes its own lists.
  if (host_.GroupPluginActive()) {
    host_.SendPluginRefresh();
    return false;
  }
  // The bar at the window's edge needs fund figures whichever page is active.
  if (host_.FundBarShown()) QueryFund();
  RefreshActiveTab();
  host_.RefreshEntryInfo();
  return true;
}

// Handles a page key by its tag from AddPageKeys. The plug-in takes F3 and F4 first, tag 8 clears
// the entry form, and the rest select a page and refresh it.
void TTradeTables::mnuEntrustClick(int tag) {
  if ((tag == 0 || tag == 1) && host_.GroupPluginActive()) {
    host_.SendPluginHotKey(tag == 0 ? "F3" : "F4");
    return;
  }
  if (tag == 8) {
    host_.ClearEntryInput();
    return;
  }
  if (tag < 0 || tag > 7) return;
  // Without the right to bank transfers, F10 leaves the page as it is and merely refreshes it.
  if (tag == 6 && !host_.BankTransferAllowed()) {
    mnuFlashClick(true);
    return;
  }
  // Blocks currentChanged, which would otherwise run RefreshActiveTab a second time, next to the
  // refresh of mnuFlashClick.
  const QSignalBlocker block(pgcTrade_);
  SetActivePage(kPageKeyPages[tag]);
  mnuFlashClick(true);
}

// The same page switch by key name, for callers without a key press. It asks neither plug-in nor
// bank permission, and it skips the frequency check; unknown names do nothing.
void TTradeTables::SwitchTradePage(std::string_view key) {
  static constexpr std::pair<std::string_view, int> keys[] = {{"F3", 0}, {"F4", 1}, {"F6", 2}, {"F7", 3},
                                                              {"F8", 4}, {"F9", 5}, {"F10", 6}};
  for (const auto& [k, tag] : keys)
    if (k == key) {
      const QSignalBlocker block(pgcTrade_);
      // Tags 0 to 4 equal their page index. The hidden indexes in between shift the last two: tag
      // 5 (F9) is page 6 and tag 6 (F10) is page 7.
      SetActivePage(tag == 5 ? tpQueryCurrent : tag == 6 ? tpBankReq : tag);
      mnuFlashClick(false);
      return;
    }
  if (key == "F5") mnuFlashClick(false);
}

// Guards the paging requests. A refusal shows a message box, so call it only when a request is
// really about to be sent.
bool TTradeTables::CheckQueryFrequency() {
  if (queryFrequency_.Take(250)) return true;
  platform::ui::messageBox(pgcTrade_, std::string(kQueryTooFastText), "操作提示",
                           platform::ui::MsgIcon::Warning);
  return false;
}

// Asks for the page after the grid's last one, using the grid's hint as position. The second
// callback returns false when it sent nothing.
void TTradeTables::RequestNextPage(StringGrid& grid, TPageWalk walk) {
  const std::string name = grid.objectName().toStdString();
  RequestGridPage(
      grid, [this] { return CheckQueryFrequency(); },
      [&](const std::string& hint) {
        const int page = ActiveTradePage();
        // The pages of a walk come one after the other; the list it shows
        // at its end is whole.
        if (walk_.Waiting() && (name == "AdvGridEntrust" || name == "AdvGridQueryEntrust")) return false;
        // The grid must belong to the active page, because the answer is written for the page in
        // front. The fills panel also has to be switched on; any other pairing sends nothing.
        if (page == tpEntrust && name == "AdvGridEntrust")
          QueryEntrusts(hint);
        else if (page == tpEntrust && name == "AdvGridQueryBusinF" && chkShowBusiness_->isChecked())
          QueryBusiness(hint, 0);
        else if (page == tpQueryEntrust && name == "AdvGridQueryEntrust")
          QueryEntrusts(hint);
        else if (page == tpQueryBusiness && name == "AdvGridQueryBusin")
          QueryBusiness(hint, BusinessMode());
        else if (page == tpQueryCurrent && name == "AdvGridQueryCurrent")
          QueryCurrents(hint);
        else
          return false;
        return true;
      },
      walk);
}

// Later calls have no effect, so the running count is not disturbed. The flag also tells
// tmrRefreshTimer whether to start the timer again.
void TTradeTables::StartRefreshTimer() {
  if (refreshStarted_) return;
  refreshStarted_ = true;
  tmrRefresh_.start();
}

// The timer is stopped during the work and started again at its end, so a slow round or a message
// loop inside it cannot bring ticks on top of each other.
void TTradeTables::tmrRefreshTimer() {
  tmrRefresh_.stop();
  // Counts seconds. 450 is a multiple of both 30 and 15, so the step from 449 to 0 falls on a
  // regular refresh and the rhythm does not break.
  refreshTag_ = (refreshTag_ + 1) % 450;
  const int page = ActiveTradePage();
  bool done = false;
  // Every 30 seconds, for the order and fill pages only; positions, funds and quotes are not
  // polled here.
  if (refreshTag_ % 30 == 0) {
    if (page == tpEntrust || page == tpQueryEntrust || page == tpQueryBusiness) {
      PageQueries(page);
      done = true;
    }
  }
  // The bank page is polled twice as often, at 15, 30, 45 and so on. Unlike PageQueries, this
  // leaves out the fund query.
  if (!done && refreshTag_ % 15 == 0 && page == tpBankReq) {
    if (host_.BankFundPassCheckShown()) {
      host_.FocusBankFundPassCheck();
    } else {
      host_.LoadTransferAccounts();
      QueryBankTransfers();
    }
  }
  if (refreshStarted_) tmrRefresh_.start();
}

void TTradeTables::CountFundBarRefresh() {
  // With a limit of 3, three calls only count up and the fourth sends the query, so the period is
  // the limit plus one call.
  if (fundBarTag_ < kFundBarTicks) {
    ++fundBarTag_;
    return;
  }
  fundBarTag_ = 0;
  QueryFund(false);
}

// ------------------------------------------------------------ view options

std::string TTradeTables::ReadParam(std::string_view key) const {
  // Without a user folder the result is empty, which readers comparing with "1" take as switched
  // off.
  const auto dir = host_.UserDir();
  if (dir.empty()) return {};
  return platform::IniFile(dir / kTradeIniFile).readString(kParam, key);
}

// Without a user folder the value is dropped without a message; the choice then lasts only for
// this session.
void TTradeTables::SaveParam(std::string_view key, std::string_view value) {
  const auto dir = host_.UserDir();
  if (!dir.empty()) platform::IniFile(dir / kTradeIniFile).writeString(kParam, key, value);
}

// Hands the bar its field list and colours as plain texts. RestoreTradeViewOptions lays the bar
// out, so it should run after this.
void TTradeTables::ApplyTradeSettings(const TTradeSettings& settings) {
  sounds_.Apply(settings);
  fundBar_->FrontFundConf = settings.FrontFundConf;
  fundBar_->FrontFundColor = settings.FrontFundColor;
}

// The grids whose looks the trader's style files keep (beside the bank
// page's): the trade pages and the two side panels of the pending-orders
// page, whose looks the trader sets with 外观自定义 as for the others.
constexpr const char* kStyledGrids[] = {"AdvGridEntrust",     "AdvGridQueryEntrust", "AdvGridQueryBusin",
                                        "AdvGridQueryHold",   "AdvGridQueryCurrent", "AdvGridPreEntrust",
                                        "AdvGridQueryBusinF", "AdvGridQueryHoldF"};

// Prepares the grids once the user is known. Flags, folder and dictionary must be set before the
// styles load and the tables fill, since commnGrid_ works with them.
void TTradeTables::InitTradeWindow(const std::array<std::uint8_t, 4>& flags) {
  commnGrid_.Flags = flags;
  commnGrid_.FFolder = host_.UserDir();
  commnGrid_.FDictionary = host_.Dictionary();
  fundBar_->FeeFlag = flags[1] != 0;
  fundBar_->ExchRiskFlag = flags[2] != 0;
  commnGrid_.InitFundGridLabels(*Grid("AdvGridQueryFund"));
  for (const char* name : kStyledGrids) commnGrid_.LoadTableGridStyle(*Grid(name), flags[0]);
  // The bank grid is registered from outside and may not exist yet, so it is the one styled grid
  // that is checked for null.
  if (StringGrid* bank = Grid(TTradeGrid::AdvGridBankReq)) commnGrid_.LoadTableGridStyle(*bank, flags[0]);
  commnGrid_.FillPreEntrustGrid(*Grid("AdvGridPreEntrust"));
  pgcTrade_->setTabVisible(tpBankReq, host_.BankTransferAllowed());
}

void TTradeTables::SaveStyles() {
  // An empty folder means that no user's styles were ever loaded, so there is nowhere to save.
  if (commnGrid_.FFolder.empty()) return;
  for (const char* name : kStyledGrids) commnGrid_.SaveTableGridStyle(*Grid(name));
  if (StringGrid* bank = Grid(TTradeGrid::AdvGridBankReq)) commnGrid_.SaveTableGridStyle(*bank);
}

// Brings back the trader's saved view. Setting a box by code does not emit clicked or triggered,
// so the handlers stay silent, and visibility and queries have to be done here by hand.
void TTradeTables::RestoreTradeViewOptions() {
  fundBar_->LayoutFundBar();
  fundBar_->Panel()->setHidden(!host_.FundBarShown());
  // The key's spelling is what the ini file holds; chkShowBusinessClick writes the same one.
  // Changing it in one place would lose the saved choice.
  const bool business = ReadParam("BussinessShow") == "1";
  chkShowBusiness_->setChecked(business);
  Grid("AdvGridQueryBusinF")->setVisible(business);
  if (business) QueryBusiness("", 0);
  const bool hold = ReadParam("HoldShow") == "1";
  chkShowHold_->setChecked(hold);
  Grid("AdvGridQueryHoldF")->setVisible(hold);
  const bool cancellable = ReadParam("MniShowCanCancel") == "1";
  mniHideCancel_->setChecked(cancellable);
  // The list has to be asked again because the filter is applied by the query, not by the grid.
  if (cancellable) QueryEntrusts("");
}

void TTradeTables::chkShowBusinessClick() {
  const bool on = chkShowBusiness_->isChecked();
  SaveParam("BussinessShow", on ? "1" : "0");
  Grid("AdvGridQueryBusinF")->setVisible(on);
  if (on) QueryBusiness("", 0);
}

// No query is needed on showing: FillHoldGrids and UpdateHoldRows keep this grid filled while it
// is hidden.
void TTradeTables::chkShowHoldClick() {
  const bool on = chkShowHold_->isChecked();
  SaveParam("HoldShow", on ? "1" : "0");
  Grid("AdvGridQueryHoldF")->setVisible(on);
}

// Qt has already flipped the check mark when triggered arrives, so the query sees the new state.
void TTradeTables::mniHideCancelClick() {
  QueryEntrusts("");
  SaveParam("MniShowCanCancel", mniHideCancel_->isChecked() ? "1" : "0");
}

void TTradeTables::chkQryHoldByActionClick() {
  const bool on = chkQryHoldByAction_->isChecked();
  StringGrid* grid = Grid("AdvGridQueryHold");
  // Width 0 hides the column while its data and index stay, so the fillers need not know about it.
  if (const int col = grid->columnByName("HedgeType"); col >= 0) grid->setColWidth(col, on ? 55 : 0);
  SaveParam("查持仓区分投机套保", on ? "1" : "0");
  mnuFlashClick(false);
}

// Remembers the grid first, because the export and appearance items act on menuGrid_ once the menu
// is open.
void TTradeTables::ShowTradeMenu(StringGrid* grid, int row) {
  menuGrid_ = grid;
  PopupGridMenu(*pmTrade_, kGridMenuItems, GridMenuItems(grid->objectName().toStdString()), *grid, row);
}

QSplitterHandle* TTradeTables::splV() const { return splitV_->handle(1); }
QSplitterHandle* TTradeTables::splH() const { return splitH_->handle(1); }

// The four mode buttons each start their list from the beginning, with the mode equal to the
// button's index.
void TTradeTables::rbBusiDetailsClick() {
  if (radios_[0]->isChecked()) QueryBusiness("", 0);
}
void TTradeTables::rbBusiEntrustClick() {
  if (radios_[1]->isChecked()) QueryBusiness("", 1);
}
void TTradeTables::rbBusiPriceClick() {
  if (radios_[2]->isChecked()) QueryBusiness("", 2);
}
void TTradeTables::rbBusiCodeClick() {
  if (radios_[3]->isChecked()) QueryBusiness("", 3);
}

void TTradeTables::mniNExportDataClick(StringGrid& grid) {
  std::string error;
  const int result = commnGrid_.ExportGridToCsv(grid, ExportDialog, error);
  ShowExportResult(pgcTrade_, result, error);
}

// Lets the trader change one grid's look through the style files. The present look is saved first,
// so column changes made by hand are on file before the dialog opens.
void TTradeTables::mniAppearanceClick(StringGrid& grid) {
  if (commnGrid_.FFolder.empty()) return;
  commnGrid_.SaveTableGridStyle(grid);
  TfrmGridStyleConfig dialog(pgcTrade_->window());
  // Column 0 stands for the whole grid in the dialog's preview.
  dialog.BindGrid(grid);
  dialog.SetDemoStyle(grid.columnHeaderFont(0), grid.columnHeaderFontColor(0), grid.columnFont(0),
                      grid.columnFontColor(0), grid.gridColor());
  dialog.FFolder = commnGrid_.FFolder;
  // The grid takes its new look from the style file again; after any other result it stays as it
  // is.
  if (platform::ui::showModal(dialog) == mrOk) commnGrid_.LoadTableGridStyle(grid, commnGrid_.Flags[0]);
}

// Fills the dialog from the bar, and on OK writes the choice back to the bar and the ini file.
// Returns false on cancel, with bar and file untouched.
bool TTradeTables::CustomiseFundBar(TFundBar& bar) {
  TfrmFrontFundConf dialog(pgcTrade_->window());
  // Field 12 is offered only with the fee flag and field 15 only with the exchange-risk flag; the
  // remaining numbers from 0 to 15 always are.
  auto allowed = [&](int n) { return (n != 12 || bar.FeeFlag) && (n != 15 || bar.ExchRiskFlag); };
  for (int n = 0; n < 16; ++n) {
    const auto i = static_cast<std::size_t>(n);
    dialog.FieldLabels[i] = kFundBarFields[i].label;
    dialog.FieldKinds[i] = kFundBarFields[i].kind;
    const std::string entry = TToolKit::GetField(bar.FrontFundColor, n, '|');
    // Colours are separated by bars, one per field number. An empty entry gets the default, so a
    // short or missing list still gives sixteen colours.
    dialog.FFieldColors[i] = entry.empty() ? DefaultFundBarColor(n) : entry;
    if (!allowed(n)) continue;
    // Fields hidden on the bar go to the list to choose from; the shown ones are added below in
    // their saved order.
    if (bar.FundBarEdit(n)->isHidden()) dialog.lstAll()->addItem(QString::fromUtf8(kFundBarFields[i].label));
    dialog.cbbColorChoose()->addItem(QString::fromUtf8(kFundBarFields[i].label));
  }
  for (int i = 0; i < 16; ++i) {
    // The first entry that is not a number ends the list: "3|0|7|" gives fields 3, 0 and 7 and
    // stops at the empty text behind the last bar.
    const auto n = platform::parseInt32(platform::trimView(TToolKit::GetField(bar.FrontFundConf, i, '|')));
    if (!n) break;
    // The range check protects the table index, since the text comes from a settings file. Numbers
    // outside 0 to 15 are passed over without ending the list.
    if (*n >= 0 && *n < 16 && allowed(*n) && !bar.FundBarEdit(*n)->isHidden())
      dialog.lstShow()->addItem(QString::fromUtf8(kFundBarFields[static_cast<std::size_t>(*n)].label));
  }
  dialog.cbbColorChoose()->setCurrentIndex(0);
  if (platform::ui::showModal(dialog) != mrOk) return false;
  std::string conf;
  // Each number is followed by a bar, the last one too, so fields 3, 0 and 7 become "3|0|7|", the
  // form read above.
  for (int n : dialog.ShownFields()) conf += std::to_string(n) + "|";
  std::string colors;
  for (const std::string& c : dialog.FFieldColors) colors += c + "|";
  bar.FrontFundConf = conf;
  bar.FrontFundColor = colors;
  SaveParam("FrontFundConf", conf);
  SaveParam("FrontFundColor", colors);
  return true;
}

}  // namespace fxdesk
