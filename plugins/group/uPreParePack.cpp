/*
 * Turns window input, session values and client records into request fields and writes them into
 * the caller's packer. A builder lists its values as Fld entries and hands them to emit, which
 * declares the fields and then fills the row. Secrets are unscrambled while that list is being
 * made, so a damaged one throws before emit touches the packer. Number texts go through num, which
 * falls back to 0, or strictNum, which throws. For a client, the database token opens the token
 * session, and later token requests carry the session token.
 */
#include "plugins/group/uPreParePack.h"

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace basketplug {

namespace {

// One declared field and its value; an empty value leaves the field unset.
// The value may be a password or a token: it is wiped when the field goes.
struct Fld {
  // Held as a pointer, not copied, so it must outlive the entry; the builders pass string
  // literals.
  const char* name;
  char type;
  // Used by emit for string fields only; integers carry 0 here, and for floats emit passes its own
  // 3.
  std::int32_t width;
  TBizValue value;
  ~Fld() { value.Wipe(); }
};

Fld Str(const char* name, std::int32_t width, std::string_view value) {
  return {name, kBizTypeString, width, TBizValue(value)};
}
// Declares the field but gives it no value, so the request keeps its full set of fields while this
// one stays unset.
Fld StrNone(const char* name, std::int32_t width) { return {name, kBizTypeString, width, TBizValue()}; }
Fld Int(const char* name, std::int32_t value) { return {name, kBizTypeInt, 0, TBizValue(value)}; }
Fld Flt(const char* name, double value) { return {name, kBizTypeFloat, 3, TBizValue(value)}; }

// The list's entries live until the emit call is finished, and their destructors then wipe the
// values. The list order is the order in which the fields are declared.
void emit(TBizPacker& p, std::initializer_list<Fld> fields) {
  p.BeginPack();
  for (const Fld& f : fields) {
    if (f.type == kBizTypeInt) {
      p.AddIntField(f.name);
    } else if (f.type == kBizTypeFloat) {
      p.AddFloatField(f.name, 3);
    } else {
      p.AddStrField(f.name, f.width);
    }
  }
  // A second pass, so all fields are declared before the first value is set. Values are placed by
  // field name, so a name should occur once in a list.
  for (const Fld& f : fields) {
    if (!f.value.IsEmpty()) p.FieldByName(f.name)->SetValue(f.value);
  }
  p.EndPack();
}

// The number a text reads as; 0 when it is none.
std::int32_t num(std::string_view text) { return platform::parseInt32(platform::trimView(text)).value_or(0); }

// The number a text reads as; a text that is no number refuses the request.
std::int32_t strictNum(std::string_view text, std::string_view what) {
  // Throws with the field name and the text in the message. Callers convert before calling emit,
  // so a refused request leaves the packer as it was.
  auto v = platform::parseInt32(platform::trimView(text));
  if (!v) throw TPackRefused(std::string(what) + "不是数字：" + std::string(text));
  return *v;
}

// Keeps "no number" apart from a real 0, which lets each caller choose its own fallback.
std::optional<double> realOf(std::string_view text) {
  std::string t(platform::trimView(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // The whole trimmed text must be used up: "3500.5" is read, "3500.5x" gives nullopt.
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

std::string clientAccount(const TAgencyClientRecord& c) {
  return platform::trimBlanks(platform::readFixed(c.FundAccount));
}
// Throws TPackRefused for a damaged token, which stops the calling builder before anything is
// packed.
platform::SecretText clientToken(const TAgencyClientRecord& c) {
  return Unscramble(platform::readFixed(c.Token), "令牌");
}

// Head of the classic requests up to the password.
std::string account(const TPackSource& s) { return HostAccount(s); }

}  // namespace

// The clear text moves straight into a SecretText, which wipes it when it goes. The word in what
// begins the error message, so the user can tell a password from a token.
platform::SecretText Unscramble(std::string_view scrambled, std::string_view what) {
  auto clear = TryDecryptText(platform::trimView(scrambled));
  if (!clear) throw TPackRefused(std::string(what) + "无法还原");
  return platform::SecretText(std::move(*clear));
}

// Session is dereferenced without a check, here and in the three functions below, so the source
// must have it set before a builder uses them.
std::string HostAccount(const TPackSource& src) {
  return platform::trimBlanks(fxdesk::SessionFundAccount(*src.Session));
}
std::string HostStation(const TPackSource& src) {
  return platform::trimBlanks(fxdesk::SessionOpStation(*src.Session));
}
platform::SecretText HostPassword(const TPackSource& src) {
  return Unscramble(fxdesk::SessionPassword(*src.Session), "密码");
}
platform::SecretText HostToken(const TPackSource& src) {
  return Unscramble(fxdesk::SessionToken(*src.Session), "令牌");
}

// Expands to the five leading fields of the classic requests, signed with the host's own account
// and password. It reads a variable called s, so a builder using it must name its source parameter
// that way. The password width is an argument because the requests differ: 15 in some, 256 in
// others.
#define HEAD(fn, pwWidth)                                                                       \
  Str("op_entrust_way", 1, "L"), Str("op_station", 64, HostStation(s)), Int("function_id", fn), \
      Int("fund_account", num(account(s))), Str("password", pwWidth, HostPassword(s))

// Asks on behalf of the host account; no combination number is sent.
void TPreParePack::PackQueryAgencyGroups(P& p, S s) {
  emit(p, {HEAD(FN_QUERY_AGENCY_GROUPS, 15), Str("check_field", 256, s.CheckField)});
}

void TPreParePack::PackAddAgencyGroup(P& p, S s, T groupNo, T groupName, T orderMode) {
  // Converted strictly and ahead of emit, so a bad number refuses the new group instead of going
  // out as 0. With both numbers bad, the message names combine_no.
  const std::int32_t combine = strictNum(s.CombineNo, "combine_no");
  const std::int32_t group = strictNum(groupNo, "group_no");
  emit(p, {HEAD(FN_ADD_AGENCY_GROUP, 256), Int("combine_no", combine), Int("group_no", group),
           Str("group_name", 256, platform::trimView(groupName)), Str("futu_base_type", 1, orderMode),
           Str("check_field", 256, s.CheckField)});
}

// Numbers go through num here, so an unreadable one is sent as 0. The widths are this request's
// own: group_name and check_field have 255, against 256 when adding a group.
void TPreParePack::PackModifyAgencyGroup(P& p, S s, T groupNo, T groupName, T orderMode) {
  emit(p, {HEAD(FN_MODIFY_AGENCY_GROUP, 15), Int("combine_no", num(s.CombineNo)),
           Int("group_no", num(groupNo)), Str("group_name", 255, groupName),
           Str("futu_base_type", 1, orderMode), Str("check_field", 255, s.CheckField)});
}

void TPreParePack::PackDeleteAgencyGroup(P& p, S s, T groupNo) {
  emit(p, {HEAD(FN_DELETE_AGENCY_GROUP, 15), Int("combine_no", num(s.CombineNo)),
           Int("group_no", num(groupNo)), Str("check_field", 256, s.CheckField)});
}

// Two accounts travel in this request: fund_account from HEAD is the host's, fund_account_join is
// the client entering the group. All five numbers must be readable or nothing is packed.
void TPreParePack::PackAddAgencyClient(P& p, S s, T groupNo, T acct, T baseRatio, T orderNo) {
  const std::int32_t combine = strictNum(s.CombineNo, "combine_no");
  const std::int32_t group = strictNum(groupNo, "group_no");
  const std::int32_t join = strictNum(acct, "fund_account_join");
  const std::int32_t ratio = strictNum(baseRatio, "futu_base_ratio");
  const std::int32_t order = strictNum(orderNo, "order_no");
  emit(p, {HEAD(FN_ADD_AGENCY_CLIENT, 15), Int("combine_no", combine), Int("group_no", group),
           Int("fund_account_join", join), Int("futu_base_ratio", ratio), Int("order_no", order),
           Str("check_field", 256, s.CheckField)});
}

// Carries the same fields as adding a client, but converts the numbers with num and declares the
// password with width 256.
void TPreParePack::PackModifyAgencyClient(P& p, S s, T groupNo, T acct, T baseRatio, T orderNo) {
  emit(p, {HEAD(FN_MODIFY_AGENCY_CLIENT, 256), Int("combine_no", num(s.CombineNo)),
           Int("group_no", num(groupNo)), Int("fund_account_join", num(acct)),
           Int("futu_base_ratio", num(baseRatio)), Int("order_no", num(orderNo)),
           Str("check_field", 255, s.CheckField)});
}

// The group number and the joined account together name the membership; ratio and order number are
// not needed.
void TPreParePack::PackDeleteAgencyClient(P& p, S s, T groupNo, T acct) {
  emit(p,
       {HEAD(FN_DELETE_AGENCY_CLIENT, 15), Int("combine_no", num(s.CombineNo)), Int("group_no", num(groupNo)),
        Int("fund_account_join", num(acct)), Str("check_field", 256, s.CheckField)});
}

#undef HEAD

// HEAD is not used because account and password are the client's here; only the station comes from
// the host. The client's password arrives scrambled and is unscrambled, while the combination
// password is just trimmed.
void TPreParePack::PackCheckAgencyPassword(P& p, S s, T acct, T scrambledPassword, T combinePassword) {
  emit(p, {Str("op_entrust_way", 1, "L"), Str("op_station", 64, HostStation(s)),
           Int("function_id", FN_CHECK_AGENCY_PASSWORD), Int("fund_account", num(acct)),
           Str("password", 15, Unscramble(scrambledPassword, "密码")),
           Str("combine_password", 256, platform::trimView(combinePassword)),
           Int("combine_no", num(s.CombineNo)), Str("check_field", 256, s.CheckField)});
}

// Asks for one day when billType is 0 and otherwise for the whole month containing billDate. The
// second date is accepted but not used.
void TPreParePack::PackQuerySettlementBill(P& p, S s, T acct, T password, std::int32_t billType,
                                           std::int32_t billDate, std::int32_t, T totalType, T frame) {
  std::int32_t begin = billDate;
  std::int32_t end = billDate;
  std::string total = "0";
  if (billType != 0) {
    using namespace std::chrono;
    // Dates are integers in year-month-day digits: 20240215 splits into 20240215 / 10000 = 2024,
    // 202402 % 100 = 2 and 20240215 % 100 = 15.
    const year_month_day ymd{year(billDate / 10000), month(static_cast<unsigned>(billDate / 100 % 100)),
                             day(static_cast<unsigned>(billDate % 100))};
    // Dropping the day digits gives 20240200; adding 1 and the month's 29 days gives 20240201 to
    // 20240229.
    begin = billDate / 100 * 100 + 1;
    end = billDate / 100 * 100 + TToolKit::DaysInMonth(ymd);
    // The caller's total type counts for a month only; a single day keeps "0".
    total = std::string(totalType);
  }
  // Account and password are the ones passed in, with the password packed as given. An empty frame
  // leaves vc_frame unset rather than sending an empty text.
  emit(p, {Str("op_entrust_way", 256, "L"), Str("op_station", 256, HostStation(s)),
           Int("function_id", FN_QUERY_SETTLEMENT_BILL), Int("fund_account", num(acct)),
           Str("password", 256, password), Int("begin_date", begin), Int("end_date", end),
           Str("total_type", 256, total), Str("money_type", 256, "0"),
           frame.empty() ? StrNone("vc_frame", 256) : Str("vc_frame", 256, frame),
           Str("check_field", 256, s.CheckField)});
}

// First step of a client's log-in, so it relies on the password and needs no token.
void TPreParePack::PackGetDbToken(P& p, S s, C client, T clearPassword) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("password", 256, clearPassword),
           Str("op_station", 256, HostStation(s)), Str("op_entrust_way", 256, "L")});
}

// Needs DbToken filled in beforehand. That token is packed as stored, whereas the session token in
// Token is kept scrambled and has to be unscrambled.
void TPreParePack::PackOpenTokenSession(P& p, S s, C client) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("op_station", 64, HostStation(s)),
           Str("db_token", 64, platform::readFixed(client.DbToken)), Str("reuse_token", 1, "1"),
           Int("heartbeat_time", 180), Int("report_flag", 1)});
}

