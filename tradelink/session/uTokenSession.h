#pragma once
// The back-end token session as the client keeps it: the database token held
// scrambled in the session record, the answers of the token requests
// (database token, registration, renewal, heart-beat) and of the two
// subsystem queries, the notices about other sessions of the same account,
// the heart-beat counter of the main window's timer, and the start of the VIP
// edition when the account lives on the other back-end subsystem.
//
// Database token: kept in the session record as the back end gave it (at
// most 64 bytes), since the group plug-in writes its clients' tokens into the
// same field before their registrations. The session token is kept scrambled.
//
// Everything here runs on the main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/LocalTime.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

// ---- tokens in the session record

// Keeps a session token (scrambled) and its client index in the record.
// When the token cannot be kept (longer than the field holds scrambled, or a
// character GBK cannot carry) the record's token and index stay as they were,
// its return code becomes kSessionTokenUnusable with the reason as error
// text, and false is returned.
bool KeepSessionToken(TSessionRecord& session, std::string_view token, std::int32_t clientIndex);

// Return codes the client sets itself in TSessionRecord.ReturnCode when a
// token answer cannot be kept (never -1 or 1, which start the subsystem
// checks).
inline constexpr std::int32_t kSessionTokenUnusable = -9001;

// ---- notices about other sessions of the same account

// After a registration: nullopt when nothing is to be said (online_count at
// most 1 and no session kicked off), else the FMessageList line.
std::optional<std::string> RegistrationNotice(std::int32_t onlineCount, std::int32_t kickoffCount,
                                              std::int32_t clientIndex);
// After a renewal: the renewal itself ends one session, which is not counted.
// nullopt when kickoff_count is 2 or less (a count of exactly 2 leaves nothing
// to say, so no empty line is added).
std::optional<std::string> RenewalNotice(std::int32_t kickoffCount, std::int32_t clientIndex);

// ---- the main window's heart-beat timer (tmrQRTHeart and its Tag)

class THeartbeatCounter {
 public:
  enum class TAction : std::uint8_t { SendHeartbeat, QuerySubsystemStatus };
  // The post-login step starts the timer with the count at 2, so the first
  // tick asks for the subsystem status.
  static constexpr int kStartCount = 2;

  // One timer tick: with two or more beats unanswered the count restarts at
  // 0 and the subsystem status is asked; otherwise a beat goes out and counts.
  // The status is asked only of a known subsystem: until the post-login
  // query of the account's subsystem is answered, a beat goes out instead and
  // the status is asked on the first tick after the number came.
  TAction Tick(bool subsystemKnown = true);
  // A heart-beat answer with return code 0.
  void Answered() { --count_; }
  int Count() const { return count_; }
  void Reset(int count = kStartCount) { count_ = count; }

 private:
  int count_ = kStartCount;
};

// ---- hand-over to the VIP edition

// Program name of the VIP edition, started from the program folder.
inline constexpr std::string_view kVipProgramName = "fxdeskvip";

// The date of a hand-over: four-digit year, two-digit month and day joined by
// "-" ("2026-12-13"). The VIP edition starts only with today's.
std::string HandOverDateText(const platform::LocalTime& day);

// The hand-over text the VIP edition takes: fund account, "|", the trade
// password (HandOverPasswordField), "|", today's HandOverDateText. nullopt
// when the session's password does not unscramble. It travels on the child's
// standard input, never on its command line, where every user of the machine
// could read the password.
std::optional<std::string> HandOverArguments(const TSessionRecord& session, const platform::LocalTime& today);

// The password's field of the hand-over line: the password as it is, unless
// it holds the field separator "|" (or starts with the marker "~"): then "~"
// followed by the password's bytes as two hexadecimal digits each, so that
// every password reaches the VIP edition whole.
std::string HandOverPasswordField(std::string_view password);
// The password a hand-over field carries: a "~" with an even count of
// hexadecimal digits is decoded, any other field is the password itself.
std::string PasswordFromHandOverField(std::string_view field);

