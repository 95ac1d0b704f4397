#include "dialogs/info/ufrmQueryHisdata.h"

#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/orders/uPreServiceRules.h"
#include "platform/core/TickClock.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using platform::ui::MsgIcon;

namespace {

TDay dayOf(const QDateEdit* edit) {
  const QDate d = edit->date();
  return {d.year(), d.month(), d.day()};
}

// Columns are filled by their tag: each carries its position as tag.
std::vector<platform::ui::ColumnSpec> tagged(std::vector<platform::ui::ColumnSpec> columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i].tag = static_cast<int>(i);
  return columns;
}

QWidget* page(QDateEdit*& start, QDateEdit*& end, QPushButton*& button, platform::ui::StringGrid*& grid,
              const char* gridName, const std::vector<platform::ui::ColumnSpec>& columns) {
  auto* w = new QWidget;
  auto* bar = new QHBoxLayout;
  start = new QDateEdit(w);
  end = new QDateEdit(w);
  for (QDateEdit* e : {start, end}) {
    e->setDisplayFormat("yyyy-MM-dd");
    e->setCalendarPopup(true);
    e->setMinimumWidth(110);
    platform::ui::typeDatesIntoParts(*e);
  }
  button = new QPushButton(QString::fromUtf8("查询"), w);
  bar->addWidget(new QLabel(QString::fromUtf8("起始日期"), w));
  bar->addWidget(start);
  bar->addWidget(new QLabel(QString::fromUtf8("结束日期"), w));
  bar->addWidget(end);
  bar->addWidget(button);
  bar->addStretch(1);
  grid = new platform::ui::StringGrid(w, 1);
  grid->setObjectName(QString::fromLatin1(gridName));
  grid->setColumns(columns);
  auto* layout = new QVBoxLayout(w);
  layout->addLayout(bar);
  layout->addWidget(grid, 1);
  return w;
}

}  // namespace

THisdataColumns DeskHisdataColumns() {
  return {tagged({{"EntrustDate", 0, "委托日期", 70},
                  {"EntrustTime", 0, "委托时间", 64},
                  {"EntrustNo", 0, "委托号", 56},
                  {"ContractCode", 0, "合约", 56},
                  {"EntrustBS", 0, "买卖", 36},
                  {"EntrustKP", 0, "开平", 36},
                  {"EntrustPrice", 0, "委托价格", 64},
                  {"EntrustAmount", 0, "委手", 40},
                  {"RealAmount", 0, "成手", 40},
                  {"AvgPrice", 0, "成交均价", 64},
                  {"Status", 0, "状态", 56},
                  {"FrozenFare", 0, "冻结/解冻资金", 90},
                  {"Hedge", 0, "投机套保", 64},
                  {"ConfirnSerial", 0, "主场单号", 64},
                  {"ForceCloseReason", 0, "强平原因", 64},
                  {"ErrorMsg", 0, "反馈信息", 90},
                  {"EntrustProperty", 0, "委托属性", 64},
                  {"WeaveType", 0, "委托类型", 64},
                  {"ArbitCode", 0, "组合合约", 80}}),
          tagged({{"RealNo", 0, "成交编号", 64},
                  {"RealDate", 0, "成交日期", 70},
                  {"RealTime", 0, "成交时间", 64},
                  {"EntrustNo", 0, "委托号", 56},
                  {"ContractCode", 0, "合约", 56},
                  {"EntrustBS", 0, "买卖", 36},
                  {"EntrustKP", 0, "开平", 36},
                  {"RealPrice", 0, "成交价格", 64},
                  {"RealAmount", 0, "手数", 40},
                  {"FareFee", 0, "手续费", 56}})};
}