// The session is named by account, token and client index together, all from the client's record.
// Nothing is taken from the host, hence the unnamed source.
void TPreParePack::PackCloseTokenSession(P& p, S, C client) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("token", 64, clientToken(client)),
           Int("client_index", client.ClientIndex)});
}

// Sends the same heartbeat_time as PackOpenTokenSession; the value is written out in both places.
void TPreParePack::PackTokenHeartbeat(P& p, S, C client) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("token", 64, clientToken(client)),
           Int("client_index", client.ClientIndex), Int("heartbeat_time", 180)});
}

// The two secrets arrive in different forms: the token is unscrambled here, the password is packed
// as given.
void TPreParePack::PackQRTConfirmBill(P& p, S, T acct, T password, T scrambledToken) {
  emit(p, {Int("fund_account", num(acct)), Str("token", 64, Unscramble(scrambledToken, "令牌")),
           Str("bill_flag", 1, "1"), Str("password", 256, password)});
}

void TPreParePack::PackCheckContract(P& p, S, T code, T acct, T scrambledToken) {
  std::string upper(code);
  // Changes ASCII letters only: "if2406" is sent as "IF2406". The exchange is left unset, so the
  // code alone names the contract.
  for (char& c : upper) c = platform::asciiUpper(c);
  emit(p, {Int("fund_account", num(acct)), Str("token", 255, Unscramble(scrambledToken, "令牌")),
           StrNone("futu_exch_type", 2), Str("contract_code", 20, upper), StrNone("futures_account", 12),
           Str("hedge_type", 1, "0")});
}

