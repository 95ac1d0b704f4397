/*
 * Gathers the ticket's boxes, price format, exchange and limits for the reverse-open check and
 * reports the verdict.
 */
#include "dialogs/orders/ufrmHoldDone.h"

#include <QPushButton>

namespace fxdesk {

TfrmHoldDone::TfrmHoldDone(QWidget* parent)
    : TOrderTicket(QStringLiteral("反向开仓"), {"合约代码", "买卖", "开平", "价格", "数量"}, parent) {}

bool TfrmHoldDone::CheckInput() {
  THoldDoneInput in;
  in.marketOnF3 = MarketOnF3;
  in.price = PriceText();
  in.amount = AmountText();
  in.priceFormat = FPriceFormat;
  in.exchType = FExchType;
  in.upLimit = FUpLimit;
  in.downLimit = FDownLimit;
  return Report(CheckHoldDone(in));
}

void TfrmHoldDone::showEvent(QShowEvent* event) {
  TOrderTicket::showEvent(event);
  // Set after the base handler, so a focus chosen there does not win.
  btnOK->setFocus();
}

}  // namespace fxdesk
