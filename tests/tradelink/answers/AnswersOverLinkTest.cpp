// The account, information, bank and booking answers over a real trade link
// to the simulated broker on loopback: the link object sends the requests,
// the answers come back through the answer thread (or the synchronous path)
// to the answer dispatcher, and the recording fake of the main window's
// services shows what reached the window. The fake stands in for the
// window's state (the identity text being set, the user folder).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/cfmmc/CfmmcEncrypt.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/answers/Orders.h"
#include "sim/ledger/Statement.h"
#include "support/SimClient.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/threads/uTradeAnswerThread.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

using namespace std::chrono_literals;
using Posted = testing::FakeMainWindowServices::PostedTo;

// The log-in in SetUp uses this window, account and password. The account has to be one that the
// simulator's built-in scenario knows, since ManyContracts adds contracts only.
constexpr platform::WindowHandle kDialog = 0x4411;
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr char kFundPassword[] = "654321";

// The main window of the test: asking for the next bill frame sends the
// request, as the window does.
class MainWindow : public testing::FakeMainWindowServices {
 public:
  // Both hooks are empty until a test sets them. A test that reads page by page uses them to send
  // the next request.
  std::function<void(std::string_view)> queryBill;
  std::function<void(std::string_view)> queryBailInfo;
  void QueryBill(std::string_view key) override {
    // The base class records the call first, so the tests can count the keys whether or not a hook
    // is set.
    FakeMainWindowServices::QueryBill(key);
    if (queryBill) queryBill(key);
  }
  void QueryBailInfo(std::string_view position) override {
    FakeMainWindowServices::QueryBailInfo(position);
    if (queryBailInfo) queryBailInfo(position);
  }
};

// The default market and kExtraContracts more contracts, so that the
// contract margins take three pages.
constexpr int kExtraContracts = 450;
// Adds zz1000 to zz1449 to the eight contracts of the built-in market: 458 in all, or pages of
// 200, 200 and 58.
fxsim::Scenario ManyContracts() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  for (int i = 0; i < kExtraContracts; ++i) {
    // Built in place and by append: for a copy into the list and for
    // "literal" + std::string GCC 12 at -O3 reports false -Wmaybe-uninitialized
    // and -Wrestrict warnings.
    fxsim::SimContract& c = s.contracts.emplace_back();
    c.code = std::string("zz").append(std::to_string(1000 + i));
    c.exchange = "F2";
    c.name = std::string("测试").append(std::to_string(i));
    c.priceStep = 1;
    c.multiplier = 10;
    c.preSettlement = 1000;
  }
  // Checked after the last contract is in, so that the whole market is covered.
  s.Validate();
  return s;
}

