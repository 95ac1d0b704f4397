/*
 * Lists the open holds in a grid and sends closing orders for them. The grid is the working store:
 * LoadHolds has the host deliver rows to FillHoldRows, FillClosePrices adds quotes and a price,
 * btnRefreshClick recomputes prices from the stored quotes, and SendQuickCloseOrders reads the
 * cells back into order records. FHoldsLoaded tells whether there are rows to close, and FFinished
 * turns the confirm button from sending into closing the dialog. Calls to the outside go through
 * host_, whose functions are tested for presence before use.
 */
#include "dialogs/orders/ufrmDropHodlQuick.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cstdio>

#include "dialogs/orders/uSmartPrice.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::int32_t intOr0(std::string_view t) { return platform::parseInt32(platform::trimView(t)).value_or(0); }
double num(std::string_view t) { return ReadNumber(t).value_or(0); }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Doubles as a flag: FillClosePrices writes it into Status and btnRefreshClick looks for it there.
constexpr char kFetchFailed[] = "获取价格失败";

}  // namespace

TFrmDropHoldQuick::TFrmDropHoldQuick(Host host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
  setWindowTitle(QStringLiteral("一键平仓"));
  setFixedSize(566, 385);
  AdvGridQuickDropList = new platform::ui::StringGrid(this);
  AdvGridQuickDropList->setGeometry(0, 0, 566, 256);
  // The code addresses the columns by name. Those with 0 in the fourth place carry values the
  // refresh and send steps read back, such as the exchange, the limit prices and today's hands.
  AdvGridQuickDropList->setColumns(
      {{"EntrustCode", 0, "合约代码", 90},
       {"EntrustBS", 1, "买卖", 63},
       {"EntrustKP", 2, "开平", 57},
       {"Hedge", 3, "投机套保", 56},
       {"FuturesAccount", 4, "交易编码", 0},
       {"EntrustPrice", 5, "委托价格", 98, platform::ui::CellAlign::Left, false, false, true},
       {"EntrustAmount", 6, "委手", 76},
       {"Status", 7, "状态", 104},
       {"ExchType", 8, "市场", 0},
       {"BuyPrice", 9, "买价", 0},
       {"SellPrice", 10, "卖价", 0},
       {"LastPrice", 0, "最新价", 0},
       {"UpLimitPrice", 11, "涨停价", 0},
       {"DownLimitPrice", 12, "跌停价", 0},
       {"PriceStep", 13, "最小价差", 0},
       {"TodyEnableAmount", 14, "今开可用", 0},
       {"LastDayPrice", 0, "", 0}});
  AdvGridQuickDropList->setDataRowHeight(23);
  // Row 0 is not a data row, so 2 means one empty data row; DataRows subtracts it again.
  AdvGridQuickDropList->setRowCount(2);
  AdvGridQuickDropList->setCellColorHook([this](int row, int col, QColor& color) {
    const std::string name = AdvGridQuickDropList->columnName(col);
    if (name == "EntrustBS" || name == "Status")
      color = platform::ui::toQColor(QuickCloseCellColor(name, Cell(name.c_str(), row)));
  });

  auto* note = new QLabel(QStringLiteral("说明：单击委托价格列可以手动修改委托价格."), this);
  note->setGeometry(8, 260, 400, 18);
  note->setStyleSheet(QStringLiteral("color: blue;"));
  auto* group = new QGroupBox(QStringLiteral("调整价格"), this);
  group->setGeometry(8, 280, 470, 56);
  auto* typeLabel = new QLabel(QStringLiteral("一键平仓类型："), group);
  typeLabel->setGeometry(8, 24, 90, 22);
  cbbType = new QComboBox(group);
  cbbType->setGeometry(98, 22, 236, 24);
  // btnRefreshClick and cbbTypeChange test for index 1, so the order of these two items matters.
  cbbType->addItem(QStringLiteral("以市价生成平仓单，上海市场取涨跌停"));
  cbbType->addItem(QStringLiteral("以对手价浮动N个单位生成平仓单"));
  lblStep = new QLabel(QStringLiteral("N=："), group);
  lblStep->setGeometry(338, 24, 28, 22);
  lblStep->hide();
  edtStep = new QLineEdit(group);
  edtStep->setGeometry(366, 22, 30, 24);
  edtStep->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtStep));
  edtStep->hide();
  btnRefresh = new QPushButton(QStringLiteral("刷新价格"), group);
  btnRefresh->setGeometry(400, 22, 64, 24);
  btnRefreshHold = new QPushButton(QStringLiteral("刷新"), this);
  btnRefreshHold->setGeometry(488, 302, 68, 26);
  lblStatus = new QLabel(this);
  lblStatus->setGeometry(8, 344, 380, 34);
  lblStatus->setWordWrap(true);
  QFont f = lblStatus->font();
  f.setPixelSize(14);
  lblStatus->setFont(f);
  btnYes = new QPushButton(QStringLiteral("确定"), this);
  btnYes->setGeometry(400, 350, 72, 28);
  btnYes->setDefault(true);
  btnNo = new QPushButton(QStringLiteral("取消"), this);
  btnNo->setGeometry(484, 350, 72, 28);
  auto* mniESC = new QAction(QStringLiteral("退出"), this);
  mniESC->setShortcut(Qt::Key_Escape);
  addAction(mniESC);
  connect(mniESC, &QAction::triggered, this, &QDialog::reject);
  connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  connect(btnRefreshHold, &QPushButton::clicked, this, [this] { btnRefreshHoldClick(); });
  // Connected after the items are added, because the first addItem already changes the current
  // index.
  connect(cbbType, &QComboBox::currentIndexChanged, this, [this] { cbbTypeChange(); });
}

