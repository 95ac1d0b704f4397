/*
 * Runs the query page: a client list on the left, and tabs for orders, fills, funds with
 * positions, and bills. Choosing a client sets selected_ and sends the queries of the tab in
 * front; owners_ notes the account a request was made for, and an answer is shown only while that
 * account is still selected. Orders, fills and positions are paged on from the last row, and long
 * bills are gathered part by part. The batch confirmation takes the clients in batchBills_ one
 * after the other. Widgets come in through parts_, and records, transport and passwords through
 * hooks_.
 */
#include "plugins/group/queries/uCombinQueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uPluginInterface.h"
#include "plugins/group/uRCAdvGrid.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace basketplug {

using platform::ui::Align;
using platform::ui::AlignLayout;
using platform::ui::MsgIcon;
using platform::ui::StringGrid;
using namespace queries;

namespace {

constexpr const char* kTitle = "操作提示";
constexpr const char* kBatchHint = "BatchConfirm";
// FillQueryGrid judges by this number whether more rows can follow: an answer of 50 rows keeps the
// position for the next page, one of 37 ends the paging. It has to match the row count the
// requests ask for.
constexpr int kPageRows = 50;  // request_num of the paged queries

// The values are compared with the current index of the tab widget, so they must follow the order
// in which BuildPage adds the tabs.
enum QueryPage { kPageEntrusts = 0, kPageBusiness = 1, kPageFundHold = 2, kPageBill = 3 };

void warn(QWidget* parent, const std::string& text, const char* title = kTitle) {
  platform::ui::messageBox(parent, text, title, MsgIcon::Warning);
}

std::string accountOf(const TAgencyClientRecord& r) {
  return platform::trimBlanks(platform::readFixed(r.FundAccount));
}

QWidget* pageOf(QTabWidget* tabs, const char* name, const char* caption) {
  auto* w = new QWidget(tabs);
  w->setObjectName(name);
  tabs->addTab(w, QString::fromUtf8(caption));
  return w;
}

// Hands the keys of one event type to a function. When the function returns true the watched view
// does not get the event, otherwise it goes on as usual. The QObject parent deletes the hook,
// since installEventFilter takes no ownership.
class KeyHook : public QObject {
 public:
  KeyHook(QObject* parent, QEvent::Type type, std::function<bool(int)> onKey)
      : QObject(parent), type_(type), onKey_(std::move(onKey)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds only for key events, so type_ has to be KeyPress or KeyRelease.
    if (event->type() == type_ && onKey_(static_cast<QKeyEvent*>(event)->key())) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type type_;
  std::function<bool(int)> onKey_;
};

}  // namespace

// Building the page leaves the client list empty; it is filled when PageShown or
// FillQueryGroupSelector runs, and only then are the records asked for.
TCombinQueries::TCombinQueries(TQueryParts parts, TQueryHooks hooks, QObject* parent)
    : QObject(parent), parts_(parts), hooks_(std::move(hooks)) {
  BuildPage();
}

void TCombinQueries::BuildPage() {
  QWidget* page = parts_.page;
  // The cast is unchecked: a layout already on the page has to be an AlignLayout.
  auto* layout = static_cast<AlignLayout*>(page->layout());
  if (!layout) layout = new AlignLayout(page);

  grpCombineGroupForQry = new QGroupBox(QString::fromUtf8("代理客户"), page);
  grpCombineGroupForQry->setObjectName("grpCombineGroupForQry");
  layout->addWidget(grpCombineGroupForQry, Align::Left, 176);
  auto* leftLayout = new AlignLayout(grpCombineGroupForQry);
  auto* selector = new QWidget(grpCombineGroupForQry);
  leftLayout->addWidget(selector, Align::Top, 28);
  auto* lblType = new QLabel(QString::fromUtf8("类型："), selector);
  lblType->setGeometry(4, 4, 40, 20);
  cbbQueryGroupType = new QComboBox(selector);
  cbbQueryGroupType->setObjectName("cbbQueryGroupType");
  cbbQueryGroupType->setGeometry(44, 2, 124, 22);
  AdvGridClientForQry = new StringGrid(grpCombineGroupForQry);
  AdvGridClientForQry->setObjectName("AdvGridClientForQry");
  // The Status column has no caption. Its cells are there to be read: \"No\" colours the row red
  // and keeps AdvGridClientForQryClickCell and btnQueriBillReportClick from querying that client.
  AdvGridClientForQry->setColumns(
      {{"FundAccount", 0, "客户帐号", 70}, {"Name", 1, "客户名称", 80}, {"Status", 2, "", 0}});
  AdvGridClientForQry->setRowCount(2);
  AdvGridClientForQry->setDataRowHeight(19);
  AdvGridClientForQry->setCellColorHook([this](int row, int, QColor& color) {
    if (row >= 1) color = AdvGridClientForQry->cell(2, row) == "No" ? QColor(Qt::red) : QColor(Qt::black);
  });
  leftLayout->addWidget(AdvGridClientForQry, Align::Client);

  // The four pages, by position: orders, fills, funds and positions, bills.
  QTabWidget* tabs = parts_.pgcQuery;
  // The blocker lasts to the end of this method, so neither the exchange of the tabs nor the final
  // setCurrentIndex reaches listeners of the tab widget. removeTab does not delete the old pages,
  // so the grids on them survive and can be docked on the new ones.
  const QSignalBlocker quiet(tabs);
  while (tabs->count() > 0) tabs->removeTab(0);
  // Moves a widget to a new host and gives the host a layout when it has none. Qt hides a widget
  // whose parent changes, so show is needed for the grids taken over from elsewhere.
  auto dock = [](QWidget* host, QWidget* child, Align align, int extent = 0) {
    auto* l = host->layout() ? static_cast<AlignLayout*>(host->layout()) : new AlignLayout(host);
    child->setParent(host);
    if (extent > 0)
      l->addWidget(child, align, extent);
    else
      l->addWidget(child, align);
    child->show();
  };
  dock(pageOf(tabs, "tsQryEntrust", "委托查询"), parts_.entrustGrid, Align::Client);
  dock(pageOf(tabs, "tsQryBusiness", "成交查询"), parts_.businGrid, Align::Client);
  QWidget* fundPage = pageOf(tabs, "tsQryFundHold", "资金/持仓查询");
  auto* grpFund = new QGroupBox(QString::fromUtf8("资金信息"), fundPage);
  dock(fundPage, grpFund, Align::Top, 170);
  dock(grpFund, parts_.fundGrid, Align::Client);
  auto* grpHold = new QGroupBox(QString::fromUtf8("持仓信息"), fundPage);
  dock(fundPage, grpHold, Align::Client);
  dock(grpHold, parts_.holdGrid, Align::Client);

  QWidget* billPage = pageOf(tabs, "tsQryBill", "结算单查询");
  auto* bar = new QWidget(billPage);
  dock(billPage, bar, Align::Top, 34);
  auto* lblBillType = new QLabel(QString::fromUtf8("查询类型"), bar);
  lblBillType->setGeometry(6, 8, 52, 20);
  cbbBillType = new QComboBox(bar);
  cbbBillType->setObjectName("cbbBillType");
  cbbBillType->addItem(QString::fromUtf8("日帐单"));
  cbbBillType->addItem(QString::fromUtf8("月帐单"));
  cbbBillType->setGeometry(60, 6, 72, 22);
  auto* lblDate = new QLabel(QString::fromUtf8("查询日期"), bar);
  lblDate->setGeometry(140, 8, 52, 20);
  parts_.billDate->setParent(bar);
  parts_.billDate->setGeometry(194, 6, 100, 22);
  parts_.billDate->setDisplayFormat("yyyy-MM-dd");
  parts_.billDate->setCalendarPopup(true);
  parts_.billDate->show();
  auto makeButton = [bar](const char* name, const char* text, int left, int width) {
    auto* b = new QPushButton(QString::fromUtf8(text), bar);
    b->setObjectName(name);
    b->setGeometry(left, 5, width, 24);
    return b;
  };
  btnQueriBillReport = makeButton("btnQueriBillReport", "查询", 302, 50);
  btnSaveAs = makeButton("btnSaveAs", "另存为", 356, 56);
  btnConfirmBill = makeButton("btnConfirmBill", "帐单确认", 416, 66);
  btnBatchConfirm = makeButton("btnBatchConfirm", "批量确认", 486, 66);
  mmoBillReport = new QPlainTextEdit(billPage);
  mmoBillReport->setObjectName("mmoBillReport");
  mmoBillReport->setReadOnly(true);
  mmoBillReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoBillReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoBillReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  dock(billPage, mmoBillReport, Align::Client);
  tabs->setCurrentIndex(0);

  connect(cbbQueryGroupType, &QComboBox::currentIndexChanged, this,
          [this](int) { cbbQueryGroupTypeChange(); });
  connect(AdvGridClientForQry, &StringGrid::cellClicked, this,
          [this](int row, int) { AdvGridClientForQryClickCell(row); });
  // The release is watched and not the press, because by then the view has moved its current row
  // and row() gives the new client. Returning false leaves the key to the view.
  AdvGridClientForQry->view()->installEventFilter(new KeyHook(this, QEvent::KeyRelease, [this](int key) {
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
      AdvGridClientForQryClickCell(AdvGridClientForQry->row());
    return false;
  }));
  // Here the press is watched, before the view acts on it, so that a key that fetches the next
  // page can be kept from the view. The fund grid is not paged and gets no hook.
  for (StringGrid* grid : {parts_.entrustGrid, parts_.businGrid, parts_.holdGrid}) {
    grid->view()->installEventFilter(
        new KeyHook(this, QEvent::KeyPress, [this](int key) { return AdvGridQryEntrustKeyDown(key); }));
  }
  connect(tabs, &QTabWidget::currentChanged, this, [this](int) { pgcQueryChange(); });
  connect(cbbBillType, &QComboBox::currentIndexChanged, this, [this](int) { cbbBillTypeChange(); });
  connect(btnQueriBillReport, &QPushButton::clicked, this, [this] { btnQueriBillReportClick(); });
  connect(btnSaveAs, &QPushButton::clicked, this, [this] { btnSaveAsClick(); });
  connect(btnConfirmBill, &QPushButton::clicked, this, [this] { btnConfirmBillClick(); });
  connect(btnBatchConfirm, &QPushButton::clicked, this, [this] { btnBatchConfirmClick(); });
  // The outer tab widget is optional; without it the owner has to call PageShown itself.
  if (parts_.pages) {
    connect(parts_.pages, &QTabWidget::currentChanged, this, [this](int) {
      if (parts_.pages->currentWidget() == parts_.page) PageShown();
    });
  }
}

void TCombinQueries::PageShown() { FillQueryGroupSelector(); }

// ------------------------------------------------------------ client list

void TCombinQueries::FillQueryGroupSelector() {
  {
    // Clearing and refilling the box would emit index changes and start queries for entries that
    // are selected only in passing. With the signals held back, the single call after the block
    // loads the list once.
    const QSignalBlocker quiet(cbbQueryGroupType);
    cbbQueryGroupType->clear();
    for (const auto& item : GroupSelectorItems(hooks_.records()))
      cbbQueryGroupType->addItem(QString::fromStdString(item));
    cbbQueryGroupType->setCurrentIndex(0);
  }
  cbbQueryGroupTypeChange();
}

void TCombinQueries::cbbQueryGroupTypeChange() {
  FillQueryClientList(cbbQueryGroupType->currentText().toStdString());
}

// An empty selector text leaves the old rows in place. Otherwise the list is rebuilt and its first
// row is treated as clicked, so filling the list already sends queries for the first client.
void TCombinQueries::FillQueryClientList(std::string_view selectorText) {
  grpCombineGroupForQry->setTitle(QString::fromUtf8("代理客户"));
  if (selectorText.empty()) return;
  StringGrid& grid = *AdvGridClientForQry;
  {
    StringGrid::UpdateBatch batch(grid);
    // The title and one blank row always remain, and rows are added only as clients need them.
    // With no client, row 1 stays blank and the click on it ends at the empty account.
    grid.setRowCount(2);
    for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, 1, "");
    int row = 1;
    for (const auto& r : ClientRowsOf(hooks_.records(), selectorText)) {
      if (grid.rowCount() <= row) grid.setRowCount(row + 1);
      for (int col = 0; col < 3; ++col) grid.setCell(col, row, r[static_cast<std::size_t>(col)]);
      ++row;
    }
  }
  grid.setRow(1);
  AdvGridClientForQryClickCell(1);
}

