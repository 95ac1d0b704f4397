// The trade pages with a recording host: page keys, the refresh command and
// its guard, the page queries, the refresh timer, view options, the fund bar
// and the grid appearance dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>

#include "dialogs/ModalResults.h"
#include "dialogs/views/ufrmFrontFundConf.h"
#include "dialogs/views/ufrmGridStyleConfig.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/tables/uTradeTablesHost.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/FontColorDialog.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/toolkit/uSDK.h"

namespace tables_test {
namespace {

using fxdesk::TTradeTables;
using platform::ui::StringGrid;

struct SentQuery {
  std::int32_t functionNo;
  std::string position;
  std::string statusFilter;
  std::int32_t mode;
  bool operator==(const SentQuery&) const = default;
};

class RecordingHost : public fxdesk::ITradeTablesHost {
 public:
  std::vector<SentQuery> sent;
  std::vector<std::int32_t> waiting;
  int holdRefreshes = 0;
  std::uint32_t now = 100000;
  bool bank = false;
  bool fundBar = false;
  std::filesystem::path dir;
  fxdesk::THoldList holds;

  fxdesk::TRequestHeader NewRequestHeader() override { return fxdesk::TRequestHeader{}; }
  void SendQuery(std::int32_t fn, const fxdesk::TRequestHeader& h) override {
    sent.push_back(
        {fn, platform::readFixed(h.position_str), platform::readFixed(h.en_entrust_status), h.query_mode});
  }
  void SendBankTransferQuery(std::string_view position) override {
    sent.push_back({1012, std::string(position), "", 0});
  }
  void ShowWaitingAnswer(std::int32_t fn) override { waiting.push_back(fn); }
  void RefreshHolds() override { ++holdRefreshes; }
  const fxdesk::THoldList& HoldList() override { return holds; }
  int PriceDecimals(std::string_view) override { return 2; }
  const fxdesk::TMemDB* Dictionary() override { return nullptr; }
  std::filesystem::path UserDir() override { return dir; }
  bool FundBarShown() override { return fundBar; }
  bool BankTransferAllowed() override { return bank; }
  std::uint32_t TickCount() override { return now; }
  bool fundPassCheck = false;
  int fundPassFocus = 0;
  int transferAccountLoads = 0;
  bool BankFundPassCheckShown() override { return fundPassCheck; }
  void FocusBankFundPassCheck() override { ++fundPassFocus; }
  void LoadTransferAccounts() override { ++transferAccountLoads; }
  std::vector<std::int32_t> Functions() const {
    std::vector<std::int32_t> out;
    for (const auto& q : sent) out.push_back(q.functionNo);
    return out;
  }
};

QWidget* Panel(QWidget* parent) {
  auto* p = new QWidget(parent);
  new platform::ui::AlignLayout(p);
  return p;
}

class TradeTablesTest : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    host.dir = dir_;
    window.resize(900, 400);
    trade = Panel(&window);
    fund = Panel(&window);
    trade->setGeometry(0, 0, 900, 350);
    fund->setGeometry(0, 350, 900, 40);
    tables = std::make_unique<TTradeTables>(trade, fund, host);
  }
  void TearDown() override {
    tables.reset();
    TempDirTest::TearDown();
  }
  // The answer to the orders query on its way comes (shown nowhere): a
  // refill asks its pages one at a time, the next once this one is in.
  void OrdersAnswered() { tables->EntrustsAnswered(std::nullopt); }

  RecordingHost host;
  QWidget window;
  QWidget* trade = nullptr;
  QWidget* fund = nullptr;
  std::unique_ptr<TTradeTables> tables;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter installBoxes{boxes};
};

TEST_F(TradeTablesTest, NinePagesWithLayoutsReachableByName) {
  const char* names[] = {"tsEntrust",    "tsQueryEntrust", "tsQueryBusiness", "tsQueryFund", "tsQueryHold",
                         "tsPreEntrust", "tsQueryCurrent", "tsBankReq",       "tsQueryBill"};
  ASSERT_EQ(tables->pgcTrade()->count(), 9);
  for (int i = 0; i < 9; ++i) {
    QWidget* page = tables->Page(names[i]);
    ASSERT_NE(page, nullptr) << names[i];
    EXPECT_EQ(tables->pgcTrade()->indexOf(page), i);
    EXPECT_NE(dynamic_cast<platform::ui::AlignLayout*>(page->layout()), nullptr);
  }
  EXPECT_EQ(tables->pgcTrade()->tabText(0), "F3委托挂单");
  EXPECT_FALSE(tables->pgcTrade()->isTabVisible(fxdesk::tpBankReq));
}

