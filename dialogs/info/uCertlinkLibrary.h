#pragma once
// The certificate library as its callers load it: by its full path from the
// program folder, for one dialog or one check, unloaded on destruction with
// the instance destroyed first.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "certlink/uICertlink.h"

namespace fxdesk {

class TCertlinkLibrary {
 public:
  enum class TLoadResult : std::uint8_t { Ok, NotLoaded, NoEntry, NoInstance };

  // folder: where certlink.so lies (the program folder unless a test says).
  explicit TCertlinkLibrary(std::filesystem::path folder = {});
  ~TCertlinkLibrary();
  TCertlinkLibrary(const TCertlinkLibrary&) = delete;
  TCertlinkLibrary& operator=(const TCertlinkLibrary&) = delete;

  TLoadResult Load(void* owner, TCertlinkNotify notify, void* statusControl, TCertlinkProgress progress);
  bool Loaded() const { return instance_ != nullptr; }

  // The type names (UTF-8), in order.
  std::vector<std::string> CATypes() const;
  // 1 good, 0 refused (message: the library's reason, UTF-8, maybe empty).
  // Texts are UTF-8 here and GBK in the fixed buffers the library reads.
  bool Verify(std::uint16_t caIndex, std::string_view account, std::string_view clientName,
              std::string_view pin, std::string& message);

 private:
  std::filesystem::path path_;
  void* handle_ = nullptr;
  const TCertlinkMaintClass* class_ = nullptr;
  TICertlinkMaint* instance_ = nullptr;
};

}  // namespace fxdesk
