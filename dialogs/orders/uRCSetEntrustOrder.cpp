/*
 * Turns a saved entry order into widget positions and a tab chain. ArrangeEntryControls reads the
 * account's settings, ParseEntryOrder makes five field numbers of the text, and PlaceEntryControls
 * walks through them with a running x or y, so a field's place depends on the real size of those
 * before it; it ends in ApplyTabOrder. The two code-box functions only change an array of stops,
 * which takes effect when it is passed to ApplyTabOrder. Nothing is kept here between calls.
 */
#include "dialogs/orders/uRCSetEntrustOrder.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <algorithm>

#include "dialogs/orders/uEntryWidgets.h"
#include "platform/core/IniFile.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

constexpr const char* kFieldNames[5] = {"合约", "买卖", "开平", "价格", "数量"};
constexpr char kIniName[] = "ZiZizuv.ini";
constexpr char kSection[] = "EntrustOrder";

// Numbers start at 1 so that 0 can mean no match. The comparison is exact: an entry with a blank
// beside the name is unknown.
int FieldNumber(std::string_view entry) {
  for (int f = 0; f < 5; ++f)
    if (entry == kFieldNames[f]) return f + 1;
  return 0;
}

int Bottom(const QWidget* w) { return w->y() + w->height(); }
int Right(const QWidget* w) { return w->x() + w->width(); }

void Place(QWidget* w, int left, int top) {
  if (w) w->move(left, top);
}

void SizeLabel(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) label->adjustSize();
}

// The trading-code box's width: at least `least`, and wide enough to show
// the sample and each item it holds whole beside its arrow, in its font and
// style.
int TradingCodeBoxWidth(QWidget* w, const char* sample, int least) {
  auto* box = qobject_cast<QComboBox*>(w);
  if (box == nullptr) return least;
  const QFontMetrics metrics = box->fontMetrics();
  int text = sample ? metrics.horizontalAdvance(QString::fromUtf8(sample)) : 0;
  for (int i = 0; i < box->count(); ++i) text = std::max(text, metrics.horizontalAdvance(box->itemText(i)));
  if (text == 0) return least;
  QStyleOptionComboBox option;
  option.initFrom(box);
  // initFrom fills in the general widget state alone; whether the box is editable or framed also
  // changes the size the style asks for.
  option.editable = box->isEditable();
  option.frame = box->hasFrame();
  const QSize needed =
      box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), box);
  return std::max(least, needed.width());
}

}  // namespace

std::array<int, 5> ParseEntryOrder(std::string_view order) {
  std::array<int, 5> result{};
  bool seen[6] = {};
  for (int i = 0; i < 5; ++i) {
    const std::string entry = TToolKit::GetField(order, i, '|');
    const int number = FieldNumber(entry);
    // One unknown or repeated entry discards the whole text: 合约|合约|开平|价格|数量 stops at the second
    // entry and gives 1 2 3 4 5. The result is therefore a permutation of 1 to 5, which
    // PlaceEntryControls needs for its array indexes.
    if (number == 0 || seen[number]) return {1, 2, 3, 4, 5};
    seen[number] = true;
    result[static_cast<std::size_t>(i)] = number;
  }
  return result;
}

namespace {

// The stop moved to index, the others keeping their order.
void MoveStop(TEntryTabOrder& stops, int stop, std::size_t index) {
  auto* at = std::find(stops.begin(), stops.end(), stop);
  if (at == stops.end()) return;
  auto* to = stops.begin() + static_cast<std::ptrdiff_t>(index);
  // Rotating just the span between the two places keeps the rest in order: moving 1 to index 5 in
  // 1 2 3 4 5 6 gives 2 3 4 5 6 1. index must be below the array's size.
  if (at < to)
    std::rotate(at, at + 1, to + 1);
  else
    std::rotate(to, at, at + 1);
}

// The field of the second entry when the first is 合约, else 0.
int SecondAfterCode(std::string_view orderText) {
  if (TToolKit::GetField(orderText, 0, '|') != kFieldNames[0]) return 0;
  const int second = FieldNumber(TToolKit::GetField(orderText, 1, '|'));
  return second == 1 ? 0 : second;
}

}  // namespace

