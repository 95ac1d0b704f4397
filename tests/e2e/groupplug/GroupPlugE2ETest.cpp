// The group plug-in inside the logged-in main window against fxsim: the
// agent opens 代理委托 from the main menu, the group window checks each of the
// agent's clients and logs the others in with their own token sessions, the
// clients' heart-beat runs, and 普通委托 unloads the plug-in and logs the
// clients out. A group order typed into the window's entry panel is split
// and sent under one batch, its fills and its batch cancel move the orders
// page, a stored pre-order goes out as a batch too, and a group renamed in
// its dialog is saved on the back end. On the demo market: the bill page,
// the query grids' pop-up menu, the entry's clear item and key, and the
// host's keys while the group window shows.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <deque>
#include <map>
#include <set>

#include "e2e/groupplug/GroupWindowHands.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "platform/core/FileIo.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Orders.h"
#include "tests/plugins/group/AgencyScenario.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/ModalWatch.h"
#include "tradelink/requests/uRequestCheck.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

constexpr std::int32_t kQueryAgencyGroups = 1017;
constexpr std::int32_t kCheckAgencyPassword = 1058;
constexpr std::int32_t kSendAgencyEntrust = 634015;

// The agent's scenario, with the right to the group plug-in.
fxsim::Scenario AgentScenario() {
  fxsim::Scenario s = grouptest::AgencyScenario();
  s.FindAccount("80001234")->clientRights = "01";
  return s;
}

class GroupPlugE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    sim_ = std::make_unique<fxsim::FxSim>(AgentScenario());
  }
  std::set<std::string> Accounts(std::int32_t functionNo) const {
    std::set<std::string> out;
    for (const auto& r : sim_->Requests(functionNo)) out.insert(r.ValueOr("fund_account"));
    return out;
  }
};

TEST_F(GroupPlugE2E, AgencyMenuOpensTheGroupWindowWhoseClientsLogInBeatAndLogOut) {
  LogInToMainWindow();
  std::filesystem::copy_file(BASKETPLUG_PATH, dir_ / PLUGIN_FILE_BASKETPLUG);
  TMainMenu& menu = form_->Shell().MainMenu();
  TPluginHost& host = form_->PluginHost();

  // The agent's right shows the item; the item opens the group window in
  // the centre panel.
  ASSERT_TRUE(menu.Item("mniNBasketPlug")->isVisible());
  sim_->ClearRequests();  // what follows comes from the plug-in
  ChooseMenuItem("mniNBasketPlug");
  ASSERT_TRUE(host.IsPluginLoaded(PLUGIN_FILE_BASKETPLUG));
  EXPECT_TRUE(menu.Item("mniNBasketPlug")->isChecked());
  QWidget* plugin = host.PluginWindow();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->objectName(), "frmCombinEntrust");
  EXPECT_EQ(plugin->parentWidget(), form_->Panels().pnlCenter);

  // Every client is checked; once the last check passed the working pages show.
  auto* pages = plugin->findChild<QTabWidget*>("pgczx");
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(fxtest::waitUntil([&] { return pages->isTabVisible(1); }, 15000))
      << plugin->findChild<QPlainTextEdit*>("mmoLog")->toPlainText().toStdString();
  EXPECT_FALSE(pages->isTabVisible(0));
  EXPECT_EQ(Accounts(kQueryAgencyGroups), (std::set<std::string>{"80001234"}));
  EXPECT_EQ(Accounts(kCheckAgencyPassword), (std::set<std::string>{"80001234", "80005678", "80009999"}));
  // The two clients log in with their own database tokens; the agent keeps
  // the host's session.
  std::map<std::string, std::string> opened;  // the database token each registration carried
  for (const auto& r : sim_->Requests(FN_OPEN_TOKEN_SESSION))
    opened[r.ValueOr("fund_account")] = r.ValueOr("db_token");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened["80005678"].size(), fxsim::kMaxDbTokenBytes);
  EXPECT_EQ(opened["80009999"].size(), fxsim::kMaxDbTokenBytes);
  EXPECT_NE(opened["80005678"], opened["80009999"]);
  EXPECT_EQ(Accounts(FN_GET_DB_TOKEN), (std::set<std::string>{"80005678", "80009999"}));

  // The clients' sessions are kept alive by the window's heart-beat, every
  // two and a half minutes (what each beat carries and that the back end
  // takes it is checked where the beat can be made without that wait).
  auto* heart = plugin->findChild<QTimer*>("HeartBeatTimer");
  ASSERT_NE(heart, nullptr);
  EXPECT_TRUE(heart->isActive());
  EXPECT_EQ(heart->interval(), 150000);

  // 普通委托 (back to the normal entry) unloads the plug-in: the two client
  // sessions are closed and the window goes.
  ChooseMenuItem("NNormalEntrust");
  EXPECT_FALSE(host.IsPluginLoaded(PLUGIN_FILE_BASKETPLUG));
  EXPECT_FALSE(menu.Item("mniNBasketPlug")->isChecked());
  EXPECT_EQ(Accounts(FN_CLOSE_TOKEN_SESSION), (std::set<std::string>{"80005678", "80009999"}));
  EXPECT_TRUE(form_->Panels().pnlCenter->findChildren<QWidget*>("frmCombinEntrust").isEmpty());
}

