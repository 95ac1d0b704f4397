#pragma once
// Include from one .cpp of a GUI test program: creates the QApplication for
// the whole program (offscreen unless QT_QPA_PLATFORM says otherwise) with the
// forms' default font, and offers a wait that keeps the event loop running.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/ui/DefaultFont.h"
#include "platform/ui/Translations.h"

namespace fxtest {

class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QApplication>(argc_, argv_);
    platform::ui::applyDefaultUiFont();
    platform::ui::installChineseToolkitTexts();
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[8] = "fxtest";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Runs the event loop until pred() holds or the timeout passes; returns pred().
// A worker may make pred() true without posting an event, so a short timer
// keeps waking the loop to look at it again.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  QTimer tick;
  tick.start(2);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace fxtest
