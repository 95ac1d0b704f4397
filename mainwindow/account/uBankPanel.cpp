/*
 * Turns what the trader enters on the bank panel into requests on the account link. A click on the
 * request button passes the certificate check, fills a TBankReqParam from the session and the
 * controls, and sends it as a balance query or a transfer. The fund-password check is a second
 * path with a record of its own. The base panel reads, checks and clears the controls. In both
 * paths the typed passwords in the record must stay there until the link call returns, and are
 * wiped after it.
 */
#include "mainwindow/account/uBankPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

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

// Clears an edit's text; the old text's storage is overwritten first.
void clearSecret(QLineEdit& edit) {
  edit.setText(QString(edit.text().size(), QChar('*')));
  edit.clear();
}

TBankPasswordEdits plainPasswordEdits() {
  TBankPasswordEdits edits;
  // A plain edit has nothing beside it, so row is the edit itself. The view lays out the row, not
  // the returned edit, so make has to set it.
  edits.make = [](QWidget* parent, const char* name, int maxLength, QWidget*& row) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(maxLength);
    row = e;
    return e;
  };
  edits.read = [](const QLineEdit& e) { return e.text().toStdString(); };
  edits.clear = clearSecret;
  return edits;
}

}  // namespace

TBankPanel::TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent)
    : TBankPanelView(plainPasswordEdits(), parent), services_(services), link_(link) {
  FFundPassEdit = fundPassEdit();
  FBankPassEdit = bankPassEdit();
  FCheckFundPassEdit = checkPassEdit();
  connect(btnBankReq, &QPushButton::clicked, this, [this] { btnBankReqClick(); });
  // activated comes only from the trader's own choice, so selecting an entry from code, as
  // AddTransferAccount does, neither clears the amounts nor starts a fund query.
  connect(cbbBankBusiFlag, &QComboBox::activated, this, [this] { cbbBankBusiFlagChange(); });
  connect(cbbBankID, &QComboBox::activated, this, [this] { cbbBankIDChange(); });
  connect(btnCheckFundPass, &QPushButton::clicked, this, [this] { btnCheckFundPassClick(); });
  connect(FCheckFundPassEdit, &QLineEdit::returnPressed, this, [this] { edtCheckFundPassKeyPress('\r'); });
}

// Index 2 is "04 查银行余额", the one type without amounts. The fund password stays enabled for it
// here.
void TBankPanel::cbbBankBusiFlagChange() { ApplyBusiFlag(cbbBankBusiFlag->currentIndex() == 2, false); }

bool TBankPanel::CheckBankRequest(TBankReqParam& param) {
  TBankRequest request;
  if (!TBankPanelView::CheckBankRequest(request)) return false;
  MoveBankRequest(request, param);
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
  // A refusal ends here with nothing sent, and the panel keeps what was typed.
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
  // The trimmed text is sent: " 12 " goes out as "12".
  SendFundPasswordCheck(platform::trimBlanks(shown));
  clearSecret(*FCheckFundPassEdit);
}

void TBankPanel::cbbBankIDChange() {
  if (queryFund) queryFund();
}

void TBankPanel::edtCheckFundPassKeyPress(char key) {
  if (key == '\r') btnCheckFundPassClick();
}

// Takes the password by value so that it has a copy of its own to wipe at the end.
void TBankPanel::SendFundPasswordCheck(std::string fundPassword) {
  TFundPasswordRecord r{};
  platform::writeFixed(r.fund_account, SessionFundAccount(services_.Session()));
  // GBK takes at most two bytes for a character, so the 8 characters the check edit allows fit
  // into these 16 bytes; longer text from another caller is cut.
  platform::writeFixed(r.fund_password, platform::cutToGbkBytes(fundPassword, 16));
  platform::writeFixed(r.op_station, AccountStation(services_));
  link_.CheckFundPassword(r);
  WipeField(r.fund_password);
  WipeText(fundPassword);
}

}  // namespace fxdesk
