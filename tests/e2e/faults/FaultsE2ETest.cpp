// Faults of the back end and the line in the middle of a trader's session,
// against the fxsim program: killed and started again, stopped for longer
// than the request time-out and continued, the trade line dropped while an
// order's answer is on its way. The trader types orders into the real main
// window; the links go through a relay that stands for the network; fxsim's
// book is read over its own protocol. Each test asserts what the trader sees
// and what fxsim booked: nothing lost, nothing sent twice.

#include <signal.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <optional>
#include <regex>

#include "dialogs/orders/uEntryWidgets.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uMainTimers.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/StringGrid.h"
#include "sim/SimPack.h"
#include "support/ChildProcess.h"
#include "support/Sanitizers.h"
#include "support/SecretScan.h"
#include "support/SourceTree.h"
#include "support/SteppedTickClock.h"
#include "support/TcpRelay.h"
#include "tests/sim/SimTestClient.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

using fxtest::SteppedTickClock;

struct BookedOrder {
  std::int32_t no = 0;
  std::string contract;
  std::int32_t amount = 0;
  bool operator==(const BookedOrder&) const = default;
};

class FaultsE2E : public MainWindowE2E {
 protected:
  // A lost link is tried again every reconnect interval, and a try may spend
  // its polls on a link that is not back yet: room for a few tries on a busy
  // machine.
  static constexpr int kReconnectWaitMs = 6 * TMainTimers::kReconnIntervalMs;

  void SetUp() override {
    MainWindowE2E::SetUp();
    platform::setTickClock(&clock_);
    if (fxtest::FxSimProgramPath().empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  }
  void TearDown() override {
    if (fxsim_) fxsim_->Signal(SIGCONT);  // the log-out of the tear-down must be answered
    MainWindowE2E::TearDown();
    platform::setTickClock(nullptr);
  }

  // The scenario with the account's password given masked (written one
  // character at a time, never held plain here).
  void WriteScenarioWithPassword(const std::vector<unsigned char>& masked) {
    const std::string demo = testing::readBytes(fxtest::SourceRoot() / "sim" / "demo-scenario.ini");
    const std::string key = "Password=123456";
    const std::size_t at = demo.find(key);
    ASSERT_NE(at, std::string::npos);
    const int fd = ::open((dir_ / "scenario.ini").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, demo.data(), at + 9), static_cast<ssize_t>(at + 9));
    for (unsigned char m : masked) {
      const char c = static_cast<char>(m ^ fxtest::SecretScan::kMask);
      ASSERT_EQ(::write(fd, &c, 1), 1);
    }
    const std::size_t rest = at + key.size();
    ASSERT_EQ(::write(fd, demo.data() + rest, demo.size() - rest), static_cast<ssize_t>(demo.size() - rest));
    ::close(fd);
  }

