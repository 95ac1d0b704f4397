#pragma once
// "一键平仓设置": one per-contract rule of the quick close, written straight
// into the settings dialog's grid AdvGridQuickDropConfig. Only codes listed in
// the account's BailInfo.csv are accepted.

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fxdesk {

class TfrmEntrustConfig;

class TFrmQuickDropCfg : public QDialog {
  Q_OBJECT

 public:
  TFrmQuickDropCfg(TfrmEntrustConfig& config, QWidget* parent = nullptr);

  std::string FConfigDir;
  bool FModify = false;
  std::vector<std::string> FContractLines;

  // Modify mode: the row's code and, for a rule of N ticks, its N.
  void FillFromRow(const std::string& code, bool ticks, const std::string& step);

  void LoadContracts();
  bool CheckInput();
  int FindRuleRow(const std::string& code) const;
  void PutRuleRow(int row);

  QLineEdit* edtQuickDropCode = nullptr;
  QComboBox* cbbQuickDropConfigtype = nullptr;
  QLabel* lblQuickDropStep = nullptr;
  QLineEdit* edtQuickConfigStep = nullptr;
  QLabel* lblStep = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnNo = nullptr;
  QPushButton* btnApply = nullptr;

  void btnApplyClick();
  void btnOKClick();
  void cbbQuickDropConfigtypeChange();
  void edtQuickDropCodeChange();
  void edtQuickDropCodeExit();
  void edtQuickConfigStepExit();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSteps(bool on);
  TfrmEntrustConfig& config_;
  int codeMark_ = 0;
  bool lookingUp_ = false;
  bool shown_ = false;
};

}  // namespace fxdesk
