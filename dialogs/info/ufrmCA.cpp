/*
 * Runs a certificate check as a dialog: the constructor loads the library and fills the type list,
 * showing the dialog restores the account's last type, and OK passes the choice and the PIN to
 * Verify. The library reports back through two plain callbacks, which get the form and the hint
 * label as untyped pointers. FundAccount, ClientName and AccountFolder are public inputs that must
 * be set before the dialog is shown. A wrong PIN leaves it open until the third one rejects it.
 */
#include "dialogs/info/ufrmCA.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "dialogs/info/uCertlinkLibrary.h"
#include "dialogs/info/uDoneForCA.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

using platform::ui::MsgIcon;

namespace {

// The owner pointer is the form handed to Load, so the cast back must name the same class.
void notify(void* owner, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam, int posted) {
  auto* form = static_cast<TfrmCA*>(owner);
  if (msg == WM_CERT_PASSWORD_ERROR) {
    // Posted: handled once the verification has returned.
    if (posted) {
      // The form is the timer's context object, so the pending call is dropped if the form is
      // destroyed first.
      QTimer::singleShot(0, form, [form, wParam, lParam] { form->WMCertPasswordError(wParam, lParam); });
    } else {
      form->WMCertPasswordError(wParam, lParam);
    }
  } else if (msg == WM_CERT_EXPIRY) {
    form->WMCertExpiry(wParam, lParam);
  }
}

void progress(void* control, const char* gbkText) {
  auto* label = static_cast<QLabel*>(control);
  label->setText(QString::fromStdString(platform::gbkToUtf8(gbkText)));
  // setText only schedules a repaint, and Verify runs inside the click handler with no return to
  // the event loop. Painting at once lets the intermediate texts appear.
  label->repaint();
}

}  // namespace

TfrmCA::TfrmCA(QWidget* owner, std::filesystem::path libraryFolder)
    : QDialog(owner), library_(std::make_unique<TCertlinkLibrary>(std::move(libraryFolder))) {
  setObjectName("frmCA");
  setWindowTitle("CA");
  setFixedSize(398, 210);
  lbl2 = new QLabel(QString::fromUtf8("请选择证书类型："), this);
  cbbCAType = new QComboBox(this);
  lbl1 = new QLabel(QString::fromUtf8("请输入认证密码："), this);
  edtPass = new QLineEdit(this);
  edtPass->setEchoMode(QLineEdit::Password);
  lblCAHint = new QLabel(this);
  lblCAHint->setStyleSheet("color: green;");
  btnOK = new QPushButton(QString::fromUtf8("确定"), this);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  // Push buttons in a dialog are auto-default, so Enter in edtPass would press OK besides emitting
  // returnPressed, and the PIN would be checked twice.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  btnOK->setCursor(Qt::PointingHandCursor);
  btnCancel->setCursor(Qt::PointingHandCursor);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(30, 30, 30, 20);
  grid->addWidget(lbl2, 0, 0);
  grid->addWidget(cbbCAType, 0, 1, 1, 2);
  grid->addWidget(lbl1, 1, 0);
  grid->addWidget(edtPass, 1, 1, 1, 2);
  grid->addWidget(lblCAHint, 2, 0, 1, 3);
  grid->addWidget(btnOK, 3, 1);
  grid->addWidget(btnCancel, 3, 2);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(edtPass, &QLineEdit::returnPressed, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // A blank is never part of the PIN.
  connect(edtPass, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited fires for user edits only, so this setText does not call the handler again. "12
    // 34" becomes "1234".
    if (text.contains(' ')) edtPass->setText(QString(text).remove(' '));
  });

  // A failed load still leaves a usable form object with an empty type list, which btnOKClick
  // refuses.
  switch (library_->Load(this, &notify, lblCAHint, &progress)) {
    case TCertlinkLibrary::TLoadResult::Ok:
      for (const auto& name : library_->CATypes()) cbbCAType->addItem(QString::fromStdString(name));
      break;
    case TCertlinkLibrary::TLoadResult::NotLoaded:
      platform::ui::messageBox(this, "动态链接库调用失败！", "错误信息", MsgIcon::Error);
      break;
    default:
      platform::ui::messageBox(this, "GetProcAddress错误！", "错误信息", MsgIcon::Error);
      break;
  }
}