TEntryTabOrder EntryTabOrder(const std::array<int, 5>& order) {
  return {order[0], order[1], order[2], order[3], order[4], kOrderButtonStop};
}

void TabOrderOnCodeEnter(TEntryTabOrder& stops, std::string_view orderText) {
  const int second = SecondAfterCode(orderText);
  if (second == 0) return;
  // The code box goes first; placing the second field before it would let this move push that
  // field on to index 2. From 2 3 4 5 6 1 with 买卖 second the result is 1 2 3 4 5 6.
  MoveStop(stops, 1, 0);
  MoveStop(stops, second, 1);
}

void TabOrderOnCodeExit(TEntryTabOrder& stops, std::string_view orderText) {
  const int second = SecondAfterCode(orderText);
  if (second == 0) return;
  MoveStop(stops, second, 0);
  MoveStop(stops, 1, stops.size() - 1);
}

void TSetEntrustOrder::ApplyTabOrder(const TEntryControls& c, const TEntryTabOrder& stops) {
  QWidget* previous = nullptr;
  auto chain = [&previous](QWidget* w) {
    if (!w) return;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  };
  for (const int stop : stops) {
    // A stop other than kOrderButtonStop is used as an index, so it must lie in 1 to 5.
    chain(stop == kOrderButtonStop ? c.btnEntrust : c.inputs[static_cast<std::size_t>(stop - 1)]);
    // The trading-code box has no stop number; it travels with the code field wherever stop 1
    // goes.
    if (stop == 1) chain(c.cbbFuturesAccount);
  }
}

std::string TSetEntrustOrder::ReadEntryOrder(const std::filesystem::path& accountDir) {
  // Before the log-in there is no account folder: the default order, and no
  // settings file of whatever folder the program was started from.
  if (accountDir.empty()) return kDefaultEntryOrder;
  platform::IniFile ini(accountDir / kIniName);
  std::string order = ini.readString(kSection, "Order", "");
  // Only an empty value is replaced in the file. A malformed one is returned and stays there;
  // ParseEntryOrder falls back for it.
  if (order.empty()) {
    order = kDefaultEntryOrder;
    ini.writeString(kSection, "Order", order);
  }
  return order;
}

int TSetEntrustOrder::ArrangeEntryControls(const std::filesystem::path& accountDir,
                                           const TEntryControls& controls, bool mini,
                                           const TEntryLayoutParams& params) {
  // 1 is the vertical style. Just a stored 0 selects the strip; other numbers keep the panel.
  int style = 1;
  if (!mini && !accountDir.empty())
    style = platform::IniFile(accountDir / kIniName).readInteger(kSection, "Style", 1);
  const auto order = ParseEntryOrder(ReadEntryOrder(accountDir));
  PlaceEntryControls(controls, order, style == 0, mini, params);
  return order[0];
}

