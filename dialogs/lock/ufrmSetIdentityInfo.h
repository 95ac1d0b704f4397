#pragma once
// TfrmSetIdentityInfo: edits the reserved identity text (at most 50 GBK
// bytes) that the back end shows the investor as proof of a genuine site. An
// accepted text goes to the main window through OnSend, which stores it and
// sends the request.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fxdesk {

class TfrmSetIdentityInfo : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxBytes = 50;

  explicit TfrmSetIdentityInfo(QWidget* parent = nullptr);

  // TfrmMain: FNewIdentityInfo := text, then SendIdentityInfo(text).
  std::function<void(const std::string&)> OnSend;

  QLineEdit* edtOldIdentityInfo = nullptr;
  QLineEdit* edtNewIdentityInfo = nullptr;
  QLabel* lblLeftLength = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOKClick();
  // Bytes left for the new text ("0" at or below 0).
  void UpdateLeftLength();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fxdesk
