#pragma once
// Quotes into the VIP order entry: which contracts the push link carries (the
// rows in view on the active price page, the entry's contract and the mini
// order window's), the self-selected contracts, what a double click on a
// price row or a click on a depth level puts into the entry (with the price
// links' quantities and offsets of DefaultAmount.csv), the follow price, what
// the contract-margin query's last page sets off (the orders query, the
// exchange pages or the margin window), and the view and dialog menus of the
// price area (self-selected contracts, margins, price links, show prices,
// depth frame).
//
// The price grids and the depth frame are the price pages' own; they hand
// the rows in view and the values of a clicked row through the context
// below. Main thread only.

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/orders/uEntryRules.h"
#include "mainwindow/prices/uQuoteSubscriptions.h"
#include "vip/link/records/uPushRecords.h"

class QAction;
class QWidget;

namespace fxdesk {
class TPricePanel;
class TfrmQueryBail;
}  // namespace fxdesk

namespace vip {

class IMainWindowServices;
class TOrderEntry;

// SelectPriceCode.ini: one self-selected contract a line, "code|name|Fn";
// the code and the name of each line.
struct TSelfSelectRow {
  std::string code;
  std::string name;
};
std::vector<TSelfSelectRow> ParseSelfSelectLines(const std::vector<std::string>& lines);

// The codes that stay subscribed beside the rows in view: the entry's
// contract (on an empty page only while it follows the price) and the mini
// order window's.
std::vector<std::string> KeptQuoteCodes(bool pageEmpty, bool followPrice, std::string_view entryCode,
                                        std::string_view miniCode);

class TQuoteEntry : public QObject {
  Q_OBJECT

 public:
  struct TContext {
    IMainWindowServices* main = nullptr;
    TOrderEntry* entry = nullptr;
    QWidget* window = nullptr;  // the main window: owner of the dialogs
    // The push link while it is usable, else null.
    std::function<fxdesk::IQuoteSubscriptionLink*()> pushLink;
    // The price pages: the active one (0..4, -1 none), the codes of a
    // page's rows in view, the code of its first row.
    std::function<int()> activePricePage;
    std::function<std::vector<std::string>(int page)> visibleCodes;
    std::function<std::string(int page)> firstRowCode;
    // The contracts held (the positions page's), whose quotes move the
    // positions' profits: subscribed beside the rows in view.
    std::function<std::vector<std::string>()> heldCodes;
    // The self-selected page rebuilt; pages 1..4 from BailInfo.csv.
    std::function<void(const std::vector<TSelfSelectRow>& rows)> setSelfSelectRows;
    std::function<void(const std::filesystem::path& bailInfo)> loadExchangePages;
    // The depth frame shows the current row of the active price page.
    std::function<void()> showCurrentRowInDepthFrame;
    // The depth frame has come into view: the window grows to show it (and
    // every trade page's tab beside it) whole, within the screen.
    std::function<void()> fitDepthFrame;
    // pgcTrade's page and a switch; the entry layout as it was before a page
    // without entry (depth panel and entry panel widths).
    std::function<int()> tradePageIndex;
    std::function<void(int page)> showTradePage;
    std::function<void()> restoreEntryLayout;
    // The docked extent of a panel (width or height) and its change: the
    // depth panel pnlLevelPrice, the price panel pnlPrice.
    std::function<void(QWidget* panel, int extent)> setPanelExtent;
    std::function<int(QWidget* panel)> panelExtent;
    QWidget* pnlLevelPrice = nullptr;
    // The price panel, and how 显示行情 shows and hides it with the splitter
    // under it.
    QWidget* pnlPrice = nullptr;
    fxdesk::TPricePanel* pricePanel = nullptr;
    // "行情设置" of the price grids' menu.
    QAction* NPriceConfig = nullptr;
    // The mini order window's contract while it shows, else empty.
    std::function<std::string()> miniEntrustCode;
    // TfrmMain.QueryBailInfo from the first page (the margin window's
    // refresh).
    std::function<void()> queryBailInfo;
    // The fund query (1508) without the waiting indicator.
    std::function<void()> queryFund;
    // One-click mode: whether it is on, and switching it off.
    std::function<bool()> quickEntrustChecked;
    std::function<void()> quickEntrustOff;
    // The self-selected contracts dialog (mode 0) shown modally; true on OK.
    std::function<bool()> runSelfSelectDialog;
  };

