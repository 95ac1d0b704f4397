/*
 * Keeps a form's table of message handlers together with the window handle that stands for the
 * form from construction until releaseHandle() or destruction.
 */
#include "platform/ui/MessageForm.h"

namespace platform::ui {

MessageForm::MessageForm() : handle_(registerWindow(this)) {}

MessageForm::~MessageForm() { releaseHandle(); }

void MessageForm::onMessage(std::uint32_t msg, Handler handler) {
  if (handler) {
    handlers_[msg] = std::move(handler);
  } else {
    handlers_.erase(msg);
  }
}

void MessageForm::removeMessage(std::uint32_t msg) { handlers_.erase(msg); }

void MessageForm::releaseHandle() {
  // A zero handle means already released, so the destructor can follow an explicit releaseHandle()
  // without unregistering twice.
  if (handle_ == 0) return;
  unregisterWindow(handle_);
  handle_ = 0;
}

bool MessageForm::handleMessage(std::uint32_t msg, WParam wParam, LParam lParam, std::intptr_t& result) {
  auto it = handlers_.find(msg);
  if (it == handlers_.end()) return false;
  // A handler may replace or remove itself; run a copy.
  Handler h = it->second;
  result = h(wParam, lParam);
  return true;
}

}  // namespace platform::ui
