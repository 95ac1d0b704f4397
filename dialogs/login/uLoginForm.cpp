/*
 * Runs the log-in dialog: it checks the typed account, password and picture code, asks the
 * selected log-in server over a socket, then waits for the back end to report by window message.
 * StartLogin leads through ConnectLoginServer, WMLoginSocket and HandleReply to a posted
 * WM_LOGIN_SERVER_DONE; WMLoginServerDone then opens the trade connection, and WMLoginResult
 * closes the dialog or lets the user try again. Three flags guard these stages against late or
 * repeated events: FAttemptOpen while a server reply is awaited, FReplyAccepted once a reply is
 * settled, FBackEndPending while the back end is awaited. tmrReply limits the first wait,
 * tmrTimeOut the second.
 */
#include "dialogs/login/uLoginForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <random>
#include <system_error>

#include "dialogs/login/uLoginServerReply.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmCommConfig.h"
#include "dialogs/login/ufrmKeyBoard.h"
#include "dialogs/login/ufrmTestSpeed.h"
#include "dialogs/login/ufrmWaitting.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/FocusMover.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
std::string Trimmed(const QLineEdit* e) { return platform::trimBlanks(e->text().toStdString()); }

const char* const kErrorTitle = "错误信息";
const char* const kHintTitle = "操作提示";
const char* const kNoteTitle = "注意";
const char* const kCannotConnect = "由于网络或其他原因导致不能连接登录服务器,请更换其它站点重试！";
const char* const kReadError = "接收登录服务器应答错误！";
const char* const kBadReply = "登录服务器应答数据错误，请更换其它站点重试！";
const char* const kReplyTimeOut = "登录服务器应答超时，请更换其它站点重试！";
const char* const kTradeTimeOut = "由于网络或其他原因导致不能连接交易服务器,请更换其它站点重试！";
// Timer ticks the back end gets to answer; with the one-second interval set in the constructor
// that is about 8 seconds.
constexpr int kTimeOutTicks = 8;

// The background of the borderless form: a blue title band over a light
// body with a thin frame.
QPixmap LoginBackground(QSize size) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.fillRect(pm.rect(), Qt::white);
  QLinearGradient band(0, 0, 0, 58);
  band.setColorAt(0, QColor(0x2F, 0x6D, 0xB5));
  band.setColorAt(1, QColor(0x1B, 0x4A, 0x86));
  p.fillRect(QRect(0, 0, size.width(), 58), band);
  // Starts at 58, where the title band ends, so the two gradients meet without a gap.
  QLinearGradient body(0, 58, 0, size.height());
  body.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
  body.setColorAt(1, QColor(0xDD, 0xE8, 0xF5));
  p.fillRect(QRect(0, 58, size.width(), size.height() - 58), body);
  p.setPen(QColor(0x1B, 0x4A, 0x86));
  // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and height.
  // Less one each way, the right edge of a 457-pixel form falls on column 456, the last one in the
  // picture.
  p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
  return pm;
}

// A white cross on transparent ground, so the title band shows through. The 18 by 18 size is that
// of the imgClose label.
QPixmap CloseGlyph() {
  QPixmap pm(18, 18);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(4, 4, 14, 14);
  p.drawLine(14, 4, 4, 14);
  return pm;
}

// The parent owns the new widget, so nobody deletes it by hand. The object name lets findChild
// reach widgets without a member of their own, as PrepareForScreen does for lblServers.
template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

QLabel* Label(QWidget* parent, const char* text, const char* name, QRect geometry) {
  auto* l = Make<QLabel>(parent, name, geometry);
  l->setText(Q(text));
  return l;
}

QPushButton* Button(QWidget* parent, const char* text, const char* name, QRect geometry) {
  auto* b = Make<QPushButton>(parent, name, geometry);
  b->setText(Q(text));
  return b;
}

}  // namespace

