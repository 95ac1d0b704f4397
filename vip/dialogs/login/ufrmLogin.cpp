#include "vip/dialogs/login/ufrmLogin.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "dialogs/login/uLoginServerReply.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmKeyBoard.h"
#include "platform/core/Paths.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/dialogs/login/uLoginServerReply.h"

namespace vip {

TfrmLogin::TfrmLogin(ILoginServices& services, QWidget* parent)
    : fxdesk::TLoginForm(services, parent), FServices(services) {}

TfrmLogin::~TfrmLogin() {
  WipeHandOver();
  WipeSessionPassword(FSession);
}

void TfrmLogin::SetHandOver(std::string account, std::string password) {
  WipeHandOver();
  FHandOverAccount = std::move(account);
  FHandOverPassword = std::move(password);
  platform::wipeText(password);
}

void TfrmLogin::WipeHandOver() {
  platform::wipeText(FHandOverPassword);
  FHandOverAccount.clear();
}

bool TfrmLogin::ShownToUser() const { return FMapped && isVisible(); }

void TfrmLogin::ShowToUser() {
  if (FMapped) return;
  FMapped = true;
  PrepareForScreen();
  fxdesk::TLoginForm::setVisible(true);
}

void TfrmLogin::setVisible(bool visible) {
  if (visible && !FMapped) {
    // Nothing of the dialog reaches the screen while it logs in by itself:
    // it stays unmapped, and what its first showing starts runs from the
    // event loop all the same.
    if (!FStartRequested) {
      FStartRequested = true;
      QTimer::singleShot(0, this, [this] {
        QShowEvent shown;
        showEvent(&shown);
      });
    }
    return;
  }
  fxdesk::TLoginForm::setVisible(visible);
}

bool TfrmLogin::event(QEvent* event) {
  // The style polishes a dialog for the screen; one that logs in unmapped
  // is polished when it is shown to the user (showing polishes first).
  if (event->type() == QEvent::PolishRequest && !FMapped) return true;
  return fxdesk::TLoginForm::event(event);
}

void TfrmLogin::done(int result) {
  fxdesk::TLoginForm::done(result);
  // A dialog that was never mapped ends its modal loop as a hidden one does.
  if (!FMapped) fxdesk::TLoginForm::setVisible(false);
}

void TfrmLogin::StartHiddenLogin() {
  edtFundAccount->setText(QString::fromStdString(FHandOverAccount));
  if (KeyBoard() && KeyBoard()->isVisible()) KeyBoard()->close();
  if (lstLoginServer->count() == 0 || FServices.LoginServerList().empty()) {
    NoServerNotice();
    return;
  }
  FReplyAccepted = false;
  FHidden = true;
  const bool prepared = PrepareLogin();
  FHidden = false;
  if (!prepared) {
    AttemptFailed();
    return;
  }
  CloseSocket();
  ConnectLoginServer();
}

bool TfrmLogin::PrepareLogin() {
  std::string account, password;
  if (FHidden) {
    ClearSession(FSession);
    account = platform::trimBlanks(FHandOverAccount);
    password = platform::trimBlanks(FHandOverPassword);
    // The hidden attempt is the only use of the handed-over password.
    WipeHandOver();
  } else {
    ClearSession(FSession);
    const std::optional<std::string> typed = CheckTypedInputs();
    if (!typed) return false;
    account = *typed;
    password = platform::trimBlanks(FPasswordEdit->Value());
  }
  const TLoginServerRecord* server = SelectedServer();
  if (server == nullptr) {
    platform::wipeText(password);
    return false;
  }
  FSession.Window = handle();
  SetSessionFundAccount(FSession, account);
  std::string scrambled;
  try {
    scrambled = ScramblePassword(password);
  } catch (...) {
    platform::wipeText(password);
    throw;
  }
  platform::wipeText(password);
  SetSessionPassword(FSession, scrambled);
  FRequestText = fxdesk::BuildLoginRequestText(
      FServices.ClientCode(), account, ::TToolKit::GetFileVersion(platform::programFolder() / "fxdesk"));
  if (!SetLoginEndpoint(*server)) return false;
  SetSessionServerAddress(FSession, FServerAddress);
  FSession.ServerPort = FServerPort;
  btnLogin->setEnabled(false);
  return true;
}

bool TfrmLogin::AcceptReply(const std::string& letters) {
  // The version itself is checked after the log-in; a reply that refuses
  // the client stores nothing and leaves the dialog to the user.
  if (!PassesVersionCheck(letters, {})) return false;
  ParseLoginServerReply(letters);
  return true;
}

void TfrmLogin::ParseLoginServerReply(const std::string& letters) {
  StoreLoginServerReply(letters, FSession, handle(), FServices.Session(), FServices.Operator(),
                        FServices.SiteInfo(), ConfigIni());
}

void TfrmLogin::BeforeTradeLogin() { FServices.Operator().FundAccount = SessionFundAccount(FSession); }

void TfrmLogin::AttemptFailed() {
  WipeHandOver();
  const bool wasHidden = !ShownToUser();
  ShowToUser();
  // The account came with the hand-over after the dialog's focus was set:
  // the first thing the trader types is the password.
  if (wasHidden && !edtFundAccount->text().isEmpty()) PasswordEdit()->setFocus();
}

void TfrmLogin::LoginSucceeded() {
  WipeHandOver();
  WipeSessionPassword(FSession);
}

}  // namespace vip