// Unlike PackCheckContract, this sends the code in the letter case given and fills in the
// exchange. A price that does not read as a number goes out as 0.0.
void TPreParePack::PackCheckEntrustPrice(P& p, S, T exchType, T code, T bs, T kp, T price, T hedge, T acct,
                                         T scrambledToken) {
  emit(p, {Int("fund_account", num(acct)), Str("token", 255, Unscramble(scrambledToken, "令牌")),
           Str("op_entrust_way", 1, "L"), Str("futu_exch_type", 2, exchType), Str("contract_code", 20, code),
           StrNone("futures_account", 12), Str("hedge_type", 1, hedge), Str("entrust_bs", 1, bs),
           Str("futures_direction", 1, kp), Flt("futu_entrust_price", realOf(price).value_or(0.0))});
}

// The order belongs to the client whose account and token are passed; the host supplies just the
// station.
void TPreParePack::PackWithdrawEntrust(P& p, S s, T entrustNo, T acct, T scrambledToken) {
  emit(p, {Int("fund_account", num(acct)), Str("token", 64, Unscramble(scrambledToken, "令牌")),
           Str("op_entrust_way", 1, "L"), Str("op_station", 64, HostStation(s)),
           Int("entrust_no", num(entrustNo))});
}

void TPreParePack::PackSendAgencyEntrust(P& p, S s, const TCombineOrderItem& item, std::int32_t batchNo) {
  // The explicit size keeps the read within the fixed field of the packed record.
  const std::string price = platform::readFixed(item.Price, sizeof item.Price);
  const auto value = realOf(price);
  // A usable non-zero price gives 0, anything else 1: "3500.5" sends price 3500.5 with 0, while
  // "0", a blank or unreadable text sends price 0.0 with 1.
  const std::int32_t prop = value && *value != 0.0 ? 0 : 1;
  // The client's account goes in fund_account and the host's in fund_account_main. The
  // one-character members have no closing NUL, so each is passed as a view of length 1. The
  // password field is declared but left unset, as the token identifies the client.
  emit(p, {Int("fund_account", item.FundAccount),
           Str("token", 64, Unscramble(platform::readFixed(item.Token, sizeof item.Token), "令牌")),
           Str("op_station", 64, HostStation(s)), Str("op_entrust_way", 1, "L"), StrNone("password", 15),
           Int("combine_no", item.CombineNo), Int("group_no", item.GroupNo),
           Str("futu_exch_type", 2, platform::readFixed(item.ExchType, sizeof item.ExchType)),
           StrNone("futures_account", 12),
           Str("contract_code", 32, platform::readFixed(item.ContractCode, sizeof item.ContractCode)),
           Str("entrust_bs", 1, std::string_view(&item.EntrustBs, 1)),
           Str("futures_direction", 1, std::string_view(&item.FuturesDirection, 1)),
           Str("hedge_type", 1, std::string_view(&item.HedgeType, 1)),
           Flt("futu_entrust_price", value.value_or(0.0)),
           Str("futu_base_type", 1, std::string_view(&item.OrderMode, 1)),
           Int("fund_account_main", num(HostAccount(s))), Int("entrust_amount", item.Lots),
           Int("batch_no", batchNo), Int("futu_entrust_prop", prop)});
}

