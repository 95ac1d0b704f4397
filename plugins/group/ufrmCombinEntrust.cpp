/*
 * Runs the window in which orders are placed for the clients of an agency group. InitPlugin
 * prepares threads, folders and settings; the first show requests the groups, whose clients go
 * into records_ and, by index, into pending_. A timer then takes pending_ one client at a time
 * through password check and login, and an empty queue opens the working pages. Requests leave
 * through SendRequest, while replies come back through DealAnswer or the queue of the answer
 * thread. checked_ holds pointers into records_, and ShutdownPlugin must log out the clients
 * before either is cleared.
 */
#include "plugins/group/ufrmCombinEntrust.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <stdexcept>

#include "platform/core/LocalTime.h"
#include "platform/core/Secret.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uRCAdvGrid.h"
#include "tradelink/records/ScrambledField.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace basketplug {

using platform::ui::Align;
using platform::ui::AlignLayout;
using platform::ui::StringGrid;

namespace {

// The name is both the object name and the key under which DesignColumns finds the columns, so it
// must be one that DesignColumns knows.
StringGrid* makeGrid(QWidget* parent, const char* name) {
  auto* grid = new StringGrid(parent);
  grid->setObjectName(name);
  grid->setColumns(TRCCommnGrid::DesignColumns(name));
  grid->setRowCount(2);
  grid->setDataRowHeight(19);
  return grid;
}

QWidget* page(QTabWidget* tabs, const char* name, const char* caption) {
  auto* w = new QWidget(tabs);
  w->setObjectName(name);
  tabs->addTab(w, QString::fromUtf8(caption));
  return w;
}

// Shared prefix of the lines in the window's log and in the host's order log.
std::string stamp() { return platform::formatTimeMs(platform::localNow()) + " ->"; }

}  // namespace

// Builds widgets only; threads, folders and settings wait for InitPlugin. The session is kept by
// pointer and is still read by ShutdownPlugin, so it must outlive the window.
TfrmCombinEntrust::TfrmCombinEntrust(THostLink link, fxdesk::TSessionRecord* session,
                                     const TPluginHostContext* hostContext,
                                     std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent),
      link_(link),
      session_(session),
      hostContext_(hostContext),
      programFolder_(std::move(programFolder)) {
  setObjectName("frmCombinEntrust");
  setWindowTitle(QString::fromUtf8("代理委托"));
  resize(830, 366);
  BuildForm();
}

TfrmCombinEntrust::~TfrmCombinEntrust() {
  try {
    // An exception leaving a destructor would end the program, so it stops here. If the host side
    // has already called ShutdownPlugin, this call returns at once.
    ShutdownPlugin();
  } catch (...) {
  }
  // The entry controls' event filter goes before the controls: after this
  // body Qt deletes the children one by one and still sends their events
  // through a living filter, whose handler reads controls already freed.
  delete findChild<QObject*>(QStringLiteral("entryEvents"), Qt::FindDirectChildrenOnly);
}

