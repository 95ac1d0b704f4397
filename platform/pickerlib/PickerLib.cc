// libpickerlib.so: the window that edits an account's quick contract codes
// or quick varieties, opened by the main window through its one C entry. The
// entry returns when the user has closed the window; the host then reads
// ZiZizuv.ini again.

#include <type_traits>

#include "platform/core/TextCodec.h"
#include "platform/pickerlib/QuickListDialog.h"
#include "platform/ui/HelperWindow.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/core/FixedConstants.h"

extern "C" __attribute__((visibility("default"))) void DllRegisterServer(platform::WindowHandle window,
                                                                         const char* argument,
                                                                         std::int32_t tag);

static_assert(std::is_same_v<decltype(&DllRegisterServer), platform::ui::HelperEntry>);

extern "C" void DllRegisterServer(platform::WindowHandle window, const char* argument, std::int32_t tag) {
  using namespace platform::pickerlib;
  // Only the host's call, on the thread of its windows, opens anything.
  if (!platform::ui::onGuiThread() || tag != kFixedTagValue) return;
  QWidget* owner = platform::ui::windowOfHandle(window);
  PickerRequest request;
  const std::string error =
      ParsePickerArgument(argument == nullptr ? "" : platform::gbkToUtf8(argument), request);
  if (!error.empty()) {
    platform::ui::messageBox(owner, error, "错误信息", platform::ui::MsgIcon::Error);
    return;
  }
  QuickListDialog dialog(request, owner);
  platform::ui::showModal(dialog);
}