// Builds the widgets at fixed places, then wires tab order, key handling, timers and window
// messages. The ini file is not read here: SetConfigFile and the first showEvent do that.
TLoginForm::TLoginForm(ILoginFormServices& services, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), FFormServices(services) {
  setObjectName("frmLogin");
  setWindowTitle(Q("客户登录"));
  setFixedSize(457, 291);

  // What only the screen needs (pictures, colours, the list's row height,
  // hand cursors) is added when the dialog first goes there: PrepareForScreen.
  imgBG = Make<QLabel>(this, "imgBG", rect());
  lblCaption = Label(this, "期货网上交易2009", "lblCaption", {24, 12, 380, 34});
  QFont captionFont = lblCaption->font();
  captionFont.setPixelSize(24);
  captionFont.setBold(true);
  lblCaption->setFont(captionFont);
  // A label has no clicked signal, so its mouse presses are caught in eventFilter; lblRefresh
  // works the same way.
  imgClose = Make<QLabel>(this, "imgClose", {432, 6, 18, 18});
  imgClose->installEventFilter(this);

  lblUserName = Label(this, "交易帐号：", "lblUserName", {28, 76, 70, 20});
  edtFundAccount = Make<QLineEdit>(this, "edtFundAccount", {100, 74, 126, 22});
  edtFundAccount->setMaxLength(12);
  chkSaveName = Make<QCheckBox>(this, "chkSaveName", {232, 77, 16, 16});
  lbl3 = Label(this, "记住帐号", "lbl3", {250, 76, 56, 20});
  lblUserPass = Label(this, "交易密码：", "lblUserPass", {28, 106, 70, 20});
  edtClientKey = Make<QLineEdit>(this, "edtClientKey", {100, 104, 121, 22});
  edtClientKey->setMaxLength(8);
  edtClientKey->setEchoMode(QLineEdit::Password);
  // Stays hidden; its geometry is what places FPasswordEdit below, so moving this edit moves the
  // password field too.
  edtClientKey->hide();
  btnKeyboard = Make<QToolButton>(this, "btnKeyboard", {228, 104, 54, 22});
  btnKeyboard->setText(Q("软键盘"));
  btnKeyboard->setAutoRaise(true);
  btnKeyboard->setFocusPolicy(Qt::NoFocus);
  lblPicPass = Label(this, "验证码：", "lblPicPass", {28, 140, 70, 20});
  edtPicPass = Make<QLineEdit>(this, "edtPicPass", {100, 138, 60, 22});
  edtPicPass->setMaxLength(4);
  imgPicPass = Make<QLabel>(this, "imgPicPass", {166, 132, 121, 34});
  lblRefresh = Label(this, "重新获得验证码", "lblRefresh", {166, 170, 100, 18});
  QFont underline = lblRefresh->font();
  underline.setUnderline(true);
  lblRefresh->setFont(underline);
  lblRefresh->installEventFilter(this);

  Label(this, "登录站点：", "lblServers", {316, 66, 100, 18});
  lstLoginServer = Make<QListWidget>(this, "lstLoginServer", {316, 86, 126, 150});
  lstLoginServer->setUniformItemSizes(true);

  btnLogin = Button(this, "登录", "btnLogin", {28, 250, 80, 26});
  btnTestSpeed = Button(this, "站点测试", "btnTestSpeed", {128, 250, 80, 26});
  btnCommConfig = Button(this, "通讯配置", "btnCommConfig", {228, 250, 80, 26});
  btn2 = Button(this, "退出", "btn2", {328, 250, 80, 26});

  tmrTimeOut = new QTimer(this);
  tmrTimeOut->setInterval(1000);
  // Single shot: it bounds one whole wait for the log-in server, while tmrTimeOut is restarted
  // tick by tick.
  tmrReply = new QTimer(this);
  tmrReply->setSingleShot(true);

  // The password edit takes the place of edtClientKey, second in tab order.
  FPasswordEdit = new TPasswordEdit(this);
  FPasswordEdit->setObjectName("edtPassword");
  FPasswordEdit->setGeometry(edtClientKey->geometry());
  // Enter walks account, password and picture code, then rests on 登录,
  // which Enter presses; the other buttons and the list follow. Enter on a
  // focused button presses that button, elsewhere 登录.
  setTabOrder(edtFundAccount, FPasswordEdit);
  setTabOrder(FPasswordEdit, edtPicPass);
  setTabOrder(edtPicPass, btnLogin);
  setTabOrder(btnLogin, btnTestSpeed);
  setTabOrder(btnTestSpeed, btnCommConfig);
  setTabOrder(btnCommConfig, btn2);
  setTabOrder(btn2, chkSaveName);
  setTabOrder(chkSaveName, lstLoginServer);
  btnLogin->setDefault(true);
  // Does for the password edit what eventFilter does for the other edits. A key code of 0 means
  // the key does not move the focus, and false is returned for it.
  FPasswordEdit->OnKeyDown = [this](QKeyEvent& e) {
    platform::QtFocusMover mover(FPasswordEdit);
    auto key = platform::focusKeyCode(e);
    if (key == 0) return false;
    TToolKit::NextControlOnUpDown(mover, key, platform::focusShiftState(e));
    return true;
  };
  FPasswordEdit->OnKeyUp = [this](QKeyEvent& e) {
    if (e.key() == Qt::Key_Backspace) FPasswordEdit->DeleteBeforeCaret();
    FPasswordEdit->ShowMask();
  };
  // FPasswordEdit is left out because its OnKeyDown hook above already handles the focus keys.
  for (QWidget* w : std::initializer_list<QWidget*>{edtFundAccount, edtPicPass, edtClientKey})
    w->installEventFilter(this);

  connect(btnLogin, &QPushButton::clicked, this, &TLoginForm::btnLoginClick);
  connect(btnTestSpeed, &QPushButton::clicked, this, &TLoginForm::btnTestSpeedClick);
  connect(btnCommConfig, &QPushButton::clicked, this, &TLoginForm::btnCommConfigClick);
  connect(btnKeyboard, &QToolButton::clicked, this, &TLoginForm::btnKeyboardClick);
  connect(btn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(lstLoginServer, &QListWidget::itemDoubleClicked, this, [this] { StartLogin(); });
  connect(tmrTimeOut, &QTimer::timeout, this, &TLoginForm::tmrTimeOutTimer);
  // The flag is checked because the attempt may already have been settled when the timeout is
  // delivered.
  connect(tmrReply, &QTimer::timeout, this, [this] {
    if (FAttemptOpen) EndAttempt(kReplyTimeOut);
  });

  // The socket event code is in the low 16 bits of lParam; the rest is dropped.
  onMessage(WM_LOGIN_SOCKET, [this](platform::WParam, platform::LParam l) {
    WMLoginSocket(static_cast<std::uint16_t>(l & 0xFFFF));
    return std::intptr_t{0};
  });
  onMessage(WM_LOGIN_SERVER_DONE, [this](platform::WParam, platform::LParam) {
    WMLoginServerDone();
    return std::intptr_t{0};
  });
  onMessage(WM_LOGIN_RESULT, [this](platform::WParam w, platform::LParam l) {
    WMLoginResult(w, l);
    return std::intptr_t{0};
  });

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centres the form. On a 1920 by 1080 screen at the origin the centre is (959, 539), and less
    // (228, 145) the form goes to (731, 394).
    move(area.center() - QPoint(width() / 2, height() / 2));
    // Both sides must be small for the hint: 800 by 600 shows it, 1024 by 600 does not.
    if (area.width() <= 800 && area.height() <= 600)
      platform::ui::messageBox(nullptr, "为了更好的使用本系统，建议使用1024*768及以上分辨率！", "系统提示",
                               MsgIcon::Information);
  }
}

