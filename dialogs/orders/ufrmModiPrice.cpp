/*
 * Extends the shared order ticket with a read-only order number, a price step and a rule set, and
 * turns the ticket's texts and limits into one input for the price check.
 */
#include "dialogs/orders/ufrmModiPrice.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace fxdesk {

TfrmModiPrice::TfrmModiPrice(QWidget* parent, TModiPriceRules rules)
    : TOrderTicket(QStringLiteral("撤单改价"),
                   {"合约代码：", "买卖：", "开平：", "改单委托价格：", "改单委托数量："}, parent),
      rules_(rules) {
  setFixedSize(382, 230);
  auto* label = new QLabel(QStringLiteral("委托号："), this);
  label->setGeometry(12, 160, 120, 24);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edtEntrustNo = new QLineEdit(this);
  edtEntrustNo->setGeometry(138, 160, 150, 26);
  edtEntrustNo->setReadOnly(true);
}

void TfrmModiPrice::SetHedgeText(std::string_view hedgeText) {
  chkHedge->setChecked(hedgeText == "1" || hedgeText == "套保");
}

// Copies texts and limits afresh at each call, so limits that arrive later count on the next try.
// Report turns the check's outcome into the result.
bool TfrmModiPrice::CheckInput() {
  TModiPriceInput in;
  in.price = PriceText();
  in.amount = AmountText();
  in.priceFormat = FPriceFormat;
  in.exchType = FExchType;
  in.upLimit = FUpLimit;
  in.downLimit = FDownLimit;
  in.priceStep = FPriceStep;
  in.limitsKnown = FLimitsKnown;
  return Report(CheckModiPrice(in, rules_));
}

}  // namespace fxdesk
