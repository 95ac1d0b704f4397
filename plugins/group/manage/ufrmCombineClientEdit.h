#pragma once
// The client dialog "代理小组客户": the client to add (or the one being
// modified, fixed) and its multiple, or its minimum lots for a group ordered
// by total (lblBaseRatio's tag 1).

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace basketplug {

class TfrmCombineClientEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCombineClientEdit(QWidget* parent = nullptr);

  // Label and messages of a group ordered by total ("最小手数").
  void SetByTotal(bool byTotal);
  bool ByTotal() const { return byTotal_; }
  // "确定": an empty client selection closes as cancelled; the multiple must
  // be a number above 0.
  void btnOKClick();

  QComboBox* cbbClient = nullptr;
  QLabel* lblBaseRatio = nullptr;
  QLineEdit* edtBaseRatio = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool byTotal_ = false;
};

}  // namespace basketplug
