/*
 * Wraps two of fxdesk's modal dialogs with this edition's data and rules. The contract dialog
 * works on records parsed from comma-separated lines. The grid dialog gets its grid, save, load
 * and colour actions through the host's callbacks, so this code never owns a grid. The callbacks
 * other than the grid lookup are optional and are tested before each call.
 */
#include "vip/dialogs/views/uViewDialogs.h"

#include <QLabel>
#include <QPalette>

#include "dialogs/ModalResults.h"
#include "dialogs/views/ufrmGridStyleConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/toolkit/uSDK.h"

namespace vip {

std::vector<fxdesk::TContractInfo> SelfSelectContracts(const std::vector<std::string>& lines) {
  std::vector<fxdesk::TContractInfo> contracts;
  for (const std::string& line : lines) {
    // Two commas mean at least three fields: "F1,SR701" has one comma and is skipped,
    // "F1,SR701,白糖" is taken.
    if (TToolKit::CountOccurrences(",", line) < 2) continue;
    fxdesk::TContractInfo c{};
    platform::writeFixed(c.futu_exch_type, platform::trimBlanks(TToolKit::GetField(line, 0, ',')));
    platform::writeFixed(c.contract_code, TToolKit::GetField(line, 1, ','));
    platform::writeFixed(c.contract_name, TToolKit::GetField(line, 2, ','));
    contracts.push_back(c);
  }
  return contracts;
}

bool ShowSelfPriceSelect(QWidget* owner, const std::vector<std::string>& contractLines,
                         const std::filesystem::path& accountFolder) {
  fxdesk::TfrmSelfPriceSelect dialog(owner);
  dialog.FContracts = SelfSelectContracts(contractLines);
  dialog.FConfigDir = accountFolder;
  dialog.FWarnAtEdges = false;
  return platform::ui::showModal(dialog) == fxdesk::mrOk;
}

bool IsPriceGridIndex(std::uint8_t gridIndex) {
  return gridIndex == 0 || (gridIndex >= 8 && gridIndex <= 11);
}

bool IsStyledGridIndex(std::uint8_t gridIndex) { return gridIndex <= 11 || gridIndex == 13; }

bool ShowGridStyleDialog(QWidget* owner, const TGridStyleHost& host, std::string_view gridName) {
  const std::uint8_t index = TBusinessToolKit::GridIndexByName(gridName);
  platform::ui::StringGrid* grid = host.grid ? host.grid(gridName) : nullptr;
  // Index 12 and anything above 13 is refused, and so is a name for which the host gives no grid.
  // Nothing has been saved at this point.
  if (!IsStyledGridIndex(index) || grid == nullptr) return false;
  // The file holds the grid's present look: after 取消 it stays as it is.
  if (host.saveStyle) host.saveStyle(*grid);
  const bool priceGrid = IsPriceGridIndex(index);
  fxdesk::TfrmGridStyleConfig dialog(owner);
  dialog.StyleKeys = fxdesk::TGridStyleKeys::Vip;
  dialog.SetPriceMode(priceGrid);
  dialog.BindGrid(*grid);
  // Column 0 supplies the sample's fonts and colours for the whole grid.
  dialog.SetDemoStyle(grid->columnHeaderFont(0), grid->columnHeaderFontColor(0), grid->columnFont(0),
                      grid->columnFontColor(0), grid->gridColor());
  // The header sample on the grid's own header colour: the price grids'
  // yellow header text is unreadable on the dialog's grey.
  if (const QColor header = grid->headerColor(); header.isValid()) {
    // The palette is a copy, so the changed one has to be set back on the panel.
    QPalette palette = dialog.pnlDemoHeader()->palette();
    palette.setColor(QPalette::Window, header);
    dialog.pnlDemoHeader()->setPalette(palette);
  }
  dialog.FFolder = host.accountFolder;
  // Any result but OK leaves the grid on screen and the price colours untouched.
  if (platform::ui::showModal(dialog) != fxdesk::mrOk) return false;
  if (priceGrid && host.setPriceColors) host.setPriceColors(dialog.PriceUpColor(), dialog.PriceDownColor());
  if (host.loadStyle) host.loadStyle(*grid, priceGrid);
  return true;
}

}  // namespace vip