// Starts a broker and logs in for each test. A request goes out through trade_, its answer comes
// back by way of answerQueue_ to recvData_, and that reports to main_, where the test looks. Work
// posted to the main thread runs only while the test pumps mainThread_, so a test has to wait
// through Wait or WaitStatus.
class AnswersOverLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, so the dispatcher is in place before the broker and the link start.
    platform::setDispatcher(&mainThread_);
    sim_ = std::make_unique<fxsim::FxSim>(ManyContracts());
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
    main_.tradeAnswerQueue = &answerQueue_;
    InstallSessionAnswers(recvData_, sessionAnswers_);
    trade_.SetAnswerDispatcher(&recvData_);
    // Read through a callback and not copied once, because the log-in answer fills the check field
    // only later in this method.
    trade_.SetPackContextSource([this] {
      TPackContext c;
      c.ReuseToken = "1";
      c.CheckField = main_.FormState().FCheckField;
      return c;
    });
    // Both values must be in the operator record before OpenTradeLink, which is handed that
    // record.
    main_.op.ReuseToken = "1";
    main_.op.FundAccount = kAccount;  // the trade link logs in under the account
    ASSERT_TRUE(fxtest::OpenTradeLink(trade_, main_.op, sim_->TradePort(), mainThread_));

    TSessionRecord& s = main_.session;
    fxtest::PrepareLogIn(s, kDialog, kAccount, kPassword);
    // The log-in answer arrives on its own time, so the main thread is pumped until the form state
    // shows it. The token session is opened only after that.
    trade_.VerifyClient(s);
    ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.FormState().FLoggedIn; }));
    // The result is read from the record as soon as the call returns, with no pumping between. The
    // token it leaves in the session goes into later requests.
    trade_.OpenTokenSession(&s);
    // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
    ASSERT_EQ(+s.ReturnCode, 0) << SessionErrorText(s);

    // The test name and the process number keep runs at the same time out of each other's folder.
    // What an earlier run left under the same name is removed before the folder is made.
    dir_ =
        std::filesystem::temp_directory_path() /
        ("fx_answers_link_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // Goes from the link back to the dispatcher: callbacks are detached and the answer queue is
  // stopped before the broker goes away. The dispatcher is withdrawn only when these sources of
  // work have stopped.
  void TearDown() override {
    trade_.DetachCallbacks();
    answerQueue_.Stop();
    sim_->Stop();
    platform::setDispatcher(nullptr);
    std::filesystem::remove_all(dir_);
  }

  // Runs posted work on the test's thread while it waits, for five seconds at most. A plain sleep
  // would leave that work undone and the condition unmet.
  bool Wait(const std::function<bool()>& pred) { return mainThread_.pumpUntil(pred, 5s); }
  // Searches all status lines, old ones too. A text already said earlier in the test ends the wait
  // at once, so repeat a request only after clearing the lines or wait for a different text.
  bool WaitStatus(std::string_view text) {
    const bool ok = Wait([&] {
      for (const auto& l : main_.statusLines)
        if (l.text == text) return true;
      return false;
    });
    if (!ok) {
      // On a timeout the lines that did arrive are reported, so that a refusal with another text
      // can be told from no answer at all.
      for (const auto& l : main_.statusLines) ADD_FAILURE() << "status: " << l.text;
      for (const auto& l : main_.logs) ADD_FAILURE() << "log: " << l.text;
    }
    return ok;
  }
  // The common start of a request: account, password, token and station. The remaining fields are
  // zero, and a test sets the dates, exchange or frame it needs.
  TRequestHeader Header() {
    TRequestHeader h{};
    platform::writeFixed(h.fund_account, kAccount);
    // The password is encrypted first and the result is then scrambled into the record; the other
    // record builders do the same.
    SetScrambledPassword(h, EncryptText(kPassword));
    SetScrambledToken(h, SessionToken(main_.session));
    platform::writeFixed(h.op_station, fxtest::kSimStation);
    return h;
  }
  TBankReqParam Bank(std::int32_t functionId, std::string fundPassword, std::string amount) {
    TBankReqParam p;
    platform::writeFixed(p.fund_account, kAccount);
    SetScrambledPassword(p, EncryptText(kPassword));
    platform::writeFixed(p.op_station, fxtest::kSimStation);
    p.bank_no = "01";
    // The direction follows from the function number: "4" asks for the balance, "1" is used for
    // the transfer.
    p.transfer_direction = functionId == FN_QUERY_BANK_BALANCE ? "4" : "1";
    p.fund_password = std::move(fundPassword);
    p.bank_password = "111111";
    p.occur_balance = std::move(amount);
    p.function_id = functionId;
    p.branch_no = "1";
    return p;
  }
  // A booking with fixed dates, so bank and amount decide how it is answered. The serial number
  // stays 0 except when a booking is to be cancelled.
  TPreServiceRecord Booking(std::string bank, std::string amount, std::int32_t serial = 0) {
    TPreServiceRecord r{};
    platform::writeFixed(r.fund_account, kAccount);
    SetScrambledPassword(r, EncryptText(kPassword));
    platform::writeFixed(r.fund_password, kFundPassword);
    platform::writeFixed(r.op_station, fxtest::kSimStation);
    platform::writeFixed(r.branch_no, "1");
    platform::writeFixed(r.bank_no, bank);
    platform::writeFixed(r.occur_balance, amount);
    platform::writeFixed(r.draw_type, "1");
    platform::writeFixed(r.begin_date, "20261201");
    platform::writeFixed(r.end_date, "20261231");
    platform::writeFixed(r.occur_date, "20261214");
    platform::writeFixed(r.valid_date, "20261231");
    r.serial_no = serial;
    return r;
  }
  // Returns copies in the order of posting. A result does not grow with later posts, so the
  // waiting conditions call this again each time.
  std::vector<Posted> PostsTo(platform::WindowHandle w, std::uint32_t msg) const {
    std::vector<Posted> out;
    for (const auto& p : main_.postedTo)
      if (p.window == w && p.msg == msg) out.push_back(p);
    return out;
  }

  // Members are destroyed in reverse order, so trade_ goes before the answer queue, the dispatcher
  // of answers and the window it was given pointers to. Keep it declared after them.
  platform::PlainDispatcher mainThread_;
  std::unique_ptr<fxsim::FxSim> sim_;
  MainWindow main_;
  TProcessRecvData recvData_{main_};
  TSessionAnswers sessionAnswers_{main_};
  TTradeAnswerThreadProc answerQueue_{
      [this](std::int32_t f, std::int32_t r, TBizUnpacker& u, const std::string& stamp) {
        recvData_.DispatchAnswer(f, r, u, stamp);
      }};
  TFuturesR4Comm trade_{&main_};
  std::filesystem::path dir_;
};

