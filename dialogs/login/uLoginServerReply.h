#pragma once
// The log-in dialog's side of the log-in server exchange without the socket:
// the request text, the version check of a reply and the storing of a normal
// reply into the main window's session record, operator block, site fields
// and Client.ini. Reply texts here are the scrambled letters as inflated
// from the reply body (tradelink/toolkit/uLoginFrame.h).

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/login/uLoginServices.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "platform/core/WindowMessages.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

// The "#"-separated fields of a reply's unscrambled text; a field past the
// last reads as empty.
class TReplyFields {
 public:
  explicit TReplyFields(std::string_view letters);
  int Count() const { return unpack_.FieldCount(); }
  std::string operator[](int i) const;

 private:
  TNetUnpack unpack_;
};
// Item i of a ";"-separated list, trimmed.
std::string ReplyItem(std::string_view list, int i);
// A port text: 0 when it is not a number from 0 to 65535.
std::uint16_t ReplyPort(std::string_view text);
// The scrambled form of a link secret; a text the scrambler cannot carry
// (over 255 GBK bytes) is kept empty, so the link refuses to connect rather
// than use a different secret.
std::string ScrambledSecret(const std::string& plain);

// client code "|" account "|" "******" "|" file version "|" "U": the password
// is never sent.
std::string BuildLoginRequestText(std::string_view clientCode, std::string_view account,
                                  std::string_view fileVersion);

enum class TVersionCheck {
  Normal,       // field 0 is not "FALSE"
  Refused,      // mode "0": the client may not log in
  OfferUpdate,  // mode "1": the update is offered
  UnknownMode,  // any other mode
};
struct TVersionRefusal {
  std::string MinVersion;    // field 1
  std::string Mode;          // field 2
  std::string DownloadType;  // field 3
  std::string Url;           // field 4
};
TVersionCheck CheckVersionReply(std::string_view letters, TVersionRefusal& refusal);

// [在线升级] DownloadType and URL; with download kind "3" the URL is the log-in
// server's address, a blank and the given address.
void WriteUpdateSettings(platform::IniFile& ini, std::string_view downloadType, std::string_view url,
                         std::string_view loginServerAddress);

// The values the log-in keeps in Client.ini, written in one rewrite of the
// file, and only those that differ from what the file holds: every rewrite
// waits for the disk, and a log-in that changes nothing writes nothing.
// False when the rewrite failed (reported as every failed write is).
bool WriteLoginSettings(platform::IniFile& ini, std::vector<platform::IniFile::Value> values);

// The security texts of a link in field 0 of a reply, from item `first` on:
// safe level, communication password, certificate file, certificate
// password; the two secrets held scrambled.
struct TReplyLinkSecurity {
  std::string SafeLevel;
  std::string CommPassword;
  std::string CertFile;
  std::string CertPassword;
};
TReplyLinkSecurity ReplyLinkSecurity(std::string_view links, int first);

// Fields 3 to 10 and 12 of a reply into Client.ini: [CFMMC] URL and
// AutoLogin, [MonthBill] QueryType, [Param] CommFiled (scrambled), MoveHint,
// UseConfirmCode and ConfirmCodeType, and the updater's keys.
void StoreReplySettings(const TReplyFields& fields, platform::IniFile& ini,
                        std::string_view loginServerAddress);

// The links of a reply's field 0, stored the same way by both editions: the
// main record cleared and pointed at the dialog, account and password from
// the dialog's record, the trade site's name, address and port and the push
// site's. The record keeps the start of the trade address, the operator
// block the whole host name. The editions' records differ: their helpers
// are found in their own namespace.
template <class Session, class Operator, class Site>
void StoreReplyLinks(std::string_view links, const Session& dialogRecord, platform::WindowHandle dialog,
                     Session& mainRecord, Operator& op, Site& site) {
  ClearSession(mainRecord);
  mainRecord.Window = dialog;
  static_assert(sizeof mainRecord.Password == sizeof dialogRecord.Password);
  std::memcpy(mainRecord.FundAccount, dialogRecord.FundAccount, sizeof mainRecord.FundAccount);
  std::memcpy(mainRecord.Password, dialogRecord.Password, sizeof mainRecord.Password);
  site.FTradeSiteName = ReplyItem(links, 0);
  SetSessionServerAddress(mainRecord, ReplyItem(links, 1));
  op.TradeServer = ReplyItem(links, 1);
  mainRecord.ServerPort = ReplyPort(ReplyItem(links, 2));
  op.TradePort = mainRecord.ServerPort;
  site.FPushSiteName = ReplyItem(links, 10);
  site.FPushServer = ReplyItem(links, 11);
  op.PushServer = platform::trimBlanks(site.FPushServer);
  site.FPushPort = ReplyPort(ReplyItem(links, 12));
  op.PushPort = site.FPushPort;
}

// ParseLoginServerReply's work: clears the main record, points it at the
// dialog, copies account and scrambled password from the dialog's record and
// stores every field. An empty text changes nothing.
void StoreLoginServerReply(std::string_view letters, const TSessionRecord& dialogRecord,
                           platform::WindowHandle dialog, TSessionRecord& mainRecord, TROperator& op,
                           TLoginSiteInfo& site, platform::IniFile& clientIni);

}  // namespace fxdesk
