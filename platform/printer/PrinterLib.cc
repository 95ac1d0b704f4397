// libPrinter.so: prints the text file it is given, as it stands on disk,
// through the default printer; without one the pages go to a PDF file beside
// it (same name, ".pdf"), and the user is told where. Opened by the main
// window through its one C entry; returns when the job is handed over.

#include <filesystem>
#include <type_traits>

#include "platform/core/TextCodec.h"
#include "platform/printer/TextPrinter.h"
#include "platform/ui/HelperWindow.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/core/FixedConstants.h"

extern "C" __attribute__((visibility("default"))) void DllRegisterServer(platform::WindowHandle window,
                                                                         const char* argument,
                                                                         std::int32_t tag);

static_assert(std::is_same_v<decltype(&DllRegisterServer), platform::ui::HelperEntry>);

extern "C" void DllRegisterServer(platform::WindowHandle window, const char* argument, std::int32_t tag) {
  using platform::ui::MsgIcon;
  // Only the host's call, on the thread of its windows, prints anything.
  if (!platform::ui::onGuiThread() || tag != kFixedTagValue) return;
  QWidget* owner = platform::ui::windowOfHandle(window);
  const std::filesystem::path file(argument == nullptr ? "" : platform::gbkToUtf8(argument));
  if (!file.is_absolute()) {
    platform::ui::messageBox(owner, "没有可打印的文件：" + file.string(), "错误信息", MsgIcon::Error);
    return;
  }
  std::filesystem::path pdf = file;
  pdf.replace_extension(".pdf");
  const auto result = platform::printer::PrintTextFile(file, pdf);
  if (!result.ok)
    platform::ui::messageBox(owner, result.error, "错误信息", MsgIcon::Error);
  else if (result.toPdf)
    platform::ui::messageBox(owner, "未配置打印机，已输出为 PDF 文件：" + result.pdfFile.string(), "打印",
                             MsgIcon::Information);
}
