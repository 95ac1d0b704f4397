#pragma once
// "行情关联下单": the price-link switch ([PriceLink] UsePriceLink of
// ZiZizuv.ini, written on "确定") and the per-contract table DefaultAmount.csv
// (written at once on every change). "信息设置" (TfrmSetPriceLinkConfig) edits
// one row.

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TfrmPriceLink : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPriceLink(QWidget* parent = nullptr);

  void SetConfigDir(const std::string& folder);
  std::string FConfigDir;
  std::string FIniPath;
  std::vector<std::string> FLines;

  void LoadSettings();
  bool SaveUseFlag();
  void AddLine(const std::string& line);
  void ReplaceLine(const std::string& line, int row);
  // False (with the message shown) when the file could not be written.
  bool SaveLines();

  QCheckBox* chkUsePriceLinkEntrust = nullptr;
  platform::ui::StringGrid* AdvGrid_DefaultAmount = nullptr;
  QPushButton* btnNew = nullptr;
  QPushButton* btnModify = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnNewClick();
  void btnModifyClick();
  void btnDeleteClick();
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ReloadGrid();
  bool loaded_ = false;
};

class TfrmSetPriceLinkConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSetPriceLinkConfig(QWidget* parent = nullptr);

  std::string FConfigDir;
  std::vector<std::string> FContractLines;
  std::vector<std::string> FExistingLines;

  void LoadContracts();
  bool CheckInput();
  void PointsToPrice(const std::string& points);
  // The table line: the six fields each followed by ",".
  std::string Line() const;

  QLineEdit* edtCodeName = nullptr;
  QLabel* lblPriceStep = nullptr;
  QLineEdit* edtBuyAmount = nullptr;
  QLineEdit* edtSellAmount = nullptr;
  QLineEdit* edtPricePoint = nullptr;
  QToolButton* udPricePointUp = nullptr;
  QToolButton* udPricePointDown = nullptr;
  QLineEdit* edtPrice = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void edtCodeNameExit();
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StepPoints(bool up);
  bool shown_ = false;
};

}  // namespace fxdesk
