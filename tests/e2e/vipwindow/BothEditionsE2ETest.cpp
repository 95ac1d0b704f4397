// What both editions' main windows do alike, each driven against fxsim (the
// demo market) as its program drives it: fxdesk's logged in through its
// dialog as the trader types it, the VIP edition's with fxdesk's hand-over
// and its hidden log-in. Files are damaged or left behind before the start
// as a crash or a hostile edit would leave them; a box nobody expected
// fails the test.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "EditionHands.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/login/ufrmWaitting.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/EntrySettingsHands.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uFormPlacement.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTableColumns.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/uStatusLine.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/SettingsNotices.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "support/NoBoxByDefault.h"
#include "support/TraderHands.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/tables/uTradeTableColumns.h"

namespace viptest {
namespace {

// fxdesk's main window as these tests drive it.
struct Desk : editions::Desk {
  static constexpr char kStyleFolder[] = "style";
  static std::vector<platform::ui::ColumnSpec> DesignedColumns(const char* grid) {
    return fxdesk::TradeGridColumns(grid);
  }
  // The trader logs in through the dialog; the window shows at step 103,
  // before 105, 1510, 104, 255503 and 150302.
  static constexpr bool kLogInDialogSeen = true;
  static constexpr std::size_t kStepsAfterShowing = 5;
  static std::vector<std::int32_t> StepCodes() { return fxdesk::LoginStepCodes(); }
  // The log-out fxsim hears when the program closes: the token session closed.
  static bool IsLogOut(const fxsim::SimRequest& r) { return r.functionNo == fxdesk::FN_CLOSE_TOKEN_SESSION; }
  static constexpr std::int32_t kSendEntrust = fxdesk::FN_SEND_ENTRUST;
  static fxdesk::TEntryBoxControls& Controls(Form& form) { return *form.Entry(); }
};

// The VIP edition's, started with fxdesk's hand-over.
struct Vip : editions::Vip {
  static constexpr char kStyleFolder[] = "style/vip";
  static std::vector<platform::ui::ColumnSpec> DesignedColumns(const char* grid) {
    return vip::TradeGridColumns(grid);
  }
  // The log-in runs unseen; the window shows at step 103, before 1510 and 104.
  static constexpr bool kLogInDialogSeen = false;
  static constexpr std::size_t kStepsAfterShowing = 2;
  static std::vector<std::int32_t> StepCodes() { return vip::LoginStepCodes(); }
  static bool IsLogOut(const fxsim::SimRequest& r) {
    return r.functionNo == vip::FN_REPORT_CLIENT_INFO && r.ValueOr("remark") == "VIP Logout";
  }
  static constexpr std::int32_t kSendEntrust = vip::FN_SEND_ENTRUST;
  static fxdesk::TEntryBoxControls& Controls(Form& form) { return form.OrderEntry(); }
};

// Sees the main window close as the program entry does: the program ends
// with it.
class CloseWatch : public QObject {
 public:
  explicit CloseWatch(QWidget& window) : window_(window) { window_.installEventFilter(this); }
  ~CloseWatch() override { window_.removeEventFilter(this); }
  bool closed = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Close) closed = true;
    return false;
  }

 private:
  QWidget& window_;
};

template <class TEdition>
class BothEditionsE2E : public editions::EditionE2E<TEdition> {
 protected:
  using Form = typename TEdition::Form;

  std::filesystem::path AccountDir() const { return this->dir_ / TEdition::kAccount; }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  int LinkIcon(fxdesk::TLinkSide side) { return this->form_->Shell().LinkIconState(side); }
  // The account's bill awaits confirmation; asked counts the bills fxsim is
  // asked for. fxsim holds the bill's first part (its session waits with it)
  // until it stops, or, when held is false, never answers it.
  void BillToConfirm(std::atomic<int>& asked, bool held) {
    std::lock_guard lock(this->sim_->StateMutex());
    this->sim_->GetScenario().FindAccount(TEdition::kAccount)->billToConfirm = true;
    if (held) this->sim_->GetScenario().billDelayMs = 24 * 3600 * 1000;
    const fxsim::Handler bill = this->sim_->GetHandler(fxdesk::FN_QUERY_SETTLEMENT_BILL);
    this->sim_->SetHandler(fxdesk::FN_QUERY_SETTLEMENT_BILL,
                           [&asked, bill, held](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
                             ++asked;
                             if (held)
                               bill(r, a);
                             else
                               a.Drop();
                           });
  }
  fxdesk::TfrmWaitting2* WaitWindow() { return this->form_->Steps().WaitWindow(); }
  static fxdesk::TfrmQueryBill* ShownBillWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* bill = dynamic_cast<fxdesk::TfrmQueryBill*>(w); bill && bill->isVisible()) return bill;
    return nullptr;
  }
};

using Editions = ::testing::Types<Desk, Vip>;
TYPED_TEST_SUITE(BothEditionsE2E, Editions);

// Nothing reaches the screen before its time, also where no compositor
// would hide a transparent window: the main window stays unmapped through
// the log-in and the steps up to the one that shows it, and the VIP
// edition's log-in dialog, which logs in by itself, is never mapped, nor is
// the wait window of its back-end log-in.
TYPED_TEST(BothEditionsE2E, NoWindowIsMappedBeforeTheStepThatShowsIt) {
  std::optional<std::size_t> remainingWhenShown;
  bool dialogMapped = false;
  bool logInWaitMapped = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      const bool mapped = w->isVisible() || (w->windowHandle() != nullptr && w->windowHandle()->isVisible());
      if (!mapped) continue;
      if (w == this->form_.get() && !remainingWhenShown)
        remainingWhenShown = this->form_->Steps().Remaining();
      if (qobject_cast<fxdesk::TLoginForm*>(w) != nullptr) dialogMapped = true;
      if (qobject_cast<fxdesk::TfrmWaitting*>(w) != nullptr) logInWaitMapped = true;
    }
  });
  watch.start(0);
  this->LogIn();
  watch.stop();
  ASSERT_TRUE(remainingWhenShown.has_value()) << "the window never showed";
  EXPECT_LE(*remainingWhenShown, TypeParam::kStepsAfterShowing);
  EXPECT_EQ(dialogMapped, TypeParam::kLogInDialogSeen);
  // Where the dialog is seen its wait window may or may not be caught
  // between two turns of the watch; where it is not, nothing may be.
  EXPECT_FALSE(!TypeParam::kLogInDialogSeen && logInWaitMapped);
}

// The pid of a process that has ended: the writer of a leftover.
std::string EndedWriter() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return std::to_string(pid);
}

// What writes cut short by a crash left in the account's folder goes at the
// log-in, before anything there is read; a write still in progress in a
// running process stays.
TYPED_TEST(BothEditionsE2E, WhatInterruptedWritesLeftInTheAccountFolderGoesAtTheLogIn) {
  const std::string dead = EndedWriter();
  const auto leftovers = {this->AccountDir() / (".ZiZizuv.ini.tmp" + dead + "_7"),
                          this->AccountDir() / "style" / (".Entrust.ini.tmp" + dead + "_1")};
  const auto running = this->AccountDir() / (".PreEntrust.xml.tmp" + std::to_string(::getpid()) + "_2");
  std::filesystem::create_directories(this->AccountDir() / "style");
  for (const auto& f : leftovers) fxdesk::testing::writeBytes(f, "half a file");
  fxdesk::testing::writeBytes(running, "a file being written");
  this->LogIn();
  for (const auto& f : leftovers) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(std::filesystem::exists(running));
}

// A run killed within the minute its margin-centre log-in page lives left
// the page (the centre's password in its address) in the account's folder:
// the next log-in removes it, and no other file of the folder.
TYPED_TEST(BothEditionsE2E, AMarginCentrePageAKilledRunLeftGoesAtTheNextLogIn) {
  namespace fs = std::filesystem;
  fs::create_directories(this->AccountDir());
  const fs::path left = this->AccountDir() / "cfmmc-q1W2e3.html";
  const fs::path other = this->AccountDir() / "cfmmc-notes.txt";
  for (const fs::path& f : {left, other}) {
    fxdesk::testing::writeBytes(f,
                                "<meta http-equiv=\"refresh\" content=\"0;url=https://centre/?passwd=x\">");
    fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(3));
  }
  this->LogIn();
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(other));
}

// The account's folder of an earlier session, read-only now: the files the
// window saves as it closes cannot be written, and the trader is told so in
// one box that names the folder and the files, not in a box for each file.
TYPED_TEST(BothEditionsE2E, FilesOfTheAccountThatCannotBeSavedAtTheCloseAreNamedInOneBox) {
  namespace fs = std::filesystem;
  this->LogIn();
  this->form_.reset();  // the first session saves its files
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(this->AccountDir()))
    if (e.is_regular_file() && e.path().parent_path().filename() != "Log") files.push_back(e.path());
  ASSERT_GT(files.size(), 2u);
  this->LogIn();
  for (const fs::path& f : files) fs::permissions(f, fs::perms::owner_read, fs::perm_options::replace);
  this->boxes_.expect("以下设置文件无法写入", platform::ui::MsgResult::Ok);
  this->form_.reset();
  std::vector<std::string> said;
  for (const auto& b : this->boxes_.shown())
    if (b.text.find("无法写入") != std::string::npos) said.push_back(b.text);
  ASSERT_EQ(said.size(), 1u) << said.front();
  EXPECT_NE(said[0].find("文件夹 " + this->AccountDir().string() + "）"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("style/"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("个文件"), std::string::npos) << said[0];
  for (const fs::path& f : files) fs::permissions(f, fs::perms::owner_all, fs::perm_options::replace);
}

// A file where the account's folder should be: the trader is told in a box
// that names it and the program ends, instead of a transparent window that
// never finishes its steps.
TYPED_TEST(BothEditionsE2E, AnAccountFolderThatCannotBeMadeEndsTheProgramWithABoxThatNamesIt) {
  fxdesk::testing::writeBytes(this->AccountDir(), "a file where the folder should be");
  const std::string text = "文件夹无法创建或写入，程序无法启动：" + this->AccountDir().string();
  this->boxes_.expect(text, platform::ui::MsgResult::Ok);
  this->Start();
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return this->boxes_.unusedAnswers() == 0 && this->form_->Steps().Remaining() == 0; }, 30000))
      << this->form_->StatusText().toStdString();
  EXPECT_FALSE(this->form_->isVisible());
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->AppLog().find(text) != std::string::npos; }));
}

