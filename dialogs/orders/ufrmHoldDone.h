#pragma once
// TfrmHoldDone, "反向开仓": the closing order of a reverse open, whose price
// and hands the trader may change before it goes.

#include "dialogs/orders/uOrderTicket.h"

namespace fxdesk {

class TfrmHoldDone : public TOrderTicket {
 public:
  explicit TfrmHoldDone(QWidget* parent = nullptr);
  bool CheckInput() override;

  // The VIP edition takes a price of 0 on "F3" as well.
  bool MarketOnF3 = false;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace fxdesk