TEST_F(TradeTablesTest, RefreshGuardAndPageQueries) {
  tables->chkShowBusiness()->setChecked(true);
  tables->chkShowHold()->setChecked(true);
  host.fundBar = true;
  tables->mnuFlashClick(true);
  EXPECT_EQ(host.Functions(), (std::vector<std::int32_t>{634101, 634103, 634109}));
  EXPECT_EQ(host.holdRefreshes, 1);
  EXPECT_EQ(host.sent[1].statusFilter, "0123456789CDGWYZ");

  // F5 again within 100 ms: refused with the box; the button is not checked.
  host.sent.clear();
  host.now += 50;
  tables->mnuFlashClick(true);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "您的查询频率太快了，请减慢按键速度！");
  EXPECT_EQ(boxes.last().caption, "操作信息");
  EXPECT_TRUE(host.sent.empty());
  OrdersAnswered();
  tables->btnRefreshClick();
  OrdersAnswered();
  tables->btnRefreshClick();
  EXPECT_EQ(host.sent.size(), 6u);

  // 显示可撤 filters the pending-orders page only.
  host.sent.clear();
  tables->mniHideCancel()->setChecked(true);
  OrdersAnswered();
  tables->QueryEntrusts("");
  EXPECT_EQ(host.sent.back().statusFilter, "0127D");
  OrdersAnswered();
  tables->SetActivePage(fxdesk::tpQueryEntrust);
  OrdersAnswered();
  tables->QueryEntrusts("");
  EXPECT_EQ(host.sent.back().statusFilter, "0123456789CDGWYZ");
  EXPECT_EQ(platform::IniFile(dir_ / "ZiZizuv.ini").readString("Param", "MniShowCanCancel"), "");

  // Fill modes: by contract sends 1506 at "999999" without waiting text.
  host.sent.clear();
  host.waiting.clear();
  tables->BusinessRadios()[3]->click();
  tables->BusinessRadios()[1]->click();
  EXPECT_EQ(host.sent, (std::vector<SentQuery>{{1506, "999999", "", 3}, {634109, "", "", 1}}));
  EXPECT_EQ(host.waiting, (std::vector<std::int32_t>{634104}));
}

