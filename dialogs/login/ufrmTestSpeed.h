#pragma once
// TfrmTestSpeed ("站点连通性测试"): times how long a TCP connection to each
// log-in server of Client.ini takes to open, so that the user can pick the
// best site. Every socket works in the background of the event loop.

#include <QDialog>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/ModalResults.h"

class QPushButton;
class QTcpSocket;
class QTimer;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

// The port a site test connects to for a server line's port text: 8001 for
// a text that is no number, -1 (refused at once) for a number that is no
// port.
int SiteTestPort(std::string_view portText);

class TfrmTestSpeed : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmTestSpeed(std::filesystem::path clientIni, QWidget* parent = nullptr);
  ~TfrmTestSpeed() override;

  // Reads the server lines and makes one socket per line.
  void LoadServers();
  // The grid row (from 1) chosen with OK.
  int ChosenRow() const { return FChosenRow; }
  // How long a connection may take to open before its server counts as
  // failed: the log-in dialog waits no longer for a server's reply.
  static constexpr int kConnectTimeOutMs = 15000;
  // Applies to the test runs that start afterwards.
  void SetConnectTimeOut(int ms) { FConnectTimeOutMs = ms; }

  void btnTestClick();
  void btnOKClick();
  void tmrEnableTimer();
  // Writes a server's result: status text, and with a time the milliseconds
  // since its start.
  void Report(int index, const QString& text, bool withTime);

  platform::ui::StringGrid* AdvGridServerList = nullptr;
  QPushButton* btnTest = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QTimer* tmrEnable = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct TServer {
    std::string name;
    std::string address;
    int port = 0;  // -1: not a port
    QTcpSocket* socket = nullptr;
    QTimer* timeOut = nullptr;  // ends an attempt that neither connects nor fails
    std::chrono::steady_clock::time_point start;
  };
  void SetStatus(int index, const QString& status, const QString& speed);

  std::filesystem::path FIniPath;
  std::vector<TServer> FServers;
  int FChosenRow = 0;
  bool FTestedOnShow = false;
  int FConnectTimeOutMs = kConnectTimeOutMs;
};

}  // namespace fxdesk
