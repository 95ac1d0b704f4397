#pragma once
// The program entry both editions share: the application with the default
// font and the toolkit's Chinese texts (box buttons, standard dialogs), the
// edition's check before anything is built, the main thread's dispatcher,
// the main form initialised (a failed start has said why and ends the
// program with 1), shown, its log-in run from the event loop, and the loop
// until the form closes.

#include <QApplication>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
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
  // Makes the form; a form made without arguments when empty.
  std::function<std::unique_ptr<TForm>()> makeForm;
};

// Ends the event loop once the main form has been closed and is hidden
// (a close that was refused leaves it showing).
class TEndWithForm : public QObject {
 public:
  explicit TEndWithForm(QWidget& form) : form_(form) {
    QApplication::setQuitOnLastWindowClosed(false);
    form_.installEventFilter(this);
  }
  ~TEndWithForm() override { form_.removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &form_) {
      if (event->type() == QEvent::Close) {
        closing_ = true;
        QTimer::singleShot(0, this, [this] { EndWhenGone(); });
      } else if (event->type() == QEvent::Hide && closing_) {
        EndWhenGone();
      }
    }
    return false;
  }

 private:
  void EndWhenGone() {
    if (!form_.isVisible()) QCoreApplication::quit();
  }
  QWidget& form_;
  bool closing_ = false;
};

// The running application named `name` ("fxdesk"), with the default font
// and the toolkit's Chinese texts.
inline void SetUpApplication(const char* name) {
  QApplication::setApplicationName(QString::fromLatin1(name));
  platform::ui::applyDefaultUiFont();
  platform::ui::installChineseToolkitTexts();
}

template <class TForm>
int RunMainForm(int argc, char** argv, const TProgramEntry<TForm>& entry) {
  TFxApplication app(argc, argv);
  SetUpApplication(entry.name);
  if (entry.mayStart && !entry.mayStart()) return 1;
  platform::ui::ScopedQtDispatcher mainThread;

  int rc = 1;
  {
    const std::unique_ptr<TForm> made = entry.makeForm ? entry.makeForm() : std::make_unique<TForm>();
    TForm& form = *made;
    app.ExceptionHandler = [&form](const std::string& what) { form.AppException(what); };
    if (entry.prepare) entry.prepare(form);
    if (form.InitMainForm()) {
      // The form is not shown here: it stays unmapped through the log-in
      // and the post-login steps until the step that shows it. So the
      // program ends when the form closes, not when its last shown window
      // (a log-in or wait window) closes.
      TEndWithForm endWithForm(form);
      QTimer::singleShot(0, &form, [&form] { form.FormShow(); });
      rc = app.exec();
    }
    app.ExceptionHandler = {};
  }
  return rc;
}

}  // namespace fxdesk
