#pragma once
// The three logs of the program and their records. The application log is
// plain text with the writing time in front of every record; the order and
// message logs hold one scrambled line per record, so that they cannot be read
// without the log viewer. Records are GBK; the writer takes UTF-8 texts.
//
// File names: the application log is program folder + "Log/App" + date +
// ".log"; the order and message logs are account folder + "/Log/MyEntrust" and
// "/Log/MyMsg" + date + ".log", where the account folder comes from the fund
// account and is refused when the account holds anything but digits and
// letters (platform/core/Paths.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/LocalTime.h"

class TLogThreadProc;

enum TLogKind : int {
  lkApp = 0,      // application log
  lkEntrust = 1,  // order log
  lkMessage = 2,  // message log
};

std::filesystem::path AppLogFileName(const platform::LocalTime& date);
std::optional<std::filesystem::path> EntrustLogFileName(std::string_view fundAccount,
                                                        const platform::LocalTime& date);
std::optional<std::filesystem::path> MessageLogFileName(std::string_view fundAccount,
                                                        const platform::LocalTime& date);

// The order or message log that cannot be written (the records are lost);
// the text names the file.
inline constexpr std::string_view kLogWriteFailedText = "日志文件无法写入，记录未保存：";
std::string LogWriteFailedText(const std::filesystem::path& file);

class TLogWriter {
 public:
  // Turns the GBK bytes of a record into its scrambled line.
  using Scrambler = std::function<std::string(std::string_view gbk)>;

  // The threads are not owned; a missing thread makes its kind do nothing.
  // Without a scrambler the toolkit's letter scrambler is used.
  TLogWriter(TLogThreadProc* app, TLogThreadProc* entrust, TLogThreadProc* message, Scrambler scrambler = {},
             platform::LocalClock clock = platform::localNow);

  // Builds the record of the kind and queues it for its log thread; any other
  // kind does nothing. Returns whether a record was queued.
  bool WriteLog(int kind, std::string_view utf8Text);

  // The bytes queued for each kind.
  std::string AppRecord(std::string_view utf8Text) const;      // "HH:MM:SS ZZZ->" + text, GBK
  std::string EntrustRecord(std::string_view utf8Text) const;  // the text scrambled
  // "消息接收时间：" + "HH:MM:SS ZZZ" + CRLF + text + CRLF, scrambled
  std::string MessageRecord(std::string_view utf8Text) const;

  // Names the application log for the date (program folder's Log folder).
  void OpenAppLog(const platform::LocalTime& date);
  // Names the order and message logs of the account for the date. False,
  // with the logs left as they were and the refusal written to the
  // application log, when the account cannot name a folder.
  bool OpenAccountLogs(std::string_view fundAccount, const platform::LocalTime& date);

 private:
  TLogThreadProc* app_;
  TLogThreadProc* entrust_;
  TLogThreadProc* message_;
  Scrambler scrambler_;
  platform::LocalClock clock_;
};
