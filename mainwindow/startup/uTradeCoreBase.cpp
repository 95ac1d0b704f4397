/*
 * Helpers for start-up and shutdown: making a needed folder, turning a caught exception into text,
 * and waiting for a link on the main thread while its messages are served.
 */
#include "mainwindow/startup/uTradeCoreBase.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "platform/core/Dispatcher.h"

namespace fxdesk {

EFolderNotWritable::EFolderNotWritable(const std::filesystem::path& folder)
    : std::runtime_error("文件夹无法创建或写入，程序无法启动：" + folder.string()) {}

void MakeProgramFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The outcome decides, not ec: a folder that already exists passes.
  if (!std::filesystem::is_directory(folder)) throw EFolderNotWritable(folder);
}

std::string ExceptionText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "?";
  }
}

bool WaitForLink(const std::function<bool()>& up, int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    platform::dispatcher().processPending();
    // Tested before the deadline, so even a waitMs of 0 gets one look.
    if (up()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace fxdesk
