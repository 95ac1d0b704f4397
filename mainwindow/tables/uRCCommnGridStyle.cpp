// TRCCommnGrid: the per-grid style files and the CSV export.

#include <QFont>
#include <algorithm>
#include <map>

#include "mainwindow/tables/uRCCommnGrid.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/GridCsv.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

constexpr char kCommon[] = "Common";

QColor colorOf(const platform::IniFile& ini, std::string_view key, std::string_view def) {
  auto c = platform::ui::colorFromText(ini.readString(kCommon, key, def));
  if (!c) c = platform::ui::colorFromText(def);
  return platform::ui::toQColor(*c.color);
}

std::string colorText(const QColor& c) { return platform::ui::colorToText(platform::ui::fromQColor(c)); }

QFont fontOf(const std::string& family, int size, int style) {
  QFont f(QString::fromStdString(family));
  f.setPointSize(size > 0 ? size : 9);
  f.setBold(style == 1 || style == 3);
  f.setItalic(style == 2 || style == 3);
  return f;
}

}  // namespace

std::string TRCCommnGrid::GetStyleName(std::string_view name) {
  return TToolKit::ReplaceAll(name, "AdvGrid", "");
}

std::filesystem::path TRCCommnGrid::StylePath(const StringGrid& grid) const {
  return FFolder / "style" / (GetStyleName(grid.objectName().toStdString()) + ".ini");
}

void TRCCommnGrid::UpgradeEntrustStyle(StringGrid& grid) {
  if (grid.objectName() != QLatin1String("AdvGridQueryEntrust")) return;
  const auto path = StylePath(grid);
  if (!std::filesystem::exists(path)) return;
  platform::IniFile ini(path);
  static constexpr std::pair<const char*, int> added[] = {
      {"EntrustProperty", 60}, {"WeaveType", 60}, {"ArbitCode", 120}};
  for (const auto& [name, width] : added) {
    if (ini.sectionExists(name)) continue;
    ini.writeInteger(name, "width", width);
    ini.writeInteger(name, "Index", grid.columnByName(name));
  }
}

void TRCCommnGrid::LoadTableGridStyle(StringGrid& grid, std::uint8_t feeFlag) {
  UpgradeEntrustStyle(grid);
  const auto path = StylePath(grid);
  if (!std::filesystem::exists(path)) return;
  platform::IniFile ini(path);
  if (grid.objectName() == QLatin1String("AdvGridQueryBusin") && feeFlag == 0) {
    const int fee = grid.columnByName("FareFee");
    if (fee >= 0) grid.setColumnCaption(fee, "");
  }
  const QColor bg = colorOf(ini, "BgColor", "$00FFFFFF");
  const QColor headerColor = colorOf(ini, "HeaderFontColor", "$00000000");
  const QColor fontColor = colorOf(ini, "FontColor", "$00000000");
  const int headerSize = ini.readInteger(kCommon, "HeaderFontSize", 9);
  const QFont headerFont = fontOf(ini.readString(kCommon, "HeaderFont", "Tahoma"), headerSize,
                                  ini.readInteger(kCommon, "HeaderFontStyle", 0));
  const QFont cellFont =
      fontOf(ini.readString(kCommon, "Font", "Tahoma"), ini.readInteger(kCommon, "FontSize", 9),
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
    grid.setColWidth(col, ini.readInteger(section, "Width", 0));
    grid.setColumnColor(col, bg);
    grid.setColumnHeaderFont(col, headerFont, headerColor);
    grid.setColumnFont(col, cellFont, fontColor);
  }
  grid.setGridColor(bg);
  grid.setDataRowHeight(ini.readInteger(kCommon, "RowHight", 19));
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
  for (int col = 0; col < grid.colCount(); ++col)
    grid.setColumnHidden(col, ini.readBool(grid.columnName(col), "Hide", false));
}

void TRCCommnGrid::SaveTableGridStyle(StringGrid& grid) {
  platform::IniFile ini(StylePath(grid));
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

std::string TRCCommnGrid::ExportFileName(std::string_view gridName) {
  static const std::map<std::string_view, const char*> names{{"AdvGridQueryEntrust", "委托查询.csv"},
                                                             {"AdvGridQueryBusin", "成交查询.csv"},
                                                             {"AdvGridQueryHold", "持仓查询.csv"},
                                                             {"AdvGridQueryHisEntrust", "历史委托查询.csv"},
                                                             {"AdvGridQueryHisBusin", "历史成交查询.csv"}};
  const auto it = names.find(gridName);
  return it == names.end() ? std::string() : it->second;
}

int TRCCommnGrid::ExportGridToCsv(StringGrid& grid, const SaveDialog& askFile, std::string& error) {
  const std::string name = ExportFileName(grid.objectName().toStdString());
  if (name.empty()) return -1;
  const std::filesystem::path file = askFile ? askFile(name) : std::filesystem::path();
  if (file.empty()) return 0;
  return platform::ui::writeGridCsv(grid, file, error) ? 1 : 0;
}

}  // namespace fxdesk
