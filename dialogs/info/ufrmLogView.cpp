/*
 * Loads a whole log file into memory and shows it in pages, starting at the end of the last one.
 * btnRefreshClick fills lines_ with the raw text, and ShowPage decodes just the lines of the
 * requested page. The four page links check page_ against the limits before they call ShowPage,
 * which relies on them for a valid page number. Pages count from 1, and closing the window drops
 * the loaded lines.
 */
#include "dialogs/info/ufrmLogView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {
// A QLabel has no clicked signal, so these labels only look like links; eventFilter supplies the
// hover colours and the clicks.
QLabel* link(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont f = l->font();
  f.setUnderline(true);
  l->setFont(f);
  l->setCursor(Qt::PointingHandCursor);
  return l;
}
}  // namespace

TfrmLogView::TfrmLogView(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLogView"));
  setWindowTitle(QStringLiteral("委托日志"));
  resize(692, 223);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mmoLog_ = new QPlainTextEdit(this);
  mmoLog_->setObjectName(QStringLiteral("mmoLog"));
  mmoLog_->setReadOnly(true);
  mmoLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(mmoLog_, 1);
  auto* bottom = new QWidget(this);
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(6, 2, 6, 4);
  auto* refresh = new QPushButton(QStringLiteral("刷新"), bottom);
  refresh->setObjectName(QStringLiteral("btnRefresh"));
  connect(refresh, &QPushButton::clicked, this, &TfrmLogView::btnRefreshClick);
  row->addWidget(refresh);
  lblTotal_ = new QLabel(bottom);
  lblTotal_->setObjectName(QStringLiteral("lblTotal"));
  lblCurrent_ = new QLabel(bottom);
  lblCurrent_->setObjectName(QStringLiteral("lblCurrent"));
  row->addWidget(lblTotal_);
  row->addWidget(lblCurrent_);
  row->addStretch(1);
  lblFirstPage_ = link(bottom, "lblFirstPage", "首页");
  lblPageUp_ = link(bottom, "lblPageUp", "上一页");
  lblPageDn_ = link(bottom, "lblPageDn", "下一页");
  lblLastPage_ = link(bottom, "lblLastPage", "尾页");
  for (QLabel* l : {lblFirstPage_, lblPageUp_, lblPageDn_, lblLastPage_}) {
    // Without the filter the label would ignore the mouse, since eventFilter is its only link to
    // the page methods.
    l->installEventFilter(this);
    row->addWidget(l);
  }
  auto* ok = new QPushButton(QStringLiteral("确定"), bottom);
  ok->setObjectName(QStringLiteral("btnOk"));
  connect(ok, &QPushButton::clicked, this, &QDialog::close);
  row->addWidget(ok);
  layout->addWidget(bottom);
}

bool TfrmLogView::eventFilter(QObject* watched, QEvent* event) {
  auto* label = qobject_cast<QLabel*>(watched);
  if (label != nullptr) {
    if (event->type() == QEvent::Enter) label->setStyleSheet(QStringLiteral("color: blue;"));
    if (event->type() == QEvent::Leave) label->setStyleSheet(QStringLiteral("color: black;"));
    if (event->type() == QEvent::MouseButtonRelease) {
      if (label == lblFirstPage_) lblFirstPageClick();
      if (label == lblPageUp_) lblPageUpClick();
      if (label == lblPageDn_) lblPageDnClick();
      if (label == lblLastPage_) lblLastPageClick();
      // The release is consumed here, while Enter and Leave go on to the default handling.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmLogView::OpenLogFile(const std::filesystem::path& file) {
  file_ = file;
  btnRefreshClick();
}

// Rounds up: 200 lines give 2 pages, 250 give 3, and an empty log gives 0.
int TfrmLogView::PageCount() const {
  const int n = static_cast<int>(lines_.size());
  return n / kLinesPerPage + (n % kLinesPerPage != 0 ? 1 : 0);
}

void TfrmLogView::btnRefreshClick() {
  mmoLog_->clear();
  lines_.clear();
  // The file is read anew on each refresh, so lines added since the last one appear. If it can't
  // be opened, the text area stays empty.
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
  }
  if (lines_.empty()) return;
  lblTotal_->setText(QStringLiteral("共%1页").arg(PageCount()));
  ShowPage(PageCount());
  // Must follow ShowPage, because the scroll bar's maximum depends on the text just set.
  mmoLog_->verticalScrollBar()->setValue(mmoLog_->verticalScrollBar()->maximum());
}

// Needs page >= 1, or the first index would be negative. Page 3 of 250 lines covers indexes 200 to
// 249: the second loop condition cuts the last page short.
void TfrmLogView::ShowPage(int page) {
  page_ = page;
  QStringList shown;
  for (int i = (page - 1) * kLinesPerPage; i < page * kLinesPerPage && i < static_cast<int>(lines_.size());
       ++i)
    shown << QString::fromStdString(TToolKit::UnscrambleText(lines_[static_cast<std::size_t>(i)]));
  mmoLog_->setPlainText(shown.join(QLatin1Char('\n')));
  lblCurrent_->setText(QStringLiteral("当前第%1页").arg(page));
}

void TfrmLogView::Refuse(const char* text) {
  platform::ui::messageBox(this, text, "操作提示", platform::ui::MsgIcon::Information);
}

void TfrmLogView::lblFirstPageClick() {
  // page_ starts at 1, so before any file is loaded this link and the previous-page link both
  // refuse.
  if (page_ <= 1) return Refuse("当前已是首页");
  ShowPage(1);
  mmoLog_->verticalScrollBar()->setValue(0);
}

void TfrmLogView::lblPageUpClick() {
  if (page_ <= 1) return Refuse("没有上一页了");
  ShowPage(page_ - 1);
  mmoLog_->verticalScrollBar()->setValue(0);
}

void TfrmLogView::lblPageDnClick() {
  // With no lines PageCount() is 0 and page_ at least 1, so the test also refuses on an empty log.
  if (page_ >= PageCount()) return Refuse("没有下一页了");
  ShowPage(page_ + 1);
  mmoLog_->verticalScrollBar()->setValue(0);
}

void TfrmLogView::lblLastPageClick() {
  // Past this test at least two pages exist, so ShowPage gets a valid number.
  if (page_ >= PageCount()) return Refuse("当前已是尾页");
  ShowPage(PageCount());
  mmoLog_->verticalScrollBar()->setValue(mmoLog_->verticalScrollBar()->maximum());
}

void TfrmLogView::closeEvent(QCloseEvent* event) {
  // Frees the raw lines; OpenLogFile or a refresh reads them again.
  lines_.clear();
  QDialog::closeEvent(event);
}

}  // namespace fxdesk
