/*
 * Turns the replies to the token and subsystem requests into session state, window messages and
 * user notices, and starts the VIP program with a hand-over line. InstallSessionAnswers ties
 * function numbers to TSessionAnswers methods; each method looks at the return code before it uses
 * the answer's fields. The free functions hold the rules that need no window: token storage,
 * notice wording, beat counting and the coding of the hand-over line. The session record is the
 * shared state, and a token must be stored before a notice reads ClientIndex.
 */
#include "tradelink/session/uTokenSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/WindowMessages.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/Cl_crypt32.h"

extern char** environ;

namespace fxdesk {

namespace {

constexpr std::string_view kTokenUnusableText = "交易令牌超长或含非法字符，未能保存";
// Appended directly after the count texts, whose trailing blank serves as the separator.
constexpr std::string_view kOverLimitText = "同时在线人数超过上限，本次登录将收不到交易反馈信息！";

std::string OnlineText(std::int32_t online) { return "同时在线数为：" + std::to_string(online) + " "; }
std::string KickoffText(std::int32_t kicked) { return "踢出上次在线数为：" + std::to_string(kicked) + " "; }

std::string RawText(TBizUnpacker& u, std::string_view field) {
  if (!u.FieldExists(field)) return {};
  return std::string(u.FieldByName(field)->AsText());
}

}  // namespace

// ---- tokens

bool KeepSessionToken(TSessionRecord& session, std::string_view token, std::int32_t clientIndex) {
  try {
    SetSessionToken(session, EncryptText(token));
  } catch (const std::exception&) {
    session.ReturnCode = kSessionTokenUnusable;
    SetSessionErrorText(session, kTokenUnusableText);
    return false;
  }
  // Set only once the token is in, so a new index never stands beside an old token.
  session.ClientIndex = clientIndex;
  return true;
}

// ---- notices

std::optional<std::string> RegistrationNotice(std::int32_t onlineCount, std::int32_t kickoffCount,
                                              std::int32_t clientIndex) {
  if (onlineCount <= 1 && kickoffCount <= 0) return std::nullopt;
  // The level is assigned as a char: GCC 12 at -O3 reports a false
  // -Wrestrict for level = "2".
  std::string level;
  std::string text;
  // The first character of the line is its level, the rest its text. Online 3 and kicked 0 give
  // level '0'; online 3 and kicked 1 raise it to '2' and the text holds both counts.
  if (onlineCount > 1) {
    level = '0';
    text = OnlineText(onlineCount);
  }
  if (kickoffCount > 0) {
    level = '2';
    text += KickoffText(kickoffCount);
  }
  if (clientIndex < 0) {
    level = '2';
    text += kOverLimitText;
  }
  return level + text;
}

std::optional<std::string> RenewalNotice(std::int32_t kickoffCount, std::int32_t clientIndex) {
  if (kickoffCount <= 2) return std::nullopt;
  // 3 is the smallest count that produces a line, and it is shown as 2.
  std::string text = KickoffText(kickoffCount - 1);
  if (clientIndex < 0) text += kOverLimitText;
  return "2" + text;
}

// ---- heart-beat counter

THeartbeatCounter::TAction THeartbeatCounter::Tick(bool subsystemKnown) {
  // From the start count 2 with a known subsystem, the first tick queries and sets 0; two
  // unanswered beats bring it back to 2 and the next tick queries again. With an unknown subsystem
  // the count can climb past 2, hence >= and not ==.
  if (count_ >= 2 && subsystemKnown) {
    count_ = 0;
    return TAction::QuerySubsystemStatus;
  }
  ++count_;
  return TAction::SendHeartbeat;
}

// ---- hand-over

std::string HandOverDateText(const platform::LocalTime& day) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.year, day.month, day.day);
  return date;
}

std::optional<std::string> HandOverArguments(const TSessionRecord& session,
                                             const platform::LocalTime& today) {
  auto password = TryDecryptText(SessionPassword(session));
  if (!password) return std::nullopt;
  std::string text =
      SessionFundAccount(session) + "|" + HandOverPasswordField(*password) + "|" + HandOverDateText(today);
  // Clears the local copy only; the returned line still carries the password, and the caller has
  // to wipe it as StartVipEdition does.
  platform::wipeText(*password);
  return text;
}

