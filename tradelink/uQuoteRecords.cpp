/*
 * Copies raw quote bytes into fixed-size records and reads trimmed text out of fixed-width fields.
 */
#include "tradelink/uQuoteRecords.h"

#include <algorithm>
#include <cstring>

namespace fxdesk {

namespace {

void copyRaw(const void* raw, std::size_t length, void* record, std::size_t size) {
  // Zeroed first so that short input leaves no old data behind: 10 bytes into a 16-byte record
  // leave 6 zero bytes. Longer input is cut at the record's size.
  std::memset(record, 0, size);
  if (raw != nullptr) std::memcpy(record, raw, std::min(length, size));
}

}  // namespace

void CopyQuoteRecord(const void* raw, std::size_t length, TQuoteRecord& record) {
  copyRaw(raw, length, &record, sizeof record);
}

void CopyArbitQuoteRecord(const void* raw, std::size_t length, TArbitQuoteRecord& record) {
  copyRaw(raw, length, &record, sizeof record);
}

std::string QuoteText(const char* field, std::size_t width) {
  const void* nul = std::memchr(field, 0, width);
  // Text that fills the whole width has no closing zero, so the width ends it.
  std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
  std::string_view text(field, n);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace fxdesk
