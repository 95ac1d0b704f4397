// The trader goes back and forth, many times over, between the entry's
// pages (普通委托 and, in fxdesk, the two plug-ins 通用委托 and 代理委托), the
// trade pages (F3 to F10) and the two entry layouts (委托参数 > 下单顺序),
// and gives the window another size in between, in both editions against
// fxsim (the demo market). Every choice goes through the menus and keys as
// the trader makes it; on an X screen with a window manager the window's
// frame is dragged with the mouse. Each step must leave the window showing
// what was chosen; a step that crashes the program ends the test with it.
//
// The steps are drawn from a seeded generator: FXDESK_PAGE_SWITCH_SEED and
// FXDESK_PAGE_SWITCH_STEPS choose another run (a failure names its seed and
// the steps that led to it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/vipwindow/EditionHands.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/tables/uQueryFrequency.h"
#include "platform/ui/StringGrid.h"
#include "plugins/abi/PluginAbi.h"

namespace viptest {
namespace {

// fxdesk with both plug-ins in its program folder, as run.sh fills it.
struct DeskSwitch : editions::Desk {
  struct TPluginItem {
    const char* item;
    const char* file;
  };
  static std::vector<TPluginItem> PluginItems() {
    return {{"mniNCommEntrust", PLUGIN_FILE_ORDERPLUG}, {"mniNBasketPlug", PLUGIN_FILE_BASKETPLUG}};
  }
  static void InstallPlugins(const std::filesystem::path& folder) {
    std::filesystem::copy_file(ORDERPLUG_PATH, folder / PLUGIN_FILE_ORDERPLUG);
    std::filesystem::copy_file(BASKETPLUG_PATH, folder / PLUGIN_FILE_BASKETPLUG);
  }
  static bool PluginLoaded(Form& form, const char* file) { return form.PluginHost().IsPluginLoaded(file); }
  static bool AnyPluginLoaded(Form& form) { return form.PluginHost().PluginWindow() != nullptr; }
  static QWidget* PluginWindow(Form& form) { return form.PluginHost().PluginWindow(); }
};

// The VIP edition has no plug-in items.
struct VipSwitch : editions::Vip {
  struct TPluginItem {
    const char* item;
    const char* file;
  };
  static std::vector<TPluginItem> PluginItems() { return {}; }
  static void InstallPlugins(const std::filesystem::path&) {}
  static bool PluginLoaded(Form&, const char*) { return false; }
  static bool AnyPluginLoaded(Form&) { return false; }
  static QWidget* PluginWindow(Form&) { return nullptr; }
};

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::atoi(text);
}

// A window manager owns the screen: the window has a frame the trader drags.
bool FrameCanBeDragged() {
  return QGuiApplication::platformName() == QLatin1String("xcb") &&
         !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty() && [] {
           QProcess wm;
           wm.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
           return wm.waitForFinished(5000) && wm.readAllStandardOutput().contains("window id");
         }();
}

template <class TEdition>
class PageSwitchE2E : public editions::EditionE2E<TEdition> {
 protected:
  using Form = typename TEdition::Form;

  // A trader who presses the page keys faster than the window queries is
  // told to slow down; the notice is closed and the page shows all the same.
  void SetUp() override {
    editions::EditionE2E<TEdition>::SetUp();
    fxtest::failOnUnscriptedBoxes(this->boxes_, {kSmallScreenNotice, std::string(fxdesk::kQueryTooFastText)});
  }
  void CheckBoxes() override {
    for (const auto& box : this->boxes_.unscripted())
      if (box.text != kSmallScreenNotice && box.text != fxdesk::kQueryTooFastText)
        ADD_FAILURE() << "a box nobody expected: " << box.text;
  }

  Form& form() { return *this->form_; }

  // An item of the menu bar's menu `menuName` chosen with the mouse: the
  // menu opened by a click on its title, then the item clicked.
  void ChooseFromMenu(const char* menuName, const char* itemName) {
    fxdesk::TMainMenu& menus = form().Shell().MainMenu();
    QMenu* menu = menus.Menu(menuName);
    QAction* item = menus.Item(itemName);
    ASSERT_NE(menu, nullptr) << menuName;
    ASSERT_NE(item, nullptr) << itemName;
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << itemName;
    QMenuBar* bar = menus.Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(fxtest::waitUntil([&] { return menu->isVisible(); }, 5000)) << menuName;
    ASSERT_TRUE(fxtest::ClickMenuItem(*menu, item)) << itemName;
    fxtest::waitUntil([&] { return !menu->isVisible(); }, 5000);
  }

