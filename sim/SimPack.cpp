// Packing answer tables with the packet writers.

#include "sim/SimPack.h"

#include "tradelink/records/uQuoteRecords.h"

namespace fxsim {

// Rows already added are widened with empty cells, so each row keeps exactly one cell per column,
// which Pack relies on when it indexes by column.
SimTable& SimTable::AddColumn(SimColumn column) {
  columns_.push_back(std::move(column));
  for (auto& row : rows_) row.resize(columns_.size());
  return *this;
}

SimTable& SimTable::AddRow(std::vector<TBizValue> values) {
  // Surplus values are dropped silently: three values given to a two-column table lose the third.
  values.resize(columns_.size());
  rows_.push_back(std::move(values));
  return *this;
}

std::string SimTable::Pack(TBizFormat format, std::int32_t returnCode) const {
  std::unique_ptr<TBizPacker> packer = NewBizPacker(format);
  packer->BeginPack();
  packer->SetReturnCode(returnCode);
  for (const SimColumn& c : columns_) {
    // Format 1 carries every value as text; a raw column there would let
    // bytes through unchecked, so it is written as text as well.
    const char type = format == TBizFormat::Biz1 ? kBizTypeString : c.type;
    packer->AddField(c.name, type, c.width, c.scale);
  }
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    // EndPack closes the last row, so AddRow only separates rows: three rows need two calls.
    if (r > 0) packer->AddRow();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (!rows_[r][i].IsEmpty()) packer->FieldByName(static_cast<std::int32_t>(i))->SetValue(rows_[r][i]);
    }
  }
  packer->EndPack();
  // Copied into a string of its own because the packer is destroyed on return.
  return std::string(packer->GetPack());
}

std::string PackQuoteRows(const std::vector<std::string>& rawRecords) {
  SimTable t({{std::string(fxdesk::kQuoteRawField), kBizTypeRaw, 512, 0}});
  for (const std::string& raw : rawRecords) t.AddRow({TBizValue::FromBytes(raw)});
  // Format 2 is fixed here, since Pack would turn the raw column into text in format 1.
  return t.Pack(TBizFormat::Biz2);
}

std::string PackReturn(TBizFormat format, std::int32_t errorNo, std::string_view errorInfo) {
  SimTable t({{"error_no", kBizTypeInt, 20, 0}, {"error_info", kBizTypeString, 255, 0}});
  t.AddRow({errorNo, std::string(errorInfo)});
  // errorNo travels twice, in the row and as the dataset's return code; format 1 has only the row.
  return t.Pack(format, errorNo);
}

}  // namespace fxsim
