#include "mainwindow/tables/uListWalk.h"

#include <algorithm>
#include <vector>

#include "mainwindow/tables/uGridFill.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

void ShowWholeList(StringGrid& grid, StringGrid& stage, std::string_view byColumn, std::string_view hint) {
  ListNewestFirst(stage, byColumn);
  const TViewAnchor anchor(grid);
  {
    StringGrid::UpdateBatch batch(grid);
    const TKeptSelection selection(grid);
    // The stage has the grid's columns, but the trader may have moved the
    // grid's since: they are matched by name.
    std::vector<int> from;
    for (int col = 0; col < grid.colCount(); ++col) from.push_back(stage.columnByName(grid.columnName(col)));
    const int rows = DataRows(stage);
    grid.setRowCount(grid.fixedRows() + std::max(rows, 1));
    for (int n = 0; n < std::max(rows, 1); ++n) {
      const int row = grid.fixedRows() + n;
      const int src = stage.fixedRows() + n;
      for (int col = 0; col < grid.colCount(); ++col) {
        const int at = from[static_cast<std::size_t>(col)];
        grid.setCellText(col, row, at >= 0 && n < rows ? stage.cellText(at, src) : QString());
      }
    }
    selection.Restore(grid);
    SetGridHint(grid, hint);
    SetGridTag(grid, 0);
  }
  anchor.Restore(grid);
}

TListWalk::TListWalk(Tick tick, std::string byColumn)
    : tick_(std::move(tick)), byColumn_(std::move(byColumn)) {}

TListWalk::~TListWalk() = default;

void TListWalk::Restage(StringGrid* grid) {
  grid_ = grid;
  givenUp_ = false;
  askedAhead_ = false;
  pages_ = 0;
  lastHint_.clear();
  if (!stage_) stage_ = std::make_unique<StringGrid>();
  // The stage is cleared once the first page is asked (PrepareStage), while
  // that page is on its way, or at the latest before the page is written.
  stageStale_ = true;
}

void TListWalk::PrepareStage() {
  if (!stageStale_) return;
  stageStale_ = false;
  // The walk's grid (none once the walk was given up with its link: its
  // pages then go to the stage only to be dropped).
  StringGrid* grid = grid_;
  if (grid != nullptr) {
    // The stage goes by the grid's name: the rows of a page that an earlier
    // page listed already are known by the grid's key columns.
    stage_->setObjectName(grid->objectName());
    // The columns the stage has from the walk before stay while the grid's
    // are the same.
    bool same = stage_->colCount() == grid->colCount();
    for (int col = 0; same && col < grid->colCount(); ++col)
      same = stage_->columnName(col) == grid->columnName(col) &&
             stage_->columnTag(col) == grid->columnTag(col) &&
             stage_->columnCaption(col) == grid->columnCaption(col) &&
             stage_->colWidth(col) == grid->colWidth(col);
    if (!same) {
      std::vector<platform::ui::ColumnSpec> columns;
      for (int col = 0; col < grid->colCount(); ++col)
        columns.push_back(
            {grid->columnName(col), grid->columnTag(col), grid->columnCaption(col), grid->colWidth(col)});
      stage_->setColumns(columns);
    }
  }
  ResetRows(*stage_);
  ListWhenShown(*stage_);
  SetGridHint(*stage_, "");
  SetGridTag(*stage_, 0);
}

void TListWalk::Sent() {
  waiting_ = true;
  sentAt_ = tick_();
}

bool TListWalk::Start(StringGrid* grid) {
  if (linkDown_ || (waiting_ && tick_() - sentAt_ < kAnswerWaitMs)) {
    queued_ = true;
    queuedGrid_ = grid;
    return false;
  }
  queued_ = false;
  Restage(grid);
  Sent();
  return true;
}

std::optional<std::string> TListWalk::StartQueued() {
  if (!queued_ || linkDown_) return std::nullopt;
  queued_ = false;
  Restage(queuedGrid_);
  Sent();
  return std::string();
}

void TListWalk::LinkLost() {
  linkDown_ = true;
  if (!waiting_) return;
  // The list keeps what it showed until a later walk replaces it whole. A
  // page that was on its way to the window when the link went still goes
  // to the stage, which the next walk clears.
  waiting_ = false;
  grid_ = nullptr;
  givenUp_ = true;
}

void TListWalk::LinkBack() {
  linkDown_ = false;
  givenUp_ = false;
}

StringGrid& TListWalk::Target(StringGrid& shown) {
  // An answer a walk asked never writes into a list directly, not even one
  // that the walk was not for: it would show one page in place of the list.
  if (!(waiting_ || givenUp_) || !stage_) return shown;
  PrepareStage();
  return *stage_;
}

std::optional<std::string> TListWalk::AskAhead(StringGrid* shown, int answerRows,
                                               std::string_view lastPosition) {
  if (!waiting_ || askedAhead_ || grid_ == nullptr || shown != grid_) return std::nullopt;
  if (answerRows < kPageRows || lastPosition.empty() || lastPosition == lastHint_ || pages_ + 1 >= kMostPages)
    return std::nullopt;
  ++pages_;
  lastHint_ = std::string(lastPosition);
  askedAhead_ = true;
  Sent();
  return lastHint_;
}

std::optional<std::string> TListWalk::Answered(StringGrid* shown, int answerRows) {
  // An answer that wrote nothing (a refusal) finds the stage cleared too.
  PrepareStage();
  if (askedAhead_) {
    // The next page is on its way (unless the walk was given up since):
    // the page written is joined by it.
    askedAhead_ = false;
    if (waiting_) {
      SetGridHint(*stage_, "");
      SetGridTag(*stage_, 10);
    }
    return std::nullopt;
  }
  if (!waiting_) return std::nullopt;
  waiting_ = false;
  if (grid_ == nullptr || shown != grid_) {
    // Failed, or meant for a list no longer shown: the list stays as it was.
    grid_ = nullptr;
    return StartQueued();
  }
  ++pages_;
  const std::string hint = GridHint(*stage_);
  const bool more = answerRows >= kPageRows && !hint.empty() && hint != lastHint_;
  if (more && pages_ < kMostPages) {
    lastHint_ = hint;
    SetGridHint(*stage_, "");
    SetGridTag(*stage_, 10);
    Sent();
    return hint;
  }
  StringGrid& grid = *grid_;
  grid_ = nullptr;
  ShowWholeList(grid, *stage_, byColumn_, more ? hint : "");
  return StartQueued();
}

}  // namespace fxdesk
