#pragma once
// The trade pages of the main window (pgcTrade in pnlTrade) and the fund bar
// (pnlFrontFund): the nine pages with their grids, the page keys F3 to F10
// and Esc, the refresh command and timer, the page queries, the display
// options of the orders, fills and positions pages, the grids' colours and
// pop-up menu, and the fillers the answer handlers call (ITradeGridFillers).

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/tables/uListWalk.h"
#include "mainwindow/tables/uQueryFrequency.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uReportsOverQuery.h"
#include "mainwindow/tables/uTradePages.h"
#include "mainwindow/tables/uTradeSound.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "tradelink/seam/IMainWindowServices.h"

class QAction;
class QCheckBox;
class QMenu;
class QRadioButton;
class QSplitter;
class QSplitterHandle;
class QTabWidget;
class QWidget;

namespace fxdesk {

class ITradeTablesHost;
struct TTradeSettings;
class TDelayedRefresh;
class TFundBar;

// Query texts and the status filters of the orders query.
inline constexpr std::string_view kCancellableFilter = "0127D";
inline constexpr std::string_view kAllStatusFilter = "0123456789CDGWYZ";

// The page keys: hidden items of owner whose short cuts act in the whole
// window, F3 to F10 and Esc by item tag (0 F3 … 6 F10, 8 Esc; tag 7, the bill
// page, has no key) and F5 the refresh.
void AddPageKeys(QWidget* owner, const std::function<void(int tag)>& onPageKey,
                 const std::function<void()>& onF5);

class TTradeTables : public QObject, public ITradeGridFillers {
  Q_OBJECT

 public:
  TTradeTables(QWidget* pnlTrade, QWidget* pnlFrontFund, ITradeTablesHost& host);
  ~TTradeTables() override;

  // ---- pages and grids
  QTabWidget* pgcTrade() const { return pgcTrade_; }
  // A page by its object name (tsEntrust … tsQueryBill); null when unknown.
  // Every page has an AlignLayout for the content placed on it.
  QWidget* Page(std::string_view name) const;
  // A grid by its object name; null when there is none.
  StringGrid* Grid(std::string_view name) const;
  StringGrid* Grid(TTradeGrid grid) const;
  // Grids of other windows and pages (bank, history, bookings, lock
  // position) are registered by their owners so the answers reach them.
  void RegisterGrid(TTradeGrid id, StringGrid* grid);
  TRCCommnGrid& CommnGrid() { return commnGrid_; }
  TFundBar& FundBar() { return *fundBar_; }
  TTradeSounds& Sounds() { return sounds_; }

  // ---- ITradeGridFillers
  void FillGridByFunction(TTradeGrid grid, TBizUnpacker& unpacker, std::int32_t functionNo) override;
  void InsertEntrustRow(TTradeGrid grid, TBizUnpacker& unpacker) override;
  void InsertQueryEntrustRow(TTradeGrid grid, TBizUnpacker& unpacker) override;
  // Lays the reports that overtook the answer over the grid it was shown in.
  bool EntrustsAnswered(std::optional<TTradeGrid> shown) override;

  // ---- what the main window's services delegate here
  int ActiveTradePage() const;
  void SetActivePage(int page);
  bool OnlyCancellableShown() const;
  bool ShowBusinessChecked() const;
  bool BusinessDetailsChecked() const;
  bool FrontFundVisible() const;
  bool BankTabVisible() const;
  void UpdateEntrustByPush(int page, std::int32_t entrustNo, bool onlyCancellable, int kind,
                           const void* record, std::string_view businessTotal, std::string_view status);
  void AddBusinessByPush(int page, const TBusinessReportRecord& record);
  void FillHoldGrids();
  void UpdateHoldRows(const std::vector<std::string>& rows);
  void FillFundGrid(const std::vector<std::string>& values);
  void SetEntrustStatusCell(int page, std::string_view entrustNo, std::string_view statusText);
  void ShowFrontFund(TBizUnpacker& unpacker);
  void PlayTradeSound(char status);
  // After the account's own order answer and every pushed order or fill
  // report: the fund asked again, at most once a second (uDelayedRefresh.h),
  // so that the fund bar, the fund page and the entry's 可用金 follow.
  void RequestDelayedRefresh();

  // ---- queries of the pages
  // The first page ("") starts a walk over every page of the order list
  // shown (TListWalk), which then shows the whole list at once.
  void QueryEntrusts(std::string_view position);
  // mode 0 single fills, 1 by order, 2 by price, 3 by contract.
  void QueryBusiness(std::string_view position, int mode);
  void QueryFund(bool waitingText = true);
  void QueryCurrents(std::string_view position);
  void QueryBankTransfers();
  int BusinessMode() const;

