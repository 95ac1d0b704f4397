#pragma once
// TSetEntrustOrder places the order-entry controls of the main window and of
// the mini order window: the five input fields in the user's order
// ([EntrustOrder] Order of ZiZizuv.ini, which is also their tab order), as a
// vertical panel or a horizontal strip ([EntrustOrder] Style), and the six
// information boxes.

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
};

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
                                  bool mini);
  // The placing alone, for a known style and order.
  static void PlaceEntryControls(const TEntryControls& controls, const std::array<int, 5>& order,
                                 bool horizontal, bool mini);
  static void ArrangeInfoBoxes(const TInfoBoxes& boxes, bool horizontal);
  // Chains the focus of the inputs and the order button in the given order.
  static void ApplyTabOrder(const TEntryControls& controls, const TEntryTabOrder& stops);
  // [EntrustOrder] Order, the default written back when empty.
  static std::string ReadEntryOrder(const std::filesystem::path& accountDir);
};

}  // namespace fxdesk