void TSetEntrustOrder::PlaceEntryControls(const TEntryControls& c, const std::array<int, 5>& order,
                                          bool horizontal, bool mini, const TEntryLayoutParams& params) {
  // Labels are sized first, because the coordinates below are built from their widths and heights.
  for (QWidget* l : c.labels) SizeLabel(l);
  SizeLabel(c.lblFuturesAccount);
  SizeLabel(c.lblHedge);
  SizeLabel(c.lblCanceBeforEntrust);
  SizeLabel(c.lblRealQuickEntrust);
  auto label = [&](int field) { return c.labels[static_cast<std::size_t>(field - 1)]; };
  auto input = [&](int field) { return c.inputs[static_cast<std::size_t>(field - 1)]; };
  auto upDown = [&](int field) {
    return field == 4 ? c.udEntrustPrice : field == 5 ? c.udEntrustAmount : nullptr;
  };

  if (horizontal) {
    int x = 5;
    if (c.chkHedge) {
      Place(c.chkHedge, 5, 7);
      Place(c.lblHedge, c.chkHedge->x() + 15, 8);
      x = c.lblHedge ? Right(c.lblHedge) + 30 : Right(c.chkHedge) + 30;
    }
    if (c.chkQuickEntrust) {
      Place(c.chkQuickEntrust, 5, c.chkHedge ? Bottom(c.chkHedge) + 5 : 5);
      if (c.lblRealQuickEntrust) {
        // The vertical style hides this caption, so it has to be shown again when the style
        // changes.
        c.lblRealQuickEntrust->show();
        Place(c.lblRealQuickEntrust, c.chkQuickEntrust->x() + 15, c.chkQuickEntrust->y());
      }
      // A one-click box that carries its caption itself reaches further than
      // the hedge label: the fields start after the wider of the two.
      x = std::max(
          {x, Right(c.chkQuickEntrust) + 10, c.lblRealQuickEntrust ? Right(c.lblRealQuickEntrust) + 10 : 0});
    }
    // Indexed by field number - 1, not by position: a field keeps its width wherever the order
    // puts it.
    static constexpr int widths[5] = {80, 75, 75, 80, 45};
    for (int pos = 0; pos < 5; ++pos) {
      const int f = order[static_cast<std::size_t>(pos)];
      QWidget* l = label(f);
      QWidget* in = input(f);
      const int labelHeight = l ? l->height() : 15;
      Place(l, x, 5);
      if (!in) continue;
      in->setGeometry(x, 5 + labelHeight + 2, widths[f - 1], in->height());
      int advance = in->width() + 10;
      if (QWidget* ud = upDown(f)) {
        ud->setGeometry(Right(in) + 1, in->y() - 1, ud->width(), in->height() + 2);
        // The up-down begins 1 pixel after the input, so 9 leaves 8 free pixels before the next
        // field and 4 leaves 3.
        advance = in->width() + ud->width() + (f == 4 ? 9 : 4);
      }
      x += advance;
      if (f == 1 && c.cbbFuturesAccount) {
        Place(c.lblFuturesAccount, x, 5);
        const int tradingLabelHeight = c.lblFuturesAccount ? c.lblFuturesAccount->height() : 15;
        c.cbbFuturesAccount->setGeometry(
            x, 5 + tradingLabelHeight + 2,
            TradingCodeBoxWidth(c.cbbFuturesAccount, params.tradingCodeSample, 80),
            c.cbbFuturesAccount->height());
        x += c.cbbFuturesAccount->width() + 10;
      }
    }
    if (c.btnEntrust) {
      // The buttons sit below the cancel-first caption, however tall its font.
      const int top = std::max(18, c.lblCanceBeforEntrust ? 3 + c.lblCanceBeforEntrust->height() + 1 : 0);
      c.btnEntrust->setGeometry(x, top, c.btnEntrust->width(), 28);
      if (c.btnPreEntrust) Place(c.btnPreEntrust, Right(c.btnEntrust) + 5, top);
      Place(c.chkCancelBeforEntrust, c.btnEntrust->x(), 2);
      if (c.chkCancelBeforEntrust) Place(c.lblCanceBeforEntrust, c.chkCancelBeforEntrust->x() + 15, 3);
    }
  } else {
    Place(c.chkQuickEntrust, 86, 5);
    if (c.lblRealQuickEntrust) {
      c.lblRealQuickEntrust->hide();
      Place(c.lblRealQuickEntrust, 0, 0);
    }
    // The hedge box and the up-downs of the main window lie on the outer
    // panel, 21 pixels above the input panel's origin.
    const int outer = mini ? 4 : 21;
    static constexpr int widths[5] = {110, 75, 110, 92, 92};
    int y = 8;
    for (int pos = 0; pos < 5; ++pos) {
      const int f = order[static_cast<std::size_t>(pos)];
      QWidget* l = label(f);
      QWidget* in = input(f);
      Place(l, 7, y);
      if (in) in->setGeometry(7 + 46, y - 4, widths[f - 1], in->height());
      if (f == 2 && in && c.chkHedge) {
        Place(c.chkHedge, Right(in) + 3, in->y() + (mini ? 10 : 25));
        if (c.lblHedge && l) {
          // Example with a label 30 wide, a combo of 75, a box of 15 and a gap of 15: left is 7 +
          // 30 + 75 + 15 + 15 = 142. The box ends at 53 + 75 + 3 + 15 = 146, so
          // hedgeLabelClearsBox moves the label to 149.
          const int left = l->x() + l->width() + in->width() + c.chkHedge->width() + params.hedgeLabelGap;
          Place(c.lblHedge, params.hedgeLabelClearsBox ? std::max(left, Right(c.chkHedge) + 3) : left,
                l->y() + 1);
        }
      }
      if (QWidget* ud = upDown(f); ud && in)
        ud->setGeometry(Right(in) + 2, in->y() + outer, ud->width(), in->height());
      const QWidget* heightOf = f == 4 ? label(5) : l;
      const int labelHeight = heightOf ? heightOf->height() : 15;
      if (f == 1 && c.cbbFuturesAccount) {
        const int tradingLabelHeight = c.lblFuturesAccount ? c.lblFuturesAccount->height() : 15;
        Place(c.lblFuturesAccount, 7, y + labelHeight + 10);
        c.cbbFuturesAccount->setGeometry(
            7 + 46, y + labelHeight + 6,
            TradingCodeBoxWidth(c.cbbFuturesAccount, params.tradingCodeSample, 110),
            c.cbbFuturesAccount->height());
        // Two rows are used up: with labels of 15 this adds 50, the same as two steps of 25.
        y += labelHeight + tradingLabelHeight + 20;
      } else {
        y += labelHeight + 10;
      }
    }
    if (c.btnEntrust) c.btnEntrust->setGeometry(86, y + params.orderButtonOffset, c.btnEntrust->width(), 30);
    // The pre-order button lies on the outer panel, below the cancel-first
    // caption even where taller labels push that row down.
    const int captionBottom = outer + y + (c.lblCanceBeforEntrust ? c.lblCanceBeforEntrust->height() : 15);
    // With five labels of 15 and no trading code, y is 8 + 5 * 25 = 133; in the main window the
    // caption ends at 21 + 133 + 15 = 169, so the button lies at 170.
    Place(c.btnPreEntrust, 10,
          params.preEntrustTop >= 0 ? params.preEntrustTop : std::max(170, captionBottom + 1));
    Place(c.chkCancelBeforEntrust, 10, y - 1);
    Place(c.lblCanceBeforEntrust, 25, y);
  }
  // Tab order: the fields in their order (or by field), then the order
  // button.
  ApplyTabOrder(c, EntryTabOrder(params.tabOrderByField ? std::array<int, 5>{1, 2, 3, 4, 5} : order));
}

