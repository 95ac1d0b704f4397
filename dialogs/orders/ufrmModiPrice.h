#pragma once
// TfrmModiPrice, "撤单改价": the new price and hands of an order that is
// cancelled and sent again. It accepts once the inputs pass the checks; the
// edition's rules say whether it first waits for the contract check's limits
// and whether it refuses a market price on "F3".

#include "dialogs/orders/uOrderTicket.h"

class QLineEdit;

namespace fxdesk {

class TfrmModiPrice : public TOrderTicket {
 public:
  explicit TfrmModiPrice(QWidget* parent = nullptr, TModiPriceRules rules = {});

  QLineEdit* edtEntrustNo = nullptr;
  double FPriceStep = 0;

  // Checks the hedge box from the order's hedge text ("1" or "套保").
  void SetHedgeText(std::string_view hedgeText);
  bool CheckInput() override;

 private:
  TModiPriceRules rules_;
};

}  // namespace fxdesk
