// The four entry points of the orderplug library.
#define PLUGIN_ABI_EXPORTS
#include <dlfcn.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <mutex>

#include "plugins/abi/PluginAbi.h"
#include "plugins/entry/ufrmOrderPlug.h"

namespace {

// The host's send routine, registered before LoadDLLModule.
TSendCallProc gSend = nullptr;
void* gSendContext = nullptr;
// Becomes null by itself if the parent panel deletes the form first, so a later unload does not
// delete it twice.
QPointer<orderplug::TfrmOrderPlug> frmOrderPlug;

// The folder this library was loaded from: the host's program folder.
std::filesystem::path LibraryFolder() {
  Dl_info info{};
  // The address of a function in this library makes dladdr report the library's own path, not the
  // executable's.
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname) return {};
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::weakly_canonical(info.dli_fname, ec);
  return (ec ? std::filesystem::path(info.dli_fname) : path).parent_path();
}

}  // namespace

extern "C" {

int32_t RegSendCall(TSendCallProc Routine, void* Context) {
  gSend = Routine;
  gSendContext = Context;
  return 1;
}

void* LoadDLLModule(void* Parent, const char* ModuleName, void* Session,
                    const TPluginHostContext* HostContext) {
  try {
    // The name must match exactly, and a second load is refused while the first form exists.
    if (!ModuleName || std::string_view(ModuleName) != PLUGIN_MODULE_ORDERPLUG || frmOrderPlug || !Parent ||
        !qApp)
      return nullptr;
    auto* parent = static_cast<QWidget*>(Parent);
    // Captures nothing and reads the globals at each send, so a routine registered later also
    // serves an existing form.
    auto send = [](const void* data, std::int32_t length, std::int32_t code, std::int32_t flag) {
      if (gSend) gSend(gSendContext, data, length, code, flag);
    };
    auto* form = new orderplug::TfrmOrderPlug(
        parent, send, static_cast<const fxdesk::TSessionRecord*>(Session), HostContext, LibraryFolder());
    // Set before InitPlugin, so that a synchronous answer delivered inside a send already finds
    // the form, and so that the handler below can delete it if a later step throws. If the
    // constructor itself throws, this is still null and the delete does nothing.
    frmOrderPlug = form;
    form->InitPlugin();
    form->setGeometry(0, 0, parent->width(), parent->height());
    form->raise();
    form->show();
    return form;
  } catch (...) {
    // A form that could not be built leaves nothing behind.
    delete frmOrderPlug.data();
    frmOrderPlug = nullptr;
    return nullptr;
  }
}

int32_t UnLoadDLLModule(void) {
  try {
    if (orderplug::TfrmOrderPlug* form = frmOrderPlug.data()) {
      form->ShutdownPlugin();
      // Cleared before the delete, so a call to DllModuleDeal from within the form's destruction
      // finds no form.
      frmOrderPlug = nullptr;
      delete form;
    }
  } catch (...) {
  }
  return 0;
}

int32_t DllModuleDeal(const void* Data, int32_t Len, int32_t Code, int32_t ErrorNo) {
  try {
    // Without a form the data is dropped, and the result is still 1.
    if (orderplug::TfrmOrderPlug* form = frmOrderPlug.data()) form->Deal(Data, Len, Code, ErrorNo);
  } catch (...) {
  }
  return 1;
}

}  // extern "C"