// Defined here, where TCertlinkLibrary is a complete type, as the unique_ptr needs for deletion.
TfrmCA::~TfrmCA() = default;

void TfrmCA::showEvent(QShowEvent* event) {
  // Read on show because AccountFolder is set after construction. With three types only 0 to 2 are
  // accepted; any other stored index leaves the current choice.
  const int index = ReadCATypeIndex(AccountFolder);
  if (index >= 0 && index < cbbCAType->count()) cbbCAType->setCurrentIndex(index);
  QDialog::showEvent(event);
}

void TfrmCA::btnOKClick() {
  if (cbbCAType->count() == 0) {
    platform::ui::messageBox(this, "当前插件未能找到可用证书类型，请退出重试或联系期货经纪公司！", "系统提示",
                             MsgIcon::Error);
    return;
  }
  std::string pin = edtPass->text().toStdString();
  const std::string trimmed = platform::trimBlanks(pin);
  // The length is in UTF-8 bytes: eight digits pass, nine are refused.
  if (trimmed.empty() || trimmed.size() > 8) {
    platform::ui::messageBox(this, trimmed.empty() ? "请输入私钥密码！" : "私钥密码长度不能超过8位！",
                             "系统提示", MsgIcon::Error);
    edtPass->setFocus();
    return;
  }
  std::string message;
  const int index = cbbCAType->currentIndex();
  const bool ok = library_->Verify(static_cast<std::uint16_t>(index), FundAccount, ClientName, pin, message);
  if (ok) {
    // The type is remembered only after a successful check. The scrambled PIN is stored before
    // accept(), so it is ready for the caller when the dialog ends.
    WriteCATypeIndex(AccountFolder, index);
    scrambledPin_ = EncryptText(trimmed);
    edtPass->clear();
    accept();
  } else {
    lblCAHint->clear();
    // A blank message shows no box; the dialog stays open for another try either way.
    if (!platform::trimView(message).empty())
      platform::ui::messageBox(this, message, "系统提示", MsgIcon::Warning);
  }
  // volatile keeps the compiler from dropping writes to a buffer that is about to be destroyed.
  auto* p = reinterpret_cast<volatile char*>(pin.data());
  for (std::size_t i = 0; i < pin.size(); ++i) p[i] = 0;
}

// Counts only notifications with the expected tag and lParam 1. The count is not reset while the
// form lives: the first and second errors return to the PIN field, the third rejects the dialog.
void TfrmCA::WMCertPasswordError(std::intptr_t wParam, std::intptr_t lParam) {
  if (wParam != kCertPasswordErrorTag || lParam != 1) return;
  ++wrongPins_;
  if (wrongPins_ < 3) {
    platform::ui::messageBox(this, "私钥密码错误！", "系统提示", MsgIcon::Error);
    edtPass->setFocus();
    return;
  }
  platform::ui::messageBox(this, "密码错误尝试次数已达三次，系统即将自动退出！", "系统提示",
                           MsgIcon::Warning);
  reject();
}

// lParam is the number of days left, so 15 is shown as 15 days. The notice does not affect the
// outcome of the check.
void TfrmCA::WMCertExpiry(std::intptr_t wParam, std::intptr_t lParam) {
  if (wParam != kCertExpiryTag) return;
  platform::ui::messageBox(this,
                           "您的数字证书有效期还有:" + std::to_string(lParam) + "天！\n请及时更新证书！",
                           "有效期提示", MsgIcon::Information);
}

}  // namespace fxdesk