void TCombinQueries::ClearActivePage() {
  switch (parts_.pgcQuery->currentIndex()) {
    case kPageEntrusts:
    case kPageBusiness: {
      StringGrid* grid =
          parts_.pgcQuery->currentIndex() == kPageEntrusts ? parts_.entrustGrid : parts_.businGrid;
      grid->setRowCount(2);
      for (int col = 0; col < grid->colCount(); ++col) grid->setCell(col, 1, "");
      break;
    }
    case kPageFundHold:
      // Only columns 1 and 3 are emptied; the rows and the other columns of the fund grid stay as
      // they are.
      for (int row = 0; row < parts_.fundGrid->rowCount(); ++row) {
        parts_.fundGrid->setCell(1, row, "");
        parts_.fundGrid->setCell(3, row, "");
      }
      parts_.holdGrid->setRowCount(2);
      for (int col = 0; col < parts_.holdGrid->colCount(); ++col) parts_.holdGrid->setCell(col, 1, "");
      break;
    default:
      mmoBillReport->clear();
      // billAccount_ names the client of the text in the memo, so the two are cleared together.
      billAccount_.clear();
      break;
  }
}

// The old selection and the contents of the tab in front go first, so each early return leaves no
// client selected and no rows of the previous one in view.
void TCombinQueries::AdvGridClientForQryClickCell(int row) {
  StringGrid& grid = *AdvGridClientForQry;
  grpCombineGroupForQry->setTitle(QString::fromUtf8("代理客户"));
  selected_.clear();
  ClearActivePage();
  if (row < 1 || row >= grid.rowCount()) return;
  const std::string account = platform::trimBlanks(grid.cell(0, row));
  if (account.empty()) return;
  QWidget* owner = parts_.page->window();
  if (grid.cell(2, row) == "No") {
    warn(owner, "帐号【" + account + "】尚未验证通过！");
    return;
  }
  grpCombineGroupForQry->setTitle(QString::fromStdString("代理客户:" + account));
  // Set before the queries go out, because Owned compares the answers with it. An account that
  // findChecked does not know stays selected, but nothing is sent for it.
  selected_ = account;
  TAgencyClientRecord* client = hooks_.findChecked(account);
  if (!client) {
    warn(owner, "帐号【" + account + "】尚未注册通过！");
    return;
  }
  QueryActivePage(*client);
}