TfrmQueryHisdata::TfrmQueryHisdata(QWidget* owner, const THisdataColumns& columns) : QDialog(owner) {
  setObjectName("frmQueryHisdata");
  setWindowTitle(QString::fromUtf8("历史查询"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(740, 419);
  pgcHisData = new QTabWidget(this);
  pgcHisData->addTab(page(dtpQryEntrustStart, dtpQryEntrustEnd, btnQryHisEntrust, AdvGridQueryHisEntrust,
                          "AdvGridQueryHisEntrust", columns.entrust),
                     QString::fromUtf8("历史委托"));
  pgcHisData->addTab(page(dtpQryBusinStart, dtpQryBusinEnd, btnQryHisBussin, AdvGridQueryHisBusin,
                          "AdvGridQueryHisBusin", columns.business),
                     QString::fromUtf8("历史成交"));
  for (const auto& c : columns.business)
    if (c.name == "FareFee" && c.width > 0) fareFeeWidth_ = c.width;
  lbl5 = new QLabel(QString::fromUtf8("每次取50条，超过可使用[Page Down]翻页"), this);
  btnCancel = new QPushButton(QString::fromUtf8("退出"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lbl5);
  bottom->addStretch(1);
  bottom->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgcHisData, 1);
  layout->addLayout(bottom);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnQryHisEntrust, &QPushButton::clicked, this, [this] { btnQryHisEntrustClick(); });
  connect(btnQryHisBussin, &QPushButton::clicked, this, [this] { btnQryHisBussinClick(); });
  pmQueryHis = new QMenu(this);
  pmQueryHis->setObjectName("pmQueryHis");
  mniNExportData = pmQueryHis->addAction(QString::fromUtf8("数据导出"));
  mniNExportData->setObjectName("mniNExportData");
  connect(mniNExportData, &QAction::triggered, this, [this] {
    if (menuGrid_) mniNExportDataClick(*menuGrid_);
  });
  for (platform::ui::StringGrid* grid : {AdvGridQueryHisEntrust, AdvGridQueryHisBusin})
    connect(grid, &platform::ui::StringGrid::cellRightClicked, this, [this, grid] {
      menuGrid_ = grid;
      pmQueryHis->popup(QCursor::pos());
    });
  ticks = [] { return platform::tickCount(); };
  dlgExport = [this](const std::string& suggested) {
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(suggested),
                                                      QStringLiteral("*.csv"));
    return std::filesystem::path(file.toStdString());
  };
  SetTradingDate(0);
  SetCommFieldOn(false);
}

void TfrmQueryHisdata::SetCommFieldOn(bool on) {
  if (const int col = AdvGridQueryHisBusin->columnByName("FareFee"); col >= 0)
    AdvGridQueryHisBusin->setColWidth(col, on ? fareFeeWidth_ : 0);
}

void TfrmQueryHisdata::mniNExportDataClick(platform::ui::StringGrid& grid) {
  std::string error;
  const int result = exportGrid ? exportGrid(grid, dlgExport, error) : -1;
  if (result == 1)
    platform::ui::messageBox(this, "数据导出成功！", "系统提示", MsgIcon::Information);
  else if (result == -1)
    platform::ui::messageBox(this, "数据导出失败！", "系统提示", MsgIcon::Error);
  else if (!error.empty())
    platform::ui::messageBox(this, "数据导出失败！" + error, "系统提示", MsgIcon::Error);
}

void TfrmQueryHisdata::SetTradingDate(std::int32_t yyyymmdd) {
  tradingDate_ = yyyymmdd;
  QDate day = QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
  if (!day.isValid()) day = QDate::currentDate();
  day = day.addDays(-1);
  for (QDateEdit* e : {dtpQryEntrustStart, dtpQryEntrustEnd, dtpQryBusinStart, dtpQryBusinEnd})
    e->setDate(day);
  queried_ = false;
}

bool TfrmQueryHisdata::Query(bool entrust, std::string_view position) {
  const TDay start = dayOf(entrust ? dtpQryEntrustStart : dtpQryBusinStart);
  const TDay end = dayOf(entrust ? dtpQryEntrustEnd : dtpQryBusinEnd);
  const std::string error = CheckHistoryRange(start, end, tradingDate_);
  if (!error.empty()) {
    platform::ui::messageBox(this, error, "操作提示", MsgIcon::Error);
    return false;
  }
  auto& send = entrust ? queryHisEntrust : queryHisBusin;
  if (send) send(start.Number(), end.Number(), position);
  return true;
}

void TfrmQueryHisdata::btnQryHisEntrustClick() { PressQuery(true); }

void TfrmQueryHisdata::btnQryHisBussinClick() { PressQuery(false); }

void TfrmQueryHisdata::PressQuery(bool entrust) {
  const std::uint32_t now = ticks();
  if (queried_ && now - lastQuery_ < 1000) {
    platform::ui::messageBox(this, "请不要在短时间内频繁执行查历史操作，请稍候重试！", "操作提示",
                             MsgIcon::Warning);
    return;
  }
  queried_ = true;
  lastQuery_ = now;
  Query(entrust, "99999999");
}

void TfrmQueryHisdata::PageDown() {
  const bool entrust = pgcHisData->currentIndex() == 0;
  std::string& hint = entrust ? entrustHint : businHint;
  if (hint.empty()) return;
  if (Query(entrust, hint)) hint.clear();
}

}  // namespace fxdesk
