#pragma once
// Small helpers for writing answers: a table of typed columns and rows packed
// as one dataset in packet format 1 or 2.
//
//   SimTable t({{"entrust_no", 'I'}, {"error_info", 'S', 255}});
//   t.AddRow({12, "ok"});
//   answer.Ok(t.Pack(TBizFormat::Biz2));
//
// Format 1 carries no types: every value is written as text. A value holding
// the format 1 separator (SOH) is refused by the packer (EBizPacketError).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/packets/BizPacket.h"

namespace fxsim {

struct SimColumn {
  std::string name;
  char type = kBizTypeString;  // I, F, S or R
  std::int32_t width = 255;    // S / R width
  std::uint8_t scale = 2;      // F decimals
};

class SimTable {
 public:
  SimTable() = default;
  SimTable(std::initializer_list<SimColumn> columns) : columns_(columns) {}
  explicit SimTable(std::vector<SimColumn> columns) : columns_(std::move(columns)) {}

  SimTable& AddColumn(SimColumn column);
  // One value per column, in column order; missing trailing values stay empty.
  SimTable& AddRow(std::vector<TBizValue> values);
  std::size_t RowCount() const { return rows_.size(); }
  const std::vector<SimColumn>& Columns() const { return columns_; }

  // The packed body: one dataset (with `returnCode` in format 2). The packer
  // always closes a dataset with a row: a table without rows packs one row
  // of empty values.
  std::string Pack(TBizFormat format, std::int32_t returnCode = 0) const;

 private:
  std::vector<SimColumn> columns_;
  std::vector<std::vector<TBizValue>> rows_;
};

// A raw-field row set: one row per record in the field futu_hq_raw (format 2).
std::string PackQuoteRows(const std::vector<std::string>& rawRecords);

// Return code and text as one row ("error_no", "error_info"), in the format given.
std::string PackReturn(TBizFormat format, std::int32_t errorNo, std::string_view errorInfo);

}  // namespace fxsim
