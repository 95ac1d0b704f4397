#pragma once
// TLoginForm: the log-in dialog "客户登录" that both editions show, apart from
// what each edition's dialog (TfrmLogin) does with its own session record.
// It holds the controls (fund account, the masked password edit, picture
// code, log-in servers, the buttons), reads and writes its keys of
// Client.ini, draws the picture code, relays through the proxy, exchanges
// one request and reply with the log-in server, then asks the main window to
// open the trade link and send the back-end log-in, and waits for
// WM_LOGIN_RESULT. It ends with mrOk after a successful log-in and mrCancel
// when the user leaves or after the third failure.
//
// Beyond the bare exchange, every attempt has an end: a reply that never
// comes (or comes with a wrong magic) ends after FReplyWaitMs with a notice,
// a reply split over several reads is put together, a reply that cannot be
// read says so, and in each case btnLogin is enabled again. A close right
// after a good reply says nothing.

#include <QDialog>
#include <QPoint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/ModalResults.h"
#include "dialogs/login/uLoginServices.h"
#include "platform/ui/MessageForm.h"
#include "tradelink/toolkit/uLoginFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTcpSocket;
class QTimer;
class QToolButton;

namespace platform {
class IniFile;
}  // namespace platform

namespace fxdesk {

class TPasswordEdit;
class TfrmKeyBoard;
class TfrmWaitting;

// What an edition does when the log-in server refuses the client's version
// (field 0 of the reply "FALSE").
struct TVersionRefusalActions {
  // Ends the program after the refusal box. Without it the attempt ends and
  // the dialog is the user's: another server may be chosen.
  std::function<void()> EndProgram;
  // Starts the online updater. Without it an offered update is a refusal.
  std::function<void()> StartUpdater;
};

class TLoginForm : public QDialog, public platform::ui::MessageForm {
  Q_OBJECT

 public:
  ~TLoginForm() override;

  // The names of the main window's log-in servers into lstLoginServer.
  void FillServerList();
  void SetConfigFile(const std::filesystem::path& path);
  // The picture (res/Login.jpg of the program folder) as the background,
  // stretched over the whole form; false, and the built-in background kept,
  // when there is no such file or it is not a picture.
  bool LoadBackground(const std::filesystem::path& picture);

  // A log-in started by the user (btnLogin, a double click on a server).
  void StartLogin();
  void ConnectLoginServer();
  std::string DrawVerifyCode();
  static std::string TranslateLoginError(std::string_view text);

  // Handlers.
  void btnLoginClick();
  void btnTestSpeedClick();
  void btnCommConfigClick();
  void btnKeyboardClick();
  void lblRefreshClick();
  void tmrTimeOutTimer();
  void WMLoginSocket(std::uint16_t event);
  void WMLoginServerDone();
  void WMLoginResult(platform::WParam wParam, platform::LParam lParam);

  // Waits (milliseconds) of an attempt; tests shorten them.
  void SetReplyWait(int ms) { FReplyWaitMs = ms; }
  void SetTimeOutTick(int ms);

  const std::string& VerifyCode() const { return FVerifyCode; }
  int FailureCount() const { return FFailCount; }
  TPasswordEdit* PasswordEdit() const { return FPasswordEdit; }
  TfrmKeyBoard* KeyBoard() const { return FKeyBoard.get(); }
  TfrmWaitting* WaitWindow() const { return FWaitting.get(); }

  // Controls.
  QLabel* imgBG = nullptr;
  QLabel* lblCaption = nullptr;
  QLabel* lblUserName = nullptr;
  QLabel* lblUserPass = nullptr;
  QLineEdit* edtFundAccount = nullptr;
  QLineEdit* edtClientKey = nullptr;
  QToolButton* btnKeyboard = nullptr;
  QLabel* lbl3 = nullptr;
  QCheckBox* chkSaveName = nullptr;
  QLabel* lblPicPass = nullptr;
  QLineEdit* edtPicPass = nullptr;
  QLabel* imgPicPass = nullptr;
  QLabel* lblRefresh = nullptr;
  QListWidget* lstLoginServer = nullptr;
  QPushButton* btnLogin = nullptr;
  QPushButton* btnTestSpeed = nullptr;
  QPushButton* btnCommConfig = nullptr;
  QPushButton* btn2 = nullptr;
  QLabel* imgClose = nullptr;
  QTimer* tmrTimeOut = nullptr;
  QTimer* tmrReply = nullptr;