// The agent's group of three: the agent itself (ratio 1), 80005678 (2) and
// 80009999 (1), ordered by base.
fxsim::Scenario GroupOfThreeScenario() {
  fxsim::Scenario s = AgentScenario();
  s.agencies[0].members = {
      {"5", "80001234", "1", "1"}, {"5", "80005678", "2", "2"}, {"5", "80009999", "1", "3"}};
  return s;
}

// The group window opened from the menu, typed into as a user and read back.
// The plug-in is a library of its own with its own copy of the grid code; its
// grids are found by name and read with this program's copy of the same class.
class GroupOrderE2E : public GroupPlugE2E, protected grouptest::GroupWindowHands {
 protected:
  void SetUp() override {
    GroupPlugE2E::SetUp();
    sim_ = std::make_unique<fxsim::FxSim>(GroupOfThreeScenario());
  }
  void TearDown() override {
    StopAnsweringBoxes();
    GroupPlugE2E::TearDown();
  }

  // Logged in, the window opened and every client checked.
  void OpenGroupWindow() {
    LogInToMainWindow(true);
    std::filesystem::copy_file(BASKETPLUG_PATH, dir_ / PLUGIN_FILE_BASKETPLUG);
    ChooseMenuItem("mniNBasketPlug");
    ASSERT_NO_FATAL_FAILURE(WatchGroupWindow(form_->PluginHost().PluginWindow()));
    ASSERT_TRUE(fxtest::waitUntil([&] { return pages_->isTabVisible(1); }, 15000));
  }

  // "account:filled/ordered:status" of every row of the detail grid.
  std::set<std::string> DetailRows() const {
    platform::ui::StringGrid& d = Grid("AdvGridEntrustDetail");
    std::set<std::string> out;
    for (int r = 1; r < d.rowCount(); ++r)
      out.insert(Cell(d, "FundAccount", r) + ":" + Cell(d, "RealAmount", r) + "/" +
                 Cell(d, "EntrustAmount", r) + ":" + Cell(d, "Status", r));
    return out;
  }

  // A group order of the first group typed into the entry panel.
  void TypeOrder(const char* code, const char* price, const char* amount) {
    ASSERT_EQ(Child<QComboBox>("cbbGroupList")->currentText().toStdString(), "5 一组");
    TypeGroupOrder(code, price, amount);
  }

  std::vector<fxsim::SimGroupOrderRow> Book() const {
    std::lock_guard lock(sim_->StateMutex());
    return fxsim::SimGroupOrdersOf(*sim_, kAccount);
  }
  // "account/amount/batch" of the agent's group orders in the back end's book.
  std::set<std::string> BookRows() const {
    std::set<std::string> out;
    for (const auto& o : Book())
      out.insert(o.account + "/" + std::to_string(o.amount) + "/" + std::to_string(o.batchNo));
    return out;
  }

  bool LogHas(const std::string& piece) const {
    const auto lines = OrderLog();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(piece) != std::string::npos; });
  }
};

