/*
 * Builds the password-change dialog and carries its entries to the caller. Typing in the
 * new-password edit recolours the strength boxes, and switching between trade and fund password
 * empties the form. The OK button copies the edits into a TPasswordChangeInput, lets
 * CheckPasswordChange judge it and either shows the refusal or fills the public result fields and
 * closes with mrOk. The caller has to set VerifyOldPassword and Account before that, and read the
 * results while the dialog still exists.
 */
#include "dialogs/lock/ufrmChangePass.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/ModalResults.h"
#include "dialogs/orders/uCheckResultBox.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/DefaultFont.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using platform::wipeText;

TfrmChangePass::TfrmChangePass(QWidget* parent, TFocusKeyRule focusKeys) : QDialog(parent) {
  // Replaced before makeEdit runs, because each edit gets this rule through InstallMaskKeys.
  if (focusKeys == nullptr) focusKeys = &TToolKit::NextControlOnUpDown;
  setObjectName(QStringLiteral("frmChangePass"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QStringLiteral("修改密码"));
  setFixedSize(339, 201);
  rbTrade = new QRadioButton(QStringLiteral("交易密码"), this);
  rbTrade->setObjectName(QStringLiteral("rbTrade"));
  rbTrade->setGeometry(40, 8, 100, 22);
  rbTrade->setChecked(true);
  rbFund = new QRadioButton(QStringLiteral("资金密码"), this);
  rbFund->setObjectName(QStringLiteral("rbFund"));
  rbFund->setGeometry(170, 8, 100, 22);
  auto* group = new QGroupBox(QStringLiteral("密码修改"), this);
  group->setGeometry(8, 30, 323, 128);
  const char* captions[] = {"原密码：", "新密码：", "确认密码：", "密码强度："};
  // The tops pair with the captions by index; the strength row comes last in the list but sits at
  // 67, between the new password (41) and its confirmation (92).
  const int tops[] = {15, 41, 92, 67};
  for (int i = 0; i < 4; ++i) {
    auto* l = new QLabel(QString::fromUtf8(captions[i]), group);
    l->setGeometry(6, tops[i] + 2, 66, 20);
  }
  auto makeEdit = [&](const char* name, int top) {
    auto* e = new TPasswordEdit(group);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(72, top, 180, 22);
    e->setMaxLength(8);
    auto* star = new QLabel(QStringLiteral("*"), group);
    star->setStyleSheet(QStringLiteral("color: red;"));
    star->setGeometry(258, top + 2, 10, 20);
    // The callback outlives the constructor, so it captures the edit pointer by value. All three
    // edits share it, and the comparison keeps the old and confirm edits from recolouring the
    // boxes.
    InstallMaskKeys(*e, focusKeys, [this, e] {
      if (e == edtNew) ShowStrength();
    });
    return e;
  };
  edtOld = makeEdit("edtOld", 15);
  edtNew = makeEdit("edtNew", 41);
  edtConfirm = makeEdit("edtConfirm", 92);
  setTabOrder(edtOld, edtNew);
  setTabOrder(edtNew, edtConfirm);
  auto makeBox = [&](const char* name, const char* text, int left) {
    auto* b = new QLabel(QString::fromUtf8(text), group);
    b->setObjectName(QString::fromLatin1(name));
    b->setAlignment(Qt::AlignCenter);
    b->setFrameShape(QFrame::Panel);
    b->setFrameShadow(QFrame::Sunken);
    // Needed for the colours to show: SetBox changes only the palette's Window role, which a label
    // paints only when it fills its background.
    b->setAutoFillBackground(true);
    b->setGeometry(left, 67, 58, 20);
    return b;
  };
  txtLColor = makeBox("txtLColor", "低", 72);
  txtMColor = makeBox("txtMColor", "中", 133);
  txtHColor = makeBox("txtHColor", "高", 194);
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(150, 166, 80, 26);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(244, 166, 80, 26);
  connect(btnOK, &QPushButton::clicked, this, &TfrmChangePass::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(rbTrade, &QRadioButton::clicked, this, &TfrmChangePass::rbKindClick);
  connect(rbFund, &QRadioButton::clicked, this, &TfrmChangePass::rbKindClick);
  // Must come after the edits and boxes are created, since it dereferences them; it gives the
  // boxes their neutral colour at the start.
  ShowStrength();
}

TfrmChangePass::~TfrmChangePass() {
  wipeText(OldPassword);
  wipeText(NewPassword);
}

void TfrmChangePass::SetBox(QLabel* box, const QColor& colour) {
  QPalette p = box->palette();
  p.setColor(QPalette::Window, colour);
  box->setPalette(p);
}

void TfrmChangePass::ShowStrength() {
  const QColor face = palette().color(QPalette::Button);
  const QColor low(224, 240, 255), mid(255, 153, 0), high(51, 204, 0);
  // An empty entry counts as 0 without asking PasswordStrength. The boxes fill cumulatively:
  // strength 2 colours low and mid and leaves high in the button colour.
  const int strength = edtNew->Value().empty() ? 0 : TToolKit::PasswordStrength(edtNew->Value());
  SetBox(txtLColor, strength >= 1 ? low : face);
  SetBox(txtMColor, strength >= 2 ? mid : face);
  SetBox(txtHColor, strength >= 3 ? high : face);
}

// Entries made for one kind of password are not carried over to the other. Since clicked also
// fires on the button that is already selected, clicking it again empties the form too.
void TfrmChangePass::rbKindClick() {
  for (TPasswordEdit* e : {edtOld, edtNew, edtConfirm}) {
    e->ClearValue();
    e->clear();
  }
  ShowStrength();
  edtOld->setFocus();
}

void TfrmChangePass::btnOKClick() {
  TPasswordChangeInput in;
  in.tradePassword = rbTrade->isChecked();
  in.oldPassword = edtOld->Value();
  in.newPassword = edtNew->Value();
  in.confirm = edtConfirm->Value();
  in.account = Account;
  const TCheckResult result = CheckPasswordChange(in, VerifyOldPassword);
  // The list is indexed by TPasswordFocus: nullptr stands for None, then Old, New and Confirm, so
  // its order must follow the enum. On a refusal the dialog stays open and the result fields keep
  // their earlier values.
  if (!ShowCheckResult(this, result, {nullptr, edtOld, edtNew, edtConfirm})) {
    wipeText(in.oldPassword);
    wipeText(in.newPassword);
    wipeText(in.confirm);
    return;
  }
  // The confirmation can serve as the new password because the check has found the two equal after
  // trimming. The results are copied out before the local input is wiped, and are complete before
  // done ends the dialog.
  NewPassword = platform::trimBlanks(in.confirm);
  Kind = in.tradePassword ? 0 : 1;
  OldPassword = platform::trimBlanks(in.oldPassword);
  wipeText(in.oldPassword);
  wipeText(in.newPassword);
  wipeText(in.confirm);
  done(mrOk);
}

}  // namespace fxdesk