// The funds tab needs two requests, one for each of its grids. The bill tab sends nothing here;
// bills are fetched by their own button.
void TCombinQueries::QueryActivePage(const TAgencyClientRecord& client) {
  switch (parts_.pgcQuery->currentIndex()) {
    case kPageEntrusts:
      SendQueryEntrusts(client);
      break;
    case kPageBusiness:
      SendQueryBusiness(client);
      break;
    case kPageFundHold:
      SendQueryFund(client);
      SendQueryHold(client);
      break;
    default:
      break;
  }
}

// The client is looked up again by account instead of keeping a pointer to its record, which the
// owner of the records may have changed since.
void TCombinQueries::pgcQueryChange() {
  if (selected_.empty()) return;
  if (TAgencyClientRecord* client = hooks_.findChecked(selected_)) QueryActivePage(*client);
}

void TCombinQueries::RefreshActivePage() { pgcQueryChange(); }

// The tab with funds and positions pages its position grid; bills have no grid, and the null
// result stops the paging.
StringGrid* TCombinQueries::PagingGrid(int page) const {
  switch (page) {
    case kPageEntrusts:
      return parts_.entrustGrid;
    case kPageBusiness:
      return parts_.businGrid;
    case kPageFundHold:
      return parts_.holdGrid;
    default:
      return nullptr;
  }
}