// Trimming matters for the callers that compare whole texts: the side stored as a blank and 卖出
// comes back without the blank.
std::string TFrmDropHoldQuick::Cell(const char* column, int row) const {
  return platform::trimBlanks(AdvGridQuickDropList->cell(AdvGridQuickDropList->columnByName(column), row));
}

void TFrmDropHoldQuick::SetCell(const char* column, int row, std::string_view text) {
  AdvGridQuickDropList->setCell(AdvGridQuickDropList->columnByName(column), row, text);
}

int TFrmDropHoldQuick::RowPriceDecimals(int row) const {
  return host_.PriceDecimals ? host_.PriceDecimals(Cell("EntrustCode", row)) : -1;
}

int TFrmDropHoldQuick::DataRows() const { return AdvGridQuickDropList->rowCount() - 1; }

void TFrmDropHoldQuick::FillHoldRows(const std::vector<TQuickHoldRow>& rows, bool append) {
  // An empty delivery leaves the grid as it is and just marks the holds as not loaded, which
  // blocks sending and price refreshing.
  if (rows.empty()) {
    FHoldsLoaded = false;
    return;
  }
  FHoldsLoaded = true;
  auto* g = AdvGridQuickDropList;
  int row = 1;
  if (append) {
    // Appending starts after the last filled row: trailing rows without a code, such as the
    // initial empty one, are used first.
    row = DataRows() + 1;
    while (row > 1 && Cell("EntrustCode", row - 1).empty()) --row;
  }
  for (const TQuickHoldRow& h : rows) {
    if (row >= g->rowCount()) g->setRowCount(row + 1);
    SetCell("EntrustCode", row, h.contract_code);
    // The row shows the closing side, the opposite of the hold: 1 is a hold to be sold, 2 one to
    // be bought back.
    SetCell("EntrustBS", row, h.entrust_bs == "1" ? " 卖出" : (h.entrust_bs == "2" ? "买入" : ""));
    SetCell("EntrustKP", row, "平仓");
    SetCell("Hedge", row, TBusinessToolKit::HedgeText(h.hedge_type));
    SetCell("FuturesAccount", row, h.futures_account);
    SetCell("EntrustAmount", row, h.enable_amount);
    SetCell("Status", row, "未发送");
    SetCell("ExchType", row, h.futu_exch_type);
    SetCell("TodyEnableAmount", row, h.today_enable_amount);
    ++row;
  }
  // row is one past the last filled row and so equals the row count: after two holds it is 3, for
  // rows 0 to 2. Older rows beyond that are cut off; 2 is the minimum.
  g->setRowCount(std::max(row, 2));
}