  // ---- commands
  // The page on show asked again. The key guard's clock is left as it was:
  // a refresh the window makes by itself (an order's answer, a page shown
  // for an order, the link back) never refuses the trader's next page key.
  void RefreshActiveTab();
  // Orders, fills, positions and fund asked at once, whatever page shows
  // (after the trade link came back or the session was opened again); the
  // key guard's clock is left as it was.
  void RefreshAllTables();
  // The trade link went down: the walk of the order list on its way and the
  // reports kept for its answers are given up at once (no answer comes on a
  // lost link), and the list refills asked meanwhile wait for the link.
  void TradeLinkLost();
  // The trade link is back: the lists may be asked again (RefreshAllTables).
  void TradeLinkBack();
  // The trader's refresh command (a key, the menu, the button, a view
  // option); withSender applies the 100 ms check. It starts the guard's
  // 100 ms again.
  void mnuFlashClick(bool withSender);
  // The same refresh made by the window itself (a plug-in's ask, settings
  // taken, the mini window closed): the guard's clock is left as it was.
  void RefreshPages() { Refresh(); }
  void btnRefreshClick() { mnuFlashClick(false); }
  // The page keys by item tag (0 F3 … 8 Esc).
  void mnuEntrustClick(int tag);
  void SwitchTradePage(std::string_view key);
  bool CheckQueryFrequency();
  // The next page of a grid's table: by the trader's Down or Page Down on
  // its last row (the selection walks on into the page when it comes), or
  // by a click on that row (it stays).
  void RequestNextPage(StringGrid& grid, TPageWalk walk = TPageWalk::WalkOn);
  void tmrRefreshTimer();
  void StartRefreshTimer();
  QTimer& tmrRefresh() { return tmrRefresh_; }
  // One tick of the fund bar's own refresh: every kFundBarTicks + 1 counts
  // ask for the fund.
  static constexpr int kFundBarTicks = 50;
  void CountFundBarRefresh();
  int FundBarRefreshCount() const { return fundBarTag_; }

  // ---- view options and set-up after log-in
  // Sounds and fund-bar settings of ZiZizuv.ini.
  void ApplyTradeSettings(const TTradeSettings& settings);
  // Set-up of the trade window: folder, flags, labels, styles, pre-orders.
  void InitTradeWindow(const std::array<std::uint8_t, 4>& flags);
  void RestoreTradeViewOptions();
  void SaveStyles();
  void chkShowBusinessClick();
  void chkShowHoldClick();
  void mniHideCancelClick();
  void chkQryHoldByActionClick();
  void mniNExportDataClick(StringGrid& grid);
  // No control is bound to these two: the refresh command without the check
  // and the fund query.
  void chkShowCanWithdrawClick() { mnuFlashClick(false); }
  void btnFreshFundClick() { QueryFund(); }
  // The fill-mode radio buttons: when chosen, the fills by that mode.
  void rbBusiDetailsClick();
  void rbBusiEntrustClick();
  void rbBusiPriceClick();
  void rbBusiCodeClick();

  // ---- handlers of the grids
  // A cell click: on the header the grid sorts (and shows its indicator); on
  // the last data row holding a contract the next page is asked, as Down
  // does there. Bound to the orders, order query, fills, positions and
  // account-flow grids and, as AdvGridQueryBusinFClickCell and
  // AdvGridQueryHoldFClickCell, to the two side panels of the orders page.
  void AdvGridEntrustClickCell(StringGrid& grid, int row, int col);
  // A click or right click on the pending orders brings the keyboard focus
  // back to the program's own window (from a plug-in's or another window).
  void AdvGridEntrustClick();
  void AdvGridEntrustRightClickCell(int row, int col);
  // The focus entering or leaving a grid shows or hides the trade pop-up
  // items of that grid (GridMenuItems).
  void AdvGridEntrustEnter();
  void AdvGridEntrustExit();
  void AdvGridQueryEntrustEnter();
  void AdvGridQueryEntrustExit();
  void AdvGridQueryBusinEnter();
  void AdvGridQueryBusinExit();
  void AdvGridQueryHoldEnter();
  void AdvGridQueryHoldExit();
  // Hides every item the grids switch, as they are before any grid had the
  // focus; for items added to the menu after the grids were built.
  void HideGridMenuItems();
  // A column moved in a side panel takes the header font colour and size of
  // the column now at its old place (AdvGridQueryHoldFAfterColumnMoved is the
  // same). The other trade grids take the whole header font, as the price
  // grids do.
  static void AdvGridQueryBusinFAfterColumnMoved(StringGrid& grid, int from, int to);
  // Font colours of data cells. Orders, order query, fills, pre-orders and
  // the fills side panel (AdvGridQueryBusinFGetCellColor is the same rule):
  // columns tagged 3 and 4 show 买 maroon, 卖 green, other texts black.
  static void AdvGridEntrustGetCellColor(const StringGrid& grid, int row, int col, QColor& color);
  // Positions and the positions side panel (AdvGridQueryHoldFGetCellColor):
  // tag 1 the side as above, tags 8 and 9 profit red from 0 up and green below,
  // tag 10 套保 maroon.
  static void AdvGridQueryHoldGetCellColor(const StringGrid& grid, int row, int col, QColor& color);
  // Fund: start-of-day and current equity maroon.
  static void AdvGridQueryFundGetCellColor(const StringGrid& grid, int row, int col, QColor& color);
  // Shows the grid appearance dialog on a grid; reloads its style on OK.
  void mniAppearanceClick(StringGrid& grid);

