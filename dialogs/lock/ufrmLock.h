#pragma once
// TfrmLock: the lock screen. The client stays hidden until the trade
// password is typed again; the main window gives the MD5 digest (lower-case
// hex) of the trimmed password and reads the modal result: mrOk unlocks,
// mrCancel ends the program (three wrong entries or a confirmed cancel).

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fxdesk {

inline constexpr char kLockCaption[] = "操作提示";

class TfrmLock : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWrongEntries = 3;

  explicit TfrmLock(QWidget* parent = nullptr);

  void SetExpectedDigest(std::string digest) { expectedDigest_ = std::move(digest); }
  int WrongEntries() const { return wrongEntries_; }

  QLineEdit* edtPass = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOkClick();
  void btnCancelClick();

 protected:
  void reject() override;

 private:
  QLabel* img2 = nullptr;
  std::string expectedDigest_;
  int wrongEntries_ = 0;
};

}  // namespace fxdesk
