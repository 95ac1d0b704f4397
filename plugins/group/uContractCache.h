#pragma once
// The group window's contract cache: BailInfo.csv of the user folder, which
// the host writes with one contract a line in the fields exchange type,
// contract code, contract name, amount per hand, price step, hold unit,
// limited amount and open margin ratio. Keyed by the upper-case contract
// code; two lines of the same code are both kept.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "tradelink/records/uContractRecords.h"

namespace basketplug {

class TContractCache {
 public:
  // One line as a record: texts cut to their fields, missing or bad numbers 0.
  static fxdesk::TContractInfo ParseBailLine(std::string_view line);

  // Replaces the cache by the file's lines when the file exists; a missing
  // file leaves the cache as it is. False (and the reason) when the file
  // exists but cannot be read.
  bool LoadBailFile(const std::filesystem::path& file, std::string* error = nullptr);

  // A record of the code (any letter case); nullptr when none.
  const fxdesk::TContractInfo* Find(std::string_view code) const;
  std::size_t Count() const { return contracts_.size(); }
  void Clear() { contracts_.clear(); }

 private:
  std::multimap<std::string, std::unique_ptr<fxdesk::TContractInfo>> contracts_;
};

}  // namespace basketplug