TEST_F(GroupOrderE2E, GroupOrderTypedInIsSentAsOneBatchFillsInPartsAndIsCancelledByBatch) {
  OpenGroupWindow();
  TypeOrder("SR601", "5600", "2");
  QTest::mouseClick(Child<QPushButton>("btnEntrust"), Qt::LeftButton);

  // Split by the ratios 1, 2 and 1 and sent under one batch number.
  ASSERT_TRUE(fxtest::waitUntil([&] { return Book().size() == 3; }));
  const std::int32_t batch = Book()[0].batchNo;
  ASSERT_GT(batch, 0);
  const std::string b = std::to_string(batch);
  EXPECT_EQ(BookRows(), (std::set<std::string>{"80001234/2/" + b, "80005678/4/" + b, "80009999/2/" + b}));
  ASSERT_TRUE(fxtest::waitUntil([&] { return LogHas("代理委托下单成功！委托批号：" + b); }, 5000))
      << ::testing::PrintToString(OrderLog());

  // The agent's order fills whole, 80005678's one lot of four; 80009999's waits.
  std::map<std::string, std::int32_t> orderOf;
  for (const auto& o : Book()) orderOf[o.account] = o.no;
  EXPECT_GT(fxsim::FillSimOrder(*sim_, orderOf["80001234"], 2), 0);
  EXPECT_GT(fxsim::FillSimOrder(*sim_, orderOf["80005678"], 1), 0);
  ClickTab(pages_, pages_->indexOf(Child<QWidget>("tsEntrust")));
  platform::ui::StringGrid& batches = Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return DetailRows() ==
           std::set<std::string>{"80001234:2/2:已成", "80005678:1/4:部成", "80009999:0/2:已报"};
  })) << ::testing::PrintToString(DetailRows());
  ASSERT_EQ(batches.rowCount(), 2);
  EXPECT_EQ(Cell(batches, "BatchNo", 1), b);
  EXPECT_EQ(Cell(batches, "GrioupName", 1), "一组");
  EXPECT_EQ(Cell(batches, "EntrustAmount", 1), "8");
  ASSERT_TRUE(fxtest::waitUntil([&] { return LogHas("回报[ 资金帐号：80005678"); }, 5000));
  EXPECT_TRUE(LogHas("回报[ 资金帐号：80001234"));

  // The batch cancel: a double click on the batch row, the question answered.
  expectedBoxes_.push_back({"确实要撤消该笔委托吗？", QMessageBox::Yes});
  auto* view = batches.findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  const QRect cellRect = view->visualRect(view->model()->index(0, batches.columnByName("BatchNo")));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellRect.center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellRect.center());
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_WITHDRAW_ENTRUST).size() == 2; }))
      << ::testing::PrintToString(questions_);
  EXPECT_EQ(questions_, (std::vector<std::string>{"确实要撤消该笔委托吗？"}));
  std::set<std::string> cancelled;
  for (const auto& r : sim_->Requests(FN_WITHDRAW_ENTRUST)) cancelled.insert(r.ValueOr("fund_account"));
  EXPECT_EQ(cancelled, (std::set<std::string>{"80005678", "80009999"}));
  EXPECT_GT(fxsim::ConfirmSimCancels(*sim_), 0);
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return DetailRows() ==
           std::set<std::string>{"80001234:2/2:已成", "80005678:1/4:部撤", "80009999:0/2:已撤"};
  })) << ::testing::PrintToString(DetailRows());
  // The cancel's own answer comes apart from the pushed reports.
  EXPECT_TRUE(fxtest::waitUntil([&] { return LogHas("代理委托撤单|撤单批号：" + b); }, 5000))
      << ::testing::PrintToString(OrderLog());
}

TEST_F(GroupOrderE2E, PreOrderStoredFromTheEntryIsSentFromItsPageAsOneBatch) {
  OpenGroupWindow();
  TypeOrder("SR601", "5600", "1");
  QTest::mouseClick(Child<QPushButton>("btnPreEntrust"), Qt::LeftButton);
  EXPECT_TRUE(Book().empty());  // stored only
  platform::ui::StringGrid& pre = Grid("AdvGridPreEntrust");
  ASSERT_EQ(pre.rowCount(), 2);
  EXPECT_FALSE(pre.cell(pre.columnByName("ContractCode"), 1).empty());

  QTest::mouseClick(Child<QCheckBox>("chkSelectAll"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>("btnSendPreEntrust"), Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Book().size() == 3; }));
  const std::string b = std::to_string(Book()[0].batchNo);
  EXPECT_NE(b, "0");
  EXPECT_EQ(BookRows(), (std::set<std::string>{"80001234/1/" + b, "80005678/2/" + b, "80009999/1/" + b}));
  for (const auto& o : Book()) EXPECT_EQ(o.contract, "SR601");
  // Sent once: a second send finds nothing selected.
  QTest::mouseClick(Child<QPushButton>("btnSendPreEntrust"), Qt::LeftButton);
  EXPECT_EQ(Book().size(), 3u);
}

TEST_F(GroupOrderE2E, AGroupRenamedInItsDialogIsSavedOnTheBackEndAndOfferedByTheEntry) {
  OpenGroupWindow();
  ClickTab(pages_, pages_->indexOf(Child<QWidget>("tsConfig")));
  platform::ui::StringGrid& groups = Grid("AdvGridGroup");
  ASSERT_EQ(groups.cell(1, 1), "一组");
  auto* view = groups.findChild<QTableView*>();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(0, 1)).center());
  onDialog = [](QWidget& w) {
    if (w.objectName() != "frmCombineGroupEdit") return false;
    // Chinese comes through the input method: the box gets the whole text.
    w.findChild<QLineEdit*>("edtGroupName")->setText(QString::fromUtf8("甲组"));
    QTest::mouseClick(w.findChild<QPushButton*>("btnConfirm"), Qt::LeftButton);
    return true;
  };
  QTest::mouseClick(Child<QPushButton>("btnModiGroup"), Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] {
    std::lock_guard lock(sim_->StateMutex());
    return sim_->GetScenario().agencies[0].groups[0].name == "甲组";
  }));
  ASSERT_TRUE(fxtest::waitUntil([&] { return groups.cell(1, 1) == "甲组"; }));
  EXPECT_GE(Child<QComboBox>("cbbGroupList")->findText(QString::fromUtf8("5 甲组")), 0);
}

