// A stub plug-in with a window of its own class, for the host's tests of
// what a plug-in leaves behind when it is unloaded. The module name chooses
// how it lets go of its window:
//   "LaterModule"  frees it at the next turn of the event loop (deleteLater);
//   "QueuedModule" frees it at once and queues a call of its own code on the
//                  application object;
//   "KeptModule"   keeps it, hidden and without a parent (a plug-in that
//                  frees it after a dialog of its own has closed);
//   any other      frees it at once.
// While it builds its window, "ResizingModule" widens the panel it is given
// (before the window exists and once more as it shows), and "HotKeyModule"
// sends the host a page key (the host may act on it with
// anything, an unloading among them). A command that reaches it before its
// window exists it tells as "early"; a resize command sizes its window to
// its panel.
// What its code does after the unloading it tells the host through the send
// routine, as a status text ("gone", "queued").
#define PLUGIN_ABI_EXPORTS
#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <cstring>
#include <string>

#include "plugins/abi/PluginAbi.h"

namespace {

TSendCallProc gRoutine = nullptr;
void* gContext = nullptr;
std::string gModule;

void Tell(const char* text) {
  if (gRoutine) gRoutine(gContext, text, static_cast<int32_t>(std::strlen(text)), PLUGIN_CMD_INFO_TEXT, 0);
}

class TStubWindow : public QWidget {
 public:
  explicit TStubWindow(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("StubWindow")); }
  ~TStubWindow() override { Tell("gone"); }
};

TStubWindow* gWindow = nullptr;

}  // namespace

extern "C" {

int32_t RegSendCall(TSendCallProc Routine, void* Context) {
  gRoutine = Routine;
  gContext = Context;
  return 1;
}

void* LoadDLLModule(void* Parent, const char* ModuleName, void*, const TPluginHostContext*) {
  if (!ModuleName || gWindow) return nullptr;
  gModule = ModuleName;
  auto* parent = static_cast<QWidget*>(Parent);
  if (gModule == "ResizingModule") parent->resize(parent->width() + 10, parent->height());
  if (gModule == "HotKeyModule" && gRoutine) gRoutine(gContext, "F3", 2, PLUGIN_CMD_HOTKEY, 0);
  gWindow = new TStubWindow(parent);
  gWindow->setGeometry(0, 0, parent->width(), parent->height());
  gWindow->show();
  // Showing the window grew the panel once more.
  if (gModule == "ResizingModule") parent->resize(parent->width(), parent->height() + 10);
  return gWindow;
}

int32_t UnLoadDLLModule(void) {
  TStubWindow* window = gWindow;
  gWindow = nullptr;
  if (!window) return 0;
  window->hide();
  window->setParent(nullptr);
  if (gModule == "LaterModule") {
    window->deleteLater();
  } else if (gModule == "QueuedModule") {
    delete window;
    QMetaObject::invokeMethod(
        qApp, [] { Tell("queued"); }, Qt::QueuedConnection);
  } else if (gModule != "KeptModule") {
    delete window;
  }
  return 0;
}

int32_t DllModuleDeal(const void*, int32_t, int32_t Code, int32_t) {
  if (!gWindow) {
    Tell("early");
  } else if (Code == PLUGIN_CMD_RESIZE && gWindow->parentWidget()) {
    gWindow->resize(gWindow->parentWidget()->size());
  }
  return 1;
}

}  // extern "C"
