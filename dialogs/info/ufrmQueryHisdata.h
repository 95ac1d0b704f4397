#pragma once
// TfrmQueryHisdata ("历史查询"): orders and fills of past trading days. It
// checks the date range (at most 7 days, before the trading date) and the
// press rate, then asks the main window for the history query; the answers
// fill its two grids, 50 rows a request, and Page Down on the last row asks
// for the next 50.

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/StringGrid.h"

class QDateEdit;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace fxdesk {

// The columns of the two grids: names, captions, widths and the tags the
// answers' grid filler writes by.
struct THisdataColumns {
  std::vector<platform::ui::ColumnSpec> entrust;
  std::vector<platform::ui::ColumnSpec> business;
};
// fxdesk's: each column's tag is its position.
THisdataColumns DeskHisdataColumns();

class TfrmQueryHisdata : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmQueryHisdata(QWidget* owner = nullptr, const THisdataColumns& columns = DeskHisdataColumns());

  // The back end's init_date (0: none); the pickers open on the day before.
  void SetTradingDate(std::int32_t yyyymmdd);

  // The main window's history queries (first day, last day, position).
  std::function<void(std::int32_t, std::int32_t, std::string_view)> queryHisEntrust;
  std::function<void(std::int32_t, std::int32_t, std::string_view)> queryHisBusin;
  std::function<std::uint32_t()> ticks;
  // The export's file, asked with the suggested name (empty: cancelled). The
  // window asks itself, so the question stays above this stay-on-top window.
  using SaveDialog = std::function<std::filesystem::path(const std::string& suggested)>;
  SaveDialog dlgExport;
  // The main window's grid export: -1 the grid has no export, 0 cancelled
  // or failed (error says why when it failed), 1 written.
  std::function<int(platform::ui::StringGrid& grid, const SaveDialog& askFile, std::string& error)>
      exportGrid;

  // The main window's common-field option: off hides the fills' fee column.
  void SetCommFieldOn(bool on);

  void btnQryHisEntrustClick();
  void btnQryHisBussinClick();
  // Page Down on the grid of the active page.
  void PageDown();
  // "数据导出" for the grid the pop-up menu was opened on.
  void mniNExportDataClick(platform::ui::StringGrid& grid);

  QTabWidget* pgcHisData = nullptr;
  QDateEdit* dtpQryEntrustStart = nullptr;
  QDateEdit* dtpQryEntrustEnd = nullptr;
  QPushButton* btnQryHisEntrust = nullptr;
  platform::ui::StringGrid* AdvGridQueryHisEntrust = nullptr;
  QDateEdit* dtpQryBusinStart = nullptr;
  QDateEdit* dtpQryBusinEnd = nullptr;
  QPushButton* btnQryHisBussin = nullptr;
  platform::ui::StringGrid* AdvGridQueryHisBusin = nullptr;
  QLabel* lbl5 = nullptr;
  QPushButton* btnCancel = nullptr;
  QMenu* pmQueryHis = nullptr;
  QAction* mniNExportData = nullptr;
  // The position text of the next page of each grid (the answer sets it).
  std::string entrustHint, businHint;

 private:
  bool Query(bool entrust, std::string_view position);
  void PressQuery(bool entrust);

  std::int32_t tradingDate_ = 0;
  int fareFeeWidth_ = 56;
  std::uint32_t lastQuery_ = 0;
  bool queried_ = false;
  platform::ui::StringGrid* menuGrid_ = nullptr;
};

}  // namespace fxdesk