void TFrmDropHoldQuick::FillClosePrices() {
  char buf[32];
  auto f3 = [&](double v) {
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return std::string(buf);
  };
  for (int row = 1; row <= DataRows(); ++row) {
    const std::string code = Cell("EntrustCode", row);
    if (code.empty()) continue;
    const std::string exch = Cell("ExchType", row);
    TQuickPrices p;
    p.fetched = host_.FetchPrices && host_.FetchPrices(code, exch, p);
    if (p.fetched) {
      // Quotes are kept as text with three decimals, so btnRefreshClick can work without asking
      // the host for them again; it also sees them at that precision.
      SetCell("BuyPrice", row, f3(p.bid));
      SetCell("SellPrice", row, f3(p.ask));
      SetCell("UpLimitPrice", row, f3(p.upLimit));
      SetCell("DownLimitPrice", row, f3(p.downLimit));
      SetCell("PriceStep", row, f3(p.step));
      SetCell("LastPrice", row, f3(p.last));
      SetCell("LastDayPrice", row, f3(p.preSettle));
    } else {
      SetCell("Status", row, kFetchFailed);
    }
    const TQuickDropOption o = host_.GetQuickDropOption ? host_.GetQuickDropOption(code) : TQuickDropOption{};
    const bool buyRow = contains(Cell("EntrustBS", row), "买");
    // Without a result the price cell keeps its text. p is passed even after a failed fetch, with
    // fetched false.
    if (auto price = QuickClosePrice(o.style, o.step, buyRow, exch, p, RowPriceDecimals(row)))
      SetCell("EntrustPrice", row, *price);
  }
}

void TFrmDropHoldQuick::btnRefreshClick() {
  if (!FHoldsLoaded) return;
  const bool ticks = cbbType->currentIndex() == 1;
  const std::int32_t n = intOr0(edtStep->text().toStdString());
  if (ticks) edtStep->setText(QString::number(n));
  for (int row = 1; row <= DataRows(); ++row) {
    if (Cell("EntrustCode", row).empty()) continue;
    const std::string exch = Cell("ExchType", row);
    const bool fetched = !contains(Cell("Status", row), kFetchFailed);
    // Type 0 gives 0.00 outside F3, which SendCloseOrder later turns into futu_entrust_prop 1.
    // This needs no quote, so it comes before the test for one. On F3 a buy row takes the up limit
    // and a sell row the down limit.
    if (!ticks && exch != "F3") {
      SetCell("EntrustPrice", row, "0.00");
      continue;
    }
    if (!fetched) continue;
    // Rebuilt from the cells by position, so the sequence must match the members of TQuickPrices.
    TQuickPrices p{true,
                   num(Cell("BuyPrice", row)),
                   num(Cell("SellPrice", row)),
                   num(Cell("LastPrice", row)),
                   num(Cell("LastDayPrice", row)),
                   num(Cell("UpLimitPrice", row)),
                   num(Cell("DownLimitPrice", row)),
                   num(Cell("PriceStep", row))};
    const bool buyRow = contains(Cell("EntrustBS", row), "买");
    if (!ticks) {
      SetCell("EntrustPrice", row,
              QuickClosePriceText(num(Cell(buyRow ? "UpLimitPrice" : "DownLimitPrice", row)),
                                  RowPriceDecimals(row)));
      continue;
    }
    if (auto price = QuickClosePrice(1, n, buyRow, exch, p, RowPriceDecimals(row)))
      SetCell("EntrustPrice", row, *price);
  }
}