  explicit TQuoteEntry(TContext context);
  ~TQuoteEntry() override;

  // After log-in: the account folder (SelectPriceCode.ini, DefaultAmount.csv,
  // BailInfo.csv, ZiZizuv.ini); reads the price links.
  void SetAccountDir(const std::filesystem::path& accountDir);

  // ---- subscriptions
  void LoadSelfSelectedCodes();
  // Without codes: the rows in view of the active page (with the kept
  // codes), cancelled and subscribed again with their snapshot when they
  // changed. With a comma list: those codes subscribed in addition.
  void SubscribeVisibleQuotes(std::string_view codes = {});
  // TfrmMain.FSubscribedCodes.
  const std::string& SubscribedCodes() const { return subscriptions_.SubscribedCodes(); }
  // The push link was lost: nothing is subscribed any more.
  void ForgetSubscriptions() { subscriptions_.Forget(); }

  // ---- clicks and the follow price
  // A double click on a row of a price grid; column is the column's name.
  void AdvGridPrice_SelectDblClickCell(const fxdesk::TPriceRowValues& row, std::string_view column);
  // A click on a level of the depth frame (rows 0..4 asks, 5..9 bids).
  void LevelPriceClick(const fxdesk::TDepthFrameValues& frame, int row);
  // Every pushed quote: the entry's price follows it in follow-price mode;
  // the mini order window's entry too while it shows.
  void FollowEntrustPrice(const TQuoteRecord& quote);
  void FollowEntrustPrice(TOrderEntry& entry, const TQuoteRecord& quote);
  // The follow rule for one set of entry controls (the mini window's too):
  // the new price text, or none when the price stays.
  std::optional<std::string> FollowPrice(std::string_view entryCode, int sideIndex, bool priceSelectedWhole,
                                         const TQuoteRecord& quote) const;

  // ---- price links
  void LoadPriceLinkSettings();
  bool UsePriceLink() const { return FUsePriceLink; }
  const std::vector<fxdesk::TPriceLink>& PriceLinks() const { return FPriceLinkList; }

  // ---- the contract margins
  // The margin query's last page has been saved as BailInfo.csv: the first
  // time the orders are asked for; the margin window shows the file, or the
  // exchange pages are filled from it.
  void BailInfoWritten(const std::filesystem::path& bailInfo);
  // The margin paging ended: the session's first orders query, once, even
  // when BailInfo.csv could not be written; with it the fund, whose answer
  // shows the entry's available money from the start.
  void QueryFirstOrders();

  // ---- menus and views
  // The main menu's "显示行情", whose check follows the price panel (the
  // menu is built after this component).
  void SetShowPriceItem(QAction* item) { NShowPrice_ = item; }
  void NShowCodeBailInfoClick();
  void NSelfPriceSelectClick();
  void NPriceLinkClick();
  void NShowPriceClick();
  void pnlPriceResize();
  void chkShowLevelPriceClick(bool checked);
  void AdvGridPrice_ZZEnter();
  void AdvGridPrice_ZZExit();
  fxdesk::TfrmQueryBail* MarginDialog() const { return bailDialog_; }

 private:
  bool MainWindowShows() const;
  bool QuickEntrustChecked() const;
  void QuickEntrustOff();
  std::filesystem::path BailFile() const;
  // The price panel's docked height.
  int PriceExtent() const;
  // A clicked row's contract into the entry (with its exchange at once and
  // its contract check), and its side, price and quantity when the click
  // gave a side; the price box then takes the focus.
  void PutPickedCode(const std::string& code);
  void PutPickedOrder(const fxdesk::TPickedEntry& pick);

  TContext ctx_;
  std::filesystem::path accountDir_;
  fxdesk::TQuoteSubscriptions subscriptions_{{.combinations = false}};
  bool FUsePriceLink = true;
  std::vector<fxdesk::TPriceLink> FPriceLinkList;
  // The orders query the first end of the margin paging sends.
  bool ordersQueried_ = false;
  fxdesk::TfrmQueryBail* bailDialog_ = nullptr;
  QAction* NShowPrice_ = nullptr;
};

}  // namespace vip
