// TRCCommnGrid: the per-grid style files and the CSV export.

#include <algorithm>
#include <map>

#include "mainwindow/tables/uRCCommnGrid.h"
#include "platform/ui/GridCsv.h"
#include "platform/ui/GridStyleFile.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

// Drops the grid prefix so that the rest can name a file: "AdvGridQueryEntrust" gives
// "QueryEntrust".
std::string TRCCommnGrid::GetStyleName(std::string_view name) {
  return TToolKit::ReplaceAll(name, "AdvGrid", "");
}

// The path is worked out from FFolder and the grid's object name on each call, so both must be set
// before a style is loaded or saved. With an empty FFolder the path is relative to the working
// directory.
std::filesystem::path TRCCommnGrid::StylePath(const StringGrid& grid) const {
  return FFolder / "style" / (GetStyleName(grid.objectName().toStdString()) + ".ini");
}

// Adds the sections of three columns to the style file of the orders query grid alone. The third
// value of a section comes from the grid's present columns, so the columns must be set up first.
void TRCCommnGrid::UpgradeEntrustStyle(StringGrid& grid) {
  if (grid.objectName() != QLatin1String("AdvGridQueryEntrust")) return;
  std::vector<platform::ui::StyleSection> added;
  for (const auto& [name, width] :
       {std::pair<const char*, int>{"EntrustProperty", 60}, {"WeaveType", 60}, {"ArbitCode", 120}})
    added.push_back({name, width, grid.columnByName(name)});
  platform::ui::addMissingStyleSections(StylePath(grid), added);
}

void TRCCommnGrid::LoadTableGridStyle(StringGrid& grid, std::uint8_t feeFlag) {
  // Comes before the load, so that sections added here are already in the file when it is read.
  UpgradeEntrustStyle(grid);
  platform::ui::GridStyleOptions options;
  // A zero feeFlag matters for the fills query grid only; there it names FareFee as the untitled
  // column.
  if (grid.objectName() == QLatin1String("AdvGridQueryBusin") && feeFlag == 0)
    options.untitledColumn = "FareFee";
  options.readHidden = true;
  platform::ui::loadGridStyle(grid, StylePath(grid), options);
}

void TRCCommnGrid::SaveTableGridStyle(StringGrid& grid) {
  platform::ui::saveGridStyle(grid, StylePath(grid));
}

// The keys are full object names, prefix included, and must match exactly: "AdvGridQueryBusin" has
// a file name, "AdvGridQueryBusinF" gets the empty string.
std::string TRCCommnGrid::ExportFileName(std::string_view gridName) {
  static const std::map<std::string_view, const char*> names{{"AdvGridQueryEntrust", "委托查询.csv"},
                                                             {"AdvGridQueryBusin", "成交查询.csv"},
                                                             {"AdvGridQueryHold", "持仓查询.csv"},
                                                             {"AdvGridQueryHisEntrust", "历史委托查询.csv"},
                                                             {"AdvGridQueryHisBusin", "历史成交查询.csv"}};
  const auto it = names.find(gridName);
  return it == names.end() ? std::string() : it->second;
}

int TRCCommnGrid::ExportGridToCsv(const StringGrid& grid, const SaveDialog& askFile, std::string& error) {
  const std::string name = ExportFileName(grid.objectName().toStdString());
  // Tested before the dialog opens, so the user is not asked for a file that could not be written.
  if (name.empty()) return -1;
  const std::filesystem::path file = askFile ? askFile(name) : std::filesystem::path();
  // Leaves error as it came in. ShowExportResult tells a cancelled export from a failed one by an
  // empty error, so callers pass an empty string.
  if (file.empty()) return 0;
  return platform::ui::writeGridCsv(grid, file, error) ? 1 : 0;
}

}  // namespace fxdesk
