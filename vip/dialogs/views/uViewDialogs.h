#pragma once
// The VIP edition's view settings: the self-selected contracts (fxdesk's
// dialog over this edition's contract list, its up and down buttons silent
// at the ends) and the grid looks (fxdesk's dialog with the style files in
// style/vip/, this edition's keys and, for the price grids, the rise and fall
// colours of ZiZizuv.ini [PriceStyle]).

#include <QColor>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/records/uContractRecords.h"

class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace vip {

// The contract list's lines ("F1,SR701,白糖,…": exchange type, code, name
// first) as the self-select dialog lists them; lines without three fields
// are left out.
std::vector<fxdesk::TContractInfo> SelfSelectContracts(const std::vector<std::string>& contractLines);

// NPriceConfigClick / "自选行情": shown modally; true after OK (the file
// SelectPriceCode.ini of the folder is written).
bool ShowSelfPriceSelect(QWidget* owner, const std::vector<std::string>& contractLines,
                         const std::filesystem::path& accountFolder);

// The price grids of the look dialog: AdvGridPrice_Select and the four
// exchanges' grids (grid numbers 0 and 8 to 11).
bool IsPriceGridIndex(std::uint8_t gridIndex);
// The grids the look dialog serves: 0 to 11 and 13.
bool IsStyledGridIndex(std::uint8_t gridIndex);

struct TGridStyleHost {
  std::filesystem::path accountFolder;
  std::function<platform::ui::StringGrid*(std::string_view gridName)> grid;
  // TRCCommnGrid.SaveTableGridStyle, before the dialog.
  std::function<void(platform::ui::StringGrid& grid)> saveStyle;
  // After OK: the price grids' colours (TRCPriceGrid.SetPriceColors), then
  // the grid's look again (TRCCommnGrid.LoadTableGridStyle).
  std::function<void(const QColor& up, const QColor& down)> setPriceColors;
  std::function<void(platform::ui::StringGrid& grid, bool priceGrid)> loadStyle;
};

// TfrmMain.ShowGridStyleDialog: true when the dialog ended with OK.
bool ShowGridStyleDialog(QWidget* owner, const TGridStyleHost& host, std::string_view gridName);

}  // namespace vip
