#pragma once
// The main menu mmMain: its items with their established names and captions,
// the user's short-cuts of menuhotkeycfg.xml, and a table of actions keyed by
// item name. The main window's shell fills the actions it owns; the items
// that open windows of other components get theirs from the main window.
// An item without an action does nothing.

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/toolkit/uSDKMenuShortCuts.h"

class QAction;
class QMenu;
class QMenuBar;

namespace fxdesk {

// One item of mmMain: its name and caption; an empty name is a separator.
struct TMainMenuItem {
  const char* Name;
  const char* Caption;
  bool Checkable = false;
};
struct TMainMenuGroup {
  const char* Name;
  const char* Caption;
  std::vector<TMainMenuItem> Items;
};
// What an edition puts into the menus both editions share: the items of
// 委托下单 after 迷你委托, and those of 系统配置 after 自选普通行情 and after
// 委托参数.
struct TMainMenuEdition {
  std::vector<TMainMenuItem> EntrustItems;
  std::vector<TMainMenuItem> PriceItems;
  std::vector<TMainMenuItem> ConfigItems;
};
// An edition's menu, left to right.
std::vector<TMainMenuGroup> MainMenuLayout(const TMainMenuEdition& edition);
// fxdesk's menu as the form defines it.
const std::vector<TMainMenuGroup>& MainMenuLayout();

class TMainMenu : public QObject, public MenuBarKeys {
  Q_OBJECT

 public:
  // Builds the menus of layout (fxdesk's unless given) into bar (the main
  // window's menu bar). The layout outlives the menu.
  explicit TMainMenu(QMenuBar* bar, const std::vector<TMainMenuGroup>& layout = MainMenuLayout());
  ~TMainMenu() override;

  QMenuBar* Bar() const { return bar_; }
  // The item of that name (menus included); null when there is none.
  QAction* Item(std::string_view name) const;
  QMenu* Menu(std::string_view name) const;
  // What an item does when triggered, keyed by its name.
  std::map<std::string, std::function<void()>>& Actions() { return actions_; }
  // Names of items that have no action yet.
  std::vector<std::string> UnconnectedItems() const;
  // Triggers an item as a click would.
  void Click(std::string_view name);

  // menuhotkeycfg.xml of the account folder onto the menu, from the menu,
  // and every key off the menu (while the main window is hidden).
  XmlFileResult LoadShortCuts(const std::filesystem::path& userDir);
  XmlFileResult SaveShortCuts(const std::filesystem::path& userDir);
  void ClearShortCuts();

  // ---- MenuBarKeys
  int MenuCount() const override;
  int ItemCount(int menu) const override;
  MenuItemKeys& Item(int menu, int index) override;

 private:
  class TItemKeys;
  QMenuBar* bar_;
  const std::vector<TMainMenuGroup>& layout_;
  std::vector<QMenu*> menus_;
  std::vector<std::vector<std::unique_ptr<TItemKeys>>> keys_;
  std::map<std::string, std::function<void()>> actions_;
};

}  // namespace fxdesk
