#pragma once
// Shared by the fuzz targets that feed answers: a packed answer built from
// the input bytes, up to eight columns whose names come from the target's
// list of the fields its handlers read, and up to three rows of values, so
// that the handlers meet their own fields with any content.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "sim/SimPack.h"
#include "tradelink/packets/BizPacket.h"

namespace fuzzsupport {

inline std::string structuredAnswer(const std::uint8_t* data, std::size_t size,
                                    std::span<const char* const> fields, TBizFormat format) {
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  const int columns = 1 + next() % 8;
  const int rows = 1 + next() % 3;
  std::vector<fxsim::SimColumn> cols;
  for (int c = 0; c < columns; ++c) {
    const std::uint8_t n = next();
    const char types[] = {'S', 'I', 'F', 'R'};
    cols.push_back({fields[n % fields.size()], types[(n >> 6) & 3], 512, 2});
  }
  fxsim::SimTable t(cols);
  for (int r = 0; r < rows; ++r) {
    std::vector<TBizValue> values;
    for (const auto& c : cols) {
      const std::size_t len = next() % 40;
      std::string text;
      for (std::size_t i = 0; i < len && at < size; ++i) text += static_cast<char>(next());
      if (c.type == 'I')
        values.emplace_back(static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)));
      else if (c.type == 'F')
        values.emplace_back(std::strtod(text.c_str(), nullptr));
      else if (c.type == 'R')
        values.push_back(TBizValue::FromBytes(text));
      else
        values.emplace_back(text);
    }
    t.AddRow(std::move(values));
  }
  try {
    return t.Pack(format);
  } catch (const EBizPacketError&) {
    return {};
  }
}

}  // namespace fuzzsupport
