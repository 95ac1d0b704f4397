#pragma once
// The two wait windows. TfrmWaitting: a picture strip the log-in dialog shows
// while the back-end log-in runs. TfrmWaitting2: the post-login progress
// window; the step runner and the answer handlers report into it with
// WM_STEP_PROGRESS (wParam 0 started, 1 succeeded, -1 failed; lParam the step
// or function number).

#include <QWidget>
#include <string_view>

#include "platform/ui/MessageForm.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace fxdesk {

class TfrmWaitting : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmWaitting(QWidget* parent = nullptr);
  QLabel* img1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

class TfrmWaitting2 : public QWidget, public platform::ui::MessageForm {
  Q_OBJECT

 public:
  explicit TfrmWaitting2(QWidget* parent = nullptr);

  void AddLine(std::string_view text);
  // The WM_STEP_PROGRESS handler.
  void WMStepProgress(platform::WParam wParam, platform::LParam lParam);

  QLabel* img1 = nullptr;
  QLabel* lbl1 = nullptr;
  QProgressBar* pbProgress = nullptr;
  QLabel* lblProgress = nullptr;
  QPlainTextEdit* mmoLog = nullptr;
};

}  // namespace fxdesk
