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
  // [EntrustOrder] Order, the default written back when empty.
  static std::string ReadEntryOrder(const std::filesystem::path& accountDir);
};

}  // namespace fxdesk
