/*
 * Reads a grid's colours, fonts, widths and column order from an INI style file, and gathers them
 * from the grid again to write them back. A load settles the common colours and fonts first, then
 * visits each column for its width and wanted position, then moves the columns, applies the Hide
 * keys and lets StyleWidthLoad judge the outcome. StyleWidthLoad must be built before the first
 * width changes, because it remembers the old widths, and must finish last, because it checks what
 * is left visible. Saving collects its values in one list and hands them over in a single write.
 */
#include "platform/ui/GridStyleFile.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/SettingsNotices.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/StringGrid.h"

namespace platform::ui {

namespace {

constexpr char kCommon[] = "Common";

// A colour key of [Common]; a missing key takes its default. A text that is
// no colour is told to the sink, which leaves the grid's colour as it is
// (nothing), or else takes the key's default.
std::optional<QColor> colorOf(const platform::IniFile& ini, std::string_view key, TColor def,
                              const GridStyleOptions& options) {
  if (!ini.valueExists(kCommon, key)) return toQColor(def);
  const auto c = colorFromText(ini.readString(kCommon, key));
  if (c) return toQColor(*c.color);
  if (!options.colorErrors) return toQColor(def);
  options.colorErrors->push_back(ini.path().string() + ": [" + kCommon + "] " + std::string(key) + ": " +
                                 c.error);
  return std::nullopt;
}

std::string colorText(const QColor& c) { return colorToText(fromQColor(c)); }

// A size of 0 or below becomes 9, since Qt wants a positive point size. Style 3 sets both bold and
// italic; a number outside 1 to 3 sets neither, so it reads as plain.
QFont fontOf(const std::string& family, int size, int style) {
  QFont f(QString::fromStdString(family));
  f.setPointSize(size > 0 ? size : 9);
  f.setBold(style == 1 || style == 3);
  f.setItalic(style == 2 || style == 3);
  return f;
}

// How a column's number reads from a style file: missing (no key, or an
// empty value), bad (no number from lo to hi: reported as a bad value, and
// value left alone) or read into value.
enum class StyleNumber { Missing, Bad, Read };

// The caller's lo must be above the smallest int, because lo - 1 serves as the marker for a bad
// value.
StyleNumber readStyleNumber(const platform::IniFile& ini, std::string_view section, std::string_view key,
                            int lo, int hi, int& value) {
  // Blank text is sorted out first, because readInteger's default alone could not tell a missing
  // value from a bad one.
  if (ini.readString(section, key).find_first_not_of(" \t") == std::string::npos) return StyleNumber::Missing;
  // A default below the range tells a value that is no number there.
  const int read = ini.readInteger(section, key, lo - 1, lo, hi);
  // For a width, lo is 0 and hi is 2000: a text of 2500 comes back as the default -1, which is
  // below 0 and so counts as bad.
  if (read < lo) return StyleNumber::Bad;
  value = read;
  return StyleNumber::Read;
}

}  // namespace

// Widths are kept by column name, not by number, because columns may be moved before finish looks
// them up. Only a reference to the INI file is held, so the file object must outlive this one.
StyleWidthLoad::StyleWidthLoad(const platform::IniFile& ini, const StringGrid& grid) : ini_(ini) {
  for (int col = 0; col < grid.colCount(); ++col)
    widthsBefore_.emplace(grid.columnName(col), grid.colWidth(col));
}

int leastReadableWidth(const StringGrid& grid, int col) {
  const int caption = QFontMetrics(grid.columnHeaderFont(col))
                          .horizontalAdvance(QString::fromStdString(grid.columnCaption(col)));
  const int present = grid.colWidth(col);
  // A column now at width 0 is measured by its caption alone; taking the minimum would give 0 and
  // let any sliver through. With a caption of 48 pixels, a present width of 30 gives 30 and a
  // present width of 0 gives 48.
  return present > 0 ? std::min(present, caption) : caption;
}

void StyleWidthLoad::readWidth(StringGrid& grid, int col, bool titled) {
  const int present = grid.colWidth(col);
  // Starts at the present width, so a missing or bad value, which leaves it untouched, writes the
  // same width back.
  int width = present;
  if (readStyleNumber(ini_, grid.columnName(col), "Width", 0, kMaxStyleColumnWidth, width) !=
      StyleNumber::Read) {
    if (titled) damaged_ = true;
  } else if (titled && width > 0 && width < leastReadableWidth(grid, col)) {
    // A sliver (a width cut short, "Width=6" of "Width=60") would hide the
    // column without the trader having hidden it.
    width = present;
  }
  grid.setColWidth(col, width);
}

void StyleWidthLoad::finish(StringGrid& grid) {
  bool titled = false;
  bool shown = false;
  // Untitled columns are passed over: they are meant to be hidden, so they neither prove that
  // something is shown nor call for a rescue.
  for (int col = 0; col < grid.colCount() && !shown; ++col) {
    if (grid.columnCaption(col).empty()) continue;
    titled = true;
    shown = grid.isColumnShown(col);
  }
  if (titled && !shown) {
    damaged_ = true;
    for (int col = 0; col < grid.colCount(); ++col) {
      if (grid.columnCaption(col).empty()) continue;
      const auto found = widthsBefore_.find(grid.columnName(col));
      const int before = found == widthsBefore_.end() ? 0 : found->second;
      // Both the hidden flag and the width are reset, as either one can keep a column out of
      // sight.
      grid.setColumnHidden(col, false);
      grid.setColWidth(col, before > 0 ? before : 64);
    }
  }
  // Bad values only set the flag along the way, so one load makes at most one report however many
  // keys were bad.
  if (damaged_) platform::reportSettingsFileDamaged(ini_.path());
}

void loadGridStyle(StringGrid& grid, const std::filesystem::path& file, const GridStyleOptions& options) {
  if (!std::filesystem::exists(file)) return;
  platform::IniFile ini(file);
  // Lives until the function returns, so it spans all the reads below, including those made
  // through StyleWidthLoad.
  const platform::IniFile::Hold onePicture(ini);
  // The title has to go before the column loop, which takes an empty caption as the sign to hide a
  // column.
  if (!options.untitledColumn.empty()) {
    const int col = grid.columnByName(options.untitledColumn);
    if (col >= 0) grid.setColumnCaption(col, "");
  }
  const GridStyleColors& defaults = options.defaultColors;
  const std::optional<QColor> bg = colorOf(ini, "BgColor", defaults.background, options);
  const std::optional<QColor> headerColor = colorOf(ini, "HeaderFontColor", defaults.headerFont, options);
  const std::optional<QColor> fontColor = colorOf(ini, "FontColor", defaults.font, options);
  const int headerSize = ini.readInteger(kCommon, "HeaderFontSize", 9, kMinStyleFontSize, kMaxStyleFontSize);
  const auto style = [&](std::string_view key) {
    return options.readFontStyles ? ini.readInteger(kCommon, key, 0) : 0;
  };
  const QFont headerFont =
      fontOf(ini.readString(kCommon, "HeaderFont", "Tahoma"), headerSize, style("HeaderFontStyle"));
  const QFont cellFont = fontOf(ini.readString(kCommon, "Font", "Tahoma"),
                                ini.readInteger(kCommon, "FontSize", 9, kMinStyleFontSize, kMaxStyleFontSize),
                                style("FontStyle"));
  // Must stay ahead of the loop, which sets widths to 0 and would otherwise spoil the remembered
  // ones.
  StyleWidthLoad widths(ini, grid);
  // A multimap keeps equal keys in the order of insertion, so columns sharing an Index stay in
  // their present order.
  std::multimap<int, std::string> byIndex;  // wanted position → caption
  for (int col = 0; col < grid.colCount(); ++col) {
    const std::string caption = grid.columnCaption(col);
    if (caption.empty()) {
      grid.setColWidth(col, 0);
      continue;
    }
    const std::string section = grid.columnName(col);
    // A column whose Index is missing or bad keeps its present number as its wanted position.
    int index = col;
    if (readStyleNumber(ini, section, "Index", std::numeric_limits<int>::min() + 1,
                        std::numeric_limits<int>::max(), index) == StyleNumber::Bad)
      widths.setDamaged();
    // In a grid of 5 columns, an Index of 7 is left out when the option is set; otherwise it sorts
    // behind 0 to 4.
    if (!options.dropOutOfRangeIndex || (index >= 0 && index < grid.colCount()))
      byIndex.emplace(index, caption);
    widths.readWidth(grid, col, true);
    if (bg) grid.setColumnColor(col, *bg);
    grid.setColumnHeaderFont(col, headerFont, headerColor.value_or(grid.columnHeaderFontColor(col)));
    grid.setColumnFont(col, cellFont, fontColor.value_or(grid.columnFontColor(col)));
  }
  if (bg) grid.setGridColor(*bg);
  grid.setDataRowHeight(ini.readInteger(kCommon, "RowHight", 19, 1, kMaxStyleRowHeight));
  grid.setHeaderRowHeight(headerSize + 13);
  // Columns are looked up by caption, since each move changes column numbers. For A, B, C with
  // Index 2, 0, 1 the map yields B, C, A for places 0, 1, 2. A hidden column is not moved, but its
  // entry still advances k.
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
  // Has to precede finish, which counts the columns still shown. A column without a Hide key is
  // set to not hidden.
  if (options.readHidden)
    for (int col = 0; col < grid.colCount(); ++col)
      grid.setColumnHidden(col, ini.readBool(grid.columnName(col), "Hide", false));
  widths.finish(grid);
}

bool saveGridStyle(const StringGrid& grid, const std::filesystem::path& file) {
  platform::IniFile ini(file);
  // The fonts and title colours are taken from column 0, so a grid without columns has nothing to
  // save and counts as success.
  if (grid.colCount() <= 0) return true;
  const QFont hf = grid.columnHeaderFont(0);
  const QFont cf = grid.columnFont(0);
  // Column 0 stands for the whole grid, matching the load, which gives each titled column the same
  // fonts. A grid colour that was never set is written as white.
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
    // A hidden titled column gets only its Width of 0, so an Index already in the file stays. An
    // untitled column of width 0 writes nothing.
    if (width > 0) {
      values.push_back({grid.columnName(col), "Width", std::to_string(width)});
      values.push_back({grid.columnName(col), "Index", std::to_string(col)});
    } else if (!grid.columnCaption(col).empty()) {
      values.push_back({grid.columnName(col), "Width", "0"});
    }
  }
  return ini.writeStringsMendingDamage(values);
}

void addMissingStyleSections(const std::filesystem::path& file, const std::vector<StyleSection>& sections) {
  if (!std::filesystem::exists(file)) return;
  platform::IniFile ini(file);
  std::vector<platform::IniFile::Value> values;
  {
    // The inner block ends this hold before the write below.
    const platform::IniFile::Hold onePicture(ini);
    for (const StyleSection& s : sections) {
      // A section that exists is left as it is, even when it lacks one of the two keys.
      if (ini.sectionExists(s.name)) continue;
      values.push_back({s.name, "width", std::to_string(s.width)});
      values.push_back({s.name, "Index", std::to_string(s.index)});
    }
  }
  // A file that lacks no section is not written at all.
  if (!values.empty()) ini.writeStrings(values);
}

bool makeStyleFolder(const std::filesystem::path& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The result of create_directories is not used, because it is also false for a folder that
  // already exists; what counts is that a directory is there now. The error_code overloads report
  // failures without throwing.
  if (std::filesystem::is_directory(folder, ec)) return true;
  error = folder.string();
  return false;
}

}  // namespace platform::ui