void TSetEntrustOrder::ArrangeInfoBoxes(const TInfoBoxes& b, bool horizontal, const TInfoBoxLayout& layout) {
  // This sequence is the index order of the arrays in TInfoBoxLayout; the two must stay in step.
  TInfoBox* boxes[6] = {b.lbledtEnableMoney,  b.lbledtBuyHoldInfo, b.lbledtSellHoldInfo,
                        b.lbledtEnableAmount, b.lbledtDownLimit,   b.lbledtUpLimit};
  if (horizontal) {
    int x = layout.horizontalStart;
    for (std::size_t i = 0; i < 6; ++i) {
      // A missing box uses neither its gap nor its width, so the following ones close up.
      if (!boxes[i]) continue;
      x += layout.horizontalGaps[i];
      boxes[i]->PlaceAt(x, 5, layout.horizontalWidths[i]);
      x += layout.horizontalWidths[i];
    }
  } else {
    int top = 2;
    for (std::size_t i = 0; i < 6; ++i) {
      if (!boxes[i]) continue;
      boxes[i]->PlaceAt(layout.verticalLefts[i], top, layout.verticalWidths[i]);
      // One pixel less than the box's end makes neighbours overlap by one pixel row.
      top = boxes[i]->y() + boxes[i]->height() - 1;
    }
  }
}

}  // namespace fxdesk
