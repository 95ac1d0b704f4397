// fxdesk: the main form, the log-in dialog over it, the main thread's event
// loop. Client.ini, Log/ and res/ live in the program's folder.

#include <QTimer>
#include <cstdio>

#include "mainwindow/startup/uFxApplication.h"
#include "mainwindow/ufrmMain.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/Translations.h"

int main(int argc, char** argv) {
  fxdesk::TFxApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("fxdesk"));
  platform::ui::applyDefaultUiFont();
  platform::ui::installChineseToolkitTexts();
  platform::ui::ScopedQtDispatcher mainThread;

  int rc = 0;
  {
    fxdesk::TfrmMain form;
    app.ExceptionHandler = [&form](const std::string& what) { form.AppException(what); };
    if (!form.InitMainForm()) {
      std::fprintf(stderr, "fxdesk: %s\n", form.StartError().c_str());
      return 1;
    }
    form.show();
    QTimer::singleShot(0, &form, [&form] { form.FormShow(); });
    rc = app.exec();
    app.ExceptionHandler = {};
  }
  return rc;
}
