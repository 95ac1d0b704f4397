#include "mainwindow/account/uBankPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QVBoxLayout>

#include "dialogs/orders/uCheckResultBox.h"
#include "mainwindow/account/uAccountLink.h"
#include "mainwindow/account/uAccountRequests.h"
#include "mainwindow/account/uAccountRules.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using platform::ui::MsgIcon;

namespace {

QLineEdit* passwordEdit(int maxLength, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setEchoMode(QLineEdit::Password);
  e->setMaxLength(maxLength);
  return e;
}

// Clears an edit's text; the old text's storage is overwritten first.
void clearSecret(QLineEdit* edit) {
  edit->setText(QString(edit->text().size(), QChar('*')));
  edit->clear();
}

std::string field(const std::string& line, int index) {
  std::size_t from = 0;
  for (int i = 0; i < index; ++i) {
    from = line.find('|', from);
    if (from == std::string::npos) return {};
    ++from;
  }
  return line.substr(from, line.find('|', from) - from);
}

}  // namespace

TBankPanel::TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent)
    : QWidget(parent), services_(services), link_(link) {
  setObjectName("tsBankReq");
  pnlBank = new QWidget(this);
  pnlBank->setObjectName("pnlBank");
  pnlBank->setFixedWidth(240);
  auto* form = new QFormLayout(pnlBank);
  cbbBankID = new QComboBox(pnlBank);
  cbbBankBusiFlag = new QComboBox(pnlBank);
  cbbBankBusiFlag->addItems(
      {QString::fromUtf8("01 银转期"), QString::fromUtf8("02 期转银"), QString::fromUtf8("04 查银行余额")});
  cbbBankBusiFlag->setCurrentIndex(-1);
  FFundPassEdit = passwordEdit(8, pnlBank);
  FBankPassEdit = passwordEdit(12, pnlBank);
  edtCanDrawMoney = new QLineEdit(pnlBank);
  edtCanDrawMoney->setReadOnly(true);
  auto* amount = new QRegularExpressionValidator(QRegularExpression("[0-9]*\\.?[0-9]*"), this);
  edtZzBalance = new QLineEdit(pnlBank);
  edtZzBalance->setValidator(amount);
  edtZzConfirmBalance = new QLineEdit(pnlBank);
  edtZzConfirmBalance->setValidator(amount);
  edtZzBalancCN = new QLineEdit(pnlBank);
  edtZzBalancCN->setReadOnly(true);
  edtZzBalancCN->setStyleSheet("background: #d4d0c8;");
  btnBankReq = new QPushButton(QString::fromUtf8("确定"), pnlBank);
  form->addRow(QString::fromUtf8("转帐银行："), cbbBankID);
  form->addRow(QString::fromUtf8("转帐类型："), cbbBankBusiFlag);
  form->addRow(QString::fromUtf8("资金密码："), FFundPassEdit);
  form->addRow(QString::fromUtf8("银行密码："), FBankPassEdit);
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
  FCheckFundPassEdit = passwordEdit(8, pnlBankReqCheckFundPass);
  check->addWidget(FCheckFundPassEdit);
  btnCheckFundPass = new QPushButton(QString::fromUtf8("校验"), pnlBankReqCheckFundPass);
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
  connect(FCheckFundPassEdit, &QLineEdit::returnPressed, this, [this] { edtCheckFundPassKeyPress('\r'); });
}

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
  pnlBankReqCheckFundPass->setGeometry(pnlBank->rect());
  pnlBankReqCheckFundPass->setVisible(show);
  if (show) pnlBankReqCheckFundPass->raise();
  FFundPassEdit->setVisible(!show);
  FBankPassEdit->setVisible(!show);
}

void TBankPanel::edtZzBalanceExit() {
  const std::string text = platform::trimBlanks(edtZzBalance->text().toStdString());
  if (text.empty()) return;
  edtZzBalancCN->setText(
      QString::fromStdString(TToolKit::AmountToChineseText(ParseAmount(text).value_or(0))));
}

