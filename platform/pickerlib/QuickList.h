#pragma once
// The ten quick entries of an account's ZiZizuv.ini that the picker edits:
// [QuickCode] "0".."9" hold contract codes, [QuickMode] "0".."9" varieties.
// A digit typed alone in the entry's code box expands to its entry.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::pickerlib {

enum class QuickListKind { Code, Mode };

inline constexpr char kQuickListFileName[] = "ZiZizuv.ini";
inline constexpr std::size_t kQuickListSize = 10;
using QuickList = std::array<std::string, kQuickListSize>;

// "QuickCode" or "QuickMode".
const char* QuickListSection(QuickListKind kind);

struct PickerRequest {
  std::filesystem::path file;
  QuickListKind kind = QuickListKind::Code;
};

// Reads the host's argument (UTF-8): the full path of an existing
// ZiZizuv.ini followed by "%Code" or "%Mode". Returns an empty text and fills
// request, or the reason for refusing it, to be shown to the user.
std::string ParsePickerArgument(std::string_view argument, PickerRequest& request);

QuickList ReadQuickList(const std::filesystem::path& file, QuickListKind kind);
// Writes the ten entries, trimmed, in one rewrite of the file (GBK; all of
// them or none). False when the file cannot be written.
bool WriteQuickList(const std::filesystem::path& file, QuickListKind kind, const QuickList& list);

}  // namespace platform::pickerlib
