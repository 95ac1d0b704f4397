// Quotes into the VIP entry: the subscriptions of the rows in view, the
// double click on a price row, the click on a depth level, the follow price,
// the self-selected contracts and what the margin list sets off.

#include <QAction>
#include <map>

#include "EntryFixture.h"
#include "dialogs/info/ufrmQueryBail.h"
#include "mainwindow/prices/RecordingLink.h"
#include "mainwindow/settings/uPricePanel.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/entry/uQuoteEntry.h"

namespace vipentry_test {
namespace {

using fxdesk::RecordingLink;
using fxdesk::TDepthFrameValues;
using fxdesk::TPriceRowValues;

const std::string kCancel = "cancel " + std::to_string(ISSUE_QUOTE);

class QuoteEntryTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    TQuoteEntry::TContext c;
    c.main = &main_;
    c.entry = entry_.get();
    c.window = &window_;
    c.pushLink = [this]() -> fxdesk::IQuoteSubscriptionLink* { return pushUp_ ? &link_ : nullptr; };
    c.activePricePage = [this] { return page_; };
    c.visibleCodes = [this](int page) { return rows_[page]; };
    c.firstRowCode = [this](int page) { return rows_[page].empty() ? std::string() : rows_[page].front(); };
    c.setSelfSelectRows = [this](const std::vector<TSelfSelectRow>& rows) {
      selfSelect_ = rows;
      rows_[0].clear();
      for (const auto& r : rows) rows_[0].push_back(r.code);
    };
    c.loadExchangePages = [this](const std::filesystem::path& file) { exchangePages_.push_back(file); };
    c.tradePageIndex = [this] { return tradePage_; };
    c.showTradePage = [this](int page) { tradePage_ = page; };
    c.restoreEntryLayout = [this] { ++layoutRestores_; };
    c.miniEntrustCode = [this] { return miniCode_; };
    c.queryBailInfo = [this] { ++marginQueries_; };
    c.queryFund = [this] { ++fundQueries_; };
    quotes_ = std::make_unique<TQuoteEntry>(std::move(c));
    quotes_->SetAccountDir(dir_);
  }
  void TearDown() override {
    quotes_.reset();
    EntryTest::TearDown();
  }
  void PriceLinks(const std::string& lines, bool use = true) {
    fxdesk::testing::writeBytes(dir_ / "DefaultAmount.csv", lines);
    platform::IniFile(dir_ / "ZiZizuv.ini").writeBool("PriceLink", "UsePriceLink", use);
    quotes_->LoadPriceLinkSettings();
  }

  RecordingLink link_;
  bool pushUp_ = true;
  int page_ = 0;
  std::map<int, std::vector<std::string>> rows_;
  std::vector<TSelfSelectRow> selfSelect_;
  std::vector<std::filesystem::path> exchangePages_;
  int tradePage_ = 0;
  int layoutRestores_ = 0;
  std::string miniCode_;
  int marginQueries_ = 0;
  int fundQueries_ = 0;
  std::unique_ptr<TQuoteEntry> quotes_;
};

TEST_F(QuoteEntryTest, TheRowsInViewAreSubscribedWhenTheyChange) {
  rows_[1] = {"SR601", "SR605", "ab"};  // a code of 4 characters or fewer is never subscribed
  page_ = 1;
  entry_->SetCodeText("cu2601");
  quotes_->SubscribeVisibleQuotes();
  EXPECT_EQ(link_.Take(),
            (std::vector<std::string>{kCancel, "sub SR601,SR605,cu2601", "snap SR601,SR605,cu2601"}));
  EXPECT_EQ(quotes_->SubscribedCodes(), "SR601,SR605,ab,cu2601,");
  quotes_->SubscribeVisibleQuotes();  // a resize that shows the same rows
  EXPECT_TRUE(link_.Take().empty());
  rows_[1] = {"SR605", "SR609", "ab"};  // scrolled by one row
  quotes_->SubscribeVisibleQuotes();
  EXPECT_EQ(link_.Take(),
            (std::vector<std::string>{kCancel, "sub SR605,SR609,cu2601", "snap SR605,SR609,cu2601"}));

  // Codes asked for in addition leave the list of the rows as it was.
  quotes_->SubscribeVisibleQuotes("SR605,SR609,,m2601");
  EXPECT_EQ(link_.Take(), std::vector<std::string>{"sub SR605,SR609,m2601"});
  EXPECT_EQ(quotes_->SubscribedCodes(), "SR605,SR609,ab,cu2601,");

  // Nothing at all while the push link is down, nor for a page without grid.
  pushUp_ = false;
  rows_[1] = {"SR601"};
  quotes_->SubscribeVisibleQuotes();
  pushUp_ = true;
  page_ = 6;
  quotes_->SubscribeVisibleQuotes();
  EXPECT_TRUE(link_.Take().empty());
}

