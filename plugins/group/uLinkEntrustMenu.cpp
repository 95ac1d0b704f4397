/*
 * Builds the pop-up menu and routes its items to callbacks set by the window or to the export and
 * style handlers here. PrepareFor stores the grid the menu is meant for and shows the items that
 * suit it. The two grid handlers run later, on the user's click, and act on that stored grid, so
 * it must be set before they can do anything.
 */
#include "plugins/group/uLinkEntrustMenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include "platform/ui/MessageBoxes.h"

namespace basketplug {

namespace {

QAction* item(QMenu* menu, const char* name, const char* caption, const char* shortcut, bool visible) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(name);
  // The short-cuts are shown; they act while the menu is open, and the host
  // hands its keys over as commands, so no key is taken from the host.
  if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  a->setVisible(visible);
  return a;
}

}  // namespace

TLinkEntrustMenu::TLinkEntrustMenu(QWidget* owner) : QObject(owner), owner_(owner) {
  pmLinkEntrust = new QMenu(owner);
  pmLinkEntrust->setObjectName("pmLinkEntrust");
  mniNEntrust = item(pmLinkEntrust, "mniNEntrust", "委托挂单", "F3", false);
  mniNQuery = item(pmLinkEntrust, "mniNQuery", "数据查询", "F4", false);
  mniNF5Fresh = item(pmLinkEntrust, "mniNF5Fresh", "数据刷新", "F5", true);
  mniNClearEntrustData = item(pmLinkEntrust, "mniNClearEntrustData", "清空委托数据", "Esc", false);
  mniNGridStyle = item(pmLinkEntrust, "mniNGridStyle", "外观自定义", nullptr, false);
  mniNExportData = item(pmLinkEntrust, "mniNExportData", "数据导出", nullptr, false);
  connect(mniNEntrust, &QAction::triggered, this, [this] {
    // The callback is tested at the click, so the window may assign it after construction; until
    // then the item does nothing.
    if (switchPage) switchPage("F3");
  });
  connect(mniNQuery, &QAction::triggered, this, [this] {
    if (switchPage) switchPage("F4");
  });
  connect(mniNF5Fresh, &QAction::triggered, this, [this] {
    if (refreshActivePage) refreshActivePage();
  });
  connect(mniNClearEntrustData, &QAction::triggered, this, [this] {
    if (clearEntrustData) clearEntrustData();
  });
  connect(mniNGridStyle, &QAction::triggered, this, [this] { mniNGridStyleClick(); });
  connect(mniNExportData, &QAction::triggered, this, [this] { mniNExportDataClick(); });
  // A default that the window can replace, since the member is public. The dialog returns an empty
  // name on cancel, which becomes nullopt.
  askExportFile = [this](const std::string& name) -> std::optional<std::filesystem::path> {
    const QString file =
        QFileDialog::getSaveFileName(owner_, QString(), QString::fromStdString(name), "*.csv");
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
  };
}

// Matches exact object names, so renaming a grid's object hides its items. AdvGridQueryFund, for
// one, gets neither.
TLinkEntrustMenu::GridItems TLinkEntrustMenu::ItemsForGrid(std::string_view name) {
  if (name == "AdvGridQryEntrust" || name == "AdvGridQueryBusin" || name == "AdvGridQueryHold")
    return {true, true};
  if (name == "AdvGridEntrust" || name == "AdvGridEntrustDetail" || name == "AdvGridPreEntrust")
    return {false, true};
  return {};
}

void TLinkEntrustMenu::PrepareFor(platform::ui::StringGrid* grid) {
  // Kept as a plain pointer until an item is clicked, so the grid must still exist then.
  menuGrid_ = grid;
  // A null grid becomes an empty name, which hides both items.
  const GridItems items = ItemsForGrid(grid ? grid->objectName().toStdString() : std::string());
  mniNExportData->setVisible(items.exportData);
  mniNGridStyle->setVisible(items.gridStyle);
}

void TLinkEntrustMenu::Popup(platform::ui::StringGrid* grid, const QPoint& globalPos) {
  PrepareFor(grid);
  // popup returns at once, before a choice is made; that is why the grid was stored first.
  pmLinkEntrust->popup(globalPos);
}

void TLinkEntrustMenu::mniNExportDataClick() {
  if (!menuGrid_) return;
  const int result = TRCCommnGrid::ExportGridToCsv(*menuGrid_, askExportFile);
  // Results other than 1 and -1 end without a message.
  if (result == 1) {
    platform::ui::messageBox(owner_, "数据导出成功！", "系统提示", platform::ui::MsgIcon::Information);
  } else if (result == -1) {
    platform::ui::messageBox(owner_, "数据导出失败！", "系统提示", platform::ui::MsgIcon::Error);
  }
}

void TLinkEntrustMenu::mniNGridStyleClick() {
  if (menuGrid_ && openGridStyleDialog) openGridStyleDialog(menuGrid_->objectName().toStdString());
}

}  // namespace basketplug
