#pragma once
// The group dialog "代理小组": number (read-only), short name and order mode
// of a group being added or modified. The opener sets the caption, fills the
// fields and reads them back after "确定".

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace basketplug {

class TfrmCombineGroupEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCombineGroupEdit(QWidget* parent = nullptr);

  // "确定": refuses an empty trimmed name, otherwise closes with OK.
  void btnConfirmClick();

  QLineEdit* edtGroupId = nullptr;
  QLineEdit* edtGroupName = nullptr;
  QComboBox* cbbType = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace basketplug
