#pragma once
// Window messages without a GUI dependency: a window registers a receiver and
// gets a 32-bit handle that records and other threads can carry. Messages are
// delivered on the main thread through the dispatcher; a message to a window
// that has gone away by delivery time is dropped.

#include <cstdint>

namespace platform {

using WindowHandle = std::uint32_t;  // 0 = no window
using WParam = std::intptr_t;
using LParam = std::intptr_t;

// Base of user-defined message ids, as on the platform the ids come from.
inline constexpr std::uint32_t WM_USER = 0x0400;

class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  // Returns true when the message was handled; result is what sendMessage
  // returns to its caller.
  virtual bool handleMessage(std::uint32_t msg, WParam wParam, LParam lParam, std::intptr_t& result) = 0;
};

// Main thread only.
WindowHandle registerWindow(MessageReceiver* receiver);
void unregisterWindow(WindowHandle handle);
bool isWindow(WindowHandle handle);

// Any thread. postMessage returns false when no such window exists now.
bool postMessage(WindowHandle handle, std::uint32_t msg, WParam wParam, LParam lParam);
// Any thread: delivers on the main thread and waits. 0 when the window does
// not exist or does not handle the message.
std::intptr_t sendMessage(WindowHandle handle, std::uint32_t msg, WParam wParam, LParam lParam);

}  // namespace platform
