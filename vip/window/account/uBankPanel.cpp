#include "vip/window/account/uBankPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmKeyBoard.h"
#include "dialogs/orders/uCheckResultBox.h"
#include "mainwindow/account/uAccountRules.h"
#include "mainwindow/account/uBankPanel.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/FocusMover.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/uSDK.h"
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

constexpr char kDisabledLook[] = "background: #d4d0c8;";

TPasswordEdit* maskedEdit(const char* name, int maxLength, QWidget* parent) {
  auto* e = new TPasswordEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->SetMaxValueLength(maxLength);
  fxdesk::InstallMaskKeys(*e, &TToolKit::NextControlOnUpDown);
  return e;
}

QToolButton* keyboardButton(const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8("软键盘"));
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QWidget* withButton(QWidget* edit, QToolButton* button, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(edit, 1);
  layout->addWidget(button);
  return row;
}

std::string field(const std::string& line, int index) { return TToolKit::GetField(line, index, '|'); }

}  // namespace

TBankPanel::TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent)
    : QWidget(parent), services_(services), link_(link) {
  setObjectName("tsBankReqPanel");
  pnlBank = new QWidget(this);
  pnlBank->setObjectName("pnlBank");
  pnlBank->setFixedWidth(260);
  auto* form = new QFormLayout(pnlBank);
  cbbBankID = new QComboBox(pnlBank);
  cbbBankID->setObjectName("cbbBankID");
  cbbBankBusiFlag = new QComboBox(pnlBank);
  cbbBankBusiFlag->setObjectName("cbbBankBusiFlag");
  cbbBankBusiFlag->addItems(
      {QString::fromUtf8("01 银转期"), QString::fromUtf8("02 期转银"), QString::fromUtf8("04 查银行余额")});
  cbbBankBusiFlag->setCurrentIndex(-1);
  FFundPassEdit = maskedEdit("edtFundPass", 8, pnlBank);
  FBankPassEdit = maskedEdit("edtBankPass", 12, pnlBank);
  btnKBFund = keyboardButton("btnKBFund", pnlBank);
  btnKBBank = keyboardButton("btnKBBank", pnlBank);
  edtCanDrawMoney = new QLineEdit(pnlBank);
  edtCanDrawMoney->setObjectName("edtCanDrawMoney");
  edtCanDrawMoney->setReadOnly(true);
  auto* amount = new QRegularExpressionValidator(QRegularExpression("[0-9]*\\.?[0-9]*"), this);
  edtZzBalance = new QLineEdit(pnlBank);
  edtZzBalance->setObjectName("edtZzBalance");
  edtZzBalance->setValidator(amount);
  edtZzConfirmBalance = new QLineEdit(pnlBank);
  edtZzConfirmBalance->setObjectName("edtZzConfirmBalance");
  edtZzConfirmBalance->setValidator(amount);
  edtZzBalancCN = new QLineEdit(pnlBank);
  edtZzBalancCN->setObjectName("edtZzBalancCN");
  edtZzBalancCN->setReadOnly(true);
  edtZzBalancCN->setStyleSheet(kDisabledLook);
  btnBankReq = new QPushButton(QString::fromUtf8("确定"), pnlBank);
  btnBankReq->setObjectName("btnBankReq");
  form->addRow(QString::fromUtf8("转帐银行："), cbbBankID);
  form->addRow(QString::fromUtf8("转帐类型："), cbbBankBusiFlag);
  form->addRow(QString::fromUtf8("资金密码："), withButton(FFundPassEdit, btnKBFund, pnlBank));
  form->addRow(QString::fromUtf8("银行密码："), withButton(FBankPassEdit, btnKBBank, pnlBank));
  form->addRow(QString::fromUtf8("可转资金："), edtCanDrawMoney);
  form->addRow(QString::fromUtf8("转帐金额："), edtZzBalance);
  form->addRow(QString::fromUtf8("金额确认："), edtZzConfirmBalance);
  form->addRow(QString::fromUtf8("金额大写："), edtZzBalancCN);
  form->addRow(QString(), btnBankReq);

  pnlBankReqCheckFundPass = new QWidget(pnlBank);
  pnlBankReqCheckFundPass->setObjectName("pnlBankReqCheckFundPass");
  pnlBankReqCheckFundPass->setAutoFillBackground(true);
  auto* check = new QVBoxLayout(pnlBankReqCheckFundPass);
  check->addWidget(new QLabel(QString::fromUtf8("转帐操作前需要校验资金密码"), pnlBankReqCheckFundPass));
  FCheckFundPassEdit = new TPasswordEdit(pnlBankReqCheckFundPass);
  FCheckFundPassEdit->setObjectName("edtCheckFundPass");
  FCheckFundPassEdit->SetMaxValueLength(8);
  fxdesk::InstallMaskKeys(*FCheckFundPassEdit, &TToolKit::NextControlOnUpDown);
  // Enter checks the password instead of moving on.
  FCheckFundPassEdit->OnKeyDown = [this](QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    edtCheckFundPassKeyPress('\r');
    return true;
  };
  btnKBCheck = keyboardButton("btnKBCheck", pnlBankReqCheckFundPass);
  check->addWidget(withButton(FCheckFundPassEdit, btnKBCheck, pnlBankReqCheckFundPass));
  btnCheckFundPass = new QPushButton(QString::fromUtf8("校验"), pnlBankReqCheckFundPass);
  btnCheckFundPass->setObjectName("btnCheckFundPass");
  check->addWidget(btnCheckFundPass);
  check->addStretch(1);
  pnlBankReqCheckFundPass->hide();

  auto* right = new QVBoxLayout;
  pnlBankGrid = new QWidget(this);
  pnlBankGrid->setObjectName("pnlBankGrid");
  right->addWidget(pnlBankGrid, 1);
  mmoZzRemark = new QPlainTextEdit(this);
  mmoZzRemark->setObjectName("mmoZzRemark");
  mmoZzRemark->setReadOnly(true);
  // Room for the three remark lines, each wrapped once on a narrow page.
  mmoZzRemark->setMaximumHeight(mmoZzRemark->fontMetrics().lineSpacing() * 6 + 2 * mmoZzRemark->frameWidth() +
                                2 * static_cast<int>(mmoZzRemark->document()->documentMargin()) + 2);
  right->addWidget(mmoZzRemark);
  SetTransferRemark({});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(pnlBank);
  layout->addLayout(right, 1);

  connect(btnBankReq, &QPushButton::clicked, this, [this] { btnBankReqClick(); });
  connect(cbbBankBusiFlag, &QComboBox::activated, this, [this] { cbbBankBusiFlagChange(); });
  connect(cbbBankID, &QComboBox::activated, this, [this] { cbbBankIDChange(); });
  connect(edtZzBalance, &QLineEdit::editingFinished, this, [this] { edtZzBalanceExit(); });
  connect(btnCheckFundPass, &QPushButton::clicked, this, [this] { btnCheckFundPassClick(); });
  connect(btnKBFund, &QToolButton::clicked, this, [this] { btnKBFundClick(); });
  connect(btnKBBank, &QToolButton::clicked, this, [this] { btnKBBankClick(); });
  connect(btnKBCheck, &QToolButton::clicked, this, [this] { btnKBCheckClick(); });
}

