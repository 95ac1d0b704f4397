/*
 * Builds the bank-transfer controls and turns their contents into a checked TBankRequest. Password
 * edits are made, read and cleared only through the TBankPasswordEdits functions given to the
 * constructor, so a derived panel can use edits that keep the password apart from the shown text.
 * Bank lines fill the combo and a parallel list. The fund-password check panel lies over the
 * inputs outside their layout, and an event filter keeps its size right. A request that passes
 * leaves with the derived panel, and its amounts and passwords are cleared here.
 */
#include "mainwindow/account/uBankPanelView.h"

#include <QComboBox>
#include <QEvent>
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
#include "mainwindow/account/uAccountRules.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

constexpr char kDisabledLook[] = "background: #d4d0c8;";

QLineEdit* namedEdit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

}  // namespace

TBankPanelView::TBankPanelView(TBankPasswordEdits edits, QWidget* parent)
    : QWidget(parent), edits_(std::move(edits)) {
  // edits_ was filled in the initializer list, and the body depends on it for the panel width and
  // the three password edits.
  setObjectName("tsBankReqPanel");
  pnlBank = new QWidget(this);
  pnlBank->setObjectName("pnlBank");
  pnlBank->setFixedWidth(edits_.panelWidth);
  auto* form = new QFormLayout(pnlBank);
  cbbBankID = new QComboBox(pnlBank);
  cbbBankID->setObjectName("cbbBankID");
  cbbBankBusiFlag = new QComboBox(pnlBank);
  cbbBankBusiFlag->setObjectName("cbbBankBusiFlag");
  cbbBankBusiFlag->addItems(
      {QString::fromUtf8("01 银转期"), QString::fromUtf8("02 期转银"), QString::fromUtf8("04 查银行余额")});
  // addItems selects the first entry by itself. This takes the choice back, so no type is chosen
  // until AddTransferAccount brings a bank.
  cbbBankBusiFlag->setCurrentIndex(-1);
  // The last argument is an output: make stores the widget for the form row there, and
  // ShowFundPassCheck later hides that whole row.
  fundPass_ = edits_.make(pnlBank, "edtFundPass", 8, fundPassRow_);
  bankPass_ = edits_.make(pnlBank, "edtBankPass", 12, bankPassRow_);
  edtCanDrawMoney = namedEdit("edtCanDrawMoney", pnlBank);
  edtCanDrawMoney->setReadOnly(true);
  // Digits with at most one point: "12.50" can be typed, "-5" and "1.2.3" cannot. Empty text and a
  // lone "." also match, so the amount still has to be parsed and checked later.
  auto* amount = new QRegularExpressionValidator(QRegularExpression("[0-9]*\\.?[0-9]*"), this);
  edtZzBalance = namedEdit("edtZzBalance", pnlBank);
  edtZzBalance->setValidator(amount);
  edtZzConfirmBalance = namedEdit("edtZzConfirmBalance", pnlBank);
  edtZzConfirmBalance->setValidator(amount);
  edtZzBalancCN = namedEdit("edtZzBalancCN", pnlBank);
  edtZzBalancCN->setReadOnly(true);
  edtZzBalancCN->setStyleSheet(kDisabledLook);
  btnBankReq = new QPushButton(QString::fromUtf8("确定"), pnlBank);
  btnBankReq->setObjectName("btnBankReq");
  form->addRow(QString::fromUtf8("转帐银行："), cbbBankID);
  form->addRow(QString::fromUtf8("转帐类型："), cbbBankBusiFlag);
  form->addRow(QString::fromUtf8("资金密码："), fundPassRow_);
  form->addRow(QString::fromUtf8("银行密码："), bankPassRow_);
  form->addRow(QString::fromUtf8("可转资金："), edtCanDrawMoney);
  form->addRow(QString::fromUtf8("转帐金额："), edtZzBalance);
  form->addRow(QString::fromUtf8("金额确认："), edtZzConfirmBalance);
  form->addRow(QString::fromUtf8("金额大写："), edtZzBalancCN);
  form->addRow(QString(), btnBankReq);

  // A child of pnlBank that is not added to the form, so no layout places it. Its geometry is set
  // by hand in ShowFundPassCheck and eventFilter.
  pnlBankReqCheckFundPass = new QWidget(pnlBank);
  pnlBankReqCheckFundPass->setObjectName("pnlBankReqCheckFundPass");
  pnlBankReqCheckFundPass->setAutoFillBackground(true);
  auto* check = new QVBoxLayout(pnlBankReqCheckFundPass);
  check->addWidget(new QLabel(QString::fromUtf8("转帐操作前需要校验资金密码"), pnlBankReqCheckFundPass));
  QWidget* checkRow = nullptr;
  checkPass_ = edits_.make(pnlBankReqCheckFundPass, "edtCheckFundPass", 8, checkRow);
  check->addWidget(checkRow);
  btnCheckFundPass = new QPushButton(QString::fromUtf8("校验"), pnlBankReqCheckFundPass);
  btnCheckFundPass->setObjectName("btnCheckFundPass");
  check->addWidget(btnCheckFundPass);
  check->addStretch(1);
  pnlBankReqCheckFundPass->hide();
  // Without the filter the check panel would keep its old size when pnlBank grows, and inputs
  // would show beside it.
  pnlBank->installEventFilter(this);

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
  connect(edtZzBalance, &QLineEdit::editingFinished, this, [this] { edtZzBalanceExit(); });
}

