#pragma once
// Twin of tradelink/records/uReportRecords.h: 308/248-byte raw records, read through fxdesk's records.
// The raw records of the VIP edition's push link: the 308-byte quote of
// "futu_hq_raw" (issue type 16 and the quote snapshot 620200) and the
// 248-byte order and fill reports of "futu_hb_raw" (issue type 17). Their
// fields lie at the offsets of fxdesk's records of the same names
// (tradelink/records/uQuoteRecords.h, uReportRecords.h), so they are read
// through those: a VIP quote is the first 308 bytes of fxdesk's 312-byte
// quote, a fill report is fxdesk's fill report, and an order report is
// fxdesk's 232-byte order report followed by 16 bytes this edition does not
// read. The asserts below hold the sizes this edition relies on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/records/uReportRecords.h"

namespace vip {

inline constexpr std::size_t kQuoteRecordSize = 308;
inline constexpr std::size_t kReportRecordSize = 248;
inline constexpr std::string_view kQuoteRawField = fxdesk::kQuoteRawField;  // "futu_hq_raw"
inline constexpr std::string_view kReportRawField = "futu_hb_raw";

using TQuoteRecord = fxdesk::TQuoteRecord;
using TBusinessReportRecord = fxdesk::TBusinessReportRecord;

#pragma pack(push, 1)
struct TEntrustReportRecord {
  fxdesk::TEntrustReportRecord Shared;  // the first 232 bytes
  char Tail[16];
};
#pragma pack(pop)

// fxdesk's headers hold every offset of these records; what this edition
// adds is that the fields it reads fit its shorter raw values.
// Quote: every field this edition reads ends within the first 308 bytes.
static_assert(offsetof(TQuoteRecord, SellLevels) + sizeof(TQuoteRecord::SellLevels) == kQuoteRecordSize);
// Order report: fxdesk's 232 bytes and the unread tail.
static_assert(sizeof(TEntrustReportRecord) == kReportRecordSize);
static_assert(sizeof(fxdesk::TEntrustReportRecord) + sizeof(TEntrustReportRecord::Tail) == kReportRecordSize);
// Fill report: fxdesk's record as it is.
static_assert(sizeof(TBusinessReportRecord) == kReportRecordSize);

// The hedge text of a fill is 9 bytes wide in this edition.
inline constexpr std::size_t kFillHedgeWidth = 9;

// Copies a raw record value into a record of recordSize bytes at out: a
// longer value is cut, a shorter one leaves the rest zero. Never reads past
// length bytes nor writes past recordSize.
void CopyRawRecord(const void* raw, std::size_t length, void* out, std::size_t recordSize) noexcept;

// The records from queued bytes (cut or zero-filled as above).
TQuoteRecord QuoteOf(std::string_view bytes) noexcept;
TEntrustReportRecord EntrustReportOf(std::string_view bytes) noexcept;
TBusinessReportRecord BusinessReportOf(std::string_view bytes) noexcept;

// A report's text field: at most its width, up to the first NUL, trimmed.
std::string ReportText(const char* field, std::size_t width);
template <std::size_t N>
std::string ReportText(const char (&field)[N]) {
  return ReportText(field, N);
}

}  // namespace vip