// Creates the widgets page by page, then the timers, and last the parts that work on them. That
// order matters: the Build calls at the end connect signals of grids and buttons that must exist
// by then.
void TfrmCombinEntrust::BuildForm() {
  auto* layout = new AlignLayout(this);
  pnlEntrust = new QWidget(this);
  pnlEntrust->setObjectName("pnlEntrust");
  layout->addWidget(pnlEntrust, Align::Right, 178);
  pgczx = new QTabWidget(this);
  pgczx->setObjectName("pgczx");
  layout->addWidget(pgczx, Align::Client);
  BuildEntryPanel();

  // 身份验证
  tsCheckID = page(pgczx, "tsCheckID", "身份验证");
  auto* checkLayout = new AlignLayout(tsCheckID);
  grpCombineAllList = new QGroupBox(QString::fromUtf8("代理客户列表"), tsCheckID);
  grpCombineAllList->setObjectName("grpCombineAllList");
  checkLayout->addWidget(grpCombineAllList, Align::Left, 226);
  auto* grpLayout = new AlignLayout(grpCombineAllList);
  AdvGridUserCheck = makeGrid(grpCombineAllList, "AdvGridUserCheck");
  grpLayout->addWidget(AdvGridUserCheck, Align::Client);
  // Column 2 is the result text that FinishClientCheck appends after account and name. The hook
  // receives row before column, but cell() takes column before row. Texts other than 未通过 come out
  // dark green.
  AdvGridUserCheck->setCellColorHook([this](int row, int col, QColor& color) {
    if (row >= 1 && col == 2) {
      color = AdvGridUserCheck->cell(2, row) == "未通过" ? QColor(Qt::red) : QColor(Qt::darkGreen);
    }
  });
  auto* inputs = new QWidget(tsCheckID);
  checkLayout->addWidget(inputs, Align::Top, 64);
  auto* lblID = new QLabel(QString::fromUtf8("客户帐号"), inputs);
  lblID->setGeometry(8, 8, 56, 20);
  edtCheckID = new QLineEdit(inputs);
  edtCheckID->setObjectName("edtCheckID");
  // The account is filled in by tmrCheckTimer from the client at the front of the queue; the user
  // types only the password.
  edtCheckID->setReadOnly(true);
  edtCheckID->setGeometry(66, 6, 110, 22);
  auto* lblPass = new QLabel(QString::fromUtf8("客户密码"), inputs);
  lblPass->setGeometry(8, 36, 56, 20);
  edtCheckPass = new QLineEdit(inputs);
  edtCheckPass->setObjectName("edtCheckPass");
  edtCheckPass->setEchoMode(QLineEdit::Password);
  edtCheckPass->setMaxLength(12);
  edtCheckPass->setGeometry(66, 34, 110, 22);
  btnCheck = new QPushButton(QString::fromUtf8("验证"), inputs);
  btnCheck->setObjectName("btnCheck");
  btnCheck->setGeometry(184, 34, 60, 24);
  btnSkipCheck = new QPushButton(QString::fromUtf8("跳过验证"), inputs);
  btnSkipCheck->setObjectName("btnSkipCheck");
  btnSkipCheck->setGeometry(250, 34, 70, 24);
  btnGetInfoByManual = new QPushButton(QString::fromUtf8("手工获取代理信息"), inputs);
  btnGetInfoByManual->setObjectName("btnGetInfoByManual");
  btnGetInfoByManual->setGeometry(184, 4, 136, 24);
  // Shown by tmrSysTimer when the group request has had no answer in time.
  btnGetInfoByManual->hide();
  btnCheck->setEnabled(false);
  btnSkipCheck->setEnabled(false);
  mmoLog = new QPlainTextEdit(tsCheckID);
  mmoLog->setObjectName("mmoLog");
  mmoLog->setReadOnly(true);
  checkLayout->addWidget(mmoLog, Align::Client);
  connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
  connect(btnSkipCheck, &QPushButton::clicked, this, [this] { btnSkipCheckClick(); });
  connect(btnGetInfoByManual, &QPushButton::clicked, this, [this] { btnGetInfoByManualClick(); });

  // 委托挂单F3
  tsEntrust = page(pgczx, "tsEntrust", "委托挂单F3");
  auto* entrustLayout = new AlignLayout(tsEntrust);
  pnlEntrustDetail = new QWidget(tsEntrust);
  pnlEntrustDetail->setObjectName("pnlEntrustDetail");
  entrustLayout->addWidget(pnlEntrustDetail, Align::Right, 263);
  // Docked after the detail panel on the same side, so the bar ends up between that panel and the
  // batch grid. The client minimum given here is replaced in ChecksFinished, once the real column
  // widths are known.
  splEntrust = new TSplitter(tsEntrust, entrustLayout, pnlEntrustDetail, kMinDetailWidth, kMinBatchWidth);
  splEntrust->setObjectName("splEntrust");
  entrustLayout->addWidget(splEntrust, Align::Right, 3);
  auto* detailLayout = new AlignLayout(pnlEntrustDetail);
  AdvGridEntrustDetail = makeGrid(pnlEntrustDetail, "AdvGridEntrustDetail");
  detailLayout->addWidget(AdvGridEntrustDetail, Align::Client);
  AdvGridEntrust = makeGrid(tsEntrust, "AdvGridEntrust");
  entrustLayout->addWidget(AdvGridEntrust, Align::Client);

  // 数据查询F4
  tsQuery = page(pgczx, "tsQuery", "数据查询F4");
  auto* queryLayout = new AlignLayout(tsQuery);
  pgcQuery = new QTabWidget(tsQuery);
  pgcQuery->setObjectName("pgcQuery");
  queryLayout->addWidget(pgcQuery, Align::Client);
  dtpBillDayDate = new QDateEdit(tsQuery);
  dtpBillDayDate->setObjectName("dtpBillDayDate");
  dtpBillDayDate->setDisplayFormat("yyyy-MM-dd");
  dtpBillDayDate->hide();
  // A fixed form of 4 columns by 7 rows with its labels written into cells, so it does not go
  // through makeGrid and is left out of StyledGrids.
  AdvGridQueryFund = new StringGrid(pgcQuery, 0);
  AdvGridQueryFund->setObjectName("AdvGridQueryFund");
  AdvGridQueryFund->setColCount(4);
  AdvGridQueryFund->setRowCount(7);
  for (int col = 0; col < 4; ++col) AdvGridQueryFund->setColWidth(col, col == 3 ? 160 : col == 2 ? 110 : 96);
  pgcQuery->addTab(AdvGridQueryFund, QString::fromUtf8("资金"));
  AdvGridQueryHold = makeGrid(pgcQuery, "AdvGridQueryHold");
  pgcQuery->addTab(AdvGridQueryHold, QString::fromUtf8("持仓"));
  AdvGridQryEntrust = makeGrid(pgcQuery, "AdvGridQryEntrust");
  pgcQuery->addTab(AdvGridQryEntrust, QString::fromUtf8("委托"));
  AdvGridQueryBusin = makeGrid(pgcQuery, "AdvGridQueryBusin");
  pgcQuery->addTab(AdvGridQueryBusin, QString::fromUtf8("成交"));

  // 预埋委托, 小组设置
  tsPreEntrust = page(pgczx, "tsPreEntrust", "预埋委托");
  auto* preLayout = new AlignLayout(tsPreEntrust);
  AdvGridPreEntrust = makeGrid(tsPreEntrust, "AdvGridPreEntrust");
  preLayout->addWidget(AdvGridPreEntrust, Align::Client);
  tsConfig = page(pgczx, "tsConfig", "小组设置");
  auto* configLayout = new AlignLayout(tsConfig);
  AdvGridGroup = makeGrid(tsConfig, "AdvGridGroup");
  configLayout->addWidget(AdvGridGroup, Align::Left, 260);
  AdvGridGroupClient = makeGrid(tsConfig, "AdvGridGroupClient");
  configLayout->addWidget(AdvGridGroupClient, Align::Client);

  // Connected after the pages are added: a QTabWidget makes its first tab current and signals
  // that, which would call PageChanged on a half-built window.
  connect(pgczx, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });

  // Limits the wait for the group information to 5 seconds; StopSysTimer ends the wait earlier.
  tmrSys = new QTimer(this);
  tmrSys->setSingleShot(true);
  tmrSys->setInterval(5000);
  connect(tmrSys, &QTimer::timeout, this, [this] { tmrSysTimer(); });
  // A single shot of 50 ms starts each check from the event loop, so a chain of clients does not
  // nest one check inside the handling of the previous one.
  tmrCheck = new QTimer(this);
  tmrCheck->setSingleShot(true);
  tmrCheck->setInterval(50);
  connect(tmrCheck, &QTimer::timeout, this, [this] { tmrCheckTimer(); });
  // Repeats every 150 seconds, but runs only from the first client that passes its check.
  HeartBeatTimer = new QTimer(this);
  HeartBeatTimer->setObjectName("HeartBeatTimer");
  HeartBeatTimer->setInterval(150000);
  connect(HeartBeatTimer, &QTimer::timeout, this, [this] { HeartBeatTimerTimer(); });
  BuildPreEntrustPage();
  BuildLinkMenu();
  BuildOrdersPage();
  BuildManagePage();
  BuildQueriesPage();
  WireGroupParts();
}

