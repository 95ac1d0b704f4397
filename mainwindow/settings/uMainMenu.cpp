/*
 * Builds the menu bar from a table of names and captions and runs its items through a map of
 * functions. MainMenuLayout makes the table, with an edition's items put between the fixed runs;
 * the constructor turns it into Qt menus and, in step with them, into the key objects that
 * loading, saving and clearing short-cuts reach by menu and item number. A click looks its
 * function up in the map at that moment, so the map can be filled or changed after the menu is
 * built.
 */
#include "mainwindow/settings/uMainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <initializer_list>

#include "platform/ui/ShortCutKeys.h"

namespace fxdesk {

namespace {

// The items of one menu: the runs joined in order.
std::vector<TMainMenuItem> Items(std::initializer_list<std::vector<TMainMenuItem>> runs) {
  std::vector<TMainMenuItem> items;
  for (const auto& run : runs) items.insert(items.end(), run.begin(), run.end());
  return items;
}

}  // namespace

// The separators around an edition's items belong to the fixed runs, so an empty list leaves no
// gap and no double line. The table keeps the bare text pointers: an edition's names and captions
// have to live as long as the layout, as string literals do.
std::vector<TMainMenuGroup> MainMenuLayout(const TMainMenuEdition& edition) {
  return {
      {"N1", "委托下单",
       Items({{{"NNormalEntrust", "普通委托"}, {"mniMiniEntrust", "迷你委托"}},
              edition.EntrustItems,
              {{"", "-"}, {"mniNExit", "退出系统"}}})},
      {"N2",
       "其他查询",
       {{"NShowCodeBailInfo", "合约保证金信息"},
        {"mniNEntrustLog", "委托日志"},
        {"NShowSysMsg", "系统消息"},
        {"mniNQueryHisData", "历史查询"}}},
      {"N3", "系统配置",
       Items({{{"NLockScreen", "锁屏"},
               {"NChangePass", "修改密码"},
               {"", "-"},
               {"NSelfPriceSelect", "自选普通行情"}},
              edition.PriceItems,
              {{"NQuickCode", "快捷合约"},
               {"NQuickModel", "快捷品种"},
               {"", "-"},
               {"mniNMenuHotKey", "菜单快捷键设置"},
               {"NEntrustConfig", "委托参数"}},
              edition.ConfigItems,
              {{"NPriceLink", "行情关联下单"}}})},
      {"N4",
       "显示",
       {{"NShowPrice", "显示行情", true},
        {"NShowInfoHint", "显示信息提示栏", true},
        {"NShowStatus", "显示状态栏", true}}},
      {"N5",
       "特色服务",
       {{"mniNSetIdentityInfo", "设置预留验证信息"},
        {"mniNPreService", "预约服务"},
        {"mniNPersonLink", "个性化链接"}}},
      {"N6", "帮助", {{"NUpdate", "在线升级"}, {"NHelp", "使用说明"}, {"", "-"}, {"mniNAbout", "关于"}}},
  };
}

const std::vector<TMainMenuGroup>& MainMenuLayout() {
  // Built at the first call and kept to the end of the program, so a menu may hold a reference to
  // it.
  static const std::vector<TMainMenuGroup> layout = MainMenuLayout({
      .EntrustItems = {{"mniNBasketPlug", "代理委托", true}, {"mniNCommEntrust", "通用委托", true}},
      .PriceItems = {{"mniNSelfArbiPriceSelect", "自选组合行情"}},
      .ConfigItems = {},
  });
  return layout;
}

// One QAction as the hot-key operations see it.
class TMainMenu::TItemKeys : public MenuItemKeys {
 public:
  explicit TItemKeys(QAction* action) : action_(action) {}
  std::string Caption() const override {
    return action_->isSeparator() ? std::string("-") : action_->text().toStdString();
  }
  TShortCut ShortCut() const override { return platform::ui::fromKeySequence(action_->shortcut()); }
  void SetShortCut(TShortCut shortCut) override {
    action_->setShortcut(platform::ui::toKeySequence(shortCut));
  }

