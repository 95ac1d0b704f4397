#pragma once
// The group window's pre-orders of the day in CombinePreEntrust.xml of the
// user folder: root CombinePreEntrust (version, count) with one enum element
// per pre-order in the order of creation. Ids are the number of entries before
// plus 1, so they stay unique within the file: deleting or sending only sets
// an entry's status to -1. The first listing on a later day deletes the file.
//
// Every operation says what went wrong (a damaged file, a file that cannot be
// written) through its error text; nothing of a damaged file is overwritten.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/group/entry/uCombineOrder.h"
#include "plugins/group/uAgencyRecords.h"

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

inline constexpr char kPreEntrustFileName[] = "CombinePreEntrust.xml";
inline constexpr int kPreEntrustWaiting = 0;
inline constexpr int kPreEntrustDone = -1;  // deleted or sent

class TPreEntrustStore {
 public:
  // Appends a pre-order; its id as text, "" when nothing was written (error
  // says why).
  static std::string AddPreEntrust(const std::filesystem::path& file, const TCombineOrderHeader& record,
                                   std::string_view time, std::string* error = nullptr);

  // Deletes the file when it was last written on another day than today;
  // then fills the list (emptied first) with the entries whose status occurs
  // in the filter (",0," lists the waiting ones; "" lists all), newest first:
  // id;groupno;entrusttype;clientaccount;code;bs;kp;price;amount;hedge;time;status;
  // False when the file could not be read or the stale file not deleted.
  static bool ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                              std::string_view filter, std::string* error = nullptr,
                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  // The record of the entry with the id (the last one when ids repeat);
  // false when there is none or the file cannot be read.
  static bool ReadPreEntrust(const std::filesystem::path& file, std::string_view id,
                             TCombineOrderHeader& record, std::string* error = nullptr);

  // Sets the entry's status and saves; false when there is no such entry or
  // the file cannot be read or written.
  static bool UpdatePreEntrust(const std::filesystem::path& file, std::string_view id, int status,
                               std::string* error = nullptr);

  // Lists the waiting entries into the pre-order grid (title row and one
  // empty row when there are none); false (error) when the listing failed.
  static bool FillPreEntrustGrid(platform::ui::StringGrid& grid, const std::filesystem::path& file,
                                 std::string* error = nullptr);
};

}  // namespace basketplug
