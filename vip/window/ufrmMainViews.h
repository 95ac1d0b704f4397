#pragma once
// The trade pages' view of the VIP main window (TfrmMain::TViewsHost): the
// queries they send, the settings and folders they read and the parts of
// other components a page touches. Defined in ufrmMainViews.cpp.

#include "mainwindow/prices/uQuoteSubscriptions.h"
#include "vip/window/tables/uTradeTablesHost.h"
#include "vip/window/ufrmMain.h"

namespace vip {

class TfrmMain::TViewsHost : public ITradeTablesHost {
 public:
  explicit TViewsHost(TfrmMain& main);

  TRequestHeader FillRequestHeader() override;
  void SendQuery(std::int32_t functionNo, const TRequestHeader& header) override;
  void ShowWaitingAnswer(std::int32_t functionNo) override;
  int PriceDecimals(std::string_view code) override;
  const fxdesk::TMemDB* Dictionary() override;
  std::filesystem::path UserDir() override;
  bool ContractListLoaded() override;
  bool BankTabEnabled() override;
  void RefreshBankPage(bool fromTimer) override;
  void LayoutEntryArea(int page) override;
  void ClearEntryInput() override;
  void CancelEntrustRow(platform::ui::StringGrid& grid, int row) override;
  void SaveTradeIniInt(std::string_view key, int value) override;
  void ReportProblem(const std::string& text) override;
  int ContractMultiplier(std::string_view code) override;
  void HeldContractsChanged() override;

 private:
  TfrmMain& main_;
};

// The push link as the quote subscriptions use it; this edition has no
// combination quotes.
class TfrmMain::TQuoteLink : public fxdesk::IQuoteSubscriptionLink {
 public:
  explicit TQuoteLink(TfrmMain& main) : main_(main) {}
  // The link while it is usable, else null.
  fxdesk::IQuoteSubscriptionLink* Usable();
  void CancelSubscription(std::int32_t cancelType, std::int32_t issueType) override;
  void SubscribeQuotes(const std::vector<std::string>& codes) override;
  void QueryQuoteSnapshot(const std::vector<std::string>& codes) override;
  void SubscribeArbitrageQuotes(const std::vector<std::string>& /*codes*/) override {}
  void QueryArbitrageSnapshot(const std::vector<std::string>& /*codes*/) override {}

 private:
  TfrmMain& main_;
};

}  // namespace vip
