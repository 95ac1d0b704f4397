#pragma once
// TfrmLogin ("客户登录"): the first window of the client, the log-in form
// (dialogs/login/uLoginForm.h) with the standard client's session record:
// the password is kept scrambled, the log-in server's reply is checked
// against the client's minimum version before it is stored, and the version
// check may end the program or offer the update.

#include <string>

#include "dialogs/login/uLoginForm.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

class TfrmLogin : public TLoginForm {
  Q_OBJECT

 public:
  explicit TfrmLogin(ILoginServices& services, QWidget* parent = nullptr);

  bool PrepareLogin() override;
  bool CheckMinimumVersion(const std::string& letters);
  void ParseLoginServerReply(const std::string& letters);

  const TSessionRecord& LoginRecord() const { return FSession; }

 protected:
  bool AcceptReply(const std::string& letters) override;
  void BeforeTradeLogin() override;

 private:
  ILoginServices& FServices;
  TSessionRecord FSession{};
};

}  // namespace fxdesk
