#pragma once
// The settlement-bill window "最近帐单": shows the last bill the bill query
// wrote, lets the investor confirm it ("确认"), leave it unconfirmed ("取消",
// after a question) or save it as text ("保存"). Modeless and on top; the main
// window creates it once and keeps it. Closing hides it and posts
// WM_NEXT_STEP to the main window.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fxdesk {

class IMainWindowServices;

// What the window shows when the bill query brought no bill.
inline constexpr char kBillNotReturnedText[] =
    "帐单自动查询未能成功返回,进入主界面后到结算单页面手工再次查询！";

// What the window does through its owner: send the confirmation, and what a
// close sets off.
struct TBillWindowHooks {
  std::function<void()> confirm;
  std::function<void()> closed;
};

class TfrmQueryBill : public QDialog {
  Q_OBJECT

 public:
  TfrmQueryBill(TBillWindowHooks hooks, QWidget* owner = nullptr);
  // fxdesk's: TfrmMain.ConfirmBill, and a close posts WM_NEXT_STEP.
  explicit TfrmQueryBill(IMainWindowServices& services, QWidget* owner = nullptr);

  // Remembers the file; shows its lines, or, when it does not exist, the
  // line that says the query failed (and "保存" is disabled).
  void LoadBillFile(const std::filesystem::path& file);

  QPlainTextEdit* mmoBillReport = nullptr;
  QLabel* lblNote = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnSaveAs = nullptr;

  // dlgSaveBill: asks where to save (suggested name, filter "*.txt"); an
  // empty result cancels. Tests replace it.
  std::function<std::filesystem::path(QWidget* parent, const std::filesystem::path& suggested)> dlgSaveBill;

  void btnConfirmClick();
  void btnCancelClick();
  void btnSaveAsClick();

 protected:
  // Escape and a close from the window manager ask like "取消".
  void reject() override;
  void done(int result) override;

 private:
  TBillWindowHooks hooks_;
  std::filesystem::path billFile_;
};

}  // namespace fxdesk
