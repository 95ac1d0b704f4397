#pragma once
// The quote area of the main window: the page control pgcPrice with the six
// price pages inside pnlPrice, the depth-of-market frame inside
// pnlLevelPrice, the check box that shows it, the pages' pop-up menu, the
// self-select lists and the quote subscriptions that follow what is visible.

#include <QFont>
#include <QObject>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "mainwindow/prices/uQuoteSubscriptions.h"
#include "mainwindow/prices/uRCPriceGrid.h"

class QAction;
class QCheckBox;
class QMenu;
class QTabWidget;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class IMainWindowServices;
class TFrameLevelPrice;
class TfrmSelfPriceSelect;

// The page control pgcPrice filling pnlPrice (which has an AlignLayout), its
// pop-up menu pmPriceConfig and the menu's first item NPriceConfig
// "行情设置", as both editions have them.
std::tuple<QTabWidget*, QMenu*, QAction*> AddPriceTabs(QWidget& pnlPrice);

// A price grid as the next page of pages, in the look both editions give
// them: black cells and header, dark grey lines, a navy selected row with
// white text, yellow text in font, data rows of rowHeight pixels under a
// header of 22. The page's "sheet" property names its tab sheet.
struct TPriceGridPage {
  const char* sheet;
  const char* caption;
  const char* grid;
  std::vector<platform::ui::ColumnSpec> columns;
  QFont font;
  int rowHeight;
};
platform::ui::StringGrid* AddPriceGridPage(QTabWidget& pages, const TPriceGridPage& page);

class TPricePages : public QObject {
  Q_OBJECT

 public:
  struct TContext {
    QWidget* pnlPrice = nullptr;
    QWidget* pnlLevelPrice = nullptr;
    IMainWindowServices* services = nullptr;
    std::function<void(QWidget*, int)> setPanelExtent;
    std::function<int(QWidget*)> panelExtent;
    // The user folder (program folder + fund account); empty before log-in.
    std::function<std::filesystem::path()> userDir;
    std::function<bool()> pushLinkUp;
    // The link the subscriptions go to; null: the main window's push link.
    IQuoteSubscriptionLink* link = nullptr;
  };

  explicit TPricePages(TContext context);
  ~TPricePages() override;

  // ---- hooks for the other components (wired by the main window)
  // The order entry's code box (cbbEntrustCode).
  std::function<std::string()> EntryCode;
  // A double click on a contract row (page 0 to 4) or a combination row
  // (page 5): the grid and row the entry panel fills from.
  std::function<void(int page, const platform::ui::StringGrid& grid, int row)> OnPriceRowDoubleClick;
  // A double click on a depth-frame row.
  std::function<void(TFrameLevelPrice& frame, int row)> OnLevelRowDoubleClick;
  // The one-click mode is switched off before the self-select dialog shows.
  std::function<void()> UncheckQuickEntrust;
  // The combination-code query for exchange "F"n (1533).
  std::function<void(int n)> QueryCombinationCodes;
  // A colour text of a style file could not be read (message with the file).
  std::function<void(const std::string& error)> OnStyleError;
  // 行情盘口 ticked: the depth frame has come into view.
  std::function<void()> OnDepthFrameShown;

  // ---- controls
  QTabWidget* pgcPrice = nullptr;
  std::array<platform::ui::StringGrid*, kPricePageCount> Grids{};
  QCheckBox* chkShowLevelPrice = nullptr;
  QMenu* pmPriceConfig = nullptr;
  QAction* NPriceConfig = nullptr;
  QAction* NAddToSelect = nullptr;
  QAction* NDeleteSelect = nullptr;
  QAction* NStyleConfig = nullptr;
  TFrameLevelPrice* FLevelPrice = nullptr;
  TRCPriceGrid FPriceGrid;
  TQuoteSubscriptions Subscriptions;

  platform::ui::StringGrid& Grid(int page) const { return *Grids[static_cast<std::size_t>(page)]; }

  // ---- quote routing (main thread)
  int ActivePricePage() const;
  bool DepthFrameVisible() const;
  void UpdatePriceRow(int page, const TQuoteRecord& q);
  void UpdateArbitLegs(const TQuoteRecord& q);
  void UpdateArbitQuote(const TArbitQuoteRecord& q);
  void ShowLevelQuote(const TQuoteRecord& q);
  void ShowArbitLevelQuote(const TArbitQuoteRecord& q);
  std::string DepthFrameContract() const;

  // ---- pages and subscriptions
  void LoadSelfSelectCodes(int kind);
  // Pages 1 to 4 from the contract list (as its file BailInfo.csv lists it).
  void LoadExchangePages();
  // With an empty text, whether the subscription of the rows was made anew
  // (the positions' contracts went with the old one).
  bool SubscribeVisibleQuotes(std::string_view codes, bool forPlugin = false);
  void SubscribeHoldQuotes();
  // After a reconnection: nothing is subscribed any more; the visible rows,
  // the plug-in codes and the positions are subscribed again.
  void Resubscribe();
  // The depth frame follows the active grid's current row again; the focus
  // stays where it is (the contract check of the entry panel).
  void RetargetDepthFrame();
  void LocateContractInPriceGrids(std::string_view code);
  void ShowSelfSelectDialog(int kind);
  // TfrmMain.QueryArbitCodes(-1): an open self-select dialog reloads its
  // combination codes.
  void RefreshSelfSelectDialog();
  void ReloadStyles();
  void SaveStyles();
  std::filesystem::path StyleFile(int page) const;
  void SetActivePage(int page);
  // Shows or hides a page's tab (the combination page follows a right).
  void SetPageVisible(int page, bool visible);
  bool PageVisible(int page) const;

  // ---- event handlers
  void AdvGridPrice_SelectTopLeftChanged(platform::ui::StringGrid* sender);
  void AdvGridPrice_SelectClickCell(int page, int row, int col);
  void AdvGridPrice_SelectAfterColumnMoved(platform::ui::StringGrid& grid, int from, int to);
  void chkShowLevelPriceClick();
  void NAddToSelectClick();
  void NDeleteSelectClick();
  void NPriceConfigClick();
  void NStyleConfigClick();
  // The focus entering and leaving the grids switches the pop-up menu's
  // items: the self-select grid offers 移出自选 instead of 加入自选, the
  // exchange grids have no 行情设置, the combination grid no 加入自选.
  void AdvGridPrice_SelectEnter();
  void AdvGridPrice_SelectExit();
  void AdvGridPrice_ZZEnter();
  void AdvGridPrice_ZZExit();
  void AdvGridPrice_ArbitEnter();
  void AdvGridPrice_ArbitExit();

 private:
  void BuildGrid(int page);
  std::vector<TVisibleRow> VisibleRows(int page) const;
  // Other rows of the active page may be in view (its grid's size changed,
  // another page shows): the subscription follows them, the positions'
  // contracts again when it was made anew.
  void RowsInViewChanged();
  IQuoteSubscriptionLink* Link();
  std::filesystem::path UserFile(const char* name) const;

  TContext ctx_;
  TfrmSelfPriceSelect* selfSelect_ = nullptr;  // while it shows
  std::unique_ptr<IQuoteSubscriptionLink> pushLink_;
};

}  // namespace fxdesk
