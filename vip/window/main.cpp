// fxdeskvip: started by fxdesk only. The hand-over (the one argument
// "--handover-stdin" and one line on standard input) is checked before
// anything else; without it the program says so and ends. Then the main
// form, its hidden log-in and the main thread's event loop. Client.ini,
// Log/ and res/ live in the program's folder.

#include <unistd.h>

#include <QTimer>
#include <optional>

#include "mainwindow/startup/uFxApplication.h"
#include "platform/core/LocalTime.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/ufrmMain.h"

int main(int argc, char** argv) {
  std::optional<vip::THandOver> handOver = vip::ReadHandOver(argc, argv, STDIN_FILENO, platform::localNow());
  fxdesk::TFxApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("fxdeskvip"));
  platform::ui::applyDefaultUiFont();
  if (!handOver) {
    platform::ui::messageBox(nullptr, std::string(vip::kStartRefusedText),
                             std::string(vip::kStartRefusedCaption), platform::ui::MsgIcon::Error);
    return 1;
  }
  platform::ui::ScopedQtDispatcher mainThread;

  int rc = 0;
  {
    vip::TfrmMain form;
    app.ExceptionHandler = [&form](const std::string& what) { form.AppException(what); };
    form.SetHandOver(std::move(*handOver));
    handOver.reset();
    if (form.InitMainForm()) {
      form.show();
      QTimer::singleShot(0, &form, [&form] { form.FormShow(); });
      rc = app.exec();
    } else {
      rc = 1;
    }
    app.ExceptionHandler = {};
  }
  return rc;
}