TBankPanel::~TBankPanel() = default;

void TBankPanel::AddTransferAccount(std::string_view bankLine) {
  const std::string line(bankLine);
  // The one blank row of an empty answer is no account.
  if (platform::trimView(field(line, 0)).empty()) return;
  FTransferAccounts.push_back(line);
  cbbBankID->addItem(QString::fromStdString(field(line, 0) + " " + field(line, 2)));
  const QSignalBlocker a(cbbBankID);
  const QSignalBlocker b(cbbBankBusiFlag);
  cbbBankID->setCurrentIndex(0);
  cbbBankBusiFlag->setCurrentIndex(0);
}

void TBankPanel::SetCanDrawMoney(std::string_view text) { edtCanDrawMoney->setText(QString::fromUtf8(text)); }

void TBankPanel::ShowFundPassCheck(bool show) {
  checkShown_ = show;
  pnlBankReqCheckFundPass->setGeometry(pnlBank->rect());
  pnlBankReqCheckFundPass->setVisible(show);
  if (show) pnlBankReqCheckFundPass->raise();
  for (QWidget* w : std::initializer_list<QWidget*>{FFundPassEdit, FBankPassEdit, btnKBFund, btnKBBank})
    w->setVisible(!show);
  if (!show && keyboard_ && keyboard_->PasswordEdit() == FCheckFundPassEdit) keyboard_->close();
}

bool TBankPanel::FundPassCheckShown() const { return checkShown_; }

