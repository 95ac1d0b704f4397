#pragma once
// TfrmSetMenuHotKey: the user's own short-cuts for the commands of the main
// menu. Lists the top-level menus, the visible commands of the chosen one
// with their keys, captures a key combination (letters and digits with
// Shift, Ctrl and/or Alt) and assigns it at once unless a menu command, a
// quick-entry key or the cancel-all key uses it already. "退出" keeps the
// assignments (mrOk); closing the window any other way puts the keys back as
// they were when the dialog opened, and the caller saves nothing then.

#include <QDialog>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

// The text of a captured key: the modifiers ("Shift", "Ctrl", "Alt" in that
// order, joined by "+"), "+" and the key, for a digit or a letter; the key
// alone without modifiers; empty for any other key.
std::string CapturedKeyText(int qtKey, bool shift, bool ctrl, bool alt, bool keypad);

class TfrmSetMenuHotKey : public QDialog {
  Q_OBJECT

 public:
  TfrmSetMenuHotKey(QMenuBar* mainMenu, std::filesystem::path configDir, std::string withdrawAllKey,
                    QWidget* parent = nullptr);

  void ListMainItems();
  void FillItemGrid(const std::vector<std::string>& lines);
  void LoadQuickEntryKeys();
  bool IsKeyTaken(const std::string& text) const;
  void lstMenuListClick();
  void AdvGridShortCutClickCell(int row, int col);
  void btnModifyClick();

  QListWidget* lstMenuList = nullptr;
  platform::ui::StringGrid* AdvGridShortCut = nullptr;
  QLineEdit* edtMenuName = nullptr;
  QLineEdit* edtShortCut = nullptr;
  QPushButton* btnModify = nullptr;
  QPushButton* btnExit = nullptr;

  // Closed without "退出" (Escape, the close button): the keys go back.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenu* SelectedMenu() const;
  QMenuBar* FMainMenu;
  std::filesystem::path FConfigDir;
  std::string FWithdrawAllKey;
  QStringList FReservedKeys;
  std::string pendingText_;
  std::vector<std::pair<QAction*, QKeySequence>> original_;
};

}  // namespace fxdesk
