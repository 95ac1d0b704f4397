/*
 * Carries settings problems from the code that meets them to one process-wide sink. The report
 * helpers build the user's text, wrap it with its kind and file in a notice, and pass it to
 * reportSettingsNotice, which calls the sink on the same thread. The sink pointer is shared by all
 * threads and is read and replaced under one mutex.
 */
#include "platform/core/SettingsNotices.h"

#include <memory>
#include <mutex>

namespace platform {

namespace {

// Function-local statics are built at first use, so a report made during static initialisation of
// another source file still finds them ready.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

// Shared so that a sink replaced while it runs on another thread stays alive
// until that call returns.
std::shared_ptr<const SettingsNoticeSink>& currentSink() {
  static std::shared_ptr<const SettingsNoticeSink> sink;
  return sink;
}

}  // namespace

void setSettingsNoticeSink(SettingsNoticeSink sink) {
  // An empty function becomes a null pointer, so reporting needs a single test and does not call
  // an empty std::function, which would throw.
  auto next = sink ? std::make_shared<const SettingsNoticeSink>(std::move(sink)) : nullptr;
  std::lock_guard lock(sinkMutex());
  currentSink() = std::move(next);
}

void reportSettingsNotice(const SettingsNotice& notice) {
  std::shared_ptr<const SettingsNoticeSink> sink;
  {
    std::lock_guard lock(sinkMutex());
    sink = currentSink();
  }
  // The call runs outside the lock: the mutex is not recursive, and a sink that reports or
  // installs another sink would otherwise block on itself. Two threads may therefore be inside the
  // sink at once.
  if (sink) (*sink)(notice);
}

std::string badSettingsValueText(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key, std::string_view value) {
  std::string text = "设置值无效，已按默认值处理：";
  text += file.string();
  text += " [";
  text += section;
  text += "] ";
  text += key;
  text += "=";
  text += value;
  return text;
}

std::string settingsFileTooLargeText(const std::filesystem::path& file) {
  std::string text = "设置文件过大，未读取，已按默认值处理：";
  text += file.string();
  return text;
}

std::string settingsWriteFailedText(const std::filesystem::path& file) {
  std::string text = "设置文件无法写入，原内容未改动：";
  text += file.string();
  return text;
}

std::string settingsFileDamagedText(const std::filesystem::path& file) {
  std::string text = "设置文件已损坏，缺少或无法识别的内容已按默认值处理：";
  text += file.string();
  return text;
}

std::string settingsFilesWriteFailedText(const std::filesystem::path& folder,
                                         const std::vector<std::string>& names) {
  constexpr std::size_t kNamesShown = 6;
  std::string text = "以下设置文件无法写入，原内容未改动（文件夹 ";
  text += folder.string();
  text += "）：";
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
    if (i > 0) text += "、";
    text += names[i];
  }
  // The number is the total, not the rest: eight names give the first six, then 等8个文件. Exactly six
  // names get no such ending.
  if (names.size() > kNamesShown) {
    text += " 等";
    text += std::to_string(names.size());
    text += "个文件";
  }
  return text;
}

void reportBadSettingsValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view value) {
  reportSettingsNotice({SettingsProblem::BadValue, file, badSettingsValueText(file, section, key, value)});
}

void reportSettingsFileTooLarge(const std::filesystem::path& file) {
  reportSettingsNotice({SettingsProblem::TooLarge, file, settingsFileTooLargeText(file)});
}

void reportSettingsWriteFailed(const std::filesystem::path& file) {
  reportSettingsNotice({SettingsProblem::WriteFailed, file, settingsWriteFailedText(file)});
}

void reportSettingsFileDamaged(const std::filesystem::path& file) {
  reportSettingsNotice({SettingsProblem::Damaged, file, settingsFileDamagedText(file)});
}

}  // namespace platform
