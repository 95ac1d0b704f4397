#pragma once
// A launcher for tests: records every start it is asked for and answers with
// a settable result.

#include <filesystem>
#include <string>
#include <vector>

#include "tradelink/session/uTokenSession.h"

namespace fxdesk::testing {

class FakeVipLauncher : public IVipLauncher {
 public:
  struct Start {
    std::filesystem::path program;
    std::filesystem::path workDir;
    std::vector<std::string> arguments;
    std::string input;  // what went to the standard input
  };
  std::vector<Start> starts;
  bool result = true;

  bool Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
              const std::vector<std::string>& arguments, const std::string& input) override {
    starts.push_back({program, workDir, arguments, input});
    return result;
  }
};

}  // namespace fxdesk::testing
