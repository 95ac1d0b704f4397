#pragma once
// The VIP depth-of-market frame beside the order entry: five ask levels above
// five bid levels, then the last, open and previous settlement prices of one
// contract. Prices are red above the previous settlement, white at it and
// lime below it, their quantities alike; the frame keeps the contract's
// price limits for the entry.

#include <QColor>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "vip/link/records/uPushRecords.h"

class QLabel;

namespace platform::ui {
class StringGrid;
}

namespace vip {

class TFrameLevelPrice : public QWidget {
  Q_OBJECT

 public:
  // priceDecimals: decimals of a code's price format, -1 when it has none.
  explicit TFrameLevelPrice(QWidget* parent = nullptr,
                            std::function<int(std::string_view)> priceDecimals = {});

  static constexpr int kRows = 14;  // row 13 stays empty
  static constexpr int kAskRow1 = 4;
  static constexpr int kBidRow1 = 5;
  static constexpr int kLastRow = 10;
  static constexpr int kOpenRow = 11;
  static constexpr int kPreSquareRow = 12;
  // The height that shows every level and price row whole.
  int HeightNeeded() const;

  void ResetLevels();
  void SetLevelCode(std::string_view code);
  void ShowLevelQuote(const TQuoteRecord* q);
  // A row of a price grid (nothing for row 0 or less).
  void ShowLevelFromGrid(const platform::ui::StringGrid& grid, int row);

  std::string PriceText(double value) const;
  static std::string AmountText(std::int64_t value);

  // The code as lblLevelCode shows it.
  const std::string& Code() const { return code_; }
  double UpLimitPrice() const { return upLimit_; }
  double DownLimitPrice() const { return downLimit_; }
  std::string CellText(int col, int row) const;
  // Colour of a cell's text as painted.
  QColor CellColor(int col, int row) const;

  // A click on a level (TfrmMain.LevelPriceClick fills the entry from it).
  std::function<void(TFrameLevelPrice& frame, int row)> OnLevelClick;

  QWidget* pnlLevelPrice = nullptr;
  QWidget* pnl1 = nullptr;
  QLabel* lblLevelCode = nullptr;
  QWidget* shp1 = nullptr;
  platform::ui::StringGrid* AdvGrid_LevelPrice = nullptr;
  QWidget* shp2 = nullptr;
  QWidget* shp3 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AdvGrid_LevelPriceGetCellColor(int row, int col, QColor& color) const;
  void SetPrice(int row, double price);
  void SetLevel(int row, double price, std::int32_t amount);

  std::function<int(std::string_view)> priceDecimals_;
  int decimals_ = -1;  // of the contract shown, while a quote is written
  std::string code_;
  double upLimit_ = 0, downLimit_ = 0;
};

}  // namespace vip
