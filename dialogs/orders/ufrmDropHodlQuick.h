#pragma once
// TFrmDropHoldQuick, "一键平仓": one closing row per position, priced by the
// contract's quick-close rule; the send step optionally cancels the working
// orders of the listed contracts first and then sends one closing order per
// row (on "F3" close-today first, then close). Every row reports its own
// outcome; the window says "一键平仓完成!" only when every row went out.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/orders/uOrderActionRules.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/reports/uFollowUpAction.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

// One row of the positions answer.
struct TQuickHoldRow {
  std::string contract_code;
  std::string entrust_bs;  // "1" long, "2" short
  std::string hedge_type;  // "0"/"1"
  std::string futures_account;
  std::string enable_amount;
  std::string futu_exch_type;
  std::string today_enable_amount;
};

// One row of a cancel-by-contract answer.
struct TCancelledOrder {
  std::int32_t entrust_no = 0;
  std::string entrust_bs;
  std::string futures_direction;
  std::string entrust_status;
  std::int32_t withdraw_num = 0;
  std::string futures_account;
  std::string hedge_type;  // "0"/"1"
  std::string futu_exch_type;
};

class TFrmDropHoldQuick : public QDialog {
 public:
  struct Host {
    // Pages of positions (requestNum rows each) handed to the sink; 0, or
    // -1000 when there are none, another value on failure.
    std::function<std::int32_t(int requestNum,
                               const std::function<void(const std::vector<TQuickHoldRow>&, bool)>&)>
        QueryHoldsForQuickDrop;
    std::function<bool(std::string_view code, std::string_view exch, TQuickPrices& out)> FetchPrices;
    std::function<TQuickDropOption(std::string_view code)> GetQuickDropOption;
    // The decimals a contract's prices are written with, -1 when unknown.
    std::function<int(std::string_view code)> PriceDecimals;
    // Cancel by contract; the answer's code, the cancelled orders in rows.
    std::function<std::int32_t(std::string_view code, int scope, std::vector<TCancelledOrder>& rows)>
        WithdrawByContract;
    // Completes the head, sends; false when it did not go out.
    std::function<bool(const TEntrustRecord& record)> SendEntrust;
    std::function<void(std::unique_ptr<TFollowUpAction>)> AddFollowUp;
    std::function<void(std::string_view line)> WriteLog;  // order log, the stamp added
    bool cancelFirst = false;                             // QuickDropEnableDrw and chkCancelBeforEntrust
    int cancelScope = 0;                                  // 0 all, 1 opening, 2 closing orders
  };

  explicit TFrmDropHoldQuick(Host host, QWidget* parent = nullptr);

  platform::ui::StringGrid* AdvGridQuickDropList = nullptr;
  QComboBox* cbbType = nullptr;
  QLabel* lblStep = nullptr;
  QLineEdit* edtStep = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnRefreshHold = nullptr;
  QLabel* lblStatus = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;

  bool FHoldsLoaded = false;
  bool FFinished = false;

  void FillHoldRows(const std::vector<TQuickHoldRow>& rows, bool append);
  void FillClosePrices();
  // The send step; true when every row went out.
  bool SendQuickCloseOrders();
  void CancelBeforeQuickClose();
  bool SendCloseOrder(TEntrustRecord record);
  // The row a cancelled closing order belongs to: same code, side and
  // trading code and, on every exchange but "F4", the same hedge code; -1
  // when none.
  int FindCloseRow(std::string_view code, std::string_view bs, std::string_view exch,
                   std::string_view account, std::string_view hedge) const;
  // The positions query; its result code.
  std::int32_t LoadHolds(int requestNum);

  void btnYesClick();
  void btnRefreshClick();
  void btnRefreshHoldClick();
  void cbbTypeChange();

  std::string Cell(const char* column, int row) const;
  // Decimals of the row's contract for its closing price, -1 when unknown.
  int RowPriceDecimals(int row) const;
  void SetCell(const char* column, int row, std::string_view text);
  int DataRows() const;

 private:
  Host host_;
};

}  // namespace fxdesk
