/*
 * Edits a group's short name and order mode, and accepts only when the name is not blank. Edits to
 * the name are cleaned of ";" at once, while the check for a blank name waits until the confirm
 * button. The number field is disabled, so it only displays what is put into it from outside.
 */
#include "plugins/group/manage/ufrmCombineGroupEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/MessageBoxes.h"
#include "plugins/group/manage/uDialogKeys.h"
#include "plugins/group/manage/uGroupManageRules.h"

namespace basketplug {

TfrmCombineGroupEdit::TfrmCombineGroupEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("frmCombineGroupEdit");
  setWindowTitle(QString::fromUtf8("代理小组"));
  setFixedSize(248, 150);
  const char* captions[] = {"小组编号：", "小组简称：", "下单方式："};
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(QString::fromUtf8(captions[i]), this);
    // The step of 30 puts the labels at 18, 48 and 78, level with the controls at 16, 46 and 76.
    l->setGeometry(16, 18 + i * 30, 70, 20);
  }
  edtGroupId = new QLineEdit(this);
  edtGroupId->setObjectName("edtGroupId");
  edtGroupId->setGeometry(88, 16, 140, 22);
  edtGroupId->setEnabled(false);
  edtGroupName = new QLineEdit(this);
  edtGroupName->setObjectName("edtGroupName");
  edtGroupName->setGeometry(88, 46, 140, 22);
  edtGroupName->setMaxLength(32);
  // A typed ";" would break the row texts the answers read back: it is swallowed.
  connect(edtGroupName, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!text.contains(';')) return;
    const int pos = edtGroupName->cursorPosition();
    // Counts the separators left of the cursor, since their removal shifts it. With "ab;c" and the
    // cursor at 3, one is counted and the cursor ends at 2, right after "ab".
    const int before = static_cast<int>(text.left(pos).count(';'));
    // setText does not emit textEdited, so this handler is not entered again, but it moves the
    // cursor to the end, which is why the position is set afterwards.
    edtGroupName->setText(QString::fromStdString(manage::CleanGroupName(text.toStdString())));
    edtGroupName->setCursorPosition(pos - before);
  });
  cbbType = new QComboBox(this);
  cbbType->setObjectName("cbbType");
  cbbType->setGeometry(88, 76, 140, 22);
  // Index 0 stands for mode 1 and index 1 for mode 2. The leading digit keeps the whole item text
  // from matching in ModeOfText, which compares with the bare mode text.
  cbbType->addItem(QString::fromUtf8("1 按基数下单"));
  cbbType->addItem(QString::fromUtf8("2 按总数下单"));
  btnConfirm = new QPushButton(QString::fromUtf8("确定"), this);
  btnConfirm->setObjectName("btnConfirm");
  btnConfirm->setGeometry(48, 112, 70, 26);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(134, 112, 70, 26);
  btnConfirm->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // edtGroupId is left out because a disabled field takes no key input.
  for (QWidget* w : std::initializer_list<QWidget*>{edtGroupName, cbbType, btnConfirm, btnCancel})
    w->installEventFilter(this);
  setTabOrder(edtGroupName, cbbType);
  setTabOrder(cbbType, btnConfirm);
  setTabOrder(btnConfirm, btnCancel);
}

bool TfrmCombineGroupEdit::eventFilter(QObject* watched, QEvent* event) {
  if (MoveFocusByKey(watched, event)) return true;
  return QDialog::eventFilter(watched, event);
}

void TfrmCombineGroupEdit::btnConfirmClick() {
  // Trimming serves this test only; the field keeps its surrounding blanks for whoever reads it
  // after accept.
  if (edtGroupName->text().trimmed().isEmpty()) {
    platform::ui::messageBox(this, "请输入小组简称！", "操作提示", platform::ui::MsgIcon::Warning);
    edtGroupName->setFocus();
    return;
  }
  accept();
}

}  // namespace basketplug
