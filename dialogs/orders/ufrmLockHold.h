#pragma once
// TfrmLockHold, "锁仓": the contract's long and short holdings; a double
// click on the long or short column proposes the order that evens both sides;
// "下单" accepts it and the main window sends it.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/orders/uOrderActionRules.h"
#include "tradelink/seam/IAnswerViews.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TUpDown;

class TfrmLockHold : public QDialog, public IEntryDialog {
 public:
  struct Host {
    std::function<void(std::string_view exch, std::string_view code, bool byHedge)> QueryContractHold;
    std::function<void(std::string_view code, std::string_view exch)> CheckContract;
  };
  // What the editions do differently.
  struct TOptions {
    // Units of the price up-down's Tag per price unit: fxdesk thousandths,
    // the VIP edition hundredths.
    int StepScale = 1000;
    // "区分投机套保" shown for the trader to choose (VIP); else hidden and
    // ticked.
    bool ShowFilterHedge = false;
    // Showing the dialog and "刷新持仓" also check the contract (fxdesk);
    // the VIP edition asks only the holdings and checks the contract on a
    // double click.
    bool CheckContractWithHoldings = true;
    // A double click in any column of a row clears the order and checks its
    // contract (VIP); else only one in the long or short column does.
    bool ClearOnAnyColumn = false;
  };
  TfrmLockHold(Host host, QWidget* parent = nullptr) : TfrmLockHold(std::move(host), TOptions{}, parent) {}
  TfrmLockHold(Host host, TOptions options, QWidget* parent = nullptr);

  platform::ui::StringGrid* AdvGrid_LockHold = nullptr;
  QLineEdit* edtEntrustCode = nullptr;
  QLineEdit* edtEntrustBS = nullptr;
  QLineEdit* edtEntrustKP = nullptr;
  QLineEdit* edtEntrustPrice = nullptr;
  // Its Tag: the contract's price step in thousandths.
  TUpDown* udEntrustPrice = nullptr;
  QLineEdit* edtEntrustAmount = nullptr;
  // The trading code, read-only; only where the edition shows it
  // (ShowTradingCode).
  QLineEdit* edtFuturesAccount = nullptr;
  QCheckBox* chkHedge = nullptr;
  QCheckBox* chkFilterHedge = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnCancel = nullptr;

  std::string FContractCode;
  std::string FPriceFormat;
  std::string FExchType;  // the code box's hint
  std::uint32_t FLastRefreshTick = 0;
  double FUpLimit = 0;
  double FDownLimit = 0;
  std::int32_t FTodayBuyOpen = 0;
  std::int32_t FTodaySellOpen = 0;
  std::string SideHint;       // "1"/"2" after the check
  std::string OpenCloseHint;  // "1"/"2" after the check

  void AdvGrid_LockHoldDblClickCell(int row, int col);
  void btnRefreshClick();
  void btnOKClick();
  bool CheckInput();
  void SetSide(bool buy);
  // Shows the trading code ("编码") beside the refresh button.
  void ShowTradingCode(std::string_view code);
  void RunQueries();
  // The price up-down (also Up/Right and Down/Left in the price box).
  void udEntrustPriceClick(bool up);
  // Leaving the price box: the price in the contract's format.
  void edtEntrustPriceExit();

  // IEntryDialog
  bool IsShowing() const override { return isVisible(); }
  int BuySellTag() const override { return sideTag_; }
  void SetPriceText(std::string_view text) override;
  void SetLimits(double upper, double lower) override {
    FUpLimit = upper;
    FDownLimit = lower;
  }
  void SetPriceStepTag(int tag) override;
  void SetExchangeHint(std::string_view exchType) override { FExchType = std::string(exchType); }
  std::string CheckedContract() const override { return checkedContract_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sends the contract check of code; its answer is this dialog's.
  void CheckContract(const std::string& code, std::string_view exch);

  Host host_;
  TOptions options_;
  int sideTag_ = 0;
  std::string checkedContract_;
};

}  // namespace fxdesk
