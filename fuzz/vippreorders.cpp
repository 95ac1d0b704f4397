// Arbitrary bytes as the VIP edition's pre-order store (PreEntrust.xml, whose
// items keep the trading code): a file that does not load must come through
// every operation unchanged; one that loads must list, read and update
// without fault, read each listed item with the trading code the list shows,
// and keep the trading code of a pre-order added to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tests/vip/link/Samples.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace {

using TK = vip::TBusinessToolKit;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Field n (from 0) of a listed row "id;code;…;futures_account;status;".
std::string RowField(const std::string& row, std::size_t n) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    from = row.find(';', from);
    if (from == std::string::npos) return {};
    ++from;
  }
  return row.substr(from, row.find(';', from) - from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("vippreorders");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path store = scratch.dir / "PreEntrust.xml";
  fuzzsupport::writeBytes(store, bytes);
  // The file was written just now, so it is today's and stays.
  const std::time_t now = std::time(nullptr);

  std::vector<std::string> rows;
  std::string error;
  const bool listed = TK::ListPreEntrusts(store, rows, "", now, &error);
  if (!listed) {
    Check(!error.empty() && rows.empty());
    // Damaged: nothing read, updated or added, the file as it was.
    vip::TEntrustRecord record = viptest::Entrust();
    Check(!TK::ReadPreEntrust(store, "1", record) && !TK::UpdatePreEntrust(store, "1", -1) &&
          TK::AddPreEntrust(store, record, "10:00:00").empty() && fuzzsupport::readBytes(store) == bytes);
    return 0;
  }
  std::set<std::string> ids;
  for (const std::string& row : rows) {
    // The newest item of an id is the one read; a row whose texts hold the
    // separator cannot be split again.
    if (!ids.insert(RowField(row, 0)).second || std::count(row.begin(), row.end(), ';') != 10) continue;
    vip::TEntrustRecord record{};
    if (!TK::ReadPreEntrust(store, RowField(row, 0), record)) continue;
    Check(record.entrust_source == TK::kPreEntrustSource);
    // The record's field holds at most its width of the listed code.
    const std::string code = platform::trimBlanks(platform::readFixed(record.futures_account));
    Check(platform::trimBlanks(RowField(row, 8)).starts_with(code));
  }
  if (!rows.empty()) (void)TK::UpdatePreEntrust(store, RowField(rows.front(), 0), -1);
  const std::string id = TK::AddPreEntrust(store, viptest::Entrust(), "10:00:00");
  if (!id.empty()) {
    vip::TEntrustRecord back{};
    Check(TK::ReadPreEntrust(store, id, back));
    Check(platform::readFixed(back.futures_account) == "T001");
    Check(platform::readFixed(back.contract_code) == "IF2412");
  }
  (void)TK::ListPreEntrusts(store, rows, ",0,", now, nullptr);
  return 0;
}