// What the window refreshes by itself (an order's answer, the link back, a
// plug-in's ask) never refuses the trader's next page key.
TEST_F(TradeTablesTest, RefreshesTheWindowMakesByItselfLeaveTheKeyGuardAlone) {
  const std::pair<const char*, std::function<void()>> byItself[] = {
      {"the page on show", [this] { tables->RefreshActiveTab(); }},
      {"every table", [this] { tables->RefreshAllTables(); }},
      {"the F5 refresh", [this] { tables->RefreshPages(); }},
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

TEST_F(TradeTablesTest, PageKeysSwitchPagesAndF10NeedsTheRight) {
  tables->mnuEntrustClick(4);  // F8
  EXPECT_EQ(tables->ActiveTradePage(), fxdesk::tpQueryHold);
  EXPECT_EQ(host.holdRefreshes, 1);
  host.now += 200;
  tables->mnuEntrustClick(5);  // F9
  EXPECT_EQ(tables->ActiveTradePage(), fxdesk::tpQueryCurrent);
  EXPECT_EQ(host.sent.back(), (SentQuery{404, "0", "", 0}));
  host.now += 200;
  host.sent.clear();
  tables->mnuEntrustClick(6);  // F10 without the right: refresh only
  EXPECT_EQ(tables->ActiveTradePage(), fxdesk::tpQueryCurrent);
  EXPECT_EQ(host.Functions(), (std::vector<std::int32_t>{404}));
  // The real key reaches the window's short cut.
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  host.now += 200;
  QTest::keyClick(tables->Grid("AdvGridEntrust")->view(), Qt::Key_F4);
  EXPECT_EQ(tables->ActiveTradePage(), fxdesk::tpQueryEntrust);
}

TEST_F(TradeTablesTest, TimerAsksThePageAgainEveryThirtySecondsAfterTheLastRefresh) {
  tables->SetActivePage(fxdesk::tpQueryEntrust);
  OrdersAnswered();
  host.sent.clear();
  for (int i = 0; i < 20; ++i) tables->tmrRefreshTimer();
  EXPECT_TRUE(host.sent.empty());
  tables->RefreshActiveTab();  // a manual refresh at second 20
  OrdersAnswered();
  host.sent.clear();
  for (int i = 0; i < 29; ++i) tables->tmrRefreshTimer();
  EXPECT_TRUE(host.sent.empty());
  tables->tmrRefreshTimer();
  EXPECT_EQ(host.Functions(), (std::vector<std::int32_t>{634103}));
}

// The bank page: its refresh and every fifteenth timer tick load the bank
// accounts and ask for the transfers; while the fund-password check covers
// the page they only put the focus into its edit.
TEST_F(TradeTablesTest, BankPageLoadsTheAccountsUnlessTheFundPasswordCheckShows) {
  struct Case {
    bool check;
    std::vector<std::int32_t> refreshSends, timerSends;
    int loads, focus;
  };
  const Case cases[] = {{false, {634101, 1012}, {1012}, 2, 0}, {true, {}, {}, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    host.bank = true;
    host.fundPassCheck = c.check;
    tables->SetActivePage(fxdesk::tpBankReq);
    host.transferAccountLoads = host.fundPassFocus = 0;
    host.sent.clear();
    tables->RefreshActiveTab();
    EXPECT_EQ(host.Functions(), c.refreshSends);
    host.sent.clear();
    for (int i = 0; i < 15; ++i) tables->tmrRefreshTimer();
    EXPECT_EQ(host.Functions(), c.timerSends);
    EXPECT_EQ(host.transferAccountLoads, c.loads);
    EXPECT_EQ(host.fundPassFocus, c.focus);
    tables->SetActivePage(fxdesk::tpEntrust);
  }
}

TEST_F(TradeTablesTest, NextPageAfterTheFrequencyCheck) {
  tables->SetActivePage(fxdesk::tpQueryEntrust);
  StringGrid* grid = tables->Grid("AdvGridQueryEntrust");
  OrdersAnswered();
  fxdesk::SetGridHint(*grid, "P20");
  host.sent.clear();
  host.now += 300;
  tables->RequestNextPage(*grid);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent.back().position, "P20");
  EXPECT_EQ(fxdesk::GridTag(*grid), 10);
  EXPECT_EQ(fxdesk::GridHint(*grid), "");
  fxdesk::SetGridHint(*grid, "P35");
  host.now += 100;
  tables->RequestNextPage(*grid);  // too soon
  EXPECT_EQ(boxes.last().caption, "操作提示");
  EXPECT_EQ(fxdesk::GridHint(*grid), "P35");
}

TEST_F(TradeTablesTest, ViewOptionsPersistAndComeBack) {
  tables->chkShowBusiness()->click();
  tables->chkShowHold()->click();
  tables->mniHideCancel()->trigger();
  platform::IniFile ini(dir_ / "ZiZizuv.ini");
  EXPECT_EQ(ini.readString("Param", "BussinessShow"), "1");
  EXPECT_EQ(ini.readString("Param", "HoldShow"), "1");
  EXPECT_EQ(ini.readString("Param", "MniShowCanCancel"), "1");

  RecordingHost host2;
  host2.dir = dir_;
  QWidget w2;
  TTradeTables again(Panel(&w2), Panel(&w2), host2);
  again.RestoreTradeViewOptions();
  EXPECT_TRUE(again.chkShowBusiness()->isChecked());
  EXPECT_FALSE(again.Grid("AdvGridQueryBusinF")->isHidden());
  EXPECT_TRUE(again.chkShowHold()->isChecked());
  EXPECT_TRUE(again.mniHideCancel()->isChecked());
  EXPECT_EQ(host2.Functions(), (std::vector<std::int32_t>{634109, 634103}));
}

TEST_F(TradeTablesTest, ExportMessages) {
  StringGrid* grid = tables->Grid("AdvGridQueryBusin");
  tables->ExportDialog = [&](const std::string&) { return dir_ / "f.csv"; };
  tables->mniNExportDataClick(*grid);
  EXPECT_EQ(boxes.last().text, "数据导出成功！");
  EXPECT_EQ(boxes.last().caption, "系统提示");
  tables->mniNExportDataClick(*tables->Grid("AdvGridEntrust"));
  EXPECT_EQ(boxes.last().text, "数据导出失败！");
  EXPECT_EQ(boxes.last().icon, platform::ui::MsgIcon::Error);
}

// ---------------------------------------------------------------- fund bar

TEST_F(TradeTablesTest, FundBarLayoutColoursAndScrolling) {
  fxdesk::TFundBar& bar = tables->FundBar();
  // A bar as wide as its fields at their full width.
  fund->resize(bar.WidthNeeded(), 40);
  bar.LayoutFundBar();
  bar.LayoutFundBar();  // a second layout replaces the separators
  std::vector<int> lefts;
  for (int n : {1, 2, 5, 7, 10, 13, 14}) lefts.push_back(bar.FundBarEdit(n)->x());
  EXPECT_EQ(lefts, (std::vector<int>{5, 182, 359, 536, 713, 890, 1067}));
  ASSERT_EQ(bar.Separators().size(), 7u);
  int shown = 0;
  for (QWidget* s : bar.Separators()) shown += s->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, 6);
  EXPECT_EQ(bar.Separators()[0]->x(), 178);
  EXPECT_EQ(fund->findChildren<QWidget*>(QStringLiteral("FundBarSeparator")).size(), 7);
  EXPECT_TRUE(bar.FundBarEdit(0)->isHidden());
  EXPECT_EQ(bar.FundBarLabel(1)->text(), QStringLiteral("       当前权益")) << "blanks do not add up";
  EXPECT_EQ(bar.FundBarLabel(5)->text(), QStringLiteral("     平仓盈亏(盯)"));

  // Colours by kind.
  EXPECT_EQ(fxdesk::FundBarColorName(14, "", "0.00%"), "clGreen");
  EXPECT_EQ(fxdesk::FundBarColorName(14, "", "60.00%"), "clYellow");
  EXPECT_EQ(fxdesk::FundBarColorName(14, "", "999999%"), "clRed");
  EXPECT_EQ(fxdesk::FundBarColorName(5, "", "-1,234.50"), "clGreen");
  EXPECT_EQ(fxdesk::FundBarColorName(5, "", "1,234.50"), "clRed");
  bar.SetFundBarField(5, "-1,234.50");
  EXPECT_TRUE(bar.FundBarEdit(5)->text().endsWith(QStringLiteral("-1,234.50")));
  EXPECT_EQ(bar.FundBarEdit(5)->property("ColorText").toString(), "clGreen");

  // The fee field takes a slot only with its flag; an empty setting shows nothing.
  EXPECT_EQ(fxdesk::FundBarLayoutFields("12|1|15|", false, false), (std::vector<int>{1}));
  EXPECT_EQ(fxdesk::FundBarLayoutFields("12|1|15|", true, true), (std::vector<int>{12, 1, 15}));

  // A bar 360 pixels narrower than the fields at their full width: they
  // share it down to their least width, the last one is cut, so move left
  // one field at a time until it is inside.
  EXPECT_EQ(bar.PopupMenu()->actions().at(3)->text(), "向右移动");
  EXPECT_EQ(bar.PopupMenu()->actions().at(4)->text(), "向左移动");
  const int least = bar.LeastFieldWidth();
  ASSERT_LT(least, 170);
  fund->resize(bar.LeastWidth() - 360, 40);
  bar.LayoutFundBar();
  const int slot = least + 7;
  const int lastLeft = 5 + 6 * slot;
  EXPECT_EQ(bar.FundBarEdit(14)->geometry(), QRect(lastLeft, 18, least, 20));
  const int steps = (360 + slot - 1) / slot;
  for (int i = 0; i < steps + 1; ++i) bar.mniMoveRightClick();  // the last is inside after `steps`
  EXPECT_EQ(bar.FundBarEdit(1)->x(), 5 - steps * slot);
  EXPECT_LE(bar.FundBarEdit(14)->geometry().right(), fund->width() - 1);
  for (int i = 0; i < steps + 1; ++i) bar.mniMoveLeftClick();
  EXPECT_EQ(bar.FundBarEdit(1)->x(), 5);

  bar.FrontFundConf = "";
  bar.LayoutFundBar();
  EXPECT_TRUE(bar.Separators().empty());
}

// A window the trader narrows narrows the fund bar: its fields share the
// bar's width, each caption and figure whole, down to the least width that
// shows them whole; the blanks that centre a figure follow its field's width.
TEST_F(TradeTablesTest, ANarrowedFundBarShowsEveryCaptionAndFigureWhole) {
  EXPECT_EQ(fxdesk::FundBarFieldWidth(7, 1242, 110), 170);
  EXPECT_EQ(fxdesk::FundBarFieldWidth(7, 2000, 110), 170);
  EXPECT_EQ(fxdesk::FundBarFieldWidth(7, 1138, 110), 155);
  EXPECT_EQ(fxdesk::FundBarFieldWidth(7, 700, 110), 110);
  EXPECT_EQ(fxdesk::FundBarFieldWidth(7, 1138, 200), 200) << "a large font's least width wins";
  EXPECT_EQ(fxdesk::FundBarWidth(7, 170), 1242);

  fxdesk::TFundBar& bar = tables->FundBar();
  window.show();
  bar.LayoutFundBar();
  const std::vector<int> fields{1, 2, 5, 7, 10, 13, 14};
  const std::vector<std::string> figures{"-12,345,678.90", "999,350.00", "263,491.20", "0.00",
                                         "-1,234,567.00",  "735,858.80", "35.12%"};
  for (std::size_t i = 0; i < fields.size(); ++i) bar.SetFundBarField(fields[i], figures[i]);
  EXPECT_EQ(bar.WidthNeeded(), 1242);
  fund->resize(bar.WidthNeeded(), 40);
  QCoreApplication::processEvents();
  const QString full = bar.FundBarEdit(2)->text();
  for (const int width : {bar.WidthNeeded(), 1138, 1000, bar.LeastWidth()}) {
    SCOPED_TRACE(width);
    // The trader's drag: only the bar's new width.
    fund->resize(width, 40);
    QCoreApplication::processEvents();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      QLineEdit* edit = bar.FundBarEdit(fields[i]);
      QLabel* label = bar.FundBarLabel(fields[i]);
      EXPECT_LE(edit->geometry().right(), fund->width() - 1) << figures[i] << " runs past the bar";
      EXPECT_EQ(edit->text().trimmed().toStdString(), figures[i]);
      // The text with its blanks within the edit's text room.
      EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(edit->text()), edit->width() - 4) << figures[i];
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
          << label->text().toStdString();
      EXPECT_EQ(label->geometry().left(), edit->geometry().left());
    }
    if (width < bar.WidthNeeded()) {
      EXPECT_LT(bar.FundBarEdit(2)->text().size(), full.size()) << "fewer blanks";
    }
  }
  // Wide again: the fields at their full width, the figures centred as at first.
  fund->resize(bar.WidthNeeded(), 40);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.FundBarEdit(14)->geometry(), QRect(5 + 6 * 177, 18, 170, 20));
  EXPECT_EQ(bar.FundBarEdit(2)->text(), full);
}

