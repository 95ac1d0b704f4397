#pragma once
// Pushed order reports (644491) and fill reports (644492): the fields of the
// message turned into TEntrustReportRecord / TBusinessReportRecord, and the
// two answer handlers that queue the records for the report thread and the
// position-update thread.
//
// A report that cannot be converted (a numeric field that is missing or no
// number, an empty status or order type) is not dropped quietly: the handler
// writes the reason to the application log and the status line, and still
// rebuilds the positions, since the order or fill it stood for has happened.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uReportRecords.h"

class TBaseProessThread;  // tradelink/uCommThread.h

namespace fxdesk {

class IMainWindowServices;
struct TSessionRecord;

// A report field that cannot be taken into the record.
class EReportConversion : public std::runtime_error {
 public:
  EReportConversion(std::string field, const std::string& what)
      : std::runtime_error(what), field_(std::move(field)) {}
  const std::string& Field() const noexcept { return field_; }

 private:
  std::string field_;
};

// Fill the record from the reader's current row, field by field in layout
// order; the record is zero-filled first. Throw EReportConversion naming the
// first field that cannot be converted.
void BuildEntrustReportRecord(TBizUnpacker& reader, TEntrustReportRecord& record);
void BuildBusinessReportRecord(TBizUnpacker& reader, TBusinessReportRecord& record);

// Order types whose order reports are ignored altogether ("2", "4", "5").
bool IsIgnoredEntrustType(char futuEntrustType) noexcept;

// Whether a report's fund account is the session's: the session's account,
// trimmed, read as a number equals the report's. An account that is no
// number reads as notANumber, or owns no report without one.
bool IsOwnFundAccount(std::string_view sessionAccount, std::int32_t reportFundAccount,
                      std::optional<std::int32_t> notANumber);
// An own report: the group plug-in is not acting for clients and the
// session's fund account (0 when no number) is the report's.
bool IsOwnReport(const TSessionRecord& session, std::int32_t reportFundAccount, bool groupPluginActive);

// Where the report handlers put their results.
struct TReportSinks {
  TBaseProessThread* report = nullptr;  // the report thread: kinds 2 and 3
  TBaseProessThread* update = nullptr;  // the position-update thread: kind 3
  // Rebuilds the positions at once (TUpdateProessThread::RefreshHolds).
  std::function<void()> refreshHolds;
};

// Texts of a failed conversion (status line and application log).
inline constexpr std::string_view kEntrustReportFailText = "『委托回报』处理失败：";
inline constexpr std::string_view kBusinessReportFailText = "『成交回报』处理失败：";

// 644491: ignored for errorNo != 0 and for the ignored order types; an own
// report is queued as kind 2; the positions are rebuilt for every report
// that is not ignored.
void EntrustReportAnswer(IMainWindowServices& main, const TReportSinks& sinks, TBizUnpacker& reader,
                         std::int32_t errorNo);
// 644492: ignored for errorNo != 0; an own report is queued as kind 3 on the
// report thread; every report is queued as kind 3 on the position-update
// thread.
void BusinessReportAnswer(IMainWindowServices& main, const TReportSinks& sinks, TBizUnpacker& reader,
                          std::int32_t errorNo);

class TProcessRecvData;
class TContractMarginsPager;
// Routes 644491, 644492 and 1510 of the answer dispatcher to the handlers
// above and to the contract-margin pager. The pager and the threads in
// sinks must outlive the dispatcher's use of them.
void InstallReportAnswers(TProcessRecvData& dispatcher, IMainWindowServices& main, TReportSinks sinks,
                          TContractMarginsPager& margins);

}  // namespace fxdesk
