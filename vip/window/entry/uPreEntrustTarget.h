#pragma once
// The VIP edition's side of the pre-order flow (fxdesk's TPreEntrust: the
// grid, the ticks, deleting and the send loop): storing the entry in
// PreEntrust.xml with its trading code, and sending a stored pre-order with
// the exchange data of that trading code.
//
// A pre-order is marked sent only when its request went out; one declined or
// refused before sending stays listed. A pre-order whose trading code is no
// longer among the account's trading codes is refused with a status-line
// text instead of going out with empty exchange fields.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/entry/uPreEntrust.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/window/entry/uEntrustFill.h"

namespace vip {

class IPreEntrustTarget : public fxdesk::IPreEntrustHost {
 public:
  // TfrmMain.ValidateEntrust: the order to store, or nullopt (its status
  // text says why).
  virtual std::optional<TEntrustRecord> ValidateEntrust() = 0;
  // GetContractExchType: empty when the contract is unknown.
  virtual std::string GetContractExchType(const std::string& code) = 0;
  // FTradingCodeList.
  virtual const TTradingCodeList& TradingCodes() = 0;
  // The operator block's branch number.
  virtual std::string BranchNo() = 0;
  // ConfirmAndSendEntrust: true only when the request went out on the link
  // (not declined, not refused by a check, not lost with the link).
  virtual bool ConfirmAndSendEntrust(TEntrustRecord& record) = 0;

  bool StorePreEntrust(const std::filesystem::path& file, const std::string& time) final;
  bool SendPreEntrust(const std::filesystem::path& file, const std::string& id,
                      const std::string& futuAccount) final;
};

}  // namespace vip
