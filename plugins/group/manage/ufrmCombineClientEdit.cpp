/*
 * Lets the user pick a client and type its multiple, and accepts only input that passes the checks
 * in btnOKClick. The combo box is created empty, so its entries must be supplied from outside
 * before the dialog is of use. SetByTotal changes the label and, through byTotal_, the wording of
 * a later refusal, so it belongs before the dialog is shown.
 */
#include "plugins/group/manage/ufrmCombineClientEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/ui/MessageBoxes.h"
#include "plugins/group/manage/uDialogKeys.h"
#include "plugins/group/manage/uGroupManageRules.h"

namespace basketplug {

TfrmCombineClientEdit::TfrmCombineClientEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("frmCombineClientEdit");
  setWindowTitle(QString::fromUtf8("代理小组客户"));
  setFixedSize(268, 122);
  auto* lblClient = new QLabel(QString::fromUtf8("代理客户："), this);
  lblClient->setGeometry(16, 18, 76, 20);
  cbbClient = new QComboBox(this);
  cbbClient->setObjectName("cbbClient");
  cbbClient->setGeometry(94, 16, 158, 22);
  lblBaseRatio = new QLabel(QString::fromUtf8("倍数："), this);
  lblBaseRatio->setObjectName("lblBaseRatio");
  lblBaseRatio->setGeometry(16, 48, 76, 20);
  edtBaseRatio = new QLineEdit(this);
  edtBaseRatio->setObjectName("edtBaseRatio");
  edtBaseRatio->setGeometry(94, 46, 158, 22);
  // Seven digits give at most 9999999, which fits the 32-bit number the check parses.
  edtBaseRatio->setMaxLength(7);
  // Only digits get in, typed or pasted.
  edtBaseRatio->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), edtBaseRatio));
  btnOK = new QPushButton(QString::fromUtf8("确定"), this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(58, 84, 70, 26);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(142, 84, 70, 26);
  // Buttons in a QDialog are auto-default, so Enter in another control could press one; switching
  // this off leaves the key to the event filter.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QWidget* w : std::initializer_list<QWidget*>{cbbClient, edtBaseRatio, btnOK, btnCancel})
    w->installEventFilter(this);
  setTabOrder(cbbClient, edtBaseRatio);
  setTabOrder(edtBaseRatio, btnOK);
  setTabOrder(btnOK, btnCancel);
}

void TfrmCombineClientEdit::SetByTotal(bool byTotal) {
  byTotal_ = byTotal;
  lblBaseRatio->setText(QString::fromUtf8(byTotal ? "最小手数：" : "倍数："));
}

bool TfrmCombineClientEdit::eventFilter(QObject* watched, QEvent* event) {
  // Returning true ends the handling of a key that has already moved the focus, so the control
  // does not react to it as well.
  if (MoveFocusByKey(watched, event)) return true;
  return QDialog::eventFilter(watched, event);
}

void TfrmCombineClientEdit::btnOKClick() {
  if (cbbClient->currentText().trimmed().isEmpty()) {
    reject();
    return;
  }
  // The validator still lets an empty text and "0" through, so both are refused here and the
  // dialog stays open for correction.
  if (auto problem = manage::MultipleProblem(edtBaseRatio->text().toStdString(), byTotal_)) {
    platform::ui::messageBox(this, *problem, "操作提示", platform::ui::MsgIcon::Warning);
    edtBaseRatio->setFocus();
    return;
  }
  accept();
}

}  // namespace basketplug