 protected:
  explicit TLoginForm(ILoginFormServices& services, QWidget* parent = nullptr);

  // ---- what each edition does
  // Checks the inputs and fills the edition's record and FRequestText; true
  // when the connection may start (btnLogin is then disabled).
  virtual bool PrepareLogin() = 0;
  // A reply text (the scrambled letters) arrived whole: true when it was
  // accepted and the back-end log-in may start.
  virtual bool AcceptReply(const std::string& letters) = 0;
  // The reply was accepted: the account goes to the main window's operator
  // block before the trade link opens.
  virtual void BeforeTradeLogin() = 0;
  // The first show, after the settings were read.
  virtual void FirstShown() {}
  // Whether the first show puts the dialog on the screen. What only the
  // screen needs is added then (PrepareForScreen); a dialog whose first show
  // leaves it off the screen calls PrepareForScreen() once it goes there.
  virtual bool OnScreenAtFirstShow() const { return true; }
  // A path that ends an attempt without success: the dialog is for the user
  // now.
  virtual void AttemptFailed() {}
  // The back-end log-in succeeded, before the dialog ends with mrOk.
  virtual void LoginSucceeded() {}
  // Whether the back-end log-in shows the wait window: a dialog that is not
  // on the screen has nobody to tell that it waits.
  virtual bool ShowsWaitWindow() const { return true; }

  // ---- what the editions share
  // The input checks of a log-in typed by the user, each refusal a box that
  // focuses the box concerned: the trimmed account when they pass.
  std::optional<std::string> CheckTypedInputs();
  // The selected server (the first when none is), or null when the list is
  // empty or out of step with the main window's.
  const TLoginServerRecord* SelectedServer();
  // Sets the log-in server's address and port, through the relay when the
  // proxy is in use; false (with its box) when the relay cannot start.
  bool SetLoginEndpoint(const TLoginServerRecord& server);
  bool Refuse(QWidget* focus, const char* text);
  // The minimum-version check of a reply: true when the reply does not
  // refuse the client's version. A refusal stores nothing of the reply (but
  // the updater's keys when the update is offered and may start), says so
  // and ends the attempt as the edition's actions say.
  bool PassesVersionCheck(const std::string& letters, const TVersionRefusalActions& actions);
  void StopRelay();
  void CloseSocket();
  // What only a dialog on the screen needs, added once: the built-in
  // background (unless a picture was loaded), the close glyph, the hand
  // cursors, the colours and the server list's row height; and, when the
  // settings use one, a new verification code.
  void PrepareForScreen();
  void CloseWaitWindow();
  // The user is told that no log-in server is configured.
  void NoServerNotice();
  // The settings file as one object for the dialog's life: every read sees
  // the file as it is on disk, but it is opened and parsed again only when
  // it changed, not at every step of an attempt.
  platform::IniFile& ConfigIni();

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void reject() override;

  ILoginFormServices& FFormServices;
  std::filesystem::path FConfigFile;
  std::string FVerifyCode;
  std::string FRequestText;
  // Where the log-in server is reached: the selected server, or the relay.
  std::string FServerAddress;
  std::uint16_t FServerPort = 0;
  bool FUseConfirmCode = true;
  int FConfirmCodeType = 0;
  bool FReplyAccepted = false;
  TPasswordEdit* FPasswordEdit = nullptr;

 private:
  // Ends the attempt at the log-in server: optional notice, button enabled.
  void EndAttempt(const char* notice);
  void HandleReply(const std::string& body);
  void ReadSettings();

  bool FAttemptOpen = false;     // waiting for the log-in server's reply
  bool FBackEndPending = false;  // waiting for WM_LOGIN_RESULT
  bool FShownOnce = false;
  bool FBackgroundSet = false;  // imgBG holds a background
  bool FScreenReady = false;    // PrepareForScreen has dressed the dialog
  QTcpSocket* FSocket = nullptr;
  bool FSocketConnected = false;
  TLoginFrameReader FReader;
  int FFailCount = 0;
  int FTimeOutTicks = 0;
  int FReplyWaitMs = 15000;
  QPoint FDragOffset;
  std::unique_ptr<TfrmKeyBoard> FKeyBoard;
  std::unique_ptr<TfrmWaitting> FWaitting;
  std::unique_ptr<platform::IniFile> FConfigIni;  // FConfigFile's
};

}  // namespace fxdesk