// Only shows or hides N; the prices change when btnRefresh is clicked.
void TFrmDropHoldQuick::cbbTypeChange() {
  const bool ticks = cbbType->currentIndex() == 1;
  lblStep->setVisible(ticks);
  edtStep->setVisible(ticks);
  if (ticks) {
    edtStep->clear();
    edtStep->setFocus();
  }
}

std::int32_t TFrmDropHoldQuick::LoadHolds(int requestNum) {
  // The callback holds this, so the host must not call it after the dialog is gone. Without a host
  // function the result is -1, which btnRefreshHoldClick shows as a failure.
  if (!host_.QueryHoldsForQuickDrop) return -1;
  return host_.QueryHoldsForQuickDrop(requestNum, [this](const std::vector<TQuickHoldRow>& rows,
                                                         bool append) { FillHoldRows(rows, append); });
}

void TFrmDropHoldQuick::btnRefreshHoldClick() {
  // SendQuickCloseOrders leaves the grid disabled; a reload makes it editable again.
  AdvGridQuickDropList->setEnabled(true);
  const std::int32_t result = LoadHolds(800);
  if (result != 0) {
    FHoldsLoaded = false;
    AdvGridQuickDropList->setRowCount(2);
    AdvGridQuickDropList->clearCells();
    lblStatus->setText(result == -1000 ? QStringLiteral("当前没有可用持仓!")
                                       : QStringLiteral("获取持仓信息失败!"));
    // Nothing is left to send, so the confirm button now closes the dialog.
    FFinished = true;
    return;
  }
  // Reads codes and exchanges from the rows, so the query must have delivered them before it
  // returned.
  FillClosePrices();
  FFinished = false;
}

void TFrmDropHoldQuick::btnYesClick() {
  AdvGridQuickDropList->commitEdit();  // a price still being typed goes too
  if (FFinished) {
    accept();
    return;
  }
  lblStatus->setText(QStringLiteral("正在进行一键平仓..."));
  if (!FHoldsLoaded) {
    platform::ui::messageBox(this, "当前没有可用持仓，无法进行平仓！", "操作提示",
                             platform::ui::MsgIcon::Warning);
    FFinished = true;
    return;
  }
  SendQuickCloseOrders();
  // Set even when rows failed: the next press closes the dialog instead of sending the orders
  // twice. A successful reload clears it.
  FFinished = true;
}

int TFrmDropHoldQuick::FindCloseRow(std::string_view code, std::string_view bs, std::string_view exch,
                                    std::string_view account, std::string_view hedge) const {
  // A cancelled closing sell closes a long position: its row shows " 卖出".
  const std::string_view side = bs == "1" ? "买" : "卖";
  // The hedge code is not compared on "F4"; an answer without one matches any.
  const std::string_view wantHedge = exch == "F4" ? std::string_view() : platform::trimView(hedge);
  for (int row = 1; row <= DataRows(); ++row) {
    if (!platform::equalsNoCase(Cell("EntrustCode", row), platform::trimView(code))) continue;
    if (!contains(Cell("EntrustBS", row), side)) continue;
    if (!account.empty() && Cell("FuturesAccount", row) != platform::trimView(account)) continue;
    // Rows show the hedge kind as text: 套保 is code 1, other text counts as 0.
    if (!wantHedge.empty() && (Cell("Hedge", row) == "套保" ? "1" : "0") != wantHedge) continue;
    return row;
  }
  return -1;
}

