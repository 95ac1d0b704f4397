/*
 * Edits a list of shortcut keys with a multiplier each, plus the step by which the multiplier
 * jumps. The owner fills the dialog with SetRows and reads Rows and PointText back; the buttons
 * change only the grid. Add and modify both pass through CheckEntry, the conflict test against the
 * one-click keys and the duplicate search before they write a row. Row 0 of the grid is the
 * heading, and at least one data row is kept, blank when the list is empty.
 */
#include "dialogs/quickentry/ufrmRadio.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/uQtText.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

TfrmRadio::TfrmRadio(TfrmEntrustConfig& config, QWidget* parent) : QDialog(parent), config_(config) {
  setWindowTitle("数量倍率快捷键");
  auto* grid = new QGridLayout(this);
  advHot = new platform::ui::StringGrid(this);
  advHot->setColumns({{"HotKey", 0, "快捷键", 75}, {"Radio", 0, "数量倍率", 75}});
  grid->addWidget(advHot, 0, 0, 6, 1);
  grid->addWidget(new QLabel("快捷键", this), 0, 1);
  edtHotKey = new TKeyCaptureEdit(this);
  grid->addWidget(edtHotKey, 0, 2);
  grid->addWidget(new QLabel("数量倍率", this), 1, 1);
  edtRadio = new QLineEdit(this);
  edtRadio->setMaxLength(3);
  grid->addWidget(edtRadio, 1, 2);
  btnAdd = new QPushButton("增加", this);
  btnMody = new QPushButton("修改", this);
  btnDel = new QPushButton("删除", this);
  grid->addWidget(btnAdd, 2, 1);
  grid->addWidget(btnMody, 2, 2);
  grid->addWidget(btnDel, 3, 1);
  grid->addWidget(new QLabel("倍率跳动点数:", this), 4, 1);
  edtRadioPoint = new QLineEdit(this);
  edtRadioPoint->setMaxLength(3);
  grid->addWidget(edtRadioPoint, 4, 2);
  btnOK = new QPushButton("确定", this);
  btnCacel = new QPushButton("取消", this);
  grid->addWidget(btnOK, 5, 1);
  grid->addWidget(btnCacel, 5, 2);
  edtRadio->installEventFilter(this);
  edtRadioPoint->installEventFilter(this);
  // Letters and digits use their key code as the character. Codes 96 to 105 become NumpadKeyText
  // of 0 to 9, so 101 gives NumpadKeyText(5), and Tag keeps the code. Tag is reset first, so it is
  // nonzero only when the last key was in that range.
  edtHotKey->onKeyUp = [this](const TKeyCaptureEdit::Key& k) {
    edtHotKey->Tag = 0;
    if ((k.vk >= '0' && k.vk <= '9') || (k.vk >= 'A' && k.vk <= 'Z')) {
      edtHotKey->setText(QString(QChar(k.vk)));
    } else if (k.vk >= 96 && k.vk <= 105) {
      edtHotKey->setText(q(NumpadKeyText(k.vk - 96)));
      edtHotKey->Tag = k.vk;
    }
  };
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnMody, &QPushButton::clicked, this, [this] { btnModyClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCacel, &QPushButton::clicked, this, &QDialog::reject);
  // Copies a filled row into the edits as a starting point for a change; the heading and blank
  // rows are ignored.
  connect(advHot, &platform::ui::StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (row < 1 || advHot->cell(0, row).empty()) return;
    edtHotKey->setText(q(advHot->cell(0, row)));
    edtRadio->setText(q(advHot->cell(1, row)));
  });
}

// Starts from the heading and one data row, then adds rows as needed: of three entries the first
// uses row 1 and the other two are appended. With no entries the blank row 1 remains.
void TfrmRadio::SetRows(const std::vector<std::pair<std::string, std::string>>& rows,
                        const std::string& point) {
  advHot->setRowCount(2);
  advHot->clearCells();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    if (row >= advHot->rowCount()) advHot->insertRows(advHot->rowCount());
    advHot->setCell(0, row, rows[i].first);
    advHot->setCell(1, row, rows[i].second);
  }
  edtRadioPoint->setText(q(point));
}

// Skips rows without a key, so the blank row of an empty list is not returned as an entry.
std::vector<std::pair<std::string, std::string>> TfrmRadio::Rows() const {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int row = 1; row < advHot->rowCount(); ++row)
    if (!advHot->cell(0, row).empty()) rows.emplace_back(advHot->cell(0, row), advHot->cell(1, row));
  return rows;
}

std::string TfrmRadio::PointText() const { return s(edtRadioPoint->text()); }

