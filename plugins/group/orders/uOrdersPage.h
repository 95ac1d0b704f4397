#pragma once
// The orders page "委托挂单F3" of the group window: the batch grid (one row
// per group order) and, for its current row, the per-client orders in the
// detail grid. It cancels a whole batch or one client order, pages both grids
// and turns a double-click in the positions grid into a closing order in the
// entry panel. It owns the page's check boxes and the detail count; the grids
// themselves belong to the window, which fills them from the answers.

#include <QColor>
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "plugins/group/orders/uOrderRules.h"
#include "plugins/group/uAgencyRecords.h"
#include "tradelink/packets/BizPacket.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

class TRCCommnGrid;

// What the page needs of the group window.
struct TOrdersPageHooks {
  // 634107 (number, hide filter, paging position) and 634108 (batch number,
  // paging position), both synchronous.
  std::function<void(std::int32_t number, const std::string& hideFilter, const std::string& position)>
      queryBatches;
  std::function<void(const std::string& batchNo, const std::string& position)> queryDetails;
  // 634014 for one client order, asynchronous.
  std::function<void(const std::string& entrustNo, const std::string& account,
                     const std::string& scrambledToken)>
      sendWithdraw;
  // The checked client of a fund account; nullptr when it is none.
  std::function<const TAgencyClientRecord*(std::string_view account)> checkedClient;
  // Ask before a cancel (the entry setting DlClickWithDrawShowMessageBox).
  std::function<bool()> askBeforeCancel;
  std::function<void(std::string_view text, int level)> orderLog;
  // Lets the answers queued for the main thread run until `done` holds or
  // about a second has passed; true when `done` held.
  std::function<bool(const std::function<bool()>& done)> waitFor;
  // Closing from a position: the window shows the orders page in
  // single-client mode for the account, then the entry panel takes the
  // order (when there is one) and checks its contract.
  std::function<void(const std::string& account)> showSingleClient;
  std::function<void(const TClosePositionOrder& order, bool clientChecked)> fillEntryForClose;
};

class TOrdersPage : public QObject {
 public:
  // page: tsEntrust; detailPanel: pnlEntrustDetail (holds the detail grid).
  TOrdersPage(QWidget* page, platform::ui::StringGrid* batchGrid, platform::ui::StringGrid* detailGrid,
              QWidget* detailPanel, TOrdersPageHooks hooks, QObject* parent = nullptr);

  // The hide filter of the page's check boxes ("", "1", "2" or "12").
  std::string HideFilter() const;
  void SendQueryAgencyEntrusts(const std::string& position = {});
  // The details of the batch grid's current row (only while "显示委托明细"
  // is ticked); a row without batch number empties the detail grid.
  void ShowBatchDetails();
  void SetDetailCount(std::string_view text);
  // Fills one of the two grids from an answer, appending while the grid's
  // tag asks for it; false when `grid` is neither or the fill stopped.
  bool Fill(TRCCommnGrid& filler, std::string_view grid, TBizUnpacker& reader);

  // Handlers.
  void AdvGridEntrustClickCell(int row, int col);
  void AdvGridEntrustKeyUp(int key);
  void AdvGridEntrustDblClickCell(int row, int col);
  void AdvGridEntrustDetailDblClickCell(int row, int col);
  // Paging of either grid (Down or Page Down on its last row).
  void AdvGridEntrustDetailKeyDown(platform::ui::StringGrid& grid, int key);
  void chkShowEntrustDetailClick();
  void chkHideWithDrwClick();
  // A double-click on the positions grid of the query page, which shows the
  // positions of `account`.
  void AdvGridQueryHoldDblClickCell(const platform::ui::StringGrid& hold, int row, int col,
                                    const std::string& account);

  // Inspection for tests and the tour.
  QCheckBox* HideWithdrawnBox() const { return chkHideWithDrw; }
  QCheckBox* HideFilledBox() const { return chkHideBusin; }
  QCheckBox* ShowDetailBox() const { return chkShowEntrustDetail; }
  QLabel* DetailCountLabel() const { return lblDetailcount; }
  TQueryThrottle& Throttle() { return throttle_; }

  // Font colour of a buy/sell cell: maroon for a buy, green for a sell.
  static QColor BuySellColor(std::string_view text);
  // Colours the non-empty data cells of the column with that tag.
  static void ColorBuySellColumn(platform::ui::StringGrid& grid, int tag);

  // The grid's paging tag: the next fill appends.
  static constexpr int kAppendTag = 10;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string Cell(const platform::ui::StringGrid& grid, std::string_view column, int row) const;
  bool AskCancel();

  platform::ui::StringGrid* AdvGridEntrust;
  platform::ui::StringGrid* AdvGridEntrustDetail;
  QWidget* pnlEntrustDetail;
  QCheckBox* chkHideWithDrw = nullptr;
  QCheckBox* chkHideBusin = nullptr;
  QCheckBox* chkShowEntrustDetail = nullptr;
  QLabel* lblDetailcount = nullptr;
  TOrdersPageHooks hooks_;
  TQueryThrottle throttle_;
};

}  // namespace basketplug
