#pragma once
// "数量倍率快捷键": the multiplier keys, the value each sets, and the step of
// the multiplier box's up-down. The settings dialog loads and stores them
// (section Radio of ZiZizuv.ini).

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TfrmEntrustConfig;
class TKeyCaptureEdit;

class TfrmRadio : public QDialog {
  Q_OBJECT

 public:
  TfrmRadio(TfrmEntrustConfig& config, QWidget* parent = nullptr);

  void SetRows(const std::vector<std::pair<std::string, std::string>>& rows, const std::string& point);
  std::vector<std::pair<std::string, std::string>> Rows() const;
  std::string PointText() const;

  bool IsQuickEntryKey(const std::string& key) const;

  platform::ui::StringGrid* advHot = nullptr;
  TKeyCaptureEdit* edtHotKey = nullptr;
  QLineEdit* edtRadio = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnMody = nullptr;
  QPushButton* btnDel = nullptr;
  QLineEdit* edtRadioPoint = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCacel = nullptr;

  void btnAddClick();
  void btnModyClick();
  void btnDelClick();
  void btnOKClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Steps 1 to 3 of add and modify: the trimmed key and value, or false.
  bool CheckEntry(std::string& key, std::string& value);
  int RowOfKey(const std::string& key) const;
  void Error(const char* text);
  TfrmEntrustConfig& config_;
};

}  // namespace fxdesk
