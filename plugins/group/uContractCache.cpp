/*
 * Reads a comma-separated contract file into records and looks them up by code. LoadBailFile turns
 * each non-blank line into a record with ParseBailLine and files it under a normalised key; Find
 * normalises its argument the same way. The cache owns the records, so a pointer from Find ends
 * with the next successful load of an existing file or with Clear.
 */
#include "plugins/group/uContractCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "plugins/group/uSDK.h"

namespace basketplug {

namespace {

// Loading and lookup share this key form: " if2406 " and "IF2406" meet.
std::string upper(std::string_view text) {
  std::string out(platform::trimView(text));
  for (char& c : out) c = platform::asciiUpper(c);
  return out;
}

std::int32_t intOf(const std::string& text) {
  return platform::parseInt32(platform::trimBlanks(text)).value_or(0);
}

double realOf(const std::string& text) {
  const std::string t = platform::trimBlanks(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole text must be a finite number: "0.2" gives 0.2, while "0.2x" and "1e999" give 0.
  return end != nullptr && *end == '\0' && std::isfinite(v) ? v : 0;
}

}  // namespace

fxdesk::TContractInfo TContractCache::ParseBailLine(std::string_view line) {
  fxdesk::TContractInfo info;
  std::memset(&info, 0, sizeof info);
  auto field = [&](int i) { return TToolKit::GetField(line, i, ','); };
  platform::writeFixed(info.futu_exch_type, platform::trimBlanks(field(0)));
  platform::writeFixed(info.contract_code, platform::trimBlanks(field(1)));
  platform::writeFixed(info.contract_name, platform::trimBlanks(field(2)));
  info.amount_per_hand = intOf(field(3));
  info.futu_price_step = realOf(field(4));
  info.hold_unit = intOf(field(5));
  info.limited_amount = intOf(field(6));
  info.open_bail_ratio = realOf(field(7));
  return info;
}

bool TContractCache::LoadBailFile(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::vector<std::string> lines;
  if (platform::readGbkLines(file, lines) != platform::FileReadStatus::Ok) {
    if (error) *error = "合约信息文件无法读取：" + file.string();
    return false;
  }
  // Cleared only after the read succeeded, so a failed read keeps the old contracts.
  contracts_.clear();
  for (const auto& line : lines) {
    if (platform::trimView(line).empty()) continue;
    auto info = std::make_unique<fxdesk::TContractInfo>(ParseBailLine(line));
    // The key is built before emplace takes over the record, so reading info here is still valid.
    contracts_.emplace(upper(platform::readFixed(info->contract_code)), std::move(info));
  }
  return true;
}

const fxdesk::TContractInfo* TContractCache::Find(std::string_view code) const {
  auto it = contracts_.find(upper(code));
  return it == contracts_.end() ? nullptr : it->second.get();
}

}  // namespace basketplug
