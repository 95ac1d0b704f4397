/*
 * Shows sixteen account figures as captioned read-only edits in one row; FrontFundConf picks the
 * visible ones and their order. Edits and captions are made once, then hidden, moved and refilled,
 * while the separators are rebuilt by each layout. Figures come in through ShowFrontFund or
 * QueueFundBarField and end in SetFundBarField, which colours them and centres them with blanks.
 * Those blanks depend on the field width, so LayoutFundBar sets the figures again when the width
 * changes. One field number indexes the table, the edits, the captions, the queued texts and the
 * blank counts.
 */
#include "mainwindow/tables/uFundBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "mainwindow/tables/uStaleFigures.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/ColorText.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

// Each row gives the edit's object name, the caption, the colour kind (0 one colour, 1 by sign, 2
// by risk level) and the blanks put before the caption. The row's position is the field number
// that FrontFundConf and FrontFundColor use and that ShowFrontFund fills by, so moving a row
// changes what saved settings mean.
const std::array<TFundBarField, 16> kFundBarFields{{
    {"lbledtPreRightsBalance", "期初权益", 0, 7},
    {"lbledtRightsBalance", "当前权益", 0, 7},
    {"lbledtEnableBalance", "可用资金", 0, 7},
    {"lbledtFetchBalance", "可取资金", 0, 7},
    {"lbledtImpawnBalance", "质押金额", 0, 7},
    {"lbledtDropProfit", "平仓盈亏(盯)", 1, 5},
    {"lbledtDropProfitF", "平仓盈亏(浮)", 1, 5},
    {"lbledtHoldProfit", "持仓盈亏(盯)", 1, 5},
    {"lbledtHoldProfitF", "持仓盈亏(浮)", 1, 5},
    {"lbledtProfit", "总盈亏(盯)", 1, 6},
    {"lbledtProfitF", "总盈亏(浮)", 1, 6},
    {"lbledtHoldBalanceA", "挂单冻结", 0, 7},
    {"lbledtFrozenFare", "手续费", 0, 8},
    {"lbledtBailBalance", "持仓保证金", 0, 6},
    {"lbledtRisk", "资金风险率", 2, 6},
    {"lbledtExchRisk", "交易所风险率", 2, 5},
}};

// Names joined by '#' stand in the order FundBarColorName picks them: without and with a minus
// sign, or low, middle and high risk.
std::string DefaultFundBarColor(int field) {
  if (field < 0 || field > 15) return "clBlack";
  switch (kFundBarFields[static_cast<std::size_t>(field)].kind) {
    case 1:
      return "clRed#clGreen";
    case 2:
      return "clGreen#clYellow#clRed";
    default:
      return "clBlack";
  }
}

std::string FundBarColorName(int field, std::string_view entry, std::string_view text) {
  if (field < 0 || field > 15) return "clBlack";
  // The default's view points into a temporary string that lives only until this statement ends,
  // so e has to be a copy of its own.
  const std::string e(entry.empty() ? std::string_view(DefaultFundBarColor(field)) : entry);
  const std::string t = platform::trimBlanks(text);
  switch (kFundBarFields[static_cast<std::size_t>(field)].kind) {
    case 1:
      // A '-' anywhere takes the second colour: with the defaults "-1,200.00" is clGreen, while
      // "35.00" and "0.00" are clRed.
      return TToolKit::GetField(e, t.find('-') == std::string::npos ? 0 : 1, '#');
    case 2: {
      // The part before '%' is compared with 50 and 80: "65.3%" gives 65.3 and the middle colour,
      // exactly 50 is already middle and exactly 80 is high. Text that is no number counts as 0,
      // hence low.
      const double p = ParseNumber(t.substr(0, t.find('%'))).value_or(0.0);
      return TToolKit::GetField(e, p < 50 ? 0 : p < 80 ? 1 : 2, '#');
    }
    default:
      return e;
  }
}

int FundBarFieldWidth(int fields, int barWidth, int leastField) {
  if (fields <= 0) return kFundBarFieldWidth;
  // What two margins and the gaps between the fields leave over is split evenly; the remainder of
  // the division stays free at the right.
  const int share = (barWidth - 2 * kFundBarMargin - (fields - 1) * kFundBarGap) / fields;
  // leastField wins over both the share and the usual width, so on a narrow bar the row can be
  // wider than the bar; the move entries of the menu then bring the rest into view.
  return std::max(leastField, std::min(kFundBarFieldWidth, share));
}