// Fetches the next page when the cursor tries to leave the last row. True makes the KeyHook
// swallow the key; in the other cases the grid moves its cursor as usual.
bool TCombinQueries::AdvGridQryEntrustKeyDown(int key) {
  if (key != Qt::Key_Down && key != Qt::Key_PageDown) return false;
  if (selected_.empty()) return false;
  TAgencyClientRecord* client = hooks_.findChecked(selected_);
  const int page = parts_.pgcQuery->currentIndex();
  StringGrid* grid = PagingGrid(page);
  if (!client || !grid) return false;
  // With a title and 50 data rows rowCount is 51, so only row 50 gets past this test. Row 0 is the
  // title and does not count.
  if (grid->row() < 1 || grid->row() != grid->rowCount() - 1) return false;
  // The position travels with the grid as a dynamic property; an empty one means there is nothing
  // to page on from.
  const std::string position = grid->property("lastPosition").toString().toStdString();
  if (position.empty()) return false;
  const std::uint32_t now = platform::tickCount();
  // A request that comes too early changes neither the time nor the position, so the same key
  // works again a little later.
  if (PagedQueryTooSoon(lastPagedQuery_, now)) {
    warn(parts_.page->window(), kTooFast);
    return false;
  }
  lastPagedQuery_ = now;
  // The position is used up before the request goes out, so a second key press before the answer
  // cannot ask for the same page twice.
  grid->setProperty("lastPosition", QString());
  // Tells FillQueryGrid to add the coming rows below the present ones instead of replacing them.
  appending_.push_back(grid);
  if (page == kPageEntrusts)
    SendQueryEntrusts(*client, position);
  else if (page == kPageBusiness)
    SendQueryBusiness(*client, position);
  else
    SendQueryHold(*client, position);
  return true;
}

