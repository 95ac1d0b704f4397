/*
 * Collects one log-in attempt in FSession and later stores the server's reply. PrepareLogin fills
 * the record and the request text, AcceptReply judges the reply and stores it, and
 * BeforeTradeLogin hands the account on to the operator record, so the record must be filled
 * first.
 */
#include "dialogs/login/ufrmLogin.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/login/uLoginServerReply.h"
#include "dialogs/login/uSelfComponent.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Secret.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
TfrmLogin::TfrmLogin(ILoginServices& services, QWidget* parent)
    : TLoginForm(services, parent), FServices(services) {}

bool TfrmLogin::PrepareLogin() {
  // Emptied first, so no earlier attempt shows through when one of the returns below is taken.
  ClearSession(FSession);
  const std::optional<std::string> account = CheckTypedInputs();
  if (!account) return false;
  const TLoginServerRecord* server = SelectedServer();
  if (server == nullptr) return false;

  FSession.Window = handle();
  SetSessionFundAccount(FSession, *account);
  std::string password = platform::trimBlanks(FPasswordEdit->Value());
  SetSessionPassword(FSession, ::EncryptText(password));
  // The record holds the encrypted text by now, so the plain copy is overwritten at once.
  platform::wipeString(password);
  FRequestText = BuildLoginRequestText(FServices.ClientCode(), *account,
                                       TToolKit::GetFileVersion(platform::programFolder()));
  // Has to succeed before the address and port members are copied into the record.
  if (!SetLoginEndpoint(*server)) return false;
  SetSessionServerAddress(FSession, FServerAddress);
  FSession.ServerPort = FServerPort;
  // Reached only when everything is ready; after a refusal the button stays usable for another
  // try.
  btnLogin->setEnabled(false);
  return true;
}

bool TfrmLogin::AcceptReply(const std::string& letters) {
  // The version is checked before storing, so a refused reply leaves the shared records unchanged.
  if (!CheckMinimumVersion(letters)) return false;
  ParseLoginServerReply(letters);
  return true;
}

bool TfrmLogin::CheckMinimumVersion(const std::string& letters) {
  // This edition's client may not log in below the minimum version: the
  // refusal ends the program, an offered update may start first.
  return PassesVersionCheck(letters,
                            {[this] { FServices.TerminateProgram(); }, [this] { FServices.NUpdateClick(); }});
}

void TfrmLogin::ParseLoginServerReply(const std::string& letters) {
  StoreLoginServerReply(letters, FSession, handle(), FServices.Session(), FServices.Operator(),
                        FServices.SiteInfo(), ConfigIni());
}

void TfrmLogin::BeforeTradeLogin() { FServices.Operator().FundAccount = SessionFundAccount(FSession); }

}  // namespace fxdesk
