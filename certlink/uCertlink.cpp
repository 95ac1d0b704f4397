/*
 * Puts the plain function table that callers hold over the C++ class that does the work. Create
 * settles the engine path and makes an instance; the other table functions cast the handle back to
 * it. Verify turns the caller's fixed GBK arrays into UTF-8 parameters, runs them through a fresh
 * worker and copies a refusal reason back out. The engine folder is the one state shared between
 * instances and has to be set before Create reads it.
 */
#include "certlink/uCertlink.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "certlink/uSHECA.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

namespace certlink {

namespace {

std::filesystem::path g_engineFolder;

// The volatile pointer keeps the compiler from dropping the zeroing as dead stores ahead of
// clear().
void wipe(std::string& secret) {
  auto* p = reinterpret_cast<volatile char*>(secret.data());
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

// An array read up to its NUL, at most its capacity, trimmed; GBK to UTF-8.
std::string arrayText(const char* text, std::int32_t capacity) {
  if (!text || capacity <= 0) return {};
  const auto n = static_cast<std::size_t>(capacity);
  // The search stops at the capacity, so a full array needs no NUL: with capacity 6, "123456"
  // gives length 6 and "12" followed by a NUL gives 2.
  const char* end = static_cast<const char*>(std::memchr(text, '\0', n));
  const std::size_t length = end ? static_cast<std::size_t>(end - text) : n;
  return platform::trimBlanks(platform::gbkToUtf8(std::string_view(text, length)));
}

// The buffer must hold maxLen + 1 bytes, since the NUL is written behind the text.
void copyOut(const std::string& gbk, char* buffer, std::int32_t maxLen) {
  if (!buffer || maxLen < 0) return;
  const std::size_t n = platform::gbkCutLength(gbk, static_cast<std::size_t>(maxLen));
  std::memcpy(buffer, gbk.data(), n);
  buffer[n] = '\0';
}

TICertlinkMaint* Create(void* owner, TCertlinkNotify notify, void* statusControl,
                        TCertlinkProgress progress) {
  // Exceptions must not cross the C table, so a failed construction reaches the caller as null.
  try {
    const auto folder = g_engineFolder.empty() ? platform::programFolder() : g_engineFolder;
    return new TCertlinkMaint(owner, notify, statusControl, progress, folder / kSafeEngineFileName);
  } catch (...) {
    return nullptr;
  }
}

void Destroy(TICertlinkMaint* self) { delete self; }

// Unchecked cast: valid only for handles that came from Create.
TCertlinkMaint* Self(TICertlinkMaint* self) { return static_cast<TCertlinkMaint*>(self); }

void GetCATypes(TICertlinkMaint* self, char* buffer, std::int32_t maxLen, std::int32_t* count) {
  if (self) Self(self)->GetCATypes(buffer, maxLen, count);
}

std::int32_t Verify(TICertlinkMaint* self, std::uint16_t caIndex, const char* account,
                    std::int32_t accountCap, const char* clientName, std::int32_t clientNameCap,
                    const char* pin, std::int32_t pinCap, char* msgBuf, std::int32_t msgMax) {
  try {
    return self && Self(self)->Verify(caIndex, account, accountCap, clientName, clientNameCap, pin, pinCap,
                                      msgBuf, msgMax)
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

const TCertlinkMaintClass kClass{sizeof(TCertlinkMaintClass), &Create, &Destroy, &GetCATypes, &Verify};

}  // namespace

TCertlinkMaint::TCertlinkMaint(void* owner, TCertlinkNotify notify, void* statusControl,
                               TCertlinkProgress progress, std::filesystem::path engineModule)
    : owner_(owner),
      notify_(notify),
      statusControl_(statusControl),
      progress_(progress),
      engineModule_(std::move(engineModule)) {}

void TCertlinkMaint::GetCATypes(char* buffer, std::int32_t maxLen, std::int32_t* count) const {
  std::string text;
  // The single name takes 16 bytes in GBK, so with its ";" a caller needs maxLen 17 to get it
  // whole.
  for (const auto& name : caTypes_) text += name + ";";
  copyOut(platform::utf8ToGbk(text), buffer, maxLen);
  if (count) *count = static_cast<std::int32_t>(caTypes_.size());
}

bool TCertlinkMaint::Verify(std::uint16_t caIndex, const char* account, std::int32_t accountCap,
                            const char* clientName, std::int32_t clientNameCap, const char* pin,
                            std::int32_t pinCap, char* msgBuf, std::int32_t msgMax) {
  if (caIndex != 0) return false;
  // Declared before param and so destroyed after it; the worker's destructor must therefore not
  // touch the parameters.
  TRCDoneForSHECA worker(platform::programFolder(), NewEngineLibrary(engineModule_));
  TCAParam param;
  param.pin = arrayText(pin, pinCap);
  param.clientName = arrayText(clientName, clientNameCap);
  param.fundAccount = arrayText(account, accountCap);
  param.owner = owner_;
  param.notify = notify_;
  param.statusControl = statusControl_;
  param.progress = progress_;
  std::string message;
  const bool ok = worker.RunCertificateChecks(param, message);
  wipe(param.pin);
  // A wrong PIN is refused with an empty message, which leaves msgBuf as the caller had it.
  if (!ok && !message.empty()) copyOut(platform::utf8ToGbk(message), msgBuf, msgMax);
  return ok;
}

const TCertlinkMaintClass* CertlinkClass() { return &kClass; }

// Instances that already exist keep the path they were created with.
void SetEngineModuleFolder(const std::filesystem::path& folder) { g_engineFolder = folder; }

}  // namespace certlink
