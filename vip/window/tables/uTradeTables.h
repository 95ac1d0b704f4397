#pragma once
// The VIP trade pages (pgcTrade in pnlTrade): the nine pages with their
// grids, the page keys F2 to F10 and Esc, the refresh command with its rate
// guards, the page queries and their paging, the refresh timer, the fills
// beside the pending orders, the positions' hedge option, the grids' colours
// and pop-up menu with the export, and the fillers and row operations the
// answers and pushed reports reach through the main window.

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/tables/uListWalk.h"
#include "mainwindow/tables/uQueryFrequency.h"
#include "mainwindow/tables/uReportsOverQuery.h"
#include "mainwindow/tables/uTradePages.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/window/tables/uPositionProfits.h"
#include "vip/window/tables/uRCCommnGrid.h"
#include "vip/window/tables/uTradeTableRules.h"

class QAction;
class QCheckBox;
class QMenu;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QWidget;

namespace fxdesk {
class TDelayedRefresh;
class TTradeGridKeys;
}  // namespace fxdesk

namespace vip {

class ITradeTablesHost;

class TTradeTables : public QObject, public ITradeGridFillers {
  Q_OBJECT

 public:
  TTradeTables(QWidget* pnlTrade, ITradeTablesHost& host);
  ~TTradeTables() override;

  // ---- pages and grids
  QTabWidget* pgcTrade() const { return pgcTrade_; }
  // A page by its object name (tsEntrust … tsQueryBill); null when unknown.
  // Every page has an AlignLayout for the content placed on it.
  QWidget* Page(std::string_view name) const;
  // A grid by its object name or id; null when there is none.
  StringGrid* Grid(std::string_view name) const;
  StringGrid* Grid(TTradeGrid grid) const;
  // Grids of other windows (history, bookings, lock position) are
  // registered by their owners while they show; null unregisters.
  void RegisterGrid(TTradeGrid id, StringGrid* grid);
  TRCCommnGrid& CommnGrid() { return commnGrid_; }

  // ---- ITradeGridFillers
  bool FillGridByFunction(TTradeGrid grid, TBizUnpacker& unpacker, std::int32_t gridFunction) override;
  void InsertEntrustRow(TTradeGrid grid, TBizUnpacker& unpacker) override;
  void InsertQueryEntrustRow(TTradeGrid grid, TBizUnpacker& unpacker) override;
  // Lays the reports that overtook the answer over the grid it was shown in.
  bool EntrustsAnswered(std::optional<TTradeGrid> shown) override;

  // ---- what the main window's services hand on (pushed reports)
  int ActiveTradePage() const;
  void SetActivePage(int page);
  void RemoveEntrustRow(TTradeGrid grid, std::int32_t entrustNo);
  void UpdateEntrustByPush(TTradeGrid grid, std::int32_t entrustNo, const std::optional<TPushedFill>& fill,
                           std::string_view status);
  void AddBusinessByPush(TTradeGrid grid, const TBusinessReportRecord& record);
  // A report of an order the shown grid does not list: the orders asked
  // again (the whole list, TListWalk; after the walk on its way, whose
  // pages may have been asked before the order came). Each order is asked
  // for once: an order the list does not hold is not asked for again by its
  // later reports.
  void FollowReportedOrder(TTradeGrid grid, std::int32_t entrustNo);
  // The fund (and on the positions page the positions) asked again after a
  // pushed report, at most once a second (uDelayedRefresh.h).
  void RequestDelayedRefresh();
  bool FillsBesideShown() const;
  // A quote moves the profits of the positions page's rows of its contract
  // (uPositionProfits.h); the contracts held, whose quotes do.
  void HoldQuote(const TQuoteRecord& quote);
  std::vector<std::string> HeldContracts() const { return positionProfits_.Codes(); }

  // ---- queries of the pages
  // The first page (kFirstEntrustPage) starts a walk over every page of the
  // order list shown (TListWalk), which then shows the whole list at once.
  void QueryEntrusts(std::string_view position);
  void QueryBusiness(std::string_view position);
  // waitingText: the status line says the answer is awaited.
  void QueryFund(bool waitingText = true);
  void QueryHold(std::string_view position);
  void QueryCurrents(std::string_view position);

  // ---- commands
  // The page on show asked again. The key guard's clock is left as it was:
  // a refresh the window makes by itself (an order's answer, a page shown
  // for an order, the link back) never refuses the trader's next page key.
  void RefreshActiveTab();
  // The trade link came back: the page on show refreshed, and every other
  // page's table asked again (ReconnectRequests); the key guard's clock is
  // left as it was.
  void RefreshAllTables();
  // The trade link went down: the walk of the order list on its way and the
  // reports kept for its answers are given up at once (no answer comes on a
  // lost link), and the list refills asked meanwhile wait for the link.
  void TradeLinkLost();
  // The trade link is back: the lists may be asked again (RefreshAllTables).
  void TradeLinkBack();
  void pgcTradeChange() { RefreshActiveTab(); }
  // The trader's refresh command (a key, the menu, the button, a view
  // option); fromShortCut applies the 100 ms guard. It starts the guard's
  // 100 ms again.
  void mnuFlashClick(bool fromShortCut);
  void btnRefreshClick() { mnuFlashClick(false); }
  void chkShowCanWithdrawClick() { mnuFlashClick(false); }
  // The page keys by item tag (0 F3 … 7 bill page, 8 Esc).
  void mnuEntrustClick(int tag);
  // The main menu's "普通委托": while the window shows, the pending orders'
  // page, refreshed as the refresh command is.
  void NNormalEntrustClick();
  // The 250 ms paging guard; true stamps the query.
  bool CheckQueryFrequency();
  // The next page of a grid's table (Down or Page Down on its last row; the
  // selection walks on into the page when it comes).
  void RequestNextPage(StringGrid& grid, fxdesk::TPageWalk walk = fxdesk::TPageWalk::WalkOn);
  void tmrRefreshTimer();
  // Starts tmrRefresh (once the first order or bank request is sent).
  void StartRefreshTimer();
  QTimer& tmrRefresh() { return tmrRefresh_; }
  int RefreshCount() const { return refreshTag_; }

