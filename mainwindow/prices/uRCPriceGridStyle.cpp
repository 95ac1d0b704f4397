// TRCPriceGrid: the price grids' style files (style/Price_*.ini).

#include <QFont>
#include <optional>

#include "mainwindow/prices/uRCPriceGrid.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/GridStyleFile.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using platform::ui::StringGrid;

namespace {

// A title of nothing but blanks counts as none; loading and saving share this test, so both pass
// over the same columns.
bool HasCaption(const StringGrid& grid, int col) {
  return !platform::trimBlanks(grid.columnCaption(col)).empty();
}

// Reads the colour texts of one file; the first text that is no colour is
// kept as the load's error and the colour keeps its present value.
class ColorReader {
 public:
  ColorReader(const platform::IniFile& ini, std::string* error) : ini_(ini), error_(error) {}
  // out is input and result at once: the caller fills it with the colour in use, so an unreadable
  // text leaves that colour standing. def applies only where the key gives no text of its own.
  void Read(std::string_view section, std::string_view key, std::string_view def, QColor& out) {
    const std::string text = ini_.readString(section, key, def);
    const auto c = platform::ui::colorFromText(text);
    if (c) {
      out = platform::ui::toQColor(*c.color);
      return;
    }
    failed_ = true;
    // Only an empty error string is filled, so later bad colours don't overwrite the first.
    // failed_ is set apart from it, which lets a caller passing null still learn of the failure
    // from the result.
    if (error_ && error_->empty())
      *error_ =
          ini_.path().string() + ": [" + std::string(section) + "] " + std::string(key) + ": " + c.error;
  }
  bool Failed() const { return failed_; }

 private:
  const platform::IniFile& ini_;
  std::string* error_;
  bool failed_ = false;
};

// prefix picks one of a column's two fonts: "Header" reads HeaderFontName, HeaderFontSize and so
// on, "Main" the same keys for the cells. Without any keys the font is Tahoma 10 bold.
QFont ReadFont(const platform::IniFile& ini, std::string_view section, const std::string& prefix) {
  QFont f(QString::fromStdString(ini.readString(section, prefix + "FontName", "Tahoma")));
  f.setPointSize(ini.readInteger(section, prefix + "FontSize", 10, platform::ui::kMinStyleFontSize,
                                 platform::ui::kMaxStyleFontSize));
  f.setBold(ini.readBool(section, prefix + "FontIsBold", true));
  f.setItalic(ini.readBool(section, prefix + "FontIsItalic", false));
  f.setUnderline(ini.readBool(section, prefix + "FontIsUnderLine", false));
  f.setStrikeOut(ini.readBool(section, prefix + "FontIsStrikeout", false));
  return f;
}

}  // namespace