// A stored window size and place no screen can show: each bad size named
// once, the window within the screen, and what is saved at the end is a
// place and size the screen shows.
TYPED_TEST(BothEditionsE2E, AStoredSizeAndPlaceNoScreenShowsAreNamedAndNeverKept) {
  const std::string huge = std::to_string(INT_MAX);
  const auto ini = this->AccountDir() / "ZiZizuv.ini";
  std::filesystem::create_directories(this->AccountDir());
  platform::IniFile(ini).writeStrings({{"FormSize", "Width", huge},
                                       {"FormSize", "Height", huge},
                                       {"Position", "MainX", "2500"},
                                       {"Position", "MainY", "3000"}});
  this->LogIn();
  const QRect screen = this->form_->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(this->form_->frameGeometry()))
      << this->form_->x() << "," << this->form_->y() << " " << this->form_->width() << "x"
      << this->form_->height();
  this->form_.reset();  // the program ends and saves its layout

  for (const char* key : {"Width", "Height"})
    EXPECT_EQ(this->Count(this->AppLog(),
                          "设置值无效，已按默认值处理：" + ini.string() + " [FormSize] " + key + "=" + huge),
              1u)
        << key;
  const platform::IniFile saved(ini);
  const QRect kept(saved.readInteger("Position", "MainY"), saved.readInteger("Position", "MainX"),
                   saved.readInteger("FormSize", "Width"), saved.readInteger("FormSize", "Height"));
  EXPECT_TRUE(screen.contains(kept)) << kept.x() << "," << kept.y() << " " << kept.width() << "x"
                                     << kept.height();
}

// Every text the status line showed, in turn.
class StatusLineWatch : public QObject {
 public:
  explicit StatusLineWatch(QLabel* line) { line->installEventFilter(this); }
  std::vector<std::string> shown;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::ToolTipChange)
      shown.push_back(static_cast<QLabel*>(object)->toolTip().toStdString());
    return false;
  }
};

// Style files an earlier run or a disk fault left damaged (random bytes in
// the pending orders' file, the positions' file emptied) and a ZiZizuv.ini of
// random bytes: the pending-orders page lists the working order under all
// its columns, the trader is told once of each damaged file (application
// log and status line), and the close writes no width of 0 for a column the
// trader never hid, keeps what the settings file held and writes the style
// file of random bytes anew.
TYPED_TEST(BothEditionsE2E, DamagedStyleAndSettingsFilesAreSaidOnceAndHideNoColumn) {
  namespace fs = std::filesystem;
  const auto randomBytes = [](std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
  };
  const fs::path style = this->AccountDir() / TypeParam::kStyleFolder;
  const fs::path entrust = style / "Entrust.ini", hold = style / "QueryHold.ini";
  const fs::path trade = this->AccountDir() / "ZiZizuv.ini";
  fs::create_directories(style);
  const std::string entrustBytes = randomBytes(4096, 59), tradeBytes = randomBytes(8192, 4);
  fxdesk::testing::writeBytes(entrust, entrustBytes);
  fxdesk::testing::writeBytes(hold, "");
  fxdesk::testing::writeBytes(trade, tradeBytes);
  // A working order the back end holds for the account: a buy below the market.
  const std::int32_t order = this->OrderElsewhere(5400, 1);
  ASSERT_NE(order, 0);

  this->form_ = std::make_unique<typename TypeParam::Form>(nullptr, this->dir_);
  TypeParam::Prepare(*this->form_);
  ASSERT_TRUE(this->form_->InitMainForm());
  StatusLineWatch status(this->form_->template findChild<QLabel*>(QStringLiteral("pnlReturnMsg")));
  this->modals_.answerWith([](QDialog& d) { return TypeParam::LogInDialog(d); });
  this->form_->FormShow();
  ASSERT_TRUE(this->form_->LoggedIn());
  ASSERT_TRUE(this->RunSteps()) << "stuck at step " << this->form_->Steps().CurrentStep();

  // The pending-orders page (F3) is the page the window opens on.
  platform::ui::StringGrid& orders = TypeParam::Grid(*this->form_, "AdvGridEntrust");
  ASSERT_TRUE(TypeParam::TradePages(*this->form_)->currentWidget()->isAncestorOf(&orders));
  const auto listed = [&] {
    for (int row = orders.fixedRows(); row < orders.rowCount(); ++row)
      if (orders.cell(orders.columnByName("EntrustNo"), row) == std::to_string(order)) return true;
    return false;
  };
  EXPECT_TRUE(fxtest::waitUntil(listed, 10000)) << "the working order is not on the pending-orders page";
  EXPECT_TRUE(orders.isVisible());
  // Every column the grid shows without a style file shows.
  std::vector<std::string> shown;
  for (const platform::ui::ColumnSpec& c : TypeParam::DesignedColumns("AdvGridEntrust")) {
    if (c.caption.empty() || c.width == 0) continue;
    shown.push_back(c.name);
    EXPECT_TRUE(orders.isColumnShown(orders.columnByName(c.name))) << c.name;
  }
  ASSERT_FALSE(shown.empty());
  this->form_.reset();  // the program ends and saves its files

  const std::string log = this->AppLog();
  for (const fs::path& file : {entrust, hold, trade}) {
    const std::string text = platform::settingsFileDamagedText(file);
    EXPECT_EQ(this->Count(log, text), 1u) << file;
    EXPECT_NE(std::find(status.shown.begin(), status.shown.end(), text), status.shown.end()) << file;
  }
  const platform::IniFile saved(entrust);
  for (const std::string& name : shown) EXPECT_GT(saved.readInteger(name, "Width", -1), 0) << name;
  EXPECT_EQ(fxdesk::testing::readBytes(entrust).find(entrustBytes.substr(0, 64)), std::string::npos);
  EXPECT_EQ(fxdesk::testing::readBytes(trade).substr(0, tradeBytes.size()), tradeBytes);
  const platform::IniFile savedHold(hold);
  for (const platform::ui::ColumnSpec& c : TypeParam::DesignedColumns("AdvGridQueryHold")) {
    if (c.caption.empty() || c.width == 0) continue;
    EXPECT_GT(savedHold.readInteger(c.name, "Width", -1), 0) << c.name;
  }
}

// Whether the text shows whole in a room of that width, in the font.
::testing::AssertionResult Whole(const QFont& font, const QString& text, int room, const std::string& what) {
  const int needed = QFontMetrics(font).horizontalAdvance(text);
  if (needed <= room) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " \"" << text.toStdString() << "\" needs " << needed << " pixels, has " << room;
}

// The window's frame on the screen as the window manager drew it: the
// client area and the frame extents the manager set on the window (Qt's
// own measure can lag behind them); the client area alone where no manager
// frames it, or off X11.
QRect ManagedFrame(const QWidget& window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return window.frameGeometry();
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
  if (!xprop.waitForFinished(10000)) return window.geometry();
  // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
  const QString said = QString::fromLatin1(xprop.readAllStandardOutput());
  const QStringList sides = said.section(QLatin1Char('='), 1).split(QLatin1Char(','));
  if (!said.contains(QLatin1Char('=')) || sides.size() != 4) return window.geometry();
  return window.geometry().adjusted(-sides[0].trimmed().toInt(), -sides[2].trimmed().toInt(),
                                    sides[1].trimmed().toInt(), sides[3].trimmed().toInt());
}

// Whether a window manager owns the X screen the test runs on.
bool WindowManagerRuns() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
  return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id");
}

// Waits until the window manager has framed the window: its title bar and
// borders are known.
bool Framed(const QWidget& window) {
  return fxtest::waitUntil([&] { return window.isVisible() && ManagedFrame(window) != window.geometry(); },
                           10000);
}

// The window at the size it first takes (nothing stored) on a desktop
// screen: every page tab, every figure of the fund page and of the fund bar,
// and a fill's report in the information strip show whole (the report wraps
// into the strip's two lines).
TYPED_TEST(BothEditionsE2E, AtItsFirstSizeTheWindowShowsItsTabsAndFiguresWhole) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  this->LogIn();
  auto& form = *this->form_;

  for (QTabWidget* pages : {TypeParam::TradePages(form), TypeParam::PricePages(form)}) {
    QTabBar* tabs = pages->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      const QRect tab = tabs->tabRect(i);
      EXPECT_TRUE(tabs->rect().contains(tab)) << tabs->tabText(i).toStdString() << " lies outside its bar";
      EXPECT_TRUE(Whole(tabs->font(), tabs->tabText(i), tab.width(), "tab"));
    }
  }

  if (fxdesk::TFundBar* bar = TypeParam::FundBar(form)) {
    ASSERT_TRUE(fxtest::waitUntil([&] { return !bar->FundBarEdit(1)->text().trimmed().isEmpty(); }, 10000));
    for (int field = 0; field < 16; ++field) {
      QLineEdit* edit = bar->FundBarEdit(field);
      if (!edit->isVisibleTo(bar->Panel())) continue;
      const std::string name = edit->objectName().toStdString();
      EXPECT_LE(edit->geometry().right(), bar->Panel()->width() - 1) << name << " runs past the bar";
      EXPECT_TRUE(Whole(edit->font(), edit->text().trimmed(), edit->width(), name));
      EXPECT_TRUE(Whole(bar->FundBarLabel(field)->font(), bar->FundBarLabel(field)->text().trimmed(),
                        bar->FundBarLabel(field)->width(), name + " caption"));
    }
  }

  fxtest::ClickPage(TypeParam::TradePages(form), "F7资金查询");
  platform::ui::StringGrid& fund = TypeParam::Grid(form, "AdvGridQueryFund");
  ASSERT_TRUE(fxtest::waitUntil([&] { return !fund.cell(1, 1).empty() && !fund.cell(3, 1).empty(); }, 10000));
  QTableView* view = fund.view();
  int columns = 0;
  for (int c = 0; c < fund.colCount(); ++c) {
    columns += fund.colWidth(c);
    for (int r = 0; r < fund.rowCount(); ++r)
      EXPECT_TRUE(Whole(view->font(), QString::fromStdString(fund.cell(c, r)).trimmed(), fund.colWidth(c) - 4,
                        "fund page cell " + std::to_string(c) + "," + std::to_string(r)));
  }
  EXPECT_LE(columns, view->viewport()->width()) << "the fund page's columns run past the page";

  // A fill of an order from another terminal: its report is longer than the
  // strip.
  // The VIP edition hears of fills on its push link once it has asked for
  // the account's reports; on fxdesk's channel the reports go to the session
  // named.
  if constexpr (std::is_same_v<TypeParam, Vip>) {
    ASSERT_TRUE(this->sim_->WaitForSubscription(
        fxsim::kIssueOrderReport, std::string("1/") + TypeParam::kAccount, std::chrono::seconds(10)));
  }
  ASSERT_NE(this->OrderElsewhere(0, 1, this->SessionBesides(fxsim::Link::Trade)), 0);
  fxsim::MatchSimOrders(*this->sim_);
  fxdesk::THintLabel* hint = nullptr;
  for (QLabel* label : form.template findChildren<QLabel*>())
    if (auto* h = dynamic_cast<fxdesk::THintLabel*>(label)) hint = h;
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(fxtest::waitUntil([&] { return hint->text().contains(QStringLiteral("成交")); }, 10000))
      << hint->text().toStdString();
  // The report wraps into the lines the strip holds.
  const int spacing = QFontMetrics(hint->font()).lineSpacing();
  const QStringList lines = hint->ShownText().split(QChar('\n'));
  EXPECT_LE(lines.size(), fxdesk::THintLabel::kLines);
  EXPECT_GE(hint->contentsRect().height(), lines.size() * spacing);
  EXPECT_FALSE(hint->Elided()) << hint->ShownText().toStdString();
  EXPECT_EQ(lines.join(QString()), hint->text());
  for (const QString& line : lines)
    EXPECT_TRUE(Whole(hint->font(), line.trimmed(), hint->contentsRect().width() - hint->indent(),
                      "information strip"));
  EXPECT_EQ(hint->toolTip(), hint->text());
}

