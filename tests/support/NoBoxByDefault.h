#pragma once
// End-to-end tests answer no box by default: a message box or a modal dialog
// that the test did not script fails the test where it shows, and is closed
// without an answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"

namespace fxtest {

// notices: texts of boxes that only inform (an OK button alone) and that
// the windows under test may show at any time, such as a word on the
// screen's size; they are closed without failing the test.
inline void failOnUnscriptedBoxes(platform::ui::ScriptedPresenter& boxes,
                                  std::vector<std::string> notices = {}) {
  boxes.reportUnscripted([notices = std::move(notices)](const platform::ui::ScriptedPresenter::Shown& box) {
    const bool notice = box.buttons == platform::ui::MsgButtons::Ok &&
                        std::find(notices.begin(), notices.end(), box.text) != notices.end();
    if (!notice) ADD_FAILURE() << "a box nobody expected: [" << box.caption << "] " << box.text;
  });
}

inline void failOnUnscriptedDialogs(platform::ui::ScriptedModalRunner& dialogs) {
  dialogs.reportUnscripted([](const platform::ui::ScriptedModalRunner::Shown& dialog) {
    ADD_FAILURE() << "a dialog nobody expected: " << dialog.className << " [" << dialog.title << "]";
  });
}

}  // namespace fxtest