// The position calculation refreshes the fund with every quote: the fund
// table takes its figures at once, the bar the last ones queued for each
// field once the event loop turns, unless a figure set at once came after
// them. The blanks that centre a figure do not depend on the one before.
TEST_F(TradeTablesTest, FundBarTakesTheCalculationsLastFiguresOnceTheLoopTurns) {
  fxdesk::TFundBar& bar = tables->FundBar();
  bar.LayoutFundBar();
  QLineEdit* rights = bar.FundBarEdit(1);
  bar.SetFundBarField(1, "1.00");
  const QString narrow = rights->text();
  bar.SetFundBarField(1, "1,234,567,890.00");
  const QString wide = rights->text();
  EXPECT_GT(narrow.size() - narrow.trimmed().size(), wide.size() - wide.trimmed().size());
  bar.SetFundBarField(1, "1.00");
  EXPECT_EQ(rights->text(), narrow);

  const std::vector<std::string> figures{"1000", "900", "800", "5", "6",   "1100", "0",
                                         "0",    "0",   "0",   "0", "100", "0"};
  tables->FillFundGrid(figures);
  tables->FillFundGrid({"2000", "900", "800", "5", "6", "1100", "0", "0", "0", "0", "0", "100", "0"});
  bar.QueueFundBarField(2, "4.00");
  bar.SetFundBarField(2, "5.00");
  EXPECT_EQ(rights->text().trimmed(), "1.00") << "the bar waits for the loop";
  EXPECT_EQ(tables->Grid("AdvGridQueryFund")->cellText(1, 2).trimmed(), "2000.00") << "the table does not";
  QCoreApplication::processEvents();
  EXPECT_EQ(rights->text().trimmed(), "2,000.00");
  EXPECT_EQ(bar.FundBarEdit(2)->text().trimmed(), "5.00");
}