// Whether the depth frame's columns and its rows down to the pre-settlement
// price lie whole within its grid and within the window.
::testing::AssertionResult DepthShowsWhole(const platform::ui::StringGrid& depth, const QWidget& window) {
  constexpr int kPreSquareRow = fxdesk::TFrameLevelPrice::kPreSquareRow;
  static_assert(kPreSquareRow == vip::TFrameLevelPrice::kPreSquareRow);
  QTableView* view = depth.view();
  int right = 0;
  for (int c = 0; c < depth.colCount(); ++c) right += depth.colWidth(c);
  const int bottom = view->rowViewportPosition(kPreSquareRow) + view->rowHeight(kPreSquareRow);
  // What the panels around the grid leave of it to be seen.
  const QRect shown = view->viewport()->visibleRegion().boundingRect();
  const QPoint inWindow = view->viewport()->mapTo(&window, QPoint(right, bottom));
  if (view->rowViewportPosition(kPreSquareRow) >= 0 && shown.contains(QRect(0, 0, right, bottom)) &&
      inWindow.y() <= window.height() && inWindow.x() <= window.width())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the depth frame shows " << shown.width() << " x " << shown.height() << " pixels of the " << right
         << " x " << bottom << " its columns and rows need";
}

// The window at its first size shows the contracts' codes and names whole on
// every price page, and the whole depth frame beside the vertical entry and,
// chosen in 委托参数, beside the price pages above the horizontal entry.
TYPED_TEST(BothEditionsE2E, AtItsFirstSizeTheNamesAndTheDepthFrameShowWhole) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  this->LogIn();
  auto& form = *this->form_;

  bool longName = false;
  for (int page = 0; page < TypeParam::PricePages(form)->count(); ++page) {
    platform::ui::StringGrid& grid = TypeParam::PriceGrid(form, page);
    for (const char* column : {"Code", "CodeName"}) {
      const int col = grid.columnByName(column);
      if (col < 0 || !grid.isColumnShown(col)) continue;
      for (int row = grid.fixedRows(); row < grid.rowCount(); ++row) {
        const QString text = QString::fromStdString(grid.cell(col, row)).trimmed();
        longName = longName || text == QStringLiteral("国际铜2702");
        EXPECT_TRUE(Whole(grid.columnFont(col), text, grid.colWidth(col) - 4,
                          grid.objectName().toStdString() + " " + column));
      }
    }
  }
  EXPECT_TRUE(longName) << "the demo market lists the longest name";

  // 行情盘口 ticked, the depth frame shows.
  if (!TypeParam::DepthBox(form)->isChecked()) fxtest::ClickBox(TypeParam::DepthBox(form));
  ASSERT_TRUE(TypeParam::DepthBox(form)->isChecked());
  platform::ui::StringGrid& depth = TypeParam::DepthGrid(form);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bool(DepthShowsWhole(depth, form)); }, 2000));
  EXPECT_TRUE(DepthShowsWhole(depth, form)) << "beside the vertical entry";

  fxtest::SetEntrySettings<typename TypeParam::EntryConfig>(
      this->modals_, form.Shell().MainMenu().Item("NEntrustConfig"), [](auto& d) {
        fxtest::ClickPage(d.pgc1, "下单顺序");
        fxtest::ClickBox(d.rbHorizontal);
      });
  ASSERT_TRUE(fxtest::waitUntil([&] { return TypeParam::HorizontalEntry(form); }, 5000));
  ASSERT_TRUE(depth.isVisible());
  // The panels take their new extents as the window's layout runs.
  fxtest::waitUntil([&] { return bool(DepthShowsWhole(depth, form)); }, 2000);
  EXPECT_TRUE(DepthShowsWhole(depth, form)) << "beside the price pages";
  EXPECT_TRUE(form.screen()->availableGeometry().contains(ManagedFrame(form)))
      << form.y() << " " << form.height();
}

// A row of the window that stretches with it: the width its holder gives
// it and the width its content takes.
struct RowRoom {
  std::string name;
  int room = 0;
  int content = 0;
};

// A page control's tabs take the row beside its corner controls.
RowRoom TabRow(const std::string& name, const QTabWidget& pages) {
  const QTabBar* tabs = pages.tabBar();
  RowRoom row{name, pages.width(), 0};
  for (Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner})
    if (const QWidget* w = pages.cornerWidget(corner); w != nullptr && w->isVisible()) row.room -= w->width();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->isTabVisible(i)) row.content += tabs->tabRect(i).width();
  return row;
}

// Where the controls a trader sees on the panel end, in its coordinates.
QRect ShownControls(const QWidget& panel) {
  QRect bounds;
  for (QWidget* w : panel.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractButton*>(w) ||
                         (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty());
    if (control && w->isVisibleTo(&panel)) bounds |= QRect(w->mapTo(&panel, QPoint(0, 0)), w->size());
  }
  return bounds;
}

// The window at its first size is as large as its content needs and no
// larger (a few pixels spare): each stretching row (the page tabs, the fund
// page, the fund bar, the entry strip) shows whole and the widest one fills
// the window; the trade page shows a good number of order rows; the entry
// and the depth frame show whole, and the window is no taller than the
// tallest of them needs. Less than 800 x 600 it never is.
template <class TEdition>
void ExpectTheFirstSizeFitsItsContent(typename TEdition::Form& form) {
  // Under a window manager the frame is measured once the manager has
  // framed the window.
  if (WindowManagerRuns()) {
    ASSERT_TRUE(Framed(form));
  }
  constexpr int kSpare = 32;
  constexpr int kLeastWidth = 800;
  constexpr int kLeastHeight = 600;
  constexpr int kOrderRows = 8;
  EXPECT_TRUE(form.screen()->availableGeometry().contains(ManagedFrame(form)))
      << form.x() << "," << form.y() << " " << form.width() << "x" << form.height();
  const fxdesk::TDockedPanels& panels = form.Panels();
  QTabWidget* trade = TEdition::TradePages(form);

  std::vector<RowRoom> rows = {TabRow("trade tabs", *trade),
                               TabRow("price tabs", *TEdition::PricePages(form))};
  fxtest::ClickPage(trade, "F7资金查询");
  platform::ui::StringGrid& fund = TEdition::Grid(form, "AdvGridQueryFund");
  EXPECT_TRUE(fxtest::waitUntil([&] { return !fund.cell(1, 1).empty(); }, 10000));
  RowRoom fundPage{"fund page", fund.view()->viewport()->width(), 0};
  for (int c = 0; c < fund.colCount(); ++c) fundPage.content += fund.colWidth(c);
  rows.push_back(fundPage);
  fxtest::ClickPage(trade, "F3委托挂单");
  if (fxdesk::TFundBar* bar = TEdition::FundBar(form)) {
    RowRoom fundBar{"fund bar", bar->Panel()->width(), 0};
    for (int field = 0; field < 16; ++field)
      if (bar->FundBarEdit(field)->isVisibleTo(bar->Panel()))
        fundBar.content = std::max(fundBar.content, bar->FundBarEdit(field)->geometry().right() + 1);
    rows.push_back(fundBar);
  }
  const bool horizontal = TEdition::HorizontalEntry(form);
  QWidget* entry = horizontal ? panels.pnlEntrustHorizontal : panels.pnlEntrust;
  const QRect controls = ShownControls(*entry);
  ASSERT_FALSE(controls.isEmpty());
  if (horizontal) rows.push_back({"entry strip", entry->width(), controls.right() + 1});

  int widest = kLeastWidth;
  for (const RowRoom& row : rows) {
    EXPECT_LE(row.content, row.room) << row.name << " is cut at the window's width " << form.width();
    widest = std::max(widest, form.width() - row.room + row.content);
  }
  EXPECT_GE(form.width(), kLeastWidth);
  EXPECT_LE(form.width(), widest + kSpare) << "the widest row needs a window of " << widest;

  // Heights the window needs for what its columns show: the order rows, the
  // entry's controls, the depth frame's rows.
  platform::ui::StringGrid& orders = TEdition::Grid(form, "AdvGridEntrust");
  QWidget* ordersRows = orders.view()->viewport();
  // A screen too low for them gives the order rows what is left, the window
  // as tall as the screen.
  if (ManagedFrame(form).height() < form.screen()->availableGeometry().height()) {
    EXPECT_GE(ordersRows->height(), kOrderRows * orders.dataRowHeight())
        << "the order page shows " << ordersRows->height() / orders.dataRowHeight() << " rows";
  }
  int tallest =
      std::max(kLeastHeight, form.height() - ordersRows->height() + kOrderRows * orders.dataRowHeight());
  EXPECT_LE(controls.bottom() + 1, entry->height()) << "the entry's controls are cut";
  tallest = std::max(tallest, form.height() - entry->height() + controls.bottom() + 1);
  platform::ui::StringGrid& depth = TEdition::DepthGrid(form);
  if (TEdition::DepthBox(form)->isChecked()) {
    constexpr int kPreSquareRow = fxdesk::TFrameLevelPrice::kPreSquareRow;
    QTableView* view = depth.view();
    const int bottom = view->rowViewportPosition(kPreSquareRow) + view->rowHeight(kPreSquareRow);
    EXPECT_TRUE(DepthShowsWhole(depth, form));
    tallest = std::max(tallest, form.height() - view->viewport()->height() + bottom);
  }
  EXPECT_GE(form.height(), kLeastHeight);
  EXPECT_LE(form.height(), tallest + kSpare) << "what the window shows needs a window of " << tallest;
}

