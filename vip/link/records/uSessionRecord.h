#pragma once
// Twin of tradelink/records/uSessionRecord.h: no token; link security kept per link.
// The VIP edition's log-in record TSessionRecord and the main window's
// operator block TROperator. Unlike fxdesk's records of the same names they
// carry no token.
//
// TSessionRecord is packed, little-endian, 133 bytes, and lives in memory
// only (the log-in dialog's and the main window's copies); the window that
// receives the log-in result is kept as a 32-bit window id. Text fields hold
// GBK bytes, NUL-padded, cut to their width without splitting a character
// and unterminated when full: write and read them with the helpers below
// (platform::writeFixed / readFixed).
//
// The trade password is held scrambled (EncryptText), here and in every
// request record copied from the session; a request builder unscrambles it
// only while it packs the request and wipes the plain copy at once.
// WipeSessionPassword clears it at log-out. It is never written to a log, a
// file or a command line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/WindowMessages.h"
#include "tradelink/records/ScrambledField.h"

namespace vip {

// Longest trade password in GBK bytes: a longer one is cut to this, as the
// back end has always received it.
inline constexpr std::size_t kTradePasswordBytes = 16;
// Width of every field that holds the scrambled trade password: the
// scrambled form of the longest password and a terminating NUL.
inline constexpr std::size_t kScrambledPasswordWidth = fxdesk::scrambledLength(kTradePasswordBytes) + 1;

#pragma pack(push, 1)
struct TSessionRecord {
  platform::WindowHandle Window;  // receives WM_LOGIN_RESULT
  char ServerAddress[16];
  std::uint16_t ServerPort;
  char FundAccount[16];
  char Password[kScrambledPasswordWidth];  // scrambled trade password
  char OpStation[40];                      // client IP, ";", network-card address
};
#pragma pack(pop)

static_assert(sizeof(platform::WindowHandle) == 4);
static_assert(sizeof(TSessionRecord) == 133);
static_assert(offsetof(TSessionRecord, Window) == 0);
static_assert(offsetof(TSessionRecord, ServerAddress) == 4);
static_assert(offsetof(TSessionRecord, ServerPort) == 20);
static_assert(offsetof(TSessionRecord, FundAccount) == 22);
static_assert(offsetof(TSessionRecord, Password) == 38);
static_assert(offsetof(TSessionRecord, OpStation) == 93);

// Zero-fills the whole record (the password is wiped so that the compiler
// keeps the write).
void ClearSession(TSessionRecord& session);
// Overwrites the password with zeros; the log-in dialog's copy when it is
// done with it, the main window's copy at log-out.
void WipeSessionPassword(TSessionRecord& session);

void SetSessionServerAddress(TSessionRecord& session, std::string_view address);
void SetSessionFundAccount(TSessionRecord& session, std::string_view account);
void SetSessionOpStation(TSessionRecord& session, std::string_view station);
// The scrambled password (ScramblePassword); throws
// fxdesk::ScrambledFieldOverflow, leaving the field as it was, when it does
// not fit.
void SetSessionPassword(TSessionRecord& session, std::string_view scrambled);

std::string SessionServerAddress(const TSessionRecord& session);
std::string SessionFundAccount(const TSessionRecord& session);
std::string SessionOpStation(const TSessionRecord& session);
std::string SessionPassword(const TSessionRecord& session);  // scrambled

// The scrambled form of a password as typed (the trade password, or a fund
// password being changed), first cut to
// kTradePasswordBytes GBK bytes without splitting a character (a character
// GBK cannot hold counts as "?") and trimmed of spaces at either end: the
// text every request carries. It always fits the password fields.
std::string ScramblePassword(std::string_view plain);

// The trimmed fund account as the 32-bit number every request carries in its
// integer field fund_account; nullopt when it is not one (empty, letters,
// out of range): such an account cannot log in.
std::optional<std::int32_t> FundAccountNumber(std::string_view fundAccount);

// The main window's block of account facts, server parameters, rights and
// user settings. In memory only; texts are UTF-8.
struct TROperator {
  // Account, from the log-in answer 200 (trimmed) and the log-in dialog.
  std::string BranchNo;
  std::string FundAccount;  // also the trade link's login name
  std::string ClientName;
  std::uint8_t CertRequired = 0;  // client_rights holds "M"
  std::string CertPin;
  // Station text parts: client IP (log-in server reply field 2) and the
  // network-card address.
  std::string StationPrefix;
  std::string MacAddress;
  // Link endpoints and security from the log-in server reply. The
  // communication and certificate passwords are held scrambled (EncryptText);
  // only the link configuration unscrambles them.
  std::string TradeServer;
  std::uint16_t TradePort = 0;
  std::string PushServer;
  std::uint16_t PushPort = 0;
  std::string TradeSafeLevel;
  std::string TradeCommPassword;
  std::string TradeCertFile;
  std::string TradeCertPassword;
  std::string PushSafeLevel;
  std::string PushCommPassword;
  std::string PushCertFile;
  std::string PushCertPassword;
  // 0 lets a site whose server certificates do not name their hosts turn the
  // TLS host-name check off; 1, the default, checks.
  std::uint8_t CheckServerHost = 1;
  // account + "_H_" + network-card address + "_" + main thread id.
  std::string PushLoginName;
  // Texts for the windows.
  std::string Caption;
  std::string IdentityInfo;  // reserved identity text
  // The system-messages answer (1016): the last trading day and the message
  // text.
  std::string LastDate;
  std::string SysMessage;
  std::string MoveHint;  // scrolling notice
  std::uint8_t CfmmcAutoLogin = 0;
  // The default one-click trading code (DefaultFutuAccount): the code and
  // "|投机" or "|套保".
  std::string DefaultFutuAccount;
  // Margin-monitoring centre (answer 1532); the password scrambled.
  std::string CfmmcCompanyId;
  std::string CfmmcKeyId;
  std::string CfmmcPassword;
  // Rights and site settings.
  std::uint8_t PriceViewAllowed = 0;     // client_rights holds "8"
  std::uint8_t BankTransferAllowed = 0;  // client_rights holds "7"
  std::string TabConfirmFlag;            // "1": the settlement bill must be confirmed
  // The flag is the word of the back end the trade link came back to after
  // the log-in, not the log-in's own (see uBillWord.h).
  bool TabConfirmAskedAgain = false;
  std::int32_t MonthBillQueryType = 0;
  std::string InitDate;  // trading date, yyyymmdd
  std::string VersionText;
  std::string UpgradeMode;
  std::uint8_t PreServiceMenu = 0;
  std::uint8_t HisQueryMenu = 0;
  // The previous log-in (answer 1060).
  std::string LastLoginIp;
  std::string LastLoginDate;  // yyyymmdd
  std::string LastLoginTime;  // hhmmss
  // Guaranteed funds (answer 1534), subtracted by the funds answer.
  std::string GuaranteedFunds;
  // The fetchable balance of the last funds answer (1508).
  std::string FetchBalance;
};

}  // namespace vip
