#pragma once
// What one-click orders and pre-orders need from the entry panel, the price
// pages and the trade pages: a narrow seam that the main window implements
// over its components and tests implement with a fake.

#include <optional>
#include <string>

#include "tradelink/records/uEntrustRecord.h"

namespace fxdesk {

// The cells of the selected price row that one-click orders read, as shown.
struct TQuickPriceRow {
  std::string Code;
  std::string ExchType;
  std::string BuyPrice1;
  std::string SellPrice1;
  std::string CurrentPrice;
  std::string UpLimitPrice;
  std::string DownLimitPrice;
};

// How the panel is filled before a one-click order is submitted.
struct TQuickEntryFill {
  std::string code;
  std::string exchange;  // the code box's hint
  std::string upLimit, downLimit;
  bool buy = true;
  std::string price;
  std::optional<std::string> hands;  // unset: the quantity box keeps what it holds
  bool autoOpenClose = true;         // select "7 自动" (when the box is enabled)
};

class IQuickEntryTarget {
 public:
  virtual ~IQuickEntryTarget() = default;

  // The selected row of the price page shown; nullopt on the combination
  // page or without a page.
  virtual std::optional<TQuickPriceRow> SelectedPriceRow() = 0;
  // The refusal of an opening order while the bill waits for its
  // confirmation (uBillWord.h); empty when it waits for nothing.
  virtual std::string BillRefusal() = 0;
  // The trade pages show a page after the pre-order page (flow, bank, bill).
  virtual bool TradePageAfterPreEntrust() = 0;
  // Status line; red for refusals.
  virtual void ShowStatus(const std::string& text, bool error) = 0;

  virtual std::string PriceText() = 0;
  virtual std::string QuantityText() = 0;
  virtual bool QuantityHasFocus() = 0;
  // Types a character into the quantity box as if the user had pressed it.
  virtual void TypeIntoQuantity(char digit) = 0;
  // True when the hedge box shows "套保" (hedging), false for speculation.
  virtual bool HedgeIsHedging() = 0;
  // The open/close box's item as shown ("7 自动").
  virtual std::string OpenCloseItemText() = 0;
  virtual void FillEntry(const TQuickEntryFill& fill) = 0;
  // One-click look of the panel on or off: geometry with the multiplier row,
  // the price label "固定价", the boxes greyed (button face) or white again.
  virtual void SetQuickEntryLook(bool on) = 0;
  virtual void FocusOrderButton() = 0;
  // SubmitEntrust(source) of the panel: its own checks, the multiplier, send.
  virtual void SubmitEntrust(int source) = 0;
};

inline constexpr int kQuickEntrustSource = 4;

}  // namespace fxdesk
