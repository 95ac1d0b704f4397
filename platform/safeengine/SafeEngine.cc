// The engine as the certificate library loads it: a module with C entries
// that return 0 for success or an engine result code. One session at a time;
// the settings file "SafeEngine.ini" lies beside the module.

#include <dlfcn.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/safeengine/UsbKeyEngine.h"

using platform::safeengine::UsbKeyEngine;

namespace {

std::mutex g_mutex;
std::unique_ptr<UsbKeyEngine> g_engine;

std::filesystem::path moduleFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::absolute(info.dli_fname).parent_path();
}

}  // namespace

#define SE_EXPORT extern "C" __attribute__((visibility("default")))

SE_EXPORT std::uint32_t SE_InitialSession(int deviceKind, const char* deviceName, const char* pin, int, int,
                                          const char*, const char*) {
  std::lock_guard lock(g_mutex);
  g_engine = std::make_unique<UsbKeyEngine>(
      platform::safeengine::LoadEngineConfig(moduleFolder() / platform::safeengine::kConfigFileName));
  return g_engine->OpenSession(pin ? pin : "");
}

SE_EXPORT std::uint32_t SE_GetSelfCertificate(int, const char*, const char*, unsigned char* buffer,
                                              std::uint16_t* length) {
  std::lock_guard lock(g_mutex);
  if (!g_engine) return platform::safeengine::kReadCertError;
  return g_engine->SelfCertificate(buffer, length);
}

SE_EXPORT std::uint32_t SE_GetCertValidDate(const unsigned char* cert, std::uint16_t length,
                                            std::int32_t* days) {
  return UsbKeyEngine::ValidDays(cert, length, days, std::time(nullptr));
}

SE_EXPORT std::uint32_t SE_GetCertDetail(const unsigned char* cert, std::uint16_t length, int item,
                                         char* detail, std::uint16_t* detailLength) {
  return UsbKeyEngine::Detail(cert, length, item, detail, detailLength);
}

SE_EXPORT std::uint32_t SE_SetConfiguration(int value) {
  std::lock_guard lock(g_mutex);
  if (!g_engine) return platform::safeengine::kInitError;
  return g_engine->SetConfiguration(value);
}

SE_EXPORT std::uint32_t SE_VerifyCertificate(const unsigned char* cert, std::uint16_t length) {
  std::lock_guard lock(g_mutex);
  if (!g_engine) return platform::safeengine::kInitError;
  return g_engine->VerifyCertificate(cert, length);
}

// 1 when SE_VerifyCertificate checks revocation, 0 when no revocation list
// is configured (or no session is open).
SE_EXPORT std::uint32_t SE_ChecksRevocation() {
  std::lock_guard lock(g_mutex);
  return g_engine && g_engine->ChecksRevocation() ? 1 : 0;
}

SE_EXPORT std::uint32_t SE_ClearSession() {
  std::lock_guard lock(g_mutex);
  g_engine.reset();
  return 0;
}
