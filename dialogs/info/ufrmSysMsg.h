#pragma once
// The system-message window "消息通知": page 0 shows the back end's system
// notices with the investor's reserved identity text, page 1 the personal
// messages of today's message log. Modeless and on top; the main window
// creates it once and keeps it. Closing hides it and posts WM_NEXT_STEP to the
// main window, so that the post-login steps go on.
//
// TfrmMain.ShowSysMsg(page): SetMessageLogFile (today's log), SetPage(page),
// then show() — a window that already shows refreshes on SetPage.
//
// What it shows comes from its owner (TSysMsgSource): fxdesk's main window
// gives the notices and the identity text; the VIP edition also the previous
// log-in (time and address), with its own warning text, and decides itself
// whether a close moves the post-login steps on.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace fxdesk {

class IMainWindowServices;

inline constexpr std::string_view kSysMsgWarning =
    "  如果该回显的信息与您预留的不一致时，请立即停止交易，并尽快与期货经纪公司联系。";

// The previous log-in as the main window keeps it: date yyyymmdd, time
// digits (hhmmss, or hhmmss and three more digits), address.
struct TLastLogin {
  std::string date;
  std::string time;
  std::string ip;
};

struct TSysMsgSource {
  std::function<std::string()> notice;    // lines separated by "^"
  std::function<std::string()> identity;  // the reserved identity text
  // Unset: no previous log-in block.
  std::function<TLastLogin()> lastLogin;
  std::string warning{kSysMsgWarning};
  // The pages' tabs show, so the user switches pages himself.
  bool pageTabs = false;
  // After every close (hide).
  std::function<void()> closed;
};

// "yyyy-mm-dd HH:MM:SS" of a previous log-in; "未知" unless both date and
// time are there and read as such.
std::string LastLoginTimeText(const TLastLogin& last);

class TfrmSysMsg : public QDialog {
  Q_OBJECT

 public:
  TfrmSysMsg(TSysMsgSource source, QWidget* owner = nullptr);
  // fxdesk's: the main window's notices and identity text; a close posts
  // WM_NEXT_STEP.
  explicit TfrmSysMsg(IMainWindowServices& services, QWidget* owner = nullptr);

  // The page to show: 0 system notices, 1 personal messages. Shown at once
  // when the window shows.
  void SetPage(int page);
  int Page() const { return page_; }
  // Today's message log (account folder, Log/MyMsg + date + ".log").
  void SetMessageLogFile(const std::filesystem::path& file) { messageLog_ = file; }

  QTabWidget* pgcMsg = nullptr;
  QWidget* tsSys = nullptr;
  QWidget* tsPerson = nullptr;
  QLabel* lblIdentityInfo = nullptr;
  QLabel* lblWarning = nullptr;
  // The previous log-in (null without it).
  QLabel* lblLastLDateTime = nullptr;
  QLabel* lblLastIP = nullptr;
  QGroupBox* grpSys = nullptr;
  QPlainTextEdit* mmoSys = nullptr;
  QPlainTextEdit* mmoPersonMsg = nullptr;
  QPushButton* btnOK = nullptr;

  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  // Fills the page that shows and sets the title.
  void pgcMsgChange();

  TSysMsgSource source_;
  int page_ = 0;
  std::filesystem::path messageLog_;
};

}  // namespace fxdesk
