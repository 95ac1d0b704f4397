#pragma once
// The margin-monitoring centre's log-in data encryption: a library of its own
// (CFMMCEncryptApi.so) that derives the password of the centre's bill site from
// the key the back end hands out. The client loads it for each call by its
// full path in the program folder, never by a bare name, so no library found
// on a search path can stand in for it, and releases it afterwards.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform::cfmmc {

// The library's entry: key number, key, fund account, company id (each a
// NUL-terminated text), the output buffer and its capacity in characters (the
// buffer holds one byte more for the NUL). 0 = success, the derived password
// in the output.
using CfmmcEncryptFn = std::int32_t (*)(std::int32_t keyNo, const char* key, const char* fundAccount,
                                        const char* companyId, char* output, std::int32_t capacity);

inline constexpr const char* kLibraryFileName = "CFMMCEncryptApi.so";
inline constexpr const char* kEntryName = "CFMMCEncrypt";

class CfmmcLibrary {
 public:
  // The library file in the folder; an empty folder means the program folder
  // at the time of each call.
  explicit CfmmcLibrary(std::filesystem::path folder = {});
  // An entry bound directly (tests, programs that link the algorithm).
  explicit CfmmcLibrary(CfmmcEncryptFn entry);

  // The entry's result; nullopt when the library cannot be loaded or lacks
  // the entry.
  std::optional<std::int32_t> Encrypt(std::int32_t keyNo, const char* key, const char* fundAccount,
                                      const char* companyId, char* output, std::int32_t capacity) const;

  // The full path a call loads from (empty for a directly bound entry).
  std::filesystem::path LibraryPath() const;

 private:
  std::filesystem::path folder_;
  CfmmcEncryptFn entry_ = nullptr;
};

// Where the build put the library (tests copy it into their program folder).
std::filesystem::path builtLibraryPath();

// Overwrites memory that held a secret; the compiler may not drop it.
void secureZero(void* data, std::size_t length) noexcept;

}  // namespace platform::cfmmc
