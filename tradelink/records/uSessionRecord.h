#pragma once
// The log-in record TSessionRecord and the main window's operator block
// TROperator.
//
// TSessionRecord crosses into the plug-in libraries by pointer, so its byte
// layout is fixed: packed, 504 bytes, little-endian. The window that receives
// the log-in result is kept as a 32-bit window id (platform::WindowHandle), so
// the layout is the same on 64-bit builds. Text fields hold GBK bytes: write
// and read them with platform::writeFixed/readFixed; the scrambled password
// and token only through the setters below, which refuse a scrambled text
// that does not fit instead of cutting it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/WindowMessages.h"
#include "tradelink/records/ScrambledField.h"

namespace fxdesk {

#pragma pack(push, 1)
struct TSessionRecord {
  platform::WindowHandle Window;  // receives WM_LOGIN_RESULT
  char ServerAddress[16];         // may be full (no NUL)
  std::uint16_t ServerPort;
  char FundAccount[16];
  char Password[32];  // scrambled trade password
  char OpStation[40];
  char DbToken[65];
  char Token[65];  // scrambled session token
  std::int32_t ClientIndex;
  std::int32_t ReturnCode;
  char ErrorText[256];
};
#pragma pack(pop)

static_assert(sizeof(platform::WindowHandle) == 4);
static_assert(sizeof(TSessionRecord) == 504);
static_assert(offsetof(TSessionRecord, Window) == 0);
static_assert(offsetof(TSessionRecord, ServerAddress) == 4);
static_assert(offsetof(TSessionRecord, ServerPort) == 20);
static_assert(offsetof(TSessionRecord, FundAccount) == 22);
static_assert(offsetof(TSessionRecord, Password) == 38);
static_assert(offsetof(TSessionRecord, OpStation) == 70);
static_assert(offsetof(TSessionRecord, DbToken) == 110);
static_assert(offsetof(TSessionRecord, Token) == 175);
static_assert(offsetof(TSessionRecord, ClientIndex) == 240);
static_assert(offsetof(TSessionRecord, ReturnCode) == 244);
static_assert(offsetof(TSessionRecord, ErrorText) == 248);

// Every text field but ServerAddress keeps a terminating NUL.
inline constexpr std::size_t kSessionPasswordCapacity = sizeof(TSessionRecord::Password) - 1;
inline constexpr std::size_t kSessionTokenCapacity = sizeof(TSessionRecord::Token) - 1;
// The longest password the log-in dialog accepts always fits scrambled.
static_assert(scrambledLength(kMaxTradePasswordBytes) <= kSessionPasswordCapacity);
// Longest token whose scrambled form fits the record: 19 bytes. A longer token
// (the back end may send up to kMaxTokenBytes) is refused by SetSessionToken.
inline constexpr std::size_t kSessionTokenMaxSecret = maxScrambledSecret(kSessionTokenCapacity);

// Zero-fills the whole record.
void ClearSession(TSessionRecord& session);

// Plain text fields, cut to their capacity without splitting a character.
void SetSessionServerAddress(TSessionRecord& session, std::string_view address);  // up to 16, may be full
void SetSessionFundAccount(TSessionRecord& session, std::string_view account);    // up to 15
void SetSessionOpStation(TSessionRecord& session, std::string_view station);      // up to 39
void SetSessionDbToken(TSessionRecord& session, std::string_view dbToken);        // up to 64
void SetSessionErrorText(TSessionRecord& session, std::string_view text);         // up to 255

// Scrambled fields: throw ScrambledFieldOverflow when the text does not fit.
void SetSessionPassword(TSessionRecord& session, std::string_view scrambled);
void SetSessionToken(TSessionRecord& session, std::string_view scrambled);

std::string SessionServerAddress(const TSessionRecord& session);
std::string SessionFundAccount(const TSessionRecord& session);
std::string SessionOpStation(const TSessionRecord& session);
std::string SessionDbToken(const TSessionRecord& session);
std::string SessionErrorText(const TSessionRecord& session);
std::string SessionPassword(const TSessionRecord& session);  // scrambled
std::string SessionToken(const TSessionRecord& session);     // scrambled

// The main window's block of account facts, server parameters, rights and
// user settings. In memory only; texts are UTF-8.
struct TROperator {
  // Account, from the log-in answer 200 and the log-in dialog.
  std::string BranchNo;
  std::string FundAccount;
  std::string ClientName;
  std::uint8_t CertRequired = 0;  // client_rights holds "M"
  std::string CertPin;
  // Station text parts: client IP (reply field 2) and network-card address.
  std::string StationPrefix;
  std::string MacAddress;
  // Servers and link settings from the log-in server reply.
  std::string TradeServer;
  std::uint16_t TradePort = 0;
  std::string PushServer;
  std::uint16_t PushPort = 0;
  std::string SafeLevel;  // "pwd" or "ssl"
  // The communication password and the certificate file's password are held
  // scrambled (EncryptText); only the link configuration unscrambles them.
  std::string CommPassword;
  std::string CertFile;
  std::string CertPassword;
  // 0 lets a site whose server certificates do not name their hosts turn the
  // TLS host-name check off (the link logs it); 1, the default, checks.
  std::uint8_t CheckServerHost = 1;
  // Reply items 14 to 17, the push link's security texts, kept only (15
  // and 17 scrambled).
  std::string LinkText14;
  std::string LinkText15;
  std::string LinkText16;
  std::string LinkText17;
  std::string PushLoginName;
  std::string ReuseToken;  // "1" or "0"
  // Texts for the windows.
  std::string Caption;
  std::string SysMessage;
  std::string IdentityInfo;
  std::string MoveHint;
  std::uint8_t CfmmcAutoLogin = 0;
  // One-click hot keys ([HotKey] SB, BB, BS, SS).
  std::string HotKeySB;
  std::string HotKeyBB;
  std::string HotKeyBS;
  std::string HotKeySS;
  // Trading options from ZiZizuv.ini.
  std::uint8_t QEntrustNeedConfirm = 0;
  std::uint8_t DopOpenNeedConfirm = 0;
  std::uint8_t WithDrawAllType = 0;
  std::int32_t QuickEntrustType = 0;
  std::uint8_t TabCancelCode = 0;
  std::uint8_t EnableSmartPrice = 0;
  std::uint8_t EnablePriceEnter = 0;
  std::uint8_t ShowFundOnTop = 0;
  std::uint8_t QuickDropNeedConfirm = 0;
  std::int32_t QuickDropDefaultType = 0;
  std::int32_t QuickDropDefaultStep = 0;
  std::uint8_t QuickDropEnableDrw = 0;
  std::string FrontFundConf;
  std::string FrontFundColor;
  std::uint8_t UseQuickCode = 0;
  std::uint8_t UseQuickMode = 0;
  std::uint8_t DonotClearLastEntrustData = 0;
  std::uint8_t DlClickWithDrawShowMessageBox = 0;
  std::uint8_t UsePriceLink = 0;
  std::uint8_t ConfirmEntrust = 0;
  // Bank tab.
  std::string FetchBalance;
  std::string BkLowerLimitOut;
  std::uint8_t HorizontalEntry = 0;  // [EntrustOrder] Style is 0
  std::uint8_t UseSoundHint = 0;
  std::int32_t SoundTimes = 0;
  std::uint8_t UpDownTab = 0;
  std::uint8_t LeftRightTab = 0;
  std::uint8_t UseAutoLock = 0;
  std::int32_t AutoLockSeconds = 0;
  std::uint8_t TabShowInBottom = 0;
  // Margin-monitoring centre (answer 1532).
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
  std::string LastDate;
  std::string InitDate;  // trading date, yyyymmdd
  std::string VersionText;
  std::string UpgradeMode;
  std::uint8_t PreServiceMenu = 0;
  std::uint8_t HisQueryMenu = 0;
  std::uint8_t BasketPlugAllowed = 0;  // client_rights holds "1"
  std::uint8_t CommPlugAllowed = 0;    // client_rights holds "5"
  std::uint8_t UseRealAmount = 0;
};

}  // namespace fxdesk