// --------------------------------------------------------------- requests

void TCombinQueries::SendQueryEntrusts(const TAgencyClientRecord& client, std::string_view position) {
  // The sends for orders, fills, funds and positions follow one pattern. The account is noted with
  // owners_ before the send, so that an answer can be matched to it, and a failed send takes back
  // exactly its own note by the ticket. The packing function holds references to locals, so
  // hooks_.send has to call it before returning.
  const std::string pos(position);
  const std::uint64_t ticket = owners_.Asked(FN_QUERY_ENTRUSTS, accountOf(client));
  if (!hooks_.send(
          FN_QUERY_ENTRUSTS, TBizFormat::Biz2, PLUGIN_SEND_ASYNC,
          [&](TBizPacker& p, const TPackSource& s) { TPreParePack::PackQueryEntrusts(p, s, client, pos); }))
    owners_.Withdraw(FN_QUERY_ENTRUSTS, ticket);
}

void TCombinQueries::SendQueryBusiness(const TAgencyClientRecord& client, std::string_view position) {
  const std::string pos(position);
  const std::uint64_t ticket = owners_.Asked(FN_QUERY_BUSINESS, accountOf(client));
  if (!hooks_.send(
          FN_QUERY_BUSINESS, TBizFormat::Biz2, PLUGIN_SEND_ASYNC,
          [&](TBizPacker& p, const TPackSource& s) { TPreParePack::PackQueryBusiness(p, s, client, pos); }))
    owners_.Withdraw(FN_QUERY_BUSINESS, ticket);
}

// Funds are asked for without a position, as they come in one answer that FillQueryGrid passes on
// to the window.
void TCombinQueries::SendQueryFund(const TAgencyClientRecord& client) {
  const std::uint64_t ticket = owners_.Asked(FN_QUERY_FUND, accountOf(client));
  if (!hooks_.send(FN_QUERY_FUND, TBizFormat::Biz2, PLUGIN_SEND_ASYNC,
                   [&](TBizPacker& p, const TPackSource& s) { TPreParePack::PackQueryFund(p, s, client); }))
    owners_.Withdraw(FN_QUERY_FUND, ticket);
}

void TCombinQueries::SendQueryHold(const TAgencyClientRecord& client, std::string_view position) {
  const std::string pos(position);
  const std::uint64_t ticket = owners_.Asked(FN_QUERY_HOLD, accountOf(client));
  if (!hooks_.send(
          FN_QUERY_HOLD, TBizFormat::Biz2, PLUGIN_SEND_ASYNC,
          [&](TBizPacker& p, const TPackSource& s) { TPreParePack::PackQueryHold(p, s, client, pos); }))
    owners_.Withdraw(FN_QUERY_HOLD, ticket);
}

void TCombinQueries::SendBillQuery(std::string_view account, std::string_view password, std::int32_t date,
                                   std::int32_t secondDate, std::int32_t billType, std::string_view frame) {
  // An empty frame starts a new bill: the query is remembered for its follow-ups and parts of an
  // earlier bill are dropped. A follow-up passes views into billQuery_ itself, so billQuery_ must
  // not be assigned on that path.
  if (frame.empty()) {
    billQuery_ = {std::string(account), std::string(password), date, billType};
    billParts_.clear();
  }
  const std::string total = std::to_string(hooks_.billTotalType ? hooks_.billTotalType() : 0);
  const std::uint64_t ticket = owners_.Asked(FN_QUERY_SETTLEMENT_BILL, std::string(account));
  if (!hooks_.send(FN_QUERY_SETTLEMENT_BILL, TBizFormat::Biz1, PLUGIN_SEND_ASYNC,
                   [&](TBizPacker& p, const TPackSource& s) {
                     TPreParePack::PackQuerySettlementBill(p, s, account, password, billType, date,
                                                           secondDate, total, frame);
                   }))
    owners_.Withdraw(FN_QUERY_SETTLEMENT_BILL, ticket);
}

