#include "dialogs/info/ufrmSysMsg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

#include "platform/core/FileIo.h"
#include "platform/ui/AlignLayout.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/FixedConstants.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using platform::ui::Align;
using platform::ui::AlignLayout;

namespace {

QPlainTextEdit* readOnlyMemo(const char* name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setReadOnly(true);
  return memo;
}

}  // namespace

TfrmSysMsg::TfrmSysMsg(IMainWindowServices& services, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), services_(services) {
  setObjectName(QStringLiteral("frmSysMsg"));
  setWindowTitle(QStringLiteral("消息通知"));
  setModal(false);
  resize(572, 320);
  auto* layout = new AlignLayout(this);

  // The buttons at the bottom, the pages above them.
  auto* pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* bottomRow = new QHBoxLayout(pnlBottom);
  bottomRow->setContentsMargins(8, 4, 8, 8);
  bottomRow->addStretch();
  btnOK = new QPushButton(QStringLiteral("确定"), pnlBottom);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  bottomRow->addWidget(btnOK);
  layout->addWidget(pnlBottom, Align::Bottom, 40);

  // The program chooses the page: the tabs stay out of sight.
  pgcMsg = new QTabWidget(this);
  pgcMsg->setObjectName(QStringLiteral("pgcMsg"));
  pgcMsg->tabBar()->hide();
  pgcMsg->setDocumentMode(true);
  layout->addWidget(pgcMsg, Align::Client);

  tsSys = new QWidget;
  tsSys->setObjectName(QStringLiteral("tsSys"));
  auto* sysLayout = new AlignLayout(tsSys);
  auto* pnlTop = new QWidget(tsSys);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* topRows = new QVBoxLayout(pnlTop);
  topRows->setContentsMargins(4, 6, 4, 2);
  auto* identityRow = new QHBoxLayout;
  auto* lblIdentityCaption = new QLabel(QStringLiteral(" 您的预留验证信息是："), pnlTop);
  lblIdentityInfo = new QLabel(pnlTop);
  lblIdentityInfo->setObjectName(QStringLiteral("lblIdentityInfo"));
  QFont identityFont = lblIdentityInfo->font();
  identityFont.setBold(true);
  identityFont.setPixelSize(14);
  lblIdentityInfo->setFont(identityFont);
  QPalette maroon = lblIdentityInfo->palette();
  maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
  lblIdentityInfo->setPalette(maroon);
  identityRow->addWidget(lblIdentityCaption);
  identityRow->addWidget(lblIdentityInfo, 1);
  topRows->addLayout(identityRow);
  auto* lblWarning = new QLabel(
      QStringLiteral("  如果该回显的信息与您预留的不一致时，请立即停止交易，并尽快与期货经纪公司联系。"),
      pnlTop);
  lblWarning->setWordWrap(true);
  topRows->addWidget(lblWarning);
  sysLayout->addWidget(pnlTop, Align::Top, 62);
  grpSys = new QGroupBox(QStringLiteral("系统通知"), tsSys);
  grpSys->setObjectName(QStringLiteral("grpSys"));
  auto* grpLayout = new QVBoxLayout(grpSys);
  mmoSys = readOnlyMemo("mmoSys", grpSys);
  grpLayout->addWidget(mmoSys);
  sysLayout->addWidget(grpSys, Align::Client);
  pgcMsg->addTab(tsSys, QStringLiteral("系统通知"));

  tsPerson = new QWidget;
  tsPerson->setObjectName(QStringLiteral("tsPerson"));
  auto* personLayout = new AlignLayout(tsPerson);
  mmoPersonMsg = readOnlyMemo("mmoPersonMsg", tsPerson);
  personLayout->addWidget(mmoPersonMsg, Align::Client);
  pgcMsg->addTab(tsPerson, QStringLiteral("个人消息"));

  connect(btnOK, &QPushButton::clicked, this, &TfrmSysMsg::btnOKClick);
  connect(pgcMsg, &QTabWidget::currentChanged, this, [this](int index) {
    page_ = index;
    if (isVisible()) pgcMsgChange();
  });
}

void TfrmSysMsg::SetPage(int page) {
  page_ = page == 1 ? 1 : 0;
  if (pgcMsg->currentIndex() != page_)
    pgcMsg->setCurrentIndex(page_);  // refreshes a showing window
  else if (isVisible())
    pgcMsgChange();
}

void TfrmSysMsg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  pgcMsgChange();
}

void TfrmSysMsg::pgcMsgChange() {
  if (page_ == 0) {
    setWindowTitle(QStringLiteral("系统消息"));
    const TROperator& op = services_.Operator();
    mmoSys->setPlainText(QString::fromStdString(TToolKit::ReplaceAll(op.SysMessage, "^", "\n")));
    lblIdentityInfo->setText(op.IdentityInfo.empty()
                                 ? QStringLiteral("您尚未设置预留验证信息！可到特色服务菜单进行设置。")
                                 : QString::fromStdString(op.IdentityInfo));
    return;
  }
  setWindowTitle(QStringLiteral("个人消息"));
  std::vector<std::string> lines;
  if (platform::readGbkLines(messageLog_, lines) != platform::FileReadStatus::Ok) return;
  mmoPersonMsg->clear();
  // Each line of the log is one scrambled message record; a record holds its
  // own line breaks.
  for (const std::string& line : lines)
    mmoPersonMsg->appendPlainText(
        QString::fromStdString(TToolKit::ReplaceAll(TToolKit::UnscrambleText(line), "\r\n", "\n")));
}

void TfrmSysMsg::btnOKClick() { close(); }

void TfrmSysMsg::done(int result) {
  QDialog::done(result);
  services_.PostMainMessage(WM_NEXT_STEP, kFixedTagValue, 0);
}

}  // namespace fxdesk
