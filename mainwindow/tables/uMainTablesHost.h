#pragma once
// The main window's side of the trade tables: queries go out on the trade
// link with the session's header, positions and settings come from the main
// window's shared state.

#include "mainwindow/tables/uTradeTablesHost.h"

namespace fxdesk {

class TfrmMain;

class TMainTablesHost : public ITradeTablesHost {
 public:
  explicit TMainTablesHost(TfrmMain& main) : main_(main) {}

  TRequestHeader NewRequestHeader() override;
  void SendQuery(std::int32_t functionNo, const TRequestHeader& header) override;
  void SendBankTransferQuery(std::string_view position) override;
  void ShowWaitingAnswer(std::int32_t functionNo) override;
  void RefreshHolds() override;
  const THoldList& HoldList() override;
  int PriceDecimals(std::string_view code) override;
  const TMemDB* Dictionary() override;
  std::filesystem::path UserDir() override;
  bool FundBarShown() override;
  bool BankTransferAllowed() override;
  bool LockHoldShowing() override;
  bool BankFundPassCheckShown() override;
  void FocusBankFundPassCheck() override;
  void LoadTransferAccounts() override;
  bool GroupPluginActive() override;
  void SendPluginHotKey(std::string_view key) override;
  void SendPluginRefresh() override;
  void RefreshEntryInfo() override;
  void LayoutEntryArea(int page) override;
  void ClearEntryInput() override;

 private:
  TfrmMain& main_;
};

}  // namespace fxdesk
