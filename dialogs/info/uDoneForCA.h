#pragma once
// TRCDoneForCA: the certificate check before a bank transfer. It loads the
// certificate library for one check, with no window and no label, reads the
// certificate type chosen last (ZiZizuv.ini [Param] EKEYIndex of the account
// folder) and verifies account, client name and PIN.

#include <filesystem>
#include <string>

namespace fxdesk {

class TRCDoneForCA {
 public:
  // libraryFolder: where certlink.so lies (the program folder when empty).
  explicit TRCDoneForCA(std::filesystem::path libraryFolder = {});
  ~TRCDoneForCA();

  std::string FundAccount;
  std::string ClientName;
  // The PIN as the operator block keeps it: scrambled. Unscrambled only into
  // the library's buffer.
  std::string ScrambledPin;
  std::filesystem::path AccountFolder;  // ZiZizuv.ini's folder

  bool CheckCertificate();
  // The library's reason of the last refusal (not shown by the transfer).
  const std::string& LastMessage() const { return message_; }

 private:
  std::filesystem::path libraryFolder_;
  std::string message_;
};

// The check before a transfer in one call: the library of libraryFolder, the
// account (the session's when the operator block has none), the client name
// and the PIN as kept, scrambled; the type index from accountFolder.
bool CheckTransferCertificate(const std::filesystem::path& libraryFolder, std::string fundAccount,
                              std::string clientName, const std::string& scrambledPin,
                              const std::filesystem::path& accountFolder);

// [Param] EKEYIndex of the account folder's ZiZizuv.ini (default 0).
int ReadCATypeIndex(const std::filesystem::path& accountFolder);
bool WriteCATypeIndex(const std::filesystem::path& accountFolder, int index);

}  // namespace fxdesk
