// Feeds arbitrary bytes as the grids' style files of a user folder: a trade
// table's style/<grid>.ini, a price page's style file, the group window's
// style/link/<grid>.ini and <grid>Width.ini. Each is applied to a grid with
// that grid's own columns, saved back and applied again, as a session start,
// its end and the next start do. The first byte picks the grids.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/QtFuzzApp.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/StyledGrid.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uRCPriceGrid.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uTradeTableColumns.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uRCAdvGrid.h"

namespace {

using platform::ui::StringGrid;

// The position in this list decides which grid an input reaches, since the first byte is taken
// modulo the list's length. Adding or moving a name makes saved inputs exercise other grids.
constexpr const char* kTradeGrids[] = {"AdvGridEntrust",    "AdvGridQueryEntrust",    "AdvGridQueryBusin",
                                       "AdvGridQueryHold",  "AdvGridQueryCurrent",    "AdvGridBankReq",
                                       "AdvGridPreEntrust", "AdvGridQueryHisEntrust", "AdvGridQueryHisBusin",
                                       "AdvGridPreService"};
// Some names also stand in the list above, but here the columns come from the group plug-in's own
// class, so the same name can mean a different layout.
constexpr const char* kGroupGrids[] = {"AdvGridQryEntrust", "AdvGridQueryBusin",    "AdvGridQueryHold",
                                       "AdvGridEntrust",    "AdvGridEntrustDetail", "AdvGridUserCheck"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

// Three independent blocks each build a new grid, write the bytes after the first as its style
// file, then load, save and load again. The first byte steers all three: 0x85 (133) gives trade
// grid 133 % 10 = 3, price page 133 % 6 = 1 and group grid 16 % 6 = 4, with the fee flag set for
// the trade grid only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const fuzzsupport::ScratchFolder scratch("styles");
  const std::uint8_t pick = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  {
    const char* name = kTradeGrids[pick % std::size(kTradeGrids)];
    StringGrid grid;
    fuzzsupport::shapeGrid(grid, fxdesk::TradeGridColumns(name), name);
    fxdesk::TRCCommnGrid painter(nullptr);
    painter.FFolder = scratch.dir;
    std::filesystem::create_directories(scratch.dir / "style");
    fuzzsupport::writeBytes(painter.StylePath(grid), bytes);
    // Both loads get the same flag, so the second differs from the first only in reading the file
    // that the save wrote.
    const std::uint8_t feeFlag = pick & 0x80 ? 1 : 0;
    painter.LoadTableGridStyle(grid, feeFlag);
    painter.SaveTableGridStyle(grid);
    painter.LoadTableGridStyle(grid, feeFlag);
  }
  {
    // A remainder of 6 modulo 7 picks the combination page, and other values fall on pages 0 to 5.
    // So 13 gives the combination page, while 8 gives page 2. The columns below must follow the
    // same choice.
    const int page = pick % 7 == 6 ? fxdesk::ppArbit : pick % 6;
    StringGrid grid;
    fuzzsupport::shapeGrid(grid,
                           page == fxdesk::ppArbit ? fxdesk::ArbitGridColumns() : fxdesk::PriceGridColumns(),
                           "AdvGridPrice");
    fxdesk::TRCPriceGrid painter;
    const auto file = scratch.dir / "Price.ini";
    fuzzsupport::writeBytes(file, bytes);
    std::string error;
    // Only a file the loader accepts is saved and loaded again; a refused one stays as written and
    // the block ends.
    if (painter.LoadPriceGridStyle(page, grid, file, &error)) {
      fxdesk::TRCPriceGrid::SavePriceGridStyle(grid, file);
      (void)painter.LoadPriceGridStyle(page, grid, file, &error);
    }
  }
  {
    const char* name = kGroupGrids[(pick >> 3) % std::size(kGroupGrids)];
    StringGrid grid;
    fuzzsupport::shapeGrid(grid, basketplug::TRCCommnGrid::DesignColumns(name), name);
    const auto folder = scratch.dir / "link";
    std::filesystem::create_directories(folder);
    fuzzsupport::writeBytes(folder / (basketplug::TRCCommnGrid::GetStyleName(name) + ".ini"), bytes);
    fuzzsupport::writeBytes(folder / (basketplug::TRCCommnGrid::GetStyleName(name) + "Width.ini"), bytes);
    const std::uint8_t feeFlag = pick & 0x40 ? 1 : 0;
    basketplug::TRCCommnGrid::LoadTableGridStyle(grid, feeFlag, folder);
    // The width is read before anything is saved, so it comes from the input's bytes.
    // SaveGridWidth then gets that same number, whatever the file made of it.
    const int width = basketplug::TRCCommnGrid::LoadGridWidth(grid, folder);
    basketplug::TRCCommnGrid::SaveTableGridStyle(grid, folder);
    basketplug::TRCCommnGrid::SaveGridWidth(grid, folder, width);
    basketplug::TRCCommnGrid::LoadTableGridStyle(grid, feeFlag, folder);
    (void)basketplug::TRCCommnGrid::LoadGridWidth(grid, folder);
  }
  return 0;
}
