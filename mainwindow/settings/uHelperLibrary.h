#pragma once
// The helper libraries both main windows load by name from their program
// folder (the quick-list picker "pickerlib", the bill printer "Printer.dll"):
// loaded by full path, entered through "DllRegisterServer" with the owner
// window's handle, the argument (GBK) and the fixed tag value, and unloaded
// when the entry returns. Each failure is shown in a box titled "错误信息".

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/WindowMessages.h"

class QWidget;

namespace fxdesk {

// Texts of the helper-library call.
inline constexpr char kHelperErrorCaption[] = "错误信息";
inline constexpr char kHelperLoadFailed[] = "动态链接库调用失败！";
inline constexpr char kHelperEntryMissing[] = "GetProcAddress错误！";
inline constexpr char kHelperCallFailed[] = "窗体打开失败！";
// The entry every helper library exports: the main window's handle, the
// argument (GBK) and the fixed tag value.
using THelperEntry = void (*)(std::uint32_t window, const char* argument, std::int32_t tag);

// The file of a helper library in the program folder: "pickerlib" gives
// "libpickerlib.so", "Printer.dll" gives "libPrinter.so".
std::filesystem::path HelperLibraryPath(const std::filesystem::path& programFolder, std::string_view name);

// Runs the library's entry for owner (whose handle the helper finds it by).
// 0 when the entry ran; 1 not loaded, 2 no entry, 3 the call failed, each
// after its box.
int RunHelperLibrary(QWidget& owner, platform::WindowHandle handle, const std::filesystem::path& library,
                     const std::string& argument);

}  // namespace fxdesk
