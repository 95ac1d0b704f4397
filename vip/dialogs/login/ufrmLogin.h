#pragma once
// TfrmLogin of the VIP edition: the log-in form (dialogs/login/uLoginForm.h)
// that logs in by itself at once with the account and password handed over
// by fxdesk while it stays fully transparent. It becomes visible only when
// something fails; the user can then log in by hand, and a retry sends the
// password typed into the masked edit. The handed-over password is held by
// the dialog alone and wiped once the hidden attempt is over.

#include <string>

#include "dialogs/login/uLoginForm.h"
#include "vip/dialogs/login/uLoginServices.h"

namespace vip {

class TfrmLogin : public fxdesk::TLoginForm {
  Q_OBJECT

 public:
  explicit TfrmLogin(ILoginServices& services, QWidget* parent = nullptr);
  ~TfrmLogin() override;

  // The values handed over to the program; before the dialog is shown.
  void SetHandOver(std::string account, std::string password);
  // TfrmLogin.StartHiddenLogin: run when the dialog is first shown.
  void StartHiddenLogin();
  // TfrmLogin.PrepareLogin(hidden) for the current start.
  bool PrepareLogin() override;
  void ParseLoginServerReply(const std::string& letters);

  // The dialog is on the screen for the user; until a start fails it stays
  // unmapped although the modal loop runs.
  bool ShownToUser() const;
  void setVisible(bool visible) override;
  void done(int result) override;
  const TSessionRecord& LoginRecord() const { return FSession; }

 protected:
  void FirstShown() override { StartHiddenLogin(); }
  // The hidden attempt needs nothing of the screen: pictures, colours and
  // the style's polish come when the dialog is shown to the user.
  bool OnScreenAtFirstShow() const override { return FMapped; }
  bool event(QEvent* event) override;
  bool AcceptReply(const std::string& letters) override;
  void BeforeTradeLogin() override;
  void AttemptFailed() override;
  void LoginSucceeded() override;
  // The trader sees no wait while the dialog logs in by itself; a log-in
  // by hand shows it as both editions do.
  bool ShowsWaitWindow() const override { return FMapped; }

 private:
  void ShowToUser();
  void WipeHandOver();

  ILoginServices& FServices;
  TSessionRecord FSession{};
  std::string FHandOverAccount;
  std::string FHandOverPassword;
  bool FHidden = false;
  bool FMapped = false;          // shown to the user
  bool FStartRequested = false;  // the unmapped first showing ran
};

}  // namespace vip
