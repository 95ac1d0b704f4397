#pragma once
// The system-message window "消息通知": page 0 shows the back end's system
// notices with the investor's reserved identity text, page 1 the personal
// messages of today's message log. Modeless and on top; the main window
// creates it once and keeps it. Closing hides it and posts WM_NEXT_STEP to the
// main window, so that the post-login steps go on.
//
// TfrmMain.ShowSysMsg(page): SetMessageLogFile (today's log), SetPage(page),
// then show() — a window that already shows refreshes on SetPage.

#include <QDialog>
#include <filesystem>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace fxdesk {

class IMainWindowServices;

class TfrmSysMsg : public QDialog {
  Q_OBJECT

 public:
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

  IMainWindowServices& services_;
  int page_ = 0;
  std::filesystem::path messageLog_;
};

}  // namespace fxdesk