void TfrmCombinEntrust::BuildPreEntrustPage() {
  // The page keeps no copy of the window's data: its callbacks read the records, the checked
  // clients and the combination number at the moment they are called.
  preEntrust_ = new TPreEntrustPage(tsPreEntrust, AdvGridPreEntrust);
  preEntrust_->preEntrustFile = [this] { return PreEntrustFile(); };
  preEntrust_->clientRecords = [this]() -> const std::deque<TAgencyClientRecord>& { return records_; };
  preEntrust_->checkedClient = [this](std::string_view account) -> const TAgencyClientRecord* {
    return FindCheckedClient(account);
  };
  // The number is kept as text; "12" becomes 12, while an empty or unreadable text becomes 0.
  preEntrust_->combineNo = [this] { return platform::parseInt32(combineNo_).value_or(0); };
  preEntrust_->showError = [this](const std::string& text) { ShowHostText(0, text); };
  preEntrust_->showPage = [this] { pgczx->setCurrentWidget(tsPreEntrust); };
  connect(btnPreEntrust, &QPushButton::clicked, preEntrust_, [this] { preEntrust_->btnPreEntrustClick(); });
}

// The menu opens by two routes. A right click on a listed grid passes that grid along, and a
// context request of the window itself passes nullptr, with the position converted from window to
// screen coordinates.
void TfrmCombinEntrust::BuildLinkMenu() {
  linkMenu_ = new TLinkEntrustMenu(this);
  linkMenu_->switchPage = [this](std::string_view key) { SwitchPageByHotKey(key); };
  linkMenu_->refreshActivePage = [this] { RefreshActivePage(); };
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { linkMenu_->Popup(nullptr, mapToGlobal(pos)); });
  for (StringGrid* grid : {AdvGridEntrust, AdvGridEntrustDetail, AdvGridQryEntrust, AdvGridQueryBusin,
                           AdvGridQueryHold, AdvGridQueryFund, AdvGridPreEntrust}) {
    connect(grid, &StringGrid::cellRightClicked, this,
            [this, grid](int, int) { linkMenu_->Popup(grid, QCursor::pos()); });
  }
}

// The grids whose column styles InitPlugin loads and ShutdownPlugin saves. Both walk this one
// list, so a grid added here takes part in both.
std::vector<StringGrid*> TfrmCombinEntrust::StyledGrids() const {
  return {AdvGridEntrust,    AdvGridEntrustDetail, AdvGridQryEntrust,
          AdvGridQueryBusin, AdvGridQueryHold,     AdvGridPreEntrust};
}

// Most controls get a size but no position here; ApplyEntryLayout arranges them later from the
// user's folder. The three lambdas give each control the object name and default size of its kind.
void TfrmCombinEntrust::BuildEntryPanel() {
  auto label = [](QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    l->resize(40, 12);
    return l;
  };
  auto combo = [](QWidget* parent, const char* name, std::initializer_list<const char*> items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* item : items) c->addItem(QString::fromUtf8(item));
    c->resize(110, 20);
    return c;
  };
  auto upDown = [](QWidget* parent, const char* name) {
    auto* u = new QSpinBox(parent);
    u->setObjectName(name);
    u->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    u->resize(16, 20);
    return u;
  };
  cbbGroupList = combo(pnlEntrust, "cbbGroupList", {});
  cbbGroupList->setGeometry(7, 8, 164, 20);
  pnlInput = new QWidget(pnlEntrust);
  pnlInput->setObjectName("pnlInput");
  pnlInput->setGeometry(0, 67, 178, 240);
  lblEntrustCode = label(pnlInput, "lblEntrustCode", "合约");
  cbbEntrustCode = combo(pnlInput, "cbbEntrustCode", {});
  cbbEntrustCode->setEditable(true);
  lblEntrustBS = label(pnlInput, "lblEntrustBS", "买卖");
  cbbEntrustBS = combo(pnlInput, "cbbEntrustBS", {"1 买入", "2 卖出"});
  lblEntrustKP = label(pnlInput, "lblEntrustKP", "开平");
  cbbEntrustKP = combo(pnlInput, "cbbEntrustKP", {"1 开仓", "2 平仓"});
  lblEntrustPrice = label(pnlInput, "lblEntrustPrice", "价格");
  edtEntrustPrice = new QLineEdit(pnlInput);
  edtEntrustPrice->setObjectName("edtEntrustPrice");
  edtEntrustPrice->resize(92, 20);
  lblEntrustAmount = label(pnlInput, "lblEntrustAmount", "数量");
  edtEntrustAmount = new QLineEdit(pnlInput);
  edtEntrustAmount->setObjectName("edtEntrustAmount");
  edtEntrustAmount->resize(92, 20);
  // These two and chkHedge are children of pnlEntrust, not of pnlInput, which starts 67 pixels
  // lower. A point at y 5 in pnlInput is therefore y 72 for them. Created after pnlInput, they are
  // stacked above it.
  udEntrustPrice = upDown(pnlEntrust, "udEntrustPrice");
  udEntrustAmount = upDown(pnlEntrust, "udEntrustAmount");
  chkHedge = new QCheckBox(pnlEntrust);
  chkHedge->setObjectName("chkHedge");
  chkHedge->resize(16, 16);
  lblHedge = label(pnlInput, "lblHedge", "套保");
  lblHedge->resize(26, 12);
  btnEntrust = new QPushButton(QString::fromUtf8("下单"), pnlInput);
  btnEntrust->setObjectName("btnEntrust");
  btnEntrust->resize(75, 25);
  btnPreEntrust = new QPushButton(QString::fromUtf8("预埋"), pnlInput);
  btnPreEntrust->setObjectName("btnPreEntrust");
  btnPreEntrust->resize(60, 25);
  BuildGroupEntryControls();
}

