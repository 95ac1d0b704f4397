#pragma once
// AdvGridEntrustKeyDown, the trade grids' paging keys: Down or Page Down on
// the last data row (as the grid shows it) asks the next page of the grid's
// table. The trade tables decide by the page shown and the grid's next-page
// position whether and what to ask (TTradeTables::RequestNextPage); the key
// still moves the grid's cursor as usual.

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TTradeGridKeys : public QObject {
 public:
  using NextPage = std::function<void(platform::ui::StringGrid&)>;
  explicit TTradeGridKeys(NextPage requestNextPage, QObject* parent = nullptr);

  using DeleteRow = std::function<void(platform::ui::StringGrid&, int row)>;

  // Watches the key presses of a grid's view.
  void Watch(platform::ui::StringGrid* grid);
  // Delete on a data row of the grid calls onDelete with that row (an order
  // grid cancels the row's order); the key does nothing else there.
  void WatchDelete(platform::ui::StringGrid* grid, DeleteRow onDelete);
  // The handler: true when it asked the next page or handed a row to Delete.
  bool AdvGridEntrustKeyDown(platform::ui::StringGrid& grid, int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  NextPage requestNextPage_;
  std::vector<platform::ui::StringGrid*> grids_;
  std::vector<std::pair<platform::ui::StringGrid*, DeleteRow>> deleteGrids_;
};

}  // namespace fxdesk