namespace {
constexpr char kHexPasswordMarker = '~';
constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::string HandOverPasswordField(std::string_view password) {
  // A leading marker forces encoding too, or the reader could take the password for an encoded
  // one. "a|b" becomes "~617C62" and "~x" becomes "~7E78", while "a~b" stays as it is.
  const bool plain = password.find('|') == std::string_view::npos &&
                     (password.empty() || password.front() != kHexPasswordMarker);
  if (plain) return std::string(password);
  std::string field(1, kHexPasswordMarker);
  for (const char c : password) {
    // Without this conversion a byte above 0x7F could be negative and index outside kHexDigits.
    const auto b = static_cast<unsigned char>(c);
    field += kHexDigits[b >> 4];
    field += kHexDigits[b & 0x0F];
  }
  return field;
}

std::string PasswordFromHandOverField(std::string_view field) {
  // A marker plus digit pairs has an odd length of at least 3: "~617C62" has 7 characters and is
  // decoded, "~" and "~617" come back unchanged.
  if (field.size() < 3 || field.front() != kHexPasswordMarker || field.size() % 2 == 0)
    return std::string(field);
  std::string password;
  for (std::size_t i = 1; i + 1 < field.size(); i += 2) {
    const int high = HexValue(field[i]);
    const int low = HexValue(field[i + 1]);
    if (high < 0 || low < 0) {
      platform::wipeText(password);
      return std::string(field);
    }
    password += static_cast<char>(high * 16 + low);
  }
  return password;
}

bool TProcessVipLauncher::Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
                                 const std::vector<std::string>& arguments, const std::string& input) {
  int fds[2];
  // Close-on-exec keeps the write end out of the child; if the child held it, its standard input
  // would not reach end of file when the parent closes.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  // Both actions run in the child before the program starts. The duplicate on standard input does
  // not carry close-on-exec, so it survives into the new program.
  bool ok = posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str()) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO) == 0;
  pid_t pid = 0;
  if (ok) {
    std::string path = program.string();
    // posix_spawn takes writable char pointers and a null end mark; these copies own the text argv
    // points to and must outlive the call.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv{path.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ok = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  }
  // The parent also gives up its read end here, so a write after the child has ended fails instead
  // of landing in the pipe.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (ok) {
    // The text is far below the pipe's capacity: the write never waits for
    // the child. A child that ended already makes the write fail quietly.
    // SIGPIPE is held back meanwhile so that it cannot end this program.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    std::string line = input + "\n";
    std::size_t done = 0;
    // A write may accept only part of the line, so the loop continues from there. A failure ends
    // it without changing ok, which reports the spawn alone.
    while (done < line.size()) {
      const ssize_t n = ::write(fds[1], line.data() + done, line.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    platform::wipeText(line);
    // A SIGPIPE raised by the write is still pending while blocked. The zero timeout removes it
    // without waiting; restoring the mask first would deliver it.
    const timespec none{};
    while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  ::close(fds[1]);
  return ok;
}

bool StartVipEdition(IVipLauncher& launcher, const TSessionRecord& session,
                     const std::filesystem::path& programFolder, const platform::LocalTime& today) {
  auto text = HandOverArguments(session, today);
  if (!text) return false;
  const bool started = launcher.Launch(programFolder / std::string(kVipProgramName), programFolder,
                                       {std::string(kHandOverStdinArgument)}, *text);
  platform::wipeText(*text);
  return started;
}

// ---- answers

std::string SessionAnswerText(TBizUnpacker& u, std::string_view field) {
  return platform::trimBlanks(RawText(u, field));
}

void TSessionAnswers::PostLoginResult(platform::LParam result) {
  services_.PostToWindow(services_.Session().Window, WM_LOGIN_RESULT, kFixedTagValue, result);
}

void TSessionAnswers::LoginFailed(TBizUnpacker& u) {
  // Filled before the message is posted, so the text is there when the receiver handles the -1.
  services_.FormState().FLastError = RawText(u, "error_info");
  PostLoginResult(-1);
}

bool TSessionAnswers::StoreToken(TBizUnpacker& u) {
  TSessionRecord& session = services_.Session();
  if (KeepSessionToken(session, RawText(u, "token"), u.FieldByName("client_index")->AsInteger())) return true;
  // A token that cannot be kept would make every later order fail with a
  // wrong token: say so.
  ReportUnusable();
  return false;
}

void TSessionAnswers::ReportUnusable() {
  const std::string why = SessionErrorText(services_.Session());
  services_.ShowStatusMessage(kStatusError, why);
  services_.WriteLog(lkApp, why);
}

void TSessionAnswers::DbTokenAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    LoginFailed(u);
    return;
  }
  // Stored as received, without the encryption KeepSessionToken applies. Success posts no log-in
  // result from here.
  SetSessionDbToken(services_.Session(), RawText(u, "db_token"));
}

