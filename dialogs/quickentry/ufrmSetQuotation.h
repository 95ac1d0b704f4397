#pragma once
// "设置": one market open or close reminder, its time ("HH:MM") and remark.

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace fxdesk {

class TfrmEntrustConfig;

class TfrmSetQuotation : public QDialog {
  Q_OBJECT

 public:
  TfrmSetQuotation(TfrmEntrustConfig& config, QWidget* parent = nullptr);

  void Fill(const std::string& time, const std::string& remark);
  std::string Time() const;
  std::string Remark() const;

  QLineEdit* edtTime = nullptr;
  QLineEdit* edtPS = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOKClick();

 private:
  TfrmEntrustConfig& config_;
};

}  // namespace fxdesk