  QCheckBox* chkShowBusiness() const { return chkShowBusiness_; }
  QCheckBox* chkShowHold() const { return chkShowHold_; }
  QCheckBox* chkQryHoldByAction() const { return chkQryHoldByAction_; }
  QAction* mniHideCancel() const { return mniHideCancel_; }
  std::array<QRadioButton*, 4> BusinessRadios() const { return radios_; }
  QMenu* TradeMenu() const { return pmTrade_; }
  // The bars beside the fills (vertical) and above the positions
  // (horizontal) of the orders page; each shows exactly when its panel does.
  QSplitterHandle* splV() const;
  QSplitterHandle* splH() const;
  // The save dialog of the export (tests replace it).
  TRCCommnGrid::SaveDialog ExportDialog;

 private:
  void BuildPages(QWidget* pnlTrade);
  StringGrid* NewGrid(QWidget* page, const char* name, int fixedRows = 1);
  void ConnectGrid(StringGrid* grid);
  // A moved column takes the whole header font of the column now at its old
  // place.
  void ConnectColumnMoved(StringGrid* grid);
  void PageQueries(int page);
  // The refresh behind the command and RefreshPages; false where a group
  // plug-in took it.
  bool Refresh();
  void SendEntrustsQuery(std::string_view position);
  // The order list of the page shown; null on the other pages.
  StringGrid* OrdersShown() const;
  void SaveParam(std::string_view key, std::string_view value);
  std::string ReadParam(std::string_view key) const;
  void ShowTradeMenu(StringGrid* grid, int row);
  void SwitchGridMenuItems(std::string_view grid, bool visible);
  // 自定义资金栏: the settings dialog; true when the user chose OK.
  bool CustomiseFundBar(TFundBar& bar);

  ITradeTablesHost& host_;
  TRCCommnGrid commnGrid_;
  // A pushed report as it is laid over a later answer again: the record's
  // bytes (kind 2 an order report, 3 a fill report).
  struct TKeptReport {
    std::int32_t entrustNo = 0;
    int kind = 0;
    std::string record;
    std::string businessTotal;
    std::string status;
  };
  TReportsOverQuery<TKeptReport> reportsOverQuery_;
  TListWalk walk_;
  int entrustAnswerRows_ = 0;  // rows of the last orders answer
  TTradeSounds sounds_;
  std::unique_ptr<TFundBar> fundBar_;
  QTabWidget* pgcTrade_ = nullptr;
  TTradeGridSet<TTradeGrid> grids_;
  QCheckBox* chkShowBusiness_ = nullptr;
  QCheckBox* chkShowHold_ = nullptr;
  QCheckBox* chkQryHoldByAction_ = nullptr;
  std::array<QRadioButton*, 4> radios_{};
  QMenu* pmTrade_ = nullptr;
  QAction* mniHideCancel_ = nullptr;
  QAction* mniNExportData_ = nullptr;
  QSplitter* splitV_ = nullptr;  // the orders beside the fills
  QSplitter* splitH_ = nullptr;  // those above the positions
  StringGrid* menuGrid_ = nullptr;
  QTimer tmrRefresh_;
  int refreshTag_ = 0;
  bool refreshStarted_ = false;
  // FLastQueryTick: the last query the checks accepted, stamped by every
  // page refresh too.
  TQueryFrequency queryFrequency_;
  // The count starts full: the first count, at log-in, asks at once.
  int fundBarTag_ = kFundBarTicks;
  TDelayedRefresh* delayedRefresh_ = nullptr;
};

}  // namespace fxdesk