void TBankPanel::SetTransferRemark(std::string_view text) {
  QString remark = text.empty() ? QString::fromUtf8(fxdesk::kBuiltInTransferRemark)
                                : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  mmoZzRemark->setPlainText(remark.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TBankPanel::edtZzBalanceExit() {
  const std::string text = platform::trimBlanks(edtZzBalance->text().toStdString());
  if (text.empty()) return;
  edtZzBalancCN->setText(
      QString::fromStdString(TToolKit::AmountToChineseText(fxdesk::ParseAmount(text).value_or(0))));
}

void TBankPanel::cbbBankBusiFlagChange() {
  // A bank balance needs neither amounts nor the fund password.
  const bool balance = cbbBankBusiFlag->currentIndex() == 2;
  if (balance) FFundPassEdit->ClearValue();
  for (QLineEdit* e : std::initializer_list<QLineEdit*>{FFundPassEdit, edtZzBalance, edtZzConfirmBalance}) {
    if (e != FFundPassEdit) e->clear();
    e->setEnabled(!balance);
    e->setStyleSheet(balance ? kDisabledLook : QString());
  }
  edtZzBalancCN->clear();
}

void TBankPanel::cbbBankIDChange() {
  if (queryFund) queryFund();
}

bool TBankPanel::CheckRequest(TBankReqParam& param) {
  fxdesk::TBankRequestInput in;
  for (int i = 0; i < cbbBankID->count(); ++i) in.bankEntries.push_back(cbbBankID->itemText(i).toStdString());
  in.bankIndex = cbbBankID->currentIndex();
  in.amountEnabled = edtZzBalance->isEnabled();
  in.amount = edtZzBalance->text().toStdString();
  in.confirmEnabled = edtZzConfirmBalance->isEnabled();
  in.confirm = edtZzConfirmBalance->text().toStdString();
  in.busiFlagIndex = cbbBankBusiFlag->currentIndex();
  if (!platform::trimView(FFundPassEdit->Value()).empty()) in.fundPassword = FFundPassEdit->Value();
  if (!platform::trimView(FBankPassEdit->Value()).empty()) in.bankPassword = FBankPassEdit->Value();
  fxdesk::TBankRequest request;
  const fxdesk::TCheckResult result = fxdesk::CheckBankRequest(in, request);
  platform::wipeText(in.fundPassword);
  platform::wipeText(in.bankPassword);
  if (result.ok) {
    param.bank_no = request.bankNo;
    param.transfer_direction = request.direction;
    param.occur_balance = request.amount;
    param.fund_password = request.fundPassword;
    param.bank_password = request.bankPassword;
  }
  platform::wipeText(request.fundPassword);
  platform::wipeText(request.bankPassword);
  if (!fxdesk::ShowCheckResult(this, result, {nullptr, edtZzBalance, edtZzConfirmBalance, cbbBankBusiFlag}))
    return false;
  // A request on its way takes its amounts and passwords off the panel.
  edtZzBalance->clear();
  edtZzConfirmBalance->clear();
  edtZzBalancCN->clear();
  FFundPassEdit->ClearValue();
  FBankPassEdit->ClearValue();
  return true;
}

void TBankPanel::btnBankReqClick() {
  if (services_.Operator().CertRequired != 0 && !(checkCertificate && checkCertificate())) {
    platform::ui::messageBox(this, "数字证书验证错误！银期转帐操作不能继续进行！", "系统提示",
                             MsgIcon::Error);
    return;
  }
  TBankReqParam param;
  const TRequestHeader head = AccountRequestHeader(services_);
  std::memcpy(param.fund_account, head.fund_account, sizeof param.fund_account);
  std::memcpy(param.password, head.password, sizeof param.password);
  std::memcpy(param.op_station, head.op_station, sizeof param.op_station);
  TRequestHeader wipeHead = head;
  WipeRecord(wipeHead);
  const bool balance = cbbBankBusiFlag->currentIndex() == 2;
  if (!CheckRequest(param)) {
    WipeRecord(param);
    return;
  }
  const std::int32_t functionNo = balance ? FN_QUERY_BANK_BALANCE : FN_REQUEST_TRANSFER;
  if (balance)
    link_.QueryBankBalance(param);
  else
    link_.RequestTransfer(param);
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
  FCheckFundPassEdit->ClearValue();
  if (checkFundPassword) checkFundPassword(password);
}

void TBankPanel::edtCheckFundPassKeyPress(char key) {
  if (key == '\r') btnCheckFundPassClick();
}

void TBankPanel::btnKBFundClick() { ToggleKeyboard(FFundPassEdit); }

void TBankPanel::btnKBBankClick() { ToggleKeyboard(FBankPassEdit); }

void TBankPanel::btnKBCheckClick() { ToggleKeyboard(FCheckFundPassEdit); }

void TBankPanel::ToggleKeyboard(TPasswordEdit* edit) {
  edit->setFocus();
  if (!keyboard_) keyboard_ = std::make_unique<fxdesk::TfrmKeyBoard>();
  if (keyboard_->isVisible()) {
    keyboard_->close();
    return;
  }
  keyboard_->SetPasswordEdit(edit);
  // Right of the keyboard at the keyboard buttons, its top under the edit.
  const QPoint button = btnKBFund->mapToGlobal(QPoint(0, 0));
  const QPoint below = edit->mapToGlobal(QPoint(0, edit->height()));
  keyboard_->move(button.x() - keyboard_->width() + 8, below.y() + (edit == FCheckFundPassEdit ? 3 : 2));
  keyboard_->show();
}

}  // namespace vip
