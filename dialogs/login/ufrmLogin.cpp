#include "dialogs/login/ufrmLogin.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/login/uLoginServerReply.h"
#include "dialogs/login/uSelfComponent.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

const char* const kErrorTitle = "错误信息";

}  // namespace

TfrmLogin::TfrmLogin(ILoginServices& services, QWidget* parent)
    : TLoginForm(services, parent), FServices(services) {}

bool TfrmLogin::PrepareLogin() {
  ClearSession(FSession);
  const std::optional<std::string> account = CheckTypedInputs();
  if (!account) return false;
  const TLoginServerRecord* server = SelectedServer();
  if (server == nullptr) return false;

  FSession.Window = handle();
  SetSessionFundAccount(FSession, *account);
  SetSessionPassword(FSession, ::EncryptText(platform::trimBlanks(FPasswordEdit->Value())));
  FRequestText = BuildLoginRequestText(FServices.ClientCode(), *account,
                                       TToolKit::GetFileVersion(platform::programFolder()));
  if (!SetLoginEndpoint(*server)) return false;
  SetSessionServerAddress(FSession, FServerAddress);
  FSession.ServerPort = FServerPort;
  btnLogin->setEnabled(false);
  return true;
}

bool TfrmLogin::AcceptReply(const std::string& letters) {
  if (!CheckMinimumVersion(letters)) return false;
  ParseLoginServerReply(letters);
  return true;
}

bool TfrmLogin::CheckMinimumVersion(const std::string& letters) {
  TVersionRefusal refusal;
  const TVersionCheck check = CheckVersionReply(letters, refusal);
  if (check == TVersionCheck::Normal) return true;
  FReplyAccepted = true;
  CloseSocket();
  switch (check) {
    case TVersionCheck::Refused:
      platform::ui::messageBox(this, "客户端版本低于最低限制版本[" + refusal.MinVersion + "],系统拒绝登录!",
                               kErrorTitle, MsgIcon::Error);
      EndProgram();
      break;
    case TVersionCheck::OfferUpdate: {
      platform::IniFile ini(FConfigFile);
      WriteUpdateSettings(ini, refusal.DownloadType, refusal.Url, SessionServerAddress(FSession));
      if (platform::ui::messageBox(this,
                                   "客户端版本低于最低限制版本[" + refusal.MinVersion + "],是否现在升级!",
                                   "系统提示", MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes)
        FServices.NUpdateClick();  // the updater starts only on an explicit yes
      EndProgram();
      break;
    }
    default:
      // A mode the client does not know: the attempt ends, another may follow.
      StopRelay();
      btnLogin->setEnabled(true);
      break;
  }
  return false;
}

void TfrmLogin::EndProgram() {
  StopRelay();
  FServices.TerminateProgram();
  done(mrCancel);
}

void TfrmLogin::ParseLoginServerReply(const std::string& letters) {
  platform::IniFile ini(FConfigFile);
  StoreLoginServerReply(letters, FSession, handle(), FServices.Session(), FServices.Operator(),
                        FServices.SiteInfo(), ini);
}

void TfrmLogin::BeforeTradeLogin() { FServices.Operator().FundAccount = SessionFundAccount(FSession); }

}  // namespace fxdesk