TEST_F(QuoteEntryTest, AnEmptyPageKeepsTheFollowedAndTheMiniWindowsCodes) {
  struct Case {
    const char* what;
    int priceMode;
    const char* mini;
    std::vector<std::string> calls;
  } cases[] = {
      {"fixed price", 0, "", {kCancel}},
      {"follow price: the entry's code again", 1, "", {kCancel, "sub cu2601"}},
      {"the mini window's code always", 0, "IF2601", {kCancel, "sub IF2601"}},
      {"both", 1, "IF2601", {kCancel, "sub cu2601,IF2601"}},
  };
  for (const Case& c : cases) {
    // The entry's code was subscribed with the last rows in view.
    page_ = 1;
    rows_[1] = {"SR601"};
    rows_[2] = {};
    entry_->SetCodeText("cu2601");
    entry_->SetPriceMode(c.priceMode);
    miniCode_ = c.mini;
    quotes_->SubscribeVisibleQuotes();
    link_.Take();
    page_ = 2;
    quotes_->SubscribeVisibleQuotes();
    EXPECT_EQ(link_.Take(), c.calls) << c.what;
    EXPECT_EQ(quotes_->SubscribedCodes(), "") << c.what;
  }
  // With rows in view the mini window's code is kept beside them.
  page_ = 1;
  miniCode_ = "IF2601";
  quotes_->SubscribeVisibleQuotes();
  EXPECT_EQ(link_.Take(),
            (std::vector<std::string>{kCancel, "sub SR601,cu2601,IF2601", "snap SR601,cu2601,IF2601"}));
}

TEST_F(QuoteEntryTest, SelfSelectedCodesComeFromTheFileAndAreSubscribed) {
  ASSERT_TRUE(platform::writeGbkLines(dir_ / "SelectPriceCode.ini",
                                      {"SR601|白糖601|F1", "", "IF2601|沪深300|F4", "ab|短码|F2"}));
  quotes_->LoadSelfSelectedCodes();
  ASSERT_EQ(selfSelect_.size(), 3u);
  EXPECT_EQ(selfSelect_[1].code, "IF2601");
  EXPECT_EQ(selfSelect_[1].name, "沪深300");
  EXPECT_EQ(link_.Take(), (std::vector<std::string>{kCancel, "sub SR601,IF2601", "snap SR601,IF2601"}));
  // Rebuilt with the same codes: subscribed afresh all the same.
  quotes_->LoadSelfSelectedCodes();
  EXPECT_EQ(link_.Take().size(), 3u);
  std::filesystem::remove(dir_ / "SelectPriceCode.ini");
  quotes_->LoadSelfSelectedCodes();
  EXPECT_TRUE(selfSelect_.empty());
  EXPECT_EQ(link_.Take(), std::vector<std::string>{kCancel});
}

TPriceRowValues Row(const char* bid, const char* ask, const char* last) {
  return {"SR601", bid, ask, last, "5800", "99"};
}

