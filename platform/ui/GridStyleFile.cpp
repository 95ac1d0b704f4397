#include "platform/ui/GridStyleFile.h"

#include <QFont>
#include <map>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/StringGrid.h"

namespace platform::ui {

namespace {

constexpr char kCommon[] = "Common";

QColor colorOf(const platform::IniFile& ini, std::string_view key, std::string_view def) {
  auto c = colorFromText(ini.readString(kCommon, key, def));
  if (!c) c = colorFromText(def);
  return toQColor(*c.color);
}

std::string colorText(const QColor& c) { return colorToText(fromQColor(c)); }

QFont fontOf(const std::string& family, int size, int style) {
  QFont f(QString::fromStdString(family));
  f.setPointSize(size > 0 ? size : 9);
  f.setBold(style == 1 || style == 3);
  f.setItalic(style == 2 || style == 3);
  return f;
}

}  // namespace

void loadGridStyle(StringGrid& grid, const std::filesystem::path& file, const GridStyleOptions& options) {
  if (!std::filesystem::exists(file)) return;
  platform::IniFile ini(file);
  if (!options.untitledColumn.empty()) {
    const int col = grid.columnByName(options.untitledColumn);
    if (col >= 0) grid.setColumnCaption(col, "");
  }
  const QColor bg = colorOf(ini, "BgColor", "$00FFFFFF");
  const QColor headerColor = colorOf(ini, "HeaderFontColor", "$00000000");
  const QColor fontColor = colorOf(ini, "FontColor", "$00000000");
  const int headerSize = ini.readInteger(kCommon, "HeaderFontSize", 9, kMinStyleFontSize, kMaxStyleFontSize);
  const QFont headerFont = fontOf(ini.readString(kCommon, "HeaderFont", "Tahoma"), headerSize,
                                  ini.readInteger(kCommon, "HeaderFontStyle", 0));
  const QFont cellFont = fontOf(ini.readString(kCommon, "Font", "Tahoma"),
                                ini.readInteger(kCommon, "FontSize", 9, kMinStyleFontSize, kMaxStyleFontSize),
                                ini.readInteger(kCommon, "FontStyle", 0));
  std::multimap<int, std::string> byIndex;  // wanted position → caption
  for (int col = 0; col < grid.colCount(); ++col) {
    const std::string caption = grid.columnCaption(col);
    if (caption.empty()) {
      grid.setColWidth(col, 0);
      continue;
    }
    const std::string section = grid.columnName(col);
    byIndex.emplace(ini.readInteger(section, "Index", col), caption);
    grid.setColWidth(col, ini.readInteger(section, "Width", 0, 0, kMaxStyleColumnWidth));
    grid.setColumnColor(col, bg);
    grid.setColumnHeaderFont(col, headerFont, headerColor);
    grid.setColumnFont(col, cellFont, fontColor);
  }
  grid.setGridColor(bg);
  grid.setDataRowHeight(ini.readInteger(kCommon, "RowHight", 19, 1, kMaxStyleRowHeight));
  grid.setHeaderRowHeight(headerSize + 13);
  int k = 0;
  for (const auto& [index, caption] : byIndex) {
    (void)index;
    for (int col = 0; col < grid.colCount(); ++col) {
      if (grid.columnCaption(col) == caption && grid.colWidth(col) != 0) {
        if (col != k) grid.moveColumn(col, k);
        break;
      }
    }
    ++k;
  }
  if (!options.readHidden) return;
  for (int col = 0; col < grid.colCount(); ++col)
    grid.setColumnHidden(col, ini.readBool(grid.columnName(col), "Hide", false));
}

void saveGridStyle(const StringGrid& grid, const std::filesystem::path& file) {
  platform::IniFile ini(file);
  if (grid.colCount() <= 0) return;
  const QFont hf = grid.columnHeaderFont(0);
  const QFont cf = grid.columnFont(0);
  std::vector<platform::IniFile::Value> values{
      {kCommon, "HeaderFont", hf.family().toStdString()},
      {kCommon, "HeaderFontSize", std::to_string(hf.pointSize())},
      {kCommon, "HeaderFontColor", colorText(grid.columnHeaderFontColor(0))},
      {kCommon, "Font", cf.family().toStdString()},
      {kCommon, "FontSize", std::to_string(cf.pointSize())},
      {kCommon, "FontColor", colorText(grid.columnFontColor(0))},
      {kCommon, "BgColor", colorText(grid.gridColor().isValid() ? grid.gridColor() : QColor(Qt::white))},
      {kCommon, "RowHight", std::to_string(grid.dataRowHeight())}};
  for (int col = 0; col < grid.colCount(); ++col) {
    const int width = grid.colWidth(col);
    if (width > 0) {
      values.push_back({grid.columnName(col), "Width", std::to_string(width)});
      values.push_back({grid.columnName(col), "Index", std::to_string(col)});
    } else if (!grid.columnCaption(col).empty()) {
      values.push_back({grid.columnName(col), "Width", "0"});
    }
  }
  ini.writeStrings(values);
}

}  // namespace platform::ui