// The list is matched by position, so its order must follow the members of TEntryControls.
TEntryControls TfrmCombinEntrust::EntryControls() const {
  return {lblEntrustCode, cbbEntrustCode,   lblEntrustBS,     cbbEntrustBS,
          lblEntrustKP,   cbbEntrustKP,     lblEntrustPrice,  edtEntrustPrice,
          udEntrustPrice, lblEntrustAmount, edtEntrustAmount, udEntrustAmount,
          chkHedge,       btnEntrust,       lblHedge,         btnPreEntrust};
}

// Needs userFolder_, so it runs from ReloadSettings after InitPlugin has set the folder. The
// returned number is kept for FocusFirstEntryControl.
void TfrmCombinEntrust::ApplyEntryLayout() {
  firstFocus_ = TSetEntrustOrder::ArrangeEntryControls(userFolder_, EntryControls(), 0);
}

void TfrmCombinEntrust::FocusFirstEntryControl() {
  QWidget* targets[] = {cbbEntrustCode, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice, edtEntrustAmount};
  // firstFocus_ counts from 1: 1 is the contract box and 4 the price field, targets[3]. Outside 1
  // to 5 the focus stays where it is.
  if (firstFocus_ >= 1 && firstFocus_ <= 5) targets[firstFocus_ - 1]->setFocus();
}

void TfrmCombinEntrust::InitFundGridLabels() {
  TRCCommnGrid::InitFundGridLabels(*AdvGridQueryFund, hostContext_->CommonFieldFlag);
}

// Order matters here: the handlers are complete before the threads start, the folders exist before
// styles and settings are read from them, and the settings come last.
void TfrmCombinEntrust::InitPlugin() {
  TRCThreadManager::Handlers handlers;
  handlers.answer = [this](std::int32_t fn, std::int32_t err, TBizUnpacker& r, const std::string& at) {
    TProcessRecvData::DispatchAnswer(*this, fn, err, r, at);
  };
  handlers.report = [this](const TQueueNode& node) {
    // reports_ is tested at each report, so one that arrives without that part is dropped.
    if (reports_) reports_->ProcessReport(node);
  };
  handlers.price = [this](const TQueueNode& node) {
    FollowEntrustPrice(node.data.get(), node.Bytes().size());
  };
  threads_ = std::make_unique<TRCThreadManager>(std::move(handlers));
  threads_->CreateThreads();
  refresh_ = std::make_unique<TRCThreadRefresh>([this] { RefreshActivePage(); });

  // Leaves the check page as the only one in reach; ChecksFinished shows the others and the entry
  // panel.
  for (QWidget* p : {tsEntrust, tsQuery, tsPreEntrust, tsConfig})
    pgczx->setTabVisible(pgczx->indexOf(p), false);
  pnlEntrust->hide();

  // Each host account has its own settings folder below the program folder. The account is trimmed
  // so that padding blanks do not become part of the path.
  userFolder_ = programFolder_ / platform::trimBlanks(fxdesk::SessionFundAccount(*session_));
  for (const auto& folder : {userFolder_, userFolder_ / "style", userFolder_ / "style" / "link"}) {
    std::error_code ec;
    // The error code is not examined, since what counts is whether the folder is there afterwards.
    // If it is not, the exception leaves InitPlugin, and the threads already started are stopped
    // by ShutdownPlugin.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) throw std::runtime_error(folder.string());
  }
  dtpBillDayDate->setDate(TRCCommnGrid::BillDate(hostContext_->LastDate, QDate::currentDate()));
  InitFundGridLabels();
  for (StringGrid* grid : StyledGrids())
    TRCCommnGrid::LoadTableGridStyle(*grid, hostContext_->CommonFieldFlag[0], StyleFolder());
  TRCCommnGrid::SetFundGridColors(*AdvGridQueryFund);
  TRCCommnGrid::SetHoldGridColors(*AdvGridQueryHold);
  std::string bailError;
  // A margin file that fails to load is reported to the host, but the window goes on without it.
  if (!contracts_.LoadBailFile(userFolder_ / "BailInfo.csv", &bailError)) ShowHostText(0, bailError);
  ReloadSettings();
}

// Takes the window down in dependency order, once. Timers stop first so that no new check or
// heartbeat begins, clients are logged out while their records still exist, and the threads end
// before the data their handlers use is cleared.
void TfrmCombinEntrust::ShutdownPlugin() {
  if (shutDown_) return;
  shutDown_ = true;
  tmrSys->stop();
  tmrCheck->stop();
  HeartBeatTimer->stop();
  LogoutClients();
  if (threads_) threads_->StopThreads();
  threads_.reset();
  if (refresh_) refresh_->Stop();
  refresh_.reset();
  // Empty when InitPlugin did not get as far as choosing the folder; there is then no place to
  // save to.
  if (!userFolder_.empty()) {
    for (StringGrid* grid : StyledGrids()) TRCCommnGrid::SaveTableGridStyle(*grid, StyleFolder());
  }
  // Before ChecksFinished the panel still has its built width, and saving that would overwrite the
  // width the user chose in an earlier run.
  if (checksDone_) {
    TRCCommnGrid::SaveGridWidth(*AdvGridEntrustDetail, userFolder_ / "style" / "link",
                                pnlEntrustDetail->width());
  }
  // Cleared before records_, because its values point into that container.
  checked_.clear();
  pending_.clear();
  records_.clear();
  contracts_.Clear();
}

void TfrmCombinEntrust::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the window reappears; the group request belongs to the first
  // one.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void TfrmCombinEntrust::FormShow() {
  WriteLogLine("正在获取代理小组信息,请稍候...");
  // Started before the request, so that an answer arriving within the synchronous send can already
  // stop it.
  tmrSys->start();
  RequestAgencyGroups();
}