  // fxsim started (again) on ports of its own; the relays lead to them. The
  // log-in server sends the client to the relays.
  void StartFxsim() {
    const auto scenario = dir_ / "scenario.ini";
    if (!scenarioReady_) {
      scenarioReady_ = true;
      if (!std::filesystem::exists(scenario))
        std::filesystem::copy_file(fxtest::SourceRoot() / "sim" / "demo-scenario.ini", scenario);
      // Appended as bytes: the scenario may hold a password that this test
      // keeps out of its memory.
      const std::string trade = std::to_string(tradeRelay_.Port());
      const std::string push = std::to_string(pushRelay_.Port());
      std::ofstream(scenario, std::ios::binary | std::ios::app)
          << "\r\n[LoginServer]\r\nField0="
          << platform::utf8ToGbk("模拟交易站点;127.0.0.1;" + trade + ";;;;;;;;模拟主推站点;127.0.0.1;" +
                                 push + ";;link14;link15;link16;link17")
          << "\r\n";
    }
    fxsim_ = std::make_unique<fxtest::ChildProcess>(
        std::vector<std::string>{fxtest::FxSimProgramPath(), "--trade-port", "0", "--push-port", "0",
                                 "--login-port", "0", "--scenario", scenario.string()});
    ASSERT_TRUE(fxsim_->Running());
    const std::string line = fxsim_->ReadLine();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+) login_port=(\d+))")))
        << line;
    tradePort_ = static_cast<std::uint16_t>(std::stoi(m[1]));
    tradeRelay_.SetTarget(tradePort_);
    pushRelay_.SetTarget(static_cast<std::uint16_t>(std::stoi(m[2])));
    loginPort_ = static_cast<std::uint16_t>(std::stoi(m[3]));
  }
  // A stop takes effect when fxsim is next scheduled: wait until it has.
  void StopFxsim() {
    fxsim_->Signal(SIGSTOP);
    ASSERT_TRUE(fxtest::waitUntil([&] {
      std::ifstream in("/proc/" + std::to_string(fxsim_->Pid()) + "/stat");
      const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::size_t close = stat.rfind(')');
      return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
    }));
  }
  void KillFxsim() {
    fxsim_->Signal(SIGKILL);
    EXPECT_EQ(fxsim_->Wait(), 128 + SIGKILL);
  }

  void LogIn() {
    StartFxsim();
    platform::IniFile ini(dir_ / "Client.ini");
    WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginPort_)});
    form_ = std::make_unique<TfrmMain>(nullptr, dir_, TfrmMain::TWindowBuild::AfterLogInShown);
    ASSERT_TRUE(form_->InitMainForm());
    form_->show();
    if (typedPassword_.empty())
      ScriptLogIn();
    else
      TypeLogIn(typedPassword_);
    form_->FormShow();
    ASSERT_TRUE(form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }

  // The log-in dialog answered with a masked password, typed one character
  // at a time.
  void TypeLogIn(const std::vector<unsigned char>& masked) {
    modals_.answerWith([masked](QDialog& d) {
      auto& login = dynamic_cast<TfrmLogin&>(d);
      login.show();
      fxtest::TypeInto(login.edtFundAccount, kAccount);
      for (unsigned char m : masked)
        QTest::keyClick(login.PasswordEdit(), static_cast<char>(m ^ fxtest::SecretScan::kMask));
      fxtest::TypeInto(login.edtPicPass, login.VerifyCode());
      QTest::mouseClick(login.btnLogin, Qt::LeftButton);
      fxtest::waitUntil([&] { return login.result() != 0; }, 8000);
      const int result = login.result();
      login.hide();
      return result;
    });
  }

  // An order typed into the entry panel, not yet sent: contract (checked as
  // the fixture picks it), buy, open, hands, price (the tests' prices lie just
  // above the limit down, below the demo market: the orders stay working).
  void FillOrder(const char* contract, const char* hands, const char* price) {
    TEntryPanel& p = *form_->Entry();
    PickContract(contract);
    QTest::keyClick(p.cbbEntrustBS, '1');
    QTest::keyClick(p.cbbEntrustBS, Qt::Key_Return);
    QTest::keyClick(p.cbbEntrustKP, Qt::Key_Return);
    TypeInto(p.edtEntrustAmount, hands);
    TypeInto(p.edtEntrustPrice, price);
  }
  void ClickOrder() { QTest::mouseClick(form_->Entry()->btnEntrust, Qt::LeftButton); }

  // fxsim's book of the account's orders, asked on its own trade port by a
  // second client of the account, which logs in as a client does (the
  // database token, then a token session that joins the trader's); nullopt
  // when it could not be asked just now (a connection or an answer too slow
  // on a busy machine).
  std::optional<std::vector<BookedOrder>> ReadBook() {
    simtest::Client client;
    if (client.Connect(tradePort_, std::string(kAccount) + "_T_0A0B0C0D0E0F_9") != 0) return std::nullopt;
    const std::string section = "Account " + std::string(kAccount);
    const platform::IniFile scenario(dir_ / "scenario.ini");
    const auto session =
        simtest::OpenTokenSession(client, kAccount, scenario.readString(section, "Password"));
    if (!session) return std::nullopt;
    // The orders query as the catalogue lays it out, with the session's token.
    const TRequestLayout& layout = RequestLayout(TBuilderId::QueryEntrusts);
    const std::string& token = session->token;
    fxsim::SimTable q;
    std::vector<TBizValue> row;
    for (const auto& f : layout.Fields) {
      q.AddColumn({std::string(f.Name), f.Type, f.Width, f.Scale});
      std::string value = f.Fixed != nullptr ? f.Fixed : "";
      if (f.Name == "fund_account") value = kAccount;
      if (f.Name == "token") value = token;
      if (f.Type == kBizTypeString)
        row.emplace_back(value);
      else
        row.emplace_back(std::atoi(value.c_str()));
    }
    q.AddRow(std::move(row));
    const auto answer = client.Call(FN_QUERY_ENTRUSTS, q.Pack(layout.Format));
    if (!answer) return std::nullopt;
    std::vector<BookedOrder> out;
    if (answer->returnCode != 0 || answer->functionNo != FN_QUERY_ENTRUSTS) {
      ADD_FAILURE() << "book: " << answer->functionNo << " " << answer->returnCode << " "
                    << answer->errorInfo;
      return out;
    }
    auto rows = NewBizUnpacker(TBizFormat::Biz2);
    rows->OpenPacket(answer->body);
    // A table without orders is packed as one blank row: rows without an
    // order number are no orders.
    for (rows->First(); !rows->IsEOF(); rows->Next()) {
      const std::int32_t no = rows->FieldByName("entrust_no")->AsInteger();
      if (no == 0) continue;
      out.push_back({no, platform::trimBlanks(rows->FieldByName("contract_code")->AsText()),
                     rows->FieldByName("entrust_amount")->AsInteger()});
    }
    return out;
  }
  // The book as soon as it holds `count` orders (or as last read, when it
  // does not come to hold them).
  std::vector<BookedOrder> BookOf(std::size_t count) {
    std::vector<BookedOrder> book;
    fxtest::waitUntil(
        [&] {
          const auto read = ReadBook();
          if (read) book = *read;
          return read && read->size() == count;
        },
        10000);
    return book;
  }

  // The order numbers in the orders table, as the trader sees them.
  std::vector<std::string> OrderRows() const {
    auto* grid = form_->findChild<platform::ui::StringGrid*>(QStringLiteral("AdvGridEntrust"));
    std::vector<std::string> out;
    if (grid == nullptr) return out;
    const int col = grid->columnByName("EntrustNo");
    for (int row = 1; row < grid->rowCount(); ++row)
      if (!grid->cell(col, row).empty()) out.push_back(grid->cell(col, row));
    return out;
  }
  std::string Status() const { return form_->StatusText().toStdString(); }
  // The trade link's icon in the status bar: 0 up, 1 down.
  int TradeIcon() const { return form_->Shell().LinkIconState(TLinkSide::Trade); }
  std::string Hint() const { return form_->EntrustHintText().toStdString(); }
  // The order log (where every order hint goes) has the text.
  ::testing::AssertionResult LogSays(const std::string& text) {
    if (fxtest::waitUntil([&] { return OrderLog().find(text) != std::string::npos; }, 8000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "order log:\n" << OrderLog() << "status: " << Status();
  }
  static std::string Answered(std::int32_t no) { return "委托指令已发出！委托号：" + std::to_string(no); }
  // The order log's records, unscrambled.
  std::string OrderLog() const {
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / kAccount / "Log")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("MyEntrust", 0) != 0) continue;
      for (const std::string& record : platform::splitLines(testing::readBytes(entry.path())))
        out += platform::gbkToUtf8(TToolKit::UnscrambleGbk(record)) + "\n";
    }
    return out;
  }
  static std::string No(std::int32_t n) { return std::to_string(n); }

  // fxsim's book holds one order, of these hands (none sent twice), and the
  // trader sees it: its answer in the order log, its row alone in the table.
  void ExpectOneOrderBookedAndShown(std::int32_t hands) {
    const std::vector<BookedOrder> booked = BookOf(1);
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].amount, hands) << booked[0].no << " " << booked[0].contract;
    EXPECT_TRUE(LogSays(Answered(booked[0].no)));
    EXPECT_TRUE(fxtest::waitUntil([&] { return OrderRows() == std::vector<std::string>{No(booked[0].no)}; }));
  }

  SteppedTickClock clock_;
  fxtest::TcpRelay tradeRelay_;
  fxtest::TcpRelay pushRelay_;
  std::unique_ptr<fxtest::ChildProcess> fxsim_;
  std::uint16_t tradePort_ = 0;
  std::uint16_t loginPort_ = 0;
  bool scenarioReady_ = false;
  std::vector<unsigned char> typedPassword_;  // masked; empty: the demo password
};