// The only command-line argument of the VIP edition at a hand-over: it tells
// the program to read the hand-over text (one line) from its standard input.
inline constexpr std::string_view kHandOverStdinArgument = "--handover-stdin";

// Starts a program; the real one spawns a process, tests use
// tradelink/seam/FakeVipLauncher.h.
class IVipLauncher {
 public:
  virtual ~IVipLauncher() = default;
  // Starts `program` with `arguments` in the working folder `workDir` and
  // writes `input` followed by a line end to its standard input, which is then
  // closed. The arguments carry no secret. False when it could not be started.
  virtual bool Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
                      const std::vector<std::string>& arguments, const std::string& input) = 0;
};

// Spawns the program as a separate process (not waited for), its standard
// input a pipe that holds the input text.
class TProcessVipLauncher : public IVipLauncher {
 public:
  bool Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
              const std::vector<std::string>& arguments, const std::string& input) override;
};

// Builds the hand-over text and starts the VIP edition from the program
// folder with it on its standard input. False (nothing started) when the
// password does not unscramble or the launch fails.
bool StartVipEdition(IVipLauncher& launcher, const TSessionRecord& session,
                     const std::filesystem::path& programFolder, const platform::LocalTime& today);

// ---- answers of the token requests and the subsystem queries

// Status-line and log texts of the subsystem queries.
inline constexpr std::string_view kUserSubsystemFailed = "『查询用户所属子系统』失败：";
inline constexpr std::string_view kSubsystemStatusFailed = "『查询用户所属子系统状态』失败：";
inline constexpr std::string_view kRenewTokenFailed = "『更新令牌』失败：";
inline constexpr std::string_view kRegistrationExitText = "QRT客户注册失败，程序即将自动退出";
inline constexpr std::string_view kRegistrationExitCaption = "系统信息";

// Answer handlers of 654099, 634001, 634005, 634004, 255503 and 250503,
// installed in the answer dispatcher with InstallSessionAnswers. Each takes
// the opened answer body and the answer's return code. The log-in texts go to
// the main window's FLastError (FormState()) and its pending messages.
class TSessionAnswers {
 public:
  explicit TSessionAnswers(IMainWindowServices& services) : services_(services) {}

  // 654099: the database token into the session record (scrambled); a
  // failure fills FLastError and posts WM_LOGIN_RESULT -1.
  void DbTokenAnswer(TBizUnpacker& u, std::int32_t errorNo);
  // 634001: token and client index into the session record, the notice
  // about other sessions, WM_LOGIN_RESULT 0; a failure as 654099.
  void OpenTokenSessionAnswer(TBizUnpacker& u, std::int32_t errorNo);
  // 634005: the renewed token and client index; a failure on the status line.
  void RenewTokenAnswer(TBizUnpacker& u, std::int32_t errorNo);
  // 634004: a successful beat counts as answered.
  void TokenHeartbeatAnswer(TBizUnpacker& u, std::int32_t errorNo);
  // 255503: the account's subsystem number; a failure as a red order hint.
  void UserSubsystemAnswer(TBizUnpacker& u, std::int32_t errorNo);
  // 250503 (heart-beat path): status "0" hands the user over; other statuses
  // change nothing.
  void SubsystemStatusAnswer(TBizUnpacker& u, std::int32_t errorNo);

 private:
  void LoginFailed(TBizUnpacker& u);
  // Token and client index of the answer into the record; false (with the
  // reason on the status line and in the log) when the token cannot be kept.
  bool StoreToken(TBizUnpacker& u);
  // The record's error text on the status line and in the application log.
  void ReportUnusable();
  void PostLoginResult(platform::LParam result);

  IMainWindowServices& services_;
};

class TProcessRecvData;
// Makes `answers` the dispatcher's handlers of the six numbers; `answers`
// must outlive the dispatcher's use of them.
void InstallSessionAnswers(TProcessRecvData& dispatcher, TSessionAnswers& answers);

// The trimmed text of a field of the current row ("" without the field).
std::string SessionAnswerText(TBizUnpacker& u, std::string_view field);

}  // namespace fxdesk