// ------------------------------------------------------------- reporting

void TfrmCombinEntrust::Send(std::int32_t code, const void* data, std::int32_t len, std::int32_t flag) {
  // Without a host routine the message is silently dropped. The routine takes the code after the
  // data and its length, unlike this method.
  if (link_.routine) link_.routine(link_.context, data, len, code, flag);
}

void TfrmCombinEntrust::WriteLogLine(std::string_view text) {
  mmoLog->appendPlainText(QString::fromStdString(stamp() + std::string(text)));
}

void TfrmCombinEntrust::ShowHostText(int kind, std::string_view text) {
  // 0 is an error text and 1 an information text; other kinds are ignored.
  if (kind != 0 && kind != 1) return;
  // The host receives GBK, and the length counts GBK bytes: 客户 is 6 bytes in UTF-8 but 4 here.
  const std::string gbk = platform::utf8ToGbk(text);
  Send(kind == 0 ? PLUGIN_CMD_ERROR_TEXT : PLUGIN_CMD_INFO_TEXT, gbk.data(),
       static_cast<std::int32_t>(gbk.size()), 1);
}

void TfrmCombinEntrust::SendOrderLogLine(std::string_view text, int level) {
  const std::string gbk = platform::utf8ToGbk(stamp() + std::string(text));
  Send(PLUGIN_CMD_ENTRUST_LOG, gbk.data(), static_cast<std::int32_t>(gbk.size()), level);
}

// --------------------------------------------------------------- requests

TPackSource TfrmCombinEntrust::PackSource() const {
  // Built anew for each request, so it carries the combination number of that moment, which stays
  // empty until SetCombination has been called.
  TPackSource src;
  src.Session = session_;
  // A fixed-width GBK field: cut to its text, converted to UTF-8, then stripped of padding.
  src.CheckField = platform::trimBlanks(
      platform::gbkToUtf8(platform::readFixedGbk(hostContext_->CheckField, sizeof hostContext_->CheckField)));
  src.CombineNo = combineNo_;
  return src;
}

// Trimmed, because it is compared with client accounts that are trimmed in the same way.
std::string TfrmCombinEntrust::HostAccountText() const {
  return platform::trimBlanks(fxdesk::SessionFundAccount(*session_));
}

// The single way out for packed requests. The callback fills the body; if it throws, nothing is
// sent, the host shows the reason and the result is false. True means that the body was handed to
// Send, not that the request succeeded.
bool TfrmCombinEntrust::SendRequest(std::int32_t fn, TBizFormat format, std::int32_t flag,
                                    const std::function<void(TBizPacker&)>& build) {
  // The body may carry a password or a token: it goes out from the packer's
  // own bytes, which are wiped when the packer goes (the host copies what it
  // sends and wipes its copy).
  const TSecretBizPacker packer = NewSecretBizPacker(format);
  try {
    build(*packer);
  } catch (const std::exception& e) {
    ShowHostText(0, "请求" + std::to_string(fn) + "未发送：" + e.what());
    return false;
  }
  // A view into the packer's own buffer, so the packer must live until Send has returned.
  const std::string_view body = packer->GetPack();
  Send(fn, body.data(), static_cast<std::int32_t>(body.size()), flag);
  return true;
}

void TfrmCombinEntrust::RequestAgencyGroups() {
  const TPackSource src = PackSource();
  SendRequest(FN_QUERY_AGENCY_GROUPS, TBizFormat::Biz1, PLUGIN_SEND_SYNC,
              [&](TBizPacker& p) { TPreParePack::PackQueryAgencyGroups(p, src); });
}

// Expects the password already scrambled, and passes the same text for both password arguments of
// the pack routine.
void TfrmCombinEntrust::SendPasswordCheck(std::string_view account, std::string_view scrambledPassword) {
  const TPackSource src = PackSource();
  SendRequest(FN_CHECK_AGENCY_PASSWORD, TBizFormat::Biz1, PLUGIN_SEND_SYNC, [&](TBizPacker& p) {
    TPreParePack::PackCheckAgencyPassword(p, src, account, scrambledPassword, scrambledPassword);
  });
}

void TfrmCombinEntrust::SendAgencyEntrustQuery() {
  // The orders page sends its own query when it exists; the request below, with 0 and empty texts
  // as its filters, stands in for it otherwise.
  if (orders_) return orders_->SendQueryAgencyEntrusts();
  const TPackSource src = PackSource();
  SendRequest(FN_QUERY_AGENCY_ENTRUSTS, TBizFormat::Biz2, PLUGIN_SEND_SYNC,
              [&](TBizPacker& p) { TPreParePack::PackQueryAgencyEntrusts(p, src, 0, "", ""); });
}

// -------------------------------------------------------------- answers

void TfrmCombinEntrust::DealAnswer(const void* buf, std::int32_t len, std::int32_t code,
                                   std::int32_t errorNo) {
  // Handles a reply directly within the call, whereas QueueAnswer leaves it to the answer thread.
  // The packet format is recognised from the bytes, so both request formats can be answered here.
  try {
    auto reader = NewBizUnpacker(BizFormatOf(buf, len));
    reader->OpenPacket(buf, len);
    TProcessRecvData::DispatchAnswer(*this, code, errorNo, *reader, "0");
  } catch (...) {
    // A reply that cannot be read or handled is dropped.
  }
}

bool TfrmCombinEntrust::QueueAnswer(const void* buf, std::int32_t len, std::int32_t code,
                                    std::int32_t errorNo) {
  // Noted before the queue is tried, so the manage part hears of an answer even when no thread
  // accepts it.
  if (manage_) manage_->NoteAnswerQueued(code, errorNo);
  TRCThreadManager* threads = threads_.get();
  // False tells the caller that the answer was not taken, as happens before InitPlugin or after
  // ShutdownPlugin.
  return threads && threads->AnswerThread() &&
         threads->AnswerThread()->PushAnswer(buf, static_cast<std::size_t>(len), code, errorNo);
}