TEST_F(AnswersOverLink, TradingCodesOneMainCodePerExchange) {
  trade_.QueryTradeAccounts(main_.session);
  ASSERT_TRUE(Wait([&] { return !PostsTo(main_.waitWindow, WM_STEP_PROGRESS).empty(); }));
  EXPECT_EQ(PostsTo(main_.waitWindow, WM_STEP_PROGRESS).back().wParam, 1);
  std::vector<std::string> codes;
  // F4 gives two codes and the other exchanges one each, because F4 rows are kept even without the
  // main flag.
  for (const auto& r : main_.lists.FTradingCodeList)
    codes.push_back(platform::readFixed(r->futu_exch_type) + ":" + platform::readFixed(r->futures_account));
  EXPECT_EQ(codes, (std::vector<std::string>{"F1:TCF1001234", "F2:TCF2001234", "F3:TCF3001234",
                                             "F4:TCF4001234", "F4:TBF4001234"}));

  // An account the broker does not know: the step is reported failed.
  TSessionRecord stranger = main_.session;
  // Only the copy gets the unknown account; the logged-in session stays usable.
  SetSessionFundAccount(stranger, "80009999");
  // Without this the success posted above would satisfy the next wait before the refusal arrives.
  main_.postedTo.clear();
  trade_.QueryTradeAccounts(stranger);
  ASSERT_TRUE(Wait([&] { return !PostsTo(main_.waitWindow, WM_STEP_PROGRESS).empty(); }));
  EXPECT_EQ(PostsTo(main_.waitWindow, WM_STEP_PROGRESS).back().wParam, -1);
  EXPECT_EQ(main_.lists.FTradingCodeList.size(), 5u);
}

