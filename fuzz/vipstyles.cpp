// Arbitrary bytes as the VIP edition's grid style files (style/vip/<grid>.ini
// of the account folder): a trade grid's or a price grid's, picked by the
// first byte, brought up to date with the columns the edition added, applied
// to a grid with that grid's own columns (a price grid's line under its
// header follows the header font), saved back and applied again, as a
// session start, its end and the next start do.

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fuzz/QtFuzzApp.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/StyledGrid.h"
#include "platform/ui/StringGrid.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/tables/uRCCommnGrid.h"
#include "vip/window/tables/uTradeTableColumns.h"

namespace {

using platform::ui::StringGrid;

constexpr const char* kGrids[] = {"AdvGridEntrust",       "AdvGridQueryEntrust", "AdvGridQueryBusin",
                                  "AdvGridEntrustBusin",  "AdvGridQueryHold",    "AdvGridQueryCurrent",
                                  "AdvGridBankReq",       "AdvGridPreEntrust",   "AdvGridQueryHisEntrust",
                                  "AdvGridQueryHisBusin", "AdvGridPreService",   "AdvGrid_LockHold",
                                  "AdvGridPrice_Select",  "AdvGridPrice_ZZ",     "AdvGridPrice_ZJ"};

bool IsPriceGrid(std::string_view name) { return name.starts_with("AdvGridPrice_"); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const fuzzsupport::ScratchFolder scratch("vipstyles");
  const std::uint8_t pick = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const char* name = kGrids[pick % std::size(kGrids)];
  StringGrid grid;
  fuzzsupport::shapeGrid(grid, IsPriceGrid(name) ? vip::PriceGridColumns() : vip::TradeGridColumns(name),
                         name);
  QWidget topLine;

  vip::TRCCommnGrid painter(nullptr);
  painter.FFolder = scratch.dir;
  const std::filesystem::path path = painter.StylePath(grid);
  std::filesystem::create_directories(path.parent_path());
  fuzzsupport::writeBytes(path, bytes);
  // The flags of Client.ini's CommFiled: the fee column of the fills grid.
  vip::TCommonFieldFlags flags{};
  flags[0] = pick & 0x80 ? 1 : 0;
  QWidget* line = IsPriceGrid(name) ? &topLine : nullptr;
  painter.LoadTableGridStyle(grid, flags, line);
  painter.SaveTableGridStyle(grid);
  painter.LoadTableGridStyle(grid, flags, line);
  return 0;
}
