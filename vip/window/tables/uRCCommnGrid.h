#pragma once
// TRCCommnGrid of the VIP edition: fills the trade grids from answers and
// pushes and gives every grid the looks and column layout saved in its style
// file (account folder/style/vip/<name without "AdvGrid">.ini). Each grid
// carries its paging state itself (mainwindow/tables/uGridFill.h): Hint, the
// position string of the last answer row written, and Tag, non-zero when the
// next answer is a following page to append. Columns are found by their
// tag, so users may move and hide them freely. Main thread only.

#include <QColor>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/tables/uGridFiller.h"
#include "vip/link/records/uPushRecords.h"
#include "vip/link/seam/IMainWindowServices.h"

class TBizUnpacker;
class QWidget;

namespace fxdesk {
class TMemDB;
}

namespace vip {

using fxdesk::GridHint;
using fxdesk::GridTag;
using fxdesk::SetGridHint;
using fxdesk::SetGridTag;
using fxdesk::Value;
using platform::ui::StringGrid;

// The common-field flags of Client.ini [Param] CommFiled, byte n for its
// character n + 1: [0] the fills query grid's fee column, [1] the fund grid's
// fee row, [2] its exchange-risk row.
using TCommonFieldFlags = std::array<std::uint8_t, 4>;

// The style file's folder below the account folder.
inline constexpr std::string_view kStyleFolder = "style/vip";

// The grid functions of FillGridByFunction (IMainWindowServices.h). The
// filling is fxdesk's shared service with this edition's tables and
// renderings: a contract without a price format (PriceDecimals -1) shows
// empty prices, and a number an answer lacks stops the fill and is told.
class TRCCommnGrid : public fxdesk::TGridFiller {
 public:
  explicit TRCCommnGrid(const fxdesk::TMemDB* dictionary);

  std::filesystem::path FFolder;  // the account folder
  // Where a fill or style problem is told (the status line and the
  // application log).
  std::function<void(const std::string& text)> ReportProblem;

  // ---- styles and export
  static std::string GetStyleName(std::string_view name);
  std::filesystem::path StylePath(const StringGrid& grid) const;
  void UpgradeStyleFile(StringGrid& grid);
  // topLine: the price grids' line under the header (its top follows the
  // header font); null for the trade grids.
  void LoadTableGridStyle(StringGrid& grid, const TCommonFieldFlags& flags, QWidget* topLine = nullptr);
  // False with error when the file cannot be written.
  bool SaveTableGridStyle(const StringGrid& grid, std::string* error = nullptr);
  // The export's file name of a grid; empty when the grid has none.
  static std::string ExportFileName(std::string_view gridName);
  // -1 not exportable, 0 cancelled or failed (error says why when failed),
  // 1 written.
  using SaveDialog = std::function<std::filesystem::path(const std::string& suggested)>;
  int ExportGridToCsv(const StringGrid& grid, const SaveDialog& askFile, std::string& error) const;

  // ---- fillers
  // Picks the routine by grid function (kFill...); true when it wrote the
  // whole answer. A routine that stops part way leaves what it wrote and
  // says so through ReportProblem.
  bool FillGridByFunction(StringGrid& grid, TBizUnpacker& u, std::int32_t gridFunction);
  // The position an orders answer (kFillPendingEntrusts, kFillEntrusts)
  // ends at: the hint its fill leaves (AnswerHint).
  static std::string OrdersPageEnd(TBizUnpacker& u, std::int32_t gridFunction);
  fxdesk::TFillResult FillPendingEntrustGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillEntrustGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillBusinessGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillFundGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillHoldGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillCurrentsGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillTransferGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillHisEntrustGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillHisBusinessGrid(StringGrid& grid, TBizUnpacker& u);
  fxdesk::TFillResult FillAppointmentGrid(StringGrid& grid, TBizUnpacker& u);
  // The fund grid's labels; column 2 looks like fixed cells.
  static void InitFundGridLabels(StringGrid& grid, const TCommonFieldFlags& flags);

  // ---- rows from order answers and pushes
  bool InsertEntrustRow(StringGrid& grid, TBizUnpacker& u);
  bool InsertQueryEntrustRow(StringGrid& grid, TBizUnpacker& u);
  // A pushed fill as the newest row unless its fill number is listed.
  void AddBusinessByPush(StringGrid& grid, const TBusinessReportRecord& r);
  // The order's status and, for a fill, its filled quantity: the report's
  // own total when it carries one (a fill a query counted already is not
  // counted again), else the row's quantity plus the fill; never more than
  // ordered.
  void UpdateEntrustByPush(StringGrid& grid, std::int32_t entrustNo, const std::optional<TPushedFill>& fill,
                           std::string_view status);
  // Takes the order's row out; the only row of a grid stays, emptied.
  void RemoveEntrustRow(StringGrid& grid, std::int32_t entrustNo);
  // The unsent pre-orders of the file, newest first.
  void FillPreEntrustGrid(StringGrid& grid, const std::filesystem::path& file);

 private:
  bool Report(const StringGrid& grid, const fxdesk::TFillResult& result) const;
};

}  // namespace vip
