#include "mainwindow/settings/uSettingsFile.h"

#include "platform/core/FileIo.h"

namespace fxdesk {

std::string SettingsFileReadError(const std::filesystem::path& file) {
  std::string bytes;
  return platform::readFileBytes(file, bytes) == platform::FileReadStatus::Failed
             ? SettingsReadErrorText(file)
             : std::string();
}

std::string SettingsReadErrorText(const std::filesystem::path& file) {
  return "设置文件无法读取，已按默认值处理：" + file.string();
}

std::string SettingsWriteErrorText(const std::filesystem::path& file) {
  return "设置文件无法写入，原内容未改动：" + file.string();
}

}  // namespace fxdesk