// Unlike the queries, this one is sent synchronously, and ConfirmNextBill counts on the answer
// being handled inside the send. An account that is not among the checked clients gives false
// without a send.
bool TCombinQueries::SendBillConfirm(std::string_view account, std::string_view password) {
  TAgencyClientRecord* client = hooks_.findChecked(account);
  if (!client) return false;
  const std::string token = platform::readFixed(client->Token);
  return hooks_.send(FN_QRT_CONFIRM_BILL, TBizFormat::Biz2, PLUGIN_SEND_SYNC,
                     [&](TBizPacker& p, const TPackSource& s) {
                       TPreParePack::PackQRTConfirmBill(p, s, account, password, token);
                     });
}

// ---------------------------------------------------------------- answers

bool TCombinQueries::Owned(std::int32_t fn, TBizUnpacker& reader) {
  // Tells whether an answer belongs to the selected client. The account named in the first row is
  // given to owners_ to find the request; an answer without rows, without the field or with an
  // unreadable one is matched with an empty name.
  std::string named;
  try {
    if (reader.FieldExists("fund_account") && reader.GetRowCount() > 0) {
      reader.First();
      named = std::string(reader.FieldByName("fund_account")->AsText());
    }
  } catch (const std::exception&) {
    named.clear();
  }
  const auto owner = owners_.Answered(fn, named);
  // An empty selection never matches, so answers that arrive after the selection was cleared are
  // dropped.
  return owner && !selected_.empty() && *owner == selected_;
}

// Three results are told apart: nullopt leaves the grid to the caller, true means filled or
// deliberately dropped, and false that the filling failed.
std::optional<bool> TCombinQueries::FillQueryGrid(std::string_view grid, TBizUnpacker& reader) {
  StringGrid* target = nullptr;
  std::int32_t fn = 0;
  if (grid == "AdvGridQryEntrust") {
    target = parts_.entrustGrid;
    fn = FN_QUERY_ENTRUSTS;
  } else if (grid == "AdvGridQueryBusin") {
    target = parts_.businGrid;
    fn = FN_QUERY_BUSINESS;
  } else if (grid == "AdvGridQueryHold") {
    target = parts_.holdGrid;
    fn = FN_QUERY_HOLD;
  } else if (grid == "AdvGridQueryFund") {
    // Another client's funds are dropped; the selected client's go to the
    // window's fund filler.
    if (!Owned(FN_QUERY_FUND, reader)) return true;
    reader.First();
    return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Asked before the rows are read, since Owned moves the reader; First sets it back for the
  // filler.
  const bool owned = Owned(fn, reader);
  auto appendAt = std::find(appending_.begin(), appending_.end(), target);
  const bool append = appendAt != appending_.end();
  // The mark is removed even when the answer is then dropped. Left in place, it would make a later
  // first page be added to old rows.
  if (append) appending_.erase(appendAt);
  // An answer asked for another client than the selected one is not shown.
  if (!owned) return true;
  reader.First();
  TRCCommnGrid filler(hooks_.priceFormat);
  bool ok = false;
  if (target == parts_.entrustGrid)
    ok = filler.FillEntrustGrid(*target, reader, append);
  else if (target == parts_.businGrid)
    ok = filler.FillBusinessGrid(*target, reader, append);
  else
    ok = filler.FillHoldGrid(*target, reader, append);
  // Only a full page leaves a position to page on from.
  if (reader.GetRowCount() < kPageRows) target->setProperty("lastPosition", QString());
  return ok;
}

// Takes the last or only part of a bill and puts it behind the parts BillPartArrived gathered. In
// batch mode the memo holds the confirmation report, so a late bill must not replace it.
void TCombinQueries::SetBillLines(const std::vector<std::string>& lines) {
  const auto owner = owners_.Answered(FN_QUERY_SETTLEMENT_BILL);
  if (!owner || *owner != selected_ || BatchMode()) return;
  billLines_ = std::move(billParts_);
  // A vector that was moved from has no specified content, so it is cleared before the next bill
  // uses it.
  billParts_.clear();
  for (const auto& line : lines) {
    // One entry may hold several lines and is split, so that billLines_ has one line per element.
    for (auto& part : platform::splitLines(line)) billLines_.push_back(std::move(part));
  }
  // Ties the memo to its client: when the selection changes while another tab is in front,
  // btnConfirmBillClick still confirms the bill that is shown.
  billAccount_ = *owner;
  ShowBillText();
}

// Takes one part of a longer bill and asks for the next. The last part comes through SetBillLines,
// which joins them.
void TCombinQueries::BillPartArrived(std::string_view text, std::string_view frame) {
  const auto owner = owners_.Answered(FN_QUERY_SETTLEMENT_BILL);
  const auto part = platform::parseInt32(platform::trimView(frame));
  // The parts are worth nothing once the client has changed, a batch has begun or the frame is no
  // number, so the chain ends here and the gathered lines go.
  if (!owner || *owner != selected_ || BatchMode() || *owner != billQuery_.account || !part) {
    billParts_.clear();
    return;
  }
  for (auto& line : platform::splitLines(text)) billParts_.push_back(std::move(line));
  // The next frame is this one plus 1: after part \"1\" the request asks for \"2\". As the frame
  // is not empty, SendBillQuery keeps the lines gathered so far.
  SendBillQuery(billQuery_.account, billQuery_.password, billQuery_.date, billQuery_.date, billQuery_.type,
                std::to_string(*part + 1));
}

void TCombinQueries::ShowBillText() {
  const std::filesystem::path file = hooks_.userFolder() / "bill.prn";
  if (!platform::writeGbkLines(file, billLines_)) {
    hooks_.showText(0, "帐单文件无法写入：" + file.string());
  }
  std::vector<std::string> shown;
  platform::readGbkLines(file, shown);
  if (shown.empty()) shown = billLines_;
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) text += (i ? "\n" : "") + shown[i];
  mmoBillReport->setPlainText(QString::fromStdString(text));
  billLines_.clear();
}

