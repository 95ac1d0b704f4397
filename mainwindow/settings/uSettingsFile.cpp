/*
 * Builds the error texts for settings files in one place, so that readers and writers report a
 * failure in the same words.
 */
#include "mainwindow/settings/uSettingsFile.h"

#include "platform/core/FileIo.h"
#include "platform/core/SettingsNotices.h"

namespace fxdesk {

std::string SettingsFileReadError(const std::filesystem::path& file) {
  // Only Failed yields a text; Missing gives the same empty string as Ok.
  return platform::fileReadStatus(file) == platform::FileReadStatus::Failed ? SettingsReadErrorText(file)
                                                                            : std::string();
}

std::string SettingsReadErrorText(const std::filesystem::path& file) {
  return "设置文件无法读取，已按默认值处理：" + file.string();
}

std::string SettingsWriteErrorText(const std::filesystem::path& file) {
  return platform::settingsWriteFailedText(file);
}

}  // namespace fxdesk