// Counts the same margins and gaps as FundBarFieldWidth; the two must change together.
int FundBarWidth(int fields, int fieldWidth) {
  return fields <= 0 ? 0 : 2 * kFundBarMargin + fields * fieldWidth + (fields - 1) * kFundBarGap;
}

std::vector<int> FundBarLayoutFields(std::string_view conf, bool feeFlag, bool exchRiskFlag) {
  std::vector<int> out;
  for (int i = 0; i < 16; ++i) {
    // Pieces that are empty or no number become -1 and are skipped without ending the list, so
    // "1|x|14|" gives 1 and 14.
    const int n = platform::parseInt32(platform::trimView(TToolKit::GetField(conf, i, '|'))).value_or(-1);
    // Field 12 (手续费) shows only with feeFlag and field 15 (交易所风险率) only with exchRiskFlag, even
    // when the setting lists them.
    if (n < 0 || n > 15 || (n == 12 && !feeFlag) || (n == 15 && !exchRiskFlag)) continue;
    out.push_back(n);
  }
  return out;
}

namespace {
// The bar's pop-up menu opens on a right click anywhere on it.
class MenuFilter : public QObject {
 public:
  MenuFilter(QObject* parent, QMenu* menu) : QObject(parent), menu_(menu) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ContextMenu) {
      menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QMenu* menu_;
};
}  // namespace

// Makes all the widgets as children of the panel, which frees them, and leaves the fields hidden
// until LayoutFundBar shows the configured ones.
TFundBar::TFundBar(QWidget* pnlFrontFund) : QObject(pnlFrontFund), panel_(pnlFrontFund) {
  setObjectName(QStringLiteral("FundBar"));
  // The bar is one row of labelled fields: 40 pixels in its docking layout.
  if (QWidget* owner = panel_->parentWidget())
    if (auto* layout = dynamic_cast<platform::ui::AlignLayout*>(owner->layout()))
      layout->setExtent(panel_, kFundBarHeight);
  for (std::size_t i = 0; i < kFundBarFields.size(); ++i) {
    auto* label = new QLabel(panel_);
    label->setText(QString::fromUtf8(kFundBarFields[i].label));
    label->setGeometry(0, 0, kFundBarFieldWidth, 15);
    label->hide();
    auto* edit = new QLineEdit(panel_);
    edit->setObjectName(QString::fromLatin1(kFundBarFields[i].edit));
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setProperty("Tag", static_cast<int>(i));
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    edit->setGeometry(0, 18, kFundBarFieldWidth, 20);
    edit->hide();
    label->setBuddy(edit);
    labels_[i] = label;
    edits_[i] = edit;
  }
  pmFrontFund_ = new QMenu(panel_);
  pmFrontFund_->setObjectName(QStringLiteral("pmFrontFund"));
  auto add = [this](const char* name, const char* caption, void (TFundBar::*slot)()) {
    QAction* a = pmFrontFund_->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add("mniFrontFundRefresh", "刷新", &TFundBar::mniFrontFundRefreshClick);
  add("mniFrontFundConf", "自定义资金栏", &TFundBar::mniFrontFundConfClick);
  pmFrontFund_->addSeparator();
  // The Left arrow moves the fields to the right (bringing those hidden on
  // the left into view), the Right arrow to the left; the captions name the
  // way the fields move.
  QAction* left = add("mniMoveLeft", "向右移动", &TFundBar::mniMoveLeftClick);
  left->setShortcut(QKeySequence(Qt::Key_Left));
  QAction* right = add("mniMoveRight", "向左移动", &TFundBar::mniMoveRightClick);
  right->setShortcut(QKeySequence(Qt::Key_Right));
  panel_->installEventFilter(new MenuFilter(this, pmFrontFund_));
  // A new width of the bar shares it among the fields anew.
  panel_->installEventFilter(this);
  // The fields shown by default: 当前权益, 可用资金, 平仓盈亏(盯), 持仓盈亏(盯), 总盈亏(浮), 持仓保证金 and 资金风险率.
  FrontFundConf = "1|2|5|7|10|13|14|";
}

QLineEdit* TFundBar::FundBarEdit(int field) const {
  return field >= 0 && field < 16 ? edits_[static_cast<std::size_t>(field)] : nullptr;
}
QLabel* TFundBar::FundBarLabel(int field) const {
  return field >= 0 && field < 16 ? labels_[static_cast<std::size_t>(field)] : nullptr;
}

// Places the configured fields from the left margin again, which also undoes any shift made with
// the move entries.
void TFundBar::LayoutFundBar() {
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    edits_[i]->hide();
    labels_[i]->hide();
  }
  // Separators of the earlier layout go; a new set is made below.
  for (QWidget* s : separators_) delete s;
  separators_.clear();
  const std::vector<int> fields = FundBarLayoutFields(FrontFundConf, FeeFlag, ExchRiskFlag);
  for (int n : fields) PadFundBarLabel(n);
  const int width = FundBarFieldWidth(static_cast<int>(fields.size()), panel_->width(), LeastFieldWidth());
  // True for any change of width, wider as well as narrower.
  const bool narrower = width != fieldWidth_;
  fieldWidth_ = width;
  int x = kFundBarMargin;
  for (int n : fields) {
    labels_[static_cast<std::size_t>(n)]->setGeometry(x, 0, width, 15);
    labels_[static_cast<std::size_t>(n)]->show();
    edits_[static_cast<std::size_t>(n)]->setGeometry(x, 18, width, 20);
    edits_[static_cast<std::size_t>(n)]->show();
    // The separator stands 3 pixels after the field, inside the gap. This step and the one at the
    // loop's end add up to kFundBarGap, the spacing FundBarFieldWidth reckons with.
    x += width + 3;
    auto* sep = new QFrame(panel_);
    sep->setObjectName(QStringLiteral("FundBarSeparator"));
    sep->setFrameShape(QFrame::NoFrame);
    sep->setStyleSheet(QStringLiteral("background: black;"));
    sep->setGeometry(x, 5, 1, kFundBarHeight - 10);
    sep->show();
    separators_.push_back(sep);
    x += kFundBarGap - 3;
  }
  // No field follows the last separator. It stays in the list so that the next layout deletes it
  // too.
  if (!separators_.empty()) separators_.back()->hide();
  // The figures are centred by blanks for their field's width.
  if (narrower) Recolor();
}