TEST_F(FaultsE2E, AKilledBrokerRefusesOrdersAtOnceAndItsBookShowsWhenItIsBack) {
  LogIn();
  FillOrder("SR701", "1", "5340");
  ClickOrder();
  ExpectOneOrderBookedAndShown(1);

  // An order sent while the link is down goes nowhere and says so at once:
  // no waiting for an answer, nothing in the order log but the refusal.
  FillOrder("SR701", "3", "5341");
  KillFxsim();
  ASSERT_TRUE(fxtest::waitUntil([&] { return TradeIcon() == 1; }));
  ClickOrder();
  EXPECT_EQ(Status(), kEntrustNotSentText);
  EXPECT_EQ(Hint(), kEntrustNotSentText);
  // What the trader typed stays, to be sent again once the link is back.
  EXPECT_EQ(form_->Entry()->edtEntrustPrice->text(), QStringLiteral("5341"));
  EXPECT_EQ(form_->Entry()->edtEntrustAmount->text(), QStringLiteral("3"));
  ASSERT_TRUE(LogSays(std::string(kEntrustNotSentText)));
  EXPECT_NE(OrderLog().find("数量：1"), std::string::npos) << OrderLog();
  EXPECT_EQ(OrderLog().find("数量：3"), std::string::npos) << OrderLog();

  // Back again (a new process with an empty book): the link returns at the
  // reconnect timer's next try and the tables show the book as it is now,
  // without the old process's order.
  StartFxsim();
  ASSERT_TRUE(fxtest::waitUntil([&] { return TradeIcon() == 0; }, kReconnectWaitMs)) << Status();
  EXPECT_TRUE(fxtest::waitUntil([&] { return OrderRows().empty(); })) << OrderRows().size();
  FillOrder("SR701", "2", "5342");
  ClickOrder();
  ExpectOneOrderBookedAndShown(2);  // the refused order was never sent, then or later
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(FaultsE2E, ABrokerStoppedPastTheTimeOutLeavesTheOrderUnknownUntilItsAnswerComes) {
  LogIn();
  FillOrder("SR701", "4", "5340");
  StopFxsim();
  ClickOrder();
  EXPECT_EQ(Status(), "正在等待『委托确认』应答...");
  clock_.Advance(TMainTimers::kRequestTimeoutMs);
  // The order hint and the order log say it (the status line says it too,
  // until an answer sent before the stop overwrites it).
  const std::string timedOut = RequestTimeoutText(FN_SEND_ENTRUST);
  EXPECT_EQ(timedOut, "『委托确认』请求等待应答超时！委托结果未知，将显示在委托表中。");
  ASSERT_TRUE(fxtest::waitUntil([&] { return Hint() == timedOut; })) << Hint();
  EXPECT_TRUE(LogSays(timedOut));

  // The late answer still counts: the order shows with its number, once.
  fxsim_->Signal(SIGCONT);
  ExpectOneOrderBookedAndShown(4);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(FaultsE2E, ALineDroppedWithAnOrderInFlightShowsTheBookedOrderAtOnceAfterTheReconnect) {
  LogIn();
  FillOrder("SR701", "5", "5340");
  // fxsim books the order, but its answer never crosses the line.
  tradeRelay_.HoldReplies(true);
  ClickOrder();
  const std::vector<BookedOrder> booked = BookOf(1);
  ASSERT_EQ(booked.size(), 1u);
  const BookedOrder order = booked[0];
  tradeRelay_.CutAll();
  tradeRelay_.HoldReplies(false);
  // The trader is told that the order's fate is unknown, and sees it in the
  // orders table once the link is back (the reconnect timer's next try),
  // long before any periodic refresh.
  ASSERT_TRUE(LogSays(std::string(kEntrustFateUnknownText)));
  ASSERT_TRUE(fxtest::waitUntil([&] { return OrderRows() == std::vector<std::string>{No(order.no)}; },
                                kReconnectWaitMs))
      << "booked " << order.no << ", shown " << (OrderRows().empty() ? "none" : OrderRows()[0])
      << "; order log:\n"
      << OrderLog();
  EXPECT_EQ(order.amount, 5);
  EXPECT_EQ(BookOf(1), std::vector<BookedOrder>{order});  // nothing sent twice
  EXPECT_EQ(boxes_.count(), 0u);
}

// The trade password is kept scrambled; each plain copy made to pack a
// request or read the log-in dialog is wiped after use, so that none is
// left in memory once the trader has logged out.
TEST_F(FaultsE2E, NoPlainCopyOfThePasswordOutlivesTheLogOut) {
  // The scan reads every writable mapping of the process; under
  // AddressSanitizer or ThreadSanitizer those include its shadow memory,
  // terabytes of address space, and the scan outlasts any time limit. The
  // plain build runs it.
  if (!fxtest::kMemoryMeasured) GTEST_SKIP() << "memory scan not run under a sanitizer";
  const std::vector<unsigned char> masked = fxtest::SecretScan::MaskedTestPassword();
  const fxtest::SecretScan scan(masked);
  WriteScenarioWithPassword(masked);
  ASSERT_EQ(scan.Count(), 0);
  typedPassword_ = masked;
  LogIn();
  FillOrder("SR701", "1", "5340");
  ClickOrder();
  ASSERT_TRUE(fxtest::waitUntil([&] { return OrderRows().size() == 1; }));
  form_.reset();  // the trader closes the window: the log-out goes out
  EXPECT_EQ(scan.Count(), 0);
}

}  // namespace
}  // namespace fxdesk