bool TfrmCombinEntrust::QueuePrice(const void* buf, std::int32_t len) {
  // Prices matter here only while the orders page is in front. The atomic flag, kept by
  // PageChanged, answers that without asking a widget.
  if (!ordersPageActive_.load()) return false;
  TRCThreadManager* threads = threads_.get();
  return threads && threads->PriceThread() &&
         threads->PriceThread()->PushPrice(buf, static_cast<std::size_t>(len));
}

void TfrmCombinEntrust::StopSysTimer() { tmrSys->stop(); }

void TfrmCombinEntrust::SetCheckButtonsEnabled(bool enabled) {
  btnCheck->setEnabled(enabled);
  btnSkipCheck->setEnabled(enabled);
}

void TfrmCombinEntrust::SetCombination(std::string_view number, std::string_view name) {
  combineNo_ = platform::trimBlanks(number);
  combineName_ = platform::trimBlanks(name);
}

// Clients to be checked are queued by their index in records_, written as text: the third record
// gives "2". records_ is a deque, so adding at the end leaves the pointers held by checked_ valid.
void TfrmCombinEntrust::AddClientRecord(const TAgencyClientRecord& record) {
  records_.push_back(record);
  if (record.Kind == kCreditedClient) pending_.push_back(std::to_string(records_.size() - 1));
}

void TfrmCombinEntrust::StartCheckTimer() { tmrCheck->start(); }

// Knows only clients whose password check passed; for others it returns nullptr. The account must
// be trimmed, as the keys are.
TAgencyClientRecord* TfrmCombinEntrust::FindCheckedClient(std::string_view account) {
  auto it = checked_.find(std::string(account));
  return it == checked_.end() ? nullptr : it->second;
}

// Sends an answer to the grid named in it. The queries part is asked first and returns no value
// for a grid it does not handle; after that the common filler takes over. An unknown name gives
// false.
bool TfrmCombinEntrust::FillGrid(std::string_view grid, TBizUnpacker& reader) {
  if (queries_) {
    if (auto handled = queries_->FillQueryGrid(grid, reader)) return *handled;
  }
  TRCCommnGrid filler([this](std::string_view code) { return GridPriceFormat(code); });
  // Group names come from the records already received, found by group number; a number without a
  // record gives an empty name.
  filler.SetGroupNames([this](std::int32_t no) -> std::string {
    for (const auto& rec : records_) {
      if (rec.Kind == kCreditedGroup && rec.GroupNo == no) return platform::readFixed(rec.GroupName);
    }
    return {};
  });
  if (grid == "AdvGridQryEntrust") return filler.FillEntrustGrid(*AdvGridQryEntrust, reader);
  if (grid == "AdvGridQueryBusin") return filler.FillBusinessGrid(*AdvGridQueryBusin, reader);
  if (grid == "AdvGridQueryHold") return filler.FillHoldGrid(*AdvGridQueryHold, reader);
  // With an orders part, both order grids belong to it, and the two cases below apply only without
  // one.
  if (orders_ && (grid == "AdvGridEntrust" || grid == "AdvGridEntrustDetail"))
    return orders_->Fill(filler, grid, reader);
  if (grid == "AdvGridEntrust") return filler.FillAgencyEntrustGrid(*AdvGridEntrust, reader);
  if (grid == "AdvGridEntrustDetail")
    return filler.FillAgencyEntrustDetailGrid(*AdvGridEntrustDetail, reader);
  // The account selector is optional; when it is not set, an empty account is passed on.
  if (grid == "AdvGridQueryFund")
    return TRCCommnGrid::FillFundGrid(*AdvGridQueryFund, reader,
                                      selectedQueryAccount ? selectedQueryAccount() : std::string());
  return false;
}

// ----------------------------------------------------------- the checks

void TfrmCombinEntrust::tmrCheckTimer() {
  // One step of the check chain. It sends the check for the front of pending_ but leaves the entry
  // there; FinishClientCheck removes it once the result is known. An empty queue means that all
  // clients are done.
  tmrCheck->stop();
  if (pending_.empty()) {
    ChecksFinished();
    return;
  }
  TAgencyClientRecord& client = records_.at(std::stoul(pending_.front()));
  const std::string account = platform::trimBlanks(platform::readFixed(client.FundAccount));
  edtCheckID->clear();
  edtCheckID->setText(QString::fromStdString(account));
  std::string scrambled;
  const std::string typed = edtCheckPass->text().toStdString();
  if (!typed.empty()) {
    // A typed password replaces the stored one for every later request.
    try {
      // If scrambling or storing throws, no check is sent. The client stays at the front of the
      // queue, and the buttons are enabled again so that another password can be typed.
      scrambled = EncryptText(typed);
      fxdesk::storeScrambled(client.Password, fxdesk::FieldEnd::Terminated, scrambled, "password");
    } catch (const std::exception& e) {
      WriteLogLine(std::string("密码无法保存：") + e.what());
      SetCheckButtonsEnabled(true);
      edtCheckPass->clear();
      return;
    }
  } else {
    // Nothing typed: the password that came with the record is used, which is already scrambled.
    scrambled = platform::trimBlanks(platform::readFixed(client.Password));
  }
  // Cleared before the send: a nested answer may start the next check.
  edtCheckPass->clear();
  AdvGridUserCheck->setRow(AdvGridUserCheck->rowCount() - 1);
  SendPasswordCheck(account, scrambled);
}

