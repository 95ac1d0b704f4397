#include "mainwindow/uWireViews.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <memory>

#include "dialogs/info/ufrmLogView.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/actions/uHoldButtons.h"
#include "mainwindow/actions/uTradeGridKeys.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/tables/uOrderActionTables.h"
#include "mainwindow/tables/uTradeTableColumns.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTime.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/ShortCutKeys.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

using platform::ui::Align;
using platform::ui::StringGrid;

namespace {

// What the wiring owns: the actions' view of the trade pages and the Delete
// key of the order grids. A child of the main window.
class TWiredViews : public QObject {
 public:
  TWiredViews(TfrmMain& form) : QObject(&form), form_(form), view_(form.Tables()) {}

  TTradeTablesActionView& View() { return view_; }

  // Delete on a data row of an order grid cancels that order as a double
  // click does.
  void WatchDelete(StringGrid* grid) {
    grid->withView([this](QTableView& view) { view.installEventFilter(this); });
    deleteGrids_.push_back(grid);
  }

  TfrmSysMsg* SysMsg() {
    if (TfrmSysMsg* shown = form_.Steps().SysMsgWindow()) return shown;
    if (!sysMsg_) sysMsg_ = new TfrmSysMsg(form_, &form_);
    return sysMsg_;
  }

  // The one order-log window: each menu click shows it again on today's log.
  TfrmLogView* LogView() {
    if (!logView_) logView_ = new TfrmLogView(&form_);
    return logView_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
      for (StringGrid* grid : deleteGrids_)
        if (grid->viewIfMade() == watched) {
          if (TTradeTablesActionView::OrderRowOf(*grid, grid->row()) && form_.Actions())
            form_.Actions()->AdvGridEntrustDblClickCell();
          return true;
        }
    return QObject::eventFilter(watched, event);
  }

 private:
  TfrmMain& form_;
  TTradeTablesActionView view_;
  std::vector<StringGrid*> deleteGrids_;
  TfrmSysMsg* sysMsg_ = nullptr;
  TfrmLogView* logView_ = nullptr;
};

QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

void WireOrderActions(TfrmMain& form, TWiredViews& wired) {
  TOrderActions& actions = *form.Actions();
  TTradeTables& tables = form.Tables();
  actions.SetTables(wired.View());

  // The order grids: double click and Delete cancel the row's order.
  for (const char* name : {"AdvGridEntrust", "AdvGridQueryEntrust"}) {
    StringGrid* grid = tables.Grid(name);
    QObject::connect(grid, &StringGrid::cellDoubleClicked, &actions, [&actions, grid](int row, int) {
      if (row >= grid->fixedRows()) actions.AdvGridEntrustDblClickCell();
    });
    wired.WatchDelete(grid);
  }
  // The positions grids: a double click sets the entry to close the row.
  for (const char* name : {"AdvGridQueryHold", "AdvGridQueryHoldF"}) {
    StringGrid* grid = tables.Grid(name);
    QObject::connect(grid, &StringGrid::cellDoubleClicked, &actions, [&actions, grid](int row, int col) {
      if (auto values = TTradeTablesActionView::HoldRowOf(*grid, row))
        actions.AdvGridQueryHoldDblClickCell(*values, grid->columnName(col));
    });
  }

  // The trade grids' pop-up menu: the order and position actions, shown on
  // the pages they act on.
  QMenu* menu = tables.TradeMenu();
  menu->addSeparator();
  QAction* withdraw = AddItem(menu, "NWithDraw", "撤单");
  QAction* withdrawAll = AddItem(menu, "mniNWithDrawAll", "全部撤单");
  QAction* amend = AddItem(menu, "NModiEntrustPrice", "撤单改价");
  QAction* reverse = AddItem(menu, "mniNDropOpen", "反向开仓");
  QAction* lock = AddItem(menu, "mniNLockHold", "锁仓");
  QAction* quickDrop = AddItem(menu, "NmniQuickDrop", "一键平仓");
  QObject::connect(withdraw, &QAction::triggered, &actions,
                   [&actions] { actions.AdvGridEntrustDblClickCell(); });
  QObject::connect(withdrawAll, &QAction::triggered, &actions,
                   [&actions] { actions.mniNWithDrawAllClick(); });
  QObject::connect(amend, &QAction::triggered, &actions, [&actions] { actions.NModiEntrustPriceClick(); });
  QObject::connect(reverse, &QAction::triggered, &actions, [&actions] { actions.mniNDropOpenClick(); });
  QObject::connect(lock, &QAction::triggered, &actions, [&actions] { actions.mniNLockHoldClick(); });
  QObject::connect(quickDrop, &QAction::triggered, &actions, [&actions] { actions.NmniQuickDropClick(); });
  // 一键平仓 answers its key anywhere in the window, the menu closed.
  quickDrop->setShortcutContext(Qt::WindowShortcut);
  form.Panels().pnlTrade->addAction(quickDrop);
  // They start hidden; the grid with the focus shows its own.
  tables.HideGridMenuItems();

  // The quick cancel-all key acts in the whole window unless the group
  // plug-in has the keys.
  auto* quickAll = new QAction(form.Panels().pnlTrade);
  quickAll->setObjectName(QStringLiteral("mniNQuickWithDrawAll"));
  platform::ui::serveShortCut(*quickAll, form);
  QObject::connect(quickAll, &QAction::triggered, &actions, [&form, &actions] {
    QAction* basket = form.Shell().MainMenu().Item("mniNBasketPlug");
    actions.mniNQuickWithDrawAllClick(basket != nullptr && basket->isChecked());
  });
  // The two cancel-all items answer the same key.
  QObject::connect(withdrawAll, &QAction::changed, quickAll,
                   [withdrawAll, quickAll] { quickAll->setShortcut(withdrawAll->shortcut()); });
  form.Shell().Hooks().WithdrawAllKey = [withdrawAll] {
    return withdrawAll->shortcut().toString(QKeySequence::NativeText).toStdString();
  };

  // The follow-ups are checked on the system timer's beat.
  form.Shell().Hooks().CheckFollowUps = [&actions] { actions.CheckFollowUpTimeouts(); };

  // The lock window's grid takes the positions answers while it is open.
  actions.registerLockHoldGrid = [&tables](StringGrid* grid) {
    tables.RegisterGrid(TTradeGrid::AdvGrid_LockHold, grid);
  };
  // "反向开仓" and "锁仓" beside the positions page's options.
  const THoldButtons holdButtons = AddHoldButtons(
      *tables.chkQryHoldByAction()->parentWidget(), [&actions] { actions.btnDropOpenClick(); },
      [&actions] { actions.btnLockHoldClick(); });
  actions.btnDropOpen = holdButtons.btnDropOpen;
  actions.btnLockHold = holdButtons.btnLockHold;
  // Down and Page Down on the last row of a trade grid ask its next page.
  auto* pagingKeys =
      new TTradeGridKeys([&tables](StringGrid& grid) { tables.RequestNextPage(grid); }, &wired);
  for (const char* name : {"AdvGridEntrust", "AdvGridQueryBusinF", "AdvGridQueryEntrust", "AdvGridQueryBusin",
                           "AdvGridQueryHold", "AdvGridQueryCurrent"})
    pagingKeys->Watch(tables.Grid(name));
}

}  // namespace

