#pragma once
// The depth-of-market frame beside the order entry: five ask levels above
// five bid levels, then the last, open and pre-settlement prices of the
// contract (or combination) last clicked in a price grid. The best bid and
// ask are coloured by their last move; the amounts at the best bid and ask
// carry bars by their ratio, and the strip under the code shows the ask's
// share of both as a lime part of a red bar.

#include <QColor>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "tradelink/records/uQuoteRecords.h"

class QLineEdit;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

// The depth grid as both editions' frames show it: label, price and amount
// columns of the given widths, rows of 20 pixels on black, bold 13-pixel
// Tahoma text in textColor; no visible selection, no scroll bars, no frame.
void SetUpLevelGrid(platform::ui::StringGrid& grid, int rows, int priceWidth, int amountWidth,
                    const QColor& textColor);
// The height a depth frame needs to show its top strip and the grid's first
// `rows` rows whole.
int LevelFrameHeight(QWidget& top, const platform::ui::StringGrid& grid, int rows);

class TFrameLevelPrice : public QWidget {
  Q_OBJECT

 public:
  // priceDecimals: decimals of a code's prices, -1 when unknown.
  explicit TFrameLevelPrice(QWidget* parent = nullptr,
                            std::function<int(std::string_view)> priceDecimals = {});

  static constexpr int kRows = 13;
  static constexpr int kAskRow1 = 4;
  static constexpr int kBidRow1 = 5;
  static constexpr int kLastRow = 10;
  static constexpr int kOpenRow = 11;
  static constexpr int kPreSquareRow = 12;
  // The height that shows every row whole.
  int HeightNeeded() const;
  enum TRatioState { rsEqual = 0, rsAskSmaller = 1, rsBidSmaller = 2, rsNone = 4 };

  void ResetLevels();
  void SetLevelCode(std::string_view code);
  void ShowLevelQuote(const TQuoteRecord& q);
  // A row of a price grid; arbit: the grid is the combination grid.
  void ShowLevelFromGrid(const platform::ui::StringGrid& grid, int row, bool arbit);
  void ShowArbitLevelQuote(const TArbitQuoteRecord& q);
  void ShowArbitLegQuote(std::string_view code, std::string_view ask, std::string_view askAmount,
                         std::string_view bid, std::string_view bidAmount);

  // ZiZizuv.ini [Param] UDRefer 1: best prices are marked against the
  // clicked row's pre-settlement price instead of the previous quote.
  void SetUDRefer(bool on) { udRefer_ = on; }
  bool UDRefer() const { return udRefer_; }

  const std::string& Code() const { return code_; }
  double UpLimitPrice() const { return upLimit_; }
  double DownLimitPrice() const { return downLimit_; }
  std::string CellText(int col, int row) const;
  int BidMark() const { return bidMark_; }
  int AskMark() const { return askMark_; }
  int RatioState() const { return ratioState_; }
  double Ratio() const { return ratio_; }
  // Colour of a cell's text as painted.
  QColor CellColor(int col, int row) const;
  // The lime part of the balance bar (0 to 1); -1 when it shows no bar.
  double BalanceShare() const;
  // The amount bar in a cell of column 2 (rows 4 and 5), in cell
  // coordinates; empty when the cell shows none.
  QRect AmountBar(int row, const QRect& cell) const;
  QColor AmountBarColor(int row) const;

  // A double click on a frame row (the entry panel fills from it).
  std::function<void(TFrameLevelPrice& frame, int row)> OnRowDoubleClick;

  QWidget* pnl1 = nullptr;
  QLineEdit* edtCode = nullptr;
  QWidget* shp1 = nullptr;
  platform::ui::StringGrid* AdvGrid_LevelPrice = nullptr;

 private:
  std::string Price(double value) const;
  int Mark(int row, const std::string& newText) const;
  void SetPriceCell(int row, const std::string& text);  // column 1 of row 4 or 5 with its mark
  void UpdateRatio();
  void AdvGrid_LevelPriceGetCellColor(int row, int col, QColor& color) const;
  bool AdvGrid_LevelPriceDrawCell(QPainter& painter, const QRect& rect, int row, int col) const;

  std::function<int(std::string_view)> priceDecimals_;
  std::string code_;
  double upLimit_ = 0, downLimit_ = 0;
  QColor bidColor_, askColor_;
  double ratio_ = 0;
  int ratioState_ = rsNone;
  std::string referencePrice_;
  int bidMark_ = 0, askMark_ = 0;
  bool udRefer_ = false;
};

}  // namespace fxdesk