// CloseSocket cuts the socket's signals before aborting it, so the abort cannot call back into a
// form that is being destroyed.
TLoginForm::~TLoginForm() {
  releaseHandle();
  CloseSocket();
}

// Rows must stay in the order of LoginServerList, because SelectedServer uses the row number as an
// index into it. Clearing also loses the selection, which the caller restores if it matters.
void TLoginForm::FillServerList() {
  lstLoginServer->clear();
  for (const TLoginServerRecord& s : FFormServices.LoginServerList())
    lstLoginServer->addItem(QString::fromStdString(s.Name));
}

// Call after FillServerList, since an index beyond the rows present selects nothing. The stored
// index counts from 1, so 3 selects row 2; 0 or a missing key leaves the selection alone.
void TLoginForm::SetConfigFile(const std::filesystem::path& path) {
  FConfigFile = path;
  // Dropped so that the next ConfigIni call opens the new path and not the old one.
  FConfigIni.reset();
  const int index = ConfigIni().readInteger("LoginServer", "index", 0);
  if (index >= 1 && index <= lstLoginServer->count()) lstLoginServer->setCurrentRow(index - 1);
}

// Opens the file on first use and keeps that one object for later reads and writes, until
// SetConfigFile drops it.
platform::IniFile& TLoginForm::ConfigIni() {
  if (!FConfigIni) FConfigIni = std::make_unique<platform::IniFile>(FConfigFile);
  return *FConfigIni;
}

// On false the present background stays. On success FBackgroundSet keeps PrepareForScreen from
// painting the built-in picture over this one. The picture is stretched to the form without
// keeping its proportions.
bool TLoginForm::LoadBackground(const std::filesystem::path& picture) {
  std::error_code ec;
  // The error_code form reports a bad path as false instead of throwing.
  if (!std::filesystem::is_regular_file(picture, ec)) return false;
  QPixmap pm;
  if (!pm.load(QString::fromStdString(picture.string()))) return false;
  imgBG->setPixmap(pm.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  FBackgroundSet = true;
  return true;
}

// The styling is done once, but the picture code is drawn anew at each call. FUseConfirmCode must
// have been read by then, which showEvent sees to by calling ReadSettings first.
void TLoginForm::PrepareForScreen() {
  if (!FScreenReady) {
    FScreenReady = true;
    if (!FBackgroundSet) {
      imgBG->setPixmap(LoginBackground(size()));
      FBackgroundSet = true;
    }
    imgClose->setPixmap(CloseGlyph());
    imgClose->setCursor(Qt::PointingHandCursor);
    lblRefresh->setCursor(Qt::PointingHandCursor);
    lblCaption->setStyleSheet("color: white;");
    if (auto* servers = findChild<QLabel*>(QStringLiteral("lblServers")))
      servers->setStyleSheet("color: #1B4A86;");
    lstLoginServer->setStyleSheet("QListWidget::item { height: 16px; }");
  }
  if (FUseConfirmCode) FVerifyCode = DrawVerifyCode();
}

void TLoginForm::SetTimeOutTick(int ms) { tmrTimeOut->setInterval(ms); }

// Without the keys, the account is not remembered and the picture code is asked for. The caption
// goes both to the title label and to the services.
void TLoginForm::ReadSettings() {
  const platform::IniFile& ini = ConfigIni();
  chkSaveName->setChecked(ini.readBool("Param", "SaveId", false));
  edtFundAccount->setText(QString::fromStdString(ini.readString("Param", "LastId")));
  const std::string title = ini.readString("Param", "Caption", "岚拓期货网上交易");
  lblCaption->setText(QString::fromStdString(title));
  FFormServices.SetProductTitle(title);
  FUseConfirmCode = ini.readBool("Param", "UseConfirmCode", true);
  FConfirmCodeType = ini.readInteger("Param", "ConfirmCodeType", 0);
}

void TLoginForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Settings are applied at the first show only, so hiding and showing the form again does not
  // overwrite what the user has typed.
  if (FShownOnce) return;
  FShownOnce = true;
  ReadSettings();
  if (!FUseConfirmCode)
    for (QWidget* w : std::initializer_list<QWidget*>{lblPicPass, edtPicPass, imgPicPass, lblRefresh})
      w->hide();
  if (OnScreenAtFirstShow()) PrepareForScreen();
  // With a remembered account the password is the next thing to type.
  if (!edtFundAccount->text().isEmpty()) FPasswordEdit->setFocus();
  FirstShown();
}

