#pragma once
// The certificate library's interface as its callers see it: one C entry,
// RegCAInterface, returns the class table of TCertlinkMaint. A caller loads
// the library by its full path, binds the entry, creates an instance with its
// owner (a context and a callback that receives the library's two window
// messages) and a status control (a context and a callback that shows
// progress texts), lists the certificate types and verifies.
//
// Texts crossing this boundary are GBK, NUL-terminated.

#include <cstdint>

extern "C" {

// Posted when the key reports a wrong PIN (wParam 2009, lParam 1).
inline constexpr std::uint32_t WM_CERT_PASSWORD_ERROR = 0xB6C;
// Sent, and waited for, when the certificate expires within 30 days
// (wParam 2010, lParam the days left).
inline constexpr std::uint32_t WM_CERT_EXPIRY = 0xB6D;
inline constexpr std::intptr_t kCertPasswordErrorTag = 2009;
inline constexpr std::intptr_t kCertExpiryTag = 2010;

// What callers hold of an instance: an opaque handle of the abstract class.
struct TICertlinkMaint;

// posted: 1 when the owner should handle the message after Verify returns,
// 0 when the library waits for it (the call returns after the owner handled it).
typedef void (*TCertlinkNotify)(void* owner, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                                int posted);
typedef void (*TCertlinkProgress)(void* statusControl, const char* gbkText);

struct TCertlinkMaintClass {
  std::uint32_t size;  // sizeof(TCertlinkMaintClass)
  // Either pair may be null: the transfer check passes no window and no label.
  TICertlinkMaint* (*Create)(void* owner, TCertlinkNotify notify, void* statusControl,
                             TCertlinkProgress progress);
  void (*Destroy)(TICertlinkMaint* self);
  // Every type name followed by ";" (at most maxLen bytes and a NUL); count
  // receives the number of names.
  void (*GetCATypes)(TICertlinkMaint* self, char* buffer, std::int32_t maxLen, std::int32_t* count);
  // 1 when every check passed, 0 when refused (a reason may be written into
  // msgBuf, at most msgMax bytes and a NUL). Only type index 0 is served. Each
  // array is read up to its NUL, at most its capacity.
  std::int32_t (*Verify)(TICertlinkMaint* self, std::uint16_t caIndex, const char* account,
                         std::int32_t accountCap, const char* clientName, std::int32_t clientNameCap,
                         const char* pin, std::int32_t pinCap, char* msgBuf, std::int32_t msgMax);
};

typedef const TCertlinkMaintClass* (*TRegCAInterface)();

}  // extern "C"

inline constexpr const char* kCertlinkEntryName = "RegCAInterface";
inline constexpr const char* kCertlinkFileName = "certlink.so";
inline constexpr const char* kSafeEngineFileName = "SafeEngine.so";