TEST_F(AnswersOverLink, SettlementBillIsTheStatementOfAScriptedDayInFrames) {
  // The day: a deposit and an order of 3 lots filled in two parts.
  {
    // The broker runs alongside the test, so its books are touched only under its lock. The block
    // ends the lock before the simulator is handed to the order calls.
    std::lock_guard lock(sim_->StateMutex());
    ASSERT_FALSE(sim_->Books().Transfer(kAccount, 50000, 93000, "银行转期货", sim_->Prices()));
  }
  const std::int32_t no = fxsim::PlaceSimOrder(*sim_, {kAccount, "cu2601", "1", "1", "0", "", 87000, 3, 0}, 0,
                                               fxsim::kSimChannelDesk);
  ASSERT_NE(no, 0);
  // Two lots and then one make up the order of three, so the statement has two fills to list.
  fxsim::FillSimOrder(*sim_, no, 2);
  fxsim::FillSimOrder(*sim_, no, 1);
  std::string statement;
  {
    // The expected text is made by the broker's own statement function after the fills, with the
    // line end that the bill window shows. No copy of the statement has to be kept in the test.
    std::lock_guard lock(sim_->StateMutex());
    for (const auto& line :
         fxsim::SettlementStatement(sim_->Books(), {kAccount, "20261214", "20261214", false}, sim_->Prices()))
      statement += line + "\r\n";
  }

  TRequestHeader h = Header();
  h.begin_date = 20261214;
  h.end_date = 20261214;
  // The key is the number of the frame just received, so key "1" leads to a request for frame 2.
  // The key "e" means that the bill is complete.
  main_.queryBill = [&](std::string_view key) {
    if (key == "e") return;
    TRequestHeader next = h;
    next.vc_frame = std::stoi(std::string(key)) + 1;
    // Posted and not called at once, because the hook runs while the answer is still being
    // handled. The request is captured by value, since the hook has returned by the time it is
    // sent.
    mainThread_.post([this, next] { trade_.QuerySettlementBill(next); });
  };
  trade_.QuerySettlementBill(h);
  ASSERT_TRUE(WaitStatus("『查帐单』返回成功！"));
  // The statement came in more than one frame, and whole.
  EXPECT_GE(main_.CallCount("QueryBill:"), 2u);
  EXPECT_EQ(main_.calls.back(), "QueryBill:e");
  // Equality shows that the frames were joined in order with none lost or repeated.
  EXPECT_EQ(main_.billText, statement);
  for (const char* part :
       {"交易结算单(盯市)", "出入金明细", "50,000.00", "成交记录", "持仓明细", "手续费汇总"})
    EXPECT_NE(main_.billText.find(part), std::string::npos) << part;

  // A day without a statement is refused with the broker's reason.
  h.begin_date = h.end_date = 20261211;
  trade_.QuerySettlementBill(h);
  ASSERT_TRUE(WaitStatus("『查询帐单』失败：所查日期没有结算单"));
  // Back to the day that has a statement, so that the next refusal can only be about the frame
  // number.
  h.begin_date = h.end_date = 20261214;

  // A frame the broker does not have: the failure goes to the window, which
  // drops what was collected (and moves the log-in steps on when they wait
  // for the bill).
  h.vc_frame = 99;
  trade_.QuerySettlementBill(h);
  ASSERT_TRUE(WaitStatus("『查询帐单』失败：帐单帧号无效"));
  EXPECT_EQ(main_.calls.back(), "BillQueryFailed:帐单帧号无效");
}

TEST_F(AnswersOverLink, TransferWithTheFundPasswordThenTheTransferList) {
  trade_.QueryTransferAccounts(main_.session);
  // The call for the fund comes with the account answer, so waiting for it tells that the accounts
  // have been handled.
  ASSERT_TRUE(Wait([&] { return main_.CallCount("BankQueryFund") == 1; }));
  EXPECT_EQ(main_.CallCount("AddTransferAccount:01|6222000011112222|工商银行|"), 1u);

  trade_.RequestTransfer(Bank(FN_REQUEST_TRANSFER, "000000", "100.00"));
  ASSERT_TRUE(WaitStatus("『转帐操作』失败：资金密码错误"));
  // A refused transfer moved no money, so it must ask for neither the list nor a later refresh.
  EXPECT_EQ(main_.CallCount("QueryBankTransfers"), 0u);
  EXPECT_EQ(main_.delayedRefreshes, 0);

  // Done, the transfer brings the list and, as the money moved, the fund.
  trade_.RequestTransfer(Bank(FN_REQUEST_TRANSFER, kFundPassword, "100.00"));
  ASSERT_TRUE(WaitStatus("『转帐操作』返回成功！"));
  EXPECT_EQ(main_.CallCount("QueryBankTransfers"), 1u);
  EXPECT_EQ(main_.delayedRefreshes, 1);

  trade_.QueryTransferRequests(main_.session);
  ASSERT_TRUE(WaitStatus("『查转帐请求』返回成功！"));
  ASSERT_FALSE(main_.grids.fills.empty());
  EXPECT_EQ(main_.grids.fills.back().grid, TTradeGrid::AdvGridBankReq);
  // One row: the request with the wrong fund password left none behind.
  EXPECT_EQ(main_.grids.fills.back().rows, 1);

  trade_.QueryBankBalance(Bank(FN_QUERY_BANK_BALANCE, kFundPassword, "0.00"));
  ASSERT_TRUE(WaitStatus("『查银行余额』返回成功！"));
}

