/*
 * Tries a TCP connect to each configured server at the same time and shows per row whether and how
 * fast it succeeded. LoadServers creates a socket and a time-out timer per server and must run
 * once, before the dialog is first shown, because the first show starts the test. An attempt ends
 * by connect, error or time-out, and each of these goes through Report to the grid. The status
 * texts in the grid serve as the state: the colour hook and the timer that re-enables the test
 * button both compare them.
 */
#include "dialogs/login/ufrmTestSpeed.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTcpSocket>
#include <QTimer>

#include "dialogs/login/uClientIni.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// These texts are compared as well as shown, so they should be written only through the constants.
const char* const kConnecting = "正在连接...";
const char* const kConnected = "连接成功";
const char* const kFailed = "连接失败";
const char* const kWaitingSpeed = ">99999(ms)";
const QColor kSelection(0xCC, 0xE8, 0xFF);
// The port of a line whose port item is not a whole number.
constexpr int kDefaultPort = 8001;

}  // namespace

TfrmTestSpeed::TfrmTestSpeed(std::filesystem::path clientIni, QWidget* parent)
    : QDialog(parent), FIniPath(std::move(clientIni)) {
  setObjectName("frmTestSpeed");
  setWindowTitle(Q("站点连通性测试"));
  setFixedSize(405, 248);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  AdvGridServerList = new StringGrid(this);
  AdvGridServerList->setObjectName("AdvGridServerList");
  AdvGridServerList->setGeometry(8, 8, 389, 194);
  AdvGridServerList->setColumns({{"No", 0, "序号", 47},
                                 {"Server", 1, "服务器", 123},
                                 {"Status", 2, "状态", 99},
                                 {"Speed", 3, "速度", 90}});
  AdvGridServerList->setDataRowHeight(20);
  AdvGridServerList->setHeaderRowHeight(20);
  AdvGridServerList->view()->horizontalHeader()->setStretchLastSection(true);
  // A light selection that keeps the status colours readable.
  AdvGridServerList->setSelectionColor(kSelection);
  AdvGridServerList->setSelectionTextColor(QColor());
  // The status text says in its colour how the attempt went.
  AdvGridServerList->setCellColorHook([this](int row, int col, QColor& color) {
    const StringGrid& g = *AdvGridServerList;
    if (col != g.columnByName("Status")) return;
    const QString& status = g.cellText(col, row);
    if (status == Q(kConnecting)) color = Qt::blue;
    if (status == Q(kConnected)) color = QColor(0, 128, 0);
    if (status == Q(kFailed)) color = Qt::red;
  });

  btnTest = new QPushButton(Q("重新测试"), this);
  btnTest->setObjectName("btnTest");
  btnTest->setGeometry(8, 212, 80, 26);
  btnOK = new QPushButton(Q("确定"), this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(228, 212, 80, 26);
  btnCancel = new QPushButton(Q("取消"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(317, 212, 80, 26);
  for (QPushButton* b : {btnTest, btnOK, btnCancel}) b->setAutoDefault(false);
  tmrEnable = new QTimer(this);
  tmrEnable->setInterval(1000);

  connect(btnTest, &QPushButton::clicked, this, &TfrmTestSpeed::btnTestClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmTestSpeed::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(AdvGridServerList, &StringGrid::cellDoubleClicked, this, [this] { btnOKClick(); });
  connect(tmrEnable, &QTimer::timeout, this, &TfrmTestSpeed::tmrEnableTimer);
}

TfrmTestSpeed::~TfrmTestSpeed() {
  // The sockets are children of the dialog and are deleted only after FServers is gone. Aborting
  // here ends the attempts while the list used by their handlers still exists.
  for (TServer& s : FServers)
    if (s.socket != nullptr) s.socket->abort();
}

// Tells an unreadable port from an impossible one: "abc" gives the default 8001, "9000" gives
// 9000, and "70000" is a number but no port and gives -1, which btnTestClick reports as failed
// without connecting.
int SiteTestPort(std::string_view portText) {
  const auto n = platform::parseInt32(portText);
  if (!n) return kDefaultPort;
  return ParsePort(portText) ? *n : -1;
}

void TfrmTestSpeed::LoadServers() {
  // Without the file the list stays empty, and btnTestClick then has nothing to do.
  if (!std::filesystem::exists(FIniPath)) return;
  const platform::IniFile ini(FIniPath);
  for (const std::string& line : ReadServerLines(ini)) {
    TServer s;
    s.name = TToolKit::GetField(line, 0, ';');
    s.address = platform::trimBlanks(TToolKit::GetField(line, 1, ';'));
    s.port = SiteTestPort(platform::trimBlanks(TToolKit::GetField(line, 2, ';')));
    s.socket = new QTcpSocket(this);
    s.timeOut = new QTimer(this);
    s.timeOut->setSingleShot(true);
    // The position this server will have after push_back. The handlers capture the index and not a
    // reference, because the vector may move its elements as it grows.
    const int index = static_cast<int>(FServers.size());
    connect(s.socket, &QTcpSocket::connected, this, [this, index] {
      TServer& server = FServers[static_cast<std::size_t>(index)];
      // Stops the timer first, so that a finished attempt cannot be reported as failed later. The
      // connection itself is dropped at once, as only the connect is measured.
      server.timeOut->stop();
      server.socket->abort();
      Report(index, Q(kConnected), true);
    });
    connect(s.socket, &QTcpSocket::errorOccurred, this, [this, index] {
      TServer& server = FServers[static_cast<std::size_t>(index)];
      // An error raised while the connection still stands is not a failed connect and leaves the
      // row alone.
      if (server.socket->state() == QAbstractSocket::ConnectedState) return;
      server.timeOut->stop();
      server.socket->abort();
      Report(index, Q(kFailed), false);
    });
    // A server that never answers the connect (a host that drops it) fails
    // after the time-out instead of leaving its row waiting for minutes.
    connect(s.timeOut, &QTimer::timeout, this, [this, index] {
      FServers[static_cast<std::size_t>(index)].socket->abort();
      Report(index, Q(kFailed), false);
    });
    FServers.push_back(std::move(s));
  }
  StringGrid& g = *AdvGridServerList;
  const StringGrid::UpdateBatch batch(g);
  // Keeps one blank data row when there are no servers.
  g.setRowCount(std::max<int>(1, static_cast<int>(FServers.size())) + g.fixedRows());
  for (std::size_t i = 0; i < FServers.size(); ++i) {
    g.setCell(g.columnByName("No"), static_cast<int>(i) + g.fixedRows(), std::to_string(i + 1));
    g.setCell(g.columnByName("Server"), static_cast<int>(i) + g.fixedRows(), FServers[i].name);
    SetStatus(static_cast<int>(i), Q(kConnecting), Q(kWaitingSpeed));
  }
}

void TfrmTestSpeed::SetStatus(int index, const QString& status, const QString& speed) {
  StringGrid& g = *AdvGridServerList;
  const int row = index + g.fixedRows();
  g.setCellText(g.columnByName("Status"), row, status);
  // A null speed means "leave the cell": a failed server keeps the waiting text ">99999(ms)" set
  // at the start of the test.
  if (!speed.isNull()) g.setCellText(g.columnByName("Speed"), row, speed);
}

void TfrmTestSpeed::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show starts a test; showing the dialog again keeps the earlier results.
  if (!FTestedOnShow) {
    FTestedOnShow = true;
    btnTestClick();
  }
}

void TfrmTestSpeed::btnTestClick() {
  if (FServers.empty()) return;
  for (std::size_t i = 0; i < FServers.size(); ++i) {
    TServer& s = FServers[i];
    // Ends what is left of the previous run, so an old time-out cannot strike the new attempt.
    s.timeOut->stop();
    s.socket->abort();
    // Taken per server just before its connect, so the position in the list does not add to the
    // measured time.
    s.start = std::chrono::steady_clock::now();
    SetStatus(static_cast<int>(i), Q(kConnecting), Q(kWaitingSpeed));
    // Must be caught before the cast below, which would turn -1 into port 65535.
    if (s.port < 0) {
      Report(static_cast<int>(i), Q(kFailed), false);
      continue;
    }
    s.timeOut->start(FConnectTimeOutMs);
    s.socket->connectToHost(QString::fromStdString(s.address), static_cast<quint16>(s.port));
  }
  // The button stays off until a tick of the one-second timer finds no row connecting, so at least
  // about a second passes between two runs.
  btnTest->setEnabled(false);
  tmrEnable->start();
}

void TfrmTestSpeed::Report(int index, const QString& text, bool withTime) {
  if (index < 0 || index >= static_cast<int>(FServers.size())) return;
  QString speed;
  if (withTime) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - FServers[static_cast<std::size_t>(index)].start)
                        .count();
    // The cast to milliseconds cuts off fractions: 0.9 ms becomes 0 and shows "<1(ms)", 35.7 ms
    // shows "=35(ms)".
    speed = ms >= 1 ? QString("=%1(ms)").arg(ms) : QString("<1(ms)");
  }
  SetStatus(index, text, speed);
}

void TfrmTestSpeed::tmrEnableTimer() {
  const StringGrid& g = *AdvGridServerList;
  const int status = g.columnByName("Status");
  for (int i = 0; i < static_cast<int>(FServers.size()); ++i) {
    // A single row still connecting postpones the decision to the next tick. The time-out of each
    // attempt makes sure the waiting ends.
    if (g.cellText(status, i + g.fixedRows()) == Q(kConnecting)) return;
  }
  btnTest->setEnabled(true);
  tmrEnable->stop();
}

void TfrmTestSpeed::btnOKClick() {
  // The grid row including the fixed rows, not an index into the server list; a double click on a
  // cell chooses in the same way.
  FChosenRow = AdvGridServerList->row();
  done(mrOk);
}

}  // namespace fxdesk
