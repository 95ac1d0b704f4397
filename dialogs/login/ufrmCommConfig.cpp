/*
 * Lets the user edit the log-in servers and the proxy settings of the client's ini file in two
 * modal dialogs. FServerList is the master copy of the servers, one "name;address;port" line each:
 * every change goes into the list first, then FillGrid redraws the grid from it and SaveServers
 * writes the whole list back. The constructor reads only the proxy section, so the owner has to
 * call LoadServers before the user can work on the list; until then it is empty. TfrmSetConfig
 * touches neither list nor file: it checks its three edits, and the caller reads them after
 * showModal returned mrOk.
 */
#include "dialogs/login/ufrmCommConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "dialogs/login/uClientIni.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

const char* const kHintTitle = "操作提示";

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// The checks look at the text without its outer blanks, so an edit holding nothing but blanks
// counts as empty.
std::string Trimmed(const QLineEdit* e) { return platform::trimBlanks(e->text().toStdString()); }

// Refuses with a warning and puts the focus on the edit to correct.
bool Refuse(QWidget* parent, QLineEdit* edit, const char* text) {
  // The box blocks until it is closed, so the focus is set afterwards and stays on the faulty
  // edit. The constant false lets a check end with "return Refuse(...)".
  platform::ui::messageBox(parent, text, kHintTitle, MsgIcon::Warning);
  edit->setFocus();
  return false;
}

// Checks of an address and a port shared by both dialogs.
bool CheckAddressAndPort(QWidget* parent, QLineEdit* address, QLineEdit* port) {
  // The checks run from top to bottom and stop at the first failure, so the user sees one message
  // at a time. Emptiness is tested before the form of the text because it has a message of its
  // own.
  if (Trimmed(address).empty()) return Refuse(parent, address, "请输入服务器地址！");
  if (!IsDottedIPv4(Trimmed(address))) return Refuse(parent, address, "请正确输入服务器地址！");
  if (Trimmed(port).empty()) return Refuse(parent, port, "请输入服务器端口！");
  // The digit filter on the port edits restricts the characters, not the value, so the number
  // itself is judged here.
  if (!ParsePort(Trimmed(port))) return Refuse(parent, port, "请正确输入服务器端口！");
  return true;
}

using platform::ui::ColumnSpec;
using platform::ui::StringGrid;

// The server grid's columns; the address is shown as asterisks only.
std::vector<ColumnSpec> ServerColumns() {
  ColumnSpec address{"Address", 2, "地址", 94};
  // The cell must keep the real text behind the asterisks, because btnModifyClick reads the
  // address back out of the grid.
  address.password = true;
  // FillGrid and btnModifyClick find the columns by these identifiers, so a renamed one has to be
  // changed there as well.
  return {{"No", 0, "序号", 40}, {"Name", 1, "服务器名称", 80}, address, {"Port", 3, "端口", 60}};
}

// The pattern also matches the empty string, which lets the user clear the edit; a missing port is
// caught later by CheckAddressAndPort. The parent owns the validator.
QValidator* DigitsOnly(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression("[0-9]*"), parent);
}

QPushButton* Button(QWidget* parent, const char* text, const char* name, QRect geometry) {
  auto* b = new QPushButton(Q(text), parent);
  b->setObjectName(name);
  b->setGeometry(geometry);
  // Push buttons inside a QDialog are auto-default, so Enter in an edit would click one of them.
  // Switching this off keeps Enter from confirming a form by accident.
  b->setAutoDefault(false);
  return b;
}

QLabel* Label(QWidget* parent, const char* text, const char* name, QRect geometry) {
  auto* l = new QLabel(Q(text), parent);
  l->setObjectName(name);
  l->setGeometry(geometry);
  return l;
}

QLineEdit* Edit(QWidget* parent, const char* name, QRect geometry) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(geometry);
  return e;
}

void WhiteBackground(QWidget* w) {
  // The palette colour alone does not guarantee a painted background, hence the fill flag as well.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  w->setPalette(pal);
}

}  // namespace

// ---- TfrmSetConfig