// Each request waits for its result before the next is sent, which fixes the order of the three
// results compared below.
TEST_F(AnswersOverLink, BookingsReportToTheBookingWindow) {
  main_.preService = std::make_unique<testing::FakePreServiceWindow>();
  // The results go to the booking window's own handle, so that window has to exist before the
  // first request.
  const platform::WindowHandle w = main_.preService->handle;
  trade_.RegisterAppointment(Booking("01", "5000"));
  ASSERT_TRUE(Wait([&] { return PostsTo(w, WM_PRESERVICE_RESULT).size() == 1; }));
  trade_.RegisterAppointment(Booking("77", "5000"));
  ASSERT_TRUE(Wait([&] { return PostsTo(w, WM_PRESERVICE_RESULT).size() == 2; }));
  trade_.CancelAppointment(Booking("01", "5000", 424242));
  ASSERT_TRUE(Wait([&] { return PostsTo(w, WM_PRESERVICE_RESULT).size() == 3; }));
  std::vector<platform::LParam> results;
  for (const auto& p : PostsTo(w, WM_PRESERVICE_RESULT)) {
    EXPECT_EQ(p.wParam, kFixedTagValue);
    results.push_back(p.lParam);
  }
  // In sending order: 1 for the booking at bank 01, 2 for the one at bank 77 and 6 for cancelling
  // a serial number that the broker does not have.
  EXPECT_EQ(results, (std::vector<platform::LParam>{1, 2, 6}));
  EXPECT_EQ(main_.StatusText(), "『预约作废』失败：预约流水不存在");

  trade_.QueryAppointments(Booking("01", "0"));
  ASSERT_TRUE(Wait([&] { return !main_.grids.fills.empty(); }));
  EXPECT_EQ(main_.grids.fills.back().grid, TTradeGrid::AdvGridPreService);
}

TEST_F(AnswersOverLink, IdentityTextSetAndReadBack) {
  TIdentityInfoRecord r{};
  platform::writeFixed(r.fund_account, kAccount);
  SetScrambledPassword(r, EncryptText(kPassword));
  platform::writeFixed(r.op_station, fxtest::kSimStation);
  platform::writeFixed(r.remark, "我的暗号");
  // The record takes the text to the broker; this copy is what the window adopts when the answer
  // says success. Both must hold the same text.
  main_.FormState().FNewIdentityInfo = "我的暗号";
  trade_.SetIdentityInfo(r);
  ASSERT_TRUE(WaitStatus("『设置预留验证信息』成功"));
  // Emptied so that the wait below can be met only by what the broker sends back.
  main_.op.IdentityInfo.clear();
  trade_.QueryIdentityInfo(main_.session);
  ASSERT_TRUE(Wait([&] { return main_.op.IdentityInfo == "我的暗号"; }));

  // The same record with a wrong password: the broker checks the trading password before it takes
  // a new text.
  SetScrambledPassword(r, EncryptText("badpass"));
  trade_.SetIdentityInfo(r);
  ASSERT_TRUE(WaitStatus("『设置预留验证信息』失败：交易密码错误"));
}

TEST_F(AnswersOverLink, CombinationCodesFileOfTheExchange) {
  // The file is written under the user folder, so this must be set before the request.
  main_.FormState().FUserDir = dir_;
  TRequestHeader h = Header();
  platform::writeFixed(h.futu_exch_type, "F3");
  trade_.QueryCombinationCodes(h);
  // The file is read right after this call is seen, so it has to be complete by then.
  ASSERT_TRUE(Wait([&] { return main_.CallCount("QueryArbitCodes:-1") == 1; }));
  // Opened as binary so that the carriage return is compared as written. The file name is the
  // exchange followed by AC.dat.
  std::ifstream in(dir_ / "F3AC.dat", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "SP cu2601&cu2602\r\n");
}

TEST_F(AnswersOverLink, MarginCentreKeyDerivesAPasswordWithTheLibrary) {
  // The library object is given the folder, so the file is copied there before the object is made.
  std::filesystem::copy_file(platform::cfmmc::builtLibraryPath(), dir_ / platform::cfmmc::kLibraryFileName);
  platform::cfmmc::CfmmcLibrary library(dir_);
  recvData_.SetCfmmcLibrary(&library);
  trade_.GetCfmmcKey(main_.session);
  ASSERT_TRUE(Wait([&] { return !main_.op.CfmmcPassword.empty(); }));
  EXPECT_EQ(main_.op.CfmmcCompanyId, "0180");
  EXPECT_EQ(main_.op.CfmmcKeyId, "1000");
  // The derived password is kept encrypted; its length of 20 is checked on the decrypted text.
  EXPECT_EQ(DecryptText(main_.op.CfmmcPassword).size(), 20u);
  EXPECT_EQ(PostsTo(main_.waitWindow, WM_STEP_PROGRESS).back().wParam, 1);
}

