/*
 * Turns comma-separated lines into one-click order defaults and back, and passes the price-link
 * rows through unparsed. Both readers go through readLines, which tells a missing file from an
 * unreadable one, and the file functions return an error text that is empty on success. A bad
 * number falls back to its default on reading, whereas one bad cell makes the writer refuse the
 * whole save.
 */
#include "mainwindow/settings/uSettingsCsv.h"

#include <limits>
#include <optional>
#include <system_error>

#include "mainwindow/settings/uSettingsFile.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacketCommon.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

constexpr std::size_t kContractCodeWidth = 7;

// Parses into 32 bits first so that the range check sees the real number: 40000 gives 1, where a
// bare cast would wrap it to -25536. A 0 in the file stays 0.
std::int16_t amountOr1(std::string_view text) {
  std::int32_t v = 0;
  if (!bizpacket::ParseInt32(platform::trimView(text), v)) return 1;
  // A number outside the 16-bit range is no amount, not one to wrap.
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) return 1;
  return static_cast<std::int16_t>(v);
}

double numberOr0(std::string_view text) {
  double v = 0;
  return bizpacket::ParseDouble(text, v) ? v : 0.0;
}

// The file's lines; nullopt when it is missing (error stays empty) or cannot
// be read (error says so).
std::optional<std::vector<std::string>> readLines(const std::filesystem::path& file, std::string& error) {
  std::vector<std::string> lines;
  switch (platform::readGbkLines(file, lines)) {
    case platform::FileReadStatus::Missing:
      return std::nullopt;
    case platform::FileReadStatus::Failed:
      error = SettingsReadErrorText(file);
      return std::nullopt;
    case platform::FileReadStatus::Ok:
      break;
  }
  return lines;
}

}  // namespace

// For example "IF2406,2,x,0.4,0.6," gives IF2406, BuyAmount 2, SellAmount 1 because "x" is no
// number, OverBuy 0.4 and OverSell 0.6.
TQuickEntrustSet ParseQuickEntrustSetLine(std::string_view line) {
  TQuickEntrustSet set;
  // The limit counts GBK bytes, so a double-byte character uses two of the seven.
  set.ContractCode = platform::cutToGbkBytes(TToolKit::GetField(line, 0, ','), kContractCodeWidth);
  set.BuyAmount = amountOr1(TToolKit::GetField(line, 1, ','));
  set.SellAmount = amountOr1(TToolKit::GetField(line, 2, ','));
  set.OverBuy = numberOr0(TToolKit::GetField(line, 3, ','));
  set.OverSell = numberOr0(TToolKit::GetField(line, 4, ','));
  return set;
}

std::string ReadQuickEntrustSets(const std::filesystem::path& file, std::vector<TQuickEntrustSet>& sets) {
  sets.clear();
  std::string error;
  if (auto lines = readLines(file, error))
    for (const std::string& line : *lines)
      if (!platform::trimView(line).empty()) sets.push_back(ParseQuickEntrustSetLine(line));
  return error;
}

std::string WriteQuickEntrustSets(const std::filesystem::path& file,
                                  const std::vector<TQuickEntrustCells>& rows) {
  if (rows.empty()) {
    std::error_code ec;
    // Removing a file that does not exist sets no error code, so saving no rows twice succeeds
    // both times.
    std::filesystem::remove(file, ec);
    return ec ? SettingsWriteErrorText(file) : std::string();
  }
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const TQuickEntrustCells& row : rows) {
    std::string line;
    for (const std::string& cell : row) {
      // A comma inside a cell would shift every later field of the row.
      if (cell.find(',') != std::string::npos) return SettingsWriteErrorText(file);
      line += cell;
      line += ',';
    }
    lines.push_back(std::move(line));
  }
  // Reached only after every row has passed the comma check, so a bad cell in the last row still
  // leaves the old file untouched.
  return platform::writeGbkLines(file, lines) ? std::string() : SettingsWriteErrorText(file);
}

std::string ReadDefaultAmountLines(const std::filesystem::path& file, std::vector<std::string>& lines) {
  std::string error;
  // Assigned only after a successful read, unlike ReadQuickEntrustSets, which empties its result
  // first.
  if (auto read = readLines(file, error)) lines = std::move(*read);
  return error;
}

// An empty list is handed to writeGbkLines like any other, not turned into a deletion as in
// WriteQuickEntrustSets.
std::string WriteDefaultAmountLines(const std::filesystem::path& file,
                                    const std::vector<std::string>& lines) {
  return platform::writeGbkLines(file, lines) ? std::string() : SettingsWriteErrorText(file);
}

}  // namespace fxdesk
