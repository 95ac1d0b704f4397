#pragma once
// The VIP main window's grid looks: "外观自定义" of the trade grids' pop-up
// menu and of the price grids' pop-up menu open the look dialog over the grid
// that opened the menu (TfrmMain.ShowGridStyleDialog); after OK the grid
// takes its look again and a price grid its rise and fall colours. The
// self-selected contracts' items belong to the quotes' side
// (entry/uQuoteEntry.h).

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "vip/window/tables/uRCCommnGrid.h"

class QAction;
class QWidget;

namespace vip {

class TPricePages;
class TTradeTables;

class TViewSettings : public QObject {
  Q_OBJECT

 public:
  struct TContext {
    QWidget* window = nullptr;  // owner of the dialog
    TPricePages* prices = nullptr;
    TTradeTables* tables = nullptr;
    // The account folder; empty before log-in.
    std::function<std::filesystem::path()> userDir;
    // Client.ini [Param] CommFiled: the fee column's setting.
    std::function<TCommonFieldFlags()> commonFieldFlags;
    // A style file that cannot be written (status line and log).
    std::function<void(const std::string& text)> reportProblem;
  };

  // Adds "外观自定义" to the trade grids' menu and takes the price grids'.
  explicit TViewSettings(TContext context);

  // TfrmMain.ShowGridStyleDialog: true when the dialog ended with OK.
  bool ShowGridStyleDialog(std::string_view gridName);

  QAction* MenuStyleConfig() const { return menuStyleConfig_; }

 private:
  StringGrid* FindGrid(std::string_view name) const;
  // The price page of a grid, -1 for a trade grid.
  int PricePageOf(const StringGrid& grid) const;

  TContext ctx_;
  QAction* menuStyleConfig_ = nullptr;
};

}  // namespace vip
