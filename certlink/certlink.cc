// The library's one export. The engine module is looked for beside the
// library itself, by its full path.

#include <dlfcn.h>

#include <filesystem>

#include "certlink/uCertlink.h"

extern "C" __attribute__((visibility("default"))) const TCertlinkMaintClass* RegCAInterface() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&RegCAInterface), &info) != 0 && info.dli_fname)
    certlink::SetEngineModuleFolder(std::filesystem::absolute(info.dli_fname).parent_path());
  return certlink::CertlinkClass();
}