TEST_F(QuoteEntryTest, DoubleClickOnAPriceRowFillsTheEntry) {
  PriceLinks("SR601,3,4,2\r\n");
  struct Case {
    const char* column;
    TPriceRowValues row;
    int side;  // -1: the side stays
    const char* price;
    const char* amount;
  } cases[] = {
      {"BuyAmount1", Row("100", "101", "100.5"), 1, "99", "4"},  // 100 - 2 below the down limit 99
      {"BuyPrice1", Row("5600", "5601", "5600.5"), 1, "5598", "4"},
      {"SellPrice1", Row("5600", "5601", "5600.5"), 0, "5603", "3"},
      {"SellAmount1", Row("5600", "5799", "5600.5"), 0, "5800", "3"},     // capped at the up limit
      {"SellPrice1", Row("5600", "0.0001", "5600.5"), 0, "5602.5", "3"},  // no ask: the last price
      {"SellPrice1", Row("-", "-", "-"), 0, "2", "3"},
      {"Code", Row("5600", "5601", "5600.5"), -1, "", ""},
  };
  for (const Case& c : cases) {
    entry_->SetSideIndex(c.side == 0 ? 1 : 0);
    entry_->SetPriceText("1");
    entry_->SetAmountText("9");
    entry_->cbbEntrustKP->setCurrentIndex(1);
    contractChecks_.clear();
    quotes_->AdvGridPrice_SelectDblClickCell(c.row, c.column);
    EXPECT_EQ(entry_->CodeText(), "SR601") << c.column;
    EXPECT_EQ(contractChecks_, std::vector<std::string>{"SR601"}) << c.column;
    EXPECT_EQ(entry_->CodeHint(), "F1");
    EXPECT_EQ(entry_->PriceText(), c.price) << c.column;
    EXPECT_EQ(entry_->AmountText(), c.amount) << c.column;
    if (c.side >= 0) {
      EXPECT_EQ(entry_->BuySellIndex(), c.side) << c.column;
      EXPECT_EQ(entry_->cbbEntrustKP->currentIndex(), 0) << c.column;
    }
    EXPECT_EQ(QApplication::focusWidget(), entry_->edtEntrustPrice);
  }

  // Without a link line the quantity stays empty and the price is the quote's.
  PriceLinks("m2601,1,1,1\r\n");
  quotes_->AdvGridPrice_SelectDblClickCell(Row("5600", "5601", "5600.5"), "BuyPrice1");
  EXPECT_EQ(entry_->PriceText(), "5600");
  EXPECT_EQ(entry_->AmountText(), "");

  // A page beyond the pre-orders goes back to the orders with the entry.
  tradePage_ = 7;
  quotes_->AdvGridPrice_SelectDblClickCell(Row("5600", "5601", "5600.5"), "BuyPrice1");
  EXPECT_EQ(tradePage_, 0);
  EXPECT_EQ(layoutRestores_, 1);

  // Switched off: nothing happens.
  PriceLinks("SR601,3,4,2\r\n", false);
  entry_->SetCodeText("cu2601");
  quotes_->AdvGridPrice_SelectDblClickCell(Row("5600", "5601", "5600.5"), "BuyPrice1");
  EXPECT_EQ(entry_->CodeText(), "cu2601");
}

TEST_F(QuoteEntryTest, ClickOnADepthLevelFillsTheEntry) {
  PriceLinks("IF2601,3,4,0.4\r\n");
  TDepthFrameValues frame;
  frame.Code = "IF2601";
  frame.UpLimit = 3850.6;
  frame.DownLimit = 3150.8;
  for (int i = 0; i < 13; ++i) frame.Prices[static_cast<std::size_t>(i)] = std::to_string(3500 + i);
  frame.Prices[10] = "3509.2";  // the last price
  frame.Prices[2] = "0";
  frame.Prices[4] = "3850.4";
  struct Case {
    int row;
    int side;
    const char* price;
    const char* amount;
  } cases[] = {
      {0, 0, "3500.4", "3"}, {4, 0, "3850.6", "3"},  // capped at the up limit
      {2, 0, "3509.6", "3"},                         // no price: the last one
      {5, 1, "3504.6", "4"}, {9, 1, "3508.6", "4"},
  };
  for (const Case& c : cases) {
    quotes_->LevelPriceClick(frame, c.row);
    EXPECT_EQ(entry_->BuySellIndex(), c.side) << c.row;
    EXPECT_EQ(entry_->PriceText(), c.price) << c.row;
    EXPECT_EQ(entry_->AmountText(), c.amount) << c.row;
  }
  EXPECT_EQ(contractChecks_, std::vector<std::string>{"IF2601"}) << "only the first click changed the code";
  entry_->SetPriceText("1");
  quotes_->LevelPriceClick(frame, 10);
  EXPECT_EQ(entry_->PriceText(), "1") << "the last price's row sets no price";

  // The frame without a code, or the links off: nothing.
  frame.Code = "";
  quotes_->LevelPriceClick(frame, 0);
  EXPECT_EQ(entry_->PriceText(), "1");
}

