/*
 * Loads the certificate library at run time and calls it through the function table its entry
 * point returns. Load must succeed before CATypes or Verify do anything; without an instance they
 * return an empty list or false. Text crosses the border in fixed, zero-terminated GBK buffers and
 * is converted back to UTF-8 on return. The destructor releases the instance first and the library
 * after it.
 */
#include "dialogs/info/uCertlinkLibrary.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

namespace fxdesk {

namespace {

// Zeroes the whole array and offers writeFixed one byte less, so the last byte stays as
// terminator.
template <std::size_t N>
void fill(char (&buffer)[N], std::string_view utf8) {
  std::memset(buffer, 0, N);
  platform::writeFixed(buffer, N - 1, utf8);
}

// Writing through a volatile pointer keeps the compiler from dropping the stores to a buffer that
// is not read again.
template <std::size_t N>
void wipe(char (&buffer)[N]) {
  auto* p = reinterpret_cast<volatile char*>(buffer);
  for (std::size_t i = 0; i < N; ++i) p[i] = 0;
}

}  // namespace

// The path is made absolute here, so a later change of the working directory does not alter which
// file Load opens.
TCertlinkLibrary::TCertlinkLibrary(std::filesystem::path folder)
    : path_(std::filesystem::absolute((folder.empty() ? platform::programFolder() : folder) /
                                      kCertlinkFileName)) {}

TCertlinkLibrary::~TCertlinkLibrary() {
  // Destroy is code inside the library, so it has to run before dlclose unmaps it.
  if (instance_ && class_) class_->Destroy(instance_);
  if (handle_) ::dlclose(handle_);
}

TCertlinkLibrary::TLoadResult TCertlinkLibrary::Load(void* owner, TCertlinkNotify notify, void* statusControl,
                                                     TCertlinkProgress progress) {
  // A path with a slash: dlopen takes that file and searches nowhere.
  handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return TLoadResult::NotLoaded;
  auto reg = reinterpret_cast<TRegCAInterface>(::dlsym(handle_, kCertlinkEntryName));
  if (!reg) return TLoadResult::NoEntry;
  class_ = reg();
  // The table states its own size; a shorter one would lack entries that are called later, while a
  // longer one is accepted. The handle stays open after this failure until the destructor closes
  // it.
  if (!class_ || class_->size < sizeof(TCertlinkMaintClass)) return TLoadResult::NoEntry;
  instance_ = class_->Create(owner, notify, statusControl, progress);
  return instance_ ? TLoadResult::Ok : TLoadResult::NoInstance;
}

std::vector<std::string> TCertlinkLibrary::CATypes() const {
  std::vector<std::string> names;
  if (!instance_) return names;
  char buffer[1025] = {};
  std::int32_t count = 0;
  class_->GetCATypes(instance_, buffer, 1024, &count);
  const std::string text =
      platform::trimBlanks(platform::gbkToUtf8(platform::readFixedGbk(buffer, sizeof buffer)));
  std::size_t from = 0;
  // Both the count and the separators limit the list: "A;B" gives A and B with a count of 3, but
  // only A with a count of 1.
  for (std::int32_t i = 0; i < count; ++i) {
    const std::size_t at = text.find(';', from);
    names.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return names;
}

bool TCertlinkLibrary::Verify(std::uint16_t caIndex, std::string_view account, std::string_view clientName,
                              std::string_view pin, std::string& message) {
  message.clear();
  if (!instance_) return false;
  char accountBuf[101];
  char nameBuf[101];
  char pinBuf[21];
  char msgBuf[1024] = {};
  fill(accountBuf, account);
  fill(nameBuf, clientName);
  fill(pinBuf, pin);
  const std::int32_t result =
      class_->Verify(instance_, caIndex, accountBuf, 100, nameBuf, 100, pinBuf, 20, msgBuf, 1023);
  // The plain PIN is cleared straight after the call, before the message conversion and whatever
  // the result was.
  wipe(pinBuf);
  message = platform::gbkToUtf8(platform::readFixedGbk(msgBuf, sizeof msgBuf));
  return result != 0;
}

}  // namespace fxdesk
