/*
 * Fetches a settlement bill part by part, shows it and lets the trader save, confirm or print it.
 * QueryBill drives the exchange: it asks the host for a part, AppendBillText collects the answer,
 * and "e" finishes it. The finished lines go to bill.prn in the user folder and are read back from
 * there into the memo. Failures meet in BillQueryFailed, which drops the collected text and leaves
 * a note. forSteps_ marks a bill the post-login steps wait for and is handed to the host once,
 * when that bill ends.
 */
#include "mainwindow/account/uBillPage.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <system_error>
#include <vector>

#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

using platform::ui::MsgIcon;

namespace {

QPushButton* button(const char* text, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  // In a dialog an auto-default button would be pressed by Enter in another control.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TBillPage::TBillPage(TBillPageHost host, QWidget* parent) : QWidget(parent), host_(std::move(host)) {
  setObjectName("tsQueryBill");
  auto* top = new QHBoxLayout;
  lblBillType = new QLabel(QString::fromUtf8("查询类型"), this);
  cbbBillType = new QComboBox(this);
  cbbBillType->setObjectName("cbbBillType");
  cbbBillType->addItems({QString::fromUtf8("日帐单"), QString::fromUtf8("月帐单")});
  cbbBillType->setCurrentIndex(0);
  // The picker starts at yesterday, until SetBillDayDate brings another date.
  dtpBillDayDate = new QDateEdit(QDate::currentDate().addDays(-1), this);
  dtpBillDayDate->setObjectName("dtpBillDayDate");
  dtpBillDayDate->setDisplayFormat("yyyy-MM-dd");
  dtpBillDayDate->setCalendarPopup(true);
  dtpBillDayDate->setMinimumWidth(110);
  btnQueriBillReport = button("查询", this);
  btnConfirmBill = button("帐单确认", this);
  btnPrint = button("打印", this);
  btnSaveAs = button("另存为", this);
  btnQueryCfmmcBill = button("查询监控中心结算单", this);
  for (QWidget* w : std::vector<QWidget*>{lblBillType, cbbBillType, dtpBillDayDate, btnQueriBillReport,
                                          btnConfirmBill, btnPrint, btnSaveAs, btnQueryCfmmcBill})
    top->addWidget(w);
  top->addStretch(1);
  mmoBillReport = new QPlainTextEdit(this);
  mmoBillReport->setObjectName("mmoBillReport");
  mmoBillReport->setReadOnly(true);
  mmoBillReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoBillReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoBillReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The bill is a text table: its amounts stay in line after Chinese
  // captions only in a face whose Chinese glyphs take two columns.
  mmoBillReport->setFont(platform::ui::fixedColumnFont());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(top);
  layout->addWidget(mmoBillReport, 1);

  connect(btnQueriBillReport, &QPushButton::clicked, this, [this] { btnQueriBillReportClick(); });
  connect(btnConfirmBill, &QPushButton::clicked, this, [this] { btnConfirmBillClick(); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnSaveAs, &QPushButton::clicked, this, [this] { btnSaveAsClick(); });
  connect(btnQueryCfmmcBill, &QPushButton::clicked, this, [this] { btnQueryCfmmcBillClick(); });
  connect(cbbBillType, &QComboBox::currentIndexChanged, this, [this] { cbbBillTypeChange(); });

  // A cancelled dialog gives an empty string and so an empty path, which btnSaveAsClick takes as
  // no save.
  dlgSaveBill = [](QWidget* owner, const std::filesystem::path& suggested) {
    const QString file =
        QFileDialog::getSaveFileName(owner, QString(), QString::fromStdString(suggested.string()), "*.txt");
    return std::filesystem::path(file.toStdString());
  };
  ticks = [] { return platform::tickCount(); };
}

// The number is built from the decimal places: 2024-03-07 gives 2024 * 10000 + 3 * 100 + 7 =
// 20240307. page may be null; the day number is then still updated.
void ApplyBillDayDate(std::string_view date, std::int32_t& dayNumber, TBillPage* page) {
  const auto day = ParseTradingDate(date);
  if (!day) return;
  dayNumber = day->year * 10000 + day->month * 100 + day->day;
  if (page) page->SetBillDayDate(date);
}

void TBillPage::SetBillDayDate(std::string_view date) {
  if (auto day = ParseTradingDate(date)) dtpBillDayDate->setDate(QDate(day->year, day->month, day->day));
}

std::int32_t TBillPage::BillDayDate() const {
  const QDate d = dtpBillDayDate->date();
  return d.year() * 10000 + d.month() * 100 + d.day();
}

// Only the button is throttled. QueryBillForStep calls QueryBill directly, so a login bill is
// never refused for coming too soon after a click.
void TBillPage::btnQueriBillReportClick() {
  if (!throttle_.Accept(ticks())) {
    platform::ui::messageBox(this, "您的查询频率太快了，请减慢按键速度！", "操作提示", MsgIcon::Warning);
    return;
  }
  QueryBill("-1");
}

// With "-1" or a part number the collector names the next part and the host requests it; the bill
// answer then calls in again. When the collector gives no next part, the query fails instead of
// asking on. An exception also goes to BillQueryFailed, so its message reaches the memo instead of
// leaving through the caller.
void TBillPage::QueryBill(std::string_view part) {
  try {
    if (part != "e") {
      const auto next = collector_.NextPart(part);
      if (!next) {
        BillQueryFailed("帐单分段过多，查询已中止。");
        return;
      }
      if (host_.queryPart) host_.queryPart(cbbBillType->currentIndex() == 1, BillDayDate(), *next);
      return;
    }
    BillDone(true);
    // An "e" that arrives when nothing is being collected has no bill to show, so the memo and any
    // note in it stay as they are.
    if (!collector_.Running()) return;
    const std::vector<std::string> lines = collector_.Finish();
    mmoBillReport->clear();
    const auto dir = UserDir();
    const auto file = dir / kBillFileName;
    // The lines are written before they are shown, because ShowBillFile reads them back: the memo
    // and the printing helper then work from the same bill.prn.
    if (dir.empty() || !platform::writeGbkLines(file, lines)) {
      std::error_code ec;
      // A partly written file must not stay, as printing takes whatever is there. The error code
      // keeps a failed removal from throwing.
      std::filesystem::remove(file, ec);
      SetMemoNote("帐单文件无法写入，请重新查询。");
      return;
    }
    ShowBillFile();
  } catch (const std::exception& e) {
    BillQueryFailed(e.what());
  }
}

void TBillPage::QueryBillForStep() {
  // Set before the query, because QueryBill can fail at once and BillDone must then already know
  // that the steps are waiting.
  forSteps_ = true;
  QueryBill("-1");
}

void TBillPage::BillDone(bool ok) {
  // The flag is taken and cleared before the callback. A step that starts another bill from inside
  // billDone then keeps its own flag, and a later end is not reported to the steps a second time.
  const bool forSteps = forSteps_;
  forSteps_ = false;
  if (host_.billDone) host_.billDone(ok, forSteps);
}

void TBillPage::AppendBillText(std::string_view text) {
  // Text that comes after a bill was dropped is ignored, so it cannot mix into the next one.
  if (!collector_.Running()) return;
  if (!collector_.Append(text)) BillQueryFailed("帐单过长，查询已中止。");
}

void TBillPage::BillQueryFailed(std::string_view reason) {
  BillDone(false);
  collector_.Drop();
  std::error_code ec;
  // The previous bill's file goes as well; otherwise printing would bring out an old bill after a
  // failed query.
  if (const auto dir = UserDir(); !dir.empty()) std::filesystem::remove(dir / kBillFileName, ec);
  SetMemoNote("帐单查询失败：" + std::string(reason));
}

// The note is a placeholder, not text. toPlainText stays empty, so Save As and the confirmation
// see no bill while a note is shown.
void TBillPage::SetMemoNote(const std::string& text) {
  mmoBillReport->clear();
  mmoBillReport->setPlaceholderText(QString::fromStdString(text));
}

void TBillPage::ShowBillFile() {
  std::vector<std::string> lines;
  // An earlier failure note is taken away first, or it would show through if the bill turned out
  // empty.
  mmoBillReport->setPlaceholderText({});
  if (platform::readGbkLines(UserDir() / kBillFileName, lines) != platform::FileReadStatus::Ok) {
    SetMemoNote("帐单文件无法读取，请重新查询。");
    return;
  }
  QStringList text;
  for (const auto& line : lines) text << QString::fromStdString(line);
  mmoBillReport->setPlainText(text.join('\n'));
}

void TBillPage::cbbBillTypeChange() {
  // Only the display changes. A monthly query still sends the full date with its day through
  // BillDayDate, and the monthly flag tells the host how to use it.
  dtpBillDayDate->setDisplayFormat(cbbBillType->currentIndex() == 1 ? "yyyy-MM" : "yyyy-MM-dd");
}

void TBillPage::btnSaveAsClick() {
  if (mmoBillReport->toPlainText().isEmpty()) {
    platform::ui::messageBox(this, "当前无帐单内容！", "错误信息", MsgIcon::Error);
    return;
  }
  const QDate d = dtpBillDayDate->date();
  const auto target =
      dlgSaveBill(this, BillSaveName(cbbBillType->currentIndex() == 1, d.year(), d.month(), d.day()));
  if (target.empty()) return;
  std::vector<std::string> lines;
  // Saves what the memo shows, not a copy of bill.prn, and writes it as GBK like that file.
  for (const QString& line : mmoBillReport->toPlainText().split('\n')) lines.push_back(line.toStdString());
  if (!platform::writeGbkLines(target, lines))
    platform::ui::messageBox(this, "帐单保存失败：" + target.string(), "错误信息", MsgIcon::Error);
}

void TBillPage::btnConfirmBillClick() {
  if (mmoBillReport->toPlainText().isEmpty()) {
    platform::ui::messageBox(this, "当前无帐单可确认！", "帐单确认", MsgIcon::Warning);
    return;
  }
  ConfirmBill();
}

void TBillPage::ConfirmBill() {
  if (host_.confirm) host_.confirm();
}

void TBillPage::btnPrintClick() {
  // The printing helper prints the last bill file as it stands on disk (to a
  // PDF beside it when no printer is configured) and says what it did.
  if (host_.print) host_.print(UserDir() / kBillFileName);
}

void TBillPage::btnQueryCfmmcBillClick() {
  if (host_.openCfmmcSite) host_.openCfmmcSite();
}

}  // namespace fxdesk