bool TFundBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_ && event->type() == QEvent::Resize) {
    const auto fields = static_cast<int>(FundBarLayoutFields(FrontFundConf, FeeFlag, ExchRiskFlag).size());
    // A resize that leaves the field width as it was, for example at its upper limit, lays out
    // nothing and so keeps a shift made with the move entries.
    if (fields > 0 && FundBarFieldWidth(fields, panel_->width(), LeastFieldWidth()) != fieldWidth_)
      LayoutFundBar();
  }
  // The resize is not consumed, so the panel and the other filter still get it.
  return QObject::eventFilter(watched, event);
}

// The bar width at which no field has to be narrower than usual; LeastWidth is the one below which
// captions or figures would be cut.
int TFundBar::WidthNeeded() const {
  return FundBarWidth(static_cast<int>(FundBarLayoutFields(FrontFundConf, FeeFlag, ExchRiskFlag).size()),
                      std::max(kFundBarFieldWidth, LeastFieldWidth()));
}

int TFundBar::LeastWidth() const {
  return FundBarWidth(static_cast<int>(FundBarLayoutFields(FrontFundConf, FeeFlag, ExchRiskFlag).size()),
                      LeastFieldWidth());
}

int TFundBar::LeastFieldWidth() const {
  // The room a figure keeps at each side (see SetFundBarField's blanks).
  constexpr int kFigureRoom = 10;
  // The fonts of field 0 stand for those of all the fields.
  const QFontMetrics captions(labels_[0]->font());
  const QFontMetrics figures(edits_[0]->font());
  // A sample figure sets the floor, so the width does not jump with ordinary amounts; only a
  // longer figure or caption raises it.
  int least = figures.horizontalAdvance(QStringLiteral("-999,999,999.99")) + kFigureRoom;
  for (int n : FundBarLayoutFields(FrontFundConf, FeeFlag, ExchRiskFlag)) {
    const auto i = static_cast<std::size_t>(n);
    // Built from the table and not read from the label, so the result is the same before and after
    // PadFundBarLabel has run.
    const QString caption = QString(kFundBarFields[i].blanks, QLatin1Char(' ')) +
                            QString::fromUtf8(kFundBarFields[i].label).trimmed();
    // The figure is trimmed because its text holds the centring blanks, which would otherwise
    // count as content and keep the field from getting narrower.
    least = std::max({least, captions.horizontalAdvance(caption),
                      figures.horizontalAdvance(edits_[i]->text().trimmed()) + kFigureRoom});
  }
  return least;
}

