#pragma once
// TCertlinkMaint: the instance a caller of the certificate library creates.
// It keeps the owner and the status control and serves the one certificate
// type; each Verify runs one TRCDoneForSHECA over the engine module that lies
// beside the library.

#include <filesystem>
#include <string>
#include <vector>

#include "certlink/uICertlink.h"

struct TICertlinkMaint {
  virtual ~TICertlinkMaint() = default;
};

namespace certlink {

inline constexpr const char* kCATypeName = "上海CA[明华EKEY]";

class TCertlinkMaint final : public ::TICertlinkMaint {
 public:
  TCertlinkMaint(void* owner, TCertlinkNotify notify, void* statusControl, TCertlinkProgress progress,
                 std::filesystem::path engineModule);

  void GetCATypes(char* buffer, std::int32_t maxLen, std::int32_t* count) const;
  bool Verify(std::uint16_t caIndex, const char* account, std::int32_t accountCap, const char* clientName,
              std::int32_t clientNameCap, const char* pin, std::int32_t pinCap, char* msgBuf,
              std::int32_t msgMax);

 private:
  void* owner_;
  TCertlinkNotify notify_;
  void* statusControl_;
  TCertlinkProgress progress_;
  std::filesystem::path engineModule_;
  std::vector<std::string> caTypes_{kCATypeName};
};

// The class table over TCertlinkMaint for an engine module at the given path.
const TCertlinkMaintClass* CertlinkClass();
void SetEngineModuleFolder(const std::filesystem::path& folder);

}  // namespace certlink