 private:
  QAction* action_;
};

TMainMenu::TMainMenu(QMenuBar* bar, const std::vector<TMainMenuGroup>& layout)
    : QObject(bar), bar_(bar), layout_(layout) {
  bar_->setObjectName(QStringLiteral("mmMain"));
  for (const TMainMenuGroup& group : layout_) {
    QMenu* menu = bar_->addMenu(QString::fromUtf8(group.Caption));
    menu->setObjectName(QString::fromLatin1(group.Name));
    menu->menuAction()->setObjectName(QString::fromLatin1(group.Name));
    menus_.push_back(menu);
    keys_.emplace_back();
    for (const TMainMenuItem& item : group.Items) {
      QAction* action = nullptr;
      if (*item.Name == '\0') {
        action = menu->addSeparator();
      } else {
        action = menu->addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(QString::fromLatin1(item.Name));
        action->setCheckable(item.Checkable);
        // The lambda takes its own copy of the name and searches the map at each click. Qt has
        // already flipped a checkable item's mark when triggered arrives, so the function reads
        // the new state.
        const std::string name = item.Name;
        connect(action, &QAction::triggered, this, [this, name] {
          auto it = actions_.find(name);
          if (it != actions_.end() && it->second) it->second();
        });
      }
      // Separators get a key object too, which keeps the numbers equal to the places in the
      // layout: in fxdesk's N1 the separator is item 4 and 退出系统 is item 5.
      keys_.back().push_back(std::make_unique<TItemKeys>(action));
    }
  }
}

// Defined here because destroying keys_ needs the complete TItemKeys, which the header only
// declares.
TMainMenu::~TMainMenu() = default;

// Menus and items share one search from left to right, each menu before its own items; the first
// match wins.
QAction* TMainMenu::Item(std::string_view name) const {
  const QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (QMenu* menu : menus_) {
    if (menu->objectName() == n) return menu->menuAction();
    for (QAction* a : menu->actions())
      if (a->objectName() == n) return a;
  }
  return nullptr;
}

QMenu* TMainMenu::Menu(std::string_view name) const {
  const QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (QMenu* menu : menus_)
    if (menu->objectName() == n) return menu;
  return nullptr;
}

std::vector<std::string> TMainMenu::UnconnectedItems() const {
  std::vector<std::string> names;
  for (const TMainMenuGroup& group : layout_)
    for (const TMainMenuItem& item : group.Items) {
      // An entry that holds an empty function counts as unconnected, just as for a click; merely
      // reading Actions()[name] creates such an entry.
      if (*item.Name == '\0') continue;
      auto it = actions_.find(item.Name);
      if (it == actions_.end() || !it->second) names.emplace_back(item.Name);
    }
  return names;
}

// An unknown name does nothing. A checkable item changes its mark here as well, not only under the
// mouse.
void TMainMenu::Click(std::string_view name) {
  if (QAction* a = Item(name)) a->trigger();
}

XmlFileResult TMainMenu::LoadShortCuts(const std::filesystem::path& userDir) {
  return TToolKit::LoadMenuShortCuts(*this, userDir / std::string(kMenuHotKeyFileName));
}

XmlFileResult TMainMenu::SaveShortCuts(const std::filesystem::path& userDir) {
  return TToolKit::SaveMenuShortCuts(*this, userDir / std::string(kMenuHotKeyFileName));
}

void TMainMenu::ClearShortCuts() { TToolKit::ClearMenuShortCuts(*this); }

int TMainMenu::MenuCount() const { return static_cast<int>(menus_.size()); }
int TMainMenu::ItemCount(int menu) const {
  return menu >= 0 && menu < MenuCount() ? static_cast<int>(keys_[static_cast<std::size_t>(menu)].size()) : 0;
}
// The numbers are not checked here: menu has to be below MenuCount() and index below
// ItemCount(menu), neither negative.
MenuItemKeys& TMainMenu::Item(int menu, int index) {
  return *keys_[static_cast<std::size_t>(menu)][static_cast<std::size_t>(index)];
}

}  // namespace fxdesk
