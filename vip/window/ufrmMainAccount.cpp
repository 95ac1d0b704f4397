// TfrmMain of the VIP edition: the account services as a component — the
// bill and bank pages among the trade pages, the menus that open the
// password, booking and history windows, and the bill and message windows
// of the post-login steps.

#include <QCheckBox>
#include <QTabWidget>

#include "dialogs/info/ufrmQueryHisdata.h"
#include "mainwindow/account/uBillPage.h"
#include "platform/core/LocalTime.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/threads/uLogWriter.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/startup/uTradeCore.h"
#include "vip/window/tables/uRCCommnGrid.h"
#include "vip/window/tables/uTradeTableColumns.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/ufrmMain.h"

namespace vip {

namespace {

using platform::ui::Align;
using platform::ui::AlignLayout;
using platform::ui::StringGrid;

// The result is null when the widget has no layout or one of another class, and BuildAccount uses
// it unchecked, so a page passed in must already carry an AlignLayout.
AlignLayout* LayoutOf(QWidget* w) { return dynamic_cast<AlignLayout*>(w->layout()); }

}  // namespace

// Needs core_, tables_, shell_ and steps_ built beforehand, because the body dereferences them at
// once. entry_ is only reached inside a hook, so it has to exist by the time that hook fires. The
// callbacks capture the window itself and look up its members when they run.
void TfrmMain::BuildAccount() {
  // The link is passed as a callback, so core_ is asked for the current one at the time of use and
  // no pointer to it is stored here.
  account_ = std::make_unique<TAccountPages>(*this, NewAccountTradeLink([this] { return core_->Trade(); }));
  account_->certlinkFolder = programFolder_;
  account_->InstallAnswers(core_->Dispatcher());

  // 结算单查询 and F10 银期转账 show the account pages; the transfer list
  // moves into the bank panel.
  fxdesk::TBillPage& bill = account_->BillPage();
  // In Qt an explicit minimum replaces the widget's own size hint as the lower bound, and 0 counts
  // as unset. With 1 by 1 a tall or wide page does not stop the window from shrinking.
  bill.setMinimumSize(1, 1);
  LayoutOf(tables_->Page("tsQueryBill"))->addWidget(&bill, Align::Client);
  TBankPanel& bank = account_->BankPanel();
  bank.setMinimumSize(1, 1);
  QWidget* bankPage = tables_->Page("tsBankReq");
  StringGrid* bankGrid = tables_->Grid(TTradeGrid::AdvGridBankReq);
  // The grid leaves the page's layout before the bank panel takes the client area. Otherwise that
  // layout would go on placing a widget that belongs to another parent.
  LayoutOf(bankPage)->removeWidget(bankGrid);
  LayoutOf(bankPage)->addWidget(&bank, Align::Client);
  bankGrid->setParent(bank.pnlBankGrid);
  (new AlignLayout(bank.pnlBankGrid))->addWidget(bankGrid, Align::Client);
  // Qt hides a widget when setParent is called on it, so the moved grid must be shown again.
  bankGrid->show();

  TAccountPages::THooks& h = account_->Hooks();
  h.userDir = [this] { return steps_->UserDir(); };
  h.uncheckQuickEntry = [this] { entry_->chkQuickEntrust->setChecked(false); };
  h.queryFund = [this] { tables_->QueryFund(); };
  h.startRefresh = [this] { tables_->StartRefreshTimer(); };
  h.showWaiting = [this](std::int32_t functionNo) { ShowWaitingAnswer(functionNo); };
  h.refreshActivePage = [this] { tables_->RefreshActiveTab(); };
  h.checkQueryFrequency = [this] { return tables_->CheckQueryFrequency(); };
  h.fillGrid = [this](StringGrid& grid, TBizUnpacker& u, std::int32_t gridFunction) {
    return tables_->CommnGrid().FillGridByFunction(grid, u, gridFunction);
  };
  h.bankGrid = [this] { return tables_->Grid(TTradeGrid::AdvGridBankReq); };
  h.historyColumns = [] {
    return fxdesk::THisdataColumns{TradeGridColumns("AdvGridQueryHisEntrust"),
                                   TradeGridColumns("AdvGridQueryHisBusin")};
  };
  h.exportGrid = [this](StringGrid& grid, const fxdesk::TfrmQueryHisdata::SaveDialog& askFile,
                        std::string& error) {
    return tables_->CommnGrid().ExportGridToCsv(grid, askFile, error);
  };
  // With a null window both ids are registered with null instead of reading the grids from it.
  h.onHistoryWindow = [this](fxdesk::TfrmQueryHisdata* window) {
    tables_->RegisterGrid(TTradeGrid::AdvGridQueryHisEntrust,
                          window ? window->AdvGridQueryHisEntrust : nullptr);
    tables_->RegisterGrid(TTradeGrid::AdvGridQueryHisBusin, window ? window->AdvGridQueryHisBusin : nullptr);
  };
  h.feeColumnOn = [this] { return clientOptions_.CommFiled[0] != 0; };
  // Passes byButton as true, so neither the once-a-day rule nor the AutoLogin option applies to
  // this request.
  h.openCfmmcSite = [this] { OpenCfmmcBillSite(true); };
  h.systemNotice = [this] { return operator_.SysMessage; };
  h.runHelper = [this](std::string_view library, const std::string& argument) {
    RunPickerLibrary(library, argument);
  };

  // The bank page's refresh of the trade pages.
  viewHooks_.RefreshBankPage = [this](bool fromTimer) { account_->RefreshBankPage(fromTimer); };
  // Read at each call, so a permission that changes in operator_ later is seen without setting the
  // hook again.
  viewHooks_.BankTabEnabled = [this] { return operator_.BankTransferAllowed != 0; };

  // The menus.
  auto& items = shell_->MainMenu().Actions();
  items["NChangePass"] = [this] { account_->NChangePassClick(this); };
  items["mniNPreService"] = [this] { account_->mniNPreServiceClick(this); };
  items["mniNQueryHisData"] = [this] { account_->mniNQueryHisDataClick(this); };
  shell_->Hooks().ShowSysMsgWindow = [this](int kind) {
    // The file name is worked out at each opening from the session's fund account and the local
    // time. When no name results, the window gets an empty path.
    const auto log =
        ::MessageLogFileName(platform::trimBlanks(SessionFundAccount(session_)), platform::localNow());
    account_->ShowSysMsgWindow(this, kind, log.value_or(std::filesystem::path()));
  };

  // The post-login steps' bill query and bill window.
  steps_->BillSeams().QueryBill = [this](std::string_view) { account_->QueryBillForStep(); };
  steps_->BillSeams().LeaveBill = [this] { account_->BillPage().EndStepWait(); };
  steps_->BillSeams().ShowBillWindow = [this](const std::filesystem::path& billFile) {
    account_->ShowBillWindow(this, billFile);
  };
}

// The page constant serves as the tab index, so its value has to match the tab's position in
// pgcTrade. This tells whether the tab is shown, whereas BankTabEnabled tells whether bank
// transfer is allowed.
bool TfrmMain::BankTabVisible() const { return tables_->pgcTrade()->isTabVisible(tpBankReq); }

void TfrmMain::SetCanDrawMoney(std::string_view text) { account_->BankPanel().SetCanDrawMoney(text); }

}  // namespace vip
