#pragma once
// TSetEntrustOrder: lays the group window's entry fields out one a row, in
// the order the user chose in ZiZizuv.ini [EntrustOrder] Order (shared with
// the host's own order entry), and sets the tab order to match.

#include <QWidget>
#include <filesystem>
#include <string>
#include <string_view>

namespace basketplug {

// The entry controls the layout moves. btnPreEntrust may be null.
struct TEntryControls {
  QWidget* lblCode;
  QWidget* cbbCode;
  QWidget* lblBS;
  QWidget* cbbBS;
  QWidget* lblKP;
  QWidget* cbbKP;
  QWidget* lblPrice;
  QWidget* edtPrice;
  QWidget* udPrice;
  QWidget* lblAmount;
  QWidget* edtAmount;
  QWidget* udAmount;
  QWidget* chkHedge;
  QWidget* btnEntrust;
  QWidget* lblHedge;
  QWidget* btnPreEntrust;
};

class TSetEntrustOrder {
 public:
  TSetEntrustOrder() = delete;

  static constexpr std::string_view kDefaultOrder = "合约|买卖|开平|价格|数量|";

  // The five field numbers (1 contract .. 5 quantity) of an Order setting,
  // one digit a row; "12345" when a field is not one of the five names.
  static std::string OrderString(std::string_view setting);

  // Reads (and, when missing or blank, writes) the setting in the user
  // folder's ZiZizuv.ini, places the controls and sets their tab order.
  // panelFlag 0: the hedge box and the up-downs sit on the outer entry panel,
  // 67 pixels (73 for the hedge box) below the input panel's coordinates.
  // Returns the first-focus number (the first digit; 1 when there is none).
  static int ArrangeEntryControls(const std::filesystem::path& userFolder, const TEntryControls& c,
                                  int panelFlag);
};

}  // namespace basketplug
