#pragma once
// The main trading window. For now the shell: an empty caption, the default
// font, a client area laid out with the Align layout and a status bar.

#include <QMainWindow>

#include "platform/ui/MessageForm.h"

class QStatusBar;

namespace platform::ui {
class AlignLayout;
}

namespace fxdesk {

class TfrmMain : public QMainWindow, public platform::ui::MessageForm {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The area between menu and status bar where the panels dock.
  QWidget* clientArea() const { return clientArea_; }
  platform::ui::AlignLayout* clientLayout() const { return clientLayout_; }

 private:
  QWidget* clientArea_ = nullptr;
  platform::ui::AlignLayout* clientLayout_ = nullptr;
};

// The single main window while it exists, else null.
extern TfrmMain* frmMain;

}  // namespace fxdesk
