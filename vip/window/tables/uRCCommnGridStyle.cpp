// TRCCommnGrid of the VIP edition: the per-grid style files and the CSV
// export.

#include <QWidget>

#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "platform/ui/GridStyleFile.h"
#include "platform/ui/StringGrid.h"
#include "vip/window/tables/uRCCommnGrid.h"

namespace vip {

namespace {

// Matches by prefix, so whatever follows the underscore does not matter; both the style upgrade
// and the default colours depend on this test.
bool IsPriceGrid(const StringGrid& grid) {
  return grid.objectName().startsWith(QLatin1String("AdvGridPrice_"));
}

}  // namespace

std::string TRCCommnGrid::GetStyleName(std::string_view name) {
  return fxdesk::TRCCommnGrid::GetStyleName(name);
}

// FFolder is read on each call, so it must be set before a style is loaded or saved.
// AdvGridQueryBusin, for example, gives style/vip/QueryBusin.ini below it.
std::filesystem::path TRCCommnGrid::StylePath(const StringGrid& grid) const {
  return FFolder / std::string(kStyleFolder) / (GetStyleName(grid.objectName().toStdString()) + ".ini");
}

void TRCCommnGrid::UpgradeStyleFile(StringGrid& grid) {
  std::vector<platform::ui::StyleSection> added;
  // The third value is looked up in the grid as it stands, before its style is loaded; the price
  // grids below use the fixed values 16 and 17.
  if (grid.objectName() == QLatin1String("AdvGridQueryEntrust")) {
    for (const auto& [name, width] :
         {std::pair<const char*, int>{"EntrustProperty", 60}, {"WeaveType", 60}, {"ArbitCode", 120}})
      added.push_back({name, width, grid.columnByName(name)});
  } else if (IsPriceGrid(grid)) {
    added = {{"UpLimitPrice", 65, 16}, {"DownLimitPrice", 65, 17}};
  }
  // For other grids the list stays empty and the file is left untouched.
  if (!added.empty()) platform::ui::addMissingStyleSections(StylePath(grid), added);
}

void TRCCommnGrid::LoadTableGridStyle(StringGrid& grid, const TCommonFieldFlags& flags, QWidget* topLine) {
  // Must come before the load, so that the sections it adds are read in the same pass.
  UpgradeStyleFile(grid);
  platform::ui::GridStyleOptions options;
  if (grid.objectName() == QLatin1String("AdvGridQueryBusin") && flags[0] == 0)
    options.untitledColumn = "FareFee";
  options.readFontStyles = false;
  options.dropOutOfRangeIndex = true;
  // A price file without its colours (emptied or damaged) leaves the price
  // page's yellow on black, not the order tables' black on white: the titles
  // stay readable on the black header.
  if (IsPriceGrid(grid)) options.defaultColors = fxdesk::kPriceGridColors;
  std::vector<std::string> errors;
  // The options hold only a pointer, so errors has to outlive the load; it is read after it.
  options.colorErrors = &errors;
  const auto path = StylePath(grid);
  // Without a file the grid keeps its present look and topLine stays where it is.
  if (!std::filesystem::exists(path)) return;
  platform::ui::loadGridStyle(grid, path, options);
  // Runs after the load because the style can change the header font; 9 points put the line at y =
  // 20. The column count is checked first since the font is taken from column 0.
  if (grid.colCount() > 0 && topLine != nullptr)
    topLine->move(topLine->x(), grid.columnHeaderFont(0).pointSize() + 11);
  if (ReportProblem)
    for (const std::string& e : errors) ReportProblem("样式文件的颜色无法识别，保留原颜色：" + e);
}

bool TRCCommnGrid::SaveTableGridStyle(const StringGrid& grid, std::string* error) {
  std::string folder;
  const auto path = StylePath(grid);
  // The folder is made first, as the file cannot be written without it. The caller's error text is
  // set only on failure, and may be null.
  if (!platform::ui::makeStyleFolder(path.parent_path(), folder)) {
    if (error) *error = "无法建立样式文件夹：" + folder;
    return false;
  }
  if (platform::ui::saveGridStyle(grid, path)) return true;
  if (error) *error = "无法写入样式文件：" + path.string();
  return false;
}

std::string TRCCommnGrid::ExportFileName(std::string_view gridName) {
  return fxdesk::TRCCommnGrid::ExportFileName(gridName);
}

int TRCCommnGrid::ExportGridToCsv(const StringGrid& grid, const SaveDialog& askFile,
                                  std::string& error) const {
  return fxdesk::TRCCommnGrid::ExportGridToCsv(grid, askFile, error);
}

}  // namespace vip
