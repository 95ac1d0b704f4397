#pragma once
// The order-log viewer (委托日志): today's order log of the account, a page of
// 100 lines at a time, each line unscrambled before it is shown.

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fxdesk {

class TfrmLogView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kLinesPerPage = 100;
  explicit TfrmLogView(QWidget* parent = nullptr);

  // Remembers the file and refreshes.
  void OpenLogFile(const std::filesystem::path& file);
  void btnRefreshClick();
  void lblFirstPageClick();
  void lblPageUpClick();
  void lblPageDnClick();
  void lblLastPageClick();

  int PageCount() const;
  int CurrentPage() const { return page_; }
  QPlainTextEdit* mmoLog() const { return mmoLog_; }
  QLabel* lblTotal() const { return lblTotal_; }
  QLabel* lblCurrent() const { return lblCurrent_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage(int page);
  void Refuse(const char* text);

  std::filesystem::path file_;
  std::vector<std::string> lines_;
  int page_ = 1;
  QPlainTextEdit* mmoLog_ = nullptr;
  QLabel* lblTotal_ = nullptr;
  QLabel* lblCurrent_ = nullptr;
  QLabel* lblFirstPage_ = nullptr;
  QLabel* lblPageUp_ = nullptr;
  QLabel* lblPageDn_ = nullptr;
  QLabel* lblLastPage_ = nullptr;
};

}  // namespace fxdesk