  // The window given the size `target` as the trader gives it: on a screen
  // with a window manager its frame is dragged (Alt and the right button
  // held inside the window near its lower right corner, the pointer moved
  // in steps, as the window manager resizes it), else the size is asked.
  void GiveSize(QSize target) {
    const QRect area = form().screen()->availableGeometry();
    target = target.boundedTo(area.size() - (form().frameGeometry().size() - form().size()));
    if (!dragFrame_) {
      form().resize(target);
    } else {
      QPoint from = form().mapToGlobal(QPoint(form().width() * 3 / 4, form().height() * 3 / 4));
      from.setX(std::min(from.x(), area.right() - 2));
      from.setY(std::min(from.y(), area.bottom() - 2));
      const QPoint to(from.x() + target.width() - form().width(),
                      from.y() + target.height() - form().height());
      // The X server takes the steps in their order: none waits for the
      // pointer (a move to where it is already would wait for ever).
      QStringList args{
          "mousemove", QString::number(from.x()), QString::number(from.y()), "keydown", "alt", "mousedown",
          "3"};
      constexpr int kMoves = 12;
      for (int i = 1; i <= kMoves; ++i)
        args << "mousemove" << QString::number(from.x() + (to.x() - from.x()) * i / kMoves)
             << QString::number(from.y() + (to.y() - from.y()) * i / kMoves);
      args << "mouseup"
           << "3"
           << "keyup"
           << "alt";
      QProcess hands;
      hands.start(QStringLiteral("xdotool"), args);
      ASSERT_TRUE(fxtest::waitUntil([&] { return hands.state() == QProcess::NotRunning; }, 15000));
      ASSERT_EQ(hands.exitCode(), 0) << hands.readAllStandardError().toStdString();
    }
    // The window may keep a larger least size than asked for.
    fxtest::waitUntil([&] { return form().size() == target; }, 1500);
  }

  // 委托参数 > 下单顺序: the horizontal or the vertical entry chosen.
  void ChooseLayout(bool horizontal) {
    fxtest::SetEntrySettings<typename TEdition::EntryConfig>(
        this->modals_, form().Shell().MainMenu().Item("NEntrustConfig"), [horizontal](auto& d) {
          fxtest::ClickPage(d.pgc1, "下单顺序");
          fxtest::ClickBox(horizontal ? d.rbHorizontal : d.rbVertical);
        });
    fxtest::ActivateWindow(form());
  }

  // A page key pressed where the keys go.
  void PressKey(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &form(), key);
  }

  // The trade page a key shows, by the key its tab names; -1 when no tab
  // that shows has it.
  int PageOfKey(const QString& key) {
    QTabWidget* pages = TEdition::TradePages(form());
    for (int i = 0; i < pages->count(); ++i) {
      const QString text = pages->tabText(i);
      const QString rest = text.mid(key.size());
      // "F1" does not name the tab of "F10".
      if (pages->isTabVisible(i) && text.startsWith(key) && (rest.isEmpty() || !rest.at(0).isDigit()))
        return i;
    }
    return -1;
  }

  bool dragFrame_ = FrameCanBeDragged();
};

using Editions = ::testing::Types<DeskSwitch, VipSwitch>;
TYPED_TEST_SUITE(PageSwitchE2E, Editions);