// The window at the size it first takes (nothing stored) on the screen the
// tests run on; ctest runs these on X screens of 1280 x 720, 1366 x 768,
// 1280 x 1024, 1600 x 1000 and 2560 x 1440 pixels.
TYPED_TEST(BothEditionsE2E, AtItsFirstSizeTheWindowIsAsLargeAsItsContentNeeds) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  this->LogIn();
  ExpectTheFirstSizeFitsItsContent<TypeParam>(*this->form_);
}

// The same with the entry above the trade pages, as an earlier session that
// chose 横向排列 in 委托参数 left the settings.
TYPED_TEST(BothEditionsE2E, AtItsFirstSizeTheWindowWithTheEntryStripIsAsLargeAsItsContentNeeds) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  std::filesystem::create_directories(this->AccountDir());
  platform::IniFile(this->AccountDir() / "ZiZizuv.ini").writeString("EntrustOrder", "Style", "0");
  this->LogIn();
  ASSERT_TRUE(TypeParam::HorizontalEntry(*this->form_));
  ExpectTheFirstSizeFitsItsContent<TypeParam>(*this->form_);
}

// The window's frame within the screen's available area.
::testing::AssertionResult OnTheScreen(const QWidget& window) {
  const QRect area = window.screen()->availableGeometry();
  const QRect frame = ManagedFrame(window);
  if (area.contains(frame)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the window at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
         << " leaves the screen's " << area.width() << "x" << area.height();
}

// 横向排列 chosen in 委托参数 as the trader chooses it.
template <class TEdition>
void ChooseTheStrip(platform::ui::ScriptedModalRunner& modals, typename TEdition::Form& form) {
  fxtest::SetEntrySettings<typename TEdition::EntryConfig>(
      modals, form.Shell().MainMenu().Item("NEntrustConfig"), [](auto& d) {
        fxtest::ClickPage(d.pgc1, "下单顺序");
        fxtest::ClickBox(d.rbHorizontal);
      });
  ASSERT_TRUE(fxtest::waitUntil([&] { return TEdition::HorizontalEntry(form); }, 5000));
}

// With the entry strip chosen first and then 行情盘口 ticked, the depth frame
// beside the price pages grows the window, within the screen's available
// area: the status line and the order rows stay in sight.
TYPED_TEST(BothEditionsE2E, OnTheScreenTheStripThenTheDepthFrameChosenKeepTheWindowInside) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  this->LogIn();
  auto& form = *this->form_;
  QCheckBox* box = TypeParam::DepthBox(form);
  fxtest::SetBox(box, false);
  ChooseTheStrip<TypeParam>(this->modals_, form);
  EXPECT_TRUE(OnTheScreen(form));
  fxtest::SetBox(box, true);
  platform::ui::StringGrid& depth = TypeParam::DepthGrid(form);
  EXPECT_TRUE(fxtest::waitUntil([&] { return bool(DepthShowsWhole(depth, form)); }, 2000));
  EXPECT_TRUE(DepthShowsWhole(depth, form));
  EXPECT_TRUE(OnTheScreen(form));
  const QRect area = form.screen()->availableGeometry();
  QWidget* status = form.statusBar();
  EXPECT_LE(status->mapToGlobal(QPoint(0, status->height())).y(), area.bottom() + 1) << "the status line";
  QWidget* rows = TypeParam::Grid(form, "AdvGridEntrust").view()->viewport();
  EXPECT_TRUE(rows->isVisible());
  EXPECT_LE(rows->mapToGlobal(QPoint(0, rows->height())).y(), area.bottom() + 1) << "the order rows";
}

// 横向排列 chosen while a page without the entry shows: back on the orders
// page the depth frame beside the price pages shows whole at once, not at
// the next start.
TYPED_TEST(BothEditionsE2E, OnTheScreenTheStripChosenOnTheFlowPageShowsTheDepthFrameWholeBackOnTheOrders) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  this->LogIn();
  auto& form = *this->form_;
  fxtest::SetBox(TypeParam::DepthBox(form), true);
  fxtest::ClickPage(TypeParam::TradePages(form), "F9流水查询");
  ChooseTheStrip<TypeParam>(this->modals_, form);
  fxtest::ClickPage(TypeParam::TradePages(form), "F3委托挂单");
  platform::ui::StringGrid& depth = TypeParam::DepthGrid(form);
  EXPECT_TRUE(fxtest::waitUntil([&] { return bool(DepthShowsWhole(depth, form)); }, 2000));
  EXPECT_TRUE(DepthShowsWhole(depth, form));
  EXPECT_TRUE(OnTheScreen(form));
}

// The trader chose the entry strip and gave the window a size of their own
// (in fxdesk lower than the size it takes with the strip at a start), then
// left through the menu: the next start keeps that size.
TYPED_TEST(BothEditionsE2E, OnTheScreenAStoredSizeIsKeptAtTheNextStart) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  const QSize kept(1242, 640);
  this->LogInActive();
  ChooseTheStrip<TypeParam>(this->modals_, this->form());
  // The trader drags the window's edge.
  this->form().resize(kept);
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->form().size() == kept; }, 5000))
      << this->form().width() << "x" << this->form().height();
  ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
  this->form_.reset();  // the program ends with its window

  this->LogIn();
  auto& form = this->form();
  ASSERT_TRUE(TypeParam::HorizontalEntry(form));
  EXPECT_EQ(form.width(), kept.width());
  EXPECT_EQ(form.height(), kept.height());
  EXPECT_TRUE(OnTheScreen(form));
}

bool Xdotool(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

std::string Described(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The trader takes the frame's bottom-right corner with the mouse and drags
// it by `by`: the window manager resizes the window. True once the window
// has its new size. A press the manager missed (the window still settling
// where it was put) is tried again.
bool DragFrameCorner(const QWidget& window, QPoint by) {
  const QSize from = window.size();
  const QSize wanted = from + QSize(by.x(), by.y());
  const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
  for (int attempt = 0; attempt < 3 && window.size() == from; ++attempt) {
    const QPoint grip = ManagedFrame(window).bottomRight() - QPoint(2, 2);
    const QPoint to = grip + by;
    if (!Xdotool(QStringList{QStringLiteral("mousemove")} + at(grip) +
                 QStringList{QStringLiteral("mousedown"), QStringLiteral("1")}))
      return false;
    // The manager takes the press, then follows the pointer: the hand moves
    // on (a pixel past the end and back) until the window has followed it.
    const bool followed = fxtest::waitUntil(
        [&] {
          Xdotool(QStringList{QStringLiteral("mousemove")} + at(to + QPoint(1, 1)));
          Xdotool(QStringList{QStringLiteral("mousemove")} + at(to));
          QApplication::processEvents();
          return window.size() == wanted;
        },
        3000);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (followed) return fxtest::waitUntil([&] { return window.size() == wanted; }, 5000);
  }
  return false;
}

// Whether every field of the fund bar lies within it, its caption and its
// figure whole.
::testing::AssertionResult FundBarWhole(fxdesk::TFundBar& bar) {
  for (int field = 0; field < 16; ++field) {
    QLineEdit* edit = bar.FundBarEdit(field);
    if (!edit->isVisibleTo(bar.Panel())) continue;
    const std::string name = edit->objectName().toStdString();
    if (edit->geometry().right() > bar.Panel()->width() - 1)
      return ::testing::AssertionFailure()
             << name << " runs past the bar " << bar.Panel()->width() << " wide";
    if (auto whole = Whole(edit->font(), edit->text().trimmed(), edit->width(), name); !whole) return whole;
    QLabel* label = bar.FundBarLabel(field);
    if (auto whole = Whole(label->font(), label->text().trimmed(), label->width(), name + " caption"); !whole)
      return whole;
  }
  return ::testing::AssertionSuccess();
}

// Under a window manager, which puts a title bar and borders around the
// window: the first window (the entry strip stored, no size) and the window
// grown by the depth frame lie wholly on the screen, frame included; the
// trader drags the frame to a size of their own and leaves from the menu,
// and at each of the next two starts the window is where and as large as it
// was.
TYPED_TEST(BothEditionsE2E, UnderAWindowManagerTheWindowComesBackWhereAndAsLargeAsTheTraderLeftIt) {
  if (!WindowManagerRuns()) GTEST_SKIP() << "needs a window manager on an X screen (ctest runs it under one)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  std::filesystem::create_directories(this->AccountDir());
  platform::IniFile(this->AccountDir() / "ZiZizuv.ini").writeString("EntrustOrder", "Style", "0");
  this->LogInActive();
  ASSERT_TRUE(TypeParam::HorizontalEntry(this->form()));
  ASSERT_TRUE(Framed(this->form()));
  EXPECT_TRUE(OnTheScreen(this->form())) << "at the first size";

  QCheckBox* box = TypeParam::DepthBox(this->form());
  fxtest::SetBox(box, false);
  fxtest::SetBox(box, true);
  fxtest::waitUntil([&] { return bool(OnTheScreen(this->form())); }, 2000);
  EXPECT_TRUE(OnTheScreen(this->form())) << "grown by the depth frame";

  // The trader drags the frame 20 pixels lower (taller where the window is
  // already as low as its content allows); fxdesk's fund bar gives up its
  // spare room, so its window is dragged narrower too, the VIP's (as narrow
  // as its content allows) wider where the screen has room.
  const QRect area = this->form().screen()->availableGeometry();
  const int wider = TypeParam::FundBar(this->form()) != nullptr
                        ? -60
                        : std::min(40, area.right() - ManagedFrame(this->form()).right());
  const int lower = this->form().height() - 20 >= this->form().minimumSizeHint().height() ? -20 : 20;
  ASSERT_TRUE(DragFrameCorner(this->form(), {wider, lower})) << Described(ManagedFrame(this->form()));
  // Narrowed, fxdesk's fund bar still shows every figure whole.
  if (fxdesk::TFundBar* bar = TypeParam::FundBar(this->form())) {
    fxtest::waitUntil([&] { return bool(FundBarWhole(*bar)); }, 2000);
    EXPECT_TRUE(FundBarWhole(*bar)) << "in a window dragged narrower";
  }
  const QRect left = ManagedFrame(this->form());
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start) + " after the drag");
    ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
    this->form_.reset();  // the program ends with its window
    this->LogInActive();
    ASSERT_TRUE(Framed(this->form()));
    fxtest::waitUntil([&] { return ManagedFrame(this->form()) == left; }, 10000);
    EXPECT_EQ(Described(ManagedFrame(this->form())), Described(left));
    EXPECT_TRUE(OnTheScreen(this->form()));
    if (fxdesk::TFundBar* bar = TypeParam::FundBar(this->form())) {
      fxtest::waitUntil([&] { return bool(FundBarWhole(*bar)); }, 2000);
      EXPECT_TRUE(FundBarWhole(*bar));
    }
  }
}

