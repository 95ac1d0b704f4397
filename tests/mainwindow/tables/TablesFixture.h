#pragma once
// Grids with the trade tables' columns and answers packed by the simulator's
// packer, opened with the real reader.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uTradeTableColumns.h"
#include "platform/ui/StringGrid.h"
#include "sim/SimPack.h"
#include "support/QtTestApp.h"
#include "tradelink/packets/BizPacket.h"

namespace tables_test {

using fxdesk::TRCCommnGrid;
using fxsim::SimColumn;
using fxsim::SimTable;
using platform::ui::StringGrid;

inline std::unique_ptr<StringGrid> MakeGrid(const char* name) {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(QString::fromLatin1(name));
  grid->setColumns(fxdesk::TradeGridColumns(name));
  return grid;
}

// Keeps the packed body alive while the reader reads it.
class Answer {
 public:
  Answer(std::initializer_list<SimColumn> columns, std::vector<std::vector<TBizValue>> rows)
      : table_(columns) {
    for (auto& r : rows) table_.AddRow(std::move(r));
    body_ = table_.Pack(TBizFormat::Biz2);
  }
  explicit Answer(SimTable table) : table_(std::move(table)) { body_ = table_.Pack(TBizFormat::Biz2); }
  TBizUnpacker& Open() { return reader_.Open(body_); }

 private:
  SimTable table_;
  std::string body_;
  TBizPacketReader reader_;
};

// The texts of one column, rows 1 to the last.
inline std::vector<std::string> Column(const StringGrid& g, const char* name) {
  std::vector<std::string> out;
  const int col = g.columnByName(name);
  for (int r = 1; r < g.rowCount(); ++r) out.push_back(g.cell(col, r));
  return out;
}

inline std::string Cell(const StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

}  // namespace tables_test
