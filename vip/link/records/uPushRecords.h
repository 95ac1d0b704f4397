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
// read. The asserts below hold the offsets this edition reads.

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

// Quote: every field this edition reads ends within the first 308 bytes.
static_assert(offsetof(TQuoteRecord, ContractCode) == 0);
static_assert(offsetof(TQuoteRecord, PreSquarePrice) == 16);
static_assert(offsetof(TQuoteRecord, OpenPrice) == 24);
static_assert(offsetof(TQuoteRecord, CurrentPrice) == 32);
static_assert(offsetof(TQuoteRecord, BuyPrice1) == 40);
static_assert(offsetof(TQuoteRecord, BuyAmount1) == 48);
static_assert(offsetof(TQuoteRecord, SellPrice1) == 56);
static_assert(offsetof(TQuoteRecord, SellAmount1) == 64);
static_assert(offsetof(TQuoteRecord, HighPrice) == 72);
static_assert(offsetof(TQuoteRecord, LowPrice) == 80);
static_assert(offsetof(TQuoteRecord, AvgPrice) == 88);
static_assert(offsetof(TQuoteRecord, Direction) == 96);
static_assert(offsetof(TQuoteRecord, RealAmount) == 104);
static_assert(offsetof(TQuoteRecord, UnRealAmount) == 108);
static_assert(offsetof(TQuoteRecord, UpLimitPrice) == 120);
static_assert(offsetof(TQuoteRecord, DownLimitPrice) == 128);
static_assert(offsetof(TQuoteRecord, ExchType) == 136);
static_assert(offsetof(TQuoteRecord, BuyLevels) == 212);
static_assert(offsetof(TQuoteRecord, SellLevels) == 260);
static_assert(offsetof(TQuoteRecord, SellLevels) + sizeof(TQuoteRecord::SellLevels) == kQuoteRecordSize);

// Order report.
static_assert(sizeof(TEntrustReportRecord) == kReportRecordSize);
static_assert(offsetof(fxdesk::TEntrustReportRecord, entrust_no) == 0);
static_assert(offsetof(fxdesk::TEntrustReportRecord, fund_account) == 76);
static_assert(offsetof(fxdesk::TEntrustReportRecord, futu_report_no) == 80);
static_assert(sizeof(fxdesk::TEntrustReportRecord::futu_report_no) == 21);
static_assert(offsetof(fxdesk::TEntrustReportRecord, cacel_amount) == 132);
static_assert(offsetof(fxdesk::TEntrustReportRecord, entrust_status) == 144);

// Fill report.
static_assert(sizeof(TBusinessReportRecord) == kReportRecordSize);
static_assert(offsetof(TBusinessReportRecord, entrust_no) == 0);
static_assert(offsetof(TBusinessReportRecord, futures_account) == 4);
static_assert(offsetof(TBusinessReportRecord, futu_business_no) == 36);
static_assert(offsetof(TBusinessReportRecord, contract_code) == 57);
static_assert(offsetof(TBusinessReportRecord, bs_name) == 70);
static_assert(offsetof(TBusinessReportRecord, direction_name) == 79);
static_assert(offsetof(TBusinessReportRecord, business_price) == 88);
static_assert(offsetof(TBusinessReportRecord, business_amount) == 96);
static_assert(offsetof(TBusinessReportRecord, hedge_name) == 104);
static_assert(offsetof(TBusinessReportRecord, fund_account) == 116);
static_assert(offsetof(TBusinessReportRecord, futu_report_no) == 120);
static_assert(offsetof(TBusinessReportRecord, business_total_amount) == 168);
static_assert(offsetof(TBusinessReportRecord, entrust_status) == 184);
static_assert(offsetof(TBusinessReportRecord, business_time) == 212);
static_assert(offsetof(TBusinessReportRecord, frozen_fare) == 240);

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
