#pragma once
// TRCCommnGrid: the group window's grid filler. Fills the query, agency-order
// and detail grids from answers by column tag (so moved columns keep their
// contents), and offers the small row operations the window uses.

#include <QColor>
#include <QDate>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"

namespace basketplug {

class TRCCommnGrid {
 public:
  // Price format text ("%.0f".."%.4f") of a contract code.
  using PriceFormat = std::function<std::string(std::string_view contractCode)>;
  explicit TRCCommnGrid(PriceFormat priceFormat) : priceFormat_(std::move(priceFormat)) {}

  // The designed columns of a grid by its name; empty for an unknown name.
  static std::vector<platform::ui::ColumnSpec> DesignColumns(std::string_view gridName);

  // ---- looks. A grid's style file is "<name without AdvGrid>.ini" in the
  // folder (style/link of the user folder); a missing file leaves the grid as
  // designed. With the fee-column flag 0 the fills grid hides its fee column.
  static std::string GetStyleName(std::string_view gridName);
  static void LoadTableGridStyle(platform::ui::StringGrid& grid, std::uint8_t feeFlag,
                                 const std::filesystem::path& folder);
  static void SaveTableGridStyle(const platform::ui::StringGrid& grid, const std::filesystem::path& folder);

  // ---- the fund grid (4 columns by 7 rows, labels in columns 0 and 2).
  // flags: the host's four common-field flags ([1] fee row, [2] exchange risk).
  static void InitFundGridLabels(platform::ui::StringGrid& grid, const std::uint8_t* flags);
  static void ClearFundGridValues(platform::ui::StringGrid& grid);
  // Fills the values from a 634101 answer when it is the selected client's
  // (selectedAccount, the account chosen on the query page); an answer of
  // another client or without rows changes nothing. False when the fill
  // stopped midway.
  static bool FillFundGrid(platform::ui::StringGrid& grid, TBizUnpacker& r, std::string_view selectedAccount);
  // The risk-rate text of a margin and the equity.
  static std::string RiskRateText(double margin, double equity);

  // ---- text colours of cells: the fund grid's equity values, the
  // positions grid's side, profit and hedge columns.
  static void SetFundGridColors(platform::ui::StringGrid& grid);
  static void SetHoldGridColors(platform::ui::StringGrid& grid);
  // 买 maroon, 卖 green, anything else black.
  static QColor BuySellColor(std::string_view text);

  // The five row fillers return false when the fill stopped midway. Rows are replaced from row 1, or appended
  // below the present rows when the grid's tag (`appendTag`) is set; the hint
  // (`lastPosition`) receives the last row's paging field. Any failure ends
  // the fill where it happened; the rows written so far stay.
  bool FillEntrustGrid(platform::ui::StringGrid& grid, TBizUnpacker& r, bool append = false);
  bool FillBusinessGrid(platform::ui::StringGrid& grid, TBizUnpacker& r, bool append = false);
  bool FillHoldGrid(platform::ui::StringGrid& grid, TBizUnpacker& r, bool append = false);
  bool FillAgencyEntrustGrid(platform::ui::StringGrid& grid, TBizUnpacker& r, bool append = false);
  bool FillAgencyEntrustDetailGrid(platform::ui::StringGrid& grid, TBizUnpacker& r, bool append = false);
  // The paging text left by the last fill of a grid.
  std::string LastPosition(const platform::ui::StringGrid& grid) const;

  // Adds a row when the last row's first cell is not empty, then writes the
  // first four ";"-separated items into columns 0 to 3 of the last row.
  static void AppendRowText(platform::ui::StringGrid& grid, std::string_view text);

  // Writes a query grid (委托, 成交 or 持仓 query) to a CSV file (GBK, CR LF,
  // every shown and titled column, title row included, each field quoted and
  // followed by ","). ask: the file to write, given the default name; none
  // when the user cancelled. 1 saved, 0 cancelled or not written, -1 a grid
  // this export does not serve.
  using AskFile = std::function<std::optional<std::filesystem::path>(const std::string& defaultName)>;
  static int ExportGridToCsv(const platform::ui::StringGrid& grid, const AskFile& ask);

  // The width file of a grid ("<base name>Width.ini", [Grid] Width) in a
  // folder: its width, 397 when there is none; and the width written there.
  static int LoadGridWidth(const platform::ui::StringGrid& grid, const std::filesystem::path& folder);
  static void SaveGridWidth(const platform::ui::StringGrid& grid, const std::filesystem::path& folder,
                            int width);

  // The bill date of the host's LastDate (yyyymmdd); yesterday when it is
  // no date.
  static QDate BillDate(std::int32_t lastDate, const QDate& today);

  static std::string BaseTypeText(std::int32_t groupNo, std::int32_t orderMode);
  // Group names for GroupNameText.
  void SetGroupNames(std::function<std::string(std::int32_t)> groupName) {
    groupName_ = std::move(groupName);
  }
  std::string GroupNameText(std::int32_t groupNo) const;

 private:
  using Cell = std::function<std::string(int tag, TBizUnpacker& r)>;
  bool Fill(platform::ui::StringGrid& grid, TBizUnpacker& r, bool append, std::string_view pagingField,
            const Cell& cell);
  std::string Price(TBizUnpacker& r, std::string_view fieldName) const;

  PriceFormat priceFormat_;
  std::function<std::string(std::int32_t)> groupName_;
};

}  // namespace basketplug
