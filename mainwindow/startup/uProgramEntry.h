#pragma once
// The program entry both editions share: the application with the default
// font and the toolkit's Chinese texts (box buttons, standard dialogs), the
// edition's check before anything is built, the main thread's dispatcher,
// the main form initialised (a failed start has said why and ends the
// program with 1), shown, its log-in run from the event loop, and the loop
// until the form closes.

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "mainwindow/startup/uFxApplication.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/Translations.h"

namespace fxdesk {

template <class TForm>
struct TProgramEntry {
  // The application's name ("fxdesk").
  const char* name = "";
  // With the application up, before the form exists: false ends the program
  // with 1 (the check has said why).
  std::function<bool()> mayStart;
  // The form, before its initialisation.
  std::function<void(TForm& form)> prepare;
};

template <class TForm>
int RunMainForm(int argc, char** argv, const TProgramEntry<TForm>& entry) {
  TFxApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(entry.name));
  platform::ui::applyDefaultUiFont();
  platform::ui::installChineseToolkitTexts();
  if (entry.mayStart && !entry.mayStart()) return 1;
  platform::ui::ScopedQtDispatcher mainThread;

  int rc = 1;
  {
    TForm form;
    app.ExceptionHandler = [&form](const std::string& what) { form.AppException(what); };
    if (entry.prepare) entry.prepare(form);
    if (form.InitMainForm()) {
      form.show();
      QTimer::singleShot(0, &form, [&form] { form.FormShow(); });
      rc = app.exec();
    }
    app.ExceptionHandler = {};
  }
  return rc;
}

}  // namespace fxdesk
