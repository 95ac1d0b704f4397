#pragma once
// TSetEntrustOrder places the order-entry controls of the main window and of
// the mini order window: the five input fields in the user's order
// ([EntrustOrder] Order of ZiZizuv.ini, which is also their tab order), as a
// vertical panel or a horizontal strip ([EntrustOrder] Style), and the six
// information boxes. The VIP edition's entry places its controls the same
// way with its own parameter set (TEntryLayoutParams): a trading-code field
// beside the code, five information boxes and a tab order fixed by field.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

class QWidget;

namespace fxdesk {

class TInfoBox;

inline constexpr char kDefaultEntryOrder[] = "合约|买卖|开平|价格|数量|";

// The five field numbers in the order of the text (合约 1, 买卖 2, 开平 3,
// 价格 4, 数量 5); 1 2 3 4 5 when an entry of the first five is not a field
// name or a field repeats.
std::array<int, 5> ParseEntryOrder(std::string_view order);

// The controls the arrangement places; a control left null is skipped.
struct TEntryControls {
  std::array<QWidget*, 5> labels{};  // by field number - 1
  std::array<QWidget*, 5> inputs{};
  QWidget* udEntrustPrice = nullptr;
  QWidget* udEntrustAmount = nullptr;
  QWidget* chkHedge = nullptr;
  QWidget* lblHedge = nullptr;
  QWidget* btnEntrust = nullptr;
  QWidget* btnPreEntrust = nullptr;
  QWidget* chkQuickEntrust = nullptr;
  QWidget* lblRealQuickEntrust = nullptr;
  QWidget* chkCancelBeforEntrust = nullptr;
  QWidget* lblCanceBeforEntrust = nullptr;
  // The trading code of the VIP entry, beside the code field.
  QWidget* lblFuturesAccount = nullptr;
  QWidget* cbbFuturesAccount = nullptr;
};

// What differs between the entries that TSetEntrustOrder places.
struct TEntryLayoutParams {
  // Vertical style: the hedge label's distance right of the direction row's
  // label, combo and box; with hedgeLabelClearsBox it never overlaps the box.
  int hedgeLabelGap = 15;
  bool hedgeLabelClearsBox = true;
  // Vertical style: the order button's top relative to the row after the
  // last field.
  int orderButtonOffset = 5;
  // Vertical style: the pre-order button's fixed top; below 0 it lies below
  // the cancel-first caption.
  int preEntrustTop = -1;
  // The tab order stays code, trading code, direction, open/close, price,
  // quantity, order button whatever the chosen order.
  bool tabOrderByField = false;
  // The widest text the trading-code box shows (UTF-8), which both styles
  // give it room for; null: the box is as wide as the fields around it.
  const char* tradingCodeSample = nullptr;
};
// The VIP edition's parameter set: its trading codes of ten characters, the
// financial exchange's with their hedge kind.
inline constexpr TEntryLayoutParams kVipEntryLayout{17, true, -4, 182, true, "TCF4009001|投机"};

// The tab stops of an entry in their tab order: the field numbers 1..5 and
// kOrderButtonStop for the order button.
inline constexpr int kOrderButtonStop = 6;
using TEntryTabOrder = std::array<int, 6>;
// The fields in the entry order, then the order button.
TEntryTabOrder EntryTabOrder(const std::array<int, 5>& order);
// TabCancelCode: while [EntrustOrder] Order (orderText) starts with 合约,
// entering the code box makes it the first stop and the field of the second
// entry the next one; leaving it after an edit makes that field the first
// stop and moves the code box behind the order button, so Tab and Enter go
// on from the second field to the third instead of back into the code box.
// Other orders leave the stops as they are.
void TabOrderOnCodeEnter(TEntryTabOrder& stops, std::string_view orderText);
void TabOrderOnCodeExit(TEntryTabOrder& stops, std::string_view orderText);

// Where the information boxes go: per box (in the order of TInfoBoxes) the
// gap before it and its width in the horizontal row, its left and width in
// the vertical column.
struct TInfoBoxLayout {
  int horizontalStart = 45;
  std::array<int, 6> horizontalGaps{0, 30, 30, 40, 40, 40};
  std::array<int, 6> horizontalWidths{115, 70, 70, 50, 75, 75};
  std::array<int, 6> verticalLefts{48, 48, 48, 48, 48, 48};
  std::array<int, 6> verticalWidths{121, 121, 121, 121, 121, 121};
};
// The VIP edition's five boxes (no separate sell-hold box); beside the
// tables they share one column, right of the longest caption (买持/卖持).
inline constexpr TInfoBoxLayout kVipInfoBoxLayout{45,
                                                  {0, 60, 0, 40, 40, 40},
                                                  {115, 70, 0, 50, 75, 75},
                                                  {62, 62, 0, 62, 62, 62},
                                                  {107, 107, 0, 107, 107, 107}};

struct TInfoBoxes {
  TInfoBox* lbledtEnableMoney = nullptr;
  TInfoBox* lbledtBuyHoldInfo = nullptr;
  TInfoBox* lbledtSellHoldInfo = nullptr;
  TInfoBox* lbledtEnableAmount = nullptr;
  TInfoBox* lbledtDownLimit = nullptr;
  TInfoBox* lbledtUpLimit = nullptr;
};

class TSetEntrustOrder {
 public:
  // Reads Style and Order from the account folder's ZiZizuv.ini (the default
  // order written back when the key is empty; mini forces the vertical
  // style), places the controls and returns the number of the first field.
  static int ArrangeEntryControls(const std::filesystem::path& accountDir, const TEntryControls& controls,
                                  bool mini, const TEntryLayoutParams& params = {});
  // The placing alone, for a known style and order.
  static void PlaceEntryControls(const TEntryControls& controls, const std::array<int, 5>& order,
                                 bool horizontal, bool mini, const TEntryLayoutParams& params = {});
  static void ArrangeInfoBoxes(const TInfoBoxes& boxes, bool horizontal, const TInfoBoxLayout& layout = {});
  // Chains the focus of the inputs and the order button in the given order
  // (the trading code follows the code field).
  static void ApplyTabOrder(const TEntryControls& controls, const TEntryTabOrder& stops);
  // [EntrustOrder] Order, the default written back when empty.
  static std::string ReadEntryOrder(const std::filesystem::path& accountDir);
};

}  // namespace fxdesk