// Serves the two clickable labels and the plain edits. Returning true swallows the event; hover
// events only change the colour and go on to QDialog.
bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgClose && event->type() == QEvent::MouseButtonPress) {
    done(mrCancel);
    return true;
  }
  if (watched == lblRefresh) {
    if (event->type() == QEvent::MouseButtonPress) {
      lblRefreshClick();
      return true;
    }
    if (event->type() == QEvent::Enter) lblRefresh->setStyleSheet("color: red;");
    if (event->type() == QEvent::Leave) lblRefresh->setStyleSheet("color: black;");
  }
  if (event->type() == QEvent::KeyPress &&
      (watched == edtFundAccount || watched == edtPicPass || watched == edtClientKey)) {
    auto& e = *static_cast<QKeyEvent*>(event);
    auto key = platform::focusKeyCode(e);
    // A key that moves the focus stops here. Passed on, an Enter would also reach the dialog and
    // could press its default button.
    if (key != 0) {
      platform::QtFocusMover mover(static_cast<QWidget*>(watched));
      TToolKit::NextControlOnUpDown(mover, key, platform::focusShiftState(e));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TLoginForm::mousePressEvent(QMouseEvent* event) {
  // A press anywhere on the background drags the borderless window.
  FDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
  event->accept();
}

void TLoginForm::mouseMoveEvent(QMouseEvent* event) {
  // The offset from the press keeps the grabbed point under the pointer. With the form at (731,
  // 394) and a press at (800, 420) the offset is (69, 26), so a pointer at (900, 500) puts the
  // form at (831, 474).
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - FDragOffset);
}

// Escape and closing the window come through here, so they give the same mrCancel result as the
// exit button and the cross.
void TLoginForm::reject() { done(mrCancel); }

// The focus is set after the modal box has closed, so that it lands on the field to be corrected.
bool TLoginForm::Refuse(QWidget* focus, const char* text) {
  platform::ui::messageBox(this, text, kHintTitle, MsgIcon::Warning);
  focus->setFocus();
  return false;
}

// ---- starting a log-in

void TLoginForm::btnLoginClick() { StartLogin(); }

// No socket has been opened at this point, so AttemptFailed is called directly and not through
// EndAttempt.
void TLoginForm::NoServerNotice() {
  platform::ui::messageBox(this, "找不到登录服务器信息，请重新安装客户端程序或联系服务提供商！", kErrorTitle,
                           MsgIcon::Error);
  AttemptFailed();
}

void TLoginForm::StartLogin() {
  if (FKeyBoard && FKeyBoard->isVisible()) FKeyBoard->close();
  // Both lists are checked: the row comes from the widget, the address from the services.
  if (lstLoginServer->count() == 0 || FFormServices.LoginServerList().empty()) {
    NoServerNotice();
    return;
  }
  // Must be cleared for each attempt; left true from an earlier one, it would make
  // WMLoginServerDone return at once.
  FReplyAccepted = false;
  if (PrepareLogin()) ConnectLoginServer();
}

// Stops at the first bad field, so the user sees one notice at a time. Gives the trimmed account,
// or nullopt after the notice has been shown and the focus moved.
std::optional<std::string> TLoginForm::CheckTypedInputs() {
  auto refuse = [this](QWidget* focus, const char* text) {
    Refuse(focus, text);
    return std::nullopt;
  };
  const std::string account = Trimmed(edtFundAccount);
  if (account.empty()) return refuse(edtFundAccount, "请输入用户帐号！");
  const auto number = platform::parseInt32(account);
  // The account must read as a 32-bit integer, and -1 is refused as well as text that is no
  // number.
  if (!number || *number == -1) return refuse(edtFundAccount, "用户帐号输入非法！");
  if (FPasswordEdit->Value().empty()) return refuse(FPasswordEdit, "请输入用户密码！");
  if (FUseConfirmCode) {
    const QString typed = edtPicPass->text().trimmed();
    if (typed.isEmpty()) return refuse(edtPicPass, "请输入验证码！");
    // Upper and lower case count as equal: "ab3x" passes for "AB3X".
    if (typed.toUpper() != QString::fromStdString(FVerifyCode).toUpper())
      return refuse(edtPicPass, "验证码输入错误，如果看不清楚图片请重新获取验证码！");
  }
  return account;
}

// Selects the first row if none is selected, so this call can change the list on screen. The
// pointer leads into the services' list and must not be kept over a reload of it; nullptr means
// the row has no matching record.
const TLoginServerRecord* TLoginForm::SelectedServer() {
  if (lstLoginServer->currentRow() < 0 && lstLoginServer->count() > 0) lstLoginServer->setCurrentRow(0);
  const int row = lstLoginServer->currentRow();
  const auto& servers = FFormServices.LoginServerList();
  if (row < 0 || row >= static_cast<int>(servers.size())) return nullptr;
  return &servers[static_cast<std::size_t>(row)];
}

// Sets FServerAddress and FServerPort for ConnectLoginServer. Without a proxy they are the
// server's own; with one, a local relay is started towards the server and the socket connects to
// that relay. False means there is no usable endpoint.
bool TLoginForm::SetLoginEndpoint(const TLoginServerRecord& server) {
  FServerAddress = platform::trimBlanks(server.Address);
  FServerPort = server.Port;
  if (FFormServices.Proxy().Enabled == 0) return true;
  // A reference to the services' own pointer, so that StopRelay later finds the relay started
  // here.
  auto& relay = FFormServices.ProxyRelay();
  relay.reset();
  try {
    relay = relaygate::RegProxy();
  } catch (...) {
    relay.reset();
  }
  if (!relay) return false;
  const TProxyInfo& proxy = FFormServices.Proxy();
  const std::string user = platform::trimBlanks(proxy.UserName);
  const std::string password = platform::trimBlanks(proxy.Password);
  // Null credentials are passed only if both are empty; a user name without a password is still
  // sent as given.
  const bool anonymous = user.empty() && password.empty();
  relay->StopRelay();
  // A proxy port of 0, which is what LoadLoginServers stores for unreadable port text, never
  // reaches StartRelay.
  const int port =
      proxy.Port > 0 && proxy.Port <= 65535
          ? relay->StartRelay(proxy.Address.c_str(), static_cast<std::uint16_t>(proxy.Port),
                              platform::trimBlanks(server.Address).c_str(), server.Port,
                              anonymous ? nullptr : user.c_str(), anonymous ? nullptr : password.c_str(),
                              static_cast<std::uint16_t>(proxy.Kind))
          : relaygate::kRelayBadArgument;
  if (port < 0) {
    platform::ui::messageBox(this, "连接代理服务器失败！", kErrorTitle, MsgIcon::Error);
    return false;
  }
  // The relay listens on a port of its own on loopback.
  FServerAddress = "127.0.0.1";
  FServerPort = static_cast<std::uint16_t>(port);
  return true;
}

// May be called whether or not a relay was started: without a proxy or a relay object it does
// nothing.
void TLoginForm::StopRelay() {
  if (FFormServices.Proxy().Enabled != 0 && FFormServices.ProxyRelay())
    FFormServices.ProxyRelay()->StopRelay();
}

// ---- the log-in server exchange

void TLoginForm::CloseSocket() {
  // Stopped before the null check, so the reply timer ends even when there is no socket.
  tmrReply->stop();
  if (FSocket == nullptr) return;
  // Must come before abort, which can emit disconnected; that would enter WMLoginSocket and could
  // report a failed connection for a close made here.
  FSocket->disconnect(this);
  FSocket->abort();
  // Deleted later because this is often reached from one of the socket's own signals, for instance
  // readyRead through EndAttempt.
  FSocket->deleteLater();
  FSocket = nullptr;
  FSocketConnected = false;
}

// True lets the log-in go on. False means the refusal has been fully dealt with here: socket and
// relay closed, notices shown, and either the program ended or the form made ready for another
// attempt.
bool TLoginForm::PassesVersionCheck(const std::string& letters, const TVersionRefusalActions& actions) {
  TVersionRefusal refusal;
  const TVersionCheck check = CheckVersionReply(letters, refusal);
  if (check == TVersionCheck::Normal) return true;
  // Set before any message box opens, so that a WM_LOGIN_SERVER_DONE handled meanwhile is ignored.
  FReplyAccepted = true;
  CloseSocket();
  if (check == TVersionCheck::OfferUpdate && actions.StartUpdater) {
    // Written before the question is asked, so the settings are in the file even if the user
    // answers no. An offered update without a StartUpdater action goes to the plain refusal below.
    WriteUpdateSettings(ConfigIni(), refusal.DownloadType, refusal.Url, FServerAddress);
    if (platform::ui::messageBox(this, "客户端版本低于最低限制版本[" + refusal.MinVersion + "],是否现在升级!",
                                 "系统提示", MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes)
      actions.StartUpdater();  // the updater starts only on an explicit yes
  } else if (check != TVersionCheck::UnknownMode) {
    platform::ui::messageBox(this, "客户端版本低于最低限制版本[" + refusal.MinVersion + "],系统拒绝登录!",
                             kErrorTitle, MsgIcon::Error);
  }
  StopRelay();
  if (check != TVersionCheck::UnknownMode && actions.EndProgram) {
    actions.EndProgram();
    done(mrCancel);
    return false;
  }
  // A mode the client does not know, or an edition that leaves the choice to
  // the user: the attempt ends, another may follow.
  btnLogin->setEnabled(true);
  AttemptFailed();
  return false;
}

// The common end of an attempt that failed at the log-in server; a null notice ends it without a
// box. The flag and the socket go first, because the box runs an event loop in which the timer or
// socket could otherwise end the same attempt again.
void TLoginForm::EndAttempt(const char* notice) {
  FAttemptOpen = false;
  CloseSocket();
  if (notice != nullptr) platform::ui::messageBox(this, notice, kNoteTitle);
  btnLogin->setEnabled(true);
  AttemptFailed();
}

void TLoginForm::ConnectLoginServer() {
  CloseSocket();
  // Drops any part of a frame left from the previous attempt, which would spoil the first frame of
  // this one.
  FReader.Clear();
  FAttemptOpen = true;
  FSocket = new QTcpSocket(this);
  connect(FSocket, &QTcpSocket::connected, this, [this] {
    FSocketConnected = true;
    // The frame must be built before the next line scrambles FRequestText. If no frame can be
    // built, nothing is sent and tmrReply ends the attempt.
    const auto frame = BuildLoginRequest(FRequestText);
    FRequestText = TToolKit::ScrambleText(FRequestText);  // the dialog keeps the scrambled form
    if (frame) FSocket->write(frame->data(), static_cast<qint64>(frame->size()));
  });
  connect(FSocket, &QTcpSocket::readyRead, this, [this] { WMLoginSocket(kLoginSocketRead); });
  connect(FSocket, &QTcpSocket::disconnected, this, [this] { WMLoginSocket(kLoginSocketClose); });
  connect(FSocket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (FSocketConnected) return;  // a close after connecting arrives as disconnected
    if (FAttemptOpen) EndAttempt(kCannotConnect);
  });
  // Started before connecting, so the limit covers connection and reply together.
  tmrReply->start(FReplyWaitMs);
  FSocket->connectToHost(QString::fromStdString(FServerAddress), FServerPort);
}

// Entered from the socket's signals and from WM_LOGIN_SOCKET. The null check drops events that
// arrive after CloseSocket.
void TLoginForm::WMLoginSocket(std::uint16_t event) {
  if (FSocket == nullptr) return;
  if (event == kLoginSocketRead) {
    // Each read takes at most kLoginBufferSize bytes, and FReader gathers the pieces until a frame
    // is complete. The cases that settle the attempt return at once, since the socket may be gone
    // by then.
    while (FAttemptOpen && FSocket != nullptr && FSocket->bytesAvailable() > 0) {
      const QByteArray data = FSocket->read(static_cast<qint64>(kLoginBufferSize));
      switch (FReader.Feed(std::string_view(data.constData(), static_cast<std::size_t>(data.size())))) {
        case TLoginFrameReader::TResult::NeedMore:
        case TLoginFrameReader::TResult::BadMagic:  // dropped; the attempt waits
          break;
        case TLoginFrameReader::TResult::TooLong:
          EndAttempt(kReadError);
          return;
        case TLoginFrameReader::TResult::Frame:
          HandleReply(FReader.TakeBody());
          return;
      }
    }
    return;
  }
  if (event == kLoginSocketClose) {
    // What arrived before the close is read first: a server that closes
    // right after its reply has answered.
    if (FAttemptOpen && FSocket->bytesAvailable() > 0) WMLoginSocket(kLoginSocketRead);
    // If the read above completed a reply, HandleReply has cleared FAttemptOpen, and the close is
    // no longer reported as a failure.
    if (FAttemptOpen && !FReplyAccepted) EndAttempt(kCannotConnect);
  }
}

void TLoginForm::HandleReply(const std::string& body) {
  std::string letters;
  if (DecodeLoginReplyBody(body, letters) != TLoginReplyError::None) {
    EndAttempt(kBadReply);
    return;
  }
  // The reply is in, so the attempt is closed before AcceptReply runs: a disconnect or timeout
  // from here on must not count as a failed connection.
  FAttemptOpen = false;
  tmrReply->stop();
  // Posted and not called, so that WMLoginServerDone, which closes the socket, runs after the
  // socket's read handler has returned.
  if (AcceptReply(letters)) platform::postMessage(handle(), WM_LOGIN_SERVER_DONE, 0, 0);
}

// ---- the back-end log-in

void TLoginForm::WMLoginServerDone() {
  // A second message for the same attempt, or one for a reply already refused by the version
  // check, stops here.
  if (FReplyAccepted) return;
  CloseSocket();
  // The relay leads to the log-in server, whose part is over before the trade connection opens.
  StopRelay();
  if (ShowsWaitWindow()) {
    if (!FWaitting) FWaitting = std::make_unique<TfrmWaitting>();
    FWaitting->show();
  }
  // Stored counting from 1, as SetConfigFile reads it: row 0 is written as 1.
  WriteLoginSettings(ConfigIni(),
                     {{"LoginServer", "index", std::to_string(lstLoginServer->currentRow() + 1)}});
  FReplyAccepted = true;
  BeforeTradeLogin();
  // Ticks, flag and timer are set before the connection opens, so that even a result arriving at
  // once finds the wait in progress.
  FTimeOutTicks = kTimeOutTicks;
  FBackEndPending = true;
  tmrTimeOut->start();
  FFormServices.OpenTradeConnection();
}

// The window object is kept, and the next attempt shows it again.
void TLoginForm::CloseWaitWindow() {
  if (FWaitting && FWaitting->isVisible()) FWaitting->close();
}

// Counts down one tick per call: from 8, seven calls restart the timer and the eighth gives up.
void TLoginForm::tmrTimeOutTimer() {
  tmrTimeOut->stop();
  if (--FTimeOutTicks > 0) {
    tmrTimeOut->start();
    return;
  }
  CloseWaitWindow();
  FTimeOutTicks = 10;
  // A result that arrives after this point is ignored by WMLoginResult.
  FBackEndPending = false;
  StopRelay();
  // The half-open trade link goes, so that a retry on another site starts
  // from a new one.
  FFormServices.CloseTradeConnection();
  AttemptFailed();
  if (isVisible()) platform::ui::messageBox(this, kTradeTimeOut, kErrorTitle, MsgIcon::Error);
  btnLogin->setEnabled(true);
}

void TLoginForm::WMLoginResult(platform::WParam wParam, platform::LParam lParam) {
  // Other senders' messages, and results after a time-out or a result already handled, are dropped
  // here.
  if (wParam != kFixedTagValue || !FBackEndPending) return;
  FBackEndPending = false;
  CloseWaitWindow();
  tmrTimeOut->stop();
  // Anything but 0 in lParam is a refusal. The trade connection is closed so that the next attempt
  // opens a new one.
  if (lParam != 0) {
    FFormServices.CloseTradeConnection();
    AttemptFailed();
    platform::ui::messageBox(this, TranslateLoginError(FFormServices.LastError()), kErrorTitle,
                             MsgIcon::Error);
    btnLogin->setEnabled(true);
    // The old picture code is used up: a retry needs the new one typed in.
    edtPicPass->clear();
    FVerifyCode = DrawVerifyCode();
    // Only refusals by the back end are counted; time-outs and connection failures do not bring
    // the user nearer to the limit.
    if (++FFailCount >= 3) {
      platform::ui::messageBox(this, "登录错误次数已达3次,系统将自动退出！", kErrorTitle, MsgIcon::Error);
      done(mrCancel);
    }
    return;
  }
  // With the box unticked LastId is written empty, so an account remembered earlier is forgotten.
  WriteLoginSettings(
      ConfigIni(), {{"Param", "SaveId", chkSaveName->isChecked() ? "1" : "0"},
                    {"Param", "LastId", chkSaveName->isChecked() ? Trimmed(edtFundAccount) : std::string()}});
  LoginSucceeded();
  done(mrOk);
}

// Only text that is wholly one of the two known numbers is replaced; any other text, numeric or
// not, comes back unchanged.
std::string TLoginForm::TranslateLoginError(std::string_view text) {
  const int code = platform::parseInt32(platform::trimView(text)).value_or(0);
  if (code == 112011) return "交易密码错误！";
  if (code == 200557) return "资金帐号不存在！";
  return std::string(text);
}

// ---- the other buttons

void TLoginForm::btnCommConfigClick() {
  const int previous = lstLoginServer->currentRow();
  TfrmCommConfig dlg(FConfigFile, this);
  dlg.LoadServers();
  // The server list is written as it is edited, so even a cancelled dialog
  // may have changed it: the list on screen follows the file.
  platform::ui::showModal(dlg);
  // Must come before FillServerList, which copies the names from the services' list.
  FFormServices.LoadLoginServers();
  FillServerList();
  // Restored by position, not by name: after an edit the same row may be another server, and if
  // the row is gone nothing is selected here.
  if (previous >= 0 && previous < lstLoginServer->count()) lstLoginServer->setCurrentRow(previous);
}

void TLoginForm::btnTestSpeedClick() {
  TfrmTestSpeed dlg(FConfigFile, this);
  dlg.LoadServers();
  if (platform::ui::showModal(dlg) != mrOk) return;
  // ChosenRow counts from 1, so 3 selects row 2, and 0 becomes -1 and changes nothing.
  const int row = dlg.ChosenRow() - 1;
  if (row >= 0 && row < lstLoginServer->count()) lstLoginServer->setCurrentRow(row);
}

// Shows the keyboard, or closes it if it is already open; either way the password edit gets the
// focus.
void TLoginForm::btnKeyboardClick() {
  FPasswordEdit->setFocus();
  if (!FKeyBoard) FKeyBoard = std::make_unique<TfrmKeyBoard>();
  if (FKeyBoard->isVisible()) {
    FKeyBoard->close();
    return;
  }
  FKeyBoard->SetPasswordEdit(FPasswordEdit);
  const QRect pe = FPasswordEdit->geometry();
  // The keyboard has no parent, so it needs screen coordinates. With the form at (731, 394) and
  // the edit at (100, 104), 22 high, it opens at (831, 520), just below the edit.
  FKeyBoard->move(x() + pe.left(), y() + pe.top() + pe.height());
  FKeyBoard->show();
}

void TLoginForm::lblRefreshClick() { FVerifyCode = DrawVerifyCode(); }

// Draws a new code into imgPicPass and returns it. The caller must store the result in
// FVerifyCode, or the check would compare against a code no longer on screen.
std::string TLoginForm::DrawVerifyCode() {
  static std::mt19937 random(std::random_device{}());
  // Gives a whole number from 0 to n - 1; n must be at least 1.
  auto rnd = [](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const std::string_view alphabet = FConfirmCodeType == 0   ? "0123456789"
                                    : FConfirmCodeType == 1 ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                            : "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string code;
  // Four characters, the length edtPicPass allows.
  for (int i = 0; i < 4; ++i)
    code.push_back(alphabet[static_cast<std::size_t>(rnd(static_cast<int>(alphabet.size())))]);

  const int w = imgPicPass->width();
  const int h = imgPicPass->height();
  QPixmap pm(w, h);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.fillRect(QRect(1, 1, w - 2, h - 2), QApplication::palette().color(QPalette::ToolTipBase));
  QFont font;
  font.setFamilies({"Arial Black", "DejaVu Sans", "WenQuanYi Zen Hei"});
  font.setPixelSize(24);  // 18 points on a 96-dpi screen
  font.setWeight(QFont::Black);
  int x = 1;
  for (char c : code) {
    // The mask leaves 0, 64, 128 or 192, so the letters range from black to a medium blue.
    const int blue = rnd(256) & 0xC0;
    p.setPen(QColor(0, 0, blue));
    font.setItalic(rnd(2) == 1);
    p.setFont(font);
    const QFontMetrics metrics(font);
    // Each letter starts 0 to 9 pixels after the end of the one before, which makes the spacing
    // uneven.
    const int dx = x + rnd(10);
    const int y = rnd(8) - 1;
    const QString glyph{QLatin1Char(c)};
    // (dx, y) is the top of the character cell.
    p.drawText(dx, y + metrics.ascent(), glyph);
    x = dx + metrics.horizontalAdvance(glyph);
  }
  for (int i = 0; i < 51; ++i) {
    // The max keeps rnd's argument at 1 or more, however small the label.
    const int x0 = rnd(std::max(1, w - 2));
    const int y0 = rnd(std::max(1, h - 2));
    // Red is the low byte. Adding 50 gives 0xF0CAD8, that is red 216, green 202, blue 240; from 90
    // on the low byte overflows, so red starts again at 0 and green rises to 203.
    const unsigned colour = 0xF0CAA6u + static_cast<unsigned>(rnd(100));  // $00BBGGRR
    p.setPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    p.drawLine(x0 + 2, y0 + 2, x0 - rnd(5), y0 - rnd(5));
  }
  p.setPen(QColor(rnd(256) & 0xC0, rnd(256) & 0xC0, rnd(256) & 0xC0));
  p.drawLine(0, 0, w, 0);
  p.drawLine(w - 1, 0, w, 65);
  p.drawLine(0, 0, 0, h);
  p.drawLine(0, h - 1, 240, h - 1);
  // Painting must be finished before the label takes the pixmap.
  p.end();
  imgPicPass->setPixmap(pm);
  return code;
}

}  // namespace fxdesk
