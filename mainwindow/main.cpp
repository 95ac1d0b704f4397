// fxdesk: creates the main form and runs the main thread's event loop.
//
//   fxdesk [--screenshot DIR]
//
// With --screenshot the form is shown, saved as DIR/fxdesk-main.png once it
// has been painted, and the program ends (used when there is no display).

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "mainwindow/ufrmMain.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/Screenshot.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("fxdesk"));
  platform::ui::applyDefaultUiFont();
  platform::ui::ScopedQtDispatcher mainThread;

  QString screenshotDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fxdesk: --screenshot needs a folder\n");
        return 2;
      }
      screenshotDir = QString::fromLocal8Bit(argv[++i]);
    }
  }

  fxdesk::TfrmMain form;
  form.show();

  if (!screenshotDir.isEmpty()) {
    // A short turn of the loop first so that the form is polished, laid out
    // and painted before it is grabbed.
    QTimer::singleShot(200, &form, [&] {
      QString error;
      const QString path = QDir(screenshotDir).filePath(QStringLiteral("fxdesk-main.png"));
      if (platform::ui::saveScreenshot(form, path, &error)) {
        std::printf("fxdesk: screenshot %s\n", qPrintable(path));
        app.exit(0);
      } else {
        std::fprintf(stderr, "fxdesk: %s\n", qPrintable(error));
        app.exit(1);
      }
    });
  }
  return app.exec();
}
