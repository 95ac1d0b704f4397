#pragma once
// The application object of fxdesk: an exception that leaves an event
// handler (a malformed answer's "Open fail" out of a synchronous request, a
// folder that cannot be made) goes to the main window's exception handler,
// which logs it and shows it on the status line, instead of ending the
// program.

#include <QApplication>
#include <functional>
#include <string>

namespace fxdesk {

class TFxApplication : public QApplication {
 public:
  TFxApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;

  // Where an exception goes (the main window's handler, set by the program
  // while its window exists); unset, to standard error.
  std::function<void(const std::string& what)> ExceptionHandler;
};

}  // namespace fxdesk