void TFrmDropHoldQuick::CancelBeforeQuickClose() {
  // A contract can have a row for each side; collecting the codes once avoids withdrawing its
  // orders twice.
  std::vector<std::string> codes;
  for (int row = 1; row <= DataRows(); ++row) {
    const std::string code = Cell("EntrustCode", row);
    if (code.empty()) continue;
    bool seen = false;
    for (const auto& c : codes) seen = seen || platform::equalsNoCase(c, code);
    if (!seen) codes.push_back(code);
  }
  const int scope = host_.cancelScope;
  const char* scopeText = scope == 1 ? "开仓" : scope == 2 ? "平仓" : scope == 0 ? "全部" : "";
  for (const std::string& code : codes) {
    if (host_.WriteLog) host_.WriteLog("[一键平仓]委托撤单  合约代码：" + code + "  开平:" + scopeText);
    std::vector<TCancelledOrder> rows;
    // A failed withdrawal only skips this contract here; SendQuickCloseOrders still goes on to its
    // rows.
    if (!host_.WithdrawByContract || host_.WithdrawByContract(code, scope, rows) != 0) continue;
    if (rows.empty()) {
      if (host_.WriteLog) host_.WriteLog("[一键平仓]撤单失败,没有可撤委托!");
      continue;
    }
    std::string done = "[一键平仓]撤单成功,委托编号:";
    for (const TCancelledOrder& o : rows) {
      done += std::to_string(o.entrust_no) + "|";
      // Orders of other directions are listed in the log and change no row.
      if (o.futures_direction != "2" && o.futures_direction != "4") continue;
      const int row = FindCloseRow(code, o.entrust_bs, o.futu_exch_type, o.futures_account, o.hedge_type);
      if (row < 0) continue;
      // Example: a row of 3 hands with 1 of today and a cancelled order of direction 4 over 2
      // hands give 5 and 3. For direction 2 today's hands stay at 1.
      if (o.entrust_status == "6") {
        // Already cancelled: the send step closes these hands too.
        SetCell("EntrustAmount", row, std::to_string(intOr0(Cell("EntrustAmount", row)) + o.withdraw_num));
        if (o.futures_direction == "4")
          SetCell("TodyEnableAmount", row,
                  std::to_string(intOr0(Cell("TodyEnableAmount", row)) + o.withdraw_num));
        continue;
      }
      // Not yet reported as cancelled: the hands stay out of the row and go into a follow-up that
      // names the awaited order, so they are not sent now.
      auto a = std::make_unique<TFollowUpAction>();
      a->kind = fkQuickClose;
      a->start_tick = platform::tickCount();
      a->awaited_no = o.entrust_no;
      platform::writeFixed(a->contract_code, code);
      platform::writeFixed(a->entrust_bs, o.entrust_bs);
      platform::writeFixed(a->futures_direction, o.futures_direction);
      platform::writeFixed(a->price, Cell("EntrustPrice", row));
      platform::writeFixed(a->amount, std::to_string(o.withdraw_num));
      platform::writeFixed(a->hedge_type, Cell("Hedge", row) == "套保" ? "1" : "0");
      platform::writeFixed(a->uplimited_price, Cell("UpLimitPrice", row));
      platform::writeFixed(a->downlimited_price, Cell("DownLimitPrice", row));
      platform::writeFixed(a->futures_account, o.futures_account);
      platform::writeFixed(a->futu_exch_type, Cell("ExchType", row));
      // Ownership passes to the host; without AddFollowUp the record is freed at the end of this
      // pass.
      if (host_.AddFollowUp) host_.AddFollowUp(std::move(a));
    }
    if (host_.WriteLog) host_.WriteLog(done);
  }
}