void TFundBar::PadFundBarLabel(int field) {
  QLabel* label = FundBarLabel(field);
  if (label == nullptr) return;
  const auto& f = kFundBarFields[static_cast<std::size_t>(field)];
  // Trimmed first, so that repeated layouts do not pile up blanks.
  label->setText(QString(f.blanks, QLatin1Char(' ')) + label->text().trimmed());
}

void TFundBar::QueueFundBarField(int field, const std::string& text) {
  if (FundBarEdit(field) == nullptr) return;
  // A later text replaces one still waiting: three updates of a field before the event loop turns
  // cost one measuring and one repaint request. No lock guards the queue, so call this on the
  // bar's own thread.
  queued_[static_cast<std::size_t>(field)] = text;
  if (queuePosted_) return;
  queuePosted_ = true;
  QMetaObject::invokeMethod(
      this, [this] { SetQueuedFields(); }, Qt::QueuedConnection);
}

void TFundBar::SetQueuedFields() {
  // Cleared before the fields are set, so a text queued meanwhile posts a new call instead of
  // being left waiting.
  queuePosted_ = false;
  for (std::size_t i = 0; i < queued_.size(); ++i)
    if (queued_[i]) SetFundBarField(static_cast<int>(i), std::string(*queued_[i]));
}

void TFundBar::SetFundBarField(int field, const std::string& text) {
  QLineEdit* edit = FundBarEdit(field);
  if (edit == nullptr) return;
  // This empties the queue entry, so text must not refer to it; SetQueuedFields passes a copy for
  // that reason.
  queued_[static_cast<std::size_t>(field)].reset();
  const std::string t = platform::trimBlanks(text);
  if (t.empty()) {
    edit->setText(QString());
    return;
  }
  // An empty entry makes FundBarColorName fall back to the field's default colours.
  const std::string entry = TToolKit::GetField(FrontFundColor, field, '|');
  auto color = platform::ui::colorFromText(FundBarColorName(field, entry, t));
  // Staleness overrides the figure's own colour, and a colour name that cannot be read gives
  // black.
  const QColor c = stale_  ? StaleFigureColor()
                   : color ? platform::ui::toQColor(*color.color)
                           : QColor(Qt::black);
  // A style sheet set again re-styles the edit: under a stream of quotes the
  // colour seldom changes, so the sheet is set only when it does.
  const QString sheet = QStringLiteral("QLineEdit { background: palette(button); color: %1; }").arg(c.name());
  if (edit->styleSheet() != sheet) edit->setStyleSheet(sheet);
  // The value is centred by blanks: k is the first count from 1 whose
  // blanks on both sides no longer fit the field. The text widens with k, so
  // the search starts at the count the field's last text took (its texts are
  // alike in width) and steps from there: two measurements as a rule instead
  // of one per count.
  const QFontMetrics fm(edit->font());
  const QString value = QString::fromStdString(t);
  const auto fits = [&](int n) {
    return fm.horizontalAdvance(QString(n, QLatin1Char(' ')) + value + QString(n, QLatin1Char(' '))) <=
           edit->width() - 10;
  };
  int& last = blanks_[static_cast<std::size_t>(field)];
  // With 8 from the last text and room for 5 blanks a side, 7 and 6 do not fit, so k steps down to
  // 6; as 6 does not fit, the second loop adds nothing.
  int k = std::max(last, 1);
  while (k > 1 && !fits(k - 1)) --k;
  while (fits(k)) ++k;
  last = k;
  // At k = 1 not even one blank a side fits, and the value is shown bare. Otherwise only the
  // leading blanks are written, since trailing ones would not show.
  edit->setText(k == 1 ? value : QString(k, QLatin1Char(' ')) + value);
  // Holds the name chosen by value, also while the figure is shown in the stale colour.
  edit->setProperty("ColorText", QString::fromStdString(FundBarColorName(field, entry, t)));
}

