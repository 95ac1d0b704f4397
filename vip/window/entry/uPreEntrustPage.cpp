/*
 * Connects the pre-order page to the window: the store and send buttons run TPreEntrust's
 * handlers, which come back through this class for the order check, the trading codes, the send
 * and the status line. Those answers are passed on to the order entry and the main window's
 * services, so no order data is kept here.
 */
#include "vip/window/entry/uPreEntrustPage.h"

#include <QPushButton>

#include "mainwindow/entry/uPreEntrust.h"
#include "mainwindow/entry/uPreEntrustWiring.h"
#include "tradelink/records/uBillWord.h"
#include "vip/link/records/uContractList.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/link/seam/uMainFormState.h"
#include "vip/window/entry/uOrderEntry.h"

namespace vip {

TMainPreEntrust::TMainPreEntrust(IMainWindowServices& main, TOrderEntry& entry, QWidget& page,
                                 platform::ui::StringGrid& grid, QWidget& btnPreEntrust, THooks hooks)
    : main_(main), entry_(entry), hooks_(std::move(hooks)) {
  // The page gets this object as its host while the constructor still runs, so the references and
  // hooks must already be set by the initialiser list. From here on read hooks_, as the parameter
  // has been moved from.
  pre_ = fxdesk::BuildPreEntrustPage(*this, page, grid);
  fxdesk::TPreEntrust* pre = pre_.get();
  // One-click mode goes off before the send loop starts.
  QObject::disconnect(pre->btnSendPreEntrust, &QPushButton::clicked, pre, nullptr);
  // The disconnect above removes every clicked connection whose receiver is pre, so this lambda
  // has to call the send handler itself. It must also be connected after the disconnect, because
  // pre is its context object too.
  QObject::connect(pre->btnSendPreEntrust, &QPushButton::clicked, pre, [this, pre] {
    if (hooks_.SwitchOneClickOff) hooks_.SwitchOneClickOff();
    pre->btnSendPreEntrustClick();
  });
  if (auto* button = qobject_cast<QPushButton*>(&btnPreEntrust))
    QObject::connect(button, &QPushButton::clicked, pre, [pre] { pre->btnPreEntrustClick(); });
}

TMainPreEntrust::~TMainPreEntrust() = default;

void TMainPreEntrust::SetUserDir(const std::filesystem::path& userDir) { pre_->SetUserDir(userDir); }

std::optional<TEntrustRecord> TMainPreEntrust::ValidateEntrust() {
  // The record is cleared before the checks fill it, and it is handed out only when they all pass.
  TEntrustRecord record;
  ClearEntrust(record);
  if (!entry_.ValidateEntrust(record)) return std::nullopt;
  return record;
}

std::string TMainPreEntrust::GetContractExchType(const std::string& code) {
  // The vip:: prefix is needed: inside the class the bare name finds this one-argument member
  // instead of the free function.
  return vip::GetContractExchType(main_.Lists().FContractList, code);
}

const TTradingCodeList& TMainPreEntrust::TradingCodes() { return main_.Lists().FTradingCodeList; }

std::string TMainPreEntrust::BranchNo() { return main_.Operator().BranchNo; }

bool TMainPreEntrust::ConfirmAndSendEntrust(TEntrustRecord& record) {
  return entry_.ConfirmAndSendEntrust(record);
}

std::string TMainPreEntrust::BillRefusal() { return fxdesk::BillRefusal(main_.Operator()); }

void TMainPreEntrust::ShowStatus(const std::string& text, bool error) {
  main_.ShowStatusMessage(error ? kStatusError : kStatusInfo, text);
}

void TMainPreEntrust::RefillPreEntrustGrid() {
  if (hooks_.RefillGrid) hooks_.RefillGrid();
}

void TMainPreEntrust::ShowPreEntrustPage() {
  if (hooks_.ShowPage) hooks_.ShowPage();
}

}  // namespace vip