TfrmSetConfig::TfrmSetConfig(int mode, QWidget* parent) : QDialog(parent) {
  setObjectName("frmSetConfig");
  setWindowTitle(Q(mode == 0 ? "新建服务器地址" : "修改服务器地址"));
  setFixedSize(259, 184);
  grp1 = new QGroupBox(Q("服务器信息"), this);
  grp1->setGeometry(8, 6, 243, 130);
  lbl1 = Label(grp1, "名称：", "lbl1", {16, 28, 40, 20});
  edtName = Edit(grp1, "edtName", {60, 26, 165, 22});
  lbl2 = Label(grp1, "地址：", "lbl2", {16, 60, 40, 20});
  edtAddress = Edit(grp1, "edtAddress", {60, 58, 165, 22});
  edtAddress->setEchoMode(QLineEdit::Password);  // the address is never shown
  lbl3 = Label(grp1, "端口：", "lbl3", {16, 92, 40, 20});
  edtPort = Edit(grp1, "edtPort", {60, 90, 80, 22});
  edtPort->setValidator(DigitsOnly(edtPort));
  btnOk = Button(this, "确定", "btnOk", {60, 146, 75, 26});
  btnCancel = Button(this, "取消", "btnCancel", {150, 146, 75, 26});
  // The filter sees a key press before the edit does, which is what allows Enter to walk through
  // the fields.
  for (QLineEdit* e : {edtName, edtAddress, edtPort}) e->installEventFilter(this);
  connect(btnOk, &QPushButton::clicked, this, &TfrmSetConfig::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Enter on the main block or the keypad moves from name to address to port to the OK button. It
// does not press that button, so a second key press is needed to confirm.
bool TfrmSetConfig::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edtName) edtAddress->setFocus();
      if (watched == edtAddress) edtPort->setFocus();
      if (watched == edtPort) btnOk->setFocus();
      // Consumes the key, so that neither the edit nor the dialog handles the same Enter again.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// A refusal returns without done(), which leaves the dialog open with the entries untouched.
void TfrmSetConfig::btnOkClick() {
  if (Trimmed(edtName).empty()) {
    Refuse(this, edtName, "请输入服务器名称！");
    return;
  }
  if (!CheckAddressAndPort(this, edtAddress, edtPort)) return;
  // Writes the trimmed texts back only after all checks have passed, so the edits show exactly
  // what was accepted.
  edtName->setText(QString::fromStdString(Trimmed(edtName)));
  edtAddress->setText(QString::fromStdString(Trimmed(edtAddress)));
  edtPort->setText(QString::fromStdString(Trimmed(edtPort)));
  done(mrOk);
}

// ---- TfrmCommConfig

TfrmCommConfig::TfrmCommConfig(std::filesystem::path clientIni, QWidget* parent)
    : QDialog(parent), FIni(std::move(clientIni)) {
  setObjectName("frmCommConfig");
  setWindowTitle(Q("通讯配置"));
  setFixedSize(406, 286);
  WhiteBackground(this);

  grpServers = new QGroupBox(Q("登录服务器设置"), this);
  grpServers->setGeometry(8, 4, 390, 130);
  AdvGrid_ServerList = new StringGrid(grpServers);
  AdvGrid_ServerList->setObjectName("AdvGrid_ServerList");
  AdvGrid_ServerList->setGeometry(10, 20, 278, 102);
  AdvGrid_ServerList->setColumns(ServerColumns());
  AdvGrid_ServerList->setDataRowHeight(20);
  AdvGrid_ServerList->setHeaderRowHeight(20);
  btnNew = Button(grpServers, "增加站点", "btnNew", {298, 22, 82, 26});
  btnModify = Button(grpServers, "修改站点", "btnModify", {298, 56, 82, 26});
  btnDelete = Button(grpServers, "删除站点", "btnDelete", {298, 90, 82, 26});

  grpProxy = new QGroupBox(Q("代理服务器设置"), this);
  grpProxy->setGeometry(8, 140, 390, 104);
  chkUseProxy = new QCheckBox(Q("使用"), grpProxy);
  chkUseProxy->setObjectName("chkUseProxy");
  chkUseProxy->setGeometry(12, 22, 56, 20);
  lbl1 = Label(grpProxy, "代理服务器", "lbl1", {72, 22, 70, 20});
  cbbServer = new QComboBox(grpProxy);
  cbbServer->setObjectName("cbbServer");
  cbbServer->addItems({"socks4", "socks5", "http"});
  cbbServer->setGeometry(146, 20, 90, 22);
  chkCheckUser = new QCheckBox(Q("用户验证"), grpProxy);
  chkCheckUser->setObjectName("chkCheckUser");
  chkCheckUser->setGeometry(260, 22, 90, 20);
  lbl2 = Label(grpProxy, "服务器地址：", "lbl2", {12, 48, 80, 20});
  edtServerAddr = Edit(grpProxy, "edtServerAddr", {92, 46, 144, 22});
  lbl3 = Label(grpProxy, "端口：", "lbl3", {260, 48, 40, 20});
  edtServerPort = Edit(grpProxy, "edtServerPort", {300, 46, 78, 22});
  edtServerPort->setValidator(DigitsOnly(edtServerPort));
  lbl4 = Label(grpProxy, "用户名：", "lbl4", {12, 74, 80, 20});
  edtUserName = Edit(grpProxy, "edtUserName", {92, 72, 144, 22});
  lbl5 = Label(grpProxy, "密码：", "lbl5", {260, 74, 40, 20});
  edtUserPass = Edit(grpProxy, "edtUserPass", {300, 72, 78, 22});
  edtUserPass->setEchoMode(QLineEdit::Password);
  // Starts from "no proxy"; the two check box handlers enable the fields when the stored settings
  // or the user ask for them.
  for (QWidget* w : std::initializer_list<QWidget*>{cbbServer, edtServerAddr, edtServerPort, chkCheckUser,
                                                    edtUserName, edtUserPass})
    w->setEnabled(false);

  btnOk = Button(this, "确定", "btnOk", {228, 252, 75, 26});
  btnCancel = Button(this, "取消", "btnCancel", {316, 252, 75, 26});

  connect(btnNew, &QPushButton::clicked, this, &TfrmCommConfig::btnNewClick);
  connect(btnModify, &QPushButton::clicked, this, &TfrmCommConfig::btnModifyClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmCommConfig::btnDeleteClick);
  connect(AdvGrid_ServerList, &StringGrid::cellDoubleClicked, this, [this] { btnModifyClick(); });
  // The clicked signal comes from the user only, not from setChecked. That is why the loading code
  // below calls the handlers itself after ticking a box.
  connect(chkUseProxy, &QCheckBox::clicked, this, &TfrmCommConfig::chkUseProxyClick);
  connect(chkCheckUser, &QCheckBox::clicked, this, &TfrmCommConfig::chkCheckUserClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmCommConfig::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  const TProxySection proxy = ReadProxySection(FIni);
  if (proxy.UseProxy) {
    chkUseProxy->setChecked(true);
    chkUseProxyClick();
  }
  // The stored type is the index into socks4, socks5, http. A value outside 0 to 2, such as 5 or
  // -1, falls back to 0 (socks4) instead of leaving the box without a selection.
  cbbServer->setCurrentIndex(proxy.ProxyType >= 0 && proxy.ProxyType <= 2 ? proxy.ProxyType : 0);
  // The texts are filled in even when the proxy is off, so that OK writes the stored entries back
  // rather than blanks.
  edtServerAddr->setText(QString::fromStdString(proxy.Address));
  edtServerPort->setText(QString::fromStdString(proxy.Port));
  if (proxy.UserCheck) {
    chkCheckUser->setChecked(true);
    chkCheckUserClick();
  }
  edtUserName->setText(QString::fromStdString(proxy.UserName));
  edtUserPass->setText(QString::fromStdString(proxy.Password));
}

void TfrmCommConfig::LoadServers() {
  FServerList = ReadServerLines(FIni);
  FillGrid();
}

// Rebuilds all rows from FServerList. It has to run after each change of the list, because
// SelectedLine relies on grid rows and list lines having the same order.
void TfrmCommConfig::FillGrid() {
  StringGrid& g = *AdvGrid_ServerList;
  // The batch object covers the function to its end, so it must remain a named local.
  const StringGrid::UpdateBatch batch(g);
  g.clearCells();
  // Keeps one blank data row when the list is empty. With one fixed row, no servers give 2 rows
  // and three servers give 4.
  g.setRowCount(std::max<int>(1, static_cast<int>(FServerList.size())) + g.fixedRows());
  const int number = g.columnByName("No");
  // The order matters: position 0, 1 and 2 here is also the number of the item within the ";"
  // separated line.
  const int items[] = {g.columnByName("Name"), g.columnByName("Address"), g.columnByName("Port")};
  for (std::size_t i = 0; i < FServerList.size(); ++i) {
    const int row = static_cast<int>(i) + g.fixedRows();
    g.setCell(number, row, std::to_string(i + 1));
    for (int item = 0; item < 3; ++item)
      g.setCell(items[item], row, TToolKit::GetField(FServerList[i], item, ';'));
  }
}

void TfrmCommConfig::SaveServers() { WriteServerLines(FIni, FServerList); }

void TfrmCommConfig::btnNewClick() {
  TfrmSetConfig dlg(0, this);
  if (platform::ui::showModal(dlg) != mrOk) return;
  // The items are joined in the order in which FillGrid splits them. The new server goes to the
  // end, so the existing lines keep their numbers.
  FServerList.push_back(Trimmed(dlg.edtName) + ";" + Trimmed(dlg.edtAddress) + ";" + Trimmed(dlg.edtPort));
  FillGrid();
  SaveServers();
}

int TfrmCommConfig::SelectedLine() const {
  const int line = AdvGrid_ServerList->row() - AdvGrid_ServerList->fixedRows();
  return line < static_cast<int>(FServerList.size()) ? line : -1;
}

// Also runs on a double click in the grid. The dialog is filled from the cells, while the result
// goes into the list.
void TfrmCommConfig::btnModifyClick() {
  const StringGrid& g = *AdvGrid_ServerList;
  const int row = g.row();
  const QString& name = g.cellText(g.columnByName("Name"), row);
  // A blank name marks the filler row of an empty list, for which there is nothing to edit.
  if (platform::trimView(name.toStdString()).empty()) return;
  TfrmSetConfig dlg(1, this);
  dlg.edtName->setText(name);
  dlg.edtAddress->setText(g.cellText(g.columnByName("Address"), row));
  dlg.edtPort->setText(g.cellText(g.columnByName("Port"), row));
  if (platform::ui::showModal(dlg) != mrOk) return;
  if (const int line = SelectedLine(); line >= 0)
    FServerList[static_cast<std::size_t>(line)] =
        Trimmed(dlg.edtName) + ";" + Trimmed(dlg.edtAddress) + ";" + Trimmed(dlg.edtPort);
  SaveServers();
  FillGrid();
}

void TfrmCommConfig::btnDeleteClick() {
  if (platform::ui::messageBox(this, "确实要删除本条记录吗？", kHintTitle, MsgIcon::Question,
                               MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // Without a selected line the list stays as it is; saving and redrawing then just repeat the
  // same contents.
  if (const int line = SelectedLine(); line >= 0) FServerList.erase(FServerList.begin() + line);
  SaveServers();
  FillGrid();
}

// Called by a click and, for a stored active proxy, by the constructor; it takes the state from
// the check boxes and not from the caller.
void TfrmCommConfig::chkUseProxyClick() {
  const bool on = chkUseProxy->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{cbbServer, edtServerAddr, edtServerPort, chkCheckUser})
    w->setEnabled(on);
  edtUserName->setEnabled(chkCheckUser->isChecked());
  edtUserPass->setEnabled(chkCheckUser->isChecked());
}

void TfrmCommConfig::chkCheckUserClick() {
  edtUserName->setEnabled(chkCheckUser->isChecked());
  edtUserPass->setEnabled(chkCheckUser->isChecked());
}

void TfrmCommConfig::btnOkClick() {
  // The entries are checked only when the proxy is in use, so incomplete ones do not block OK
  // while it is off. A refusal returns before anything is written.
  if (chkUseProxy->isChecked()) {
    if (!CheckAddressAndPort(this, edtServerAddr, edtServerPort)) return;
    if (chkCheckUser->isChecked() && Trimmed(edtUserName).empty()) {
      Refuse(this, edtUserName, "请输入用户名！");
      return;
    }
  }
  // The record is filled whatever the check boxes say, which preserves the address and user for
  // the next time the proxy is switched on.
  TProxySection s;
  s.UseProxy = chkUseProxy->isChecked();
  s.ProxyType = cbbServer->currentIndex();
  s.Address = edtServerAddr->text().toStdString();
  s.Port = edtServerPort->text().toStdString();
  s.UserCheck = chkCheckUser->isChecked();
  s.UserName = edtUserName->text().toStdString();
  s.Password = edtUserPass->text().toStdString();
  WriteProxySection(FIni, s);
  done(mrOk);
}

}  // namespace fxdesk
