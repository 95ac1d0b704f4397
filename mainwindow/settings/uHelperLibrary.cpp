/*
 * Turns a helper's name into the path of a shared object and runs that library's one entry for a
 * window. Loading, looking up the entry and calling it follow in that order; the first step to
 * fail shows its box and gives its own code, so the result tells how far the run came.
 */
#include "mainwindow/settings/uHelperLibrary.h"

#include <dlfcn.h>

#include <type_traits>

#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/HelperWindow.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

// dlsym gives an untyped address, so the compiler can check the entry's signature only here.
static_assert(std::is_same_v<THelperEntry, platform::ui::HelperEntry>);

std::filesystem::path HelperLibraryPath(const std::filesystem::path& programFolder, std::string_view name) {
  std::string stem(name);
  if (stem.size() > 4 && platform::equalsNoCase(std::string_view(stem).substr(stem.size() - 4), ".dll"))
    stem.resize(stem.size() - 4);
  return programFolder / ("lib" + stem + ".so");
}

int RunHelperLibrary(QWidget& owner, platform::WindowHandle handle, const std::filesystem::path& library,
                     const std::string& argument) {
  auto fail = [&owner](const char* text, int code) {
    platform::ui::messageBox(&owner, text, kHelperErrorCaption, platform::ui::MsgIcon::Error);
    return code;
  };
  // Only a file named by its full path is loaded: never one the loader
  // would look for along its search path.
  if (!library.is_absolute()) return fail(kHelperLoadFailed, 1);
  void* module = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return fail(kHelperLoadFailed, 1);
  // Closes the library on each way out after a successful load; no pointer into it may be kept
  // beyond this call.
  struct Release {
    void* h;
    ~Release() { ::dlclose(h); }
  } release{module};
  auto entry = reinterpret_cast<THelperEntry>(::dlsym(module, platform::ui::kHelperEntryName));
  if (entry == nullptr) return fail(kHelperEntryMissing, 2);
  // An exception from the conversion to GBK also ends as code 3, before the entry ran.
  try {
    const std::string gbk = platform::utf8ToGbk(argument);
    // The helper finds its owner window by this mark.
    platform::ui::markWindowHandle(owner, handle);
    entry(static_cast<std::uint32_t>(handle), gbk.c_str(), kFixedTagValue);
  } catch (...) {
    return fail(kHelperCallFailed, 3);
  }
  return 0;
}

}  // namespace fxdesk