// The tests below answer no box: a message box of the plug-in fails them.
class StrictGroupOrderE2E : public GroupOrderE2E {
 protected:
  void SetUp() override {
    GroupOrderE2E::SetUp();
    onDialog = [this](QWidget& w) {
      auto* box = qobject_cast<QMessageBox*>(&w);
      if (box == nullptr) return false;
      unexpected_.push_back(box->text().toStdString());
      box->reject();
      return true;
    };
  }
  void TearDown() override {
    EXPECT_TRUE(unexpected_.empty()) << ::testing::PrintToString(unexpected_);
    GroupOrderE2E::TearDown();
  }
  // An item chosen by typing its leading digit into the list.
  void Choose(const char* box, char digit) {
    auto* c = Child<QComboBox>(box);
    c->setFocus();
    QTest::keyClick(c, digit);
    EXPECT_TRUE(c->currentText().startsWith(QLatin1Char(digit))) << box;
  }
  // The entry's three boxes typed over, as a trader selects and overtypes.
  void RetypeOrder(const char* code, const char* price, const char* amount) {
    const auto retype = [](QLineEdit* box, const char* text) {
      QTest::mouseClick(box, Qt::LeftButton);
      QTest::keyClick(box, Qt::Key_End);
      for (qsizetype n = box->text().size(); n > 0; --n) QTest::keyClick(box, Qt::Key_Backspace);
      QTest::keyClicks(box, text);
    };
    retype(Child<QComboBox>("cbbEntrustCode")->lineEdit(), code);
    retype(Child<QLineEdit>("edtEntrustPrice"), price);  // leaving the code checks the contract
    retype(Child<QLineEdit>("edtEntrustAmount"), amount);
  }
  std::vector<std::string> unexpected_;
};

// Prices in the window's grids have the decimals of the contract's step.
TEST_F(StrictGroupOrderE2E, GridPricesHaveTheDecimalsOfTheContractsStep) {
  fxsim::Scenario s = GroupOfThreeScenario();
  s.contracts.push_back({"T2606", "F4", "十年国债2606", 0.005, 10000, 102.34, 0, 0, 0.02, 0.02});
  sim_ = std::make_unique<fxsim::FxSim>(s);
  OpenGroupWindow();
  TypeOrder("T2606", "102.345", "1");
  QTest::mouseClick(Child<QPushButton>("btnEntrust"), Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Book().size() == 3; }));
  RetypeOrder("SR601", "5600", "1");
  QTest::mouseClick(Child<QPushButton>("btnEntrust"), Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Book().size() == 6; })) << ::testing::PrintToString(OrderLog());

  ClickTab(pages_, pages_->indexOf(Child<QWidget>("tsEntrust")));
  platform::ui::StringGrid& batches = Grid("AdvGridEntrust");
  const auto prices = [&] {
    std::set<std::string> out;
    for (int r = 1; r < batches.rowCount(); ++r)
      out.insert(Cell(batches, "EntrustCode", r) + " " + Cell(batches, "EntrustPrice", r));
    return out;
  };
  EXPECT_TRUE(fxtest::waitUntil([&] {
    return prices() == std::set<std::string>{"T2606 102.345", "SR601 5600"};
  })) << ::testing::PrintToString(prices());
}

