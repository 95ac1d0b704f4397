/*
 * Derives the password through a directly bound function, or else by loading the library, calling
 * its entry and unloading it again, so no library handle outlives a call.
 */
#include "platform/cfmmc/CfmmcEncrypt.h"

#include <dlfcn.h>

#include <utility>

#include "platform/core/Paths.h"

namespace platform::cfmmc {

CfmmcLibrary::CfmmcLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

CfmmcLibrary::CfmmcLibrary(CfmmcEncryptFn entry) : entry_(entry) {}

std::filesystem::path CfmmcLibrary::LibraryPath() const {
  if (entry_) return {};
  auto folder = folder_.empty() ? programFolder() : folder_;
  // A relative folder is resolved against the current directory, so the path holds a slash
  // whichever folder was given.
  return std::filesystem::absolute(folder / kLibraryFileName);
}

std::optional<std::int32_t> CfmmcLibrary::Encrypt(std::int32_t keyNo, const char* key,
                                                  const char* fundAccount, const char* companyId,
                                                  char* output, std::int32_t capacity) const {
  if (entry_) return entry_(keyNo, key, fundAccount, companyId, output, capacity);
  const auto path = LibraryPath();
  // A path with a slash: dlopen takes the file itself and searches nowhere.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  // Stays empty when the entry is not found, which keeps that case apart from an error code the
  // entry returned.
  std::optional<std::int32_t> result;
  if (auto* sym = ::dlsym(handle, kEntryName)) {
    auto fn = reinterpret_cast<CfmmcEncryptFn>(sym);
    result = fn(keyNo, key, fundAccount, companyId, output, capacity);
  }
  ::dlclose(handle);
  return result;
}

std::filesystem::path builtLibraryPath() { return FX_CFMMC_BUILT_LIBRARY; }

void secureZero(void* data, std::size_t length) noexcept {
  // Writes through a volatile pointer must be carried out even if nobody reads the buffer again.
  auto* p = static_cast<volatile unsigned char*>(data);
  while (length--) *p++ = 0;
}

}  // namespace platform::cfmmc
