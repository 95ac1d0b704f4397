/*
 * Runs the bank panel's input: it supplies the shared view with masked password edits, checks and
 * sends transfers and balance queries, and serves the edits with one on-screen keyboard. A request
 * passes the certificate check, then the view's input check, then goes out through the account
 * link, after which the owner's callbacks start the refresh and show the waiting text. The
 * fund-password check is handed to the owner instead. Password copies are wiped as soon as the
 * next step has taken them.
 */
#include "vip/window/account/uBankPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <cstring>

#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmKeyBoard.h"
#include "mainwindow/account/uAccountRules.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uSDK.h"
#include "vip/window/account/uAccountLink.h"
#include "vip/window/account/uAccountRequests.h"

namespace vip {

using fxdesk::TPasswordEdit;
using platform::ui::MsgIcon;

namespace {

QToolButton* keyboardButton(const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8("软键盘"));
  b->setAutoRaise(true);
  // Without focus of its own, the button leaves the focus in the password edit when it is clicked.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Masked edits, each with its keyboard button beside it ("edtFundPass"
// takes "btnKBFund" …).
fxdesk::TBankPasswordEdits maskedPasswordEdits() {
  // These hooks let the shared view work with the masked edits without knowing their type. make
  // returns the edit and hands back through row the widget that holds edit and button together.
  // read and clear cast without a check, which is valid because make creates a TPasswordEdit each
  // time.
  fxdesk::TBankPasswordEdits edits;
  edits.make = [](QWidget* parent, const char* name, int maxLength, QWidget*& row) {
    auto* e = new TPasswordEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetMaxValueLength(maxLength);
    fxdesk::InstallMaskKeys(*e, &TToolKit::NextControlOnUpDown);
    const std::string button = std::string(name) == "edtFundPass"   ? "btnKBFund"
                               : std::string(name) == "edtBankPass" ? "btnKBBank"
                                                                    : "btnKBCheck";
    row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(e, 1);
    // Adding to the layout makes row the parent of both edit and button, so they are shown, hidden
    // and deleted with it.
    layout->addWidget(keyboardButton(button.c_str(), row));
    return e;
  };
  edits.read = [](const QLineEdit& e) { return static_cast<const TPasswordEdit&>(e).Value(); };
  edits.clear = [](QLineEdit& e) { static_cast<TPasswordEdit&>(e).ClearValue(); };
  edits.panelWidth = 260;
  return edits;
}

}  // namespace

// The base constructor has already run the make hook when this body starts, so the edits exist and
// can be cast back to TPasswordEdit. The buttons are found by the object names given there; a name
// changed in one place only would leave a null pointer for the connects below.
TBankPanel::TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent)
    : TBankPanelView(maskedPasswordEdits(), parent), services_(services), link_(link) {
  FFundPassEdit = static_cast<TPasswordEdit*>(fundPassEdit());
  FBankPassEdit = static_cast<TPasswordEdit*>(bankPassEdit());
  FCheckFundPassEdit = static_cast<TPasswordEdit*>(checkPassEdit());
  btnKBFund = findChild<QToolButton*>("btnKBFund");
  btnKBBank = findChild<QToolButton*>("btnKBBank");
  btnKBCheck = findChild<QToolButton*>("btnKBCheck");
  // Enter in the check edit checks the password instead of moving on.
  FCheckFundPassEdit->OnKeyDown = [this](QKeyEvent& key) {
    // Returning false leaves other keys to the edit's normal handling; true marks Enter as
    // consumed.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    edtCheckFundPassKeyPress('\r');
    return true;
  };
  connect(btnBankReq, &QPushButton::clicked, this, [this] { btnBankReqClick(); });
  // activated fires on the user's choice, not when code sets the index, so filling the boxes
  // triggers no handler.
  connect(cbbBankBusiFlag, &QComboBox::activated, this, [this] { cbbBankBusiFlagChange(); });
  connect(cbbBankID, &QComboBox::activated, this, [this] { cbbBankIDChange(); });
  connect(btnCheckFundPass, &QPushButton::clicked, this, [this] { btnCheckFundPassClick(); });
  connect(btnKBFund, &QToolButton::clicked, this, [this] { btnKBFundClick(); });
  connect(btnKBBank, &QToolButton::clicked, this, [this] { btnKBBankClick(); });
  connect(btnKBCheck, &QToolButton::clicked, this, [this] { btnKBCheckClick(); });
}

// Defined here because the header only forward-declares TfrmKeyBoard, and unique_ptr needs the
// complete type to delete it.
TBankPanel::~TBankPanel() = default;