// Whether every tab of the page control shows whole within its bar (none
// behind scroll arrows, none cut).
::testing::AssertionResult TabsWhole(const QTabWidget& pages) {
  const QTabBar* tabs = pages.tabBar();
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i)) continue;
    const QRect tab = tabs->tabRect(i);
    if (!tabs->rect().contains(tab))
      return ::testing::AssertionFailure() << tabs->tabText(i).toStdString() << " lies outside its bar";
    if (auto whole = Whole(tabs->font(), tabs->tabText(i), tab.width(), "tab"); !whole) return whole;
  }
  return ::testing::AssertionSuccess();
}

// 行情盘口 ticked at the window's first size puts the depth frame beside the
// entry: the window grows within the screen so that every trade page's tab
// still shows whole.
TYPED_TEST(BothEditionsE2E, OnTheScreenTheDepthFrameTickedAtTheFirstSizeLeavesEveryTradeTabWhole) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  this->LogIn();
  auto& form = *this->form_;
  QTabWidget* trade = TypeParam::TradePages(form);
  QCheckBox* box = TypeParam::DepthBox(form);
  fxtest::SetBox(box, false);
  fxtest::SetBox(box, true);
  EXPECT_TRUE(fxtest::waitUntil([&] { return bool(TabsWhole(*trade)); }, 2000));
  EXPECT_TRUE(TabsWhole(*trade));
  EXPECT_TRUE(TabsWhole(*TypeParam::PricePages(form)));
  EXPECT_TRUE(DepthShowsWhole(TypeParam::DepthGrid(form), form));
  EXPECT_TRUE(OnTheScreen(form));
}

// Where each trade tab shows on the screen.
std::vector<QRect> TabPlaces(const QTabWidget& pages) {
  const QTabBar* tabs = pages.tabBar();
  std::vector<QRect> places;
  for (int i = 0; i < tabs->count(); ++i)
    places.emplace_back(tabs->mapToGlobal(tabs->tabRect(i).topLeft()), tabs->tabRect(i).size());
  return places;
}

// Clicked from tab to tab, from the pages beside the entry to those that
// take its room, the trade tabs stay where they are, beside the vertical
// entry with the depth frame and below the strip alike.
TYPED_TEST(BothEditionsE2E, OnTheScreenTheTradeTabsKeepTheirPlaceFromF8ToF9) {
  if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
    GTEST_SKIP() << "needs a desktop-sized screen (ctest runs it on one)";
  this->LogIn();
  auto& form = *this->form_;
  QTabWidget* trade = TypeParam::TradePages(form);
  fxtest::SetBox(TypeParam::DepthBox(form), true);
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip ? "the strip" : "the vertical entry");
    if (strip) ChooseTheStrip<TypeParam>(this->modals_, form);
    fxtest::ClickPage(trade, "F8持仓查询");
    // The depth frame or the strip has just changed the window's layout: the
    // tabs have their places once it has run, under a window manager once the
    // window has its new size.
    fxtest::waitUntil([&] { return bool(TabsWhole(*trade)); }, 5000);
    EXPECT_TRUE(TabsWhole(*trade));
    const std::vector<QRect> before = TabPlaces(*trade);
    const fxdesk::TDockedPanels& panels = form.Panels();
    QWidget* entry = strip ? panels.pnlEntrustHorizontal : panels.pnlEntrust;
    const auto entryShown = [&] { return (strip ? entry->height() : entry->width()) > 0; };
    struct Step {
      const char* page;
      bool withEntry;
    };
    for (const Step& step : {Step{"F9流水查询", false}, Step{"F10银期转账", false}, Step{"结算单查询", false},
                             Step{"F3委托挂单", true}}) {
      const char* page = step.page;
      fxtest::ClickPage(trade, page);
      // The page gives the entry its room or takes it; the panels take their
      // new extents as the window's layout runs.
      ASSERT_TRUE(fxtest::waitUntil([&] { return entryShown() == step.withEntry; }, 2000)) << page;
      fxtest::waitUntil([&] { return TabPlaces(*trade) == before; }, 2000);
      const std::vector<QRect> after = TabPlaces(*trade);
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i])
            << page << ": the tab " << trade->tabText(int(i)).toStdString() << " moved to " << after[i].x()
            << "," << after[i].y() << " from " << before[i].x() << "," << before[i].y();
    }
  }
}

// The trade line drops and comes back: what changed meanwhile (an order
// whose answer went with the line) is asked for on the new session at once,
// not at the next periodic refresh.
TYPED_TEST(BothEditionsE2E, ATradeLinkThatComesBackAsksForTheOrdersAtOnce) {
  this->LogIn();
  const std::uint64_t first = this->SessionBesides(fxsim::Link::Trade);
  ASSERT_NE(first, 0u);
  this->sim_->CloseSession(first);
  auto tradeIcon = [&] { return this->form_->Shell().LinkIconState(fxdesk::TLinkSide::Trade); };
  ASSERT_TRUE(fxtest::waitUntil([&] { return tradeIcon() == 1; }, 10000));
  // The reconnect timer tries every interval; room for a few tries on a busy
  // machine.
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return tradeIcon() == 0; }, 8 * fxdesk::TShellTimers::kReconnIntervalMs));
  std::uint64_t second = 0;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return (second = this->SessionBesides(fxsim::Link::Trade, first)) != 0; }, 5000));
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        for (const auto& r : this->sim_->Requests())
          if (r.session.id == second && r.functionNo == TypeParam::kOrdersQuery) return true;
        return false;
      },
      5000));
}

// The back end drops the trade line, then dies with the push line: while the
// trade link is down the status line says so; the push link's loss does not
// replace it. Once fxsim is back and both links with it, other texts show
// again.
TYPED_TEST(BothEditionsE2E, WhenTheBackEndDiesTheStatusLineSaysTheTradeLinkIsDown) {
  this->LogIn();
  const QString down = QString::fromUtf8(fxdesk::kTradeLinkDownText.data(),
                                         static_cast<qsizetype>(fxdesk::kTradeLinkDownText.size()));
  const fxsim::FxSimOptions options = this->SimOnItsPorts();
  const std::uint64_t trade = this->SessionBesides(fxsim::Link::Trade);
  ASSERT_NE(trade, 0u);
  this->sim_->CloseSession(trade);
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->LinkIcon(fxdesk::TLinkSide::Trade) == 1; }, 10000));
  EXPECT_EQ(this->form_->StatusText(), down);
  this->sim_->Stop();
  // The push link's loss is said (its icon turns) after its text.
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->LinkIcon(fxdesk::TLinkSide::Push) == 1; }, 10000));
  EXPECT_EQ(this->form_->StatusText(), down);

  this->RestartSim(options);
  // The reconnect timer takes one link per try; room for a few tries on a
  // busy machine.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return this->LinkIcon(fxdesk::TLinkSide::Trade) == 0 && this->LinkIcon(fxdesk::TLinkSide::Push) == 0;
      },
      8 * fxdesk::TShellTimers::kReconnIntervalMs));
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->form_->StatusText() != down; }));
}

// fxsim dies while it holds the bill the log-in steps wait for, and comes
// back: the steps ask for the bill again on the new link, show it, and the
// main window follows, every step run once. The wait window names the bill
// from the moment it is asked.
TYPED_TEST(BothEditionsE2E, ABillLostWithTheBackEndIsAskedForAgainWhenItIsBack) {
  std::atomic<int> asked{0};
  this->BillToConfirm(asked, true);
  const fxsim::FxSimOptions options = this->SimOnItsPorts();
  this->Start();
  ASSERT_TRUE(fxtest::waitUntil([&] { return asked.load() == 1; }, 30000))
      << "stuck at step " << this->form_->Steps().CurrentStep();
  ASSERT_NE(this->WaitWindow(), nullptr);
  EXPECT_TRUE(this->WaitWindow()->isVisible());
  EXPECT_EQ(this->WaitWindow()->lbl1->text(), QString::fromUtf8("正在等待『查询帐单』应答..."));

  this->sim_->Stop();
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->LinkIcon(fxdesk::TLinkSide::Trade) == 1; }, 10000));
  // While the link is down the wait says so, not that it waits for the bill.
  EXPECT_EQ(this->WaitWindow()->lbl1->text(),
            QString::fromUtf8(fxdesk::kTradeLinkDownText.data(),
                              static_cast<qsizetype>(fxdesk::kTradeLinkDownText.size())));
  this->RestartSim(options);
  {
    std::lock_guard lock(this->sim_->StateMutex());
    this->sim_->GetScenario().FindAccount(TypeParam::kAccount)->billToConfirm = true;
  }
  fxdesk::TfrmQueryBill* bill = nullptr;
  ASSERT_TRUE(fxtest::waitUntil([&] { return (bill = this->ShownBillWindow()) != nullptr; },
                                8 * fxdesk::TShellTimers::kReconnIntervalMs))
      << "stuck at step " << this->form_->Steps().CurrentStep();
  EXPECT_FALSE(this->WaitWindow()->isVisible());
  // With the link back it named the bill again until the bill came.
  EXPECT_EQ(this->WaitWindow()->lbl1->text(), QString::fromUtf8("正在等待『查询帐单』应答..."));
  const QString text = bill->mmoBillReport->toPlainText();
  EXPECT_NE(text.indexOf(QString::fromUtf8(TypeParam::kAccount)), -1) << text.toStdString();
  EXPECT_FALSE(this->sim_->Requests(fxdesk::FN_QUERY_SETTLEMENT_BILL).empty());

  QTest::mouseClick(bill->btnConfirm, Qt::LeftButton);
  ASSERT_TRUE(this->RunSteps()) << "stuck at step " << this->form_->Steps().CurrentStep();
  EXPECT_EQ(this->form_->Steps().Started(), TypeParam::StepCodes());
  EXPECT_TRUE(this->form_->isVisible());
}