TEST_F(AnswersOverLink, ExchangeClocksAreCloseToTheLocalClock) {
  trade_.GetExchangeTime(main_.session);
  ASSERT_TRUE(Wait([&] { return !PostsTo(main_.waitWindow, WM_STEP_PROGRESS).empty(); }));
  // One day in milliseconds: 24 * 3600 * 1000.
  constexpr std::int32_t kDay = 86400000;
  for (auto offset : main_.FormState().FExchTimeDiff) {
    const std::int32_t a = std::abs(offset);
    // With the broker at 00:00:01 and the local clock at 23:59:59 the offset is -86398000. Its
    // distance from a full day is 2000, which is within the five seconds allowed.
    EXPECT_LT(std::min(a, kDay - a), 5000) << offset;  // a run across midnight is a day off
  }
}

TEST_F(AnswersOverLink, ContractCheckFillsTheEntryPanelOrReportsTheFailure) {
  TEntrustRecord r{};
  platform::writeFixed(r.fund_account, kAccount);
  platform::writeFixed(r.contract_code, "cu2601");
  platform::writeFixed(r.futu_exch_type, "F3");
  SetEntrustToken(r, SessionToken(main_.session));
  // Typed in capitals on purpose: the answer has to put the broker's own spelling in its place.
  main_.entryPanel.codeText = "CU2601";
  trade_.CheckContract(r);
  ASSERT_TRUE(WaitStatus("『检查合约代码』返回成功"));
  EXPECT_EQ(main_.entryPanel.codeText, "cu2601");
  EXPECT_EQ(main_.entryPanel.codeHint, "F3");
  EXPECT_EQ(main_.entryPanel.priceStepTag, 10000);
  // An empty price box takes fxsim's last price of the contract.
  const auto quote = sim_->Quotes().Quote("cu2601");
  // The quote is read through the pointer-like result on the next line, so a missing one must end
  // the test here.
  ASSERT_TRUE(quote);
  // Both sides go through the same number formatting, so the test does not depend on a fixed
  // price.
  EXPECT_EQ(main_.entryPanel.priceText, answers::FloatText(quote->CurrentPrice));

  // The added contracts end at zz1449, so this code is unknown although its letters are not.
  platform::writeFixed(r.contract_code, "zz9999");
  trade_.CheckContract(r);
  ASSERT_TRUE(WaitStatus("『检查合约代码』失败：合约代码不存在"));
}

TEST_F(AnswersOverLink, BillConfirmationSucceedsOnlyWithTheRightPassword) {
  TBillConfirmRecord r{};
  platform::writeFixed(r.fund_account, kAccount);
  SetScrambledPassword(r, EncryptText("badpass"));
  SetScrambledToken(r, SessionToken(main_.session));
  // "1" stands for a bill still to be confirmed. It must survive the refusal and turn to "0" only
  // with the accepted request.
  main_.op.TabConfirmFlag = "1";
  trade_.ConfirmBill(r);
  ASSERT_TRUE(WaitStatus("『QRT帐单确认』失败：交易密码错误"));
  EXPECT_EQ(main_.op.TabConfirmFlag, "1");
  SetScrambledPassword(r, EncryptText(kPassword));
  trade_.ConfirmBill(r);
  ASSERT_TRUE(WaitStatus("『QRT帐单确认』成功！"));
  EXPECT_EQ(main_.op.TabConfirmFlag, "0");
}

