// Differs from fxdesk's: a code label, no balance bar, colours by the previous settlement.
#include "vip/window/prices/uLevelPriceFrame.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QTableView>

#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uRCPriceGrid.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"

namespace vip {

using fxdesk::TrimmedField;
using platform::ui::Align;
using platform::ui::AlignLayout;
using platform::ui::StringGrid;

namespace {

using Base = fxdesk::TRCPriceGrid;

// Shows one contract's depth of market in a small grid and keeps its price limits. SetLevelCode
// chooses the contract and clears the rows; after that the cells are filled either from a price
// grid's row or from pushed quotes, and a quote for another code is dropped. Both ways write into
// the same cells, and the colour hook works from the texts in them, so it needs no copy of the
// quote. The number of decimals is looked up anew for each quote that is taken.
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);

// Indexed by grid row, so the order must match kAskRow1, kBidRow1 and the other row constants: the
// asks run from level 5 down to 1, the bids from 1 to 5.
const char* const kLabels[TFrameLevelPrice::kPreSquareRow + 1] = {
    "卖⑤", "卖④", "卖③", "卖②", "卖①", "买①", "买②", "买③", "买④", "买⑤", "最新", "开盘", "昨结"};

// A maroon line of one pixel.
class TShape : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kMaroon); }
};

QWidget* Line(QWidget* parent, const char* name, const QRect& geometry) {
  auto* line = new TShape(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setGeometry(geometry);
  return line;
}

}  // namespace

TFrameLevelPrice::TFrameLevelPrice(QWidget* parent, std::function<int(std::string_view)> priceDecimals)
    : QWidget(parent), priceDecimals_(std::move(priceDecimals)) {
  setObjectName(QStringLiteral("FLevelPrice"));
  auto* frameLayout = new AlignLayout(this);
  pnlLevelPrice = new QWidget(this);
  pnlLevelPrice->setObjectName(QStringLiteral("pnlLevelPrice"));
  pnlLevelPrice->setAutoFillBackground(true);
  QPalette pal = pnlLevelPrice->palette();
  pal.setColor(QPalette::Window, Qt::black);
  pnlLevelPrice->setPalette(pal);
  pnlLevelPrice->resize(170, 360);
  frameLayout->addWidget(pnlLevelPrice, Align::Left, 170);
  auto* layout = new AlignLayout(pnlLevelPrice);

  pnl1 = new QWidget(pnlLevelPrice);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  layout->addWidget(pnl1, Align::Top, 24);
  lblLevelCode = new QLabel(pnl1);
  lblLevelCode->setObjectName(QStringLiteral("lblLevelCode"));
  lblLevelCode->setGeometry(4, 3, 160, 18);
  QFont codeFont(QStringLiteral("Tahoma"));
  codeFont.setPixelSize(13);
  codeFont.setBold(true);
  lblLevelCode->setFont(codeFont);
  lblLevelCode->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:yellow;}"));
  shp1 = Line(pnl1, "shp1", QRect(0, 23, 170, 1));

  AdvGrid_LevelPrice = new StringGrid(pnlLevelPrice, 0);
  AdvGrid_LevelPrice->setObjectName(QStringLiteral("AdvGrid_LevelPrice"));
  layout->addWidget(AdvGrid_LevelPrice, Align::Client);
  fxdesk::SetUpLevelGrid(*AdvGrid_LevelPrice, kRows, 70, 40, kYellow);
  // Whole rows are selected; nothing is edited or scrolled.
  QTableView* view = AdvGrid_LevelPrice->view();
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->viewport()->installEventFilter(this);
  AdvGrid_LevelPrice->setCellColorHook(
      [this](int row, int col, QColor& color) { AdvGrid_LevelPriceGetCellColor(row, col, color); });
  // The row is passed on unchecked: 0 to 9 are levels, 10 to 12 the price rows and 13 the empty
  // one, so the hook must tell them apart.
  connect(AdvGrid_LevelPrice, &StringGrid::cellClicked, this, [this](int row, int) {
    if (OnLevelClick) OnLevelClick(*this, row);
  });
  // The two separators have fixed positions: with rows 20 pixels high, the five asks end at 100
  // and the five bids at 200. Another row height needs other positions.
  shp2 = Line(AdvGrid_LevelPrice, "shp2", QRect(0, 100, 170, 1));
  shp3 = Line(AdvGrid_LevelPrice, "shp3", QRect(0, 200, 170, 1));
  // Must come after the grid is set up, since it writes the labels and dashes into it.
  ResetLevels();
}

bool TFrameLevelPrice::eventFilter(QObject* watched, QEvent* event) {
  // The wheel scrolls nothing here.
  if (event->type() == QEvent::Wheel) return true;
  return QWidget::eventFilter(watched, event);
}

// Counts rows 0 to 12, which makes 13; the empty last row of the grid is left out.
int TFrameLevelPrice::HeightNeeded() const {
  return fxdesk::LevelFrameHeight(*pnl1, *AdvGrid_LevelPrice, kPreSquareRow + 1);
}

// Column first, then row, as in the grid's own cell calls; the colour hook below takes the row
// first.
std::string TFrameLevelPrice::CellText(int col, int row) const { return AdvGrid_LevelPrice->cell(col, row); }

