/*
 * Turns the cancel commands of an order grid into requests on the trade link. A single cancel
 * reads the row, lets the shared rules decide, asks if the setting wants it and ends in
 * WithdrawEntrust. The cancel-all collects the page's rows, gets a plan for them, asks the plan's
 * question and follows one of three routes. Hooks supply the grid, the settings and the link at
 * the moment of use, and an unset hook falls back to a default.
 */
#include "vip/window/actions/uOrderActions.h"

#include <QAction>
#include <QTime>
#include <QWidget>
#include <string>

#include "mainwindow/tables/uOrderActionTables.h"
#include "platform/core/ShortCutText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ShortCutKeys.h"
#include "platform/ui/StringGrid.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/window/actions/uOrderActionRules.h"
#include "vip/window/entry/uEntrustFill.h"

namespace vip {

namespace {
constexpr char kWithdrawAllKeyName[] = "WithDrawAllKey";
}  // namespace

QAction* NewWithdrawAllKey(QWidget& window) {
  auto* key = new QAction(&window);
  key->setObjectName(QString::fromLatin1(kWithdrawAllKeyName));
  key->setShortcutContext(Qt::WindowShortcut);
  // The shortcut works only once a widget holds the action; being a child of the window settles
  // just its lifetime.
  window.addAction(key);
  return key;
}

void ApplyWithdrawAllKey(QWidget& window, std::string_view storedKey) {
  // Found by the object name that NewWithdrawAllKey sets, so that call must come first; without
  // the action nothing happens.
  if (auto* key = window.findChild<QAction*>(QString::fromLatin1(kWithdrawAllKeyName)))
    key->setShortcut(platform::ui::toKeySequence(platform::StoredTextToShortCut(storedKey)));
}

namespace {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

// At 9:05:03 and 7 ms this gives "09:05:03 007 ->".
std::string LogStamp() {
  return QTime::currentTime().toString(QStringLiteral("HH:mm:ss zzz")).toStdString() + " ->";
}

}  // namespace

TOrderActions::TOrderActions(IMainWindowServices& main, THooks hooks)
    : main_(main), hooks_(std::move(hooks)) {}

bool TOrderActions::Ask(const std::string& text, const std::string& caption) const {
  // True means go on, so a setting that switches the question off counts as a yes. With no hook
  // the question is still asked.
  if (hooks_.askBeforeCancel && !hooks_.askBeforeCancel()) return true;
  return platform::ui::messageBox(hooks_.owner, text, caption, MsgIcon::Question, MsgButtons::YesNo) ==
         MsgResult::Yes;
}

void TOrderActions::CancelRow(const platform::ui::StringGrid& grid, int row) {
  const auto values = fxdesk::TTradeTablesActionView::OrderRowOf(grid, row);
  if (!values) return;
  const fxdesk::TCancelOne decision = fxdesk::DecideCancelOne(*values, kWithdrawableStates);
  switch (decision.kind) {
    case fxdesk::TCancelOne::Nothing:
      return;
    case fxdesk::TCancelOne::Refuse:
      platform::ui::messageBox(hooks_.owner, decision.text, "操作提示", MsgIcon::Warning);
      return;
    case fxdesk::TCancelOne::Cancel:
      if (Ask(fxdesk::WithdrawQuestion(decision.entrustNo), "撤单确认")) WithdrawEntrust(decision.entrustNo);
      return;
  }
}

void TOrderActions::NWithDrawClick() {
  const int page = hooks_.activePage ? hooks_.activePage() : -1;
  platform::ui::StringGrid* grid = hooks_.orderGrid ? hooks_.orderGrid(page) : nullptr;
  if (grid != nullptr) CancelRow(*grid, grid->row());
}

void TOrderActions::mniNWithDrawAllClick() {
  const int page = hooks_.activePage ? hooks_.activePage() : -1;
  const int type = hooks_.withDrawAllType ? hooks_.withDrawAllType() : 0;
  platform::ui::StringGrid* grid = hooks_.orderGrid ? hooks_.orderGrid(page) : nullptr;
  // With no grid the list stays empty and PlanCancelAll still decides, since the cancel-everything
  // route needs no rows.
  std::vector<TOrderRowValues> rows;
  if (grid != nullptr)
    for (int row = grid->fixedRows(); row < grid->rowCount(); ++row)
      if (auto values = fxdesk::TTradeTablesActionView::OrderRowOf(*grid, row)) rows.push_back(*values);
  const TCancelAllPlan plan = PlanCancelAll(page, type, rows);
  // Settled before the question, so the Refuse case of the switch below is there only for
  // completeness.
  if (plan.kind == TCancelAllPlan::Refuse) {
    platform::ui::messageBox(hooks_.owner, plan.text, "全部撤单", MsgIcon::Warning);
    return;
  }
  if (!Ask(plan.question, plan.questionCaption)) return;
  switch (plan.kind) {
    case TCancelAllPlan::AllWithdrawable:
      CancelAllWithdrawable();
      return;
    case TCancelAllPlan::SelectedRow:
      // CancelRow reads the row afresh and applies the single-order rules, its own question
      // included.
      if (grid != nullptr) CancelRow(*grid, grid->row());
      return;
    case TCancelAllPlan::Rows:
      // The cancel answers leave the orders query to the run's end while
      // the tag is 1; type 1 sends one cancel and puts it back.
      for (std::int32_t no : plan.entrustNos) {
        main_.FormState().FWithDrawAllTag = 1;
        WithdrawEntrust(std::to_string(no));
      }
      if (type == 1) main_.FormState().FWithDrawAllTag = 0;
      if (hooks_.queryEntrusts) hooks_.queryEntrusts();
      return;
    case TCancelAllPlan::Refuse:
      return;
  }
}

void TOrderActions::WithdrawEntrust(std::string_view entrustNo) {
  TEntrustRecord record{};
  FillEntrustHeader(record, main_.Session(), main_.Operator());
  const std::int32_t no = WithdrawNumber(entrustNo);
  record.entrust_no = no;
  if (TFuturesR4Comm* trade = hooks_.trade ? hooks_.trade() : nullptr) trade->WithdrawEntrust(record);
  // The head carries the account's password, so the record is wiped as soon as the link has been
  // called.
  WipeRecord(record);
  // Logs the parsed number, so text that is no order number shows as -1.
  main_.WriteLog(kLogEntrust, LogStamp() + "委托撤单，委托号：" + std::to_string(no));
}

void TOrderActions::CancelAllWithdrawable() {
  TEntrustRecord record{};
  FillEntrustHeader(record, main_.Session(), main_.Operator());
  // No order number is set here: the head alone says whose orders are meant.
  if (TFuturesR4Comm* trade = hooks_.trade ? hooks_.trade() : nullptr) trade->WithdrawAllEntrusts(record);
  WipeRecord(record);
  main_.WriteLog(kLogEntrust, LogStamp() + "委托撤销所有可撤委托.");
}

}  // namespace vip