TEST_F(TradeTablesTest, AppearanceDialogWritesTheStyleAndTheGridTakesIt) {
  tables->InitTradeWindow({1, 0, 0, 0});
  StringGrid* grid = tables->Grid("AdvGridQueryEntrust");
  fxdesk::TfrmGridStyleConfig dialog;
  dialog.BindGrid(*grid);
  dialog.FFolder = dir_;
  QFont big = grid->columnFont(0);
  big.setPointSize(12);
  big.setBold(true);
  big.setItalic(true);
  dialog.SetDemoStyle(big, Qt::black, big, Qt::blue, Qt::yellow);
  // 抬头字体: the font dialog's colour goes with the font.
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner installModals{modals};
  modals.answerWith([](QDialog& d) {
    auto& fonts = dynamic_cast<platform::ui::FontColorDialog&>(d);
    fonts.colorBox()->setCurrentIndex(fonts.colorBox()->findText(QString::fromUtf8("红色")));
    return static_cast<int>(QDialog::Accepted);
  });
  dialog.btnHeaderFontClick();
  std::string error;
  ASSERT_TRUE(dialog.FormShow(error));
  ASSERT_EQ(dialog.chklstFiledSelect()->count(), 18);
  dialog.chklstFiledSelect()->item(1)->setCheckState(Qt::Unchecked);  // 委托号
  ASSERT_TRUE(dialog.SaveStyle());
  platform::IniFile ini(dir_ / "style" / "QueryEntrust.ini");
  EXPECT_EQ(ini.readInteger("Common", "HeaderFontStyle"), 3);
  EXPECT_EQ(ini.readString("Common", "HeaderFontColor"), "clRed");
  EXPECT_EQ(ini.readString("Common", "FontColor"), "clBlue");
  EXPECT_EQ(ini.readInteger("Common", "RowHight"), 22);
  EXPECT_EQ(ini.readInteger("EntrustNo", "Width", -1), 0);
  EXPECT_EQ(ini.readInteger("EntrustNo", "Hide"), 1);
  tables->CommnGrid().LoadTableGridStyle(*grid, 1);
  EXPECT_FALSE(grid->isColumnShown(grid->columnByName("EntrustNo")));
  EXPECT_EQ(grid->dataRowHeight(), 22);

  // Reopened, the hidden column is unticked; ticking it again gives 64.
  fxdesk::TfrmGridStyleConfig again;
  again.BindGrid(*grid);
  again.FFolder = dir_;
  ASSERT_TRUE(again.FormShow(error));
  EXPECT_EQ(again.chklstFiledSelect()->item(1)->checkState(), Qt::Unchecked);
  again.chklstFiledSelect()->item(1)->setCheckState(Qt::Checked);
  ASSERT_TRUE(again.SaveStyle());
  EXPECT_EQ(ini.readInteger("EntrustNo", "Width"), 64);
  EXPECT_EQ(ini.readInteger("EntrustNo", "Hide"), 0);
}

