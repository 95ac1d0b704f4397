/*
 * Maps window handles to receivers and routes messages to them through the dispatcher. Posting
 * queues a delivery, while sending hands back the handler's result. Both test the handle first,
 * and deliver looks it up again because the window may be unregistered in between.
 */
#include "platform/core/WindowMessages.h"

#include <mutex>
#include <unordered_map>

#include "platform/core/Dispatcher.h"

namespace platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<WindowHandle, MessageReceiver*> windows;
  WindowHandle next = 0x100;
};

Registry& registry() {
  static Registry r;
  return r;
}

MessageReceiver* lookup(WindowHandle h) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The lock ends with this function, so a handler can register or unregister windows without
  // blocking on the mutex.
  auto it = r.windows.find(h);
  return it == r.windows.end() ? nullptr : it->second;
}

std::intptr_t deliver(WindowHandle h, std::uint32_t msg, WParam w, LParam l) {
  std::intptr_t result = 0;
  if (MessageReceiver* rcv = lookup(h)) {
    if (!rcv->handleMessage(msg, w, l, result)) result = 0;
  }
  return result;
}

}  // namespace

WindowHandle registerWindow(MessageReceiver* receiver) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  WindowHandle h;
  do {
    h = r.next++;
    // After wrapping to 0 the counter restarts at 0x100; the loop passes over handles still in
    // use.
    if (r.next == 0) r.next = 0x100;
  } while (r.windows.count(h) != 0);
  r.windows[h] = receiver;
  return h;
}

void unregisterWindow(WindowHandle handle) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.windows.erase(handle);
}

bool isWindow(WindowHandle handle) { return lookup(handle) != nullptr; }

bool postMessage(WindowHandle handle, std::uint32_t msg, WParam wParam, LParam lParam) {
  if (!isWindow(handle)) return false;
  dispatcher().post([=] { deliver(handle, msg, wParam, lParam); });
  return true;
}

std::intptr_t sendMessage(WindowHandle handle, std::uint32_t msg, WParam wParam, LParam lParam) {
  if (!isWindow(handle)) return 0;
  std::intptr_t result = 0;
  // Captures by reference need the delivery to finish before this function returns.
  dispatcher().invoke([&] { result = deliver(handle, msg, wParam, lParam); });
  return result;
}

}  // namespace platform
