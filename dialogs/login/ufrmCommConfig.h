#pragma once
// The connection settings of Client.ini: TfrmCommConfig ("通讯配置") lists the
// log-in servers and holds the proxy settings; TfrmSetConfig edits one
// server. Server list changes are written at once, the proxy section on OK.

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/ModalResults.h"
#include "platform/core/IniFile.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TfrmSetConfig : public QDialog {
  Q_OBJECT

 public:
  // mode 0 new ("新建服务器地址"), 1 change ("修改服务器地址").
  explicit TfrmSetConfig(int mode, QWidget* parent = nullptr);

  void btnOkClick();

  QGroupBox* grp1 = nullptr;
  QLabel* lbl1 = nullptr;
  QLabel* lbl2 = nullptr;
  QLabel* lbl3 = nullptr;
  QLineEdit* edtName = nullptr;
  QLineEdit* edtAddress = nullptr;
  QLineEdit* edtPort = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmCommConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCommConfig(std::filesystem::path clientIni, QWidget* parent = nullptr);

  void LoadServers();
  const std::vector<std::string>& ServerLines() const { return FServerList; }

  void btnNewClick();
  void btnModifyClick();
  void btnDeleteClick();
  void chkUseProxyClick();
  void chkCheckUserClick();
  void btnOkClick();

  QGroupBox* grpServers = nullptr;
  platform::ui::StringGrid* AdvGrid_ServerList = nullptr;
  QPushButton* btnNew = nullptr;
  QPushButton* btnModify = nullptr;
  QPushButton* btnDelete = nullptr;
  QGroupBox* grpProxy = nullptr;
  QCheckBox* chkUseProxy = nullptr;
  QLabel* lbl1 = nullptr;
  QComboBox* cbbServer = nullptr;
  QLabel* lbl2 = nullptr;
  QLineEdit* edtServerAddr = nullptr;
  QLabel* lbl3 = nullptr;
  QLineEdit* edtServerPort = nullptr;
  QCheckBox* chkCheckUser = nullptr;
  QLabel* lbl4 = nullptr;
  QLineEdit* edtUserName = nullptr;
  QLabel* lbl5 = nullptr;
  QLineEdit* edtUserPass = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void FillGrid();
  // The list index of the grid's selected row; -1 past the list.
  int SelectedLine() const;
  void SaveServers();

  platform::IniFile FIni;
  std::vector<std::string> FServerList;
};

}  // namespace fxdesk