// The two side panels of the pending-orders page keep the looks the trader
// gave them: their style files are read when the trade window is set up and
// written when it closes, as the trade pages' are.
TEST_F(TradeTablesTest, TheSidePanelsKeepTheirStylesAcrossSessions) {
  for (const char* name : {"AdvGridQueryBusinF", "AdvGridQueryHoldF"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file =
        dir_ / "style" / (std::string(name).substr(std::string("AdvGrid").size()) + ".ini");
    std::filesystem::create_directories(file.parent_path());
    platform::IniFile(file).writeInteger("Common", "RowHight", 30);
    tables->InitTradeWindow({1, 0, 0, 0});
    StringGrid* grid = tables->Grid(name);
    EXPECT_EQ(grid->dataRowHeight(), 30);
    grid->setDataRowHeight(27);
    tables->SaveStyles();
    EXPECT_EQ(platform::IniFile(file).readInteger("Common", "RowHight"), 27);
  }
}

TEST_F(TradeTablesTest, FundBarSettingsDialogFillsAndStoresTheChoice) {
  fxdesk::TFundBar& bar = tables->FundBar();
  bar.LayoutFundBar();
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner installModals{modals};
  std::vector<std::string> offered, shown, choices;
  modals.answerWith([&](QDialog& d) {
    auto& conf = dynamic_cast<fxdesk::TfrmFrontFundConf&>(d);
    for (int i = 0; i < conf.lstAll()->count(); ++i)
      offered.push_back(conf.lstAll()->item(i)->text().toStdString());
    for (int i = 0; i < conf.lstShow()->count(); ++i)
      shown.push_back(conf.lstShow()->item(i)->text().toStdString());
    for (int i = 0; i < conf.cbbColorChoose()->count(); ++i)
      choices.push_back(conf.cbbColorChoose()->itemText(i).toStdString());
    // 平仓盈亏(盯): profit blue, loss green; then 期初权益 goes on the bar
    // first.
    conf.cbbColorChoose()->setCurrentIndex(5);
    conf.cbbColorChooseChange();
    EXPECT_EQ(conf.ColorLabel(0)->text(), "盈利:");
    EXPECT_TRUE(conf.ColorBox(2)->isHidden());
    // The lists show the colours by the names users know.
    EXPECT_EQ(conf.ColorBox(0)->currentText(), "红色");
    EXPECT_EQ(conf.ColorBox(1)->currentText(), "绿色");
    conf.ColorBox(0)->setCurrentText("蓝色");
    // ">>" and "<<" with nothing chosen say so.
    conf.lstAll()->setCurrentRow(-1);
    conf.btnShowClick();
    conf.lstShow()->setCurrentRow(-1);
    conf.btnDisShowClick();
    conf.lstAll()->setCurrentRow(0);
    conf.btnShowClick();
    EXPECT_EQ(conf.lstAll()->currentRow(), 0);  // the next entry is chosen
    conf.lstShow()->setCurrentRow(conf.lstShow()->count() - 1);
    for (int i = 0; i < 7; ++i) conf.btnUpClick();
    return fxdesk::mrOk;
  });
  const std::size_t boxesBefore = boxes.count();
  bar.mniFrontFundConfClick();
  ASSERT_EQ(boxes.count(), boxesBefore + 2);
  EXPECT_EQ(boxes.shown()[boxesBefore].text, "请在\"所有信息\"列表中选择一项!");
  EXPECT_EQ(boxes.shown()[boxesBefore + 1].text, "请在\"显示信息\"列表中选择一项!");
  EXPECT_EQ(boxes.last().caption, "操作提示");
  EXPECT_EQ(offered, (std::vector<std::string>{"期初权益", "可取资金", "质押金额", "平仓盈亏(浮)",
                                               "持仓盈亏(浮)", "总盈亏(盯)", "挂单冻结"}));
  EXPECT_EQ(shown.size(), 7u);
  EXPECT_EQ(choices.size(), 14u);  // no 手续费 and 交易所风险率 without their flags
  EXPECT_EQ(bar.FrontFundConf, "0|1|2|5|7|10|13|14|");
  EXPECT_EQ(TToolKit::GetField(bar.FrontFundColor, 5, '|'), "clBlue#clGreen");
  EXPECT_EQ(platform::IniFile(dir_ / "ZiZizuv.ini").readString("Param", "FrontFundConf"),
            "0|1|2|5|7|10|13|14|");
  EXPECT_FALSE(bar.FundBarEdit(0)->isHidden());
  EXPECT_EQ(bar.FundBarEdit(0)->x(), 5);
}

// ---------------------------------------------------------------- grid handlers

// Drags a splitter bar by the given distance with the mouse.
void Drag(QWidget* bar, QPoint by) {
  const QPoint from = bar->rect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  QTest::mouseMove(bar, from + by);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, from + by);
}