// A group pre-order one of whose members is refused is done once the others
// went out: it leaves the list, and a second send repeats no member's order.
TEST_F(StrictGroupOrderE2E, APartlySentPreOrderIsNotSentAgain) {
  fxsim::AddSimPosition(*sim_, kAccount, "SR601", "1", "0", 5, 5600);
  fxsim::AddSimPosition(*sim_, "80005678", "SR601", "1", "0", 5, 5600);
  OpenGroupWindow();
  Choose("cbbEntrustBS", '2');  // 卖出
  Choose("cbbEntrustKP", '2');  // 平仓
  TypeOrder("SR601", "5600", "1");
  QTest::mouseClick(Child<QPushButton>("btnPreEntrust"), Qt::LeftButton);
  platform::ui::StringGrid& pre = Grid("AdvGridPreEntrust");
  ASSERT_FALSE(pre.cell(pre.columnByName("ContractCode"), 1).empty());

  QTest::mouseClick(Child<QCheckBox>("chkSelectAll"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>("btnSendPreEntrust"), Qt::LeftButton);
  // 80009999 holds nothing to close: refused; the other two went out.
  ASSERT_TRUE(fxtest::waitUntil([&] { return LogHas("代理委托下单部分失败！"); }, 5000))
      << ::testing::PrintToString(OrderLog());
  ASSERT_EQ(Book().size(), 2u);
  EXPECT_TRUE(pre.cell(pre.columnByName("ContractCode"), 1).empty());

  QTest::mouseClick(Child<QCheckBox>("chkSelectAll"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>("btnSendPreEntrust"), Qt::LeftButton);
  EXPECT_EQ(Book().size(), 2u);
  EXPECT_EQ(sim_->Requests(kSendAgencyEntrust).size(), 3u);
}

// The demo account as the agent of its three clients, on the demo market
// ./run.sh starts, with its own bill awaiting confirmation: the group
// window's query page, its pop-up menu and the host's page keys.
class DemoAgencyE2E : public GroupOrderE2E {
 protected:
  void SetUp() override {
    GroupOrderE2E::SetUp();
    fxsim::Scenario s = fxtest::DemoScenario();
    s.FindAccount(kAccount)->billToConfirm = true;  // the agent's own bill awaits confirmation
    sim_ = std::make_unique<fxsim::FxSim>(s);
    // The bill shown after the log-in is closed unconfirmed; the trader goes on.
    boxes_.expect("帐单未确认，不能下开仓单！", platform::ui::MsgResult::Yes);
    // Started from its program folder, as ./run.sh starts it: a save dialog
    // opens there.
    startFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(startFolder_);
    GroupOrderE2E::TearDown();
  }
  // The row of a client in the query page's client list.
  int ClientRow(const std::string& account) const {
    platform::ui::StringGrid& clients = Grid("AdvGridClientForQry");
    for (int r = 1; r < clients.rowCount(); ++r)
      if (clients.cell(0, r) == account) return r;
    return -1;
  }
  std::vector<std::string> MemoLines() const {
    return platform::splitLines(Child<QPlainTextEdit>("mmoBillReport")->toPlainText().toStdString());
  }
  std::vector<fxsim::SimRequest> Confirms() const { return sim_->Requests(FN_QRT_CONFIRM_BILL); }
  // The query page with a client picked on its page `page`.
  void PickClient(int page, const std::string& account) {
    ClickTab(pages_, pages_->indexOf(Child<QWidget>("tsQuery")));
    auto* queries = Child<QTabWidget>("pgcQuery");
    ClickTab(queries, page);
    ASSERT_EQ(queries->currentIndex(), page);
    const int row = ClientRow(account);
    ASSERT_GT(row, 0) << account;
    ClickCell(Grid("AdvGridClientForQry"), row, 0);
    EXPECT_EQ(Child<QGroupBox>("grpCombineGroupForQry")->title().toStdString(), "代理客户:" + account);
  }
  // The entry panel's pop-up menu opened with a right click on the panel and
  // its item `caption` clicked; false when no such item showed.
  bool ChooseFromEntryMenu(const char* caption) {
    QWidget* panel = Child<QWidget>("pnlEntrust");
    bool clicked = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || !menu->isVisible()) return;
      look.stop();
      for (QAction* item : menu->actions())
        if (!clicked && item->text() == QString::fromUtf8(caption))
          clicked = fxtest::ClickMenuItem(*menu, item);
      if (!clicked) menu->close();
    });
    look.start(5);
    const QPoint at(2, 2);
    QTest::mouseClick(panel, Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
    QApplication::sendEvent(panel, &menu);
    return clicked;
  }
  std::filesystem::path startFolder_;
};

