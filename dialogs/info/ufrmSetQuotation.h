#pragma once
// TfrmSetQuotation: one market open or close reminder, a clock time "HH:MM"
// and a remark of at most 60 bytes. The reminder page of the order-entry
// settings reads edtTime and edtPS after mrOk.

#include <QDialog>
#include <string_view>

class QLineEdit;
class QPushButton;

namespace fxdesk {

// Exactly "HH:MM": two parts around ":", hour 0 to 23, minute 0 to 59.
bool IsValidClockTime(std::string_view text);

class TfrmSetQuotation : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxRemarkBytes = 60;

  explicit TfrmSetQuotation(QWidget* parent = nullptr);

  QLineEdit* edtTime = nullptr;
  QLineEdit* edtPS = nullptr;
  QPushButton* btn1 = nullptr;
  QPushButton* btn2 = nullptr;

  void btn1Click();
  void edtPSExit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fxdesk
