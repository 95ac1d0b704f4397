#include "dialogs/lock/ufrmLock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "dialogs/ModalResults.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/Md5.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

TfrmLock::TfrmLock(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLock"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QStringLiteral("系统锁定"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  setFixedSize(337, 145);

  img2 = new QLabel(this);
  img2->setObjectName(QStringLiteral("img2"));
  img2->setGeometry(16, 16, 48, 48);
  img2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  auto* lbl1 = new QLabel(QStringLiteral("系统已锁定，为了您的交易安全"), this);
  lbl1->setGeometry(80, 14, 240, 20);
  auto* lbl2 = new QLabel(QStringLiteral("请重新输入交易密码解除锁定"), this);
  lbl2->setGeometry(80, 38, 240, 20);
  edtPass = new QLineEdit(this);
  edtPass->setObjectName(QStringLiteral("edtPass"));
  edtPass->setEchoMode(QLineEdit::Password);
  edtPass->setGeometry(80, 66, 200, 24);
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setGeometry(120, 104, 75, 26);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(210, 104, 75, 26);
  connect(btnOk, &QPushButton::clicked, this, &TfrmLock::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmLock::btnCancelClick);
}

void TfrmLock::btnOkClick() {
  // Blanks alone are no entry; anything else is compared as typed, so a
  // blank typed before or after the password makes it wrong.
  const std::string typed = edtPass->text().toStdString();
  if (platform::trimBlanks(typed).empty()) {
    platform::ui::messageBox(this, "请输入密码！", kLockCaption, MsgIcon::Warning);
    edtPass->setFocus();
    return;
  }
  if (!expectedDigest_.empty() && platform::ui::md5Hex(typed) == expectedDigest_) {
    done(mrOk);
    return;
  }
  ++wrongEntries_;
  edtPass->clear();
  if (wrongEntries_ >= kMaxWrongEntries) {
    platform::ui::messageBox(this, "尝试次数超过3次,系统即将退出！", kLockCaption, MsgIcon::Warning);
    done(mrCancel);
    return;
  }
  platform::ui::messageBox(this, "密码错误！", kLockCaption, MsgIcon::Warning);
  edtPass->setFocus();
}

void TfrmLock::btnCancelClick() {
  if (platform::ui::messageBox(this, "即将退出本系统，是否继续？", kLockCaption, MsgIcon::Question,
                               MsgButtons::YesNo) == MsgResult::Yes)
    done(mrCancel);
}

// Escape and the window's close button ask like the cancel button.
void TfrmLock::reject() { btnCancelClick(); }

}  // namespace fxdesk
