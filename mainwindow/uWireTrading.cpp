/*
 * Ties the price pages, the entry panel, the plug-in host and one-click mode together by filling
 * the callbacks each of them leaves open. A double click on a price row travels as a set of cell
 * texts into the entry panel, while the panel's own hooks lead back to the price pages, the trade
 * tables and the plug-ins. One-click mode works through a target object that reads the selected
 * price row and writes the real entry boxes. The hooks hold references rather than copies, so the
 * form and its components must exist before WireTrading runs and stay alive while a hook can fire.
 * The returned wiring owns one-click mode and the pre-orders, and is told again whenever the
 * account's settings are read.
 */
#include "mainwindow/uWireTrading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryRules.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "mainwindow/entry/IQuickEntryTarget.h"
#include "mainwindow/entry/uEntrustFill.h"
#include "mainwindow/entry/uPreEntrustWiring.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/entry/uQuickEntrustSettings.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/uWireQuickEntry.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxdesk {

namespace {

// The column is found by its tag on each call, so the readers below do not depend on where a
// column stands in the grid.
std::string Cell(const platform::ui::StringGrid& grid, int tag, int row) {
  return grid.cell(grid.columnByTag(tag), row);
}

// The texts are matched to the fields by position: code, buy, sell, current, upper limit, lower
// limit. A change of order in TPriceRowValues has to be repeated here.
TPriceRowValues PriceRow(const platform::ui::StringGrid& grid, int row) {
  return {Cell(grid, ptCode, row),         Cell(grid, ptBuyPrice1, row),
          Cell(grid, ptSellPrice1, row),   Cell(grid, ptCurrentPrice, row),
          Cell(grid, ptUpLimitPrice, row), Cell(grid, ptDownLimitPrice, row)};
}

// An arbitrage row carries two leg codes and no current price, hence its own record; the order of
// the values matters here too.
TArbitRowValues ArbitRow(const platform::ui::StringGrid& grid, int row) {
  return {Cell(grid, atFirstCode, row), Cell(grid, atSecondCode, row),   Cell(grid, atBuyPrice, row),
          Cell(grid, atSellPrice, row), Cell(grid, atUpLimitPrice, row), Cell(grid, atDownLimitPrice, row)};
}

// Price pages and depth frame -> entry panel.
void WirePricesToEntry(TfrmMain& form) {
  TPricePages& prices = form.PricePages();
  TEntryPanel& entry = *form.Entry();
  // The grids' own double click carries the column, which decides the side
  // and price the entry takes.
  for (int page = 0; page < kPricePageCount; ++page) {
    platform::ui::StringGrid* grid = prices.Grids[static_cast<std::size_t>(page)];
    // A page without a grid is skipped, so a null entry in Grids is allowed.
    if (grid == nullptr) continue;
    // The price pages are the connection's context, so it ends with them. The page number and grid
    // pointer are captured by value because both change with each turn of the loop.
    QObject::connect(grid, &platform::ui::StringGrid::cellDoubleClicked, &prices,
                     [&entry, grid, page](int row, int col) {
                       // Row 0 holds the headings and a negative row is no row; only rows from 1
                       // on reach the entry.
                       if (row <= 0) return;
                       if (page == ppArbit)
                         entry.ArbitGridDblClick(ArbitRow(*grid, row), grid->columnName(col));
                       else
                         entry.PriceGridDblClick(PriceRow(*grid, row), grid->columnName(col));
                     });
  }
  // The depth values are taken from the frame at the moment of the click, so the entry gets what
  // the frame holds then.
  prices.OnLevelRowDoubleClick = [&entry](TFrameLevelPrice& frame, int row) {
    entry.LevelPriceDblClick(DepthFrameValuesOf(frame), row);
  };
  prices.EntryCode = [&entry] { return entry.cbbEntrustCode->currentText().toStdString(); };
  // The number becomes an exchange text with an F before it: 4 asks for "F4". Without a trade link
  // nothing is sent, and the status line does not announce a wait for an answer.
  prices.QueryCombinationCodes = [&form](int n) {
    TFuturesR4Comm* trade = form.Core().Trade();
    if (trade == nullptr) return;
    TRequestHeader header;
    FillRequestHeader(header, form.Session(), form.Operator());
    const std::string exchange = "F" + std::to_string(n);
    platform::writeFixed(header.futu_exch_type, exchange);
    trade->QueryCombinationCodes(header);
    form.ShowWaitingAnswer(FN_QUERY_COMBINATION_CODES);
  };
}

// Entry panel -> price pages and plug-in host.
void WireEntryHooks(TfrmMain& form) {
  // These hooks join those TfrmMain::BuildPanels passed to the panel's constructor. They are
  // assigned one by one, which leaves the earlier ones in place; replacing the whole structure
  // would lose the contract checks and the cancel-then-order call.
  TEntryHooks& hooks = form.Entry()->Hooks();
  hooks.GotoPriceCode = [&form](int exchangeDigit, const std::string& code) {
    (void)exchangeDigit;
    // The contract is looked up by its code alone; the exchange digit plays no part.
    form.PricePages().LocateContractInPriceGrids(code);
  };
  hooks.TradePageIndex = [&form] { return form.ActiveTradePage(); };
  hooks.ShowTradePage = [&form](int page) { form.Tables().SetActivePage(page); };
  hooks.StartRefreshTimer = [&form] { form.Tables().StartRefreshTimer(); };
  hooks.SendQuoteToPlugin = [&form](const std::string& quotePicked) {
    return form.PluginHost().QuotePickedText(quotePicked);
  };
  hooks.OrderPluginLoaded = [&form] { return form.PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG); };
  hooks.LoadOrderPlugin = [&form] { form.PluginHost().mniNCommEntrustClick(); };
}