// ------------------------------------------------------------------ bills

bool TCombinQueries::BatchMode() const { return btnBatchConfirm->toolTip() == kBatchHint; }

// The mode has no field of its own but lives in the button's tool tip, where BatchMode reads it.
// Setting that tool tip elsewhere would change the mode.
void TCombinQueries::SetBatchMode(bool on) { btnBatchConfirm->setToolTip(on ? kBatchHint : ""); }

void TCombinQueries::cbbBillTypeChange() {
  // Index 1 is the monthly bill, here as in btnSaveAsClick and btnConfirmBillClick, so the order
  // of the entries in cbbBillType matters.
  parts_.billDate->setDisplayFormat(cbbBillType->currentIndex() == 1 ? "yyyy-MM" : "yyyy-MM-dd");
}

// A click ends a running batch first, even if the query itself is then refused as too early.
void TCombinQueries::btnQueriBillReportClick() {
  SetBatchMode(false);
  batchBills_.clear();
  QWidget* owner = parts_.page->window();
  const QTime now = QTime::currentTime();
  if (BillQueryTooSoon(lastBillQuery_, now)) {
    warn(owner, kTooFast);
    return;
  }
  // Noted before the selection is tested, so a click without a client also counts for the waiting
  // time.
  lastBillQuery_ = now;
  if (selected_.empty()) {
    warn(owner, "请首先在左侧列表选中客户再进行查询操作！");
    return;
  }
  mmoBillReport->clear();
  billAccount_.clear();
  const int row = AdvGridClientForQry->row();
  // The row is checked against its bounds before the cell is read, as the list may have been
  // refilled since the click.
  if (row >= 1 && row < AdvGridClientForQry->rowCount() && AdvGridClientForQry->cell(2, row) == "No") {
    warn(owner, "帐号【" + selected_ + "】尚未验证通过！");
    return;
  }
  const std::int32_t date = DateNumber(parts_.billDate->date());
  SendBillQuery(selected_, hooks_.clientPassword(selected_), date, date, cbbBillType->currentIndex());
}

