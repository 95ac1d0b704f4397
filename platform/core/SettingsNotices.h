#pragma once
// Problems with settings and style files that the readers and writers meet
// far from any window: a value that is not a number or lies outside what the
// program can use (it reads as its default), a file refused because it is too
// large to be a settings file, a write that failed (the file is left as it
// was), a damaged file (bytes that are no settings text, or a style file
// that lacks what its grid needs: what cannot be read takes its default).
// The program installs a sink that logs them and tells the user what they
// must know; without a sink they are dropped.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SettingsProblem { BadValue, TooLarge, WriteFailed, Damaged };

struct SettingsNotice {
  SettingsProblem kind = SettingsProblem::BadValue;
  std::filesystem::path file;
  std::string text;  // the whole line for the log, with the file's path
};

using SettingsNoticeSink = std::function<void(const SettingsNotice&)>;

// Installs the sink (empty: none). Any thread may report; the sink runs on
// the reporting thread.
void setSettingsNoticeSink(SettingsNoticeSink sink);

void reportSettingsNotice(const SettingsNotice& notice);

// The texts of the notices, with the file's path.
std::string badSettingsValueText(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key, std::string_view value);
std::string settingsFileTooLargeText(const std::filesystem::path& file);
std::string settingsWriteFailedText(const std::filesystem::path& file);
std::string settingsFileDamagedText(const std::filesystem::path& file);
// Several files of one folder that could not be written: the folder, then
// the files' names (the first few, and how many there are in all).
std::string settingsFilesWriteFailedText(const std::filesystem::path& folder,
                                         const std::vector<std::string>& names);

// Each reports its notice with its text.
void reportBadSettingsValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view value);
void reportSettingsFileTooLarge(const std::filesystem::path& file);
void reportSettingsWriteFailed(const std::filesystem::path& file);
void reportSettingsFileDamaged(const std::filesystem::path& file);

}  // namespace platform
