/*
 * Checks what TLogWriter puts in the three logs, from the text handed in to the bytes on disk. The
 * record methods build GBK text, and the order and message records are scrambled into capital
 * letters as well; WriteLog then queues the record on the thread for its kind. A fixed clock makes
 * times and file names predictable, and a temporary program folder keeps the files apart. Tests
 * that read a log back first let the threads go out of scope, which writes out what is still
 * queued.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/uSDK.h"

namespace fs = std::filesystem;

namespace {

platform::LocalTime nineThirty() { return {2024, 1, 31, 9, 30, 15, 7}; }

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cuts at each CRLF and keeps empty parts, so n separators give n + 1 parts: "A\r\n" gives "A" and
// "", and an empty text gives one empty part. Empty records are therefore counted too.
std::vector<std::string> splitCrlf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", start)) {
    out.push_back(text.substr(start, p - start));
    start = p + 2;
  }
  out.push_back(text.substr(start));
  return out;
}

// An empty text passes, as it must for the record of an empty order hint.
bool onlyCapitals(const std::string& s) {
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

class LogWriting : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDispatcher(&main_);
    std::string tmpl = (fs::temp_directory_path() / "fxwriterXXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    platform::setProgramFolder(dir_);
  }
  void TearDown() override {
    platform::setProgramFolder({});
    platform::setDispatcher(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  platform::PlainDispatcher main_;
  fs::path dir_;
};

struct RecordCase {
  int kind;
  const char* text;
  const char* plainRecord;  // UTF-8 of the record before scrambling; nullptr: nothing queued
  bool scrambled;
};

class LogRecords : public LogWriting, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(LogRecords, EachKindBuildsItsRecord) {
  const RecordCase c = GetParam();
  // No threads are needed here, because the record methods only build the text and queue nothing.
  TLogWriter writer(nullptr, nullptr, nullptr, {}, nineThirty);
  std::string record;
  switch (c.kind) {
    case lkApp:
      record = writer.AppRecord(c.text);
      break;
    case lkEntrust:
      record = writer.EntrustRecord(c.text);
      break;
    case lkMessage:
      record = writer.MessageRecord(c.text);
      break;
  }
  if (c.scrambled) {
    EXPECT_TRUE(onlyCapitals(record)) << record;
    // Scrambling turns each GBK byte into two letters: the 12 bytes of "09:30:15 007" would take
    // 24.
    EXPECT_EQ(record.size(), 2 * platform::gbkWidth(c.plainRecord));
    EXPECT_EQ(TToolKit::UnscrambleGbk(record), platform::utf8ToGbk(c.plainRecord));
  } else {
    EXPECT_EQ(record, platform::utf8ToGbk(c.plainRecord));
  }
}

// The app log puts the time in front of the text, an order hint is taken as it is because it
// already carries its time, and a message gets a heading line and a closing CRLF.
INSTANTIATE_TEST_SUITE_P(Kinds, LogRecords,
                         ::testing::Values(RecordCase{lkApp, "程序启动", "09:30:15 007->程序启动", false},
                                           RecordCase{lkApp, "", "09:30:15 007->", false},
                                           RecordCase{lkEntrust, "09:30:15 007 ->委托指令已发出！委托号：12",
                                                      "09:30:15 007 ->委托指令已发出！委托号：12", true},
                                           RecordCase{lkEntrust, "", "", true},
                                           RecordCase{lkMessage, "系统将于今晚维护",
                                                      "消息接收时间：09:30:15 007\r\n系统将于今晚维护\r\n",
                                                      true}));

TEST_F(LogWriting, OtherKindsAndMissingThreadsQueueNothing) {
  TLogThreadProc app;
  TLogWriter writer(&app, nullptr, nullptr, {}, nineThirty);
  EXPECT_FALSE(writer.WriteLog(3, "x"));
  EXPECT_FALSE(writer.WriteLog(-1, "x"));
  EXPECT_FALSE(writer.WriteLog(lkEntrust, "x"));
  // Checked before the accepted write below, while the count can only be zero if nothing was
  // queued.
  EXPECT_EQ(app.QueuedCount(), 0u);
  EXPECT_TRUE(writer.WriteLog(lkApp, "x"));
}

TEST_F(LogWriting, FileNamesFollowProgramAndAccountFolders) {
  EXPECT_EQ(AppLogFileName(nineThirty()), dir_ / "Log" / "App20240131.log");
  EXPECT_EQ(EntrustLogFileName(" 80012345 ", nineThirty()),
            dir_ / "80012345" / "Log" / "MyEntrust20240131.log");
  EXPECT_EQ(MessageLogFileName("80012345", nineThirty()), dir_ / "80012345" / "Log" / "MyMsg20240131.log");
  EXPECT_FALSE(EntrustLogFileName("../80012345", nineThirty()));
  EXPECT_FALSE(MessageLogFileName("", nineThirty()));
}

TEST_F(LogWriting, ScrambledLogsOnDiskUnscrambleBackRecordByRecord) {
  const std::vector<std::string> orders{"09:30:15 007 ->委托指令已发出！委托号：12", "",
                                        "09:30:16 100 ->成交回报：IF2401 买开 1手 @ 3500.2"};
  // The second message holds a CRLF of its own. Scrambled, it is only letters, so the file can
  // still be cut into one line for each record.
  const std::vector<std::string> messages{"系统将于今晚维护", "第一行\r\n第二行"};
  // Made beforehand, because appending a record does not create a missing folder.
  fs::create_directories(dir_ / "80012345" / "Log");
  {
    // The threads are declared before the writer that points to them, so they are destroyed after
    // it. The files are read only once this block has ended.
    TLogThreadProc app, entrust, message;
    TLogWriter writer(&app, &entrust, &message, {}, nineThirty);
    writer.OpenAppLog(nineThirty());
    ASSERT_TRUE(writer.OpenAccountLogs("80012345", nineThirty()));
    for (const auto& o : orders) writer.WriteLog(lkEntrust, o);
    for (const auto& m : messages) writer.WriteLog(lkMessage, m);
    // Stopping drains the queues.
  }
  const auto orderLines = splitCrlf(readAll(dir_ / "80012345" / "Log" / "MyEntrust20240131.log"));
  ASSERT_EQ(orderLines.size(), orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i) {
    EXPECT_TRUE(onlyCapitals(orderLines[i]));
    EXPECT_EQ(TToolKit::UnscrambleText(orderLines[i]), orders[i]);
  }
  const auto messageLines = splitCrlf(readAll(dir_ / "80012345" / "Log" / "MyMsg20240131.log"));
  ASSERT_EQ(messageLines.size(), messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_TRUE(onlyCapitals(messageLines[i]));
    EXPECT_EQ(TToolKit::UnscrambleText(messageLines[i]),
              "消息接收时间：09:30:15 007\r\n" + messages[i] + "\r\n");
  }
}

TEST_F(LogWriting, AccountThatIsNoFundAccountOpensNoLogsAndSaysSo) {
  fs::create_directories(dir_ / "Log");
  {
    TLogThreadProc app, entrust, message;
    TLogWriter writer(&app, &entrust, &message, {}, nineThirty);
    writer.OpenAppLog(nineThirty());
    EXPECT_FALSE(writer.OpenAccountLogs("../../etc", nineThirty()));
    EXPECT_TRUE(entrust.FileName().empty());
    EXPECT_TRUE(message.FileName().empty());
    // A refused account does not block a later good one, and opening the logs for it adds nothing
    // to the app log, which ends up with the one refusal.
    ASSERT_TRUE(writer.OpenAccountLogs("A8001", nineThirty()));
    EXPECT_EQ(entrust.FileName(), dir_ / "A8001" / "Log" / "MyEntrust20240131.log");
  }
  // The app log is plain GBK, so it is converted before it is compared with the UTF-8 text here.
  const std::string app = platform::gbkToUtf8(readAll(dir_ / "Log" / "App20240131.log"));
  EXPECT_EQ(app, "09:30:15 007->资金账号只能由数字和字母组成，委托日志和消息日志未打开");
}

TEST_F(LogWriting, FakeWindowRoutesOrderHintsToTheOrderLog) {
  TLogThreadProc app, entrust, message;
  TLogWriter writer(&app, &entrust, &message, {}, nineThirty);
  fxdesk::testing::FakeMainWindowServices window;
  window.SetLogWriter(&writer);
  window.ShowEntrustHint(fxdesk::kHintOk, "09:30:15 007 ->委托指令已发出！");
  // A hint of nothing but spaces is not logged, while the next one is logged although its kind is
  // neither of the two named ones.
  window.ShowEntrustHint(fxdesk::kHintError, "   ");
  window.ShowEntrustHint(1, "只记日志");
  EXPECT_EQ(window.LogTexts(lkEntrust),
            (std::vector<std::string>{"09:30:15 007 ->委托指令已发出！", "只记日志"}));
}

}  // namespace
