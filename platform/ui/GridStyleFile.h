#pragma once
// A grid's looks in an INI style file: section Common (title and cell fonts,
// background, row height) and one section per column, named by the column's
// name (Width, Index; 0 hides the column). Written by the grids' owners at
// shutdown and by the grid appearance dialog, applied at set-up.

#include <filesystem>
#include <string>

namespace platform::ui {

class StringGrid;

// What a style file may hold: fonts of 1 to 72 points, rows of 1 to 200
// pixels, columns up to 2000 pixels wide (0 hides one). A value beyond reads
// as its default (platform::IniFile::readInteger with bounds).
inline constexpr int kMinStyleFontSize = 1;
inline constexpr int kMaxStyleFontSize = 72;
inline constexpr int kMaxStyleRowHeight = 200;
inline constexpr int kMaxStyleColumnWidth = 2000;

struct GridStyleOptions {
  // A column (by name) whose title is removed before the file is applied,
  // so that it counts as untitled and is hidden; "" for none.
  std::string untitledColumn;
  // Each column's Hide key is read too (default false).
  bool readHidden = false;
};

// Applies the file to the grid; does nothing when the file does not exist.
// A key that is missing takes its default.
void loadGridStyle(StringGrid& grid, const std::filesystem::path& file, const GridStyleOptions& options = {});

// Writes the grid's looks into the file (created when missing; other keys in
// it stay).
void saveGridStyle(const StringGrid& grid, const std::filesystem::path& file);

}  // namespace platform::ui