// Account and token both come from the client's record, so the two cannot belong to different
// clients.
void TPreParePack::PackQueryFund(P& p, S, C client) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("token", 64, clientToken(client)),
           Str("money_type", 1, "0")});
}

// The position is packed as given and nothing is remembered between calls, so continuing a query
// is up to the caller.
void TPreParePack::PackQueryHold(P& p, S, C client, T position) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("token", 64, clientToken(client)),
           StrNone("contract_code", 20), Str("query_direction", 1, "1"), Str("query_mode", 1, "0"),
           Int("request_num", 50), Str("position_str", 128, position), Int("action_in", 1)});
}

// The status field is declared but unset, so the request names no particular order status.
void TPreParePack::PackQueryEntrusts(P& p, S, C client, T position) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("token", 64, clientToken(client)),
           StrNone("en_entrust_status", 32), Str("query_direction", 1, "1"), Int("request_num", 50),
           Str("position_str", 128, position)});
}

void TPreParePack::PackQueryBusiness(P& p, S, C client, T position) {
  emit(p, {Int("fund_account", num(clientAccount(client))), Str("token", 64, clientToken(client)),
           Str("query_direction", 1, "1"), Int("request_num", 50), Str("position_str", 128, position)});
}

// Signed with the host's account and token, not a client's, so a damaged host token refuses it.
// The combination number limits it to this window's combination.
void TPreParePack::PackQueryAgencyEntrusts(P& p, S s, std::int32_t batchNo, T position, T hideFilter) {
  emit(p, {Int("fund_account", num(HostAccount(s))), Str("token", 64, HostToken(s)),
           Int("combine_no", num(s.CombineNo)), Int("batch_no", batchNo), StrNone("futu_exch_type", 2),
           StrNone("contract_code", 32), Str("query_direction", 1, "1"), Int("request_num", 50),
           Str("position_str", 255, position), Str("hide_status", 4, hideFilter)});
}

// Takes the batch number as text, unlike PackQueryAgencyEntrusts, and an unreadable one becomes 0.
// There is no hide_status field here.
void TPreParePack::PackQueryAgencyEntrustDetails(P& p, S s, T batchNo, T position) {
  emit(p, {Int("fund_account", num(HostAccount(s))), Str("token", 64, HostToken(s)),
           Int("combine_no", num(s.CombineNo)), Int("batch_no", num(batchNo)), StrNone("futu_exch_type", 2),
           StrNone("contract_code", 32), Str("query_direction", 1, "1"), Int("request_num", 50),
           Str("position_str", 255, position)});
}

}  // namespace basketplug