// Takes the result for the client at the front of pending_: 1 means passed, anything else not
// passed. An empty queue means there is no check to finish, and the call is ignored.
void TfrmCombinEntrust::FinishClientCheck(int result) {
  if (pending_.empty()) return;
  const std::size_t index = std::stoul(pending_.front());
  TAgencyClientRecord* client = &records_.at(index);
  const std::string account = platform::trimBlanks(platform::readFixed(client->FundAccount));
  if (result == 1) {
    // Entered before the login, because LoginClient finds the client through checked_. For a
    // repeated account emplace keeps the first record.
    checked_.emplace(account, client);
    if (account != HostAccountText()) {
      LoginClient(account);
    } else {
      // The host's own account needs no second login: it borrows the token and client index of the
      // running host session. If the token does not fit the field, the client counts as not logged
      // in.
      client->LoggedIn = 1;
      try {
        fxdesk::storeScrambled(client->Token, fxdesk::FieldEnd::Terminated, fxdesk::SessionToken(*session_),
                               "token");
      } catch (const std::exception&) {
        client->LoggedIn = 0;
      }
      client->ClientIndex = session_->ClientIndex;
    }
    // Starting a running QTimer restarts it, so the 150 seconds count from the latest client that
    // passed.
    HeartBeatTimer->start();
  }
  // Fetched again by index, since the synchronous requests of the login can let other answers run
  // in between.
  client = &records_.at(index);
  client->CheckResult = static_cast<std::uint8_t>(result);
  // Gives a row such as "1001;name;通过;", whose third field sets the colour in the check list.
  AppendCheckRow(account + ";" + platform::readFixed(client->ClientName) + ";" +
                 (result == 1 ? "通过" : "未通过") + ";");
  // Removed last, after the result is recorded. The queue is tested again because erasing from an
  // empty one is undefined.
  if (!pending_.empty()) pending_.erase(pending_.begin());
}

void TfrmCombinEntrust::AppendCheckRow(std::string_view text) {
  TRCCommnGrid::AppendRowText(*AdvGridUserCheck, text);
}

// Returns the clear password of the first client record with this account, which must be given
// trimmed. An unknown account and a password that cannot be unscrambled both give an empty text.
// The caller is responsible for wiping the result, as LoginClient does with SecretText.
std::string TfrmCombinEntrust::ClientPassword(std::string_view account) const {
  for (const auto& rec : records_) {
    if (rec.Kind == kCreditedClient &&
        platform::trimBlanks(platform::readFixed(rec.FundAccount)) == account) {
      auto clear = TryDecryptText(platform::trimBlanks(platform::readFixed(rec.Password)));
      if (!clear) return {};
      std::string password = std::move(*clear);
      platform::wipeString(*clear);  // a short text moves by copy
      return password;
    }
  }
  return {};
}

// Logs a checked client in with two synchronous requests: one for the database token, one to open
// the session with it. Success is read from the client's record, which the answers are expected to
// fill before each send returns.
void TfrmCombinEntrust::LoginClient(std::string_view account) {
  TAgencyClientRecord* client = FindCheckedClient(account);
  if (!client) {
    SendOrderLogLine("userid:" + std::string(account), 0);
    return;
  }
  const TPackSource src = PackSource();
  // Old values are cleared first, so that a token or login flag seen after the requests can only
  // come from them.
  std::fill(std::begin(client->DbToken), std::end(client->DbToken), '\0');
  client->LoggedIn = 0;
  // Names the client being logged in for as long as the two requests run, and is reset afterwards
  // on success and failure alike.
  loggingIn_ = client;
  const platform::SecretText password(ClientPassword(account));
  const bool sent = SendRequest(FN_GET_DB_TOKEN, TBizFormat::Biz1, PLUGIN_SEND_SYNC, [&](TBizPacker& p) {
    TPreParePack::PackGetDbToken(p, src, *client, password);
  });
  // The token session is opened only with this client's own database token.
  if (sent && client->DbToken[0] != '\0') {
    SendRequest(FN_OPEN_TOKEN_SESSION, TBizFormat::Biz2, PLUGIN_SEND_SYNC,
                [&](TBizPacker& p) { TPreParePack::PackOpenTokenSession(p, src, *client); });
  }
  loggingIn_ = nullptr;
  // The client stays in checked_ even so; sessionHeld keeps it out of heartbeats and logouts
  // because LoggedIn is 0.
  if (!client->LoggedIn) {
    client->SessionFailed = 1;
    const std::string text = "客户" + std::string(account) + "登录失败，未建立交易会话！";
    WriteLogLine(text);
    ShowHostText(0, text);
  }
}

void TfrmCombinEntrust::tmrSysTimer() {
  tmrSys->stop();
  WriteLogLine("获取代理小组信息超时！请尝试点击手工获取代理信息按钮重新获取！");
  // Offers the manual retry, which hides the button again and arms the same timer, so the user can
  // repeat it after each timeout.
  btnGetInfoByManual->show();
}

void TfrmCombinEntrust::btnGetInfoByManualClick() {
  btnGetInfoByManual->hide();
  WriteLogLine("正在手工获取代理小组信息,请稍候...");
  tmrSys->start();
  RequestAgencyGroups();
}

void TfrmCombinEntrust::btnCheckClick() {
  // Disabled until the check is answered, so a second click cannot start the same client again.
  SetCheckButtonsEnabled(false);
  tmrCheck->start();
}

void TfrmCombinEntrust::btnSkipCheckClick() {
  SetCheckButtonsEnabled(false);
  // Skipping counts as a failed check: the client gets a 未通过 row, does not enter checked_ and is
  // not logged in. The timer then takes the next client.
  FinishClientCheck(0);
  tmrCheck->start();
}

// The width at which the batch grid shows all its columns: the row header if visible, the columns
// and 20 more pixels. Columns of 500 in total without a header need 520, unless kMinBatchWidth is
// larger.
int TfrmCombinEntrust::BatchGridNeed() const {
  int need = AdvGridEntrust->view()->verticalHeader()->isVisible()
                 ? AdvGridEntrust->view()->verticalHeader()->width()
                 : 0;
  for (int c = 0; c < AdvGridEntrust->colCount(); ++c) need += AdvGridEntrust->colWidth(c);
  return std::max(kMinBatchWidth, need + 20);
}