// Looks at the current text of the settings dialog's four key edits as well as its rules, so a key
// entered there counts as soon as it is in the edit.
bool TfrmRadio::IsQuickEntryKey(const std::string& key) const {
  for (TKeyCaptureEdit* edit :
       {config_.edtQuickBBuy, config_.edtQuickBSell, config_.edtQuickSBuy, config_.edtQuickSSell})
    if (s(edit->text()) == key) return true;
  return config_.QuickRuleKeyExists(platform::trimBlanks(s(edtHotKey->text())), 0);
}

void TfrmRadio::Error(const char* text) {
  platform::ui::messageBox(this, text, "错误提示", platform::ui::MsgIcon::None, platform::ui::MsgButtons::Ok);
}

// Writes the trimmed texts to key and value even when it returns false. An empty key or value is
// refused without a message, the other failures with one.
bool TfrmRadio::CheckEntry(std::string& key, std::string& value) {
  key = platform::trimBlanks(s(edtHotKey->text()));
  value = platform::trimBlanks(s(edtRadio->text()));
  if (key.empty() || value.empty()) return false;
  if (!IsRadioKeyText(key)) {
    Error("快捷键只能是长度为1的字母或数字,请修改!");
    return false;
  }
  if (!IsRadioNumber(value)) {
    Error("倍率只能是大于0且小于10的小数或整数,请修改!");
    return false;
  }
  return true;
}

// Returns -1 when no data row has the key. A hit is at least 1 because the search skips the
// heading, so callers can test for "> 0".
int TfrmRadio::RowOfKey(const std::string& key) const {
  for (int row = 1; row < advHot->rowCount(); ++row)
    if (advHot->cell(0, row) == key) return row;
  return -1;
}

void TfrmRadio::btnAddClick() {
  std::string key, value;
  if (!CheckEntry(key, value)) return;
  if (IsQuickEntryKey(key)) {
    Error("快捷键设置与一键下单快捷键冲突!");
    return;
  }
  // A key already in the list is ignored without a message; its multiplier is changed through
  // modify.
  if (RowOfKey(key) > 0) return;
  // The last row is reused if it is blank, which is the case for an empty list. Otherwise a new
  // row is appended and filled.
  int row = advHot->rowCount() - 1;
  if (!advHot->cell(0, row).empty()) {
    advHot->insertRows(advHot->rowCount());
    row = advHot->rowCount() - 1;
  }
  advHot->setCell(0, row, key);
  advHot->setCell(1, row, value);
}

void TfrmRadio::btnModyClick() {
  std::string key, value;
  if (!CheckEntry(key, value)) return;
  const int selected = advHot->row();
  if (selected < 1 || advHot->cell(0, selected).empty()) return;
  if (IsQuickEntryKey(key)) {
    Error("快捷键设置与一键下单快捷键冲突!");
    return;
  }
  // Finding the key in the selected row itself is fine, since that is how the multiplier alone is
  // changed. A hit in another row would make a duplicate, so nothing is written.
  const int other = RowOfKey(key);
  if (other > 0 && other != selected) return;
  advHot->setCell(0, selected, s(edtHotKey->text()));
  advHot->setCell(1, selected, s(edtRadio->text()));
}

void TfrmRadio::btnDelClick() {
  const int row = advHot->row();
  if (row < 1 || advHot->cell(0, row).empty()) return;
  // A row count of 2 means one data row besides the heading. It is emptied instead of removed, so
  // that btnAddClick finds a blank row to reuse.
  if (advHot->rowCount() == 2) {
    advHot->setCell(0, 1, "");
    advHot->setCell(1, 1, "");
  } else {
    advHot->removeRows(row);
  }
}

// Checks only the step, because keys and multipliers are checked as they are added or modified.
void TfrmRadio::btnOKClick() {
  if (!IsRadioNumber(s(edtRadioPoint->text()))) {
    Error("倍率跳动点数只能是大于0且小于10的小数或整数,请修改!");
    return;
  }
  accept();
}

// Sees the key presses of the two multiplier edits. Keys without a single character of text, such
// as the arrows, go on to the edit untouched.
bool TfrmRadio::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit != nullptr && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() != 1) return false;
    // Maps Backspace, both Enter keys and non-ASCII characters to fixed codes, so
    // MultiplierKeyPress gets one plain char to decide on.
    const char c = key->key() == Qt::Key_Backspace                                 ? '\b'
                   : (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? '\r'
                   : text.at(0).unicode() < 128 ? static_cast<char>(text.at(0).unicode())
                                                : '\0';
    switch (MultiplierKeyPress(s(edit->text()), c, edit->hasSelectedText())) {
      case TMultiplierKey::Pass:
        return false;
      case TMultiplierKey::Refuse:
        return true;
      case TMultiplierKey::InsertPoint:
        // Adds the point together with the typed key: "1" and the key 5 become "1.5". Returning
        // true swallows the key press, or the 5 would be entered twice.
        edit->setText(edit->text() + "." + QChar(c));
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace fxdesk