void ApplyOrderActionKeys(TfrmMain& form, const TTradeSettings& settings) {
  QMenu* menu = form.Tables().TradeMenu();
  const std::pair<const char*, const std::string*> keys[] = {{"mniNWithDrawAll", &settings.WithDrawAll},
                                                             {"NmniQuickDrop", &settings.QuickDropAll}};
  for (const auto& [name, text] : keys)
    if (auto* item = menu->findChild<QAction*>(QString::fromLatin1(name)))
      item->setShortcut(platform::ui::toKeySequence(platform::StoredTextToShortCut(*text)));
}

namespace {

void WireAccountPages(TfrmMain& form) {
  TTradeTables& tables = form.Tables();
  TAccountPages& account = form.Account();

  // 结算单查询 and F10 银期转账 show the account pages.
  TBillPage& bill = account.BillPage();
  dynamic_cast<platform::ui::AlignLayout*>(tables.Page("tsQueryBill")->layout())
      ->addWidget(&bill, Align::Client);
  // The pages follow the window's size; their content does not widen it.
  bill.setMinimumSize(1, 1);
  TBankPanel& bank = account.BankPanel();
  bank.setMinimumSize(1, 1);
  dynamic_cast<platform::ui::AlignLayout*>(tables.Page("tsBankReq")->layout())
      ->addWidget(&bank, Align::Client);
  auto* bankGrid = new StringGrid(bank.pnlBankGrid);
  bankGrid->setObjectName(QStringLiteral("AdvGridBankReq"));
  bankGrid->setColumns(TradeGridColumns("AdvGridBankReq"));
  auto* bankLayout = new platform::ui::AlignLayout(bank.pnlBankGrid);
  bankLayout->addWidget(bankGrid, Align::Client);
  tables.RegisterGrid(TTradeGrid::AdvGridBankReq, bankGrid);

  account.queryEntrustsOnce = [&tables] { tables.QueryEntrusts(""); };
  account.onHistoryWindow = [&tables](TfrmQueryHisdata* window) {
    tables.RegisterGrid(TTradeGrid::AdvGridQueryHisEntrust,
                        window ? window->AdvGridQueryHisEntrust : nullptr);
    tables.RegisterGrid(TTradeGrid::AdvGridQueryHisBusin, window ? window->AdvGridQueryHisBusin : nullptr);
  };
  bank.startRefresh = [&tables] { tables.StartRefreshTimer(); };
}

void WireMenuAndShell(TfrmMain& form, TWiredViews& wired) {
  auto& items = form.Shell().MainMenu().Actions();
  TMainShell& shell = form.Shell();
  items["NShowCodeBailInfo"] = shell.WindowCommand([&form] { form.Account().NShowCodeBailInfoClick(&form); });
  items["mniNQueryHisData"] = shell.WindowCommand([&form] { form.Account().mniNQueryHisDataClick(&form); });
  items["mniNPreService"] = shell.WindowCommand([&form] { form.Account().mniNPreServiceClick(&form); });
  items["mniNEntrustLog"] = [&form, &wired] {
    const auto file =
        EntrustLogFileName(platform::trimBlanks(SessionFundAccount(form.Session())), platform::localNow());
    if (!file) return;
    TfrmLogView* view = wired.LogView();
    view->OpenLogFile(*file);
    view->show();
    view->raise();
  };
  items["NShowSysMsg"] = [&wired] {
    TfrmSysMsg* window = wired.SysMsg();
    window->SetPage(0);
    window->show();
    window->raise();
  };
  // The shell shows the window (today's message log, the image's flash
  // stopped) for the menu and for a double click on the image.
  form.Shell().Hooks().SysMsgWindow = [&wired] { return wired.SysMsg(); };
  items["NShowSysMsg"] = [&form] { form.Shell().NShowSysMsgClick(); };

  TMainShell::THooks& hooks = form.Shell().Hooks();
  TTradeTables& tables = form.Tables();
  hooks.ShowTradePage = [&tables](int page) {
    if (page < 0 || page == tables.ActiveTradePage())
      tables.RefreshActiveTab();
    else
      tables.SetActivePage(page);
  };
  hooks.RefreshTradePages = [&tables] { tables.RefreshPages(); };
  hooks.GridStyleDialog = [&form, &tables](int index) {
    static constexpr const char* grids[] = {
        "AdvGridPrice_Select", "AdvGridEntrust",      "AdvGridQueryEntrust", "AdvGridQueryBusin",
        "AdvGridQueryHold",    "AdvGridQueryCurrent", "AdvGridBankReq",      "AdvGridPreEntrust",
        "AdvGridPrice_ZZ",     "AdvGridPrice_DL",     "AdvGridPrice_SH",     "AdvGridPrice_ZJ",
        "AdvGridPrice_Arbit",  "AdvGridQueryBusinF",  "AdvGridQueryHoldF"};
    if (index < 0 || index >= static_cast<int>(std::size(grids))) return;
    const std::string_view name = grids[index];
    if (name.starts_with("AdvGridPrice_")) {
      form.PricePages().NStyleConfigClick();
      return;
    }
    StringGrid* grid = name == "AdvGridBankReq" ? tables.Grid(TTradeGrid::AdvGridBankReq) : tables.Grid(name);
    if (grid) tables.mniAppearanceClick(*grid);
  };
  hooks.ChangePassword = [&form](int kind, const std::string& oldPassword, const std::string& newPassword) {
    form.Account().SendChangePassword(kind, oldPassword, newPassword);
  };
  hooks.KeepNewIdentityInfo = [&form](const std::string& text) { form.FormState().FNewIdentityInfo = text; };
  hooks.SendIdentityInfo = [&form](const std::string& text) { form.Account().SendIdentityInfo(text); };
  hooks.IdentityText = [&form] { return platform::trimBlanks(form.Operator().IdentityInfo); };
  hooks.ReloadTradeSettings = [&form] {
    TTradeSettings settings = DefaultTradeSettings(form.ProgramFolder());
    if (const auto ini = TradeIniPath(platform::trimBlanks(SessionFundAccount(form.Session())))) {
      platform::IniFile file(*ini);
      const std::string error = ReadTradeSettings(file, form.ProgramFolder(), settings);
      if (!error.empty()) form.ShowStatusMessage(kStatusError, error);
    }
    ApplyTradeSettings(settings, form.Operator());
    form.ApplyTradeSettings(settings);
    form.ApplyTableSettings(settings);
  };
}

}  // namespace

void WireViews(TfrmMain& form) {
  auto* wired = new TWiredViews(form);
  WireOrderActions(form, *wired);
  WireAccountPages(form);
  WireMenuAndShell(form, *wired);
}

}  // namespace fxdesk
