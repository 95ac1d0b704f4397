#pragma once
// The follow-up engine's view of the VIP main window (TfrmMain::
// TFollowUpHost): the order record's head and trading code, the contract
// list, the trade link and the orders query. Defined in ufrmMainActions.cpp.

#include "mainwindow/tables/uTradeSound.h"
#include "vip/window/actions/uFollowUpEngine.h"
#include "vip/window/actions/uPositionActions.h"
#include "vip/window/ufrmMain.h"

namespace vip {

class TfrmMain::TFollowUpHost : public IFollowUpHost {
 public:
  explicit TFollowUpHost(TfrmMain& main) : main_(main) {}

  void FillEntrustHeader(TEntrustRecord& record) override;
  std::string GetContractExchType(std::string_view contractCode) override;
  bool FillTradingCode(TEntrustRecord& record, std::string_view exchType) override;
  bool SendEntrust(const TEntrustRecord& record) override;
  void ShowWaitingAnswer(std::int32_t functionNo) override;
  void QueryEntrusts() override;

 private:
  TfrmMain& main_;
};

}  // namespace vip