TQuoteRecord Quote(const char* code, double last, double bid, double ask, double up, double down) {
  TQuoteRecord q{};
  platform::writeFixed(q.ContractCode, code);
  q.CurrentPrice = last;
  q.BuyPrice1 = bid;
  q.SellPrice1 = ask;
  q.UpLimitPrice = up;
  q.DownLimitPrice = down;
  return q;
}

TEST_F(QuoteEntryTest, TheFollowPriceTakesTheOppositeBestPrice) {
  PriceLinks("IF2601,1,1,0.4\r\nSR601,1,1,1\r\n");
  entry_->SetCodeText("IF2601");
  entry_->SetPriceText("");
  quotes_->FollowEntrustPrice(Quote("IF2601", 3500, 3499.8, 3500.2, 4000, 3000));
  EXPECT_EQ(entry_->PriceText(), "") << "fixed price: nothing follows";
  entry_->SetPriceMode(1);
  struct Case {
    int side;
    TQuoteRecord q;
    const char* price;
  } cases[] = {
      {0, Quote("IF2601", 3500, 3499.8, 3500.2, 4000, 3000), "3500.6"},
      {0, Quote("IF2601", 3500, 3499.8, 3999.8, 4000, 3000), "3999.8"},  // +0.4 would pass the up limit
      {1, Quote("IF2601", 3500, 3499.8, 3500.2, 4000, 3000), "3499.4"},
      {1, Quote("IF2601", 3500, 0, 3500.2, 4000, 3000), "3499.6"},       // no bid: the last price
      {1, Quote("IF2601", 3500, 3000.2, 3500.2, 4000, 3000), "3000.2"},  // -0.4 would pass the down limit
  };
  for (const Case& c : cases) {
    entry_->SetSideIndex(c.side);
    entry_->SelectAllPrice();
    quotes_->FollowEntrustPrice(c.q);
    EXPECT_EQ(entry_->PriceText(), c.price) << c.side;
    EXPECT_EQ(entry_->edtEntrustPrice->selectedText(), entry_->edtEntrustPrice->text());
  }
  // Another contract's quote, or a price the trader is editing, moves nothing.
  quotes_->FollowEntrustPrice(Quote("IF2602", 1, 1, 1, 9, 0));
  EXPECT_EQ(entry_->PriceText(), "3000.2");
  entry_->edtEntrustPrice->setCursorPosition(2);
  quotes_->FollowEntrustPrice(Quote("IF2601", 3500, 3499.8, 3500.2, 4000, 3000));
  EXPECT_EQ(entry_->PriceText(), "3000.2");

  // The mini window's controls: its own code picks the link's offset.
  EXPECT_EQ(quotes_->FollowPrice("SR601", 0, true, Quote("SR601", 5600, 5599, 5601, 6000, 5000)), "5602");
  EXPECT_EQ(quotes_->FollowPrice("SR601", 0, false, Quote("SR601", 5600, 5599, 5601, 6000, 5000)),
            std::nullopt);
}

