// Style files a disk fault left cut, emptied or filled with random bytes, in
// both editions against fxsim: the order-number column and the price page's
// titles stay readable, and the close writes each damaged file whole again,
// so that the next start has nothing to say about it.

#include <QFontMetrics>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "EditionHands.h"
#include "platform/core/IniFile.h"
#include "platform/core/SettingsNotices.h"

namespace viptest::editions {
namespace {

struct DeskStyles : Desk {
  static constexpr char kStyleFolder[] = "style";
};
struct VipStyles : Vip {
  static constexpr char kStyleFolder[] = "style/vip";
};

template <class TEdition>
class StyleWidthsE2E : public EditionE2E<TEdition> {
 protected:
  std::filesystem::path StyleFolder() const {
    return this->dir_ / TEdition::kAccount / TEdition::kStyleFolder;
  }
  std::size_t TimesSaid(const std::filesystem::path& file) const {
    const std::string log = this->AppLog();
    const std::string text = platform::settingsFileDamagedText(file);
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  // On the pending-orders page (F3) the order's number shows whole in its
  // column.
  ::testing::AssertionResult OrderNumberReadable(std::int32_t order) {
    fxtest::ClickPage(TEdition::TradePages(this->form()), "F3委托挂单");
    platform::ui::StringGrid& orders = TEdition::Grid(this->form(), "AdvGridEntrust");
    const int col = orders.columnByName("EntrustNo");
    const std::string number = std::to_string(order);
    const bool listed = fxtest::waitUntil([&] {
      for (int row = orders.fixedRows(); row < orders.rowCount(); ++row)
        if (orders.cell(col, row) == number) return true;
      return false;
    });
    if (!listed) return ::testing::AssertionFailure() << "order " << number << " is not listed";
    if (!orders.isColumnShown(col)) return ::testing::AssertionFailure() << "the column is hidden";
    const int needed =
        std::max(QFontMetrics(orders.columnFont(col)).horizontalAdvance(QString::fromStdString(number)),
                 QFontMetrics(orders.columnHeaderFont(col))
                     .horizontalAdvance(QString::fromStdString(orders.columnCaption(col))));
    if (orders.colWidth(col) < needed)
      return ::testing::AssertionFailure()
             << "the column is " << orders.colWidth(col) << " pixels wide, its number needs " << needed;
    return ::testing::AssertionSuccess();
  }
  // Every column the self-select price page shows has its title in another
  // colour than the header under it, and its figures in another colour than
  // its rows.
  ::testing::AssertionResult PriceTitlesReadable() {
    fxtest::ClickPage(TEdition::PricePages(this->form()), "自选行情");
    const platform::ui::StringGrid& grid = TEdition::PriceGrid(this->form(), 0);
    int shown = 0;
    for (int col = 0; col < grid.colCount(); ++col) {
      if (!grid.isColumnShown(col) || grid.columnCaption(col).empty()) continue;
      ++shown;
      if (grid.columnHeaderFontColor(col) == grid.headerColor())
        return ::testing::AssertionFailure()
               << grid.columnCaption(col) << ": title in " << grid.headerColor().name().toStdString()
               << " on its header of the same colour";
      if (grid.columnFontColor(col) == grid.columnColor(col))
        return ::testing::AssertionFailure()
               << grid.columnCaption(col) << ": figures in " << grid.columnColor(col).name().toStdString()
               << " on rows of the same colour";
    }
    if (shown == 0) return ::testing::AssertionFailure() << "no column shown";
    return ::testing::AssertionSuccess();
  }
};

using Editions = ::testing::Types<DeskStyles, VipStyles>;
TYPED_TEST_SUITE(StyleWidthsE2E, Editions);

// The pending orders' file cut short after "Width=6" of "Width=60", a price
// page's file of random bytes: the order number reads at once and after a
// close and a new start, and each file is said to be damaged at the first
// start only.
TYPED_TEST(StyleWidthsE2E, ACutWidthAndARandomFileAreMendedAtTheCloseAndSaidOnlyOnce) {
  namespace fs = std::filesystem;
  const fs::path entrust = this->StyleFolder() / "Entrust.ini";
  const fs::path prices = this->StyleFolder() / "Price_ZZ.ini";
  fs::create_directories(this->StyleFolder());
  fxdesk::testing::writeBytes(entrust, "[EntrustNo]\r\nWidth=6");
  std::string random(4096, '\0');
  std::uint32_t seed = 7;
  for (char& c : random) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  fxdesk::testing::writeBytes(prices, random);
  const std::int32_t order = this->OrderElsewhere(5400, 1);
  ASSERT_NE(order, 0);

  this->LogInActive();
  EXPECT_TRUE(this->OrderNumberReadable(order)) << "at the first start";
  ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
  this->form_.reset();  // the program ends with its window
  for (const fs::path& file : {entrust, prices}) EXPECT_EQ(this->TimesSaid(file), 1u) << file;

  this->LogInActive();
  EXPECT_TRUE(this->OrderNumberReadable(order)) << "at the second start";
  ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
  this->form_.reset();
  for (const fs::path& file : {entrust, prices}) EXPECT_EQ(this->TimesSaid(file), 1u) << file;
}

// The self-select price page's file emptied: its titles read on the header
// at the first start and, the close having written the file again, at the
// next; the file is said to be damaged at the first start only.
TYPED_TEST(StyleWidthsE2E, AnEmptiedPriceFileLeavesThePriceTitlesReadable) {
  namespace fs = std::filesystem;
  const fs::path prices = this->StyleFolder() / "Price_Select.ini";
  fs::create_directories(this->StyleFolder());
  fxdesk::testing::writeBytes(prices, "");
  for (const char* start : {"at the first start", "at the second start"}) {
    this->LogInActive();
    EXPECT_TRUE(this->PriceTitlesReadable()) << start;
    ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
    this->form_.reset();  // the program ends with its window
    EXPECT_EQ(this->TimesSaid(prices), 1u) << start;
  }
}

}  // namespace
}  // namespace viptest::editions
