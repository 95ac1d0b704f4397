// The VIP trade pages with a recording host and a hand-moved clock: what each
// page asks, the 100 ms and 250 ms guards, paging, the refresh timer, the page
// keys, Delete on an order row, the delayed refresh and the export.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <functional>

#include "VipTablesFixture.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/MessageBoxes.h"
#include "support/TempDir.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/tables/uTradeTablesHost.h"

namespace vip_tables_test {
namespace {

using vip::TTradeTables;

struct Sent {
  std::int32_t functionNo;
  std::string position;
  std::string statusFilter;
  std::int32_t mode = 0;
  bool operator==(const Sent&) const = default;
};

class RecordingHost : public vip::ITradeTablesHost {
 public:
  std::vector<Sent> sent;
  std::vector<std::int32_t> waiting;
  std::vector<std::string> calls;
  std::uint32_t now = 100000;
  bool contractsLoaded = true;
  bool bank = false;
  std::filesystem::path dir;

  vip::TRequestHeader FillRequestHeader() override { return vip::TRequestHeader{}; }
  void SendQuery(std::int32_t fn, const vip::TRequestHeader& h) override {
    const std::int32_t mode = fn == 1503 ? h.action_in : h.query_mode;
    sent.push_back({fn, platform::readFixed(h.position_str), platform::readFixed(h.en_entrust_status), mode});
  }
  void ShowWaitingAnswer(std::int32_t fn) override { waiting.push_back(fn); }
  int PriceDecimals(std::string_view) override { return 2; }
  const fxdesk::TMemDB* Dictionary() override { return nullptr; }
  std::filesystem::path UserDir() override { return dir; }
  bool ContractListLoaded() override { return contractsLoaded; }
  std::uint32_t TickCount() override { return now; }
  bool BankTabEnabled() override { return bank; }
  void RefreshBankPage(bool fromTimer) override { calls.push_back(fromTimer ? "bank timer" : "bank"); }
  void LayoutEntryArea(int page) override { calls.push_back("layout " + std::to_string(page)); }
  void ClearEntryInput() override { calls.emplace_back("clear entry"); }
  void CancelEntrustRow(StringGrid& grid, int row) override {
    calls.push_back("cancel " + grid.objectName().toStdString() + " " + std::to_string(row));
  }
  void SaveTradeIniInt(std::string_view key, int value) override {
    calls.push_back(std::string(key) + "=" + std::to_string(value));
  }
  std::vector<std::int32_t> Functions() const {
    std::vector<std::int32_t> out;
    for (const auto& q : sent) out.push_back(q.functionNo);
    return out;
  }
};

class VipTradePages : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    host.dir = dir_;
    window.resize(900, 400);
    trade = new QWidget(&window);
    new platform::ui::AlignLayout(trade);
    trade->setGeometry(0, 0, 900, 400);
    tables = std::make_unique<TTradeTables>(trade, host);
    host.sent.clear();
    host.calls.clear();
  }
  void TearDown() override {
    tables.reset();
    TempDirTest::TearDown();
  }
  // The answer to the orders query on its way comes (shown nowhere): a
  // refill asks its pages one at a time, the next once this one is in.
  void OrdersAnswered() { tables->EntrustsAnswered(std::nullopt); }
  // An orders answer of the orders from `first` to `last` with positions P<n>.
  static Answer Orders(int first, int last) {
    std::vector<std::vector<TBizValue>> rows;
    for (int n = first; n <= last; ++n)
      rows.push_back(
          {std::to_string(n), "2", "cu2501", 70000.0, 1.0, 0.0, 0.0, 1.0, 0.0, "P" + std::to_string(n)});
    return Answer({{"entrust_no"},
                   {"entrust_status"},
                   {"contract_code"},
                   {"futu_entrust_price", 'F'},
                   {"entrust_amount", 'F'},
                   {"business_amount", 'F'},
                   {"business_balance", 'F'},
                   {"amount_per_hand", 'F'},
                   {"hold_balance", 'F'},
                   {"position_str"}},
                  rows);
  }
  void ShowOrders(StringGrid& grid, std::int32_t fillFunction, int count) {
    Answer a = Orders(1, count);
    ASSERT_TRUE(tables->CommnGrid().FillGridByFunction(grid, a.Open(), fillFunction));
  }

