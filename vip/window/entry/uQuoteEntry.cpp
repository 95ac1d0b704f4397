/*
 * Connects the quotes with the order entry, reaching windows, grids and the push link through the
 * hooks in ctx_. Clicked rows become a code, side, price and quantity in the entry, and pushed
 * quotes move its price while it follows the market. The rows in view and the kept codes decide
 * what the link subscribes. SetAccountDir has to come first, because the self-selected list, the
 * price links and the margin file are read from accountDir_. Most hooks may be unset, and the step
 * that needs one is then skipped.
 */
#include "vip/window/entry/uQuoteEntry.h"

#include <QAction>
#include <QWidget>

#include "dialogs/info/ufrmQueryBail.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/ufrmPriceLink.h"
#include "mainwindow/settings/uPricePanel.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ModalDialogs.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/records/uContractList.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uSDK.h"
#include "vip/window/entry/uOrderEntry.h"

namespace vip {

namespace {

constexpr char kSelfSelectFile[] = "SelectPriceCode.ini";
constexpr char kTradeIni[] = "ZiZizuv.ini";
// The depth panel's width while it shows, and the price panel's height when
// it comes back from nothing.
constexpr int kLevelPanelWidth = 175;
// The trade pages beyond which a click leaves the page for the orders page.
constexpr int kLastEntryTradePage = 5;
constexpr int kLastPricedTradePage = 4;

}  // namespace

std::vector<TSelfSelectRow> ParseSelfSelectLines(const std::vector<std::string>& lines) {
  std::vector<TSelfSelectRow> rows;
  for (const std::string& line : lines) {
    if (platform::trimBlanks(line).empty()) continue;  // no contract on a blank line
    // The line is cut at its first two bars: "A1|Abc|F2" has them at 2 and 6, so the code is "A1"
    // and the name the three characters from 3, "Abc". A line without a bar is all code and its
    // name stays empty.
    const std::size_t bar = line.find('|');
    TSelfSelectRow row;
    row.code = line.substr(0, bar);
    if (bar != std::string::npos) {
      const std::size_t bar2 = line.find('|', bar + 1);
      row.name = line.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> KeptQuoteCodes(bool pageEmpty, bool followPrice, std::string_view entryCode,
                                        std::string_view miniCode) {
  // On an empty page the entry's contract keeps its quotes only for the
  // follow price; the mini window's always (it follows by its own mode).
  std::vector<std::string> kept;
  if (!pageEmpty || followPrice) kept.emplace_back(platform::trimBlanks(entryCode));
  kept.emplace_back(platform::trimBlanks(miniCode));
  return kept;
}

// The base class is initialised before ctx_, so context.window is read before the context is moved
// from. The window becomes the QObject parent and deletes this object along with itself.
TQuoteEntry::TQuoteEntry(TContext context) : QObject(context.window), ctx_(std::move(context)) {}

TQuoteEntry::~TQuoteEntry() = default;

void TQuoteEntry::SetAccountDir(const std::filesystem::path& accountDir) {
  accountDir_ = accountDir;
  LoadPriceLinkSettings();
}

bool TQuoteEntry::MainWindowShows() const { return ctx_.window && ctx_.window->isVisible(); }
bool TQuoteEntry::QuickEntrustChecked() const {
  return ctx_.quickEntrustChecked && ctx_.quickEntrustChecked();
}
void TQuoteEntry::QuickEntrustOff() {
  if (ctx_.quickEntrustOff) ctx_.quickEntrustOff();
}
std::filesystem::path TQuoteEntry::BailFile() const { return accountDir_ / "BailInfo.csv"; }

// ---- subscriptions

void TQuoteEntry::LoadSelfSelectedCodes() {
  std::vector<std::string> lines;
  if (!accountDir_.empty()) platform::readGbkLines(accountDir_ / kSelfSelectFile, lines);
  // The page gets its rows before the subscription below, which reads the codes in view back from
  // the page. An unreadable or absent file gives no lines and so empties the page.
  if (ctx_.setSelfSelectRows) ctx_.setSelfSelectRows(ParseSelfSelectLines(lines));
  subscriptions_.Forget();
  SubscribeVisibleQuotes();
}

void TQuoteEntry::SubscribeVisibleQuotes(std::string_view codes) {
  fxdesk::IQuoteSubscriptionLink* link = ctx_.pushLink ? ctx_.pushLink() : nullptr;
  if (!link) return;  // the reconnection subscribes again
  // Codes named by the caller are added whatever page is active; the rows in view and the kept
  // codes play no part.
  if (!codes.empty()) {
    subscriptions_.SubscribeCodes(*link, codes);
    return;
  }
  const int page = ctx_.activePricePage ? ctx_.activePricePage() : -1;
  if (page < 0 || page >= kPricePageCount) return;
  // Without the firstRowCode hook the page counts as empty, and visibleCodes is then not asked.
  const bool empty = !ctx_.firstRowCode || platform::trimBlanks(ctx_.firstRowCode(page)).empty();
  std::vector<fxdesk::TVisibleRow> rows;
  if (!empty && ctx_.visibleCodes)
    for (std::string& code : ctx_.visibleCodes(page)) rows.push_back({std::move(code), {}, {}, {}});
  // One blank row stands for an empty page, so the call below still runs and passes on the kept
  // codes.
  if (rows.empty()) rows.push_back({});  // the page lists nothing
  const bool follow = ctx_.entry && ctx_.entry->PriceMode() == 1;
  const std::string entryCode = ctx_.entry ? ctx_.entry->CodeText() : std::string();
  const std::string miniCode = ctx_.miniEntrustCode ? ctx_.miniEntrustCode() : std::string();
  std::vector<std::string> kept = KeptQuoteCodes(empty, follow, entryCode, miniCode);
  // The held contracts are kept on an empty page too, since their quotes are needed whatever the
  // grid shows.
  if (ctx_.heldCodes)
    for (std::string& code : ctx_.heldCodes()) kept.push_back(std::move(code));
  subscriptions_.SubscribeVisible(*link, page, rows, kept);
}

// ---- clicks and the follow price

void TQuoteEntry::AdvGridPrice_SelectDblClickCell(const fxdesk::TPriceRowValues& row,
                                                  std::string_view column) {
  if (!FUsePriceLink || !ctx_.entry) return;
  // Page index 6 and above switches to the orders page and restores the entry layout; index 5
  // stays where it is.
  if (ctx_.tradePageIndex && ctx_.showTradePage && ctx_.tradePageIndex() > kLastEntryTradePage) {
    ctx_.showTradePage(kTradePageEntrust);
    if (ctx_.restoreEntryLayout) ctx_.restoreEntryLayout();
  }
  TOrderEntry& entry = *ctx_.entry;
  const fxdesk::TPickedEntry pick = fxdesk::PickFromPriceRow(row, column, FPriceLinkList, false);
  PutPickedCode(pick.code);
  // Emptied before the pick is put in: a pick without a side sets neither field, and the values
  // typed for the previous contract would otherwise stand beside the new code.
  entry.SetPriceText("");
  entry.SetAmountText("");
  PutPickedOrder(pick);
}

void TQuoteEntry::LevelPriceClick(const fxdesk::TDepthFrameValues& frame, int row) {
  if (!FUsePriceLink || !ctx_.entry || platform::trimBlanks(frame.Code).empty()) return;
  // The bound is one lower than for a double click on a price row: index 5 leaves for the orders
  // page here but stays there.
  if (ctx_.tradePageIndex && ctx_.showTradePage && ctx_.tradePageIndex() > kLastPricedTradePage)
    ctx_.showTradePage(kTradePageEntrust);
  const fxdesk::TPickedEntry pick =
      fxdesk::PickFromDepthRow(frame, row, FPriceLinkList, ctx_.entry->CodeText());
  if (!pick.act) return;
  // Without a picked code the entry keeps its contract, and no new contract check is sent.
  if (!pick.code.empty()) PutPickedCode(pick.code);
  if (pick.side < 0) return;  // the last price and the rows below it
  PutPickedOrder(pick);
}

// Uses ctx_.entry without a test, as PutPickedOrder does; both click handlers return early when it
// is null, and a new caller must do the same.
void TQuoteEntry::PutPickedCode(const std::string& code) {
  TOrderEntry& entry = *ctx_.entry;
  entry.SetCodeText(code);
  // The hint follows the new contract at once; the check answer confirms it.
  entry.SetCodeHint(GetContractExchType(ctx_.main->Lists().FContractList, code));
  entry.CheckContract(code);
  entry.SetCodeTag(0);
}

void TQuoteEntry::PutPickedOrder(const fxdesk::TPickedEntry& pick) {
  TOrderEntry& entry = *ctx_.entry;
  if (pick.side >= 0) {
    entry.SetSideIndex(pick.side);
    entry.SetOpenCloseIndex(0);
    entry.SetPriceText(pick.price);
    entry.SetAmountText(pick.amount);
  }
  // The whole price is left selected so that typing replaces it. FollowPrice also depends on this:
  // it gives a new price only while the whole text is selected.
  entry.edtEntrustPrice->setFocus();
  entry.SelectAllPrice();
}

std::optional<std::string> TQuoteEntry::FollowPrice(std::string_view entryCode, int sideIndex,
                                                    bool priceSelectedWhole, const TQuoteRecord& q) const {
  const std::string code = platform::trimBlanks(entryCode);
  // The code in the record is a fixed field of 13 bytes, so it is read by width and trimmed before
  // the two codes are compared.
  const std::string quoted = platform::trimBlanks(platform::readFixed(q.ContractCode, 13));
  if (code != quoted || !priceSelectedWhole) return std::nullopt;
  // The values are filled by position: ask, bid, last, upper limit, lower limit. Swapping two of
  // them would still compile and give wrong prices.
  const fxdesk::TFollowQuote quote{q.SellPrice1, q.BuyPrice1, q.CurrentPrice, q.UpLimitPrice,
                                   q.DownLimitPrice};
  return fxdesk::FollowPriceText(sideIndex, quote, fxdesk::FindPriceLink(FPriceLinkList, code), -1);
}

void TQuoteEntry::FollowEntrustPrice(const TQuoteRecord& quote) {
  if (ctx_.entry) FollowEntrustPrice(*ctx_.entry, quote);
}

void TQuoteEntry::FollowEntrustPrice(TOrderEntry& entry, const TQuoteRecord& quote) {
  if (entry.PriceMode() != 1) return;
  // An empty price box has an empty selection, so it counts as wholly selected and is filled by
  // the next matching quote. A partly selected or unselected price is left to the user.
  const bool whole = entry.edtEntrustPrice->selectedText() == entry.edtEntrustPrice->text();
  if (const auto price = FollowPrice(entry.CodeText(), entry.BuySellIndex(), whole, quote)) {
    entry.SetPriceText(*price);
    // Selected again after the change, because the test above lets the next quote through only
    // while the whole text is selected; otherwise following could stop after one price.
    entry.SelectAllPrice();
  }
}

// ---- price links

void TQuoteEntry::LoadPriceLinkSettings() {
  if (accountDir_.empty()) return;
  // Read before the test for the amounts file, so the switch takes effect even when the links
  // themselves stay as they were. A missing entry means on.
  FUsePriceLink = platform::IniFile(accountDir_ / kTradeIni).readBool("PriceLink", "UsePriceLink", true);
  const std::filesystem::path file = accountDir_ / fxdesk::kDefaultAmountFile;
  // Without the file the links stay as they were.
  if (!std::filesystem::exists(file)) return;
  std::vector<std::string> lines;
  const std::string error = fxdesk::ReadDefaultAmountLines(file, lines);
  // On a read error the old links stay in use, and the text goes to the status line.
  if (!error.empty()) {
    ctx_.main->ShowStatusMessage(kStatusError, error);
    return;
  }
  FPriceLinkList = fxdesk::ParsePriceLinks(lines);
}

// ---- the contract margins

void TQuoteEntry::QueryFirstOrders() {
  if (ordersQueried_) return;
  // Set before the queries go out, so a further call, even one made while they run, sends nothing.
  ordersQueried_ = true;
  ctx_.main->QueryEntrusts(kFirstEntrustsPage);
  if (ctx_.queryFund) ctx_.queryFund();
}

void TQuoteEntry::BailInfoWritten(const std::filesystem::path& bailInfo) {
  QueryFirstOrders();
  // A visible margin window takes the new file alone; the exchange pages are filled when it is
  // closed or was not yet opened.
  if (bailDialog_ && bailDialog_->isVisible())
    bailDialog_->LoadBailFile();
  else if (ctx_.loadExchangePages)
    ctx_.loadExchangePages(bailInfo);
}

// ---- menus and views

void TQuoteEntry::NShowCodeBailInfoClick() {
  if (!MainWindowShows()) return;
  QuickEntrustOff();
  // Created at the first click and reused afterwards, so the two callbacks are set once.
  if (!bailDialog_) {
    bailDialog_ = new fxdesk::TfrmQueryBail(ctx_.window);
    bailDialog_->queryBailInfo = [this] {
      if (ctx_.queryBailInfo) ctx_.queryBailInfo();
    };
    bailDialog_->onClosed = [this] { ctx_.main->FormState().FBailQueryByDialog = false; };
  }
  // Set again at each opening, because onClosed clears it. The file path is also renewed, as the
  // account folder may have been set since.
  ctx_.main->FormState().FBailQueryByDialog = true;
  bailDialog_->SetBailFile(BailFile());
  bailDialog_->show();
}

void TQuoteEntry::NSelfPriceSelectClick() {
  if (!MainWindowShows()) return;
  QuickEntrustOff();
  if (ctx_.runSelfSelectDialog && ctx_.runSelfSelectDialog()) LoadSelfSelectedCodes();
}

void TQuoteEntry::NPriceLinkClick() {
  if (!MainWindowShows()) return;
  QuickEntrustOff();
  fxdesk::TfrmPriceLink dialog(ctx_.window);
  dialog.SetConfigDir(accountDir_.string());
  // The links are read again from the account folder after OK; a cancelled dialog leaves the lists
  // in memory untouched.
  if (platform::ui::showModal(dialog) == QDialog::Accepted) LoadPriceLinkSettings();
}

void TQuoteEntry::NShowPriceClick() {
  if (!ctx_.pnlPrice || !ctx_.pricePanel) return;
  // A panel pulled shut by the splitter counts as hidden.
  const bool show = ctx_.pnlPrice->isHidden() || PriceExtent() <= 0;
  if (NShowPrice_) NShowPrice_->setChecked(show);
  // The choice is saved as "1" or "0" under the account; before an account folder is known the
  // panel still changes, but nothing is written.
  if (!accountDir_.empty())
    TToolKit::WriteIniString(accountDir_ / kTradeIni, "Param", "ShowPrice", show ? "1" : "0");
  ctx_.pricePanel->SetShown(show);
}

void TQuoteEntry::pnlPriceResize() {
  // Dragging the panel shut clears the menu check without writing the saved setting. Dragging it
  // open does not set the check here.
  if (ctx_.pnlPrice && NShowPrice_ && PriceExtent() <= 0) NShowPrice_->setChecked(false);
}

int TQuoteEntry::PriceExtent() const {
  return ctx_.panelExtent ? ctx_.panelExtent(ctx_.pnlPrice) : ctx_.pnlPrice->height();
}

void TQuoteEntry::chkShowLevelPriceClick(bool checked) {
  if (ctx_.setPanelExtent && ctx_.pnlLevelPrice)
    ctx_.setPanelExtent(ctx_.pnlLevelPrice, checked ? kLevelPanelWidth : 0);
  // The depth frame gets the current row first, then the window is fitted around it; hiding the
  // frame needs neither step.
  if (checked && ctx_.showCurrentRowInDepthFrame) ctx_.showCurrentRowInDepthFrame();
  if (checked && ctx_.fitDepthFrame) ctx_.fitDepthFrame();
}

// Pairs with AdvGridPrice_ZZExit: the menu item stays hidden until the exit call shows it again.
void TQuoteEntry::AdvGridPrice_ZZEnter() {
  if (ctx_.NPriceConfig) ctx_.NPriceConfig->setVisible(false);
}

void TQuoteEntry::AdvGridPrice_ZZExit() {
  if (ctx_.NPriceConfig) ctx_.NPriceConfig->setVisible(true);
}

}  // namespace vip
