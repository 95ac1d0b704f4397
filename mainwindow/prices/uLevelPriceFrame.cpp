/*
 * Shows the price depth of one contract: five ask rows, five bid rows, then last, open and
 * previous settlement price. SetLevelCode picks the contract and blanks the grid, so it has to run
 * before ShowLevelFromGrid or a quote method fills the cells. The quote methods drop a record
 * whose code is not the current one; ShowLevelFromGrid makes no such check. Best prices pass
 * through SetPriceCell, which keeps the direction of the last move as a colour, and UpdateRatio
 * turns the two best amounts into the state that the balance strip and the amount bars paint from.
 */
#include "mainwindow/prices/uLevelPriceFrame.h"

#include <QFont>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <cmath>

#include "mainwindow/prices/uRCPriceGrid.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using platform::ui::StringGrid;

namespace {

const QColor kRed(255, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kLime(0, 255, 0);
const QColor kDarkGreen(3, 110, 2);
const QColor kOlive(128, 128, 0);

// The order fixes the row numbers: asks run downwards from level five to the best at index 4, bids
// from the best at index 5 to level five, so both best prices meet in the middle. The row
// constants must match this order.
const char* const kLabels[TFrameLevelPrice::kRows] = {"卖⑤", "卖④", "卖③", "卖②",  "卖①",  "买①", "买②",
                                                      "买③", "买④", "买⑤", "最新", "开盘", "昨结"};

// The strip under the code: the ask's share of both best amounts in lime on
// red, plain maroon without amounts.
class TBalanceBar : public QWidget {
 public:
  // The frame is kept by reference. The strip is its grandchild through pnl1, so Qt deletes it
  // along with the frame. The constructor only stores the reference, because the frame is still
  // being built at that point.
  TBalanceBar(QWidget* parent, const TFrameLevelPrice& frame) : QWidget(parent), frame_(frame) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const double share = frame_.BalanceShare();
    // A negative share is BalanceShare's sign for no balance to show, not a quantity.
    if (share < 0) {
      p.fillRect(rect(), kMaroon);
      return;
    }
    p.fillRect(rect(), kRed);
    // The lime part grows from the left over the red. With asks 30, bids 60 and a width of 170,
    // the share is 1/3 and the lime part is 57 pixels wide.
    p.fillRect(QRect(0, 0, static_cast<int>(std::lround(share * width())), height()), kLime);
  }

 private:
  const TFrameLevelPrice& frame_;
};

class TMarkLine : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kMaroon); }
};

}  // namespace

void SetUpLevelGrid(StringGrid& grid, int rows, int priceWidth, int amountWidth, const QColor& textColor) {
  grid.setColumns({{"Label", 0, "", 40, platform::ui::CellAlign::Left},
                   {"Price", 1, "", priceWidth, platform::ui::CellAlign::Left},
                   {"Amount", 2, "", amountWidth, platform::ui::CellAlign::Right}});
  // The fixed row height of 20 matters outside this function: the separator lines are placed by it
  // and LevelFrameHeight multiplies by it.
  grid.setRowCount(rows);
  grid.setDataRowHeight(20);
  grid.setGridColor(Qt::black);
  grid.setGridLineColor(Qt::black);
  // The frame shows no selection bar and no scroll bars: all of it is depth.
  grid.setSelectionColor(Qt::black);
  grid.setSelectionTextColor(QColor());
  grid.view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.view()->setFrameShape(QFrame::NoFrame);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(13);
  font.setBold(true);
  // Has to come after setColumns, since the loop runs over the columns defined there.
  for (int c = 0; c < grid.colCount(); ++c) grid.setColumnFont(c, font, textColor);
}

// Adds the panel's extent to the height of the data rows; thirteen rows of 20 pixels contribute
// 260.
int LevelFrameHeight(QWidget& top, const StringGrid& grid, int rows) {
  return platform::ui::panelExtent(&top) + rows * grid.dataRowHeight();
}

