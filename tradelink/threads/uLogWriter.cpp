/*
 * Builds the bytes of log records from UTF-8 text and queues them on the log threads, which do the
 * file writing. WriteLog picks the record format and the thread by kind; the Open functions work
 * out dated file names and give them to the same threads. A thread needs its file name before it
 * takes a record, since a record met with an empty name is dropped without a report.
 */
#include "tradelink/threads/uLogWriter.h"

#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/toolkit/uSDK.h"

namespace {

std::optional<std::filesystem::path> accountLogName(std::string_view fundAccount, const char* prefix,
                                                    const platform::LocalTime& date) {
  auto folder = platform::accountFolder(fundAccount);
  if (!folder) return std::nullopt;
  return *folder / "Log" / (prefix + platform::formatDate(date) + ".log");
}

}  // namespace

std::filesystem::path AppLogFileName(const platform::LocalTime& date) {
  return platform::programFolder() / "Log" / ("App" + platform::formatDate(date) + ".log");
}

std::optional<std::filesystem::path> EntrustLogFileName(std::string_view fundAccount,
                                                        const platform::LocalTime& date) {
  return accountLogName(fundAccount, "MyEntrust", date);
}

std::optional<std::filesystem::path> MessageLogFileName(std::string_view fundAccount,
                                                        const platform::LocalTime& date) {
  return accountLogName(fundAccount, "MyMsg", date);
}

std::string LogWriteFailedText(const std::filesystem::path& file) {
  std::string text(kLogWriteFailedText);
  text += file.string();
  return text;
}

// A null thread pointer is allowed and makes WriteLog return false for that kind. An empty
// scrambler or clock is replaced here, so the record builders call both without a test.
TLogWriter::TLogWriter(TLogThreadProc* app, TLogThreadProc* entrust, TLogThreadProc* message,
                       Scrambler scrambler, platform::LocalClock clock)
    : app_(app),
      entrust_(entrust),
      message_(message),
      scrambler_(scrambler ? std::move(scrambler) : Scrambler(&TToolKit::ScrambleGbk)),
      clock_(clock ? std::move(clock) : platform::LocalClock(platform::localNow)) {}

std::string TLogWriter::AppRecord(std::string_view utf8Text) const {
  std::string line = platform::formatTimeMs(clock_()) + "->";
  line.append(utf8Text);
  return platform::utf8ToGbk(line);
}

std::string TLogWriter::EntrustRecord(std::string_view utf8Text) const {
  return scrambler_(platform::utf8ToGbk(utf8Text));
}

// The scrambler gets GBK bytes, so the conversion comes first. The closing CRLF is scrambled with
// the text, while the CRLF AppendLogRecord puts between records stays plain.
std::string TLogWriter::MessageRecord(std::string_view utf8Text) const {
  std::string line = "消息接收时间：" + platform::formatTimeMs(clock_()) + "\r\n";
  line.append(utf8Text);
  line += "\r\n";
  return scrambler_(platform::utf8ToGbk(line));
}

// True means the record was queued, not that it reached the file; a failed write shows up later,
// on the log thread.
bool TLogWriter::WriteLog(int kind, std::string_view utf8Text) {
  switch (kind) {
    case lkApp:
      return app_ && app_->AddLog(AppRecord(utf8Text));
    case lkEntrust:
      return entrust_ && entrust_->AddLog(EntrustRecord(utf8Text));
    case lkMessage:
      return message_ && message_->AddLog(MessageRecord(utf8Text));
    default:
      return false;
  }
}

// The log thread reads the name for each record it takes, so records still queued go to the new
// file too.
void TLogWriter::OpenAppLog(const platform::LocalTime& date) {
  if (app_) app_->SetFileName(AppLogFileName(date));
}

// Both names are made before either is set, so a refused account leaves both threads on their
// earlier files.
bool TLogWriter::OpenAccountLogs(std::string_view fundAccount, const platform::LocalTime& date) {
  auto entrust = EntrustLogFileName(fundAccount, date);
  auto message = MessageLogFileName(fundAccount, date);
  if (!entrust || !message) {
    // The refused text itself stays out of the log: it is outside input.
    WriteLog(lkApp, "资金账号只能由数字和字母组成，委托日志和消息日志未打开");
    return false;
  }
  if (entrust_) entrust_->SetFileName(*entrust);
  if (message_) message_->SetFileName(*message);
  return true;
}
