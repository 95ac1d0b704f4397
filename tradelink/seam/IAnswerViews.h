#pragma once
// Windows and panels the answer handlers write into, as the main window lends
// them through IMainWindowServices: the main order-entry panel, the entry
// dialogs (amend price, position close, lock position), the mini order window
// and the booked-transfer window. A window that does not exist is lent as a
// null pointer; IsShowing tells whether it is visible. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WindowMessages.h"

class TBizUnpacker;

namespace fxdesk {

// The grids the answer handlers fill.
enum class TTradeGrid : std::uint8_t {
  AdvGridEntrust,
  AdvGridQueryEntrust,
  AdvGridQueryBusin,
  AdvGridQueryBusinF,
  AdvGridQueryFund,
  AdvGridQueryHold,
  AdvGridQueryCurrent,
  AdvGridBankReq,
  AdvGrid_LockHold,        // lock-position window
  AdvGridQueryHisEntrust,  // history window
  AdvGridQueryHisBusin,    // history window
  AdvGridPreService,       // booked-transfer window
};

// The main order-entry panel.
class IEntryPanel {
 public:
  virtual ~IEntryPanel() = default;

  // cbbEntrustCode: text (setting it puts the caret at the end), Hint (the
  // exchange type of the checked contract) and Tag.
  virtual std::string CodeText() const = 0;
  virtual void SetCodeText(std::string_view text) = 0;
  virtual void SetCodeHint(std::string_view exchType) = 0;
  virtual void SetCodeTag(int tag) = 0;
  // edtEntrustPrice and the price mode of lblEntrustPrice (Tag 0 fixed, 1 follow).
  virtual std::string PriceText() const = 0;
  virtual void SetPriceText(std::string_view text) = 0;
  virtual void SelectAllPrice() = 0;
  virtual int PriceMode() const = 0;
  // Whether a contract check's answer may put the last price into an empty
  // price box: not when an order cleared the box after the check was sent.
  virtual bool TakesCheckedPrice() const { return true; }
  // cbbEntrustKP items; removing the selected item is the caller's business
  // only after it moved the selection.
  virtual std::vector<std::string> OpenCloseItems() const = 0;
  virtual std::string OpenCloseText() const = 0;
  virtual void SetOpenCloseIndex(int index) = 0;
  virtual void AddOpenCloseItem(std::string_view text) = 0;
  virtual void RemoveOpenCloseItem(std::string_view text) = 0;
  // cbbEntrustBS selected index: 0 buy, 1 sell.
  virtual int BuySellIndex() const = 0;
  // udEntrustPrice.Tag: the price step in thousandths.
  virtual void SetPriceStepTag(int tag) = 0;
  // lbledtEnableAmount and lbledtEnableMoney. The money an answer about an
  // order or a contract names shows only until the fund's figure is known.
  virtual void SetEnableAmount(std::string_view text) = 0;
  virtual void SetEnableMoney(std::string_view text) = 0;
  // The fund's figure of the money available (the fund answer's, or that
  // moved with the positions' profit as the fund bar shows it): from then
  // on lbledtEnableMoney shows this figure alone.
  virtual void SetFundMoney(std::string_view text) { SetEnableMoney(text); }
};

// An entry dialog that a contract check fills: the amend-price window
// (limits only), the position-close window and the lock-position window.
class IEntryDialog {
 public:
  virtual ~IEntryDialog() = default;
  virtual bool IsShowing() const = 0;
  // Tag of its buy/sell field: 1 buy, 2 sell.
  virtual int BuySellTag() const = 0;
  virtual void SetPriceText(std::string_view text) = 0;
  virtual void SetLimits(double upper, double lower) = 0;
  virtual void SetPriceStepTag(int tag) = 0;
  virtual void SetExchangeHint(std::string_view exchType) = 0;
  // The contract check answered with a failure: the limits stay unknown.
  virtual void ContractCheckFailed() {}
  // The contract whose check the dialog waits for; empty when unknown.
  virtual std::string CheckedContract() const { return {}; }
};

// The mini order window.
class IMiniEntrust {
 public:
  virtual ~IMiniEntrust() = default;
  virtual bool IsShowing() const = 0;
  virtual void ApplyContractCheck(bool ok, TBizUnpacker& unpacker) = 0;
  virtual void ShowStatusMessage(std::uint8_t kind, std::string_view text) = 0;
  virtual void SetEnableAmount(std::string_view text) = 0;
  // kind 0 failure, 1 success.
  virtual void ShowEntrustResult(int kind, std::string_view text) = 0;
};

// The booked-transfer window.
class IPreServiceWindow {
 public:
  virtual ~IPreServiceWindow() = default;
  virtual bool IsShowing() const = 0;
  // kind 0 a bank account for transfers, 1 a futures-side bank account.
  virtual void AddBank(int kind, std::string_view bankNo, std::string_view bankAccount,
                       std::string_view bankName) = 0;
  // Receives WM_PRESERVICE_RESULT.
  virtual platform::WindowHandle Handle() const = 0;
};

}  // namespace fxdesk