TFrameLevelPrice::TFrameLevelPrice(QWidget* parent, std::function<int(std::string_view)> priceDecimals)
    : QWidget(parent), priceDecimals_(std::move(priceDecimals)), bidColor_(kRed), askColor_(kRed) {
  setObjectName(QStringLiteral("FLevelPrice"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  auto* layout = new platform::ui::AlignLayout(this);

  pnl1 = new QWidget(this);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  layout->addWidget(pnl1, platform::ui::Align::Top, 24);
  edtCode = new QLineEdit(pnl1);
  edtCode->setObjectName(QStringLiteral("edtCode"));
  edtCode->setReadOnly(true);
  edtCode->setFrame(false);
  edtCode->setGeometry(2, 2, 166, 18);
  QFont codeFont(QStringLiteral("宋体"));
  codeFont.setPixelSize(13);
  codeFont.setBold(true);
  edtCode->setFont(codeFont);
  edtCode->setStyleSheet(QStringLiteral("QLineEdit{background:black;color:yellow;}"));
  // Top 21 plus height 3 ends exactly at the panel's 24 pixels, just below the code field.
  shp1 = new TBalanceBar(pnl1, *this);
  shp1->setObjectName(QStringLiteral("shp1"));
  shp1->setGeometry(0, 21, 170, 3);

  AdvGrid_LevelPrice = new StringGrid(this, 0);
  AdvGrid_LevelPrice->setObjectName(QStringLiteral("AdvGrid_LevelPrice"));
  layout->addWidget(AdvGrid_LevelPrice, platform::ui::Align::Client);
  SetUpLevelGrid(*AdvGrid_LevelPrice, kRows, 75, 60, kOlive);
  AdvGrid_LevelPrice->setCellColorHook(
      [this](int row, int col, QColor& color) { AdvGrid_LevelPriceGetCellColor(row, col, color); });
  AdvGrid_LevelPrice->setCellPaintHook([this](QPainter& p, const QRect& r, int row, int col) {
    return AdvGrid_LevelPriceDrawCell(p, r, row, col);
  });
  connect(AdvGrid_LevelPrice, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (OnRowDoubleClick) OnRowDoubleClick(*this, row);
  });
  // Five rows of 20 pixels end at 100 and ten at 200, so the lines part asks from bids and bids
  // from the last price. Their width of 175 is the sum of the column widths 40, 75 and 60. A
  // change of row height or columns has to be followed here.
  for (int y : {100, 200}) {
    auto* line = new TMarkLine(AdvGrid_LevelPrice);
    line->setObjectName(y == 100 ? QStringLiteral("shp2") : QStringLiteral("shp3"));
    line->setGeometry(0, y, 175, 1);
  }
  // Runs last because it writes to the grid and updates the strip, which must both exist.
  ResetLevels();
}

int TFrameLevelPrice::HeightNeeded() const { return LevelFrameHeight(*pnl1, *AdvGrid_LevelPrice, kRows); }

std::string TFrameLevelPrice::CellText(int col, int row) const { return AdvGrid_LevelPrice->cell(col, row); }

// The number of decimals is looked up for the current code_, so a price may be formatted only
// after its record was matched to that code. Without a lookup function, -1 is passed on instead.
std::string TFrameLevelPrice::Price(double value) const {
  return TRCPriceGrid::FormatPrice(priceDecimals_ ? priceDecimals_(code_) : -1, value);
}

void TFrameLevelPrice::ResetLevels() {
  upLimit_ = downLimit_ = 0;
  bidColor_ = askColor_ = kRed;
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  for (int row = 0; row < kRows; ++row) {
    AdvGrid_LevelPrice->setCell(0, row, kLabels[row]);
    AdvGrid_LevelPrice->setCell(1, row, "-");
    // Only the ten depth rows have an amount; from the last price down the column stays blank.
    AdvGrid_LevelPrice->setCell(2, row, row < kLastRow ? "-" : "");
  }
  shp1->update();
}

void TFrameLevelPrice::SetLevelCode(std::string_view code) {
  edtCode->setText(QString::fromUtf8(code.data(), static_cast<int>(code.size())));
  // Read back from the edit field, so quotes are matched against exactly the text on show.
  code_ = edtCode->text().toStdString();
  ResetLevels();
}

// Tells whether newText is above (1), below (2) or level with (0) the old price. The old price is
// the cell's present text, or the reference price when udRefer_ is set and a reference is stored.
// Differences up to 0.000001 count as no move, which absorbs floating-point noise: 3500.2 to
// 3500.4 gives 1.
int TFrameLevelPrice::Mark(int row, const std::string& newText) const {
  std::string old = CellText(1, row);
  if (udRefer_ && !referencePrice_.empty()) old = referencePrice_;
  const double d = TRCPriceGrid::CellNumber(newText) - TRCPriceGrid::CellNumber(old);
  return d > 0.000001 ? 1 : d < -0.000001 ? 2 : 0;
}

void TFrameLevelPrice::SetPriceCell(int row, const std::string& text) {
  // Mark reads the old price from the cell, so it must run before setCell overwrites it.
  const int mark = Mark(row, text);
  // The colour of the last move sticks until the price moves again.
  QColor& colour = row == kAskRow1 ? askColor_ : bidColor_;
  if (mark == 1) colour = kRed;
  if (mark == 2) colour = kDarkGreen;
  (row == kAskRow1 ? askMark_ : bidMark_) = mark;
  AdvGrid_LevelPrice->setCell(1, row, text);
}

// Takes the amounts from the cell texts, not from a record, so it works for every source but must
// be called after both best amounts are written. The ratio is the smaller amount over the larger:
// asks 30 and bids 60 give rsAskSmaller with 0.5.
void TFrameLevelPrice::UpdateRatio() {
  const auto amount = [this](int row) {
    return static_cast<std::int64_t>(TRCPriceGrid::CellNumber(CellText(2, row)));
  };
  const std::int64_t b = amount(kBidRow1), a = amount(kAskRow1);
  if (a < b) {
    ratioState_ = rsAskSmaller;
    ratio_ = static_cast<double>(a) / static_cast<double>(b);
  } else if (b < a) {
    ratioState_ = rsBidSmaller;
    ratio_ = static_cast<double>(b) / static_cast<double>(a);
  } else {
    // Equal amounts count as balanced only when they are not zero. ratio_ keeps its old value
    // here, which does no harm because neither of these states reads it.
    ratioState_ = a != 0 ? rsEqual : rsNone;
  }
  shp1->update();
}

void TFrameLevelPrice::ShowLevelQuote(const TQuoteRecord& q) {
  // The empty test is needed because a record with a blank code would otherwise match a frame that
  // has no contract yet.
  if (TrimmedField(q.ContractCode) != code_ || code_.empty()) return;
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  SetPriceCell(kBidRow1, Price(q.BuyPrice1));
  AdvGrid_LevelPrice->setCell(2, kBidRow1, TRCPriceGrid::FormatAmount(q.BuyAmount1));
  for (int i = 0; i < 4; ++i) {
    // Levels two to five go downwards from the best bid, away from the middle.
    AdvGrid_LevelPrice->setCell(1, kBidRow1 + 1 + i, Price(q.BuyLevels[i].Price));
    AdvGrid_LevelPrice->setCell(2, kBidRow1 + 1 + i, TRCPriceGrid::FormatAmount(q.BuyLevels[i].Amount));
  }
  SetPriceCell(kAskRow1, Price(q.SellPrice1));
  AdvGrid_LevelPrice->setCell(2, kAskRow1, TRCPriceGrid::FormatAmount(q.SellAmount1));
  UpdateRatio();
  for (int i = 0; i < 4; ++i) {
    // The asks are mirrored: the first entry of SellLevels lands one row above the best ask and
    // the later ones climb to the top.
    AdvGrid_LevelPrice->setCell(1, kAskRow1 - 1 - i, Price(q.SellLevels[i].Price));
    AdvGrid_LevelPrice->setCell(2, kAskRow1 - 1 - i, TRCPriceGrid::FormatAmount(q.SellLevels[i].Amount));
  }
  AdvGrid_LevelPrice->setCell(1, kLastRow, Price(q.CurrentPrice));
  AdvGrid_LevelPrice->setCell(1, kOpenRow, Price(q.OpenPrice));
  AdvGrid_LevelPrice->setCell(1, kPreSquareRow, Price(q.PreSquarePrice));
  upLimit_ = q.UpLimitPrice;
  downLimit_ = q.DownLimitPrice;
}

// Fills the frame from a row of a price grid, looking columns up by name. Colours, balance and
// reference are cleared first, so a row of 0 or less still leaves those neutral while the cells
// keep their text.
void TFrameLevelPrice::ShowLevelFromGrid(const StringGrid& grid, int row, bool arbit) {
  ratioState_ = rsNone;
  bidColor_ = askColor_ = kRed;
  // Cleared before the prices are set, so that Mark compares them with the cell texts and not with
  // the former contract's settlement price.
  referencePrice_.clear();
  shp1->update();
  if (row <= 0) return;
  const auto text = [&](const char* name) { return grid.cell(grid.columnByName(name), row); };
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  if (!arbit) {
    SetPriceCell(kBidRow1, text("BuyPrice1"));
    AdvGrid_LevelPrice->setCell(2, kBidRow1, text("BuyAmount1"));
    SetPriceCell(kAskRow1, text("SellPrice1"));
    AdvGrid_LevelPrice->setCell(2, kAskRow1, text("SellAmount1"));
    UpdateRatio();
    AdvGrid_LevelPrice->setCell(1, kLastRow, text("CurrentPrice"));
    AdvGrid_LevelPrice->setCell(1, kOpenRow, text("OpenPrice"));
    AdvGrid_LevelPrice->setCell(1, kPreSquareRow, text("PreSquarePrice"));
    // Stored only now, so it serves the quotes that follow, as the base Mark uses when udRefer_ is
    // set.
    referencePrice_ = CellText(1, kPreSquareRow);
  } else {
    // Arbitrage rows use column names without a level number. The balance stays at rsNone in this
    // branch, as UpdateRatio is not called.
    SetPriceCell(kBidRow1, text("BuyPrice"));
    AdvGrid_LevelPrice->setCell(2, kBidRow1, text("BuyAmount"));
    SetPriceCell(kAskRow1, text("SellPrice"));
    AdvGrid_LevelPrice->setCell(2, kAskRow1, text("SellAmount"));
  }
  upLimit_ = TRCPriceGrid::CellNumber(text("UpLimitPrice"));
  downLimit_ = TRCPriceGrid::CellNumber(text("DownLimitPrice"));
}

void TFrameLevelPrice::ShowArbitLevelQuote(const TArbitQuoteRecord& q) {
  if (TrimmedField(q.ArbitCode) != code_ || code_.empty()) return;
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  SetPriceCell(kBidRow1, Price(q.BuyPrice));
  AdvGrid_LevelPrice->setCell(2, kBidRow1, TRCPriceGrid::FormatAmount(q.BuyAmount));
  SetPriceCell(kAskRow1, Price(q.SellPrice));
  AdvGrid_LevelPrice->setCell(2, kAskRow1, TRCPriceGrid::FormatAmount(q.SellAmount));
  UpdateRatio();
  // An arbitrage quote carries one level only, so the remaining prices and depth amounts become
  // dashes. The dash in the last-price row also keeps the colour hook from comparing it.
  for (int row = 0; row < kRows; ++row) {
    if (row == kAskRow1 || row == kBidRow1) continue;
    AdvGrid_LevelPrice->setCell(1, row, "-");
    if (row < kLastRow) AdvGrid_LevelPrice->setCell(2, row, "-");
  }
  upLimit_ = q.UpLimitPrice;
  downLimit_ = q.DownLimitPrice;
}

// Takes ready-formatted texts, asks before bids, and touches only the two best rows; the price
// limits and other cells stay as they are.
void TFrameLevelPrice::ShowArbitLegQuote(std::string_view code, std::string_view ask,
                                         std::string_view askAmount, std::string_view bid,
                                         std::string_view bidAmount) {
  if (code != code_ || code_.empty()) return;
  StringGrid::UpdateBatch batch(*AdvGrid_LevelPrice);
  SetPriceCell(kAskRow1, std::string(ask));
  AdvGrid_LevelPrice->setCell(2, kAskRow1, askAmount);
  SetPriceCell(kBidRow1, std::string(bid));
  AdvGrid_LevelPrice->setCell(2, kBidRow1, bidAmount);
  UpdateRatio();
}

QColor TFrameLevelPrice::CellColor(int col, int row) const {
  return AdvGrid_LevelPrice->cellFontColor(col, row);
}

// Changes color only for the best prices and the last-price row; other cells keep the colour
// passed in. The last price is compared with the settlement cell at call time, so the order in
// which a quote writes them does not matter: 3500 against 3480 gives red.
void TFrameLevelPrice::AdvGrid_LevelPriceGetCellColor(int row, int col, QColor& color) const {
  if (col == 1 && row == kAskRow1) {
    color = askColor_;
  } else if (col == 1 && row == kBidRow1) {
    color = bidColor_;
  } else if ((col == 1 || col == 2) && row == kLastRow && CellText(1, kLastRow) != "-") {
    const double last = TRCPriceGrid::CellNumber(CellText(1, kLastRow));
    const double pre = TRCPriceGrid::CellNumber(CellText(1, kPreSquareRow));
    color = last > pre ? kRed : last < pre ? kLime : QColor(Qt::white);
  }
}

// Both formulas give asks / (asks + bids) from the stored ratio. Asks 30 and bids 60 give 0.5 /
// 1.5 = 1/3; asks 60 and bids 30 give 1 / 1.5 = 2/3.
double TFrameLevelPrice::BalanceShare() const {
  switch (ratioState_) {
    case rsAskSmaller:
      return ratio_ / (ratio_ + 1);
    case rsBidSmaller:
      return 1 / (ratio_ + 1);
    case rsEqual:
      return 0.5;
    default:
      return -1;
  }
}

// The larger amount's bar spans the whole cell and the smaller one's is shortened from the left,
// so both end at the right edge. With a ratio of 0.5 and a cell 60 wide, the left edge moves in by
// 30. Equal amounts give two full bars.
QRect TFrameLevelPrice::AmountBar(int row, const QRect& cell) const {
  if (ratioState_ == rsNone || (row != kAskRow1 && row != kBidRow1)) return {};
  QRect bar = cell.adjusted(0, 2, 0, 0);
  const bool shorter =
      (row == kAskRow1 && ratioState_ == rsAskSmaller) || (row == kBidRow1 && ratioState_ == rsBidSmaller);
  if (shorter) bar.setLeft(bar.left() + static_cast<int>(std::lround((1 - ratio_) * cell.width())));
  return bar;
}

// The bar follows the colour of its price's last move, with red darkened to maroon.
QColor TFrameLevelPrice::AmountBarColor(int row) const {
  const QColor c = row == kAskRow1 ? askColor_ : bidColor_;
  return c == kRed ? kMaroon : c;
}

bool TFrameLevelPrice::AdvGrid_LevelPriceDrawCell(QPainter& painter, const QRect& rect, int row,
                                                  int col) const {
  // The same condition under which AmountBar returns an empty rectangle; such cells return false
  // with nothing painted.
  if (col != 2 || (row != kAskRow1 && row != kBidRow1) || ratioState_ == rsNone) return false;
  const QRect bar = AmountBar(row, rect);
  painter.fillRect(bar, bar.width() > 0 ? AmountBarColor(row) : QColor(Qt::black));
  painter.setFont(AdvGrid_LevelPrice->columnFont(2));
  painter.setPen(AdvGrid_LevelPrice->cellFontColor(2, row));
  // Drawn after the bar so the number lies on top of it, with two pixels kept free at the right.
  painter.drawText(rect.adjusted(0, 2, -2, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                   AdvGrid_LevelPrice->cellText(2, row));
  return true;
}

}  // namespace fxdesk