// A right click on a cell: the press gives the focus, the context-menu event
// follows as the window system sends it.
void RightClick(QTableView* view, QPoint at) {
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &menu);
}

TEST_F(TradeTablesTest, OrdersPageSidePanelsHaveBarsThatFollowThemAndResize) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget* splV = tables->splV();
  QWidget* splH = tables->splH();
  StringGrid* fills = tables->Grid("AdvGridQueryBusinF");
  StringGrid* holds = tables->Grid("AdvGridQueryHoldF");
  EXPECT_TRUE(splV->isHidden());
  EXPECT_TRUE(splH->isHidden());

  // The splitters lay out their children when the events of the shown or
  // hidden panel come through.
  auto shows = [](QWidget* w, bool shown) {
    return QTest::qWaitFor([&] { return w->isVisible() == shown; }, 2000);
  };
  tables->chkShowBusiness()->click();
  EXPECT_TRUE(shows(splV, true));
  EXPECT_TRUE(splH->isHidden());
  tables->chkShowHold()->click();
  EXPECT_TRUE(shows(splH, true));
  EXPECT_EQ(holds->width(), tables->Grid("AdvGridEntrust")->width() + splV->width() + fills->width())
      << "the positions span the orders and the fills";

  const int fillsWidth = fills->width();
  Drag(splV, QPoint(-60, 0));
  EXPECT_EQ(fills->width(), fillsWidth + 60);
  const int holdsHeight = holds->height();
  Drag(splH, QPoint(0, -30));
  EXPECT_EQ(holds->height(), holdsHeight + 30);

  tables->chkShowBusiness()->click();
  EXPECT_TRUE(fills->isHidden());
  EXPECT_TRUE(shows(splV, false));
  tables->chkShowHold()->click();
  EXPECT_TRUE(shows(splH, false));
  tables->chkShowBusiness()->click();
  EXPECT_TRUE(shows(splV, true));
  EXPECT_EQ(fills->width(), fillsWidth + 60) << "shown again at the width the user left";
}

TEST_F(TradeTablesTest, TradeMenuItemsFollowTheGridWithTheFocus) {
  // The order and position items the main window adds to the menu.
  QMenu* menu = tables->TradeMenu();
  for (const char* name :
       {"NWithDraw", "mniNWithDrawAll", "NModiEntrustPrice", "mniNDropOpen", "mniNLockHold"})
    menu->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
  tables->HideGridMenuItems();
  auto shown = [&] {
    std::vector<std::string> out;
    for (std::string_view item : fxdesk::kGridMenuItems)
      if (menu->findChild<QAction*>(QString::fromLatin1(item.data(), static_cast<int>(item.size())))
              ->isVisible())
        out.emplace_back(item);
    return out;
  };
  EXPECT_TRUE(shown().empty()) << "hidden until a grid has the focus";
  tables->chkShowBusiness()->click();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  using V = std::vector<std::string>;
  struct Case {
    int page;
    const char* grid;
    V items;
  } cases[] = {
      {fxdesk::tpEntrust, "AdvGridEntrust",
       V{"NWithDraw", "NModiEntrustPrice", "mniNWithDrawAll", "mniHideCancel"}},
      {fxdesk::tpEntrust, "AdvGridQueryBusinF", V{}},
      {fxdesk::tpQueryEntrust, "AdvGridQueryEntrust",
       V{"NWithDraw", "NModiEntrustPrice", "mniNWithDrawAll", "mniNExportData"}},
      {fxdesk::tpQueryBusiness, "AdvGridQueryBusin", V{"mniNExportData"}},
      {fxdesk::tpQueryHold, "AdvGridQueryHold", V{"mniNExportData", "mniNDropOpen", "mniNLockHold"}},
      {fxdesk::tpQueryCurrent, "AdvGridQueryCurrent", V{}},
  };
  for (const Case& c : cases) {
    tables->SetActivePage(c.page);
    StringGrid* grid = tables->Grid(c.grid);
    QTableView* view = grid->view();
    const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
    RightClick(view, cell);
    EXPECT_EQ(QApplication::focusWidget(), view) << c.grid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) << c.grid;
    // The menu opening takes the focus from the grid without leaving it.
    EXPECT_EQ(shown(), c.items) << c.grid;
    menu->hide();
    EXPECT_EQ(shown(), c.items) << c.grid << " after the menu closed";
  }
}

