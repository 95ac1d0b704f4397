#pragma once
// The call into a helper library: a window of its own in a shared library
// that the main window loads by full path, enters through one C entry and
// releases when the entry returns. Both sides share the one Qt of the
// process, so the helper finds its owner among the application's top-level
// windows: the host marks its window with its 32-bit handle as a property
// before the call.

#include <QApplication>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <cstdint>

#include "platform/core/WindowMessages.h"

namespace platform::ui {

inline constexpr char kHelperEntryName[] = "DllRegisterServer";
// The owner window's handle, the argument (GBK, NUL-terminated) and the
// fixed tag value.
using HelperEntry = void (*)(WindowHandle window, const char* argument, std::int32_t tag);

inline constexpr char kWindowHandleProperty[] = "fxWindowHandle";

inline void markWindowHandle(QWidget& window, WindowHandle handle) {
  window.setProperty(kWindowHandleProperty, QVariant::fromValue<uint>(handle));
}

// The top-level window marked with the handle; nullptr when none is.
inline QWidget* windowOfHandle(WindowHandle handle) {
  if (handle == 0) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const QVariant v = w->property(kWindowHandleProperty);
    if (v.isValid() && v.toUInt() == handle) return w;
  }
  return nullptr;
}

// True on the thread of a running QApplication: the only place a helper may
// open a window.
inline bool onGuiThread() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace platform::ui