// Sends each shown text through SetFundBarField again, which trims the old blanks and works out
// colour and centring anew; empty fields are left alone.
void TFundBar::Recolor() {
  for (int i = 0; i < 16; ++i) {
    const QString text = edits_[static_cast<std::size_t>(i)]->text();
    if (!text.trimmed().isEmpty()) SetFundBarField(i, text.toStdString());
  }
}

void TFundBar::SetStale(bool stale) {
  // Set before Recolor, which reads it when choosing the colours.
  stale_ = stale;
  for (QLineEdit* edit : edits_) ShowFigureStale(*edit, stale);
  Recolor();
}

void TFundBar::ShowFrontFund(TBizUnpacker& u) {
  // A new fund answer ends the stale state before its figures are set, so they get their normal
  // colours.
  if (stale_) SetStale(false);
  auto f = [&u](std::string_view name) { return u.FieldByName(name)->AsFloat(); };
  // The order is that of rows 0 to 13 in kFundBarFields. Fields 9 and 10 are sums of holding and
  // closing profit, first 盯, then 浮.
  const double values[14] = {f("pre_rights_balance"),
                             f("rights_balance"),
                             f("enable_balance"),
                             f("fetch_balance"),
                             f("futu_impawn_balance"),
                             f("real_drop"),
                             f("real_drop_float"),
                             f("hold_profit"),
                             f("hold_profit_float"),
                             f("hold_profit") + f("real_drop"),
                             f("hold_profit_float") + f("real_drop_float"),
                             f("real_hold_balanceA"),
                             f("frozen_fare"),
                             f("bail_balance")};
  for (int i = 0; i < 14; ++i) SetFundBarField(i, TToolKit::FormatMoney(values[i]));
  SetFundBarField(14, RiskRateText(f("bail_balance"), f("rights_balance")));
  SetFundBarField(15, RiskRateText(f("exch_bail_balance"), f("rights_balance")));
  panel_->update();
}

std::vector<int> TFundBar::ListedFields() const {
  std::vector<int> out;
  for (int i = 0; i < 16; ++i) {
    const auto n = platform::parseInt32(platform::trimView(TToolKit::GetField(FrontFundConf, i, '|')));
    // Unlike FundBarLayoutFields, the list ends at the first piece that is no number, and neither
    // range nor flags are checked. Callers therefore test for a null or hidden edit.
    if (!n) break;
    out.push_back(*n);
  }
  return out;
}

void TFundBar::mniFrontFundRefreshClick() {
  if (OnRefresh) OnRefresh();
}

void TFundBar::mniFrontFundConfClick() {
  if (OnCustomise && OnCustomise(*this)) {
    LayoutFundBar();
    // LayoutFundBar sets the figures again only when the width changed; a change of colours alone
    // needs this call.
    Recolor();
  }
}

void TFundBar::mniMoveRightClick() {
  const std::vector<int> listed = ListedFields();
  if (listed.empty()) return;
  // Once the last field's right edge lies inside the panel, nothing is left to bring into view
  // from the right.
  if (QLineEdit* last = FundBarEdit(listed.back());
      last != nullptr && last->x() + last->width() < panel_->width())
    return;
  for (int n : listed)
    if (QLineEdit* e = FundBarEdit(n); e != nullptr && !e->isHidden()) {
      // One step is a field and its gap, the same pitch as in LayoutFundBar, so each field lands
      // on its neighbour's place.
      e->move(e->x() - fieldWidth_ - kFundBarGap, e->y());
      labels_[static_cast<std::size_t>(n)]->move(e->x(), 0);
    }
}

void TFundBar::mniMoveLeftClick() {
  const std::vector<int> listed = ListedFields();
  if (listed.empty()) return;
  QLineEdit* first = FundBarEdit(listed.front());
  // A first field at 1 or more is in view, so nothing is hidden on the left.
  if (first == nullptr || first->x() >= 1) return;
  for (int n : listed)
    if (QLineEdit* e = FundBarEdit(n); e != nullptr && !e->isHidden()) {
      e->move(e->x() + fieldWidth_ + kFundBarGap, e->y());
      labels_[static_cast<std::size_t>(n)]->move(e->x(), 0);
    }
}

}  // namespace fxdesk