// A client's settlement bill asked for on the bill page, saved to a file and
// confirmed, then every client's bill confirmed in one go, the agent's own
// included.
TEST_F(DemoAgencyE2E, AClientsBillIsShownSavedAndConfirmedAndABatchConfirmsEveryClient) {
  OpenGroupWindow();
  sim_->ClearRequests();
  PickClient(3, "80002001");  // in group 1, the list shown first
  EXPECT_TRUE(sim_->Requests(FN_QUERY_SETTLEMENT_BILL).empty()) << "the bill waits for 查询";
  QTest::mouseClick(Child<QPushButton>("btnQueriBillReport"), Qt::LeftButton);

  // The bill of the client's last trading day, asked with the client's own
  // password, shows as fxsim wrote it and is kept in bill.prn.
  ASSERT_TRUE(fxtest::waitUntil([&] { return !MemoLines().empty(); }, 5000)) << AppLog();
  const auto asked = sim_->Requests(FN_QUERY_SETTLEMENT_BILL);
  ASSERT_FALSE(asked.empty());
  for (const auto& r : asked) {
    EXPECT_EQ(r.ValueOr("fund_account"), "80002001");
    EXPECT_EQ(r.ValueOr("begin_date"), "20261214");
    EXPECT_EQ(r.ValueOr("end_date"), "20261214");
  }
  const std::vector<std::string> bill = MemoLines();
  EXPECT_TRUE(std::any_of(bill.begin(), bill.end(), [](const std::string& l) {
    return l.find("80002001") != std::string::npos;
  })) << ::testing::PrintToString(bill);
  EXPECT_EQ(platform::splitLines(platform::gbkToUtf8(testing::readBytes(dir_ / kAccount / "bill.prn"))),
            bill);

  // 另存为: the save dialog proposes the day's name; the user names the file.
  const auto saved = dir_ / "saved-bill.txt";
  std::string proposed;
  fxtest::WhenModalOpens saveDialog(fxtest::SaveAs(saved.filename().string(), &proposed));
  QTest::mouseClick(Child<QPushButton>("btnSaveAs"), Qt::LeftButton);
  ASSERT_TRUE(saveDialog.Ran());
  EXPECT_EQ(proposed, "20261214日帐单.txt");
  EXPECT_EQ(platform::splitLines(platform::gbkToUtf8(testing::readBytes(saved))), bill);

  // 帐单确认: the client's bill is confirmed with its password and token.
  QTest::mouseClick(Child<QPushButton>("btnConfirmBill"), Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Confirms().size() == 1; }, 5000));
  EXPECT_EQ(Confirms()[0].ValueOr("fund_account"), "80002001");
  {
    // The token of the client's own session, as the back end issued it.
    std::lock_guard lock(sim_->StateMutex());
    EXPECT_TRUE(fxsim::SimTokenLive(*sim_, "80002001", Confirms()[0].ValueOr("token")));
  }
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return form_->StatusText().contains(QString::fromUtf8("『QRT帐单确认』返回成功！")); }, 5000))
      << form_->StatusText().toStdString();

  // 批量确认: every checked client, in the list's order, one result line each;
  // the main window learns that the agent's own bill is confirmed.
  EXPECT_EQ(form_->Operator().TabConfirmFlag, "1");
  QTest::mouseClick(Child<QPushButton>("btnBatchConfirm"), Qt::LeftButton);
  const std::vector<std::string> done{"80001234：确认成功！", "80002001：确认成功！", "80002002：确认成功！",
                                      "80002003：确认成功！"};
  ASSERT_TRUE(fxtest::waitUntil([&] { return MemoLines() == done; }, 5000))
      << ::testing::PrintToString(MemoLines());
  std::set<std::string> confirmed;
  for (const auto& r : Confirms()) confirmed.insert(r.ValueOr("fund_account"));
  EXPECT_EQ(confirmed, (std::set<std::string>{"80001234", "80002001", "80002002", "80002003"}));
  EXPECT_EQ(Confirms().size(), 5u);
  EXPECT_EQ(form_->Operator().TabConfirmFlag, "0");
}

// The query grids' pop-up menu: 数据刷新 asks the client's positions again,
// 数据导出 writes the grid the menu was opened on to the file the user names.
TEST_F(DemoAgencyE2E, APositionsGridIsRefreshedAndExportedFromItsMenu) {
  OpenGroupWindow();
  PickClient(2, "80002001");
  platform::ui::StringGrid& holds = Grid("AdvGridQueryHold");
  const auto heldRow = [&] {
    for (int r = 1; r < holds.rowCount(); ++r)
      if (Cell(holds, "ContractCode", r) == "SR705") return r;
    return -1;
  };
  ASSERT_TRUE(fxtest::waitUntil([&] { return heldRow() > 0; }, 5000));
  auto* menu = Child<QMenu>("pmLinkEntrust");
  const auto openMenu = [&] {
    RightClickCell(holds, heldRow(), 0);
    return fxtest::waitUntil([&] { return menu->isVisible(); }, 2000);
  };

  sim_->ClearRequests();
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(fxtest::ClickMenuItem(*menu, menu->findChild<QAction*>("mniNF5Fresh")));
  ASSERT_TRUE(fxtest::waitUntil([&] { return !sim_->Requests(FN_QUERY_HOLD).empty(); }, 5000));
  for (const auto& r : sim_->Requests(FN_QUERY_HOLD)) EXPECT_EQ(r.ValueOr("fund_account"), "80002001");

  ASSERT_TRUE(fxtest::waitUntil([&] { return heldRow() > 0; }, 5000));
  ASSERT_TRUE(openMenu());
  std::string proposed;
  fxtest::WhenModalOpens saveDialog(fxtest::SaveAs("positions.csv", &proposed));
  expectedBoxes_.push_back({"数据导出成功！", QMessageBox::Ok});
  ASSERT_TRUE(fxtest::ClickMenuItem(*menu, menu->findChild<QAction*>("mniNExportData")));
  ASSERT_TRUE(fxtest::waitUntil([&] { return expectedBoxes_.empty(); }, 5000))
      << ::testing::PrintToString(questions_);
  EXPECT_TRUE(saveDialog.Ran());
  EXPECT_FALSE(proposed.empty());
  const std::string csv = platform::gbkToUtf8(testing::readBytes(dir_ / "positions.csv"));
  EXPECT_NE(csv.find("SR705"), std::string::npos) << csv;
}

