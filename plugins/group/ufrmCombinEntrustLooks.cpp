// TfrmCombinEntrust: 外观自定义, the host's grid appearance dialog with the
// plug-in's style folder and key set.

#include "dialogs/views/ufrmGridStyleConfig.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uRCAdvGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace basketplug {

void TfrmCombinEntrust::OpenGridStyleDialog(const std::string& gridName) {
  platform::ui::StringGrid* grid = nullptr;
  for (platform::ui::StringGrid* g : StyledGrids())
    if (g->objectName().toStdString() == gridName) grid = g;
  if (!grid || grid->colCount() <= 0) return;
  // The file holds the grid's present look: after 取消 it stays as it is.
  TRCCommnGrid::SaveTableGridStyle(*grid, StyleFolder());
  fxdesk::TfrmGridStyleConfig dialog(this);
  dialog.StyleKeys = fxdesk::TGridStyleKeys::GroupPlugin;
  dialog.BindGrid(*grid);
  dialog.SetDemoStyle(grid->columnHeaderFont(0), grid->columnHeaderFontColor(0), grid->columnFont(0),
                      grid->columnFontColor(0), grid->gridColor());
  dialog.FFolder = userFolder_;
  if (platform::ui::showModal(dialog) == QDialog::Accepted)
    TRCCommnGrid::LoadTableGridStyle(*grid, hostContext_->CommonFieldFlag[0], StyleFolder());
}

}  // namespace basketplug
