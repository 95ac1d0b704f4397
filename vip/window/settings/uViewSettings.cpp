/*
 * Opens the look dialog for a grid from either pop-up menu and lends it the window's grids, style
 * storage and price colours through callbacks. Both menus pass on just the grid's object name, and
 * FindGrid turns names back into grids, so object names have to be distinct across price and trade
 * grids. The price pages and trade tables are used from the constructor onwards and must outlive
 * this object.
 */
#include "vip/window/settings/uViewSettings.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/StringGrid.h"
#include "vip/dialogs/views/uViewDialogs.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/tables/uTradeTables.h"

namespace vip {

TViewSettings::TViewSettings(TContext context) : ctx_(std::move(context)) {
  setObjectName(QStringLiteral("ViewSettings"));
  QMenu* menu = ctx_.tables->TradeMenu();
  menuStyleConfig_ = menu->addAction(QStringLiteral("外观自定义"));
  menuStyleConfig_->setObjectName(QStringLiteral("MenuStyleConfig"));
  connect(menuStyleConfig_, &QAction::triggered, this, [this] {
    // The menu is shared by the trade grids, so the grid is asked for at the click; without one
    // nothing opens.
    if (const StringGrid* grid = ctx_.tables->MenuGrid())
      ShowGridStyleDialog(grid->objectName().toStdString());
  });
  ctx_.prices->OnStyleConfig = [this](int page) {
    ShowGridStyleDialog(ctx_.prices->Grid(page).objectName().toStdString());
  };
}

// Price grids are searched first, skipping empty slots, and any other name is left to the trade
// tables.
StringGrid* TViewSettings::FindGrid(std::string_view name) const {
  for (StringGrid* grid : ctx_.prices->Grids)
    if (grid != nullptr && grid->objectName().toStdString() == name) return grid;
  return ctx_.tables->Grid(name);
}

// Compares addresses, not names, so only the very grid held in a page slot matches.
int TViewSettings::PricePageOf(const StringGrid& grid) const {
  for (int page = 0; page < kPricePages; ++page)
    if (ctx_.prices->Grids[static_cast<std::size_t>(page)] == &grid) return page;
  return -1;
}

bool TViewSettings::ShowGridStyleDialog(std::string_view gridName) {
  TGridStyleHost host;
  host.accountFolder = ctx_.userDir ? ctx_.userDir() : std::filesystem::path();
  // Before log-in there is no folder to keep styles in, so no dialog opens and the result is the
  // same false as for a dialog not ended with OK.
  if (host.accountFolder.empty()) return false;
  TRCCommnGrid& commn = ctx_.tables->CommnGrid();
  host.grid = [this](std::string_view name) { return FindGrid(name); };
  host.saveStyle = [this, &commn](StringGrid& grid) {
    std::string error;
    // A failed save is only reported; the error text is dropped when no reportProblem is set.
    if (!commn.SaveTableGridStyle(grid, &error) && ctx_.reportProblem) ctx_.reportProblem(error);
  };
  host.setPriceColors = [this](const QColor& up, const QColor& down) {
    ctx_.prices->FPriceGrid.SetPriceColors(up, down);
  };
  host.loadStyle = [this, &commn](StringGrid& grid, bool priceGrid) {
    // The page index picks the top line belonging to a price grid. A trade grid, or a price grid
    // found on no page, gets -1 and thus a null top line.
    const int page = priceGrid ? PricePageOf(grid) : -1;
    QWidget* topLine = page >= 0 ? ctx_.prices->TopLines[static_cast<std::size_t>(page)] : nullptr;
    commn.LoadTableGridStyle(grid, ctx_.commonFieldFlags ? ctx_.commonFieldFlags() : TCommonFieldFlags{},
                             topLine);
  };
  return vip::ShowGridStyleDialog(ctx_.window, host, gridName);
}

}  // namespace vip
