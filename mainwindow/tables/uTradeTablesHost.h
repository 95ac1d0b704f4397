#pragma once
// What the trade tables need of the main window: the query requests of the
// pages, the position list, contract price formats, the dictionary, the
// user folder and a few settings. The main window lends an adapter over its
// trade link (mainwindow/uWireTables.h); tests record the queries with a fake.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "mainwindow/tables/uRCCommnGrid.h"

class QWidget;

namespace fxdesk {

struct TRequestHeader;
class TMemDB;

class ITradeTablesHost {
 public:
  virtual ~ITradeTablesHost() = default;

  // A query header of the session (TfrmMain.FillRequestHeader).
  virtual TRequestHeader NewRequestHeader() = 0;
  // Sends a query: 634103 orders, 634109 fills, 1506 fills by contract,
  // 634101 fund, 404 account flows (header); 1012 transfer requests from the
  // given position (the session record travels instead of a header).
  virtual void SendQuery(std::int32_t functionNo, const TRequestHeader& header) = 0;
  virtual void SendBankTransferQuery(std::string_view position) = 0;
  virtual void ShowWaitingAnswer(std::int32_t functionNo) = 0;
  // The position refresh (a synchronous rebuild of the position list that
  // refills both position grids).
  virtual void RefreshHolds() = 0;
  virtual const THoldList& HoldList() = 0;
  virtual int PriceDecimals(std::string_view code) = 0;
  virtual const TMemDB* Dictionary() = 0;
  // The user folder (program folder + fund account); empty before log-in.
  virtual std::filesystem::path UserDir() = 0;
  virtual bool FundBarShown() = 0;
  virtual bool BankTransferAllowed() = 0;
  virtual bool LockHoldShowing() { return false; }
  // The bank page: while its fund-password check shows, the page only puts
  // the focus into the check's edit; otherwise the transfer accounts are
  // loaded (asked for, 452, while the bank list is empty).
  virtual bool BankFundPassCheckShown() { return false; }
  virtual void FocusBankFundPassCheck() {}
  virtual void LoadTransferAccounts() {}
  // The group plug-in acts for the host (F3, F4 and F5 go to it).
  virtual bool GroupPluginActive() { return false; }
  virtual void SendPluginHotKey(std::string_view /*key*/) {}
  virtual void SendPluginRefresh() {}
  // Layout of the entry area for a page (the entry panel's owner does it).
  virtual void LayoutEntryArea(int /*page*/) {}
  // Esc: the entry panel clears its input.
  virtual void ClearEntryInput() {}
  virtual void RefreshEntryInfo() {}
  // Milliseconds of the system tick count.
  virtual std::uint32_t TickCount();
  // A problem the tables met (a damaged file): status line and application log.
  virtual void ReportProblem(const std::string& /*text*/) {}
};

}  // namespace fxdesk
