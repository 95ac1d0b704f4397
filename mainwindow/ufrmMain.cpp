#include "mainwindow/ufrmMain.h"

#include <QStatusBar>

#include "platform/ui/AlignLayout.h"
#include "platform/ui/DefaultFont.h"

namespace fxdesk {

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QString());
  resize(1024, 720);

  clientArea_ = new QWidget(this);
  clientArea_->setObjectName(QStringLiteral("clientArea"));
  clientLayout_ = new platform::ui::AlignLayout(clientArea_);
  setCentralWidget(clientArea_);

  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->setSizeGripEnabled(true);

  frmMain = this;
}

TfrmMain::~TfrmMain() {
  releaseHandle();
  if (frmMain == this) frmMain = nullptr;
}

}  // namespace fxdesk
