/*
 * Shows a bill's text and makes the user either confirm it or agree to go on without confirming.
 * LoadBillFile sets the text and remembers the path, which btnConfirmClick tests again to decide
 * whether there is a bill to confirm. Both ways out, accept and reject, lead to done(), where the
 * closed hook tells the owner to carry on. The hooks keep the window independent of the main
 * window's services.
 */
#include "dialogs/info/ufrmQueryBill.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <vector>

#include "platform/core/FileIo.h"
#include "platform/core/FixedConstants.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {

using platform::ui::Align;
using platform::ui::AlignLayout;
using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

namespace {

// The error_code overload reports a failing lookup as false instead of throwing.
bool fileExists(const std::filesystem::path& file) {
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

}  // namespace

// Turns the services into hooks: one confirms the bill, the other posts WM_NEXT_STEP to the main
// window. The lambdas hold a reference, so services must outlive this window.
TfrmQueryBill::TfrmQueryBill(IMainWindowServices& services, QWidget* owner)
    : TfrmQueryBill(
          TBillWindowHooks{[&services] { services.ConfirmBill(); },
                           [&services] { services.PostMainMessage(WM_NEXT_STEP, kFixedTagValue, 0); }},
          owner) {}

TfrmQueryBill::TfrmQueryBill(TBillWindowHooks hooks, QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowStaysOnTopHint),
      hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("frmQueryBill"));
  setWindowTitle(QStringLiteral("最近帐单"));
  setModal(false);
  resize(792, 566);
  auto* layout = new AlignLayout(this);

  auto* pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* bottom = new QVBoxLayout(pnlBottom);
  bottom->setContentsMargins(8, 4, 8, 8);
  lblNote = new QLabel(
      QStringLiteral("★请注意核对信息的准确性，核对完后请确认,如有疑问，请立即联系期货经纪公司，特此说明！"),
      pnlBottom);
  lblNote->setObjectName(QStringLiteral("lblNote"));
  QPalette red = lblNote->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  lblNote->setPalette(red);
  bottom->addWidget(lblNote);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnConfirm = new QPushButton(QStringLiteral("确认"), pnlBottom);
  btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
  btnCancel = new QPushButton(QStringLiteral("取消"), pnlBottom);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnSaveAs = new QPushButton(QStringLiteral("保存"), pnlBottom);
  btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
  for (QPushButton* b : {btnConfirm, btnCancel, btnSaveAs}) {
    // Otherwise Enter could press one of these buttons and answer for the bill.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  bottom->addLayout(buttons);
  layout->addWidget(pnlBottom, Align::Bottom, 70);

  mmoBillReport = new QPlainTextEdit(this);
  mmoBillReport->setObjectName(QStringLiteral("mmoBillReport"));
  mmoBillReport->setReadOnly(true);
  mmoBillReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoBillReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoBillReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoBillReport->setFont(platform::ui::fixedColumnFont());
  layout->addWidget(mmoBillReport, Align::Client);

  dlgSaveBill = [](QWidget* parent, const std::filesystem::path& suggested) {
    // A cancelled file dialog returns an empty name and so an empty path, which btnSaveAsClick
    // takes as no choice.
    QString name = QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(suggested.string()),
                                                QStringLiteral("*.txt"));
    return std::filesystem::path(name.toStdString());
  };

  connect(btnConfirm, &QPushButton::clicked, this, &TfrmQueryBill::btnConfirmClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmQueryBill::btnCancelClick);
  connect(btnSaveAs, &QPushButton::clicked, this, &TfrmQueryBill::btnSaveAsClick);
}

void TfrmQueryBill::LoadBillFile(const std::filesystem::path& file) {
  // Stored even when the file is missing, because btnConfirmClick must then find no bill and warn.
  billFile_ = file;
  // The window is kept between bills: each load shows only the new one.
  mmoBillReport->clear();
  std::vector<std::string> lines;
  if (fileExists(file) && platform::readGbkLines(file, lines) == platform::FileReadStatus::Ok) {
    QStringList text;
    for (const std::string& line : lines) text << QString::fromStdString(line);
    mmoBillReport->setPlainText(text.join(QLatin1Char('\n')));
    btnSaveAs->setEnabled(true);
    return;
  }
  mmoBillReport->appendPlainText(QString::fromUtf8(kBillNotReturnedText));
  // The text now shown is only a placeholder, so saving is disabled until a load succeeds.
  btnSaveAs->setEnabled(false);
}

void TfrmQueryBill::btnConfirmClick() {
  if (fileExists(billFile_)) {
    // Has to run before accept(), which reaches done() and with it the closed hook: the
    // confirmation goes out ahead of the next step.
    if (hooks_.confirm) hooks_.confirm();
  } else {
    // Nothing was shown to confirm: say so rather than close as if confirmed.
    platform::ui::messageBox(this,
                             "没有收到帐单，帐单未确认！\n进入主界面后请到结算单页面手工查询并确认帐单。",
                             "系统提示", MsgIcon::Warning);
  }
  QDialog::accept();
}

void TfrmQueryBill::btnCancelClick() {
  // Any answer but Yes leaves the window open. The base class is named for the reject because the
  // plain call would reach the override below, which comes back here and asks again without end.
  if (platform::ui::messageBox(this, "帐单未确认，不能下开仓单！\n是否继续？", "操作提示", MsgIcon::Question,
                               MsgButtons::YesNo) == MsgResult::Yes)
    QDialog::reject();
}

void TfrmQueryBill::btnSaveAsClick() {
  if (mmoBillReport->document()->isEmpty()) {
    platform::ui::messageBox(this, "当前无帐单内容！", "操作提示", MsgIcon::Warning);
    return;
  }
  const std::filesystem::path target =
      dlgSaveBill ? dlgSaveBill(this, "日帐单.txt") : std::filesystem::path();
  if (target.empty()) return;
  std::vector<std::string> lines;
  // Splits at the same character LoadBillFile joined with, so the bill is written line by line as
  // it was read.
  for (const QString& line : mmoBillReport->toPlainText().split(QLatin1Char('\n')))
    lines.push_back(line.toStdString());
  if (!platform::writeGbkLines(target, lines))
    platform::ui::messageBox(this, "帐单保存失败：" + target.string(), "错误信息", MsgIcon::Error);
}

// Esc calls reject() directly; routing it here makes it ask the same question as the cancel
// button.
void TfrmQueryBill::reject() { btnCancelClick(); }

void TfrmQueryBill::done(int result) {
  // The base call comes first, so the window is already hidden and its result set when the owner
  // is told to go on.
  QDialog::done(result);
  if (hooks_.closed) hooks_.closed();
}

}  // namespace fxdesk
