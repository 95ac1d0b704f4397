#pragma once
// Rules of the account pages that need no widget: the bill's collection by
// parts, the bill query's throttle, the bill's file names, the margin
// centre's address and daily marker, the contract margin file, the bank
// request's checks and the booking and history ranges.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uPreServiceRules.h"
#include "platform/core/TextCodec.h"
#include "tradelink/records/uContractRecords.h"

namespace fxdesk {

// ---- Settlement bill

// One bill query in a request header of either edition: daily or monthly,
// the bill date, the operator's month-bill type and the part asked for.
template <class Header>
void SetBillQuery(Header& h, bool monthly, std::int32_t date, std::int32_t type, std::int32_t part) {
  h.month_bill = monthly ? 1 : 0;
  h.begin_date = date;
  h.total_type = type;
  h.vc_frame = part;
}

// A bill arrives in numbered parts; each answer asks for the next. A peer that
// never sends the last part cannot keep the query going: after kMaxBillParts
// parts, or kMaxBillBytes of text, the query stops and what was collected is
// dropped.
inline constexpr int kMaxBillParts = 1000;
inline constexpr std::size_t kMaxBillBytes = 16u << 20;

class TBillCollector {
 public:
  // "-1" starts a new bill (what an earlier failed query left is dropped);
  // any other text is the number of the part just received (0 when not a
  // number). The result is the part to ask for (vc_frame), or none when the
  // bound is reached (the collection is then dropped).
  std::optional<std::int32_t> NextPart(std::string_view partText);
  // false (and the collection dropped) past the size bound.
  bool Append(std::string_view text);
  // The finished bill as lines; the collection is emptied.
  std::vector<std::string> Finish();
  void Drop();
  bool Running() const { return running_; }
  const std::string& Text() const { return FBillText; }

 private:
  std::string FBillText;  // the parts collected so far
  int parts_ = 0;
  bool running_ = false;
};

// The save dialog's proposed name: the picked date as "YYYYMMDD" and
// "日帐单.txt" for a daily bill, "YYYYMM" and "月帐单.txt" for a monthly one.
std::string BillSaveName(bool monthly, int year, int month, int day);

// The bill query button accepts one query in 5 seconds.
class TQueryThrottle {
 public:
  explicit TQueryThrottle(std::uint32_t intervalMs = 5000) : intervalMs_(intervalMs) {}
  // True (and the time kept) when the interval has passed since the last
  // accepted query.
  bool Accept(std::uint32_t nowTicks);

 private:
  std::uint32_t intervalMs_;
  std::optional<std::uint32_t> last_;
};

// ---- Margin-monitoring centre

inline constexpr std::string_view kDefaultCfmmcSite = "https://investorservice.cfmmc.com";

// Every byte outside the unreserved set as %XX (UTF-8 bytes).
std::string UrlEscape(std::string_view text);
// The site's log-in address; each value escaped.
std::string CfmmcLoginAddress(std::string_view base, std::string_view companyId, std::string_view fundAccount,
                              std::string_view keyId, std::string_view password);
// The automatic opening happens once a day: true when the marker file is
// missing or older than today (it is then created or rewritten, dated now);
// false when it is dated today.
bool TakeDailyCfmmcMarker(const std::filesystem::path& marker, std::time_t now);

// ---- Contract margins

// One "BailInfo.csv" line (UTF-8) of a contract.
std::string BailInfoLine(const TContractInfo& contract);
// All lines, ordered by exchange code and contract code (trimmed, ordinal;
// equal keys keep the list's order).
std::vector<std::string> BailInfoLines(
    const std::multimap<std::string, std::unique_ptr<TContractInfo>>& contracts);

}  // namespace fxdesk

namespace fxdesk {

struct TBankReqParam;
struct TPreServiceRecord;

// ---- History queries

// A history query's span and page position in a request header of either
// edition (the position cut to its field).
template <class Header>
void SetHistoryQuery(Header& h, std::int32_t firstDay, std::int32_t lastDay, std::string_view position) {
  platform::writeFixed(h.position_str, platform::cutToGbkBytes(position, sizeof h.position_str - 1));
  h.begin_date = firstDay;
  h.end_date = lastDay;
}

// ---- Bank request

// What the bank panel shows when "确定" is pressed.
struct TBankRequestInput {
  std::vector<std::string> bankEntries;  // cbbBankID items
  int bankIndex = -1;
  bool amountEnabled = true;
  std::string amount;  // edtZzBalance
  bool confirmEnabled = true;
  std::string confirm;     // edtZzConfirmBalance
  int busiFlagIndex = -1;  // cbbBankBusiFlag: 0 "01 银转期", 1 "02 期转银", 2 "04 查银行余额"
  std::string fundPassword;
  std::string bankPassword;
};

enum class TBankFocus : std::uint8_t { None, Amount, Confirm, BusiFlag };

// What a checked bank request sends (both editions).
struct TBankRequest {
  std::string bankNo;           // the first " "-separated field of the bank line
  std::string direction;        // "1" bank to futures, "2" futures to bank, "4" bank balance
  std::string amount;           // the trimmed confirmation
  std::int32_t functionId = 0;  // 1011 transfer, 1013 bank balance
  std::string fundPassword;     // trimmed
  std::string bankPassword;
};

// The ten checks of a bank request; on success the request holds the bank,
// direction, amount, function number and passwords.
TCheckResult CheckBankRequest(const TBankRequestInput& input, TBankRequest& request);
// The same into fxdesk's request record.
TCheckResult CheckBankRequest(const TBankRequestInput& input, TBankReqParam& param);
// A checked request into fxdesk's request record; the request's passwords
// are wiped.
void MoveBankRequest(TBankRequest& request, TBankReqParam& param);

}  // namespace fxdesk