TEST_F(AnswersOverLink, SystemMessageAndLastBillDate) {
  // The wait below ends at the first text that is not empty, so any text from before has to go.
  main_.op.SysMessage.clear();
  trade_.QuerySystemMessages(Header());
  ASSERT_TRUE(Wait([&] { return !main_.op.SysMessage.empty(); }));
  EXPECT_EQ(main_.op.SysMessage, "欢迎使用模拟交易系统");
  // The date is kept as received, while the picker shows the same day written with dashes.
  EXPECT_EQ(main_.op.LastDate, "20261214");
  EXPECT_EQ(main_.billDayDate, "2026-12-14");
}

TEST_F(AnswersOverLink, FundPasswordCheckAndPasswordChange) {
  TFundPasswordRecord f{};
  platform::writeFixed(f.fund_account, kAccount);
  platform::writeFixed(f.op_station, fxtest::kSimStation);
  platform::writeFixed(f.fund_password, "000000");
  trade_.CheckFundPassword(f);
  ASSERT_TRUE(WaitStatus("『资金密码校验』失败：资金密码错误"));
  platform::writeFixed(f.fund_password, kFundPassword);
  trade_.CheckFundPassword(f);
  // The accepted check is recognised by the refresh it sets off, as no status text is awaited for
  // it.
  ASSERT_TRUE(Wait([&] { return main_.CallCount("btnRefreshClick") == 1; }));
  EXPECT_EQ(main_.CallCount("ShowFundPassCheck:0"), 1u);

  TChangePasswordRecord c{};
  platform::writeFixed(c.fund_account, kAccount);
  // The old password is wrong first and right the second time, with the same new password, so only
  // the old one decides the result.
  SetScrambledPassword(c, EncryptText("wrong1"));
  platform::writeFixed(c.new_password, "abc12345");
  platform::writeFixed(c.op_station, fxtest::kSimStation);
  trade_.ChangeFundPassword(c);
  ASSERT_TRUE(Wait([&] { return main_.CallCount("ShowChangePassResult:0|原密码错误") == 1; }));
  SetScrambledPassword(c, EncryptText(kPassword));
  trade_.ChangeFundPassword(c);
  ASSERT_TRUE(Wait([&] { return main_.CallCount("ShowChangePassResult:1|") == 1; }));
}

TEST_F(AnswersOverLink, JournalHistoryAndFuturesBankAccountsFillTheirGrids) {
  main_.historyShowing = true;
  // The futures bank accounts are collected by the booking window, so it has to exist before they
  // are asked for.
  main_.preService = std::make_unique<testing::FakePreServiceWindow>();
  // Gives the day a money movement before its journal is queried.
  trade_.RequestTransfer(Bank(FN_REQUEST_TRANSFER, kFundPassword, "250.50"));
  ASSERT_TRUE(WaitStatus("『转帐操作』返回成功！"));
  trade_.QueryCurrents(Header());
  ASSERT_TRUE(WaitStatus("『查流水』成功！"));
  TRequestHeader h = Header();
  h.begin_date = 20261201;
  h.end_date = 20261214;
  // Three requests go out without a wait between them, so the wait below counts the grids filled
  // and the bank accounts together.
  trade_.QueryHistoryEntrusts(h);
  trade_.QueryHistoryBusiness(h);
  trade_.QueryFuturesBankAccounts(main_.session);
  ASSERT_TRUE(Wait([&] { return main_.grids.fills.size() == 3 && main_.preService->banks.size() == 2; }));
  std::vector<TTradeGrid> grids;
  for (const auto& f : main_.grids.fills) grids.push_back(f.grid);
  // The exact list also shows that the history answers were handled in the order of their
  // requests.
  EXPECT_EQ(grids,
            (std::vector<TTradeGrid>{TTradeGrid::AdvGridQueryCurrent, TTradeGrid::AdvGridQueryHisEntrust,
                                     TTradeGrid::AdvGridQueryHisBusin}));
  EXPECT_EQ(main_.CallCount("AddFuturesBankAccount:02|6227000033334444|建设银行|"), 1u);

  // A history range that ends before it begins is refused.
  h.begin_date = 20261214;
  // Begins on the 14th and ends on the 1st. The broker refuses such a range, and the refusal has
  // its own text to wait for.
  h.end_date = 20261201;
  trade_.QueryHistoryEntrusts(h);
  ASSERT_TRUE(WaitStatus("『查历史委托』失败：起始日期大于结束日期"));
}

