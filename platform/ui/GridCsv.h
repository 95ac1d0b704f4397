#pragma once
// CSV export of a string grid: one line per row, the header row included,
// with the text of every shown column that has a caption, in display order.
// Every field is followed by ","; a field that holds a comma, a quote or a
// line break is quoted, its quotes doubled, so the columns never shift.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::ui {

class StringGrid;

// One field, quoted when it must be.
std::string csvField(std::string_view utf8);
// The grid as CSV text (UTF-8) with CR LF line ends.
std::string gridToCsv(const StringGrid& grid);
// Writes gridToCsv as GBK to the file; false with a message when it fails.
bool writeGridCsv(const StringGrid& grid, const std::filesystem::path& file, std::string& error);

}  // namespace platform::ui
