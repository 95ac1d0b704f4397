#pragma once
// End-to-end tests answer no box by default: a message box or a modal dialog
// that the test did not script fails the test where it shows, and is closed
// without an answer.

#include <gtest/gtest.h>

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"

namespace fxtest {

inline void failOnUnscriptedBoxes(platform::ui::ScriptedPresenter& boxes) {
  boxes.reportUnscripted([](const platform::ui::ScriptedPresenter::Shown& box) {
    ADD_FAILURE() << "a box nobody expected: [" << box.caption << "] " << box.text;
  });
}

inline void failOnUnscriptedDialogs(platform::ui::ScriptedModalRunner& dialogs) {
  dialogs.reportUnscripted([](const platform::ui::ScriptedModalRunner::Shown& dialog) {
    ADD_FAILURE() << "a dialog nobody expected: " << dialog.className << " [" << dialog.title << "]";
  });
}

}  // namespace fxtest
