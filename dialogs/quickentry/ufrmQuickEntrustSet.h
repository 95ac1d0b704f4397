#pragma once
// "一键下单默认参数设置": one row of the per-contract table of one-click mode 2
// (default hands, over-buy and over-sell offsets), typed as prices or as
// ticks of the contract's step from BailInfo.csv.

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace fxdesk {

class TfrmEntrustConfig;

class TfrmQuickEntrustSet : public QDialog {
  Q_OBJECT

 public:
  // typedTicksSetPrice: a typed number of ticks rewrites its price at once;
  // else the price follows the ticks through the arrows, and when the ticks
  // are left while the price is still empty.
  TfrmQuickEntrustSet(TfrmEntrustConfig& config, QWidget* parent = nullptr, bool typedTicksSetPrice = true);

  std::string FConfigDir;
  int FModify = 0;
  std::vector<std::string> FContractLines;
  bool FDirty = false;

  void FillFromRow(const std::string& code, const std::string& buy, const std::string& sell,
                   const std::string& overBuy, const std::string& overSell);
  void LoadContracts();
  bool CheckInput();
  // True when the row was handed to the table.
  bool ApplyRow();
  void PointsToPrice(const std::string& points, QLineEdit& edit);

  QLineEdit* edtCodeName = nullptr;
  QLabel* lblPriceStep = nullptr;
  QLineEdit* edtBuyAmount = nullptr;
  QLineEdit* edtSellAmount = nullptr;
  QLineEdit* edtBuyPricePoint = nullptr;
  QToolButton* udBuyPricePointUp = nullptr;
  QToolButton* udBuyPricePointDown = nullptr;
  QLineEdit* edtBuyPrice = nullptr;
  QLineEdit* edtSellPricePoint = nullptr;
  QToolButton* udSellPricePointUp = nullptr;
  QToolButton* udSellPricePointDown = nullptr;
  QLineEdit* edtSellPrice = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnApply = nullptr;

  void btnApplyClick();
  void btnOKClick();
  void edtCodeNameExit();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StepPoints(QLineEdit& points, bool up);
  // The price edit of a ticks edit.
  QLineEdit& PriceOf(const QLineEdit& points) const;
  bool CheckOffset(QLineEdit& edit, const char* wrong, const char* invalid, const char* below,
                   const char* multiple);
  TfrmEntrustConfig& config_;
  bool typedTicksSetPrice_ = true;
  bool shown_ = false;
};

}  // namespace fxdesk
