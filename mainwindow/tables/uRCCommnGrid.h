#pragma once
// TRCCommnGrid: fills and styles every trade grid. Each grid carries its
// paging state itself: Hint, the position_str of the last answer row written,
// and Tag, non-zero when the next answer is a following page to append.
// Columns are found by their tag, so users may move and hide them freely.
// Main thread only.

#include <QColor>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mainwindow/tables/uGridFiller.h"

class TBizUnpacker;

namespace fxdesk {

class TMemDB;
struct THoldsinfo;
struct TEntrustReportRecord;
struct TBusinessReportRecord;

// The fund-bar fields by number (lbledtPreRightsBalance 0 … lbledtExchRisk 15).
using FundBarSetter = std::function<void(int field, const std::string& text)>;

// Report kinds of UpdateEntrustByPush.
inline constexpr int kEntrustReportKind = 2;
inline constexpr int kBusinessReportKind = 3;

using THoldList = std::vector<std::pair<std::string, std::unique_ptr<THoldsinfo>>>;

// The grids' column rules are fxdesk's tables (uTradeGridFields.h); the
// filling is the shared service's (uGridFiller.h).
class TRCCommnGrid : public TGridFiller {
 public:
  explicit TRCCommnGrid(const TMemDB* dictionary);

  std::filesystem::path FFolder;  // the user folder
  // A file the page could not read (status line and application log).
  std::function<void(const std::string& text)> ReportProblem;
  // The fund bar's field setter (FillFundGrid updates the bar).
  FundBarSetter SetFundBarField;
  // Asks the next page of the bank transfers.
  std::function<void()> QueryBankTransfers;
  // FCommFiledFlags: [1] the fee row, [2] the exchange-risk row.
  std::array<std::uint8_t, 4> Flags{};

  // ---- styles and export
  static std::string GetStyleName(std::string_view name);
  std::filesystem::path StylePath(const StringGrid& grid) const;
  void UpgradeEntrustStyle(StringGrid& grid);
  void LoadTableGridStyle(StringGrid& grid, std::uint8_t feeFlag);
  void SaveTableGridStyle(StringGrid& grid);
  // The export's file name of a grid; empty when the grid has none.
  static std::string ExportFileName(std::string_view gridName);
  // -1 no export name, 0 cancelled or failed (error says why when failed), 1 written.
  using SaveDialog = std::function<std::filesystem::path(const std::string& suggested)>;
  static int ExportGridToCsv(const StringGrid& grid, const SaveDialog& askFile, std::string& error);

  // ---- fillers
  // Picks the filler by fill number; a failure inside ends it quietly.
  void FillGridByFunction(StringGrid& grid, TBizUnpacker& u, std::int32_t functionNo);
  // The position an orders answer (634103, or 0 for the orders query page)
  // ends at: the hint its fill leaves (AnswerHint).
  static std::string OrdersPageEnd(TBizUnpacker& u, std::int32_t functionNo);
  void FillEntrustGrid(StringGrid& grid, TBizUnpacker& u);
  void FillQueryEntrustGrid(StringGrid& grid, TBizUnpacker& u);
  void FillBusinessGrid(StringGrid& grid, TBizUnpacker& u);
  void FillCurrentsGrid(StringGrid& grid, TBizUnpacker& u);
  void FillBankTransferGrid(StringGrid& grid, TBizUnpacker& u);
  void FillHisEntrustGrid(StringGrid& grid, TBizUnpacker& u);
  void FillHisBusinessGrid(StringGrid& grid, TBizUnpacker& u);
  void FillAppointmentGrid(StringGrid& grid, TBizUnpacker& u);
  void FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u);
  void FillPreEntrustGrid(StringGrid& grid);

  void InsertEntrustRow(StringGrid& grid, TBizUnpacker& u);
  void InsertQueryEntrustRow(StringGrid& grid, TBizUnpacker& u);
  // record: a TEntrustReportRecord (kind 2) or TBusinessReportRecord (kind 3).
  void UpdateEntrustByPush(StringGrid& grid, std::int32_t entrustNo, std::string_view status,
                           std::string_view businessTotal, const void* record, int page, int kind,
                           bool onlyCancellable);
  void AddBusinessByPush(StringGrid& grid, const TBusinessReportRecord& r);

  void FillHoldGrid(StringGrid& grid, const THoldList& list);
  void UpdateHoldRows(StringGrid& grid, const THoldList& list, const std::vector<std::string>& changed);
  void InitFundGridLabels(StringGrid& grid);
  void FillFundAnswer(StringGrid& grid, TBizUnpacker& u);
  // The thirteen recomputed values as decimal texts; nothing changes when one
  // of them is not a number.
  void FillFundGrid(StringGrid& grid, const std::vector<std::string>& values);

 private:
  // The 13 fund values in the recomputed list's order.
  static TFundFigures FundFigures(const std::array<double, 13>& v);
  void WriteHoldRow(StringGrid& grid, int row, const THoldsinfo& h);
};

}  // namespace fxdesk