// The bill does not come (fxsim never answers it) and the step wait has
// passed: the wait window offers the way out, asks first, and the program
// then closes as at any close (log-out, the account's files saved, the links
// closed).
TYPED_TEST(BothEditionsE2E, AWaitForTheBillCanBeLeftOnceTheStepWaitHasPassed) {
  std::atomic<int> asked{0};
  this->BillToConfirm(asked, false);
  this->Start();
  ASSERT_TRUE(fxtest::waitUntil([&] { return asked.load() == 1; }, 30000))
      << "stuck at step " << this->form_->Steps().CurrentStep();
  fxdesk::TfrmWaitting2* wait = this->WaitWindow();
  ASSERT_NE(wait, nullptr);
  auto* leave = wait->findChild<QPushButton*>(QStringLiteral("btnExit"));
  ASSERT_NE(leave, nullptr);
  // No way out while the step wait runs.
  EXPECT_FALSE(leave->isVisible());
  ASSERT_TRUE(fxtest::waitUntil([&] { return leave->isVisible(); }, fxdesk::kDefaultStepWaitMs + 10000));
  EXPECT_EQ(this->form_->Steps().CurrentStep(), 1521);
  // Within the wait window, which keeps its size.
  EXPECT_TRUE(wait->rect().contains(leave->geometry()));
  EXPECT_EQ(wait->size(), QSize(437, 59));

  {
    CloseWatch program(*this->form_);
    const std::string ask = "即将退出本系统，是否继续？";
    this->boxes_.expect(ask, platform::ui::MsgResult::No);
    QTest::mouseClick(leave, Qt::LeftButton);
    ASSERT_EQ(this->boxes_.unusedAnswers(), 0u);
    EXPECT_EQ(this->boxes_.last().caption, "操作提示");
    EXPECT_FALSE(program.closed);
    EXPECT_TRUE(wait->isVisible());

    this->boxes_.expect(ask, platform::ui::MsgResult::Yes);
    QTest::mouseClick(leave, Qt::LeftButton);
    ASSERT_EQ(this->boxes_.unusedAnswers(), 0u);
    EXPECT_TRUE(program.closed);
    EXPECT_FALSE(wait->isVisible());
  }
  const int width = this->form_->width();
  this->form_.reset();  // the program ends with its window
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->sim_->Sessions(fxsim::Link::Trade).empty(); }));
  bool loggedOut = false;
  for (const auto& r : this->sim_->Requests()) loggedOut = loggedOut || TypeParam::IsLogOut(r);
  EXPECT_TRUE(loggedOut);
  // The window's size kept as every close keeps it.
  const platform::IniFile ini(this->AccountDir() / "ZiZizuv.ini");
  EXPECT_EQ(ini.readInteger("FormSize", "Width", -1), width);
  EXPECT_NE(this->AppLog().find("程序退出"), std::string::npos);
}

// ---- The information strip and the bill wait's way on

// The bill does not come (fxsim never answers it) and the step wait has
// passed: besides the way out, the wait window offers the way on. The
// trader is told where to find the bill later, and the log-in goes on to the
// main window without a bill window, every step run once; the bill stays
// unconfirmed.
TYPED_TEST(BothEditionsE2E, AfterTheStepWaitTheTraderMayGoOnWithoutTheBill) {
  std::atomic<int> asked{0};
  this->BillToConfirm(asked, false);
  this->Start();
  ASSERT_TRUE(fxtest::waitUntil([&] { return asked.load() == 1; }, 30000))
      << "stuck at step " << this->form_->Steps().CurrentStep();
  fxdesk::TfrmWaitting2* wait = this->WaitWindow();
  ASSERT_NE(wait, nullptr);
  auto* goOn = wait->findChild<QPushButton*>(QStringLiteral("btnEnter"));
  ASSERT_NE(goOn, nullptr);
  EXPECT_FALSE(goOn->isVisible());
  ASSERT_TRUE(fxtest::waitUntil([&] { return goOn->isVisible(); }, fxdesk::kDefaultStepWaitMs + 10000));
  EXPECT_EQ(goOn->text(), QStringLiteral("进入系统"));
  EXPECT_TRUE(wait->rect().contains(goOn->geometry()));
  EXPECT_FALSE(goOn->geometry().intersects(wait->btnExit->geometry()));

  this->boxes_.expect(fxdesk::kBillNotReturnedText, platform::ui::MsgResult::Ok);
  QTest::mouseClick(goOn, Qt::LeftButton);
  ASSERT_EQ(this->boxes_.unusedAnswers(), 0u);
  ASSERT_TRUE(this->RunSteps()) << "stuck at step " << this->form_->Steps().CurrentStep();
  EXPECT_EQ(this->form_->Steps().Started(), TypeParam::StepCodes());
  EXPECT_TRUE(this->form_->isVisible());
  EXPECT_FALSE(wait->isVisible());
  EXPECT_EQ(this->ShownBillWindow(), nullptr);
  EXPECT_EQ(asked.load(), 1);
  // The bill was not confirmed: opening orders stay refused.
  EXPECT_EQ(this->form_->Operator().TabConfirmFlag, "1");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return this->AppLog().find("『查询帐单』应答超时，继续后续步骤") != std::string::npos; }));
}

// The order hint's label of the window.
template <class TForm>
fxdesk::THintLabel* HintOf(TForm& form) {
  fxdesk::THintLabel* hint = nullptr;
  for (QLabel* label : form.template findChildren<QLabel*>())
    if (auto* h = dynamic_cast<fxdesk::THintLabel*>(label)) hint = h;
  return hint;
}

// What the window has yet to lay out and paint is done.
void Settle() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Whether the trader reads the hint whole: its lines (at most the strip's)
// each fit the label, and they are the whole text, or the last ends in an
// ellipsis and the tooltip holds the whole text.
::testing::AssertionResult ReadsWhole(const fxdesk::THintLabel& hint) {
  const QStringList lines = hint.ShownText().split(QChar('\n'));
  const QFontMetrics metrics(hint.font());
  const int room = hint.contentsRect().width() - hint.indent();
  if (lines.size() > fxdesk::THintLabel::kLines)
    return ::testing::AssertionFailure()
           << lines.size() << " lines in a strip of " << fxdesk::THintLabel::kLines;
  if (hint.contentsRect().height() < lines.size() * metrics.lineSpacing())
    return ::testing::AssertionFailure()
           << hint.contentsRect().height() << " pixels for " << lines.size() << " lines";
  for (const QString& line : lines)
    if (metrics.horizontalAdvance(line.trimmed()) > room)
      return ::testing::AssertionFailure()
             << "\"" << line.toStdString() << "\" runs past " << room << " pixels";
  if (lines.join(QString()) == hint.text()) return ::testing::AssertionSuccess();
  if (hint.Elided() && lines.back().endsWith(QChar(0x2026)) && hint.toolTip() == hint.text())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "shows \"" << hint.ShownText().toStdString() << "\" of \"" << hint.text().toStdString()
         << "\", tooltip \"" << hint.toolTip().toStdString() << "\"";
}

// A fill of an order from another terminal brings an order hint longer than
// a line of the strip above the trade pages, in a window the trader
// narrowed: it keeps to the strip, which keeps its height, and reads whole
// there or in its tooltip; the trade tabs and the order rows stay where they
// are on the screen, under the trader's mouse, and nothing is drawn over the
// tabs.
TYPED_TEST(BothEditionsE2E, ALongHintKeepsToItsStripWhileTheTabsAndOrderRowsStayInPlace) {
  // A working order the back end holds for the account: a buy below the market.
  ASSERT_NE(this->OrderElsewhere(5400, 1), 0);
  this->LogIn();
  auto& form = *this->form_;
  platform::ui::StringGrid& orders = TypeParam::Grid(form, "AdvGridEntrust");
  ASSERT_TRUE(TypeParam::TradePages(form)->currentWidget()->isAncestorOf(&orders));
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return !orders.cell(orders.columnByName("EntrustNo"), 1).empty(); }, 10000));
  // The trader narrowed the window: a fill's report is longer than a line of
  // the strip on any screen.
  constexpr int kNarrow = 760;
  form.resize(std::max(kNarrow, form.minimumSizeHint().width()), form.height());
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return form.width() <= std::max(kNarrow, form.minimumSizeHint().width());
  })) << form.width();
  QTableView* view = orders.view();
  const auto firstRowAt = [&] {
    return view->viewport()->mapToGlobal(view->visualRect(view->model()->index(0, 0)).topLeft());
  };
  QTabBar* tabs = TypeParam::TradePages(form)->tabBar();
  const auto tabsOnTheWindow = [&] {
    return form.grab().toImage().copy(QRect(tabs->mapTo(&form, QPoint(0, 0)), tabs->size()));
  };
  fxdesk::THintLabel* hint = HintOf(form);
  ASSERT_NE(hint, nullptr);
  QWidget* strip = hint->Strip();
  Settle();
  const int stripHeight = strip->height();
  const QPoint rowAt = firstRowAt();
  const QPoint tabsAt = tabs->mapToGlobal(QPoint(0, 0));
  const QImage tabsSeen = tabsOnTheWindow();

  // The VIP edition hears of fills on its push link once it has asked for
  // the account's reports; fxdesk's go to the session named.
  if constexpr (std::is_same_v<TypeParam, Vip>) {
    ASSERT_TRUE(this->sim_->WaitForSubscription(
        fxsim::kIssueOrderReport, std::string("1/") + TypeParam::kAccount, std::chrono::seconds(10)));
  }
  ASSERT_NE(this->OrderElsewhere(0, 1, this->SessionBesides(fxsim::Link::Trade)), 0);
  fxsim::MatchSimOrders(*this->sim_);
  ASSERT_TRUE(fxtest::waitUntil([&] { return hint->text().contains(QStringLiteral("成交")); }, 10000))
      << hint->text().toStdString();
  // What the hint set off in the window's layout is done.
  Settle();
  EXPECT_GT(hint->fontMetrics().horizontalAdvance(hint->text()), hint->contentsRect().width())
      << "the hint fits a line: " << hint->text().toStdString();
  EXPECT_TRUE(ReadsWhole(*hint));
  EXPECT_EQ(strip->height(), stripHeight);
  EXPECT_EQ(hint->geometry(), strip->rect());
  EXPECT_EQ(firstRowAt(), rowAt);
  EXPECT_EQ(tabs->mapToGlobal(QPoint(0, 0)), tabsAt);
  EXPECT_GE(tabsAt.y(), strip->mapToGlobal(QPoint(0, strip->height())).y());
  EXPECT_EQ(tabsOnTheWindow(), tabsSeen);
}