// One-click orders drive the real entry panel and read the selected row of
// the price page shown.
class TPanelQuickTarget : public IQuickEntryTarget {
 public:
  // The entry panel is bound by reference here, so form.Entry() must not be null. WireTrading
  // tests that before it builds a TImpl.
  explicit TPanelQuickTarget(TfrmMain& form) : form_(form), entry_(*form.Entry()) {}

  // Gives no row for an unknown page, for the arbitrage page, whose columns differ, and for a
  // selection outside the data rows. With one fixed row and a row count of 5, rows 1 to 4 are
  // accepted.
  std::optional<TQuickPriceRow> SelectedPriceRow() override {
    TPricePages& prices = form_.PricePages();
    const int page = prices.ActivePricePage();
    if (page < 0 || page >= kPricePageCount || page == ppArbit) return std::nullopt;
    const platform::ui::StringGrid& grid = prices.Grid(page);
    const int row = grid.row();
    if (row < grid.fixedRows() || row >= grid.rowCount()) return std::nullopt;
    return TQuickPriceRow{Cell(grid, ptCode, row),          Cell(grid, ptExchType, row),
                          Cell(grid, ptBuyPrice1, row),     Cell(grid, ptSellPrice1, row),
                          Cell(grid, ptCurrentPrice, row),  Cell(grid, ptUpLimitPrice, row),
                          Cell(grid, ptDownLimitPrice, row)};
  }
  // The namespace is spelled out because the member of the same name hides the free function;
  // without it the call would look for a member taking an argument.
  std::string BillRefusal() override { return fxdesk::BillRefusal(form_.Operator()); }
  bool TradePageAfterPreEntrust() override { return form_.ActiveTradePage() > kTradePagePreEntrust; }
  void ShowStatus(const std::string& text, bool error) override {
    form_.ShowStatusMessage(error ? kStatusRefusal : kStatusInfo, text);
  }
  std::string PriceText() override { return entry_.PriceText(); }
  std::string QuantityText() override { return entry_.edtEntrustAmount->text().toStdString(); }
  bool QuantityHasFocus() override { return entry_.edtEntrustAmount->hasFocus(); }
  // insert() works at the cursor and replaces selected text, as typing does: with "1" selected,
  // the digit 5 leaves "5"; with the cursor behind "1" it leaves "15".
  void TypeIntoQuantity(char digit) override { entry_.edtEntrustAmount->insert(QString(QChar(digit))); }
  bool HedgeIsHedging() override { return entry_.chkHedge->isChecked(); }
  std::string OpenCloseItemText() override { return entry_.OpenCloseText(); }
  void FillEntry(const TQuickEntryFill& fill) override {
    TEntryBox& box = entry_.Box();
    box.SetCodeText(fill.code);
    box.codeHint = fill.exchange;
    box.SetSideIndex(fill.buy ? 0 : 1);
    // "7 自动" is picked as a trader picks it: the box stays enabled and its
    // change handling runs (the price check).
    if (fill.autoOpenClose && entry_.cbbEntrustKP->isEnabled()) {
      {
        // Signals are blocked only for the index change, so the change handling runs once, by the
        // direct call below. Should the item be missing, findText gives -1 and the box is left
        // without a selection.
        const QSignalBlocker quiet(entry_.cbbEntrustKP);
        entry_.cbbEntrustKP->setCurrentIndex(entry_.cbbEntrustKP->findText(QString::fromUtf8(kAutoItem)));
      }
      box.cbbEntrustKPChange();
    }
    entry_.SetPriceText(fill.price);
    // A fill without a quantity leaves the number already in the box.
    if (fill.hands) box.SetAmountText(*fill.hands);
    entry_.lbledtUpLimit->SetText(fill.upLimit);
    entry_.lbledtDownLimit->SetText(fill.downLimit);
  }
  // Calls are expected in pairs. Switching on saves the trader's price mode and side choice; a
  // second switch-on without a switch-off would save the one-click values over them. Switching off
  // puts back what was saved.
  void SetQuickEntryLook(bool on) override {
    TEntryBox& box = entry_.Box();
    QComboBox* kp = entry_.cbbEntrustKP;
    if (on) {
      // One-click orders go at fixed prices with automatic open/close; the
      // trader's own choices come back when the mode ends.
      priceModeBefore_ = box.priceMode;
      // Both choices are read before the price mode is set to 0, so they hold the trader's values.
      sideBefore_ = box.SideChoice();
      box.SetPriceMode(0);
    } else {
      box.SetPriceMode(priceModeBefore_);
      box.RestoreSideChoice(sideBefore_);
    }
    entry_.SetQuickEntryGeometry(on);
    for (QWidget* w :
         {static_cast<QWidget*>(entry_.cbbEntrustCode), static_cast<QWidget*>(entry_.cbbEntrustBS),
          static_cast<QWidget*>(kp), static_cast<QWidget*>(entry_.edtEntrustPrice),
          static_cast<QWidget*>(entry_.edtEntrustAmount),
          static_cast<QWidget*>(entry_.chkCancelBeforEntrust)}) {
      if (!on && !w->isEnabled()) continue;  // a disabled box keeps its grey
      QPalette look = w->palette();
      // In one-click mode the boxes take the button colour as their background; afterwards they
      // turn white again.
      look.setColor(QPalette::Base, on ? look.color(QPalette::Button) : QColor(Qt::white));
      w->setPalette(look);
    }
  }
  void FocusOrderButton() override { entry_.btnEntrust->setFocus(); }
  void SubmitEntrust(int source) override { entry_.SubmitEntrust(source); }

