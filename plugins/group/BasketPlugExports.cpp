// The four entry points of basketplug. Nothing leaves them as an exception.
//
// DllModuleDeal runs on the host's main thread (commands, synchronous
// replies nested inside the plug-in's own send) and on the host's receive
// thread (asynchronous answers, reports, quotes). Calls from other threads
// only copy their data into a queue, under a lock that UnLoadDLLModule takes
// before it tears the window down; after that nothing of the plug-in runs.

#include <dlfcn.h>

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "platform/core/Dispatcher.h"
#include "platform/ui/QtDispatcher.h"
#include "plugins/group/uPluginInterface.h"
#include "plugins/group/uPreParePack.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace {

using basketplug::TfrmCombinEntrust;

basketplug::THostLink g_link;
TfrmCombinEntrust* g_window = nullptr;  // main thread
std::unique_ptr<platform::ui::ScopedQtDispatcher> g_dispatcher;
// Guards g_accepting and the queue pushes made from other threads.
std::mutex g_queueMutex;
TfrmCombinEntrust* g_accepting = nullptr;

bool onMainThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Replies handled inside the send that asked for them: their senders go on
// from what the reply left (the bill confirmation moves its batch on to the
// next client).
bool isSyncNumber(std::int32_t code) {
  using namespace basketplug;
  static const std::set<std::int32_t> numbers = {
      FN_QUERY_AGENCY_GROUPS,   FN_ADD_AGENCY_CLIENT,  FN_MODIFY_AGENCY_CLIENT, FN_DELETE_AGENCY_CLIENT,
      FN_CHECK_AGENCY_PASSWORD, FN_OPEN_TOKEN_SESSION, FN_CHECK_CONTRACT,       FN_SEND_AGENCY_ENTRUST,
      FN_GET_DB_TOKEN,          FN_QRT_CONFIRM_BILL};
  return numbers.count(code) > 0;
}

// The host's program folder: the host loads the library from there, so it
// is the folder of this library (the running program's as a fallback).
std::filesystem::path programFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&programFolder), &info) != 0 && info.dli_fname) {
    std::error_code ec;
    auto file = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) return file.parent_path();
  }
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Keeps this library loaded whatever the host does: one more reference that
// is never given back.
void pinLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&pinLibrary), &info) != 0 && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

void freeWindow() {
  {
    std::lock_guard lock(g_queueMutex);
    g_accepting = nullptr;
  }
  TfrmCombinEntrust* window = g_window;
  g_window = nullptr;
  // A window released while its order detail window is open is freed once
  // the frames that opened that window have returned; those frames are this
  // library's code, which must stay mapped after the host unloads it.
  if (!TfrmCombinEntrust::Release(window)) pinLibrary();
  g_dispatcher.reset();
}

void queueFromOtherThread(const void* buf, std::int32_t len, std::int32_t code, std::int32_t errorNo) {
  std::lock_guard lock(g_queueMutex);
  if (!g_accepting) return;
  if (code == PLUGIN_CMD_MARKET_DATA) {
    g_accepting->QueuePrice(buf, len);
    return;
  }
  if (code < 0) return;  // host commands come from the main thread
  if (!g_accepting->QueueAnswer(buf, len, code, errorNo)) {
    // Told on the main thread: the lost item may be a fill report.
    TfrmCombinEntrust* window = g_accepting;
    platform::dispatcher().post([window, code] {
      if (g_window == window)
        window->ShowHostText(0, "应答" + std::to_string(code) + "未能排队处理，已丢失！");
    });
  }
}

}  // namespace

extern "C" {

PLUGIN_ABI_API int32_t RegSendCall(TSendCallProc Routine, void* Context) {
  g_link.routine = Routine;
  g_link.context = Context;
  return 1;
}

PLUGIN_ABI_API void* LoadDLLModule(void* Parent, const char* ModuleName, void* Session,
                                   const TPluginHostContext* HostContext) {
  try {
    if (!ModuleName || std::strcmp(ModuleName, basketplug::kGroupModuleName) != 0) return nullptr;
    if (g_window || !Session || !HostContext || !onMainThread()) return nullptr;
    g_dispatcher = std::make_unique<platform::ui::ScopedQtDispatcher>();
    auto* parent = static_cast<QWidget*>(Parent);
    g_window = new TfrmCombinEntrust(g_link, static_cast<fxdesk::TSessionRecord*>(Session), HostContext,
                                     programFolder(), parent);
    g_window->InitPlugin();
    {
      std::lock_guard lock(g_queueMutex);
      g_accepting = g_window;
    }
    if (parent) g_window->setGeometry(0, 0, parent->width(), parent->height());
    g_window->show();
    return g_window;
  } catch (...) {
    freeWindow();
    return nullptr;
  }
}

PLUGIN_ABI_API int32_t UnLoadDLLModule(void) {
  try {
    if (onMainThread()) freeWindow();
  } catch (...) {
  }
  return 0;
}

PLUGIN_ABI_API int32_t DllModuleDeal(const void* Data, int32_t Len, int32_t Code, int32_t ErrorNo) {
  try {
    if (Len < 0 || (Data == nullptr && Len != 0)) return 1;
    if (!onMainThread()) {
      if (Data) queueFromOtherThread(Data, Len, Code, ErrorNo);
      return 1;
    }
    TfrmCombinEntrust* w = g_window;
    if (!w) return 1;
    const char* text = static_cast<const char*>(Data);
    switch (Code) {
      case PLUGIN_CMD_RESIZE:
        w->ResizeToParent();
        return 1;
      case PLUGIN_CMD_REFRESH:
        w->RefreshActivePage();
        return 1;
      case PLUGIN_CMD_RELOAD_SETTINGS:
        w->ReloadSettings();
        return 1;
      case PLUGIN_CMD_HOTKEY:
        if (text) w->SwitchPageByHotKey(std::string_view(text, static_cast<std::size_t>(Len)));
        return 1;
      case PLUGIN_CMD_QUOTE_PICKED:
        if (text) w->ApplyQuoteText(std::string_view(text, static_cast<std::size_t>(Len)));
        return 1;
      case PLUGIN_CMD_MARKET_DATA:
        if (Data) w->QueuePrice(Data, Len);
        return 1;
      default:
        break;
    }
    if (isSyncNumber(Code)) {
      w->DealAnswer(Data, Len, Code, ErrorNo);
      return 1;
    }
    if (Data && !w->QueueAnswer(Data, Len, Code, ErrorNo)) {
      w->ShowHostText(0, "应答" + std::to_string(Code) + "未能排队处理，已丢失！");
    }
  } catch (...) {
  }
  return 1;
}

}  // extern "C"
