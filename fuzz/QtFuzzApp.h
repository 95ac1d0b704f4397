#pragma once
// Shared by the fuzz targets that drive widgets: one QApplication for the
// fuzzer process, offscreen unless QT_QPA_PLATFORM says otherwise, with the
// forms' default font; it lives until the process ends. A message box takes
// its default button and a modal dialog is rejected at once, so that no input
// waits for a user.

#include <QApplication>
#include <QCoreApplication>

#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"

namespace fuzzsupport {

class DefaultAnswers : public platform::ui::MessageBoxPresenter, public platform::ui::ModalRunner {
 public:
  platform::ui::MsgResult present(const platform::ui::MessageBoxRequest& request) override {
    return platform::ui::defaultAnswerOf(request.buttons, request.defaultButton);
  }
  int run(QDialog&) override { return 0; }  // QDialog::Rejected
};

inline void startQtApp() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* const app = new QApplication(argc, argv);
  (void)app;
  platform::ui::applyDefaultUiFont();
  static DefaultAnswers answers;
  platform::ui::setMessageBoxPresenter(&answers);
  platform::ui::setModalRunner(&answers);
}

}  // namespace fuzzsupport
