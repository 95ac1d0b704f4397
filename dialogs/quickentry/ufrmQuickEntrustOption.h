#pragma once
// "一键下单参数设置": adds (mode 0) or modifies (mode 1) one rule of one-click
// mode 1 and hands it to the settings dialog's rule grid.

#include <QDialog>
#include <string>

#include "dialogs/quickentry/uRCQuickEntrust.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace fxdesk {

class TfrmEntrustConfig;
class TKeyCaptureEdit;

class TfrmQuickEntrustOption : public QDialog {
  Q_OBJECT

 public:
  TfrmQuickEntrustOption(TfrmEntrustConfig& config, QWidget* parent = nullptr);

  std::string FConfigDir;
  int FMode = 0;

  // Mode 1: the controls from the selected grid row.
  void FillFromRow(int action, const std::string& priceUnit, const std::string& amount,
                   const std::string& hotKey, int keyCode, bool confirm);
  bool CollectRule(TQuickEntrustRule& rule);

  QComboBox* cbbBSPriceType = nullptr;
  QLineEdit* edtPriceStep = nullptr;
  QComboBox* cbbQuickAmount = nullptr;
  QLineEdit* edtQuickAmount = nullptr;
  TKeyCaptureEdit* edtHotKey = nullptr;
  QCheckBox* chkConfirm = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnApply = nullptr;

  void btnApplyClick();
  void btnOKClick();
  void cbbBSPriceTypeChange();
  void cbbQuickAmountChange();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refuse(const char* text, QWidget* focus);
  TfrmEntrustConfig& config_;
};

}  // namespace fxdesk