// The host's page keys while the group window shows turn the group window's
// pages: F4 its query page, F3 its orders page.
TEST_F(DemoAgencyE2E, TheHostsPageKeysTurnTheGroupWindowsPages) {
  OpenGroupWindow();
  QWidget* orders = Child<QWidget>("tsEntrust");
  QWidget* query = Child<QWidget>("tsQuery");
  ASSERT_NE(pages_->currentWidget(), query);
  PressKey(Qt::Key_F4);
  EXPECT_EQ(pages_->currentWidget(), query);
  PressKey(Qt::Key_F3);
  EXPECT_EQ(pages_->currentWidget(), orders);
}

// 外观自定义 from a query grid's pop-up: a column unticked in the dialog and
// confirmed leaves that grid.
TEST_F(DemoAgencyE2E, AColumnUntickedInTheLookDialogOfTheMenuLeavesTheGrid) {
  OpenGroupWindow();
  PickClient(2, "80002001");
  platform::ui::StringGrid& holds = Grid("AdvGridQueryHold");
  const int contract = holds.columnByName("ContractCode");
  ASSERT_TRUE(fxtest::waitUntil([&] { return Cell(holds, "ContractCode", 1) == "SR705"; }, 5000));
  const auto shown = [&] {
    return !holds.view()->isColumnHidden(contract) && holds.view()->columnWidth(contract) > 0;
  };
  ASSERT_TRUE(shown());
  RightClickCell(holds, 1, 0);
  auto* menu = Child<QMenu>("pmLinkEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return menu->isVisible(); }, 2000));
  bool unticked = false;
  fxtest::WhenModalOpens lookDialog([&](QWidget& w) {
    auto* columns = w.findChild<QListWidget*>();
    auto* ok = w.findChild<QPushButton*>("btnOK");
    if (columns == nullptr || ok == nullptr) {
      ADD_FAILURE() << "not the look dialog: " << w.metaObject()->className();
      w.close();
      return;
    }
    const auto found = columns->findItems(QString::fromUtf8("合约"), Qt::MatchExactly);
    if (!found.isEmpty() && found[0]->checkState() == Qt::Checked) {
      // Picked and ticked off with the space bar.
      const QRect at = columns->visualItemRect(found[0]);
      QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, at.center());
      QTest::keyClick(columns->viewport(), Qt::Key_Space);
      unticked = found[0]->checkState() == Qt::Unchecked;
    }
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_TRUE(fxtest::ClickMenuItem(*menu, menu->findChild<QAction*>("mniNGridStyle")));
  ASSERT_TRUE(lookDialog.Ran());
  ASSERT_TRUE(unticked);
  EXPECT_FALSE(shown());
}

// 清空委托数据, from the entry panel's pop-up menu or with Esc, on the two
// pages that show the entry: the typed contract, price and amount go and the
// contract box takes the focus for the next order.
TEST_F(DemoAgencyE2E, ClearingTheEntryEmptiesItsBoxesOnTheOrdersAndPreOrderPages) {
  OpenGroupWindow();
  auto* codeBox = Child<QComboBox>("cbbEntrustCode");
  auto* priceBox = Child<QLineEdit>("edtEntrustPrice");
  auto* amountBox = Child<QLineEdit>("edtEntrustAmount");
  struct Case {
    const char* page;
    bool byKey;
  };
  for (const Case& c : {Case{"tsEntrust", false}, Case{"tsPreEntrust", true}, Case{"tsEntrust", true}}) {
    SCOPED_TRACE(std::string(c.page) + (c.byKey ? " Esc" : " menu"));
    ClickTab(pages_, pages_->indexOf(Child<QWidget>(c.page)));
    ASSERT_EQ(pages_->currentWidget(), Child<QWidget>(c.page));
    QTest::mouseClick(codeBox->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(codeBox->lineEdit(), "SR705");
    QTest::mouseClick(priceBox, Qt::LeftButton);
    QTest::keyClicks(priceBox, "5650");
    QTest::mouseClick(amountBox, Qt::LeftButton);
    QTest::keyClicks(amountBox, "3");
    ASSERT_EQ(amountBox->text().toStdString(), "3");
    if (c.byKey)
      QTest::keyClick(amountBox, Qt::Key_Escape);
    else
      ASSERT_TRUE(ChooseFromEntryMenu("清空委托数据"));
    EXPECT_EQ(codeBox->currentText().toStdString(), "");
    EXPECT_EQ(priceBox->text().toStdString(), "");
    EXPECT_EQ(amountBox->text().toStdString(), "");
    // The window's focus (offscreen, the closed menu may leave no window active).
    const QWidget* focus = form_->focusWidget();
    EXPECT_TRUE(focus == codeBox || focus == codeBox->lineEdit())
        << (focus != nullptr ? focus->objectName().toStdString() : "none");
    fxtest::ActivateWindow(*form_);
  }
}

// The host's F5 while the group window shows refreshes the group window's
// page instead of the host's own: the agency orders on the orders page, the
// picked client's money and positions on the positions page.
class HostRefreshE2E : public DemoAgencyE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(HostRefreshE2E, TheHostsRefreshKeyRefreshesTheGroupWindowsPage) {
  const bool queryPage = GetParam();
  constexpr std::int32_t kQueryAgencyOrders = 634107;
  constexpr std::int32_t kQueryBatchDetails = 634108;
  const std::string client = "80002002";  // not the list's first row, which is picked on its own
  const auto askedFor = [&](std::int32_t fn, const std::string& account) {
    const auto requests = sim_->Requests(fn);
    return std::any_of(requests.begin(), requests.end(),
                       [&](const fxsim::SimRequest& r) { return r.ValueOr("fund_account") == account; });
  };
  OpenGroupWindow();
  // The queries on the way there reached the back end: the last one sent
  // (after the money, on the same link) is the one waited for.
  if (queryPage) {
    PickClient(2, client);
    ASSERT_TRUE(fxtest::waitUntil([&] { return askedFor(FN_QUERY_HOLD, client); }, 5000));
  } else {
    ASSERT_TRUE(fxtest::waitUntil([&] { return !sim_->Requests(kQueryAgencyOrders).empty(); }, 5000));
  }
  sim_->ClearRequests();
  PressKey(Qt::Key_F5);
  const auto refreshed = [&] {
    return queryPage ? askedFor(FN_QUERY_FUND, client) && askedFor(FN_QUERY_HOLD, client)
                     : !sim_->Requests(kQueryAgencyOrders).empty();
  };
  ASSERT_TRUE(fxtest::waitUntil(refreshed, 5000)) << ::testing::PrintToString(TradeRequests());
  // Nothing else was asked for: the host's own pages wait. (The details of
  // the orders page's picked batch follow each orders answer on their own.)
  std::set<std::int32_t> asked;
  for (const std::int32_t fn : TradeRequests())
    if (fn != kQueryBatchDetails) asked.insert(fn);
  const std::set<std::int32_t> expected = queryPage ? std::set<std::int32_t>{FN_QUERY_FUND, FN_QUERY_HOLD}
                                                    : std::set<std::int32_t>{kQueryAgencyOrders};
  EXPECT_EQ(asked, expected);
  EXPECT_FALSE(askedFor(FN_QUERY_FUND, kAccount));
  EXPECT_FALSE(askedFor(FN_QUERY_HOLD, kAccount));
}

INSTANTIATE_TEST_SUITE_P(OrdersOrQueryPage, HostRefreshE2E, ::testing::Bool());

// 批量确认 when the back end refuses one client's confirmation: that client's
// line tells the refusal and the batch goes on with the others.
class RefusedConfirmationE2E : public DemoAgencyE2E {
 protected:
  void SetUp() override {
    DemoAgencyE2E::SetUp();
    fxsim::Scenario s = fxtest::DemoScenario();
    s.FindAccount(kAccount)->billToConfirm = true;
    s.FindAccount("80002002")->billConfirmRefusal = "帐单已过确认期限";
    sim_ = std::make_unique<fxsim::FxSim>(s);
  }
};

TEST_F(RefusedConfirmationE2E, ABatchReportsTheRefusedClientAndConfirmsTheOthers) {
  OpenGroupWindow();
  ClickTab(pages_, pages_->indexOf(Child<QWidget>("tsQuery")));
  ClickTab(Child<QTabWidget>("pgcQuery"), 3);
  sim_->ClearRequests();
  QTest::mouseClick(Child<QPushButton>("btnBatchConfirm"), Qt::LeftButton);
  const std::vector<std::string> done{"80001234：确认成功！", "80002001：确认成功！",
                                      "80002002：确认失败！帐单已过确认期限", "80002003：确认成功！"};
  ASSERT_TRUE(fxtest::waitUntil([&] { return MemoLines() == done; }, 5000))
      << ::testing::PrintToString(MemoLines());
  std::set<std::string> asked;
  for (const auto& r : Confirms()) asked.insert(r.ValueOr("fund_account"));
  EXPECT_EQ(asked, (std::set<std::string>{"80001234", "80002001", "80002002", "80002003"}));
  // The agent's own bill counts as confirmed; the last answer was a success.
  EXPECT_EQ(form_->Operator().TabConfirmFlag, "0");
  EXPECT_TRUE(form_->StatusText().contains(QString::fromUtf8("『QRT帐单确认』返回成功！")))
      << form_->StatusText().toStdString();
}

}  // namespace
}  // namespace fxdesk
