#pragma once
// Window messages for forms. A form derives from MessageForm beside its Qt
// base class: the form is registered as a message receiver while it exists,
// handle() is the 32-bit handle that records and worker threads carry, and
// the form declares its handlers by message id:
//
//   class TfrmFoo : public QDialog, public platform::ui::MessageForm {
//     TfrmFoo() { onMessage(WM_FOO, [this](WParam w, LParam l) { return onFoo(w, l); }); }
//   };
//
// Messages arrive on the main thread through the installed dispatcher.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/core/WindowMessages.h"

namespace platform::ui {

class MessageForm : public MessageReceiver {
 public:
  using Handler = std::function<std::intptr_t(WParam, LParam)>;

  // Registers the form; main thread only.
  MessageForm();
  // Unregisters; a message still queued for the form is dropped.
  ~MessageForm() override;
  MessageForm(const MessageForm&) = delete;
  MessageForm& operator=(const MessageForm&) = delete;

  // 0 once releaseHandle() was called.
  WindowHandle handle() const { return handle_; }

  // Sets (or replaces) the handler of one message id. Its return value is what
  // sendMessage returns.
  void onMessage(std::uint32_t msg, Handler handler);
  void removeMessage(std::uint32_t msg);

  // Unregisters before destruction. A form whose destructor tears down state
  // its handlers use calls this first.
  void releaseHandle();

  bool handleMessage(std::uint32_t msg, WParam wParam, LParam lParam, std::intptr_t& result) override;

 private:
  WindowHandle handle_ = 0;
  std::unordered_map<std::uint32_t, Handler> handlers_;
};

}  // namespace platform::ui
