#pragma once
// TfrmSetQuotation: one market open or close reminder, a clock time "HH:MM"
// and a remark of at most 60 bytes. The reminder page of the order-entry
// settings reads edtTime and edtPS after mrOk.

#include <QDialog>

#include "dialogs/info/uClockTime.h"

class QLineEdit;
class QPushButton;

namespace fxdesk {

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
