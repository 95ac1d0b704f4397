/*
 * Rearranges the order panel's existing widgets for an order type and keeps the condition list and
 * the date row in step with it. ApplyOrderType clears the entry and picks a layout; the layout
 * calls Prepare to hide the optional rows, places the rows it needs and ends with
 * PlaceButtonBelow, which sizes the panels around the last control. The class holds no state:
 * positions already set on the form's widgets are the input of later steps, so the order of calls
 * matters.
 */
#include "plugins/entry/uRCSetEntrustStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <initializer_list>

#include "plugins/entry/ufrmOrderPlug.h"

namespace orderplug {

namespace {

struct TRow {
  QLabel* label;
  QWidget* box;
  int boxAbove = 6;  // how far the box sits above its label's top
};

// The condition box lies under its caption across the panel: its longest
// texts ("5 GTD指定日期前有效") need more than the box column's width.
void PlaceConditionRow(TfrmOrderPlug& f, int top) {
  f.lblEntrustCondition->move(kLabelX, top);
  f.cbbEntrustCondition->setGeometry(kLabelX, top + kConditionBelow, f.pnlEntrustInput->width() - 2 * kLabelX,
                                     f.cbbEntrustCondition->height());
  f.lblEntrustCondition->show();
  f.cbbEntrustCondition->show();
}

// Places the rows from the first code label down, then the up-downs beside
// their edits and the hedge box beside the side box.
void PlaceRows(TfrmOrderPlug& f, const std::vector<TRow>& rows) {
  int top = kCodeTop;
  for (const TRow& row : rows) {
    row.label->move(kLabelX, top);
    // The third row, for example, has its label at 36 + 2 * 26 = 88 and, with the default offset,
    // its box at 82.
    row.box->move(kBoxX, top - row.boxAbove);
    row.label->show();
    row.box->show();
    top += kRowStep;
  }
  f.udEntrustPrice->move(kBoxX + kEditWidth, f.edtEntrustPrice->y());
  f.udSpringPrice->move(kBoxX + kEditWidth, f.edtSpringPrice->y());
  f.udEntrustAmount->move(kBoxX + kEditWidth, f.edtEntrustAmount->y());
  // isVisibleTo asks whether the edit would show once the form does, so this also works while the
  // form itself is still hidden.
  f.udSpringPrice->setVisible(f.edtSpringPrice->isVisibleTo(&f));
  // The side box shrinks to 83 pixels and ends at x 145, which leaves room for the hedge check box
  // at 149 and its label at 167.
  f.cbbEntrustBS->resize(kBoxWidth - 52, 22);
  f.chkHedge->move(kBoxX + kBoxWidth - 48, f.lblEntrustBS->y() - 1);
  f.lblHedge->move(kBoxX + kBoxWidth - 30, f.lblEntrustBS->y());
  f.chkHedge->raise();
  f.lblHedge->raise();
}

}  // namespace

void TRCResetEntrustStyle::ApplyOrderType(TfrmOrderPlug& f, int orderType) {
  if (f.cbbOrderType->currentIndex() != orderType - 1) f.cbbOrderType->setCurrentIndex(orderType - 1);
  if (QAbstractButton* radio = f.rgOrderTypeButtons->button(orderType - 1)) radio->setChecked(true);
  // The edits are cleared before the layout runs, because LayoutMarketOrder writes a 0 into the
  // price edit that must survive.
  f.cbbEntrustCode->setEditText({});
  f.cbbEntrustCode2->setEditText({});
  f.codeHint_.clear();
  f.edtEntrustPrice->clear();
  f.edtSpringPrice->clear();
  f.edtEntrustAmount->clear();
  f.udEntrustPrice->setEnabled(orderType != otMarket);
  switch (orderType) {
    case otMarket:
      LayoutMarketOrder(f);
      break;
    case otStopProfit:
    case otStopLoss:
      LayoutStopOrder(f);
      break;
    case otArbitrage:
    case otSwap:
      LayoutSpreadOrder(f);
      break;
    default:
      LayoutLimitOrder(f);
      break;
  }
}

// Undoes what the previous layout left, such as the price edit a market order disabled. It must
// run before the rows are placed, since it hides widgets that PlaceRows shows again. The condition
// list stays empty until FillTimeConditions runs.
void TRCResetEntrustStyle::Prepare(TfrmOrderPlug& f) {
  f.dtpValidDate->setDate(QDate::currentDate());
  f.cbbEntrustCondition->clear();
  f.edtEntrustPrice->setEnabled(true);
  f.edtEntrustPrice->clear();
  f.chkHedge->setChecked(false);
  for (QWidget* w : std::initializer_list<QWidget*>{f.lblEntrustCode2, f.cbbEntrustCode2, f.lblSpringPrice,
                                                    f.edtSpringPrice, f.udSpringPrice, f.lblEntrustCondition,
                                                    f.cbbEntrustCondition, f.lblValidDate, f.dtpValidDate})
    w->hide();
}

void TRCResetEntrustStyle::LayoutLimitOrder(TfrmOrderPlug& f) { LayoutSingleCode(f, false); }

void TRCResetEntrustStyle::LayoutMarketOrder(TfrmOrderPlug& f) {
  LayoutLimitOrder(f);
  f.edtEntrustPrice->setText("0");
  f.edtEntrustPrice->setEnabled(false);
}

void TRCResetEntrustStyle::LayoutStopOrder(TfrmOrderPlug& f) { LayoutSingleCode(f, true); }

void TRCResetEntrustStyle::LayoutSingleCode(TfrmOrderPlug& f, bool trigger) {
  Prepare(f);
  f.lblEntrustCode->setText("合约代码");
  f.chkHedge->setEnabled(true);
  std::vector<TRow> rows{{f.lblEntrustCode, f.cbbEntrustCode},
                         {f.lblEntrustBS, f.cbbEntrustBS, 5},
                         {f.lblEntrustKP, f.cbbEntrustKP},
                         {f.lblEntrustPrice, f.edtEntrustPrice}};
  if (trigger) rows.push_back({f.lblSpringPrice, f.edtSpringPrice});
  rows.push_back({f.lblEntrustAmount, f.edtEntrustAmount});
  PlaceRows(f, rows);
  // The condition row follows the last placed row: five rows put its caption at 36 + 5 * 26 = 166,
  // and the trigger row of a stop order moves it to 192.
  PlaceConditionRow(f, kCodeTop + static_cast<int>(rows.size()) * kRowStep);
  PlaceButtonBelow(f, f.cbbEntrustCondition);
}

// The condition row stays hidden, as the spread checks set the conditions themselves. Prepare has
// already unticked the hedge box, so disabling it here keeps it off.
void TRCResetEntrustStyle::LayoutSpreadOrder(TfrmOrderPlug& f) {
  Prepare(f);
  f.lblEntrustCode->setText("合约1");
  f.chkHedge->setEnabled(false);
  PlaceRows(f, {{f.lblEntrustCode, f.cbbEntrustCode},
                {f.lblEntrustCode2, f.cbbEntrustCode2, 5},
                {f.lblEntrustBS, f.cbbEntrustBS},
                {f.lblEntrustKP, f.cbbEntrustKP},
                {f.lblEntrustPrice, f.edtEntrustPrice},
                {f.lblEntrustAmount, f.edtEntrustAmount}});
  PlaceButtonBelow(f, f.edtEntrustAmount);
}

// The control must already be in place, because the button, the entry panel's height and the info
// panel's top are derived from its position in turn. The info panel takes the height left in the
// form, but at least 40 pixels.
void TRCResetEntrustStyle::PlaceButtonBelow(TfrmOrderPlug& f, QWidget* control) {
  f.btnEntrust->move(kBoxX, control->y() + 30);
  f.pnlEntrustInput->resize(f.pnlEntrustInput->width(), f.btnEntrust->y() + 30);
  const int infoTop = f.pnlEntrustInput->y() + f.pnlEntrustInput->height() + 5;
  f.pnlEntrustInfo->setGeometry(2, infoTop, 205, std::max(40, f.height() - infoTop - 2));
  f.mmoHint->setGeometry(0, 0, f.pnlEntrustInfo->width(), f.pnlEntrustInfo->height());
}

void TRCResetEntrustStyle::FillTimeConditions(TfrmOrderPlug& f, std::optional<std::string_view> exchange) {
  const auto list = TimeConditions(exchange, f.OrderType());
  if (!list) return;
  QComboBox* box = f.cbbEntrustCondition;
  // Clearing and refilling would otherwise emit index changes for half-built lists. As the final
  // selection is silent too, the caller has to update the date row through ShowValidDateForGTD.
  box->blockSignals(true);
  box->clear();
  for (const std::string& item : list->items) box->addItem(QString::fromStdString(item));
  box->setCurrentIndex(list->selected);
  box->blockSignals(false);
}

void TRCResetEntrustStyle::ShowValidDateForGTD(TfrmOrderPlug& f) {
  // A hidden condition box means a spread layout, whose button must stay below the quantity row.
  if (!f.cbbEntrustCondition->isVisibleTo(&f)) return;
  if (f.cbbEntrustCondition->currentText().contains("GTD")) {
    f.lblValidDate->move(kLabelX, f.cbbEntrustCondition->y() + kRowStep + 6);
    f.dtpValidDate->move(kBoxX, f.lblValidDate->y() - 6);
    // Every call with a GTD condition sets the date back to today, replacing a date picked before.
    f.dtpValidDate->setDate(QDate::currentDate());
    f.lblValidDate->show();
    f.dtpValidDate->show();
    PlaceButtonBelow(f, f.dtpValidDate);
  } else {
    f.lblValidDate->hide();
    f.dtpValidDate->hide();
    PlaceButtonBelow(f, f.cbbEntrustCondition);
  }
}

}  // namespace orderplug
