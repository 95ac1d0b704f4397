#pragma once
// The trade pages' view of the VIP main window (TfrmMain::TViewsHost): the
// queries they send, the settings and folders they read and the parts of
// other components a page touches. Defined in ufrmMainViews.cpp.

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

 private:
  TfrmMain& main_;
};

}  // namespace vip