void TBankPanel::cbbBankBusiFlagChange() {
  const bool balance = cbbBankBusiFlag->currentIndex() == 2;
  for (QLineEdit* e : {edtZzBalance, edtZzConfirmBalance}) {
    e->clear();
    e->setEnabled(!balance);
    e->setStyleSheet(balance ? "background: #d4d0c8;" : QString());
  }
  edtZzBalancCN->clear();
}

void TBankPanel::SetTransferRemark(std::string_view text) {
  QString remark = text.empty() ? QString::fromUtf8(kBuiltInTransferRemark)
                                : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  mmoZzRemark->setPlainText(remark.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

bool TBankPanel::CheckBankRequest(TBankReqParam& param) {
  TBankRequestInput in;
  for (int i = 0; i < cbbBankID->count(); ++i) in.bankEntries.push_back(cbbBankID->itemText(i).toStdString());
  in.bankIndex = cbbBankID->currentIndex();
  in.amountEnabled = edtZzBalance->isEnabled();
  in.amount = edtZzBalance->text().toStdString();
  in.confirmEnabled = edtZzConfirmBalance->isEnabled();
  in.confirm = edtZzConfirmBalance->text().toStdString();
  in.busiFlagIndex = cbbBankBusiFlag->currentIndex();
  if (!platform::trimView(FFundPassEdit->text().toStdString()).empty())
    in.fundPassword = FFundPassEdit->text().toStdString();
  if (!platform::trimView(FBankPassEdit->text().toStdString()).empty())
    in.bankPassword = FBankPassEdit->text().toStdString();
  const TCheckResult result = fxdesk::CheckBankRequest(in, param);
  WipeText(in.fundPassword);
  WipeText(in.bankPassword);
  if (!ShowCheckResult(this, result, {nullptr, edtZzBalance, edtZzConfirmBalance, cbbBankBusiFlag}))
    return false;
  edtZzBalance->clear();
  edtZzConfirmBalance->clear();
  edtZzBalancCN->clear();
  clearSecret(FFundPassEdit);
  clearSecret(FBankPassEdit);
  return true;
}

void TBankPanel::btnBankReqClick() {
  if (services_.Operator().CertRequired && checkCertificate && !checkCertificate()) {
    platform::ui::messageBox(this, "数字证书验证错误！银期转帐操作不能继续进行！", "系统提示",
                             MsgIcon::Error);
    return;
  }
  TBankReqParam param;
  const TSessionRecord& s = services_.Session();
  platform::writeFixed(param.fund_account, SessionFundAccount(s));
  SetScrambledPassword(param, SessionPassword(s));
  platform::writeFixed(param.op_station, AccountStation(services_));
  if (!CheckBankRequest(param)) return;
  if (param.function_id == 1013) {
    link_.QueryBankBalance(param);
  } else {
    link_.RequestTransfer(param);
  }
  WipeText(param.fund_password);
  WipeText(param.bank_password);
  if (startRefresh) startRefresh();
  services_.ShowWaitingAnswer(param.function_id);
}

void TBankPanel::btnCheckFundPassClick() {
  const std::string shown = FCheckFundPassEdit->text().toStdString();
  if (platform::trimView(shown).empty()) {
    platform::ui::messageBox(this, "请输入资金密码！", "错误信息", MsgIcon::Warning);
    FCheckFundPassEdit->setFocus();
    return;
  }
  SendFundPasswordCheck(platform::trimBlanks(shown));
  clearSecret(FCheckFundPassEdit);
}

void TBankPanel::cbbBankIDChange() {
  if (queryFund) queryFund();
}

void TBankPanel::edtCheckFundPassKeyPress(char key) {
  if (key == '\r') btnCheckFundPassClick();
}

void TBankPanel::SendFundPasswordCheck(std::string fundPassword) {
  TFundPasswordRecord r{};
  platform::writeFixed(r.fund_account, SessionFundAccount(services_.Session()));
  platform::writeFixed(r.fund_password, platform::cutToGbkBytes(fundPassword, 16));
  platform::writeFixed(r.op_station, AccountStation(services_));
  link_.CheckFundPassword(r);
  WipeField(r.fund_password);
  WipeText(fundPassword);
}

}  // namespace fxdesk
