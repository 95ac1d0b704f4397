/*
 * Turns raw push bytes of any length into fixed-size records, and record text into trimmed
 * strings. The three record readers go through CopyRawRecord, so short input leaves zeros and long
 * input is cut.
 */
#include "vip/link/records/uPushRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

namespace vip {

void CopyRawRecord(const void* raw, std::size_t length, void* out, std::size_t recordSize) noexcept {
  std::memset(out, 0, recordSize);
  if (raw && length > 0) std::memcpy(out, raw, std::min(length, recordSize));
}

TQuoteRecord QuoteOf(std::string_view bytes) noexcept {
  TQuoteRecord q;
  std::memset(&q, 0, sizeof q);
  // Only 308 bytes are filled although fxdesk's record has 312; the memset above keeps the last
  // four zero.
  CopyRawRecord(bytes.data(), bytes.size(), &q, kQuoteRecordSize);
  return q;
}

TEntrustReportRecord EntrustReportOf(std::string_view bytes) noexcept {
  TEntrustReportRecord r;
  CopyRawRecord(bytes.data(), bytes.size(), &r, sizeof r);
  return r;
}

TBusinessReportRecord BusinessReportOf(std::string_view bytes) noexcept {
  TBusinessReportRecord r;
  CopyRawRecord(bytes.data(), bytes.size(), &r, sizeof r);
  return r;
}

std::string ReportText(const char* field, std::size_t width) {
  return platform::trimBlanks(platform::readFixed(field, width));
}

}  // namespace vip
