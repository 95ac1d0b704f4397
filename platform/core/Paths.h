#pragma once
// The two folders every file of the program lives in: the program folder (the
// folder of the running executable) and the account folder (the program folder
// followed by the trimmed fund account). Tests point the program folder at a
// temporary folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Folder of the running executable (read from /proc/self/exe), unless a folder
// was set with setProgramFolder.
std::filesystem::path programFolder();
// Overrides the program folder (tests); an empty path restores the real one.
void setProgramFolder(const std::filesystem::path& folder);

// True when the trimmed text is a fund account as the back end issues them:
// non-empty, at most 16 characters (the width of the session record's
// account field), and made of ASCII digits and letters only. Nothing else may
// become part of a path.
bool isFundAccountText(std::string_view account);

// Program folder + trimmed fund account; nullopt when the account is refused by
// isFundAccountText, so that no account text can steer a path out of the
// program folder.
std::optional<std::filesystem::path> accountFolder(std::string_view fundAccount);

}  // namespace platform