void TSessionAnswers::OpenTokenSessionAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    LoginFailed(u);
    return;
  }
  // StoreToken has already shown and logged the reason; it is copied to FLastError because the
  // log-in now counts as failed despite return code 0.
  if (!StoreToken(u)) {
    services_.FormState().FLastError = SessionErrorText(services_.Session());
    PostLoginResult(-1);
    return;
  }
  const std::int32_t online = u.FieldByName("online_count")->AsInteger();
  const std::int32_t kicked = u.FieldByName("kickoff_count")->AsInteger();
  if (auto line = RegistrationNotice(online, kicked, services_.Session().ClientIndex))
    services_.AddPendingMessage(*line);
  // Posted last, so token, client index and any notice are in place before success is announced.
  PostLoginResult(0);
}

void TSessionAnswers::RenewTokenAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  // A failed renewal leaves the earlier token and index in the record and posts no log-in result.
  if (errorNo != 0) {
    services_.ShowStatusMessage(kStatusError,
                                std::string(kRenewTokenFailed) + SessionAnswerText(u, "error_info"));
    return;
  }
  if (!StoreToken(u)) return;
  const std::int32_t kicked = u.FieldByName("kickoff_count")->AsInteger();
  if (auto line = RenewalNotice(kicked, services_.Session().ClientIndex)) services_.AddPendingMessage(*line);
}

void TSessionAnswers::TokenHeartbeatAnswer(TBizUnpacker&, std::int32_t errorNo) {
  // A failed beat is passed over without a message; it simply stays unanswered.
  if (errorNo == 0) services_.TokenHeartbeatAnswered();
}

void TSessionAnswers::UserSubsystemAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    services_.ShowEntrustHint(kHintError,
                              std::string(kUserSubsystemFailed) + SessionAnswerText(u, "error_info"));
    return;
  }
  services_.SetUserSubsystem(SessionAnswerText(u, "system_no"));
}

void TSessionAnswers::SubsystemStatusAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    services_.ShowEntrustHint(kHintError,
                              std::string(kSubsystemStatusFailed) + SessionAnswerText(u, "error_info"));
    return;
  }
  // Compared as received: " 0" or "00" is not the other subsystem.
  if (RawText(u, "system_status") == "0") services_.HandOverToVip();
}

void InstallSessionAnswers(TProcessRecvData& dispatcher, TSessionAnswers& answers) {
  using Method = void (TSessionAnswers::*)(TBizUnpacker&, std::int32_t);
  const std::pair<std::int32_t, Method> handlers[] = {
      {FN_GET_DB_TOKEN, &TSessionAnswers::DbTokenAnswer},
      {FN_OPEN_TOKEN_SESSION, &TSessionAnswers::OpenTokenSessionAnswer},
      {FN_RENEW_TOKEN, &TSessionAnswers::RenewTokenAnswer},
      {FN_TOKEN_HEARTBEAT, &TSessionAnswers::TokenHeartbeatAnswer},
      {FN_QUERY_USER_SUBSYSTEM, &TSessionAnswers::UserSubsystemAnswer},
      {FN_QUERY_SUBSYSTEM_STATUS, &TSessionAnswers::SubsystemStatusAnswer},
  };
  for (const auto& handler : handlers) {
    // Captured by value below, since the installed handler outlives this loop and its table.
    const Method method = handler.second;
    dispatcher.SetOutsideHandler(handler.first, [&answers, method](TBizUnpacker& u, std::int32_t errorNo) {
      (answers.*method)(u, errorNo);
    });
  }
}

}  // namespace fxdesk
