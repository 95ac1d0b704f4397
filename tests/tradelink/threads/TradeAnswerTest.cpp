/*
 * Drives the trade answer worker and the thread manager with real threads, while the test thread
 * plays the main thread by pumping the dispatcher. Pushed bodies are opened by a format reader on
 * their way to the dispatch callback, and failures go to the error log instead. The manager test
 * then checks the order in which workers are created and stopped, and what the log file holds
 * after the stop. The dispatcher is global, so the fixture installs it before a worker exists and
 * removes it at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "support/Eventually.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uRCThreadManager.h"

namespace {

using fxdesk::TRCThreadManager;
using fxdesk::TTradeAnswerThreadProc;
using fxdesk::TWorkerSlot;

class TradeAnswers : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDispatcher(&main_); }
  void TearDown() override { platform::setDispatcher(nullptr); }
  platform::PlainDispatcher main_;
};

// Builds the smallest useful body, one row with one integer column. The field has to be added
// before FieldByName can find it, and EndPack comes before the bytes are taken. They are returned
// as a separate string, so the caller does not depend on the local packer.
std::string packOneRow(TBizFormat format, std::int32_t value) {
  auto packer = NewBizPacker(format);
  packer->BeginPack();
  packer->AddIntField("error_no");
  packer->FieldByName("error_no")->SetValue(TBizValue(value));
  packer->EndPack();
  return std::string(packer->GetPack());
}

// Keeps plain values taken during the callback, because the unpacker is only lent by reference for
// that call.
struct Seen {
  std::int32_t functionNo;
  std::int32_t returnCode;
  std::uint8_t version;
  std::string stamp;
};

// What becomes of a body: opened by one of the two readers, or refused.
enum class Routed { Format2, Format1, Refused };

struct RouteCase {
  const char* name;
  std::string body;
  Routed routed;
};

class AnswerRouting : public TradeAnswers, public ::testing::WithParamInterface<RouteCase> {};

// The reader is chosen by the first byte: 0x21 ('!') to 0x2F ('/') is format
// 2, anything else format 1. A format 1 reader refuses a body that is not
// format 1 ("Open fail"); a format 2 reader opens any body.
TEST_P(AnswerRouting, FirstByteChoosesTheReader) {
  const RouteCase c = GetParam();
  std::vector<Seen> seen;
  fxdesk::testing::FakeMainWindowServices window;
  // The callbacks capture seen and window by reference. Both are declared before t and are
  // therefore destroyed after it.
  TTradeAnswerThreadProc t([&](std::int32_t f, std::int32_t r, TBizUnpacker& u, const std::string& stamp) {
    seen.push_back({f, r, u.GetVersion(), stamp});
  });
  t.SetErrorLog([&](std::string_view text) { window.WriteLog(fxdesk::kStatusError, text); });
  ASSERT_TRUE(t.PushAnswer(c.body.data(), c.body.size(), 634012, 0));
  // Either outcome ends the wait, so a body routed the wrong way fails in the checks below instead
  // of running into the time limit.
  ASSERT_TRUE(main_.pumpUntil([&] { return !seen.empty() || !window.logs.empty(); }));
  if (c.routed == Routed::Refused) {
    EXPECT_TRUE(seen.empty()) << c.name;
    ASSERT_EQ(window.logs.size(), 1u) << c.name;
    EXPECT_EQ(window.logs[0].text, "交易应答处理异常: Open fail,iFuncID:634012") << c.name;
  } else {
    EXPECT_TRUE(window.logs.empty()) << c.name;
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].version, c.routed == Routed::Format2 ? kBiz2Version : kBiz1Version) << c.name;
  }
}

// The cases sit on both edges of the range: blank (0x20) lies just below '!' and '0' (0x30) just
// above '/'. Bodies with control bytes are given an explicit length, since a plain literal would
// end at its first NUL and "\0garbage" would become empty.
INSTANTIATE_TEST_SUITE_P(
    Bodies, AnswerRouting,
    ::testing::Values(RouteCase{"packed format 2", packOneRow(TBizFormat::Biz2, 7), Routed::Format2},
                      RouteCase{"packed format 1", packOneRow(TBizFormat::Biz1, 7), Routed::Format1},
                      RouteCase{"bang", std::string("!\x01\x02", 3), Routed::Format2},
                      RouteCase{"slash", std::string("/garbage"), Routed::Format2},
                      RouteCase{"digit zero", std::string("0garbage"), Routed::Refused},
                      RouteCase{"blank", std::string(" garbage"), Routed::Refused},
                      RouteCase{"NUL", std::string("\0garbage", 8), Routed::Refused},
                      RouteCase{"0xFF", std::string("\xFFgarbage"), Routed::Refused}),
    [](const ::testing::TestParamInfo<RouteCase>& param) {
      // googletest accepts only letters, digits and underscores in parameter names, so "packed
      // format 2" becomes "packed_format_2".
      std::string n = param.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(TradeAnswers, DispatcherFailureIsLoggedWithFunctionNumberAndNextAnswerIsHandled) {
  platform::LocalTime fixed;
  fixed.hour = 14;
  fixed.minute = 5;
  fixed.second = 9;
  fixed.millisecond = 120;
  std::vector<Seen> seen;
  std::vector<std::string> log;
  TTradeAnswerThreadProc t(
      [&](std::int32_t f, std::int32_t r, TBizUnpacker& u, const std::string& stamp) {
        // The exception leaves the dispatch callback before anything is recorded, so only the
        // answer for function 200 reaches seen.
        if (f == 634012) throw std::runtime_error("列表越界");
        seen.push_back({f, r, u.GetVersion(), stamp});
      },
      [&] { return fixed; });
  t.SetErrorLog([&](std::string_view text) { log.emplace_back(text); });
  const std::string body = packOneRow(TBizFormat::Biz2, 0);
  ASSERT_TRUE(t.PushAnswer(body.data(), body.size(), 634012, 0));
  ASSERT_TRUE(t.PushAnswer(body.data(), body.size(), 200, -3));
  // The failing answer was queued first, so once the second one has been seen the log entry of the
  // first is expected to be there.
  ASSERT_TRUE(main_.pumpUntil([&] { return seen.size() == 1; }));
  EXPECT_EQ(log, (std::vector<std::string>{"交易应答处理异常: 列表越界,iFuncID:634012"}));
  EXPECT_EQ(seen[0].functionNo, 200);
  EXPECT_EQ(seen[0].returnCode, -3);
  // The stamp comes from the injected clock, with the time parts padded to two digits and the
  // milliseconds after a blank.
  EXPECT_EQ(seen[0].stamp, "14:05:09 120 ->");
}

// Binary mode keeps the CR LF pairs and the GBK bytes as they are on disk, which the checks on the
// log file rely on.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(TradeAnswers, ManagerCreatesAndStopsInItsOrdersAndLogsKeepTheExitRecord) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("fxmgr" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::pair<TWorkerSlot, bool>> events;
  int answersHandled = 0;
  {
    // The inner scope destroys the writer and the manager before the file is read. Whatever their
    // callbacks touch is declared outside it.
    TRCThreadManager manager;
    manager.SetObserver([&](TWorkerSlot s, bool created) { events.emplace_back(s, created); });
    ASSERT_TRUE(manager.CreateThreads());
    // The workers exist only after CreateThreads, so the dispatch is set here, ahead of the first
    // pushed answer.
    manager.TradeAnswerThread()->SetAnswerDispatch(
        [&](std::int32_t, std::int32_t, TBizUnpacker&, const std::string&) { ++answersHandled; });
    manager.LogThread(1)->SetFileName(dir / "App20240131.log");
    TLogWriter writer(manager.LogThread(1), manager.LogThread(2), manager.LogThread(3));
    for (int i = 0; i < 100; ++i) writer.WriteLog(lkApp, "记录" + std::to_string(i));
    writer.WriteLog(lkApp, "程序退出");
    // Two answers queued; the first waits in its hand-over, the second must
    // be dropped by the stop.
    const std::string body = packOneRow(TBizFormat::Biz2, 0);
    manager.TradeAnswerThread()->PushAnswer(body.data(), body.size(), 1, 0);
    manager.TradeAnswerThread()->PushAnswer(body.data(), body.size(), 2, 0);
    // The wait ends with a hand-over still queued on the main dispatcher, so the stop begins in
    // the middle of an answer. That answer must still be completed, which makes the expected count
    // 1 and neither 0 nor 2.
    ASSERT_TRUE(fxdesk::testing::eventually([&] { return main_.pendingCount() > 0; }));
    manager.StopThreads();
    EXPECT_EQ(manager.LogThread(1), nullptr);
  }
  EXPECT_EQ(answersHandled, 1);
  using S = TWorkerSlot;
  // Stopping is not the reverse of creating: Report is created third but stopped after Calculate
  // and Update. The log threads come last in both orders.
  const std::vector<std::pair<TWorkerSlot, bool>> expected{
      {S::TradeAnswer, true},  {S::MarketPrice, true},  {S::Report, true},     {S::Calculate, true},
      {S::Update, true},       {S::Log1, true},         {S::Log2, true},       {S::Log3, true},
      {S::TradeAnswer, false}, {S::MarketPrice, false}, {S::Calculate, false}, {S::Update, false},
      {S::Report, false},      {S::Log1, false},        {S::Log2, false},      {S::Log3, false}};
  EXPECT_EQ(events, expected);
  const std::string text = readAll(dir / "App20240131.log");
  const std::string exitRecord = platform::utf8ToGbk("->程序退出");
  ASSERT_GE(text.size(), exitRecord.size());
  // The file must end with the exit record itself, with no line break after it, so nothing queued
  // before the stop is lost.
  EXPECT_EQ(text.substr(text.size() - exitRecord.size()), exitRecord);
  // Line breaks stand between records, not after the last one, so the count starts at 1: 100
  // breaks separate the 100 numbered records and the exit record.
  std::size_t lines = 1;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 101u);
  std::filesystem::remove_all(dir);
}

}  // namespace
