#pragma once
// A trader's script for the end-to-end tests: each message box and modal
// dialog the trader is to meet, in order, with the answer given. A box or a
// dialog that is not next in the script fails the test and is answered with
// no button (a box) or left (a dialog): nothing is answered by default.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"

namespace fxtest {

// A C++ type's name as written.
inline std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return text;
}

class TraderScript : public platform::ui::MessageBoxPresenter, public platform::ui::ModalRunner {
 public:
  using MsgResult = platform::ui::MsgResult;
  struct Box {
    std::string text;
    std::string caption;
    platform::ui::MsgIcon icon;
  };

  // The next box shows this text; the trader presses `answer`.
  void ExpectBox(std::string text, MsgResult answer = MsgResult::Ok) {
    std::lock_guard lock(mutex_);
    boxes_.push_back({std::move(text), answer});
  }
  // The next modal dialog is a D; the trader acts on it and the action's
  // value is the dialog's result.
  template <typename D>
  void ExpectDialog(std::function<int(D&)> action) {
    std::lock_guard lock(mutex_);
    dialogs_.push_back({TypeName(typeid(D)), [action = std::move(action)](QDialog& d) -> std::optional<int> {
                          auto* dialog = dynamic_cast<D*>(&d);
                          if (dialog == nullptr) return std::nullopt;
                          return action(*dialog);
                        }});
  }

  platform::ui::MsgResult present(const platform::ui::MessageBoxRequest& request) override {
    std::unique_lock lock(mutex_);
    shown_.push_back({request.text, request.caption, request.icon});
    if (!boxes_.empty() && boxes_.front().text == request.text) {
      const MsgResult answer = boxes_.front().answer;
      boxes_.pop_front();
      return answer;
    }
    lock.unlock();
    ADD_FAILURE() << "a box the trader did not expect: [" << request.caption << "] " << request.text;
    return MsgResult::None;
  }

  int run(QDialog& dialog) override {
    std::unique_lock lock(mutex_);
    if (!dialogs_.empty()) {
      auto expected = std::move(dialogs_.front());
      dialogs_.pop_front();
      lock.unlock();
      if (const auto result = expected.action(dialog)) return *result;
      ADD_FAILURE() << "a " << TypeName(typeid(dialog)) << " came where the trader expected a "
                    << expected.type;
      return QDialog::Rejected;
    }
    lock.unlock();
    ADD_FAILURE() << "a dialog the trader did not expect: " << TypeName(typeid(dialog)) << " "
                  << dialog.windowTitle().toStdString();
    return QDialog::Rejected;
  }

  // Every box shown so far, expected or not.
  std::vector<Box> Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  // Boxes and dialogs of the script that have not come yet.
  std::size_t Pending() const {
    std::lock_guard lock(mutex_);
    return boxes_.size() + dialogs_.size();
  }

 private:
  struct ExpectedBox {
    std::string text;
    MsgResult answer;
  };
  struct ExpectedDialog {
    std::string type;
    std::function<std::optional<int>(QDialog&)> action;
  };
  mutable std::mutex mutex_;
  std::deque<ExpectedBox> boxes_;
  std::deque<ExpectedDialog> dialogs_;
  std::vector<Box> shown_;
};

}  // namespace fxtest
