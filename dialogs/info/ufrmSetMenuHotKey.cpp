#include "dialogs/info/ufrmSetMenuHotKey.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "dialogs/ModalResults.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ShortCutKeys.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {
constexpr char kCaption[] = "操作提示";
// Shifted digits of the usual layouts: the key press reports the symbol.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

std::string KeyTextOf(QAction* action) { return platform::ui::textOfKeySequence(action->shortcut()); }
}  // namespace

std::string CapturedKeyText(int qtKey, bool shift, bool ctrl, bool alt, bool keypad) {
  if (keypad) return {};
  char key = 0;
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) key = static_cast<char>(qtKey);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) key = static_cast<char>(qtKey);
  if (key == 0 && qtKey > 0 && qtKey < 128)
    for (int d = 0; d < 10; ++d)
      if (kShiftedDigits[d] == static_cast<char>(qtKey)) key = static_cast<char>('0' + d);
  if (key == 0) return {};
  std::string mods;
  for (auto [on, name] : {std::pair{shift, "Shift"}, std::pair{ctrl, "Ctrl"}, std::pair{alt, "Alt"}}) {
    if (!on) continue;
    if (!mods.empty()) mods += "+";
    mods += name;
  }
  return mods.empty() ? std::string(1, key) : mods + "+" + key;
}

