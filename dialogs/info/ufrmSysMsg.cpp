#include "dialogs/info/ufrmSysMsg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>
#include <vector>

#include "platform/core/FileIo.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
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

std::string LastLoginTimeText(const TLastLogin& last) {
  constexpr char kUnknown[] = "未知";
  const std::string date = platform::trimBlanks(last.date);
  std::string time = platform::trimBlanks(last.time);
  if (date.size() != 8 || time.empty() || time.find_first_not_of("0123456789") != std::string::npos)
    return kUnknown;
  // The back end writes hhmmss, some sites hhmmss and three more digits.
  if (time.size() > 6) time.resize(time.size() - 3);
  time.insert(0, 6 - time.size(), '0');
  const QTime t = QTime::fromString(QString::fromStdString(time), QStringLiteral("HHmmss"));
  if (!t.isValid()) return kUnknown;
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6) + " " +
         t.toString(QStringLiteral("HH:mm:ss")).toStdString();
}

namespace {

TSysMsgSource DeskSource(IMainWindowServices& services) {
  TSysMsgSource source;
  source.notice = [&services] { return services.Operator().SysMessage; };
  source.identity = [&services] { return services.Operator().IdentityInfo; };
  source.closed = [&services] { services.PostMainMessage(WM_NEXT_STEP, kFixedTagValue, 0); };
  return source;
}

}  // namespace

TfrmSysMsg::TfrmSysMsg(IMainWindowServices& services, QWidget* owner)
    : TfrmSysMsg(DeskSource(services), owner) {}

TfrmSysMsg::TfrmSysMsg(TSysMsgSource source, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), source_(std::move(source)) {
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
  if (!source_.pageTabs) pgcMsg->tabBar()->hide();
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
  lblWarning = new QLabel(QString::fromStdString(source_.warning), pnlTop);
  lblWarning->setObjectName(QStringLiteral("lblWarning"));
  lblWarning->setWordWrap(true);
  topRows->addWidget(lblWarning);
  if (source_.lastLogin) {
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(new QLabel(QStringLiteral(" 上次登录时间:"), pnlTop));
    lblLastLDateTime = new QLabel(pnlTop);
    lblLastLDateTime->setObjectName(QStringLiteral("lblLastLDateTime"));
    lastRow->addWidget(lblLastLDateTime, 1);
    lastRow->addWidget(new QLabel(QStringLiteral("上次登陆IP地址:"), pnlTop));
    lblLastIP = new QLabel(pnlTop);
    lblLastIP->setObjectName(QStringLiteral("lblLastIP"));
    lastRow->addWidget(lblLastIP, 1);
    topRows->addLayout(lastRow);
  }
  sysLayout->addWidget(pnlTop, Align::Top, source_.lastLogin ? 86 : 62);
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
    const std::string notice = source_.notice ? source_.notice() : std::string();
    const std::string identity = source_.identity ? source_.identity() : std::string();
    mmoSys->setPlainText(QString::fromStdString(TToolKit::ReplaceAll(notice, "^", "\n")));
    lblIdentityInfo->setText(identity.empty()
                                 ? QStringLiteral("您尚未设置预留验证信息！可到特色服务菜单进行设置。")
                                 : QString::fromStdString(identity));
    if (source_.lastLogin) {
      // Formatted from copies: the main window's values stay as received.
      const TLastLogin last = source_.lastLogin();
      lblLastLDateTime->setText(QString::fromStdString(LastLoginTimeText(last)));
      const std::string ip = platform::trimBlanks(last.ip);
      lblLastIP->setText(ip.empty() ? QStringLiteral("未知") : QString::fromStdString(ip));
    }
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
  if (source_.closed) source_.closed();
}

}  // namespace fxdesk
