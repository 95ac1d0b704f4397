/*
 * Builds the whole CSV text in memory as UTF-8, field by field through csvField, then converts it
 * to GBK once and writes it in binary mode, so that the CR LF pairs reach the file unaltered.
 */
#include "platform/ui/GridCsv.h"

#include <fstream>

#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"

namespace platform::ui {

std::string csvField(std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string out = "\"";
  for (char c : utf8) {
    // Doubling lets a reader tell a quote in the text from the closing one: 5" pipe becomes "5""
    // pipe".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string gridToCsv(const StringGrid& grid) {
  std::string out;
  for (int row = 0; row < grid.rowCount(); ++row) {
    for (int col = 0; col < grid.colCount(); ++col) {
      if (!grid.isColumnShown(col) || grid.columnCaption(col).empty()) continue;
      out += csvField(grid.cell(col, row));
      out += ',';
    }
    out += "\r\n";
  }
  return out;
}

bool writeGridCsv(const StringGrid& grid, const std::filesystem::path& file, std::string& error) {
  const std::string bytes = platform::utf8ToGbk(gridToCsv(grid));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // tested next.
  if (out) out.close();
  if (!out) {
    error = "无法写入文件：" + file.string();
    return false;
  }
  return true;
}

}  // namespace platform::ui