TfrmSetMenuHotKey::TfrmSetMenuHotKey(QMenuBar* mainMenu, std::filesystem::path configDir,
                                     std::string withdrawAllKey, QWidget* parent)
    : QDialog(parent),
      FMainMenu(mainMenu),
      FConfigDir(std::move(configDir)),
      FWithdrawAllKey(std::move(withdrawAllKey)) {
  setObjectName(QStringLiteral("frmSetMenuHotKey"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QStringLiteral("菜单快捷键设置"));
  setFixedSize(623, 349);
  auto* grpMainItem = new QGroupBox(QStringLiteral("菜单主项"), this);
  grpMainItem->setGeometry(8, 8, 140, 333);
  lstMenuList = new QListWidget(grpMainItem);
  lstMenuList->setObjectName(QStringLiteral("lstMenuList"));
  lstMenuList->setGeometry(8, 20, 124, 305);
  auto* grpChilditem = new QGroupBox(QStringLiteral("菜单子项"), this);
  grpChilditem->setGeometry(156, 8, 300, 333);
  AdvGridShortCut = new platform::ui::StringGrid(grpChilditem, 1);
  AdvGridShortCut->setObjectName(QStringLiteral("AdvGridShortCut"));
  AdvGridShortCut->setColumns(
      {{"MenuName", 0, "菜单名称", 120}, {"ShortCut", 1, "快捷键", 100}, {"Index", 2, "索引号", 64}});
  AdvGridShortCut->setColumnHidden(2, true);
  AdvGridShortCut->setRowCount(2);
  AdvGridShortCut->setGeometry(8, 20, 284, 305);
  auto* grp1 = new QGroupBox(QStringLiteral("快捷键设置"), this);
  grp1->setGeometry(464, 8, 151, 333);
  auto* lbl3 = new QLabel(QStringLiteral("菜单名称："), grp1);
  lbl3->setGeometry(8, 22, 70, 20);
  edtMenuName = new QLineEdit(grp1);
  edtMenuName->setObjectName(QStringLiteral("edtMenuName"));
  edtMenuName->setReadOnly(true);
  edtMenuName->setStyleSheet(QStringLiteral("background: #d4d0c8;"));
  edtMenuName->setGeometry(8, 44, 135, 22);
  auto* lbl1 = new QLabel(QStringLiteral("快捷键："), grp1);
  lbl1->setGeometry(8, 72, 70, 20);
  edtShortCut = new QLineEdit(grp1);
  edtShortCut->setObjectName(QStringLiteral("edtShortCut"));
  edtShortCut->setGeometry(8, 94, 135, 22);
  edtShortCut->installEventFilter(this);
  btnModify = new QPushButton(QStringLiteral("更新"), grp1);
  btnModify->setObjectName(QStringLiteral("btnModify"));
  btnModify->setGeometry(8, 124, 64, 24);
  btnExit = new QPushButton(QStringLiteral("退出"), grp1);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnExit->setGeometry(79, 124, 64, 24);
  auto* lbl2 = new QLabel(
      QStringLiteral(
          "注：1、点击菜单子项即可在右侧进行快捷键编辑。\n2、目前快捷键仅支持数字和字母加辅助功能键。\n"
          "3、辅助功能键支持Ctrl、Shift和Alt。\n4、只能使用组合键，请不要与一键下单快捷键冲突。另不支持小键盘"
          "。"),
      grp1);
  lbl2->setWordWrap(true);
  lbl2->setGeometry(8, 158, 135, 168);
  lbl2->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  connect(lstMenuList, &QListWidget::itemClicked, this, [this] { lstMenuListClick(); });
  connect(AdvGridShortCut, &platform::ui::StringGrid::cellClicked, this,
          &TfrmSetMenuHotKey::AdvGridShortCutClickCell);
  connect(btnModify, &QPushButton::clicked, this, &TfrmSetMenuHotKey::btnModifyClick);
  connect(btnExit, &QPushButton::clicked, this, [this] { done(mrOk); });

  if (FMainMenu != nullptr)
    for (QAction* top : FMainMenu->actions())
      if (QMenu* menu = top->menu())
        for (QAction* a : menu->actions()) original_.emplace_back(a, a->shortcut());
  ListMainItems();
  if (lstMenuList->count() > 0) {
    lstMenuList->setCurrentRow(0);
    lstMenuListClick();
  }
  LoadQuickEntryKeys();
}

void TfrmSetMenuHotKey::ListMainItems() {
  lstMenuList->clear();
  if (FMainMenu == nullptr) return;
  for (QAction* top : FMainMenu->actions())
    if (top->menu() != nullptr) lstMenuList->addItem(top->text());
}

QMenu* TfrmSetMenuHotKey::SelectedMenu() const {
  const int row = lstMenuList->currentRow();
  if (FMainMenu == nullptr || row < 0) return nullptr;
  int k = 0;
  for (QAction* top : FMainMenu->actions()) {
    if (top->menu() == nullptr) continue;
    if (k++ == row) return top->menu();
  }
  return nullptr;
}

void TfrmSetMenuHotKey::FillItemGrid(const std::vector<std::string>& lines) {
  AdvGridShortCut->setRowCount(static_cast<int>(std::max<std::size_t>(lines.size(), 1)) + 1);
  AdvGridShortCut->clearCells();
  for (std::size_t k = 0; k < lines.size(); ++k)
    for (int col = 0; col < 3; ++col)
      AdvGridShortCut->setCell(col, static_cast<int>(k) + 1, ::TToolKit::GetField(lines[k], col, ','));
}

void TfrmSetMenuHotKey::lstMenuListClick() {
  std::vector<std::string> lines;
  if (QMenu* menu = SelectedMenu()) {
    const auto items = menu->actions();
    for (int i = 0; i < items.size(); ++i) {
      QAction* a = items[i];
      if (a->isSeparator() || !a->isVisible()) continue;
      lines.push_back(a->text().toStdString() + "," + KeyTextOf(a) + "," + std::to_string(i) + ",");
    }
  }
  FillItemGrid(lines);
  AdvGridShortCut->setRow(1);
  edtMenuName->clear();
  edtShortCut->clear();
}

void TfrmSetMenuHotKey::AdvGridShortCutClickCell(int row, int /*col*/) {
  if (row < 1 || AdvGridShortCut->cell(2, row).empty()) return;
  edtMenuName->setText(QString::fromStdString(AdvGridShortCut->cell(0, row)));
  edtShortCut->setText(QString::fromStdString(AdvGridShortCut->cell(1, row)));
  edtShortCut->setFocus();
}

void TfrmSetMenuHotKey::LoadQuickEntryKeys() {
  FReservedKeys.clear();
  platform::IniFile ini(FConfigDir / "ZiZizuv.ini");
  for (const char* key : {"SB", "BB", "BS", "SS"}) {
    const std::string value = platform::trimBlanks(ini.readString("HotKey", key));
    if (!value.empty()) FReservedKeys << QString::fromStdString(value);
  }
}

bool TfrmSetMenuHotKey::IsKeyTaken(const std::string& text) const {
  if (text.empty()) return false;
  if (FMainMenu != nullptr)
    for (QAction* top : FMainMenu->actions())
      if (QMenu* menu = top->menu())
        for (QAction* a : menu->actions())
          if (!a->isSeparator() && KeyTextOf(a) == text) return true;
  if (FReservedKeys.contains(QString::fromStdString(text), Qt::CaseInsensitive)) return true;
  return !FWithdrawAllKey.empty() && FWithdrawAllKey == text;
}

void TfrmSetMenuHotKey::btnModifyClick() {
  using platform::ui::MsgIcon;
  if (edtMenuName->text().isEmpty()) {
    platform::ui::messageBox(this, "请首先选择菜单子项再进行编辑操作！", kCaption, MsgIcon::Information);
    return;
  }
  const std::string text = platform::trimBlanks(edtShortCut->text().toStdString());
  if (!text.empty() && text.find('+') == std::string::npos) {
    platform::ui::messageBox(this, "菜单快捷键只支持组合键，请重新设置！", kCaption, MsgIcon::Warning);
    return;
  }
  QMenu* menu = SelectedMenu();
  const int row = AdvGridShortCut->row();
  const auto index = platform::parseInt32(AdvGridShortCut->cell(2, row));
  if (menu == nullptr || row < 1 || !index || *index < 0 || *index >= menu->actions().size()) return;
  if (IsKeyTaken(text)) {
    platform::ui::messageBox(this, "快捷键[" + text + "]已经被占用，请使用其他快捷键！", kCaption,
                             MsgIcon::Warning);
    return;
  }
  const QKeySequence keys = platform::ui::keySequenceOfText(text);
  if (!text.empty() && keys.isEmpty()) return;  // a text no key stands for
  menu->actions()[*index]->setShortcut(keys);
  AdvGridShortCut->setCell(1, row, text);
}

bool TfrmSetMenuHotKey::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtShortCut && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers();
    pendingText_ = CapturedKeyText(key->key(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                   mods & Qt::AltModifier, mods & Qt::KeypadModifier);
    edtShortCut->clear();
    return true;
  }
  if (watched == edtShortCut && event->type() == QEvent::KeyRelease) {
    edtShortCut->setText(QString::fromStdString(pendingText_));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Closed without "退出": the keys go back to what they were.
void TfrmSetMenuHotKey::reject() {
  for (auto& [action, keys] : original_) action->setShortcut(keys);
  QDialog::reject();
}

}  // namespace fxdesk
