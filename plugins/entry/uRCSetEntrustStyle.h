#pragma once
// Re-lays the order panel out for an order type and fills its condition list
// for an exchange: one layout per kind of order (limit, market, stop,
// spread), each placing its rows below the first code label and sizing the
// entry panel to the order button.

#include <optional>
#include <string_view>

class QWidget;

namespace orderplug {

class TfrmOrderPlug;

// The panel's grid: labels at the left, boxes beside them, one row every
// 26 pixels from the first code label's top.
inline constexpr int kLabelX = 6;
inline constexpr int kBoxX = 62;
inline constexpr int kBoxWidth = 135;
inline constexpr int kEditWidth = 119;
inline constexpr int kRowStep = 26;
inline constexpr int kCodeTop = 36;
// The condition box lies this far below its caption's top, across the panel.
inline constexpr int kConditionBelow = 18;

class TRCResetEntrustStyle {
 public:
  TRCResetEntrustStyle() = delete;

  // Clears the entry and lays the panel out for order type 1..6.
  static void ApplyOrderType(TfrmOrderPlug& form, int orderType);
  static void LayoutLimitOrder(TfrmOrderPlug& form);
  static void LayoutMarketOrder(TfrmOrderPlug& form);
  static void LayoutStopOrder(TfrmOrderPlug& form);
  static void LayoutSpreadOrder(TfrmOrderPlug& form);
  // The condition list of an exchange (nullopt: none); an unknown exchange
  // leaves the list as it is.
  static void FillTimeConditions(TfrmOrderPlug& form, std::optional<std::string_view> exchange);
  // Shows the valid-date row for a GTD condition, hides it otherwise.
  static void ShowValidDateForGTD(TfrmOrderPlug& form);

 private:
  static void Prepare(TfrmOrderPlug& form);
  // The limit and the stop layouts: one code, the trigger row for a stop.
  static void LayoutSingleCode(TfrmOrderPlug& form, bool trigger);
  static void PlaceButtonBelow(TfrmOrderPlug& form, QWidget* control);
};

}  // namespace orderplug