  // ---- view options and set-up after log-in
  // The styles of the price grids (each with its line under the header)
  // and of the trade grids, the fund labels and the pre-orders.
  void InitTradeWindow(const TCommonFieldFlags& flags, const std::array<StringGrid*, 5>& priceGrids,
                       const std::array<QWidget*, 5>& topLines);
  // The styles of the thirteen grids in the window layout's order; the price
  // grids are the price pages'.
  void SaveStyles(const std::array<StringGrid*, 5>& priceGrids);
  void FillPreEntrustGrid();
  // [FormSize] EntrustBusinWidth.
  void SetEntrustBusinWidth(int width);
  int EntrustBusinWidth() const;
  // The positions' hedge split as read from the settings (no query).
  void ShowQryHoldByAction(bool on);
  void chkShowBusinDetailClick();
  void NQueryBusinInEntrustClick();
  void rbBusinDetailClick();
  void chkQryHoldByActionClick();
  void mniNExportDataClick(StringGrid& grid);

  // ---- handlers of the grids
  // Font colours of data cells: columns tagged 3 and 4 show 买 maroon, 卖
  // green, other texts black (orders, fills, pre-orders).
  static void AdvGridEntrustGetCellColor(const StringGrid& grid, int row, int col, QColor& color);
  // The focus entering or leaving a grid shows or hides the trade pop-up
  // items of that grid.
  void GridEnter(std::string_view grid);
  void GridExit(std::string_view grid);
  void HideGridMenuItems();

  QCheckBox* chkShowBusinDetail() const { return chkShowBusinDetail_; }
  QCheckBox* chkQryHoldByAction() const { return chkQryHoldByAction_; }
  std::array<QRadioButton*, 4> BusinessRadios() const { return radios_; }
  QToolButton* btnRefresh() const { return btnRefresh_; }
  QMenu* TradeMenu() const { return pmTrade_; }
  // The grid whose right click opened the trade menu last.
  StringGrid* MenuGrid() const { return menuGrid_; }
  QSplitter* splEntrust() const { return splEntrust_; }
  // The save dialog of the export (tests replace it).
  TRCCommnGrid::SaveDialog ExportDialog;

 private:
  void BuildPages(QWidget* pnlTrade);
  StringGrid* NewGrid(QWidget* page, const char* name, int fixedRows = 1);
  void ConnectGrid(StringGrid* grid);
  void Run(const std::vector<TPageRequest>& requests, bool fromTimer);
  bool DelayedRefresh();
  void ShowTradeMenu(StringGrid* grid, int row);
  void SwitchGridMenuItems(std::string_view grid, bool visible);
  int BusinessRadioMode() const;

  ITradeTablesHost& host_;
  TRCCommnGrid commnGrid_;
  TPositionProfits positionProfits_;
  // A pushed report as it is laid over a later answer again.
  struct TKeptReport {
    std::int32_t entrustNo = 0;
    std::optional<TPushedFill> fill;
    std::string status;
  };
  fxdesk::TReportsOverQuery<TKeptReport> reportsOverQuery_;
  // Lays a kept report over the grid again.
  void LayReport(TTradeGrid id, StringGrid& grid, const TKeptReport& r);
  static constexpr std::size_t kMaxUnlisted = 256;
  fxdesk::TListWalk walk_;
  int entrustAnswerRows_ = 0;  // rows of the last orders answer
  void SendEntrustsQuery(std::string_view position);
  // The order list of the page shown; null on the other pages.
  StringGrid* OrdersShown() const;
  // The unlisted orders asked for already; the latest kMaxUnlisted.
  std::deque<std::int32_t> askedUnlisted_;
  fxdesk::TQueryFrequency queryFrequency_;  // FLastQueryTick
  QTabWidget* pgcTrade_ = nullptr;
  fxdesk::TTradeGridSet<TTradeGrid> grids_;
  QCheckBox* chkShowBusinDetail_ = nullptr;
  QCheckBox* chkQryHoldByAction_ = nullptr;
  std::array<QRadioButton*, 4> radios_{};
  QToolButton* btnRefresh_ = nullptr;
  QSplitter* splEntrust_ = nullptr;
  QMenu* pmTrade_ = nullptr;
  QAction* mniNExportData_ = nullptr;
  StringGrid* menuGrid_ = nullptr;
  fxdesk::TTradeGridKeys* keys_ = nullptr;
  QTimer tmrRefresh_;
  fxdesk::TDelayedRefresh* delayedRefresh_ = nullptr;
  int refreshTag_ = 0;
  bool refreshStarted_ = false;
  bool fillsPerOrder_ = false;
  TCommonFieldFlags flags_{};
};

}  // namespace vip