// A bank balance needs neither amounts nor the fund password.
void TBankPanel::cbbBankBusiFlagChange() { ApplyBusiFlag(cbbBankBusiFlag->currentIndex() == 2, true); }

void TBankPanel::cbbBankIDChange() {
  if (queryFund) queryFund();
}

void TBankPanel::btnBankReqClick() {
  // An account that needs a certificate is refused when no checkCertificate callback is set, just
  // as when the check fails.
  if (services_.Operator().CertRequired != 0 && !(checkCertificate && checkCertificate())) {
    platform::ui::messageBox(this, "数字证书验证错误！银期转帐操作不能继续进行！", "系统提示",
                             MsgIcon::Error);
    return;
  }
  fxdesk::TBankRequest request;
  if (!CheckBankRequest(request)) return;
  TBankReqParam param;
  TRequestHeader head = AccountRequestHeader(services_);
  std::memcpy(param.fund_account, head.fund_account, sizeof param.fund_account);
  std::memcpy(param.password, head.password, sizeof param.password);
  std::memcpy(param.op_station, head.op_station, sizeof param.op_station);
  // The head served only to carry account, password and station into param, so its password copy
  // is wiped at once.
  WipeRecord(head);
  param.bank_no = request.bankNo;
  param.transfer_direction = request.direction;
  param.occur_balance = request.amount;
  param.fund_password = request.fundPassword;
  param.bank_password = request.bankPassword;
  platform::wipeText(request.fundPassword);
  platform::wipeText(request.bankPassword);
  const bool balance = request.functionId == FN_QUERY_BANK_BALANCE;
  // Any function other than the balance query is sent, and announced in the waiting text, as a
  // transfer.
  const std::int32_t functionNo = balance ? FN_QUERY_BANK_BALANCE : FN_REQUEST_TRANSFER;
  if (balance)
    link_.QueryBankBalance(param);
  else
    link_.RequestTransfer(param);
  // The wipe has to come after the link call, which reads the passwords from param.
  WipeRecord(param);
  if (startRefresh) startRefresh();
  if (showWaiting) showWaiting(functionNo);
}

void TBankPanel::btnCheckFundPassClick() {
  const std::string password = platform::trimBlanks(FCheckFundPassEdit->Value());
  if (password.empty()) {
    platform::ui::messageBox(this, "请输入资金密码！", "错误信息", MsgIcon::Warning);
    FCheckFundPassEdit->setFocus();
    return;
  }
  // The edit is emptied before the owner is called, which works because password is already a
  // copy. Blank input returns above with the edit unchanged.
  FCheckFundPassEdit->ClearValue();
  if (checkFundPassword) checkFundPassword(password);
}

void TBankPanel::edtCheckFundPassKeyPress(char key) {
  if (key == '\r') btnCheckFundPassClick();
}

void TBankPanel::FundPassCheckToggled(bool shown) {
  // A keyboard serving one of the other two edits stays open; keyboard_ is null until a keyboard
  // button is first used.
  if (!shown && keyboard_ && keyboard_->PasswordEdit() == FCheckFundPassEdit) keyboard_->close();
}

void TBankPanel::btnKBFundClick() { ToggleKeyboard(FFundPassEdit); }

void TBankPanel::btnKBBankClick() { ToggleKeyboard(FBankPassEdit); }

void TBankPanel::btnKBCheckClick() { ToggleKeyboard(FCheckFundPassEdit); }

void TBankPanel::ToggleKeyboard(TPasswordEdit* edit) {
  edit->setFocus();
  if (!keyboard_) keyboard_ = std::make_unique<fxdesk::TfrmKeyBoard>();
  // A visible keyboard is closed whichever edit it serves. Pressing another edit's button
  // therefore closes it first, and a second press opens it for that edit.
  if (keyboard_->isVisible()) {
    keyboard_->close();
    return;
  }
  keyboard_->SetPasswordEdit(edit);
  // Right of the keyboard at the keyboard buttons, its top under the edit.
  const QPoint button = btnKBFund->mapToGlobal(QPoint(0, 0));
  const QPoint below = edit->mapToGlobal(QPoint(0, edit->height()));
  // The x position comes from btnKBFund for all three edits, so the keyboard keeps one column.
  // With that button at x 900 and a keyboard 300 wide, it moves to 608 and its right edge lies 8
  // pixels past the button's left edge.
  keyboard_->move(button.x() - keyboard_->width() + 8, below.y() + (edit == FCheckFundPassEdit ? 3 : 2));
  keyboard_->show();
}

}  // namespace vip