TYPED_TEST(PageSwitchE2E, PagesLayoutsAndSizesChosenInTurnLeaveTheWindowShowingWhatWasChosen) {
  {
    // The demo account may open 通用委托 as well.
    std::lock_guard lock(this->sim_->StateMutex());
    std::string& rights = this->sim_->GetScenario().FindAccount(TypeParam::kAccount)->clientRights;
    if (rights.find('5') == std::string::npos) rights += "5";
  }
  TypeParam::InstallPlugins(this->dir_);
  this->LogInActive();
  auto& form = this->form();

  const unsigned seed = static_cast<unsigned>(EnvNumber("FXDESK_PAGE_SWITCH_SEED", 20261216));
  const int steps = EnvNumber("FXDESK_PAGE_SWITCH_STEPS", 40);
  std::mt19937 random(seed);
  std::ostringstream done;
  done << "seed " << seed << (this->dragFrame_ ? ", frame dragged" : ", size asked") << ":";
  // The sizes a trader drags the window to on a laptop screen, the one the
  // window was left at before a crash among them.
  const QSize sizes[] = {{1141, 635}, {1242, 640}, {1000, 600}, {1180, 690}, {900, 560}, {1280, 720}};
  const Qt::Key keys[] = {Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7,
                          Qt::Key_F8, Qt::Key_F9, Qt::Key_F10};
  const auto plugins = TypeParam::PluginItems();
  enum Kind { kSize, kNormal, kPlugin, kKey, kLayout, kKinds };

  // The trader's window as left before: horizontal entry, 1141 x 635.
  this->ChooseLayout(true);
  this->GiveSize({1141, 635});
  bool horizontal = true;
  for (int step = 0; step < steps && !this->HasFatalFailure(); ++step) {
    const int kind = static_cast<int>(random() % kKinds);
    switch (kind) {
      case kSize: {
        const QSize size = sizes[random() % std::size(sizes)];
        done << " size " << size.width() << "x" << size.height();
        this->GiveSize(size);
        done << " (" << form.width() << "x" << form.height() << ");";
        SCOPED_TRACE(done.str());
        if (QWidget* plugin = TypeParam::PluginWindow(form)) {
          // The plug-in's window follows the panel it fills.
          EXPECT_TRUE(fxtest::waitUntil(
              [&] { return plugin->parentWidget() && plugin->size() == plugin->parentWidget()->size(); },
              3000));
        }
        break;
      }
      case kNormal: {
        done << " 普通委托;";
        SCOPED_TRACE(done.str());
        this->ChooseFromMenu("N1", "NNormalEntrust");
        EXPECT_FALSE(TypeParam::AnyPluginLoaded(form));
        EXPECT_EQ(TypeParam::TradePages(form)->currentIndex(), this->PageOfKey("F3"));
        EXPECT_EQ(TypeParam::HorizontalEntry(form), horizontal);
        break;
      }
      case kPlugin: {
        if (plugins.empty()) {
          --step;  // the VIP edition has none: another step instead
          continue;
        }
        const auto& plugin = plugins[random() % plugins.size()];
        done << " " << plugin.item << ";";
        SCOPED_TRACE(done.str());
        this->ChooseFromMenu("N1", plugin.item);
        EXPECT_TRUE(TypeParam::PluginLoaded(form, plugin.file));
        QWidget* window = TypeParam::PluginWindow(form);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(fxtest::waitUntil([&] { return window->isVisible(); }, 3000));
        EXPECT_TRUE(form.Shell().MainMenu().Item(plugin.item)->isChecked());
        break;
      }
      case kKey: {
        const Qt::Key key = keys[random() % std::size(keys)];
        const QString name = QKeySequence(key).toString();
        done << " " << name.toStdString() << ";";
        SCOPED_TRACE(done.str());
        this->PressKey(key);
        // Over a plug-in the keys are the plug-in's to use.
        if (!TypeParam::AnyPluginLoaded(form) && this->PageOfKey(name) >= 0) {
          EXPECT_EQ(TypeParam::TradePages(form)->currentIndex(), this->PageOfKey(name));
        }
        break;
      }
      case kLayout: {
        horizontal = random() % 2 == 0;
        done << (horizontal ? " 横向排列;" : " 纵向排列;");
        SCOPED_TRACE(done.str());
        this->ChooseLayout(horizontal);
        // The order plug-in keeps the vertical entry while it shows.
        if (!TypeParam::AnyPluginLoaded(form)) {
          EXPECT_EQ(TypeParam::HorizontalEntry(form), horizontal);
        }
        break;
      }
      default:
        break;
    }
  }
  // The run as it went, for a failure that comes later (at the close) or
  // for another seed's run.
  std::cout << done.str() << std::endl;
  SCOPED_TRACE(done.str());
  // The program ends through its menu, a plug-in perhaps still showing.
  ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
  this->form_.reset();
}