void TfrmCombinEntrust::ChecksFinished() {
  // The timer may find the queue empty more than once; the pages are opened the first time.
  if (checksDone_) return;
  // The page change below runs before the window counts as working, so the
  // orders are queried once, at the end.
  pgczx->setTabVisible(pgczx->indexOf(tsEntrust), true);
  pgczx->setCurrentWidget(tsEntrust);
  checksDone_ = true;
  // Hidden after the orders page has become current, so hiding it does not force a page change.
  // SwitchPageByHotKey reads this tab's visibility as the sign that the checks are still going on.
  pgczx->setTabVisible(pgczx->indexOf(tsCheckID), false);
  for (QWidget* p : {tsQuery, tsPreEntrust, tsConfig}) pgczx->setTabVisible(pgczx->indexOf(p), true);
  // The stored width of the detail panel, as far as the batch grid keeps
  // room for its columns.
  splEntrust->SetMinimums(kMinDetailWidth, BatchGridNeed());
  // Follows SetMinimums because the width is clamped with those values. A stored width that would
  // squeeze the batch grid too far is reduced.
  splEntrust->SetPanelWidth(
      TRCCommnGrid::LoadGridWidth(*AdvGridEntrustDetail, userFolder_ / "style" / "link"));
  pnlEntrust->show();
  // Set explicitly, so that prices are accepted even if the page change above gave no signal.
  ordersPageActive_.store(pgczx->currentWidget() == tsEntrust);
  SendAgencyEntrustQuery();
  preEntrust_->FillPreEntrustGrid();
  FillGroupList(EntryMode());
  FocusFirstEntryControl();
}

// ---------------------------------------------------- sessions of clients

namespace {
// The host's account is excluded because its record uses the host's own session, which this window
// must neither keep alive nor close.
bool sessionHeld(const TAgencyClientRecord& c, const std::string& hostAccount) {
  return c.LoggedIn && platform::trimBlanks(platform::readFixed(c.FundAccount)) != hostAccount;
}
}  // namespace

void TfrmCombinEntrust::SendHeartbeat(const TAgencyClientRecord& client) {
  const TPackSource src = PackSource();
  // Sent asynchronously, so that a slow reply for one client does not hold up the timer or the
  // heartbeats of the others.
  SendRequest(FN_TOKEN_HEARTBEAT, TBizFormat::Biz2, PLUGIN_SEND_ASYNC,
              [&](TBizPacker& p) { TPreParePack::PackTokenHeartbeat(p, src, client); });
}

void TfrmCombinEntrust::SendLogout(const TAgencyClientRecord& client) {
  const TPackSource src = PackSource();
  // Synchronous, because at shutdown the records and threads are taken away right after the
  // logouts.
  SendRequest(FN_CLOSE_TOKEN_SESSION, TBizFormat::Biz2, PLUGIN_SEND_SYNC,
              [&](TBizPacker& p) { TPreParePack::PackCloseTokenSession(p, src, client); });
}

void TfrmCombinEntrust::HeartBeatTimerTimer() {
  const std::string host = HostAccountText();
  for (const auto& [account, client] : checked_) {
    if (sessionHeld(*client, host)) SendHeartbeat(*client);
  }
}

// Must run while checked_ and records_ are filled; ShutdownPlugin calls it before clearing them.
void TfrmCombinEntrust::LogoutClients() {
  const std::string host = HostAccountText();
  for (const auto& [account, client] : checked_) {
    if (sessionHeld(*client, host)) SendLogout(*client);
  }
}

// ------------------------------------------------------- host commands

void TfrmCombinEntrust::ResizeToParent() {
  if (QWidget* p = parentWidget()) setGeometry(0, 0, p->width(), p->height());
  // When the page leaves fewer than 10 pixels beside the detail panel, the panel returns to its
  // built width. A panel of 400 on a page of 405 goes back to 263.
  if (tsEntrust->width() < pnlEntrustDetail->width() + 10) {
    static_cast<AlignLayout*>(tsEntrust->layout())->setExtent(pnlEntrustDetail, 263);
  }
}

void TfrmCombinEntrust::RefreshActivePage() {
  if (shutDown_) return;  // a refresh still queued while the threads stop
  // Until the checks are done there is nothing to refresh. After that the orders and query pages
  // send their queries again, and the other pages do nothing.
  if (!checksDone_) return;
  if (pgczx->currentWidget() == tsEntrust) SendAgencyEntrustQuery();
  if (queries_ && pgczx->currentWidget() == tsQuery) queries_->RefreshActivePage();
}

// InitPlugin calls this once userFolder_ is set; the entry layout is read from that folder.
void TfrmCombinEntrust::ReloadSettings() {
  ApplyEntryLayout();
  LoadEntrySettings();
  LoadPriceLinkSettings();
}

void TfrmCombinEntrust::SwitchPageByHotKey(std::string_view key) {
  // Hot keys have no effect during the checks. Later, F3 and F4 change the page, which sends the
  // orders query through PageChanged where needed; other keys are ignored.
  if (pgczx->isTabVisible(pgczx->indexOf(tsCheckID))) return;
  if (key == "F3")
    pgczx->setCurrentWidget(tsEntrust);
  else if (key == "F4")
    pgczx->setCurrentWidget(tsQuery);
}

void TfrmCombinEntrust::PageChanged(int) {
  // Updated before the test below, so the flag is right even for the page change that
  // ChecksFinished makes while checksDone_ is still false.
  ordersPageActive_.store(pgczx->currentWidget() == tsEntrust);
  if (!checksDone_) return;
  QWidget* current = pgczx->currentWidget();
  // The entry panel stays with the pages that place orders, tsEntrust and tsPreEntrust, and gives
  // its room to the query and settings pages.
  pnlEntrust->setVisible(current != tsConfig && current != tsQuery);
  if (current == tsEntrust) SendAgencyEntrustQuery();
}

}  // namespace basketplug
