// A stub plug-in for the host's tests: records every DllModuleDeal call and
// sends through the host's routine on request. Built twice: "stubplug.so"
// with all four entry points, "stubplug_noentry.so" without DllModuleDeal.
#define PLUGIN_ABI_EXPORTS
#include <pthread.h>

#include <cstring>
#include <mutex>
#include <string>

#include "plugins/abi/PluginAbi.h"

namespace {
std::mutex gMutex;
std::string gLog;
TSendCallProc gRoutine = nullptr;
void* gContext = nullptr;
pthread_t gLoadThread{};
bool gLoaded = false;

void Append(const std::string& text) {
  std::lock_guard lock(gMutex);
  gLog += text;
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* StubLog() {
  static std::string copy;
  std::lock_guard lock(gMutex);
  copy = gLog;
  return copy.c_str();
}

// Sends through the host's routine, bracketed by "[" and "]" in the log so a
// test sees whether an answer arrived inside the send.
__attribute__((visibility("default"))) void StubSend(const void* data, int32_t len, int32_t code,
                                                     int32_t flag) {
  Append("[");
  if (gRoutine) gRoutine(gContext, data, len, code, flag);
  Append("]");
}

int32_t RegSendCall(TSendCallProc Routine, void* Context) {
  gRoutine = Routine;
  gContext = Context;
  Append("reg;");
  return 1;
}

void* LoadDLLModule(void* Parent, const char* ModuleName, void* Session,
                    const TPluginHostContext* HostContext) {
  if (!ModuleName || std::strcmp(ModuleName, "StubModule") != 0 || gLoaded) return nullptr;
  gLoaded = true;
  gLoadThread = pthread_self();
  Append("load;");
  return Parent;
}

int32_t UnLoadDLLModule(void) {
  gLoaded = false;
  Append("unload;");
  return 0;
}

#ifndef STUB_WITHOUT_DEAL
int32_t DllModuleDeal(const void* Data, int32_t Len, int32_t Code, int32_t ErrorNo) {
  std::string entry = std::to_string(Code) + ":" + std::to_string(ErrorNo) + ":";
  if (Data && Len > 0) entry.append(static_cast<const char*>(Data), static_cast<std::size_t>(Len));
  if (!pthread_equal(pthread_self(), gLoadThread)) entry += "@other";
  Append(entry + ";");
  return 1;
}
#endif
}