// The trader opens the trade pages (their keys) and the price pages (a
// click on their tabs) one after the other as soon as the window shows,
// while the post-login steps still run: each page he opens shows its grids
// with their columns as laid out, and the rows they hold, as a page shown
// from the start does (a grid builds what shows its cells when it first
// shows).
TYPED_TEST(PageSwitchE2E, PagesOpenedAsSoonAsTheWindowShowsShowTheirGrids) {
  this->Start();
  auto& form = this->form();
  ASSERT_TRUE(form.LoggedIn());
  // Waits for the window, closing the step windows a trader closes.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        TypeParam::CloseStepWindows(form);
        return form.isVisible();
      },
      30000));
  fxtest::ActivateWindow(form);

  // Every grid that shows on `page` shows its columns and rows.
  const auto gridsShow = [](QWidget* page, std::string& why) {
    // A price page is its grid.
    auto grids = page->findChildren<platform::ui::StringGrid*>();
    if (auto* own = qobject_cast<platform::ui::StringGrid*>(page)) grids.prepend(own);
    int shown = 0;
    for (platform::ui::StringGrid* grid : grids) {
      if (grid != page && !grid->isVisibleTo(page)) continue;
      ++shown;
      QTableView* view = grid->viewIfMade();
      const std::string name = grid->objectName().toStdString();
      if (view == nullptr || !view->isVisible() || view->viewport()->height() <= 0) {
        why = name + ": no view shows its cells";
        return false;
      }
      for (int col = 0; col < grid->colCount(); ++col) {
        const bool columnShown = grid->isColumnShown(col);
        if (view->horizontalHeader()->isSectionHidden(col) == columnShown ||
            (columnShown && view->horizontalHeader()->sectionSize(col) != grid->colWidth(col))) {
          why = name + ": column " + grid->columnName(col) + " not as laid out";
          return false;
        }
      }
      if (view->model()->rowCount() != grid->rowCount() - grid->fixedRows()) {
        why = name + ": " + std::to_string(view->model()->rowCount()) + " rows shown of " +
              std::to_string(grid->rowCount() - grid->fixedRows());
        return false;
      }
    }
    if (shown == 0) why = "no grid shows";
    return shown > 0;
  };

  QTabWidget* trade = TypeParam::TradePages(form);
  for (const Qt::Key key :
       {Qt::Key_F4, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F3}) {
    const QString name = QKeySequence(key).toString();
    const int page = this->PageOfKey(name);
    if (page < 0) continue;
    SCOPED_TRACE(name.toStdString());
    this->PressKey(key);
    ASSERT_TRUE(fxtest::waitUntil([&] { return trade->currentIndex() == page; }, 5000));
    std::string why;
    EXPECT_TRUE(fxtest::waitUntil([&] { return gridsShow(trade->currentWidget(), why); }, 5000)) << why;
  }
  QTabWidget* prices = TypeParam::PricePages(form);
  QTabBar* tabs = prices->tabBar();
  for (int page = prices->count() - 1; page >= 0; --page) {
    if (!prices->isTabVisible(page)) continue;
    SCOPED_TRACE(prices->tabText(page).toStdString());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    ASSERT_TRUE(fxtest::waitUntil([&] { return prices->currentIndex() == page; }, 5000));
    std::string why;
    EXPECT_TRUE(fxtest::waitUntil([&] { return gridsShow(prices->currentWidget(), why); }, 5000)) << why;
  }

  // Once the steps are done, the pages still show what they hold: the
  // positions on their page, the first price page's rows.
  ASSERT_TRUE(this->RunSteps());
  for (const Qt::Key key : {Qt::Key_F6, Qt::Key_F3}) {
    const int page = this->PageOfKey(QKeySequence(key).toString());
    if (page < 0) continue;
    this->PressKey(key);
    ASSERT_TRUE(fxtest::waitUntil([&] { return trade->currentIndex() == page; }, 5000));
    std::string why;
    EXPECT_TRUE(fxtest::waitUntil([&] { return gridsShow(trade->currentWidget(), why); }, 5000)) << why;
  }
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  ASSERT_TRUE(fxtest::waitUntil([&] { return prices->currentIndex() == 0; }, 5000));
  std::string why;
  EXPECT_TRUE(fxtest::waitUntil([&] { return gridsShow(prices->currentWidget(), why); }, 5000)) << why;
  ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
  this->form_.reset();
}

}  // namespace
}  // namespace viptest
