/*
 * Delivers events inside a try block and copies the exception's text out first, so the handler
 * runs after the catch and false reports the event unhandled.
 */
#include "mainwindow/startup/uFxApplication.h"

#include <cstdio>
#include <exception>

namespace fxdesk {

bool TFxApplication::notify(QObject* receiver, QEvent* event) {
  std::string what;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "?";
  }
  if (ExceptionHandler)
    ExceptionHandler(what);
  else
    std::fprintf(stderr, "fxdesk: %s\n", what.c_str());
  return false;
}

}  // namespace fxdesk