TEST_F(TradeTablesTest, CellColoursOfTheTradeGrids) {
  const QColor maroon = fxdesk::kColorMaroon, green = fxdesk::kColorGreen, red = fxdesk::kColorRed;
  const QColor plain;  // the column's own font colour
  struct Case {
    const char* grid;
    int tag;  // the column with this tag; for the fund grid the column itself
    int row;
    const char* text;
    QColor colour;
  } cases[] = {
      {"AdvGridEntrust", 3, 1, "买", maroon},       {"AdvGridEntrust", 4, 1, "卖出", green},
      {"AdvGridEntrust", 3, 1, "", plain},          {"AdvGridEntrust", 2, 1, "买", plain},
      {"AdvGridQueryEntrust", 3, 1, "卖", green},   {"AdvGridQueryBusin", 3, 1, "买", maroon},
      {"AdvGridQueryBusinF", 4, 1, "卖", green},    {"AdvGridPreEntrust", 3, 1, "买", maroon},
      {"AdvGridQueryHold", 1, 1, "卖", green},      {"AdvGridQueryHold", 8, 1, "0.00", red},
      {"AdvGridQueryHold", 9, 1, "-0.01", green},   {"AdvGridQueryHold", 10, 1, "套保", maroon},
      {"AdvGridQueryHold", 10, 1, "投机", plain},   {"AdvGridQueryHoldF", 8, 1, "abc", red},
      {"AdvGridQueryFund", 1, 1, "100.00", maroon}, {"AdvGridQueryFund", 1, 2, "100.00", maroon},
      {"AdvGridQueryFund", 1, 3, "100.00", plain},  {"AdvGridQueryFund", 3, 1, "100.00", plain},
      {"AdvGridQueryCurrent", 3, 1, "买", plain},
  };
  for (const Case& c : cases) {
    StringGrid* grid = tables->Grid(c.grid);
    const bool fund = std::string_view(c.grid) == "AdvGridQueryFund";
    const int col = fund ? c.tag : grid->columnByTag(c.tag);
    ASSERT_GE(col, 0) << c.grid << " tag " << c.tag;
    grid->setCell(col, c.row, c.text);
    const QColor expected = c.colour.isValid() ? c.colour : grid->columnFontColor(col);
    EXPECT_EQ(grid->cellFontColor(col, c.row), expected) << c.grid << " tag " << c.tag << " " << c.text;
  }
}

TEST_F(TradeTablesTest, AMovedColumnTakesTheHeaderFontOfItsOldPlace) {
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(9);
  QFont courier(QStringLiteral("Courier"));
  courier.setPointSize(15);
  courier.setBold(true);
  struct Case {
    const char* grid;
    bool whole;  // the whole font, or its colour and size only (side panels)
  } cases[] = {{"AdvGridEntrust", true},
               {"AdvGridQueryEntrust", true},
               {"AdvGridQueryHold", true},
               {"AdvGridQueryBusinF", false},
               {"AdvGridQueryHoldF", false}};
  for (const Case& c : cases) {
    StringGrid* grid = tables->Grid(c.grid);
    grid->setColumnHeaderFont(0, tahoma, Qt::black);
    grid->setColumnHeaderFont(1, courier, Qt::red);
    grid->moveColumn(1, 0);  // the 15-point column goes first; the other now stands at 1
    const QFont moved = grid->columnHeaderFont(0);
    EXPECT_EQ(moved.pointSize(), 9) << c.grid;
    EXPECT_EQ(grid->columnHeaderFontColor(0), QColor(Qt::black)) << c.grid;
    EXPECT_EQ(moved.family(), c.whole ? tahoma.family() : courier.family()) << c.grid;
    EXPECT_EQ(moved.bold(), !c.whole) << c.grid;
  }
}

}  // namespace
}  // namespace tables_test
