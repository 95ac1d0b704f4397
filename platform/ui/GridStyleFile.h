#pragma once
// A grid's looks in an INI style file: section Common (title and cell fonts,
// background, row height) and one section per column, named by the column's
// name (Width, Index; 0 hides the column). Written by the grids' owners at
// shutdown and by the grid appearance dialog, applied at set-up.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/ColorText.h"

namespace platform {
class IniFile;
}

namespace platform::ui {

class StringGrid;

// What a style file may hold: fonts of 1 to 72 points, rows of 1 to 200
// pixels, columns up to 2000 pixels wide (0 hides one). A value beyond reads
// as its default (platform::IniFile::readInteger with bounds).
inline constexpr int kMinStyleFontSize = 1;
inline constexpr int kMaxStyleFontSize = 72;
inline constexpr int kMaxStyleRowHeight = 200;
inline constexpr int kMaxStyleColumnWidth = 2000;

// The colours of [Common] that a file lacking them (an emptied, cut or
// damaged file) gives the grid: the order tables' black text on white unless
// the grid's owner gives the grid's own designed colours.
struct GridStyleColors {
  TColor headerFont = clBlack;  // HeaderFontColor
  TColor font = clBlack;        // FontColor
  TColor background = clWhite;  // BgColor
};

struct GridStyleOptions {
  // A column (by name) whose title is removed before the file is applied,
  // so that it counts as untitled and is hidden; "" for none.
  std::string untitledColumn;
  // Each column's Hide key is read too (default false).
  bool readHidden = false;
  // The HeaderFontStyle and FontStyle keys are read (0 plain, 1 bold,
  // 2 italic, 3 both); without them the fonts are plain.
  bool readFontStyles = true;
  // A column whose Index lies outside the grid's columns takes no place in
  // the arrangement (the others close up); otherwise it goes first (below 0)
  // or last.
  bool dropOutOfRangeIndex = false;
  // Where colour texts that are no colour are told, one message each naming
  // the file, the section and the key. With a sink such a key leaves the
  // grid's colour as it is; without one the key's default is used.
  std::vector<std::string>* colorErrors = nullptr;
  // The defaults of the colour keys.
  GridStyleColors defaultColors;
};

// Applies the file to the grid; does nothing when the file does not exist.
// A key that is missing takes its default. Titled columns are arranged by
// their Index, equal ones in their present order. A titled column's Width
// of 0 hides it (the trader hid it); a Width that is missing or no width
// (a damaged, emptied or cut file), or one too narrow to read the column by
// (leastReadableWidth), leaves the column as wide as it is, and a
// file that would leave no titled column shown shows them all: a page never
// loses its columns to a damaged file. Such a file is reported as damaged
// (platform/core/SettingsNotices.h), naming it.
void loadGridStyle(StringGrid& grid, const std::filesystem::path& file, const GridStyleOptions& options = {});

// Writes the grid's looks into the file (created when missing; other keys in
// it stay, a damaged file is written anew from what of it reads:
// platform::IniFile::writeStringsMendingDamage); false when the file cannot
// be written.
bool saveGridStyle(const StringGrid& grid, const std::filesystem::path& file);

// A column section a style file of an older layout lacks.
struct StyleSection {
  std::string name;  // the column's name
  int width = 0;
  int index = 0;
};
// The column widths of a style file as both style loaders take them, for
// one load: a Width that is missing or no width (a damaged, emptied or cut
// file) leaves a titled column as wide as it is, and so does a width above
// 0 below the column's least readable width (leastReadableWidth: a cut
// "Width=60" read as 6 would hide it; 0 hides it as the trader or the
// design wants), and a file that would
// leave no titled column shown shows every titled one again, as wide as it
// was when the load began (64 pixels where that was 0). A file found
// damaged is reported (platform/core/SettingsNotices.h) when the load ends.
class StyleWidthLoad {
 public:
  StyleWidthLoad(const platform::IniFile& ini, const StringGrid& grid);
  // Sets the column's width from its section's Width; a titled column
  // without a usable one makes the file damaged.
  void readWidth(StringGrid& grid, int col, bool titled);
  // Another value of the file that is no value there.
  void setDamaged() { damaged_ = true; }
  // Ends the load once the columns are shown or hidden as the file says.
  void finish(StringGrid& grid);

 private:
  const platform::IniFile& ini_;
  std::map<std::string, int> widthsBefore_;  // by column name
  bool damaged_ = false;
};

// The narrowest width a titled column of the grid is taken at from a style
// file: its caption's text in its header font, or the width it has now where
// that is narrower (a column designed narrower than its caption).
int leastReadableWidth(const StringGrid& grid, int col);

// Brings an existing style file up to columns added later: each section it
// lacks is written with "width" and Index. A missing file stays missing.
void addMissingStyleSections(const std::filesystem::path& file, const std::vector<StyleSection>& sections);

// Makes a style folder with its parents; false, with the folder's path in
// error, when it cannot be made.
bool makeStyleFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace platform::ui
