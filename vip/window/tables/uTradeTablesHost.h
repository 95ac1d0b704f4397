#pragma once
// What the VIP trade pages need of the main window: the query requests of
// the pages, contract price formats, the dictionary, the account folder and
// the parts of other components a page refresh touches (the entry area's
// layout, the bank page, the order cancel). The main window lends an adapter
// over its trade link; tests record the queries with a fake.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "vip/link/records/uRequestRecords.h"

namespace fxdesk {
class TMemDB;
}

namespace platform::ui {
class StringGrid;
}

namespace vip {

class ITradeTablesHost {
 public:
  virtual ~ITradeTablesHost() = default;

  // TfrmMain.FillRequestHeader: a zero-filled header with the session's fund
  // account, password and station text.
  virtual TRequestHeader FillRequestHeader() = 0;
  // Sends a query: 622201 orders, 622202 fills, 1508 funds, 1503 positions,
  // 404 fund journal.
  virtual void SendQuery(std::int32_t functionNo, const TRequestHeader& header) = 0;
  // The waiting text and the request time-out (TfrmMain.ShowWaitingAnswer).
  virtual void ShowWaitingAnswer(std::int32_t functionNo) = 0;
  // Decimals of a contract's price format; -1 when it has none.
  virtual int PriceDecimals(std::string_view code) = 0;
  virtual const fxdesk::TMemDB* Dictionary() = 0;
  // The account folder (program folder + fund account); empty before log-in.
  virtual std::filesystem::path UserDir() = 0;
  // The contract list (1510) has been received completely once.
  virtual bool ContractListLoaded() = 0;
  // Milliseconds of the tick clock.
  virtual std::uint32_t TickCount();

  // The bank tab is enabled for the account.
  virtual bool BankTabEnabled() { return false; }
  // The bank page's refresh (fromTimer: the refresh timer's, which also asks
  // the funds).
  virtual void RefreshBankPage(bool /*fromTimer*/) {}
  // The entry area's layout for a page (TfrmMain.RefreshActiveTab step 1).
  virtual void LayoutEntryArea(int /*page*/) {}
  // Esc: the entry's contract, amount and price are cleared.
  virtual void ClearEntryInput() {}
  // A double click on an order row, or Delete on it: the order is cancelled
  // (AdvGridEntrustDblClickCell).
  virtual void CancelEntrustRow(platform::ui::StringGrid& /*grid*/, int /*row*/) {}
  // TfrmMain.SaveTradeIniInt: an integer of the account's ZiZizuv.ini [Param].
  virtual void SaveTradeIniInt(std::string_view /*key*/, int /*value*/) {}
  // A problem with a grid (a fill that stopped, a style colour): the status
  // line in red and the application log.
  virtual void ReportProblem(const std::string& /*text*/) {}
  // The units a lot of the contract holds (the contract list's); 0 when the
  // list does not hold it.
  virtual int ContractMultiplier(std::string_view /*code*/) { return 0; }
  // The positions page lists other contracts: their quotes are wanted.
  virtual void HeldContractsChanged() {}
};

}  // namespace vip