bool TFrmDropHoldQuick::SendCloseOrder(TEntrustRecord record) {
  const std::string amount = platform::readFixed(record.entrust_amount);
  if (intOr0(amount) <= 0) return true;  // nothing to send is no failure
  const std::string price = platform::readFixed(record.futu_entrust_price);
  // 0.00, as well as a blank or unreadable price, gives 1; other prices give 0.
  record.futu_entrust_prop = num(price) == 0 ? 1 : 0;
  const std::string code = platform::readFixed(record.contract_code);
  const std::string bs = platform::readFixed(record.entrust_bs);
  const std::string hedge = platform::readFixed(record.hedge_type);
  const std::string dir = platform::readFixed(record.futures_direction);
  if (!host_.SendEntrust || !host_.SendEntrust(record)) return false;
  // The order log holds the orders that went out.
  if (host_.WriteLog)
    host_.WriteLog("[一键平仓]委托单：合约：" + code + "|" + TBusinessToolKit::BuySellText(bs) + "(" +
                   TBusinessToolKit::HedgeText(hedge) + ")|" + TBusinessToolKit::OpenCloseText(dir) +
                   "|价格：" + price + "|数量：" + amount + "|" + TBusinessToolKit::EntrustSourceText(0));
  return true;
}

bool TFrmDropHoldQuick::SendQuickCloseOrders() {
  // Prices must not be edited while the rows are read one by one with events being processed in
  // between.
  AdvGridQuickDropList->setEnabled(false);
  // Must come before the rows are read: it raises EntrustAmount and TodyEnableAmount by the hands
  // it frees.
  if (host_.cancelFirst) {
    lblStatus->setText(QStringLiteral("正在进行撤单处理..."));
    CancelBeforeQuickClose();
  }
  lblStatus->setText(QStringLiteral("正在进行平仓处理..."));
  std::vector<std::string> failures;
  for (int row = 1; row <= DataRows(); ++row) {
    const std::string code = Cell("EntrustCode", row);
    if (code.empty()) continue;
    const std::string exch = Cell("ExchType", row);
    const std::string price = Cell("EntrustPrice", row);
    const std::string refusal =
        QuickClosePriceRefusal(price, exch, Cell("UpLimitPrice", row), Cell("DownLimitPrice", row));
    // A refused price costs only its own row; the reason joins the final status text and the loop
    // goes on.
    if (!refusal.empty()) {
      SetCell("Status", row, "检查价格失败");
      failures.push_back(code + ":" + refusal);
      continue;
    }
    TEntrustRecord rec;
    ClearEntrust(rec);
    platform::writeFixed(rec.contract_code, code);
    const std::string side = Cell("EntrustBS", row);
    // A whole-text comparison, so it depends on the trimming in Cell; text other than 买入 is sent
    // as 2.
    platform::writeFixed(rec.entrust_bs, side == "买入" ? "1" : "2");
    platform::writeFixed(rec.hedge_type, Cell("Hedge", row) == "套保" ? "1" : "0");
    platform::writeFixed(rec.futu_exch_type, exch);
    platform::writeFixed(rec.futu_entrust_price, price);
    platform::writeFixed(rec.futures_account, Cell("FuturesAccount", row));
    bool sent = true;
    // The exchange, today's hands and the total decide the parts; each goes out as its own order
    // with its own direction and the shared fields of rec.
    for (const TClosePart& part :
         QuickCloseParts(exch, intOr0(Cell("TodyEnableAmount", row)), intOr0(Cell("EntrustAmount", row)))) {
      TEntrustRecord order = rec;
      platform::writeFixed(order.futures_direction, part.direction);
      platform::writeFixed(order.entrust_amount, std::to_string(part.amount));
      // The send stands left of &&, so a part is sent even when an earlier one failed, while sent
      // stays false.
      sent = SendCloseOrder(order) && sent;
    }
    SetCell("Status", row, sent ? "已发送" : "发送失败");
    if (!sent) failures.push_back(code + ":发送失败");
    // Lets the window repaint, so that each row's status appears while the loop is still running.
    QCoreApplication::processEvents();
  }
  if (failures.empty()) {
    lblStatus->setText(QStringLiteral("一键平仓完成!"));
    return true;
  }
  std::string text = "一键平仓未全部完成:";
  for (const auto& f : failures) text += " " + f;
  lblStatus->setText(q(text));
  return false;
}

}  // namespace fxdesk
