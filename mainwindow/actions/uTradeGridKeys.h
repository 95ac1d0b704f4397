#pragma once
// AdvGridEntrustKeyDown, the trade grids' paging keys: Down or Page Down on
// the last data row (as the grid shows it) asks the next page of the grid's
// table. The trade tables decide by the page shown and the grid's next-page
// position whether and what to ask (TTradeTables::RequestNextPage); the key
// still moves the grid's cursor as usual.

#include <QObject>
#include <functional>
#include <vector>

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TTradeGridKeys : public QObject {
 public:
  using NextPage = std::function<void(platform::ui::StringGrid&)>;
  explicit TTradeGridKeys(NextPage requestNextPage, QObject* parent = nullptr);

  // Watches the key presses of a grid's view.
  void Watch(platform::ui::StringGrid* grid);
  // The handler: true when it asked the next page.
  bool AdvGridEntrustKeyDown(platform::ui::StringGrid& grid, int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  NextPage requestNextPage_;
  std::vector<platform::ui::StringGrid*> grids_;
};

}  // namespace fxdesk