void TCombinQueries::btnSaveAsClick() {
  QWidget* owner = parts_.page->window();
  // During a batch the memo shows the confirmation report, which is not a bill and is not offered
  // for saving.
  if (mmoBillReport->toPlainText().isEmpty() || BatchMode()) {
    platform::ui::messageBox(owner, "当前无帐单内容！", "错误信息", MsgIcon::Error);
    return;
  }
  const std::string proposed = BillFileName(cbbBillType->currentIndex() == 1, parts_.billDate->date());
  std::optional<std::filesystem::path> file;
  // A set hook replaces the file dialog. Both ways leave file empty when nothing was chosen, and
  // the method then ends without a message.
  if (hooks_.askSaveFile) {
    file = hooks_.askSaveFile(proposed);
  } else {
    const QString chosen =
        QFileDialog::getSaveFileName(owner, QString(), QString::fromStdString(proposed), "*.txt");
    if (!chosen.isEmpty()) file = std::filesystem::path(chosen.toStdString());
  }
  if (!file) return;
  std::vector<std::string> lines = platform::splitLines(mmoBillReport->toPlainText().toStdString());
  if (!platform::writeGbkLines(*file, lines)) {
    platform::ui::messageBox(owner, "帐单保存失败！", "错误信息", MsgIcon::Error);
  }
}

void TCombinQueries::btnConfirmBillClick() {
  QWidget* owner = parts_.page->window();
  if (mmoBillReport->toPlainText().isEmpty() || BatchMode()) {
    warn(owner, "当前无帐单可确认！", "帐单确认");
    return;
  }
  // Only daily bills are confirmed. The test reads the type box as it stands now, not the type the
  // shown bill was asked with.
  if (cbbBillType->currentIndex() == 1) {
    warn(owner, "月帐单无需确认！", "帐单确认");
    return;
  }
  // The client whose bill the memo shows.
  const std::string account = billAccount_.empty() ? selected_ : billAccount_;
  SendBillConfirm(account, hooks_.clientPassword(account));
}

// Collects the clients that passed their check, replacing what was left of an earlier batch. The
// passwords are kept as the records hold them and decrypted one at a time in ConfirmNextBill.
void TCombinQueries::btnBatchConfirmClick() {
  batchBills_.clear();
  for (const auto& r : hooks_.records()) {
    if (r.Kind == kCreditedClient && r.CheckResult == 1)
      batchBills_.push_back({accountOf(r), platform::trimBlanks(platform::readFixed(r.Password))});
  }
  mmoBillReport->clear();
  billAccount_.clear();
  // Switched on before the first send, because answers are handled inside it and the memo already
  // belongs to the report.
  SetBatchMode(true);
  ConfirmNextBill();
}

// Works through the batch by nested calls: when an answer has shortened the list, the rest was
// taken care of inside the send and this level returns. The loop goes round again only for clients
// that got no answer or could not be sent.
void TCombinQueries::ConfirmNextBill() {
  while (!batchBills_.empty()) {
    // A copy, because the handling of the answer may remove the front element while the send is
    // still running.
    const TBatchBillItem item = batchBills_.front();
    const std::size_t before = batchBills_.size();
    // A password that cannot be decrypted counts as not sent, so it is reported and does not stop
    // the batch.
    const auto password = TryDecryptText(item.Password);
    const bool sent = password && SendBillConfirm(item.FundAccount, *password);
    // The answer runs inside the send and moves the batch on; a client
    // without an answer is reported and the batch goes on without it.
    if (sent && batchBills_.size() < before) return;
    // The batch may have been cleared or restarted during the send. If this client is no longer in
    // front, removing the front element would drop somebody else.
    if (batchBills_.empty() || batchBills_.front().FundAccount != item.FundAccount) return;
    AddBillReportLine(item.FundAccount + "：确认失败！" + (sent ? "未收到应答" : "请求未发送"));
    batchBills_.pop_front();
  }
}

// Gives an empty text when the batch is finished or was cancelled, so callers need no separate
// test.
std::string TCombinQueries::FirstBatchBillAccount() const {
  return batchBills_.empty() ? std::string() : batchBills_.front().FundAccount;
}

void TCombinQueries::AddBillReportLine(std::string_view line) {
  mmoBillReport->appendPlainText(QString::fromStdString(std::string(line)));
}

// An answer may come after btnQueriBillReportClick has cleared the batch, so an empty list is
// accepted.
void TCombinQueries::DropFirstBatchBill() {
  if (!batchBills_.empty()) batchBills_.pop_front();
}

void TCombinQueries::NotifyBillConfirmed() {
  if (hooks_.billConfirmed) hooks_.billConfirmed();
}

}  // namespace basketplug
