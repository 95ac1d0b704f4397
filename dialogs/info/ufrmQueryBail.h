#pragma once
// TfrmQueryBail ("查询合约保证金"): the contracts' trading parameters and
// margin ratios from the account's BailInfo.csv. Modeless and on top; the
// refresh asks the main window for a new margin query, at most once in 10
// seconds.

#include <QDialog>
#include <filesystem>
#include <functional>

class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TfrmQueryBail : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmQueryBail(QWidget* owner = nullptr);

  void SetBailFile(std::filesystem::path file) { bailFile_ = std::move(file); }
  // Rows from the file when it exists; without it the grid keeps its rows.
  void LoadBailFile();

  void btnRefreshClick();

  // The main window's margin query from the first page.
  std::function<void()> queryBailInfo;
  // Called when the window closes (the main window's dialog flag).
  std::function<void()> onClosed;
  // Seconds since midnight (tests fix it).
  std::function<int()> secondsOfDay;

  platform::ui::StringGrid* AdvGrid_CodeBail = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::filesystem::path bailFile_;
  int lastRefresh_ = 0;  // "0:0:0"
};

// The exchange's name in place of its code ("F1" 郑州 … "F4" 中金); any
// other text unchanged.
std::string ExchangeShownName(const std::string& text);

}  // namespace fxdesk