QColor TFrameLevelPrice::CellColor(int col, int row) const {
  return AdvGrid_LevelPrice->cellFontColor(col, row);
}

// Zero stands for "no price" and is tested first, so it gives "-" even for a contract without a
// price format; any other value then gives an empty text.
std::string TFrameLevelPrice::PriceText(double value) const {
  if (value == 0) return "-";
  return decimals_ < 0 ? std::string() : Base::FormatPrice(decimals_, value);
}

std::string TFrameLevelPrice::AmountText(std::int64_t value) { return Base::FormatAmount(value); }

void TFrameLevelPrice::ResetLevels() {
  upLimit_ = downLimit_ = 0;
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  for (int row = 0; row <= kPreSquareRow; ++row) {
    AdvGrid_LevelPrice->setCell(0, row, kLabels[row]);
    AdvGrid_LevelPrice->setCell(1, row, "-");
    // Only the ten levels have a quantity; the last, open and settlement rows leave column 2
    // alone.
    if (row < kLastRow) AdvGrid_LevelPrice->setCell(2, row, "-");
  }
}

void TFrameLevelPrice::SetLevelCode(std::string_view code) {
  lblLevelCode->setText(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())));
  // Read back from the label, so code_ is exactly what is shown. ShowLevelQuote compares it with a
  // trimmed field, so the code must come in without blanks around it or no quote will match.
  code_ = lblLevelCode->text().toStdString();
  ResetLevels();
}

void TFrameLevelPrice::SetPrice(int row, double price) {
  AdvGrid_LevelPrice->setCell(1, row, PriceText(price));
}

void TFrameLevelPrice::SetLevel(int row, double price, std::int32_t amount) {
  SetPrice(row, price);
  AdvGrid_LevelPrice->setCell(2, row, AmountText(amount));
}

void TFrameLevelPrice::ShowLevelQuote(const TQuoteRecord* q) {
  if (q == nullptr || TrimmedField(q->ContractCode) != code_) return;
  // Set before any row is written, because SetPrice formats through decimals_.
  decimals_ = priceDecimals_ ? priceDecimals_(code_) : -1;
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  SetLevel(kAskRow1, q->SellPrice1, q->SellAmount1);
  SetLevel(kBidRow1, q->BuyPrice1, q->BuyAmount1);
  for (int i = 0; i < 4; ++i) {
    // Levels 2 to 5 move away from the middle: i = 0 writes rows 3 and 6, i = 3 writes rows 0 and
    // 9.
    SetLevel(kAskRow1 - 1 - i, q->SellLevels[i].Price, q->SellLevels[i].Amount);
    SetLevel(kBidRow1 + 1 + i, q->BuyLevels[i].Price, q->BuyLevels[i].Amount);
  }
  SetPrice(kLastRow, q->CurrentPrice);
  SetPrice(kOpenRow, q->OpenPrice);
  SetPrice(kPreSquareRow, q->PreSquarePrice);
  upLimit_ = q->UpLimitPrice;
  downLimit_ = q->DownLimitPrice;
}

// Copies the texts as the price grid shows them, for level 1 and the three price rows only; levels
// 2 to 5 keep what they had until a quote comes. It does not touch code_, so SetLevelCode has to
// be called first.
void TFrameLevelPrice::ShowLevelFromGrid(const StringGrid& grid, int row) {
  if (row <= 0) return;
  const auto text = [&](const char* name) { return grid.cell(grid.columnByName(name), row); };
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  AdvGrid_LevelPrice->setCell(1, kBidRow1, text("BuyPrice1"));
  AdvGrid_LevelPrice->setCell(2, kBidRow1, text("BuyAmount1"));
  AdvGrid_LevelPrice->setCell(1, kAskRow1, text("SellPrice1"));
  AdvGrid_LevelPrice->setCell(2, kAskRow1, text("SellAmount1"));
  AdvGrid_LevelPrice->setCell(1, kLastRow, text("CurrentPrice"));
  AdvGrid_LevelPrice->setCell(1, kOpenRow, text("OpenPrice"));
  AdvGrid_LevelPrice->setCell(1, kPreSquareRow, text("PreSquarePrice"));
  upLimit_ = Base::CellNumber(text("UpLimitPrice"));
  downLimit_ = Base::CellNumber(text("DownLimitPrice"));
}

void TFrameLevelPrice::AdvGrid_LevelPriceGetCellColor(int row, int col, QColor& color) const {
  // The open and settlement rows keep the colour passed in.
  if ((col != 1 && col != 2) || row < 0 || row > kLastRow) return;
  // The price in column 1 decides for both cells of its row: with a settlement of 3500, a bid of
  // 3498 turns lime and so does its quantity. A row still at "-" keeps its colour.
  const QString& price = AdvGrid_LevelPrice->cellText(1, row);
  if (price == QLatin1String("-")) return;
  const double v = Base::CellNumber(price.toStdString());
  const double pre = Base::CellNumber(CellText(1, kPreSquareRow));
  color = v > pre ? kRed : v < pre ? kLime : kWhite;
}

}  // namespace vip