// Lines enter the list and the combo together, so an index in cbbBankID is also the index in
// FTransferAccounts. For "1|22|ABC|" the combo shows "1 ABC", while the list keeps the whole line.
void TBankPanelView::AddTransferAccount(std::string_view bankLine) {
  const std::string line(bankLine);
  // The one blank row of an empty answer is no account.
  const std::string bankNo = TToolKit::GetField(line, 0, '|');
  if (platform::trimView(bankNo).empty()) return;
  FTransferAccounts.push_back(line);
  cbbBankID->addItem(QString::fromStdString(bankNo + " " + TToolKit::GetField(line, 2, '|')));
  // The choice is moved by code here, so the blockers hold back the combos' signals until the
  // function returns.
  const QSignalBlocker a(cbbBankID);
  const QSignalBlocker b(cbbBankBusiFlag);
  cbbBankID->setCurrentIndex(0);
  cbbBankBusiFlag->setCurrentIndex(0);
}

void TBankPanelView::SetCanDrawMoney(std::string_view text) {
  edtCanDrawMoney->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// checkShown_ is kept apart from the widget's own visibility, because isVisible is also false
// while the whole page is hidden. It is set first, so FundPassCheckToggled already sees the new
// state.
void TBankPanelView::ShowFundPassCheck(bool show) {
  checkShown_ = show;
  pnlBankReqCheckFundPass->setGeometry(pnlBank->rect());
  pnlBankReqCheckFundPass->setVisible(show);
  if (show) pnlBankReqCheckFundPass->raise();
  // Covering an edit does not keep the keyboard out of it. Hidden rows cannot take the focus, so
  // no password can be typed under the check panel.
  fundPassRow_->setVisible(!show);
  bankPassRow_->setVisible(!show);
  FundPassCheckToggled(show);
}

bool TBankPanelView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnlBank && event->type() == QEvent::Resize)
    pnlBankReqCheckFundPass->setGeometry(pnlBank->rect());
  // The resize is only observed. Passing the event on lets pnlBank still handle it and lay out its
  // form.
  return QWidget::eventFilter(watched, event);
}

void TBankPanelView::SetTransferRemark(std::string_view text) {
  QString remark = text.empty() ? QString::fromUtf8(kBuiltInTransferRemark)
                                : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  mmoZzRemark->setPlainText(remark.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TBankPanelView::edtZzBalanceExit() {
  const std::string text = platform::trimBlanks(edtZzBalance->text().toStdString());
  if (text.empty()) return;
  // Text that ParseAmount refuses, such as a lone ".", is shown as the words for 0.
  edtZzBalancCN->setText(
      QString::fromStdString(TToolKit::AmountToChineseText(ParseAmount(text).value_or(0))));
}

// Both directions empty the amounts. The fund password is touched only with alsoFundPassword, and
// is emptied only when the balance query disables it; going back to a transfer enables it with its
// contents kept.
void TBankPanelView::ApplyBusiFlag(bool balance, bool alsoFundPassword) {
  std::vector<QLineEdit*> edits{edtZzBalance, edtZzConfirmBalance};
  if (alsoFundPassword) {
    if (balance) edits_.clear(*fundPass_);
    edits.push_back(fundPass_);
  }
  for (QLineEdit* e : edits) {
    // The fund password must not be emptied with plain clear(): that would empty only the shown
    // text of an edit that holds its password elsewhere. edits_.clear has done it above where
    // needed.
    if (e != fundPass_) e->clear();
    e->setEnabled(!balance);
    e->setStyleSheet(balance ? kDisabledLook : QString());
  }
  edtZzBalancCN->clear();
}

// Copies the controls into a plain input record, so the rules work without widgets. The passwords
// then exist in the edits, in the input and possibly in the request. The input's copies are wiped
// in either case, the request's only on a refusal, and the edits are cleared only on success, so a
// refused request can be corrected without typing everything again.
bool TBankPanelView::CheckBankRequest(TBankRequest& request) {
  TBankRequestInput in;
  for (int i = 0; i < cbbBankID->count(); ++i) in.bankEntries.push_back(cbbBankID->itemText(i).toStdString());
  in.bankIndex = cbbBankID->currentIndex();
  // ApplyBusiFlag disables both amounts for the balance query. The enabled state goes along so
  // that the rules can tell an amount that is not needed from one left empty.
  in.amountEnabled = edtZzBalance->isEnabled();
  in.amount = edtZzBalance->text().toStdString();
  in.confirmEnabled = edtZzConfirmBalance->isEnabled();
  in.confirm = edtZzConfirmBalance->text().toStdString();
  in.busiFlagIndex = cbbBankBusiFlag->currentIndex();
  in.fundPassword = edits_.read(*fundPass_);
  in.bankPassword = edits_.read(*bankPass_);
  // The qualifier is needed: inside the class the plain name finds the member function, which
  // hides the free one.
  const TCheckResult result = fxdesk::CheckBankRequest(in, request);
  platform::wipeText(in.fundPassword);
  platform::wipeText(in.bankPassword);
  if (!ShowCheckResult(this, result, {nullptr, edtZzBalance, edtZzConfirmBalance, cbbBankBusiFlag})) {
    platform::wipeText(request.fundPassword);
    platform::wipeText(request.bankPassword);
    return false;
  }
  // A request on its way takes its amounts and passwords off the panel.
  edtZzBalance->clear();
  edtZzConfirmBalance->clear();
  edtZzBalancCN->clear();
  edits_.clear(*fundPass_);
  edits_.clear(*bankPass_);
  return true;
}

}  // namespace fxdesk