TEST_F(AnswersOverLink, PriceCheckGivesTheEnableAmountOrRefusesThePrice) {
  TEntrustRecord r{};
  platform::writeFixed(r.fund_account, kAccount);
  platform::writeFixed(r.contract_code, "cu2601");
  platform::writeFixed(r.futu_exch_type, "F3");
  SetEntrustToken(r, SessionToken(main_.session));
  platform::writeFixed(r.entrust_bs, "1");
  platform::writeFixed(r.futures_direction, "1");
  platform::writeFixed(r.hedge_type, "0");
  platform::writeFixed(r.futu_entrust_price, "87000");
  trade_.CheckEntrustPrice(r);
  ASSERT_TRUE(WaitStatus("『检查委托价格』返回成功"));
  // The money available buys 1000000 / (87000 * 5 * 0.09) = 25.5 hands.
  EXPECT_EQ(main_.entryPanel.enableAmount, "25");
  platform::writeFixed(r.futu_entrust_price, "200000");
  trade_.CheckEntrustPrice(r);
  ASSERT_TRUE(WaitStatus("『检查委托价格』失败：委托价格超出涨跌停板"));
}

TEST_F(AnswersOverLink, ContractMarginsArriveInPagesOf200) {
  TContractMarginsPager pager;
  // The pager is registered for this function number, so the answers go to it through the
  // dispatcher. It stays alive for the whole test and keeps its place between the pages.
  ASSERT_TRUE(recvData_.SetOutsideHandler(
      FN_QUERY_CONTRACT_MARGINS, [&](TBizUnpacker& u, std::int32_t e) { pager.Answer(main_, u, e); }));
  TRequestHeader h = Header();
  // Each page names the position to go on from, and the next request is the first one with that
  // position filled in. At "e" nothing more is sent.
  main_.queryBailInfo = [&](std::string_view position) {
    if (position == "e") return;
    TRequestHeader next = h;
    platform::writeFixed(next.position_str, position);
    mainThread_.post([this, next] { trade_.QueryContractMargins(next); });
  };
  trade_.QueryContractMargins(h);
  ASSERT_TRUE(Wait([&] { return !main_.bailQueries.empty() && main_.bailQueries.back() == "e"; }));
  // The 458 contracts end at 200, 400 and then in a last page of 58, which gives "e" instead of a
  // position.
  EXPECT_EQ(main_.bailQueries, (std::vector<std::string>{"200", "400", "e"}));
  EXPECT_EQ(main_.lists.FContractList.size(), 8u + kExtraContracts);
  std::string exchange, code;
  // The last contract added, looked up in capitals: it shows that the end of the last page arrived
  // and that the search ignores case.
  main_.FindContract("ZZ1449", exchange, code);
  EXPECT_EQ(code, "zz1449");
  EXPECT_EQ(exchange, "F2");
}

TEST_F(AnswersOverLink, DictionaryAnswerCarriesTheCodeTexts) {
  std::vector<std::string> prompts;
  ASSERT_TRUE(recvData_.SetOutsideHandler(FN_QUERY_DICTIONARY, [&](TBizUnpacker& u, std::int32_t e) {
    // An ASSERT here leaves only the handler, not the test. The list then stays empty and the wait
    // below fails.
    ASSERT_EQ(e, 0);
    // The dictionary holds many kinds of entries in one answer, so every row is visited and only
    // the order states are kept, as code=text.
    for (u.First(); !u.IsEOF(); u.Next())
      if (u.FieldByName("english_name")->AsString() == "entrust_status")
        prompts.push_back(u.FieldByName("subentry")->AsString() + "=" +
                          u.FieldByName("dict_prompt")->AsString());
  }));
  TDictQueryRecord r{};
  platform::writeFixed(r.fund_account, kAccount);
  r.init_date = kDefaultDictInitDate;
  platform::writeFixed(r.op_station, fxtest::kSimStation);
  platform::writeFixed(r.branch_no, "1");
  trade_.QueryDictionary(r);
  // Entries are added only by the handler, so a list that is not empty means that the answer has
  // come.
  ASSERT_TRUE(Wait([&] { return !prompts.empty(); }));
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), "8=已成"), prompts.end());
}

}  // namespace
}  // namespace fxdesk
