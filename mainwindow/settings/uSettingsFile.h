#pragma once
// What the settings readers share: a file that exists but cannot be read is
// reported (its keys read as defaults), a missing one is not.

#include <filesystem>
#include <string>

namespace fxdesk {

// Empty when the file can be read or does not exist; otherwise the error text
// for the status line and the log.
std::string SettingsFileReadError(const std::filesystem::path& file);

// Error texts of the settings files, with the file's path.
std::string SettingsReadErrorText(const std::filesystem::path& file);
std::string SettingsWriteErrorText(const std::filesystem::path& file);

}  // namespace fxdesk
