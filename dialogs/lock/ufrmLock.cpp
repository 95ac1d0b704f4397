#include "dialogs/lock/ufrmLock.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "dialogs/ModalResults.h"
#include "dialogs/login/ufrmKeyBoard.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;
using TOutcome = TLockAttempts::TOutcome;

TfrmLock::TfrmLock(QWidget* parent, TLockOptions options) : QDialog(parent) {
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
  edtPass->setGeometry(80, 66, options.maskedEdit ? 196 : 200, 24);
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setGeometry(120, 104, 75, 26);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(210, 104, 75, 26);
  connect(btnOk, &QPushButton::clicked, this, &TfrmLock::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmLock::btnCancelClick);

  if (options.maskedEdit) {
    // The masked edit takes edtPass's place. Enter in it is "确定", as in
    // the plain edit; Up and Down move the focus by the rule.
    FPasswordEdit = new TPasswordEdit(this);
    FPasswordEdit->setObjectName(QStringLiteral("edtPassword"));
    FPasswordEdit->setGeometry(edtPass->geometry());
    FPasswordEdit->SetMaxValueLength(options.maskedMaxLength);
    InstallMaskKeys(*FPasswordEdit, options.focusKeys);
    FPasswordEdit->OnKeyDown = [this, moveFocus = std::move(FPasswordEdit->OnKeyDown)](QKeyEvent& key) {
      if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        btnOkClick();
        return true;
      }
      return moveFocus && moveFocus(key);
    };
    edtPass->hide();
    setTabOrder(FPasswordEdit, btnOk);
    btnKeyboard = new QToolButton(this);
    btnKeyboard->setObjectName(QStringLiteral("btnKeyboard"));
    btnKeyboard->setText(QStringLiteral("软键盘"));
    btnKeyboard->setAutoRaise(true);
    btnKeyboard->setFocusPolicy(Qt::NoFocus);
    btnKeyboard->setGeometry(280, 67, 52, 22);
    connect(btnKeyboard, &QToolButton::clicked, this, &TfrmLock::btnKeyboardClick);
    FPasswordEdit->setFocus();
  }
}

TfrmLock::~TfrmLock() = default;

QWidget* TfrmLock::Entry() const { return FPasswordEdit ? static_cast<QWidget*>(FPasswordEdit) : edtPass; }

std::string TfrmLock::Typed() const {
  return FPasswordEdit ? FPasswordEdit->Value() : edtPass->text().toStdString();
}

void TfrmLock::ClearEntry() {
  if (FPasswordEdit)
    FPasswordEdit->ClearValue();
  else
    edtPass->clear();
}

void TfrmLock::btnOkClick() {
  keyboard_.reset();
  // Blanks alone are no entry; anything else is compared as typed, so a
  // blank typed before or after the password makes it wrong.
  const TOutcome outcome = attempts_.Enter(Typed(), verify_);
  if (outcome == TOutcome::Unlocked) {
    done(mrOk);
    return;
  }
  if (outcome != TOutcome::Empty) ClearEntry();
  platform::ui::messageBox(this, LockOutcomeText(outcome), kLockCaption, MsgIcon::Warning);
  if (outcome == TOutcome::Exhausted) {
    done(mrCancel);
    return;
  }
  Entry()->setFocus();
}

void TfrmLock::btnCancelClick() {
  // Enter answers 否 (the second button), so that no Enter alone ends the
  // program; after 否 the keyboard is back in the password box, where the
  // trader types on.
  constexpr int kNoButton = 1;
  if (platform::ui::messageBox(this, "即将退出本系统，是否继续？", kLockCaption, MsgIcon::Question,
                               MsgButtons::YesNo, kNoButton) == MsgResult::Yes) {
    done(mrCancel);
    return;
  }
  Entry()->setFocus();
}

void TfrmLock::btnKeyboardClick() {
  if (FPasswordEdit == nullptr) return;
  FPasswordEdit->setFocus();
  if (!keyboard_) keyboard_ = std::make_unique<TfrmKeyBoard>();
  if (keyboard_->isVisible()) {
    keyboard_->close();
    return;
  }
  keyboard_->SetPasswordEdit(FPasswordEdit);
  const QRect e = FPasswordEdit->geometry();
  keyboard_->move(e.left() + x() + 3, e.top() + y() + e.height() + 29);
  keyboard_->show();
}

// Escape and the window's close button ask like the cancel button.
void TfrmLock::reject() { btnCancelClick(); }

}  // namespace fxdesk
