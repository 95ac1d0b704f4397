#pragma once
// TfrmModiPrice, "撤单改价": the new price and hands of an order that is
// cancelled and sent again. It accepts only once the contract check has
// brought the limits and the inputs pass the checks.

#include "dialogs/orders/uOrderTicket.h"

class QLineEdit;

namespace fxdesk {

class TfrmModiPrice : public TOrderTicket {
 public:
  explicit TfrmModiPrice(QWidget* parent = nullptr);

  QLineEdit* edtEntrustNo = nullptr;
  double FPriceStep = 0;

  // Checks the hedge box from the order's hedge text ("1" or "套保").
  void SetHedgeText(std::string_view hedgeText);
  bool CheckInput() override;
};

}  // namespace fxdesk