TEST_F(QuoteEntryTest, TheMarginListSetsOffTheOrdersOnceAndFillsWhatShowsIt) {
  const std::filesystem::path file = dir_ / "BailInfo.csv";
  quotes_->BailInfoWritten(file);
  EXPECT_EQ(main_.entrustQueries, std::vector<std::string>{"99999999"});
  EXPECT_EQ(exchangePages_, std::vector<std::filesystem::path>{file});
  quotes_->BailInfoWritten(file);
  EXPECT_EQ(main_.entrustQueries.size(), 1u) << "the orders only the first time after the start";
  EXPECT_EQ(exchangePages_.size(), 2u);

  // The margin window, while it shows, takes the new list in place of the
  // exchange pages; its refresh asks from the first page.
  ASSERT_TRUE(platform::writeGbkLines(file, {"F1,SR601,白糖601,10,1.000,1,1000,8%"}));
  quotes_->NShowCodeBailInfoClick();
  ASSERT_NE(quotes_->MarginDialog(), nullptr);
  EXPECT_TRUE(main_.state.FBailQueryByDialog);
  quotes_->BailInfoWritten(file);
  EXPECT_EQ(exchangePages_.size(), 2u);
  quotes_->MarginDialog()->btnRefreshClick();
  EXPECT_EQ(marginQueries_, 1);
  quotes_->MarginDialog()->close();
  EXPECT_FALSE(main_.state.FBailQueryByDialog);
}

// "显示行情" hides the price panel and gives its height back, and shows it
// again (a panel without height gets 220); the check and ZiZizuv.ini follow.
TEST_F(QuoteEntryTest, ShowPricesTogglesThePanelItsCheckAndTheSetting) {
  auto* panel = new QWidget(&window_);
  panel->show();
  std::map<QWidget*, int> extents{{panel, 180}};
  TQuoteEntry::TContext c;
  c.main = &main_;
  c.entry = entry_.get();
  c.window = &window_;
  c.pnlPrice = panel;
  c.panelExtent = [&](QWidget* p) { return extents[p]; };
  c.setPanelExtent = [&](QWidget* p, int extent) { extents[p] = extent; };
  fxdesk::TPricePanel pricePanel({&window_, panel, nullptr, c.panelExtent, c.setPanelExtent});
  c.pricePanel = &pricePanel;
  TQuoteEntry quotes(std::move(c));
  quotes.SetAccountDir(dir_);
  QAction item;
  item.setCheckable(true);
  item.setChecked(true);
  quotes.SetShowPriceItem(&item);
  auto setting = [&] { return platform::IniFile(dir_ / "ZiZizuv.ini").readString("Param", "ShowPrice", ""); };

  struct Step {
    const char* what;
    int extentBefore;
    bool shown;
    int extentAfter;
    int heightChange;
  } steps[] = {
      {"hidden: the window gives back the panel's height", 180, false, 180, -180},
      {"shown again with its height", 180, true, 180, 180},
      {"hidden", 180, false, 180, -180},
      {"shown without height: it gets 220", 0, true, 220, 220},
  };
  for (const Step& s : steps) {
    extents[panel] = s.extentBefore;
    const int height = window_.height();
    quotes.NShowPriceClick();
    EXPECT_EQ(!panel->isHidden(), s.shown) << s.what;
    EXPECT_EQ(item.isChecked(), s.shown) << s.what;
    EXPECT_EQ(setting(), s.shown ? "1" : "0") << s.what;
    EXPECT_EQ(extents[panel], s.extentAfter) << s.what;
    EXPECT_EQ(window_.height() - height, s.heightChange) << s.what;
  }
  // A panel dragged down to nothing takes the check away.
  extents[panel] = 0;
  quotes.pnlPriceResize();
  EXPECT_FALSE(item.isChecked());
}

// A margin list that could not be saved still lets the orders and the fund
// (the entry's available money) be asked for, once, whichever way the paging
// ends first.
TEST_F(QuoteEntryTest, TheOrdersAreAskedForOnceEvenWithoutAMarginFile) {
  quotes_->QueryFirstOrders();
  EXPECT_EQ(main_.entrustQueries, std::vector<std::string>{"99999999"});
  EXPECT_EQ(fundQueries_, 1);
  quotes_->QueryFirstOrders();
  quotes_->BailInfoWritten(dir_ / "BailInfo.csv");
  EXPECT_EQ(main_.entrustQueries.size(), 1u);
  EXPECT_EQ(fundQueries_, 1);
}

}  // namespace
}  // namespace vipentry_test
