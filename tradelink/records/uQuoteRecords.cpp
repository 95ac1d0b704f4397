/*
 * Moves quote data from a packet row into fixed-size records and turns record texts into keys. The
 * Take functions check that the row has the raw field, then hand its bytes to the Copy functions,
 * which share one zero-then-copy helper. No state is kept between calls.
 */
#include "tradelink/records/uQuoteRecords.h"

#include <algorithm>
#include <cstring>

#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

namespace {

void copyRaw(const void* raw, std::size_t length, void* record, std::size_t size) {
  std::memset(record, 0, size);
  // For a 128-byte record, 100 raw bytes leave the last 28 zero; a null source leaves the whole
  // record zero.
  if (raw != nullptr) std::memcpy(record, raw, std::min(length, size));
}

}  // namespace

void CopyQuoteRecord(const void* raw, std::size_t length, TQuoteRecord& record) {
  copyRaw(raw, length, &record, sizeof record);
}

void CopyArbitQuoteRecord(const void* raw, std::size_t length, TArbitQuoteRecord& record) {
  copyRaw(raw, length, &record, sizeof record);
}

bool TakeQuoteRecord(TBizUnpacker& reader, TQuoteRecord& record) {
  if (!reader.FieldExists(kQuoteRawField)) return false;
  const std::string_view raw = reader.FieldByName(kQuoteRawField)->GetRaw();
  CopyQuoteRecord(raw.data(), raw.size(), record);
  return true;
}

bool TakeArbitQuoteRecord(TBizUnpacker& reader, TArbitQuoteRecord& record) {
  if (!reader.FieldExists(kQuoteRawField)) return false;
  const std::string_view raw = reader.FieldByName(kQuoteRawField)->GetRaw();
  CopyArbitQuoteRecord(raw.data(), raw.size(), record);
  return true;
}

std::string QuoteText(const char* field, std::size_t width) {
  const void* nul = std::memchr(field, 0, width);
  std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
  std::string_view text(field, n);
  const auto first = text.find_first_not_of(' ');
  // An empty or all-blank text must leave here, before the length below is computed from npos.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace fxdesk
