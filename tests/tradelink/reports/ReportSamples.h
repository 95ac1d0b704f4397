#pragma once
// Packets for the report tests: a one-dataset answer of text columns, packed
// in format 2 and opened by a reader that the sample keeps.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/LocalTime.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

// An answer whose rows may name different fields: the columns are the union,
// in first-seen order; a field a row lacks is empty there.
class Answer {
 public:
  explicit Answer(std::vector<Fields> rows) {
    std::vector<std::string> columns;
    for (const auto& row : rows)
      for (const auto& [name, value] : row)
        if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
    auto packer = NewBizPacker(TBizFormat::Biz2);
    packer->BeginPack();
    for (const auto& c : columns) packer->AddStrField(c, 255);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) packer->AddRow();
      for (const auto& [name, value] : rows[i]) packer->FieldByName(name)->SetText(value);
    }
    packer->EndPack();
    body_ = std::string(packer->GetPack());
    reader_ = NewBizUnpacker(TBizFormat::Biz2);
    reader_->OpenPacket(body_);
  }
  TBizUnpacker& Reader() { return *reader_; }

 private:
  std::string body_;
  std::unique_ptr<TBizUnpacker> reader_;
};

// Replaces or adds fields of a row.
inline Fields With(Fields base, const Fields& changes) {
  for (const auto& [name, value] : changes) {
    bool found = false;
    for (auto& f : base)
      if (f.first == name) {
        f.second = value;
        found = true;
      }
    if (!found) base.emplace_back(name, value);
  }
  return base;
}

inline Fields Without(Fields base, const std::string& name) {
  std::erase_if(base, [&](const auto& f) { return f.first == name; });
  return base;
}

// 09:30:15.250 on a fixed day.
inline platform::LocalTime FixedTime() { return {2026, 12, 14, 9, 30, 15, 250}; }
inline constexpr const char* kFixedStamp = "09:30:15 250 ->";

}  // namespace fxdesk::testing
