#pragma once
// pmLinkEntrust: the group window's pop-up menu. Page switches (F3, F4) and
// the entry-clearing item (Esc) stay invisible and serve as commands; "数据刷新"
// refreshes the active page; "数据导出" and "外观自定义" show only for the grids
// that allow them and act on the grid the menu was opened on.

#include <QObject>
#include <functional>
#include <string>
#include <string_view>

#include "plugins/group/uRCAdvGrid.h"

class QAction;
class QMenu;
class QWidget;

namespace basketplug {

class TLinkEntrustMenu : public QObject {
  Q_OBJECT
 public:
  explicit TLinkEntrustMenu(QWidget* owner);

  // Which grid items a grid shows: the three query grids both, the agency
  // order, detail and pre-order grids the style item only, others none.
  struct GridItems {
    bool exportData = false;
    bool gridStyle = false;
  };
  static GridItems ItemsForGrid(std::string_view gridName);

  // Opens the menu on the grid at a global position (grid: nullptr for
  // another part of the window).
  void Popup(platform::ui::StringGrid* grid, const QPoint& globalPos);
  // Sets the two grid items for a grid without showing the menu.
  void PrepareFor(platform::ui::StringGrid* grid);
  platform::ui::StringGrid* MenuGrid() const { return menuGrid_; }

  // The handlers of the items.
  void mniNExportDataClick();
  void mniNGridStyleClick();

  // What the items do in the window.
  std::function<void(std::string_view key)> switchPage;  // "F3", "F4"
  std::function<void()> refreshActivePage;
  std::function<void()> clearEntrustData;
  std::function<void(const std::string& gridName)> openGridStyleDialog;
  // The file to export to, given the default name; empty when cancelled.
  TRCCommnGrid::AskFile askExportFile;

  QMenu* pmLinkEntrust = nullptr;
  QAction* mniNEntrust = nullptr;
  QAction* mniNQuery = nullptr;
  QAction* mniNF5Fresh = nullptr;
  QAction* mniNClearEntrustData = nullptr;
  QAction* mniNGridStyle = nullptr;
  QAction* mniNExportData = nullptr;

 private:
  QWidget* owner_;
  platform::ui::StringGrid* menuGrid_ = nullptr;
};

}  // namespace basketplug