  RecordingHost host;
  QWidget window;
  QWidget* trade = nullptr;
  std::unique_ptr<TTradeTables> tables;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter installBoxes{boxes};
};

TEST_F(VipTradePages, WhatEachPageAsks) {
  struct Case {
    int page;
    bool contractsLoaded;
    bool fillsBeside;
    std::vector<Sent> sent;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {vip::tpEntrust, true, false, {{622201, "99999999", "012347CD"}}, {"layout 0"}},
      {vip::tpEntrust, false, false, {}, {"layout 0"}},
      {vip::tpEntrust,
       true,
       true,
       {{622201, "99999999", "012347CD"}, {622202, "99999999", ""}},
       {"layout 0"}},
      {vip::tpQueryEntrust, true, false, {{622201, "99999999", "0123456789CD"}}, {"layout 1"}},
      {vip::tpQueryBusiness, true, false, {{622202, "99999999", ""}}, {"layout 2"}},
      {vip::tpQueryFund, true, false, {{1508, "", ""}}, {"layout 3"}},
      {vip::tpQueryHold, true, false, {{1503, "", "", 0}}, {"layout 4"}},
      {vip::tpPreEntrust, true, false, {}, {"layout 5"}},
      {vip::tpQueryCurrent, true, false, {{404, "0", ""}}, {"layout 6"}},
      {vip::tpBankReq, true, false, {}, {"layout 7", "bank"}},
      {vip::tpQueryBill, true, false, {}, {"layout 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    OrdersAnswered();
    host.sent.clear();
    host.calls.clear();
    host.contractsLoaded = c.contractsLoaded;
    tables->chkShowBusinDetail()->setChecked(c.fillsBeside);
    tables->SetActivePage(c.page);
    tables->RefreshActiveTab();
    EXPECT_EQ(host.sent, c.sent);
    EXPECT_EQ(host.calls, c.calls);
  }
  // Each query says what it waits for.
  EXPECT_EQ(host.waiting,
            (std::vector<std::int32_t>{622201, 622201, 622202, 622201, 622202, 1508, 1503, 404}));
}

TEST_F(VipTradePages, FillsModesAndPositionsSplit) {
  tables->SetActivePage(vip::tpQueryBusiness);
  tables->BusinessRadios()[2]->click();
  tables->BusinessRadios()[3]->click();
  EXPECT_EQ(host.sent, (std::vector<Sent>{{622202, "99999999", "", 2}, {622202, "99999999", "", 3}}));
  // Elsewhere the fills are per order once 分页查成交 asked so, with the
  // fills shown beside the pending orders only.
  host.sent.clear();
  tables->SetActivePage(vip::tpEntrust);
  tables->NQueryBusinInEntrustClick();
  EXPECT_TRUE(host.sent.empty());
  tables->chkShowBusinDetail()->setChecked(true);
  tables->chkShowBusinDetailClick();
  EXPECT_TRUE(tables->Grid("AdvGridEntrustBusin")->isVisibleTo(&window));
  tables->NQueryBusinInEntrustClick();
  tables->QueryBusiness("99999999");
  EXPECT_EQ(host.sent, (std::vector<Sent>{{622202, "99999999", "", 1}, {622202, "99999999", "", 1}}));

  host.sent.clear();
  tables->SetActivePage(vip::tpQueryHold);
  tables->chkQryHoldByAction()->click();
  StringGrid& hold = *tables->Grid("AdvGridQueryHold");
  EXPECT_EQ(hold.colWidth(hold.columnByName("HedgeType")), 55);
  EXPECT_EQ(hold.colWidth(hold.columnByName("FutuAccount")), 70);
  EXPECT_EQ(host.sent, (std::vector<Sent>{{1503, "", "", 1}}));
  EXPECT_EQ(host.calls.front(), "查持仓区分投机套保=1");
  tables->chkQryHoldByAction()->click();
  EXPECT_EQ(hold.colWidth(hold.columnByName("HedgeType")), 0);
}

TEST_F(VipTradePages, TheRefreshGuards) {
  tables->SetActivePage(vip::tpQueryEntrust);
  tables->mnuFlashClick(true);
  ASSERT_EQ(host.sent.size(), 1u);
  // F5 held down: refused within 100 ms of the last query, with the box.
  host.now += 99;
  tables->mnuFlashClick(true);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "您的查询频率太快了，请减慢按键速度！");
  EXPECT_EQ(boxes.last().caption, "操作信息");
  EXPECT_EQ(boxes.last().icon, platform::ui::MsgIcon::Warning);
  EXPECT_EQ(host.sent.size(), 1u);
  // The F5 button is never refused; each refresh stamps the clock.
  OrdersAnswered();
  tables->btnRefresh()->click();
  OrdersAnswered();
  tables->btnRefresh()->click();
  EXPECT_EQ(host.sent.size(), 3u);
  host.now += 100;
  OrdersAnswered();
  tables->mnuFlashClick(true);
  EXPECT_EQ(host.sent.size(), 4u);
  EXPECT_EQ(boxes.count(), 1u);
}

// What the window refreshes by itself (an order's answer, the link back, the
// window's first lists) never refuses the trader's next page key.
TEST_F(VipTradePages, RefreshesTheWindowMakesByItselfLeaveTheKeyGuardAlone) {
  tables->SetActivePage(vip::tpQueryEntrust);
  const std::pair<const char*, std::function<void()>> byItself[] = {
      {"the page on show", [this] { tables->RefreshActiveTab(); }},
      {"every table", [this] { tables->RefreshAllTables(); }},
  };
  for (const auto& [name, refresh] : byItself) {
    host.now += 1000;
    refresh();
    OrdersAnswered();
    host.now += 1;
    host.sent.clear();
    tables->mnuFlashClick(true);
    EXPECT_EQ(boxes.count(), 0u) << name;
    EXPECT_FALSE(host.sent.empty()) << name;
    OrdersAnswered();
  }
  // The trader's own key still starts the 100 ms.
  host.now += 1;
  tables->mnuFlashClick(true);
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(VipTradePages, PagingOnTheLastRowWithinTheLimit) {
  tables->SetActivePage(vip::tpQueryEntrust);
  StringGrid& grid = *tables->Grid("AdvGridQueryEntrust");
  ShowOrders(grid, vip::kFillEntrusts, 3);
  fxdesk::SetGridHint(grid, "");
  grid.setRow(3);
  // Without a hint Down on the last row does nothing and says nothing.
  QTest::keyClick(grid.view(), Qt::Key_Down);
  EXPECT_TRUE(host.sent.empty());
  ShowOrders(grid, vip::kFillEntrusts, 3);
  ASSERT_EQ(fxdesk::GridHint(grid), "P3");
  host.now += 1000;
  grid.setRow(2);
  QTest::keyClick(grid.view(), Qt::Key_PageDown);
  EXPECT_TRUE(host.sent.empty()) << "not the last row";
  grid.setRow(3);
  QTest::keyClick(grid.view(), Qt::Key_Down);
  ASSERT_EQ(host.sent, (std::vector<Sent>{{622201, "P3", "0123456789CD"}}));
  EXPECT_EQ(fxdesk::GridHint(grid), "");
  EXPECT_EQ(fxdesk::GridTag(grid), 10);
  // The page comes and joins the list, newest first; the selection stays on
  // the order Down was pressed on, as no row came below it.
  Answer next = Orders(4, 4);
  tables->FillGridByFunction(vip::TTradeGrid::AdvGridQueryEntrust, next.Open(), vip::kFillEntrusts);
  EXPECT_EQ(Column(grid, "EntrustNo"), (std::vector<std::string>{"4", "3", "2", "1"}));
  EXPECT_EQ(grid.row(), 4);
  // Down again within 250 ms: refused, the hint is kept.
  host.now += 249;
  QTest::keyClick(grid.view(), Qt::Key_Down);
  EXPECT_EQ(host.sent.size(), 1u);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "操作提示");
  EXPECT_EQ(fxdesk::GridHint(grid), "P4");
  host.now += 1;
  QTest::keyClick(grid.view(), Qt::Key_Down);
  EXPECT_EQ(host.sent.size(), 2u);
}

// A report of an order the paged orders page does not list asks the whole
// list again, every page of it one after the other, and keeps the selection
// on its order; the order is asked for once, whatever reports follow. The
// trader's own refresh asks every page too.
TEST_F(VipTradePages, AReportOfAnUnlistedOrderAsksTheWholeListOnce) {
  using vip::TTradeGrid;
  const std::string all = "0123456789CD";
  tables->SetActivePage(vip::tpQueryEntrust);
  StringGrid& grid = *tables->Grid("AdvGridQueryEntrust");
  auto answer = [&](int first, int last) {
    Answer a = Orders(first, last);
    tables->FillGridByFunction(TTradeGrid::AdvGridQueryEntrust, a.Open(), vip::kFillEntrusts);
    tables->EntrustsAnswered(TTradeGrid::AdvGridQueryEntrust);
  };
  const std::vector<Sent> walk = {{622201, "99999999", all}, {622201, "P50", all}, {622201, "P100", all}};
  tables->RefreshActiveTab();
  answer(1, 50);
  answer(51, 100);
  answer(101, 105);
  EXPECT_EQ(host.sent, walk);
  EXPECT_EQ(grid.cell(grid.columnByName("EntrustNo"), 1), "105");
  EXPECT_EQ(grid.cell(grid.columnByName("EntrustNo"), 105), "1");
  // The trader picks an order further down.
  grid.setRow(77);
  const std::string selected = grid.cell(grid.columnByName("EntrustNo"), 77);
  host.sent.clear();

  tables->FollowReportedOrder(TTradeGrid::AdvGridQueryEntrust, 42);  // listed
  EXPECT_TRUE(host.sent.empty());
  tables->FollowReportedOrder(TTradeGrid::AdvGridQueryEntrust, 120);
  // A page is on its way, which may have been asked before order 121 came:
  // the list is asked again after this walk.
  tables->FollowReportedOrder(TTradeGrid::AdvGridQueryEntrust, 121);
  EXPECT_EQ(host.sent, (std::vector<Sent>{walk[0]}));
  answer(1, 50);
  answer(51, 100);
  answer(101, 120);
  EXPECT_EQ(grid.rowCount(), 121);
  EXPECT_EQ(grid.cell(grid.columnByName("EntrustNo"), 1), "120");
  EXPECT_EQ(grid.cell(grid.columnByName("EntrustNo"), grid.row()), selected) << "the order selected before";
  std::vector<Sent> twice = walk;
  twice.push_back(walk[0]);
  EXPECT_EQ(host.sent, twice);
  answer(1, 50);
  answer(51, 100);
  answer(101, 121);
  EXPECT_EQ(grid.cell(grid.columnByName("EntrustNo"), 1), "121");

  // Both are listed now; their later reports ask nothing.
  host.sent.clear();
  tables->FollowReportedOrder(TTradeGrid::AdvGridQueryEntrust, 120);
  tables->FollowReportedOrder(TTradeGrid::AdvGridQueryEntrust, 121);
  EXPECT_TRUE(host.sent.empty());
  host.now += 1000;
  tables->RefreshActiveTab();
  answer(1, 50);
  answer(51, 100);
  answer(101, 121);
  EXPECT_EQ(host.sent, walk);
  EXPECT_EQ(grid.cell(grid.columnByName("EntrustNo"), grid.row()), selected);
}

// A trade link that came back asks the page on show as its refresh does,
// then the orders, fills, positions and fund it did not ask.
TEST_F(VipTradePages, ATradeLinkThatCameBackAsksEveryPage) {
  struct Case {
    int page;
    bool fillsBeside;
    std::vector<std::int32_t> asked;
  };
  const std::vector<Case> cases = {
      {vip::tpEntrust, false, {622201, 622202, 1503, 1508}},
      {vip::tpEntrust, true, {622201, 622202, 1503, 1508}},
      {vip::tpQueryHold, false, {1503, 622201, 622202, 1508}},
      {vip::tpQueryFund, false, {1508, 622201, 622202, 1503}},
      {vip::tpQueryCurrent, false, {404, 622201, 622202, 1503, 1508}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    OrdersAnswered();
    host.sent.clear();
    tables->chkShowBusinDetail()->setChecked(c.fillsBeside);
    tables->SetActivePage(c.page);
    tables->RefreshAllTables();
    EXPECT_EQ(host.Functions(), c.asked);
  }
  // Before the contract list is in, the orders wait as on the pending page.
  OrdersAnswered();
  host.sent.clear();
  host.contractsLoaded = false;
  tables->SetActivePage(vip::tpQueryBusiness);
  tables->RefreshAllTables();
  EXPECT_EQ(host.Functions(), (std::vector<std::int32_t>{622202, 1503, 1508}));
}

// A trading code longer than its column widens it, whether an answer or a
// pushed fill brings it; a hidden column stays hidden.
TEST_F(VipTradePages, TradingCodesShowWhole) {
  const std::string code = "TCF2009001WIDE";
  StringGrid& fills = *tables->Grid("AdvGridQueryBusin");
  const int col = fills.columnByName("FutuAccount");
  const int needed = QFontMetrics(fills.columnFont(col)).horizontalAdvance(QString::fromStdString(code));
  ASSERT_LT(fills.colWidth(col), needed);
  vip::TBusinessReportRecord r;
  std::memset(&r, 0, sizeof r);
  r.entrust_no = 1001;
  platform::writeFixed(r.futu_business_no, "F1");
  platform::writeFixed(r.contract_code, "cu2501");
  platform::writeFixed(r.futures_account, code);
  tables->AddBusinessByPush(vip::TTradeGrid::AdvGridQueryBusin, r);
  EXPECT_GE(fills.colWidth(col), needed + 4);

  StringGrid& holds = *tables->Grid("AdvGridQueryHold");
  tables->ShowQryHoldByAction(false);
  Answer a({{"contract_code"}, {"futures_account"}}, {{"cu2501", code}});
  tables->FillGridByFunction(vip::TTradeGrid::AdvGridQueryHold, a.Open(), vip::kFillHold);
  EXPECT_EQ(holds.colWidth(holds.columnByName("FutuAccount")), 0);
}

TEST_F(VipTradePages, TheRefreshTimerAsksEveryFifteenthTick) {
  EXPECT_FALSE(tables->tmrRefresh().isActive()) << "no refresh before the first order";
  tables->StartRefreshTimer();
  EXPECT_TRUE(tables->tmrRefresh().isActive());
  struct Case {
    int page;
    std::vector<std::int32_t> functions;
    std::vector<std::string> calls;
  } cases[] = {{vip::tpEntrust, {622201}, {}},       {vip::tpQueryEntrust, {622201}, {}},
               {vip::tpQueryBusiness, {622202}, {}}, {vip::tpQueryFund, {}, {}},
               {vip::tpQueryHold, {}, {}},           {vip::tpBankReq, {}, {"bank timer"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    OrdersAnswered();
    tables->SetActivePage(c.page);
    tables->RefreshActiveTab();
    OrdersAnswered();
    host.sent.clear();
    host.calls.clear();
    for (int tick = 1; tick < 15; ++tick) tables->tmrRefreshTimer();
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(host.calls.empty());
    tables->tmrRefreshTimer();
    EXPECT_EQ(host.Functions(), c.functions);
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(tables->RefreshCount(), 0);
    EXPECT_TRUE(tables->tmrRefresh().isActive());
  }
  // The timer's query does not stamp the guard's clock.
  host.now += 5000;
  tables->SetActivePage(vip::tpQueryEntrust);
  for (int tick = 0; tick < 15; ++tick) tables->tmrRefreshTimer();
  tables->mnuFlashClick(true);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(VipTradePages, PageKeysEscAndTheBankPage) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  StringGrid& pending = *tables->Grid("AdvGridEntrust");
  struct Case {
    Qt::Key key;
    int page;
    std::int32_t function;
  } cases[] = {{Qt::Key_F4, vip::tpQueryEntrust, 622201}, {Qt::Key_F6, vip::tpQueryBusiness, 622202},
               {Qt::Key_F7, vip::tpQueryFund, 1508},      {Qt::Key_F8, vip::tpQueryHold, 1503},
               {Qt::Key_F9, vip::tpQueryCurrent, 404},    {Qt::Key_F3, vip::tpEntrust, 622201}};
  for (const Case& c : cases) {
    OrdersAnswered();
    host.now += 200;
    host.sent.clear();
    QTest::keyClick(pending.view(), c.key);
    EXPECT_EQ(tables->ActiveTradePage(), c.page);
    EXPECT_EQ(host.Functions(), std::vector<std::int32_t>{c.function});
  }
  // F10 without the bank tab: a refresh only.
  OrdersAnswered();
  host.now += 200;
  host.sent.clear();
  QTest::keyClick(pending.view(), Qt::Key_F10);
  EXPECT_EQ(tables->ActiveTradePage(), vip::tpEntrust);
  EXPECT_EQ(host.Functions(), std::vector<std::int32_t>{622201});
  host.bank = true;
  host.now += 200;
  QTest::keyClick(pending.view(), Qt::Key_F10);
  EXPECT_EQ(tables->ActiveTradePage(), vip::tpBankReq);
  host.calls.clear();
  QTest::keyClick(pending.view(), Qt::Key_Escape);
  EXPECT_EQ(host.calls, std::vector<std::string>{"clear entry"});
  EXPECT_EQ(tables->ActiveTradePage(), vip::tpBankReq);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(VipTradePages, DeleteCancelsOnlyOnAnOrderRow) {
  StringGrid& pending = *tables->Grid("AdvGridEntrust");
  ShowOrders(pending, vip::kFillPendingEntrusts, 2);
  pending.setRow(2);
  QTest::keyClick(pending.view(), Qt::Key_Delete);
  EXPECT_EQ(host.calls, std::vector<std::string>{"cancel AdvGridEntrust 2"});
  host.calls.clear();
  StringGrid& fills = *tables->Grid("AdvGridQueryBusin");
  QTest::keyClick(fills.view(), Qt::Key_Delete);
  EXPECT_TRUE(host.calls.empty());
  // A double click on any cell of an order row cancels it too.
  StringGrid& all = *tables->Grid("AdvGridQueryEntrust");
  ShowOrders(all, vip::kFillEntrusts, 1);
  emit all.cellDoubleClicked(1, 4);
  emit all.cellDoubleClicked(0, 4);
  EXPECT_EQ(host.calls, std::vector<std::string>{"cancel AdvGridQueryEntrust 1"});
}

TEST_F(VipTradePages, DelayedRefreshesComeAtMostOnceASecond) {
  tables->SetActivePage(vip::tpQueryFund);
  tables->RequestDelayedRefresh();
  ASSERT_TRUE(fxtest::waitUntil([&] { return host.sent.size() == 1; }));
  EXPECT_EQ(host.sent[0].functionNo, 1508);
  // Within the second the requests wait and are served together.
  host.now += 10;
  tables->RequestDelayedRefresh();
  tables->RequestDelayedRefresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(host.sent.size(), 1u);
  ASSERT_TRUE(fxtest::waitUntil([&] { return host.sent.size() == 2; }));
  EXPECT_EQ(host.sent[1].functionNo, 1508);
  // Every report may have moved the money: on any other page the fund is
  // asked as well (the entry's 可用金 follows its answer), without the
  // waiting text; the positions page asks for the positions too.
  host.waiting.clear();
  tables->SetActivePage(vip::tpEntrust);
  host.now += 2000;
  tables->RequestDelayedRefresh();
  ASSERT_TRUE(fxtest::waitUntil([&] { return host.sent.size() == 3; }));
  EXPECT_EQ(host.sent[2].functionNo, 1508);
  EXPECT_TRUE(host.waiting.empty());
  tables->SetActivePage(vip::tpQueryHold);
  host.sent.clear();
  host.now += 2000;
  tables->RequestDelayedRefresh();
  ASSERT_TRUE(fxtest::waitUntil([&] { return host.sent.size() == 2; }));
  EXPECT_EQ(host.Functions(), (std::vector<std::int32_t>{1508, 1503}));
}

TEST_F(VipTradePages, ExportFromTheMenuSaysHowItWent) {
  StringGrid& grid = *tables->Grid("AdvGridQueryBusin");
  const auto file = dir_ / "fills.csv";
  tables->ExportDialog = [&](const std::string& suggested) {
    EXPECT_EQ(suggested, "成交查询.csv");
    return file;
  };
  tables->mniNExportDataClick(grid);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "数据导出成功！");
  EXPECT_EQ(boxes.last().caption, "系统提示");
  EXPECT_TRUE(std::filesystem::exists(file));
  tables->mniNExportDataClick(*tables->Grid("AdvGridEntrust"));
  EXPECT_EQ(boxes.last().text, "数据导出失败！");
  EXPECT_EQ(boxes.last().icon, platform::ui::MsgIcon::Error);
  tables->ExportDialog = [](const std::string&) { return std::filesystem::path(); };
  tables->mniNExportDataClick(grid);
  EXPECT_EQ(boxes.count(), 2u) << "a cancelled export says nothing";
}

}  // namespace
}  // namespace vip_tables_test