 private:
  TfrmMain& form_;
  TEntryPanel& entry_;
  int priceModeBefore_ = 0;
  TEntryBox::TSideChoice sideBefore_;
};

}  // namespace

// The member order matters. The quick object is built from the target and the module, so both are
// declared before it, and destruction in reverse order removes it before them.
class TTradingWiring::TImpl {
 public:
  explicit TImpl(TfrmMain& form)
      : target(form),
        quick(target, form, *form.PricePages().pmPriceConfig, module, form.Lists().FContractList) {}

  TPanelQuickTarget target;
  TRCQuickMoudleOne module;
  TQuickEntrust quick;
  // Stays empty until the last step of WireTrading, because WireQuickEntry needs the finished
  // wiring as its argument.
  std::unique_ptr<TMainPreEntrust> pre;
};

TTradingWiring::TTradingWiring(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
// Defined in this source file because the unique_ptr can delete a TImpl only where that type is
// complete.
TTradingWiring::~TTradingWiring() = default;

void TTradingWiring::SettingsRead(const std::filesystem::path& accountDir) {
  ReloadQuickEntry(accountDir, impl_->module, impl_->quick);
  // The pre-orders can still be missing when settings arrive, so they are told the account folder
  // only if present.
  if (impl_->pre) impl_->pre->PreEntrust().SetUserDir(accountDir);
}
TQuickEntrust& TTradingWiring::QuickEntrust() { return impl_->quick; }
TRCQuickMoudleOne& TTradingWiring::QuickModule() { return impl_->module; }
TMainPreEntrust* TTradingWiring::PreEntrust() { return impl_->pre.get(); }

namespace {

// The one-click box and the multiplier placed on the entry panel.
void PlaceOneClick(TfrmMain& form, TQuickEntrust& quick) {
  TEntryPanel& entry = *form.Entry();
  // The up-down of the multiplier: its two arrows side by side.
  auto* udRadio = new QWidget(quick.pnlRadio);
  udRadio->setObjectName(QStringLiteral("udRadio"));
  quick.udRadioUp->setParent(udRadio);
  quick.udRadioDown->setParent(udRadio);
  // The arrows stand one above the other: the upper fills y 0 to 9, the lower y 10 to 19, which
  // gives the 16 by 20 holder.
  quick.udRadioUp->setGeometry(0, 0, 16, 10);
  quick.udRadioDown->setGeometry(0, 10, 16, 10);
  udRadio->resize(16, 20);
  // Lifting both width limits lets the panel give the edit box the width it needs.
  quick.edtRadio->setMinimumWidth(0);
  quick.edtRadio->setMaximumWidth(QWIDGETSIZE_MAX);
  TOneClickControls controls;
  controls.chkQuickEntrust = quick.chkQuickEntrust;
  controls.lblRealQuickEntrust = quick.lblRealQuickEntrust;
  controls.lblRatio = quick.lblRatio;
  controls.edtRadio = quick.edtRadio;
  controls.udRadio = udRadio;
  // The caption "一键下单" is the check box's own text once it leaves its row.
  quick.chkQuickEntrust->setText(quick.lblQuickEntrust->text());
  quick.chkQuickEntrust->adjustSize();
  entry.SetOneClickControls(controls);
  // The panel places the multiplier row where the one-click look makes room.
  quick.edtRadio->setFixedHeight(20);
  // The emptied rows stay out of sight inside the panel.
  for (QWidget* row : {quick.pnlQuickEntrust, quick.pnlRadio}) {
    // The rows are kept rather than deleted, since the one-click object still holds pointers to
    // them and to the caption label.
    row->setParent(entry.pnlEntrustInput);
    row->setGeometry(0, 0, 0, 0);
    row->hide();
  }
  for (QWidget* w : {static_cast<QWidget*>(quick.lblRatio), static_cast<QWidget*>(quick.edtRadio), udRadio})
    w->setVisible(false);
}

}  // namespace

// Returns null when there is no entry panel, so users of the result must test it, as
// TfrmMain::ApplyTradeSettings does.
std::unique_ptr<TTradingWiring> WireTrading(TfrmMain& form) {
  if (form.Entry() == nullptr) return nullptr;
  WirePricesToEntry(form);
  WireEntryHooks(form);
  auto wiring = std::make_unique<TTradingWiring>(std::make_unique<TTradingWiring::TImpl>(form));
  TQuickEntrust& quick = wiring->QuickEntrust();
  PlaceOneClick(form, quick);
  // Capturing the one-click object by reference works because it lives in the heap-allocated
  // TImpl, which stays at its address when the wiring is returned.
  form.PricePages().UncheckQuickEntrust = [&quick] {
    if (quick.chkQuickEntrust->isChecked()) {
      quick.chkQuickEntrust->setChecked(false);
      // setChecked does not emit clicked, so the click handler is called by hand; otherwise the
      // box would be cleared while the mode stayed on.
      quick.chkQuickEntrustClick();
    }
  };

  // The main menu's plug-in and self-select items.
  TMainMenu& menu = form.Shell().MainMenu();
  TPluginHost& host = form.PluginHost();
  host.SetMenuItems(menu.Item("mniNCommEntrust"), menu.Item("mniNBasketPlug"));
  menu.Actions()["mniNCommEntrust"] = [&host] { host.mniNCommEntrustClick(); };
  menu.Actions()["mniNBasketPlug"] = [&host] { host.mniNBasketPlugClick(); };
  menu.Actions()["NNormalEntrust"] = [&host] { host.UnloadPluginModules(kClearAllModules); };
  menu.Actions()["NSelfPriceSelect"] = [&form] {
    // One-click mode is ended before the dialog opens. This uses the hook assigned above, which is
    // why that assignment comes first. Dialog 0 belongs to this item, dialog 1 to the arbitrage
    // item.
    form.PricePages().UncheckQuickEntrust();
    form.PricePages().ShowSelfSelectDialog(0);
  };
  menu.Actions()["mniNSelfArbiPriceSelect"] = [&form] {
    form.PricePages().UncheckQuickEntrust();
    form.PricePages().ShowSelfSelectDialog(1);
  };
  wiring->impl_->pre = WireQuickEntry(form, *wiring);
  return wiring;
}

}  // namespace fxdesk
