/*
 * Translates between the picker's argument, the numbered keys of an ini section and a QuickList
 * array. ParsePickerArgument comes first; the file and kind it puts in the request are what the
 * read and write functions then work on. Index i of the array is the key named by the same digit
 * in both directions.
 */
#include "platform/pickerlib/QuickList.h"

#include <system_error>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"

namespace platform::pickerlib {

namespace fs = std::filesystem;

const char* QuickListSection(QuickListKind kind) {
  return kind == QuickListKind::Code ? "QuickCode" : "QuickMode";
}

std::string ParsePickerArgument(std::string_view argument, PickerRequest& request) {
  // The last '%' counts, so the path may hold one itself: "/a%b/ZiZizuv.ini%Code" splits into
  // "/a%b/ZiZizuv.ini" and "Code".
  const std::size_t mark = argument.rfind('%');
  if (mark == std::string_view::npos) return "快捷设置参数无效：缺少 %Code 或 %Mode。";
  const std::string_view suffix = argument.substr(mark + 1);
  QuickListKind kind;
  if (suffix == "Code")
    kind = QuickListKind::Code;
  else if (suffix == "Mode")
    kind = QuickListKind::Mode;
  else
    return "快捷设置参数无效：未知的类别 %" + std::string(suffix) + "。";
  const fs::path file(argument.substr(0, mark));
  // Only the account's own settings file, named by its full path.
  if (!file.is_absolute() || file.filename() != kQuickListFileName)
    return "不是快捷设置文件（应为 " + std::string(kQuickListFileName) + " 的完整路径）：" + file.string();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return "快捷设置文件不存在：" + file.string();
  // Set only after the checks have passed, so a refused argument leaves request as it was.
  request.file = file;
  request.kind = kind;
  return {};
}

QuickList ReadQuickList(const fs::path& file, QuickListKind kind) {
  const IniFile ini(file);
  QuickList list;
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i] = ini.readString(QuickListSection(kind), std::to_string(i));
  return list;
}

bool WriteQuickList(const fs::path& file, QuickListKind kind, const QuickList& list) {
  std::vector<IniFile::Value> values;
  for (std::size_t i = 0; i < list.size(); ++i)
    values.push_back({QuickListSection(kind), std::to_string(i), trimBlanks(list[i])});
  return IniFile(file).writeStrings(values);
}

}  // namespace platform::pickerlib