// What the X screen shows in the rectangle (global coordinates).
QImage ScreenPixels(const QRect& r) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The screen's pixels in the rectangle once two grabs in a row agree (the
// window has painted what it had to).
QImage SettledScreenPixels(const QRect& r) {
  QImage seen = ScreenPixels(r);
  fxtest::waitUntil(
      [&] {
        Settle();
        QImage now = ScreenPixels(r);
        const bool same = now == seen;
        seen = std::move(now);
        return same;
      },
      5000);
  return seen;
}

// Under a window manager, at the window's first size with the depth frame
// ticked as a trader keeps it: the trader types an order for SR701 at its
// upper limit and places it, looks at it on F4, and the back end fills it.
// The fill's report (two lines at the VIP edition's width) shows in the
// strip above the trade pages while the trade tabs and the order's row stay
// where they were, their pixels on the screen unchanged; the report reads
// whole in the strip or, hovered with the mouse, in its tooltip.
TYPED_TEST(BothEditionsE2E, OnAManagedScreenAFillsReportLeavesTheTradeTabsAndTheOrderRowInView) {
  if (!WindowManagerRuns()) GTEST_SKIP() << "needs a window manager on an X screen (ctest runs it under one)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  const auto pointerTo = [](QPoint at) {
    return Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
  };
  this->LogInActive();
  auto& form = this->form();
  ASSERT_TRUE(Framed(form));
  fxtest::SetBox(TypeParam::DepthBox(form), true);
  fxtest::waitUntil([&] { return bool(OnTheScreen(form)); }, 2000);
  fxdesk::THintLabel* hint = HintOf(form);
  ASSERT_NE(hint, nullptr);
  QWidget* strip = hint->Strip();

  // The order, typed as the trader types it.
  fxdesk::TEntryBoxControls& entry = TypeParam::Controls(form);
  const auto typeInto = [](QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
  };
  typeInto(entry.cbbEntrustCode->lineEdit(), QStringLiteral("SR701"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !TypeParam::UpLimit(form)->Text().empty(); }, 5000));
  typeInto(entry.edtEntrustPrice,
           QString::fromStdString(platform::trimBlanks(TypeParam::UpLimit(form)->Text())));
  typeInto(entry.edtEntrustAmount, QStringLiteral("1"));
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return this->sim_->Requests(TypeParam::kSendEntrust).size() == 1; }, 10000))
      << form.StatusText().toStdString();

  // F4 lists it, whether or not the refresh that follows the order's answer
  // came just before: that refresh leaves the key's guard alone.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  platform::ui::StringGrid& orders = TypeParam::Grid(form, "AdvGridQueryEntrust");
  const int number = orders.columnByName("EntrustNo");
  const int code = orders.columnByName("ContractCode");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return orders.view()->isVisible() && !platform::trimBlanks(orders.cell(number, 1)).empty(); },
      10000));
  const std::string no = platform::trimBlanks(orders.cell(number, 1));
  QTableView* view = orders.view();
  const auto cellOnTheScreen = [&](int col) {
    const QRect cell = view->visualRect(view->model()->index(0, col));
    return QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
  };
  QTabBar* tabs = TypeParam::TradePages(form)->tabBar();
  const auto tabsOnTheScreen = [&] { return QRect(tabs->mapToGlobal(QPoint(0, 0)), tabs->size()); };

  // The VIP edition hears of fills on its push link once it has asked for
  // the account's reports.
  if constexpr (std::is_same_v<TypeParam, Vip>) {
    ASSERT_TRUE(this->sim_->WaitForSubscription(
        fxsim::kIssueOrderReport, std::string("1/") + TypeParam::kAccount, std::chrono::seconds(10)));
  }
  // The trader's mouse rests away from the window.
  pointerTo(ManagedFrame(form).bottomRight() + QPoint(10, 10));
  Settle();
  const int stripHeight = strip->height();
  const QRect tabsAt = tabsOnTheScreen();
  const QRect numberAt = cellOnTheScreen(number), codeAt = cellOnTheScreen(code);
  const QImage tabsSeen = SettledScreenPixels(tabsAt);
  const QImage numberSeen = SettledScreenPixels(numberAt), codeSeen = SettledScreenPixels(codeAt);

  ASSERT_GT(fxsim::MatchSimOrders(*this->sim_), 0);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return hint->text().contains(QStringLiteral("成交")) &&
               hint->text().contains(QString::fromStdString("[" + no + "]"));
      },
      10000))
      << hint->text().toStdString();
  const QString report = hint->text();
  Settle();
  if constexpr (std::is_same_v<TypeParam, Vip>) {
    EXPECT_EQ(hint->ShownText().count(QChar('\n')), 1) << "the report in one line: " << report.toStdString();
  }
  EXPECT_TRUE(ReadsWhole(*hint));
  EXPECT_EQ(strip->height(), stripHeight);
  EXPECT_EQ(platform::trimBlanks(orders.cell(number, 1)), no);
  EXPECT_EQ(tabsOnTheScreen(), tabsAt);
  EXPECT_EQ(cellOnTheScreen(number), numberAt);
  EXPECT_EQ(cellOnTheScreen(code), codeAt);
  EXPECT_TRUE(SettledScreenPixels(tabsAt) == tabsSeen) << "the trade tabs look otherwise";
  EXPECT_TRUE(SettledScreenPixels(numberAt) == numberSeen) << "the order's number looks otherwise";
  EXPECT_TRUE(SettledScreenPixels(codeAt) == codeSeen) << "the order's contract looks otherwise";

  // The mouse on the strip shows the report whole.
  pointerTo(hint->mapToGlobal(hint->rect().center()));
  EXPECT_TRUE(fxtest::waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == report; }, 5000))
      << QToolTip::text().toStdString();
  pointerTo(ManagedFrame(form).bottomRight() + QPoint(10, 10));
}

// The trader takes the frame's bottom-right corner and drags it by `by`,
// further than the window may go: the window manager stops the window at its
// least size. True once the window has stopped there.
bool DragFrameCornerToItsLeast(const QWidget& window, QPoint by) {
  const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
  const auto least = [&] {
    return (by.x() >= 0 || window.width() == window.minimumWidth()) &&
           (by.y() >= 0 || window.height() == window.minimumHeight());
  };
  for (int attempt = 0; attempt < 3 && !least(); ++attempt) {
    const QPoint grip = ManagedFrame(window).bottomRight() - QPoint(2, 2);
    const QPoint to = grip + by;
    if (!Xdotool(QStringList{QStringLiteral("mousemove")} + at(grip) +
                 QStringList{QStringLiteral("mousedown"), QStringLiteral("1")}))
      return false;
    const bool followed = fxtest::waitUntil(
        [&] {
          Xdotool(QStringList{QStringLiteral("mousemove")} + at(to + QPoint(1, 1)));
          Xdotool(QStringList{QStringLiteral("mousemove")} + at(to));
          QApplication::processEvents();
          return least();
        },
        3000);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (followed) return true;
  }
  return least();
}

// The whole order rows the trade pages' order table shows.
template <class TEdition>
int OrderRowsShown(typename TEdition::Form& form) {
  const platform::ui::StringGrid& orders = TEdition::Grid(form, "AdvGridEntrust");
  return orders.view()->viewport()->height() / orders.dataRowHeight();
}