// Columns are moved first, because everything after addresses them by their new number; colours,
// fonts and widths follow, then row heights, and hiding comes last.
bool TRCPriceGrid::LoadPriceGridStyle(int page, StringGrid& grid, const std::filesystem::path& file,
                                      std::string* error) {
  std::error_code ec;
  // The error_code form keeps a failing file test from throwing; such a path, like a directory,
  // counts as no file.
  if (!std::filesystem::is_regular_file(file, ec)) return true;
  const platform::IniFile ini(file);
  const platform::IniFile::Hold onePicture(ini);
  const int n = grid.colCount();

  // Saved positions of the titled columns; untitled ones are hidden stores.
  std::vector<std::optional<int>> saved(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) {
    if (HasCaption(grid, c))
      saved[static_cast<std::size_t>(c)] = ini.readInteger(grid.columnName(c), "Index", c);
    else
      grid.setColWidth(c, 0);
  }
  // Target order: by saved position, equal positions in present order.
  std::vector<std::string> target;
  // With columns A, B, C saved at 2, 0, 0 the order becomes B, C, A. A saved position outside 0 to
  // n - 1 matches no p, so that column gets no place in the list.
  for (int p = 0; p < n; ++p)
    for (int c = 0; c < n; ++c)
      if (saved[static_cast<std::size_t>(c)] == p) target.push_back(grid.columnCaption(c));
  // Columns are looked up by title since each move shifts the numbers of others. One of zero width
  // is not matched, though its slot k still counts.
  for (std::size_t k = 0; k < target.size(); ++k) {
    for (int c = 0; c < n; ++c) {
      if (grid.columnCaption(c) == target[k] && grid.colWidth(c) != 0) {
        if (c != static_cast<int>(k)) grid.moveColumn(c, static_cast<int>(k));
        break;
      }
    }
  }

  StringGrid::UpdateBatch batch(grid);
  ColorReader colors(ini, error);
  QColor c = grid.headerColor();
  colors.Read("Common", "HeaderBgColor", "clBlack", c);
  grid.setHeaderColor(c);
  c = grid.selectionColor();
  colors.Read("Common", "SelectBgColor", "clNavy", c);
  grid.setSelectionColor(c);
  c = grid.gridColor();
  colors.Read("Common", "BgColor", "clBlack", c);
  grid.setGridColor(c);

  platform::ui::StyleWidthLoad widths(ini, grid);
  for (int col = 0; col < n; ++col) {
    const std::string name = grid.columnName(col);
    widths.readWidth(grid, col, HasCaption(grid, col));
    QColor bg = grid.columnColor(col);
    colors.Read(name, "Bgcolor", "clBlack", bg);
    grid.setColumnColor(col, bg);
    QColor headerColor = grid.columnHeaderFontColor(col);
    colors.Read(name, "HeaderFontColor", "clYellow", headerColor);
    grid.setColumnHeaderFont(col, ReadFont(ini, name, "Header"), headerColor);
    QColor mainColor = grid.columnFontColor(col);
    colors.Read(name, "MainFontColor", "clYellow", mainColor);
    grid.setColumnFont(col, ReadFont(ini, name, "Main"), mainColor);
    // The page test keeps the index inside Colors, which has entries for pages 0 to 4 only. These
    // colours go to the painter rather than the grid, because they are chosen cell by cell.
    if (const int kind = PriceColorKindOfName(name); kind >= 0 && page >= 0 && page <= 4) {
      TPriceColors& set = Colors[static_cast<std::size_t>(page)][static_cast<std::size_t>(kind)];
      colors.Read(name, "UpColor", "clRed", set.up);
      colors.Read(name, "DownColor", "clLime", set.down);
      colors.Read(name, "EqualColor", "clWhite", set.equal);
    } else if (page == ppArbit && (name == "BuyPrice" || name == "SellPrice")) {
      TPriceColors& set = name == "BuyPrice" ? ArbitBuyColors : ArbitSellColors;
      colors.Read(name, "UpColor", "clRed", set.up);
      colors.Read(name, "DownColor", "clLime", set.down);
    }
    // Must follow setColumnFont, as the width of the texts depends on the font; a stored width too
    // small for them is widened here.
    ExtendColWidth(grid, col);
  }
  if (n > 0) {
    const int s = grid.columnFont(0).pointSize();
    // The integer division adds ten pixels per full 17 points: size 10 gives 20, 16 gives 26, 17
    // gives 37. Column 0's fonts decide the heights for the whole grid.
    const int height = s + (s / 17 + 1) * 10;
    if (grid.dataRowHeight() != height) grid.setDataRowHeight(height);
    grid.setHeaderRowHeight(grid.columnHeaderFont(0).pointSize() + 11);
  }
  for (int col = 0; col < n; ++col)
    grid.setColumnHidden(col, ini.readBool(grid.columnName(col), "Hide", false));
  widths.finish(grid);
  // False tells of an unreadable colour only; all other settings have been applied by now.
  return !colors.Failed();
}

void TRCPriceGrid::SavePriceGridStyle(const StringGrid& grid, const std::filesystem::path& file) {
  std::vector<platform::IniFile::Value> values;
  for (int col = 0; col < grid.colCount(); ++col) {
    // Colours and fonts are not written, only width and place. A column of zero width gets no
    // Index, as its present position is not one to restore.
    if (!HasCaption(grid, col)) continue;
    const std::string name = grid.columnName(col);
    const int width = grid.colWidth(col);
    values.push_back({name, "Width", std::to_string(width)});
    if (width > 0) values.push_back({name, "Index", std::to_string(col)});
  }
  platform::IniFile(file).writeStringsMendingDamage(values);
}

}  // namespace fxdesk
