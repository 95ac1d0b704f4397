#pragma once
// The quote area of the VIP main window: the page control pgcPrice with the
// five price grids inside pnlPrice (each with its line under the header),
// the depth-of-market frame inside pnlLevelPrice, and the routing of pushed
// quotes to the active grid and the frame. What the entry does with a
// clicked row and which codes are subscribed belong to the entry's side; it
// hooks in below.

#include <QObject>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vip/window/prices/uRCPriceGrid.h"

class QAction;
class QMenu;
class QTabWidget;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace vip {

class TFrameLevelPrice;

class TPricePages : public QObject {
  Q_OBJECT

 public:
  struct TContext {
    QWidget* pnlPrice = nullptr;       // with an AlignLayout
    QWidget* pnlLevelPrice = nullptr;  // with an AlignLayout
    // Decimals of a contract's price format (TfrmMain.GetPriceFormat), -1
    // when it has none.
    std::function<int(std::string_view)> priceDecimals;
  };

  explicit TPricePages(TContext context);
  ~TPricePages() override;

  // ---- hooks for the entry's side (wired by the main window)
  // The rows in view changed (scroll, resize, another page): the subscribed
  // codes follow them.
  std::function<void(int page)> OnVisibleRowsChanged;
  // A click on a data row, after the depth frame took it.
  std::function<void(int page, const platform::ui::StringGrid& grid, int row)> OnPriceRowClick;
  // A double click on a data row; col decides the side and price the entry
  // takes.
  std::function<void(int page, const platform::ui::StringGrid& grid, int row, int col)> OnPriceRowDoubleClick;
  // A click on a level of the depth frame (TfrmMain.LevelPriceClick).
  std::function<void(TFrameLevelPrice& frame, int row)> OnLevelClick;
  // The focus entered (true) or left an exchange grid (pages 1 to 4).
  std::function<void(bool entered)> OnExchangeGridFocus;
  // "行情设置" and "外观自定义" of the grids' pop-up menu; the latter with
  // the page whose grid opened the menu.
  std::function<void()> OnPriceConfig;
  std::function<void(int page)> OnStyleConfig;

  // ---- controls
  QTabWidget* pgcPrice = nullptr;
  std::array<platform::ui::StringGrid*, kPricePages> Grids{};
  std::array<QWidget*, kPricePages> TopLines{};  // shpTopLine, shpTopLineZz …
  TFrameLevelPrice* FLevelPrice = nullptr;
  TRCPriceGrid FPriceGrid;
  // The grids' pop-up menu (a right click on a row).
  QMenu* pmPriceConfig = nullptr;
  QAction* NPriceConfig = nullptr;
  QAction* NStyleConfig = nullptr;

  platform::ui::StringGrid& Grid(int page) const { return *Grids[static_cast<std::size_t>(page)]; }

  // ---- quote routing (main thread)
  int ActivePricePage() const;
  void SetActivePage(int page);
  // pnlLevelPrice is wider than 0.
  bool DepthFrameVisible() const;
  void UpdatePriceRow(int page, const TQuoteRecord& q);
  void ShowLevelQuote(const TQuoteRecord& q);

  // ---- pages
  // The self-selected page: its codes and rows rebuilt together (code and
  // name in their columns, "-" elsewhere).
  void SetSelfSelectRows(const std::vector<std::pair<std::string, std::string>>& rows);
  // Pages 1 to 4 from the account's contract list file (BailInfo.csv).
  void LoadExchangePages(const std::filesystem::path& bailInfo);
  // The codes of the rows in view on a page, top to bottom.
  std::vector<std::string> VisibleCodes(int page) const;
  // The depth frame shows a row of a page (as a click on it does).
  void ShowRowInDepthFrame(int page, int row);
  // A contract typed into the entry: the page that lists it brought forward
  // (as fxdesk's price pages choose it; exchangePage 1 to 4, or 0 when the
  // contract list does not know it), its row selected, in view and in the
  // depth frame, so that its quotes follow there. A contract no page lists
  // gives the frame its code alone.
  void LocateContractInPriceGrids(std::string_view code, int exchangePage);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGrid(int page);
  void AdvGridPrice_SelectClickCell(int page, int row);

  TContext ctx_;
  int menuPage_ = -1;  // the page whose grid opened the pop-up menu
};

}  // namespace vip
