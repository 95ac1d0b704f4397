/*
 * Runs one certificate check from stored settings and a scrambled PIN. CheckCertificate loads the
 * library, reads the type index from the account folder, unscrambles the PIN for the single Verify
 * call and lets the library go on return. CheckTransferCertificate wraps this for callers that
 * want only the yes or no.
 */
#include "dialogs/info/uDoneForCA.h"

#include <utility>

#include "dialogs/info/uCertlinkLibrary.h"
#include "platform/core/IniFile.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

namespace {

void wipe(std::string& secret) {
  // clear() alone would leave the characters in the string's storage, so they are overwritten
  // first.
  auto* p = reinterpret_cast<volatile char*>(secret.data());
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

}  // namespace

int ReadCATypeIndex(const std::filesystem::path& accountFolder) {
  // Without a folder the file name would be relative to the working directory; the default index
  // is returned instead.
  if (accountFolder.empty()) return 0;
  return platform::IniFile(accountFolder / "ZiZizuv.ini").readInteger("Param", "EKEYIndex", 0);
}

bool WriteCATypeIndex(const std::filesystem::path& accountFolder, int index) {
  if (accountFolder.empty()) return false;
  return platform::IniFile(accountFolder / "ZiZizuv.ini").writeInteger("Param", "EKEYIndex", index);
}

TRCDoneForCA::TRCDoneForCA(std::filesystem::path libraryFolder) : libraryFolder_(std::move(libraryFolder)) {}

TRCDoneForCA::~TRCDoneForCA() { wipe(ScrambledPin); }

bool TRCDoneForCA::CheckCertificate() {
  message_.clear();
  TCertlinkLibrary library(libraryFolder_);
  if (library.Load(nullptr, nullptr, nullptr, nullptr) != TCertlinkLibrary::TLoadResult::Ok) return false;
  const int index = ReadCATypeIndex(AccountFolder);
  // The cast below would wrap values outside 16 bits: 65536 would select type 0. Here, as after a
  // failed load, the message stays empty.
  if (index < 0 || index > 0xFFFF) return false;
  std::string pin = DecryptText(ScrambledPin);
  const bool ok = library.Verify(static_cast<std::uint16_t>(index), FundAccount, ClientName, pin, message_);
  wipe(pin);
  return ok;
}

bool CheckTransferCertificate(const std::filesystem::path& libraryFolder, std::string fundAccount,
                              std::string clientName, const std::string& scrambledPin,
                              const std::filesystem::path& accountFolder) {
  TRCDoneForCA check(libraryFolder);
  check.FundAccount = std::move(fundAccount);
  check.ClientName = std::move(clientName);
  // This is a copy; the destructor of check wipes it and leaves the caller's string as it was.
  check.ScrambledPin = scrambledPin;
  check.AccountFolder = accountFolder;
  return check.CheckCertificate();
}

}  // namespace fxdesk
