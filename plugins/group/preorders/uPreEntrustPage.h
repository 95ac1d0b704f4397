#pragma once
// The group window's pre-order page "预埋委托": the grid AdvGridPreEntrust of
// the day's waiting pre-orders with its tick boxes, "全选", "发送选中" and
// "删除选中", and the entry panel's "预埋" that stores the entry as a
// pre-order. A pre-order leaves the list when it is deleted or once its send
// succeeded; one whose send was refused or failed stays to be sent again.

#include <QObject>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/StringGrid.h"
#include "plugins/group/entry/uCombineOrder.h"
#include "plugins/group/uAgencyRecords.h"
#include "plugins/group/uSelfList.h"

class QCheckBox;
class QPushButton;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

// The designed columns of AdvGridPreEntrust.
std::vector<platform::ui::ColumnSpec> PreEntrustColumns();

// The per-client order items of a stored pre-order (TCombineOrderItem
// blocks added to items). A group's members in the order of the client
// records, those among the checked clients only; a single client when it is
// checked. Lots: multiple x lots by base (mode 1), multiple x lots / sum of the
// group's multiples by total (mode 2), lots for one client; worked out in 64
// bits. False with the reason when the pre-order cannot be split: lots that
// are no number, a group by total whose multiples add up to 0, an order mode
// that is neither, or a share too large.
using TCheckedClientFinder = std::function<const TAgencyClientRecord*(std::string_view account)>;
bool BuildPreEntrustItems(const TCombineOrderHeader& header, const std::deque<TAgencyClientRecord>& records,
                          const TCheckedClientFinder& checkedClient, std::int32_t combineNo, TSelfList& items,
                          std::string& why);

class TPreEntrustPage : public QObject {
  Q_OBJECT
 public:
  // page: tsPreEntrust (with an align layout); grid: its AdvGridPreEntrust.
  TPreEntrustPage(QWidget* page, platform::ui::StringGrid* grid);

  // What the page needs of the window.
  std::function<std::filesystem::path()> preEntrustFile;
  // The entry checked and prepared as for an order; nothing when refused
  // (the preparation has said why).
  std::function<std::optional<TCombineOrderHeader>()> prepareGroupOrder;
  // Sends the items of one group order; true when at least one item went
  // out (the entry is then done: sending it again would repeat those
  // orders), false when none did (it stays to be sent again).
  std::function<bool(const TCombineOrderHeader& header, TSelfList& items)> sendGroupOrder;
  std::function<const std::deque<TAgencyClientRecord>&()> clientRecords;
  TCheckedClientFinder checkedClient;
  std::function<std::int32_t()> combineNo;
  std::function<void(const std::string& text)> showError;
  std::function<void()> showPage;
  // The time text of a new pre-order, "HH:MM:SS".
  std::function<std::string()> timeText;

  // Handlers.
  void btnPreEntrustClick();
  void chkSelectAllClick();
  void btnDeletePreEntrustClick();
  void btnSendPreEntrustClick();

  // Lists the waiting pre-orders; a failure is shown.
  void FillPreEntrustGrid();

  QWidget* pnl5 = nullptr;
  QCheckBox* chkSelectAll = nullptr;
  QPushButton* btnSendPreEntrust = nullptr;
  QPushButton* btnDeletePreEntrust = nullptr;
  platform::ui::StringGrid* AdvGridPreEntrust = nullptr;

 private:
  bool HasEntries() const;
  void ShowError(const std::string& text) const;
};

}  // namespace basketplug