// Under a window manager, with the depth frame ticked and SR701 looked up,
// the trader chooses the entry strip in 委托参数 while the flow page shows
// (no order table in view), then goes back to the orders: the window takes
// the screen's room for the order rows, frame on the screen, until its table
// shows the rows the window keeps room for, or its frame is as high as the
// screen; the same rule in both editions, so that neither shows fewer rows
// than the other on the same screen.
TYPED_TEST(BothEditionsE2E, UnderAWindowManagerTheStripChosenOnTheFlowPageGivesTheOrderRowsTheScreensRoom) {
  if (!WindowManagerRuns()) GTEST_SKIP() << "needs a window manager on an X screen (ctest runs it under one)";
  this->LogInActive();
  auto& form = this->form();
  ASSERT_TRUE(Framed(form));
  fxtest::SetBox(TypeParam::DepthBox(form), true);
  platform::ui::StringGrid& depth = TypeParam::DepthGrid(form);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bool(DepthShowsWhole(depth, form)); }, 5000));
  // SR701 looked up in the entry on the 郑州 prices: the depth frame shows it.
  fxtest::ClickPage(TypeParam::PricePages(form), "郑州");
  QComboBox* code = TypeParam::CodeBox(form);
  QTest::mouseClick(code->lineEdit(), Qt::LeftButton);
  QTest::keyClicks(QApplication::focusWidget(), "SR701");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !TypeParam::UpLimit(form)->Text().empty(); }, 5000));
  fxtest::ClickPage(TypeParam::TradePages(form), "F9流水查询");
  ChooseTheStrip<TypeParam>(this->modals_, form);
  fxtest::ClickPage(TypeParam::TradePages(form), "F3委托挂单");
  const QRect area = form.screen()->availableGeometry();
  const auto roomGiven = [&] {
    const QRect frame = ManagedFrame(form);
    return area.contains(frame) &&
           (OrderRowsShown<TypeParam>(form) >= fxdesk::kLeastTradeRows || frame.height() == area.height());
  };
  fxtest::waitUntil(roomGiven, 5000);
  EXPECT_TRUE(OnTheScreen(form));
  const QRect frame = ManagedFrame(form);
  EXPECT_TRUE(OrderRowsShown<TypeParam>(form) >= fxdesk::kLeastTradeRows || frame.height() == area.height())
      << OrderRowsShown<TypeParam>(form) << " order rows in a window " << Described(frame) << " on a screen "
      << area.width() << "x" << area.height();
}

// Whether the control shows whole in the window: nothing of it clipped by
// the panels it lies in.
::testing::AssertionResult ShownWhole(const QWidget& control, const std::string& what) {
  if (!control.isVisible()) return ::testing::AssertionFailure() << what << " is not shown";
  const QRect seen = control.visibleRegion().boundingRect();
  if (seen == control.rect()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " shows " << seen.width() << "x" << seen.height() << " of "
                                       << control.width() << "x" << control.height();
}

// Under a window manager the trader drags the frame's corner 47 pixels up,
// lower than the layout makes the window, and leaves from the menu: at each
// of the next two starts the window is where and as high as it was, frame
// included, and the entry's last information box shows whole in it.
TYPED_TEST(BothEditionsE2E, UnderAWindowManagerAWindowDraggedLowerComesBackAsLowAsTheTraderLeftIt) {
  if (!WindowManagerRuns()) GTEST_SKIP() << "needs a window manager on an X screen (ctest runs it under one)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  this->LogInActive();
  ASSERT_TRUE(Framed(this->form()));
  ASSERT_TRUE(DragFrameCorner(this->form(), {0, -47})) << Described(ManagedFrame(this->form()));
  const QRect left = ManagedFrame(this->form());
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start) + " after the drag");
    ASSERT_NO_FATAL_FAILURE(this->LeaveFromTheMenu());
    this->form_.reset();  // the program ends with its window
    this->LogInActive();
    ASSERT_TRUE(Framed(this->form()));
    fxtest::waitUntil([&] { return ManagedFrame(this->form()) == left; }, 10000);
    EXPECT_EQ(Described(ManagedFrame(this->form())), Described(left));
    EXPECT_TRUE(OnTheScreen(this->form()));
    EXPECT_TRUE(ShownWhole(*TypeParam::UpLimit(this->form()), "涨停价"));
  }
}

// Whether the status bar's texts and pictures each lie whole within the bar,
// none over another; the status line's text whole as well.
::testing::AssertionResult StatusBarWhole(QStatusBar& bar, const QString& statusText) {
  std::vector<const QWidget*> shown;
  for (const QObject* o : bar.children())
    if (const auto* w = qobject_cast<const QWidget*>(o); w != nullptr && w->isVisible() && w->width() > 0)
      shown.push_back(w);
  for (const QWidget* w : shown) {
    const std::string name = w->objectName().toStdString();
    if (!bar.rect().contains(w->geometry()))
      return ::testing::AssertionFailure() << name << " runs past the status bar " << bar.width() << " wide";
    for (const QWidget* other : shown)
      if (other != w && !w->isAncestorOf(other) && !other->isAncestorOf(w) &&
          w->geometry().intersects(other->geometry()))
        return ::testing::AssertionFailure() << name << " lies over " << other->objectName().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(w); label != nullptr && !label->text().isEmpty())
      if (auto whole = Whole(label->font(), label->text(), label->contentsRect().width(), name); !whole)
        return whole;
  }
  for (const QLabel* label : bar.findChildren<QLabel*>())
    if (label->isVisible() && label->text() == statusText)
      return Whole(label->font(), statusText, label->contentsRect().width(), "the status line");
  return ::testing::AssertionSuccess();
}

// Under a window manager the trader drags the frame's corner as far left as
// the window goes: at that least width every trade and price tab still
// shows whole, and so do the status bar's texts, none over another.
TYPED_TEST(BothEditionsE2E, UnderAWindowManagerAtItsLeastWidthTheTabsAndTheStatusBarShowWhole) {
  if (!WindowManagerRuns()) GTEST_SKIP() << "needs a window manager on an X screen (ctest runs it under one)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  this->LogInActive();
  auto& form = this->form();
  ASSERT_TRUE(Framed(form));
  ASSERT_TRUE(DragFrameCornerToItsLeast(form, {-form.width(), 0})) << Described(ManagedFrame(form));
  SCOPED_TRACE("at " + Described(ManagedFrame(form)));
  QTabWidget* trade = TypeParam::TradePages(form);
  fxtest::waitUntil(
      [&] { return bool(TabsWhole(*trade)) && bool(StatusBarWhole(*form.statusBar(), form.StatusText())); },
      2000);
  EXPECT_TRUE(TabsWhole(*trade));
  EXPECT_TRUE(TabsWhole(*TypeParam::PricePages(form)));
  EXPECT_TRUE(StatusBarWhole(*form.statusBar(), form.StatusText()));
  EXPECT_TRUE(OnTheScreen(form));
}

// A system message the back end pushes pops up beside the screen's edge
// under a window manager: over the window it covers neither the fund bar's
// figures, nor the status bar's texts and link pictures, nor a trade tab or
// order.
TYPED_TEST(BothEditionsE2E, UnderAWindowManagerAPushedMessageLeavesTheFiguresAndTheLinkPicturesInView) {
  if (!WindowManagerRuns()) GTEST_SKIP() << "needs a window manager on an X screen (ctest runs it under one)";
  this->LogInActive();
  auto& form = this->form();
  ASSERT_TRUE(Framed(form));
  ASSERT_TRUE(this->sim_->WaitForSubscription(fxsim::kIssueSystemMessage, "0/0", std::chrono::seconds(10)));
  ASSERT_GE(this->sim_->PushSystemMessage(0, "重新注册成功"), 1);
  fxdesk::TfrmKvMsgHint* popUp = nullptr;
  // The pop-up slides in to its whole size.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* hint = qobject_cast<fxdesk::TfrmKvMsgHint*>(w); hint != nullptr && hint->isVisible())
            popUp = hint;
        return popUp != nullptr && popUp->height() == fxdesk::TfrmKvMsgHint::kHeight &&
               popUp->width() == fxdesk::TfrmKvMsgHint::kWidth;
      },
      10000));
  const QRect over = popUp->geometry();
  SCOPED_TRACE("the pop-up at " + Described(over) + ", the window at " + Described(ManagedFrame(form)));
  const auto onScreen = [](const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); };
  const auto covers = [&](const QWidget& w) { return w.isVisible() && over.intersects(onScreen(w)); };
  EXPECT_TRUE(form.screen()->availableGeometry().contains(over));
  if (fxdesk::TFundBar* bar = TypeParam::FundBar(form)) {
    EXPECT_FALSE(covers(*bar->Panel())) << "the fund bar";
  }
  EXPECT_FALSE(covers(*form.statusBar())) << "the status bar";
  QTabBar* tabs = TypeParam::TradePages(form)->tabBar();
  EXPECT_FALSE(covers(*tabs)) << "the trade tabs";
}

// The VIP edition's "行情盘口" box moves into the price panel with the entry
// strip: 10 pixels left of the depth frame at the panel's right edge, at the
// edge itself while the frame is hidden, whatever size the window takes, and
// ticked it shows the whole frame.
class VipDepthBoxE2E : public BothEditionsE2E<Vip> {};

TEST_F(VipDepthBoxE2E, WithTheEntryStripTheDepthBoxKeepsToTheDepthFrameAtThePricePanelsRightEdge) {
  std::filesystem::create_directories(this->AccountDir());
  platform::IniFile(this->AccountDir() / "ZiZizuv.ini").writeString("EntrustOrder", "Style", "0");
  this->LogIn();
  vip::TfrmMain& form = *this->form_;
  ASSERT_TRUE(form.Entry().Horizontal());
  QCheckBox* box = form.Entry().chkShowLevelPrice;
  QWidget* prices = form.Panels().pnlPrice;
  QWidget* frame = form.Panels().pnlLevelPrice;
  const QTabBar* tabs = form.Prices().pgcPrice->tabBar();
  const auto boxRight = [&] { return box->geometry().right() + 1; };
  // Where the box belongs: left of the frame when ticked, else at the edge.
  const auto placed = [&] {
    return box->isChecked() ? frame->width() > 0 && boxRight() == frame->x() - 10
                            : boxRight() == prices->width() - 10;
  };
  ASSERT_EQ(box->parentWidget(), prices);
  for (int click = 0; click < 3; ++click) {
    SCOPED_TRACE(box->isChecked() ? "ticked" : "not ticked");
    EXPECT_TRUE(fxtest::waitUntil(placed, 2000))
        << "box ends at " << boxRight() << ", frame at " << frame->x() << ", panel " << prices->width();
    for (int i = 0; i < tabs->count(); ++i)
      EXPECT_FALSE(box->geometry().intersects(tabs->tabRect(i).translated(tabs->mapTo(prices, QPoint(0, 0)))))
          << "the box lies over the tab " << tabs->tabText(i).toStdString();
    if (box->isChecked()) {
      EXPECT_TRUE(fxtest::waitUntil([&] { return bool(DepthShowsWhole(Vip::DepthGrid(form), form)); }, 2000));
      EXPECT_TRUE(DepthShowsWhole(Vip::DepthGrid(form), form));
      EXPECT_TRUE(form.screen()->availableGeometry().contains(ManagedFrame(form)));
    }
    fxtest::ClickBox(box);
  }
}

}  // namespace
}  // namespace viptest
