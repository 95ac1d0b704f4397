#pragma once
// TfrmLogin ("客户登录"): the first window of the client. It collects the fund
// account, the trade password and the picture code, lets the user pick a
// log-in server (relayed through the proxy when one is set), exchanges one
// request and reply with the log-in server, then asks the main window to open
// the trade link and send the back-end log-in, and waits for WM_LOGIN_RESULT.
// It ends with mrOk after a successful log-in and mrCancel when the user
// leaves or after the third failure.
//
// Beyond the bare exchange, every attempt has an end: a reply that never
// comes (or comes with a wrong magic) ends after FReplyWaitMs with a notice,
// a reply that cannot be read says so, and in each case btnLogin is enabled
// again. A close right after a good reply says nothing.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/ModalResults.h"
#include "dialogs/login/uLoginServices.h"
#include "platform/ui/MessageForm.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/uLoginFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTcpSocket;
class QTimer;
class QToolButton;

namespace fxdesk {

class TPasswordEdit;
class TfrmKeyBoard;
class TfrmWaitting;

class TfrmLogin : public QDialog, public platform::ui::MessageForm {
  Q_OBJECT

 public:
  explicit TfrmLogin(ILoginServices& services, QWidget* parent = nullptr);
  ~TfrmLogin() override;

  // The names of the main window's log-in servers into lstLoginServer.
  void FillServerList();
  void SetConfigFile(const std::filesystem::path& path);
  // The picture (res/Login.jpg of the program folder) as the background,
  // stretched over the whole form; false, and the built-in background kept,
  // when there is no such file or it is not a picture.
  bool LoadBackground(const std::filesystem::path& picture);

  void StartLogin();
  bool PrepareLogin();
  void ConnectLoginServer();
  bool CheckMinimumVersion(const std::string& letters);
  void ParseLoginServerReply(const std::string& letters);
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
  const TSessionRecord& LoginRecord() const { return FSession; }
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
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void reject() override;

 private:
  bool Refuse(QWidget* focus, const char* text);
  bool SetUpRelay(const TLoginServerRecord& server);
  void StopRelay();
  void CloseSocket();
  // Ends the attempt at the log-in server: optional notice, button enabled.
  void EndAttempt(const char* notice);
  void HandleReply(const std::string& body);
  void CloseWaitWindow();
  void EndProgram();
  void ReadSettings();

  ILoginServices& FServices;
  TSessionRecord FSession{};
  std::filesystem::path FConfigFile;
  std::string FVerifyCode;
  std::string FRequestText;
  bool FUseConfirmCode = true;
  int FConfirmCodeType = 0;
  bool FReplyAccepted = false;
  bool FAttemptOpen = false;     // waiting for the log-in server's reply
  bool FBackEndPending = false;  // waiting for WM_LOGIN_RESULT
  bool FShownOnce = false;
  QTcpSocket* FSocket = nullptr;
  bool FSocketConnected = false;
  TLoginFrameReader FReader;
  TPasswordEdit* FPasswordEdit = nullptr;
  int FFailCount = 0;
  int FTimeOutTicks = 0;
  int FReplyWaitMs = 15000;
  QPoint FDragOffset;
  std::unique_ptr<TfrmKeyBoard> FKeyBoard;
  std::unique_ptr<TfrmWaitting> FWaitting;
};

}  // namespace fxdesk
