#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QRawFont>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uMainTimers.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/uStatusLine.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TickClock.h"
#include "platform/core/WindowMessages.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/Screenshot.h"
#include "support/Eventually.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/links/uLinkCore.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/threads/uLogWriter.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/startup/uMainTimers.h"
#include "vip/window/startup/uTradeCore.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/ufrmMain.h"

using fxdesk::TfrmMain;

namespace {

// Number of pixels in the rectangle that differ from its top-left pixel.
int inkIn(const QImage& img, const QRect& r) {
  const QRgb background = img.pixel(r.topLeft());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixel(x, y) != background) ++n;
  return n;
}

}  // namespace

TEST(TfrmMain, ShellHasEmptyCaptionStatusBarAndIsTheRegisteredMainWindow) {
  EXPECT_EQ(fxdesk::frmMain, nullptr);
  platform::WindowHandle h = 0;
  {
    TfrmMain form;
    EXPECT_EQ(fxdesk::frmMain, &form);
    EXPECT_TRUE(form.windowTitle().isEmpty());
    EXPECT_NE(form.findChild<QStatusBar*>(), nullptr);
    EXPECT_EQ(form.centralWidget(), form.clientArea());
    EXPECT_EQ(form.clientArea()->layout(), form.clientLayout());
    h = form.handle();
    EXPECT_TRUE(platform::isWindow(h));
  }
  EXPECT_EQ(fxdesk::frmMain, nullptr);
  EXPECT_FALSE(platform::isWindow(h));
}

TEST(TfrmMain, DefaultFontHasChineseGlyphs) {
  TfrmMain form;
  const QFont font = form.font();
  const QString resolved = QFontInfo(font).family();
  const QStringList cjkFamilies = platform::ui::defaultFontFamilies().mid(0, 6);
  EXPECT_TRUE(cjkFamilies.contains(resolved)) << resolved.toStdString();
  const QRawFont raw = QRawFont::fromFont(font);
  for (char32_t c : {U'委', U'托', U'撤', U'单', U'！'}) {
    EXPECT_TRUE(raw.supportsCharacter(c)) << static_cast<unsigned>(c);
  }
}

TEST(TfrmMain, ShownFormGrabsAPaintedScreenshotWithChineseText) {
  TfrmMain form;
  form.resize(640, 400);
  form.show();
  // Shown and laid out: the status bar spans the form's bottom edge and its
  // own layout (message area, size grip) has followed.
  QStatusBar* status = form.statusBar();
  ASSERT_TRUE(fxtest::waitUntil([&] {
    const QRect bar = status->geometry();
    return form.isVisible() && bar.width() == form.width() && bar.bottom() == form.height() - 1 &&
           status->layout() != nullptr && status->layout()->geometry() == status->rect();
  }));
  form.statusBar()->showMessage(QString::fromUtf8("委托指令已发出！"));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("shots/fxdesk-main.png");  // folder made on demand
  QString error;
  ASSERT_TRUE(platform::ui::saveScreenshot(form, path, &error)) << error.toStdString();
  QImage shot(path);
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), form.size() * form.devicePixelRatio());

  // The status text is drawn: the bar's left part has ink, and at least as
  // much as the glyphs' own area suggests for real characters (an empty box
  // per character would draw far less).
  const QRect bar = form.statusBar()->geometry();
  const int textWidth =
      QFontMetrics(form.statusBar()->font()).horizontalAdvance(form.statusBar()->currentMessage());
  const QRect textArea(bar.left(), bar.top(), std::min(bar.width(), textWidth + 16), bar.height());
  EXPECT_GT(inkIn(shot, textArea), textWidth);
}

TEST(Screenshot, ReportsAPathThatCannotBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QWidget w;
  w.resize(10, 10);
  QString error;
  EXPECT_FALSE(platform::ui::saveScreenshot(w, dir.filePath("file/sub/x.png"), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(TfrmMain, PanelsDockWhereTheComponentsExpectThem) {
  TfrmMain form;
  form.resize(1000, 700);
  form.show();
  QCoreApplication::processEvents();
  const TfrmMain::TMainPanels& p = form.Panels();
  const int width = form.clientArea()->width();
  EXPECT_EQ(p.pnlPrice->geometry(), QRect(0, 0, width, 300));
  EXPECT_EQ(p.pnlEntrustHorizontal->height(), 0);
  EXPECT_EQ(p.pnlFrontFund->geometry().bottom(), form.clientArea()->height() - 1);
  EXPECT_EQ(p.pnlEntrust->geometry(), QRect(0, 0, 181, p.pnlCenter->height()));
  EXPECT_EQ(p.pnlLevelPrice->geometry().left(), 181);
  EXPECT_EQ(p.pnlTrade->geometry().left(), 181 + 175);

  // Hiding the depth panel gives its width to the trade pages.
  form.SetPanelExtent(p.pnlLevelPrice, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.PanelExtent(p.pnlLevelPrice), 0);
  EXPECT_EQ(p.pnlTrade->geometry().left(), 181);
  EXPECT_EQ(p.pnlTrade->width(), width - 181);
}

namespace {

using platform::ui::ScriptedPresenter;

// Both editions' main windows start the same way.
template <class TWindow>
class BothMainWindows : public ::testing::Test {};
using MainWindows = ::testing::Types<fxdesk::TfrmMain, vip::TfrmMain>;
TYPED_TEST_SUITE(BothMainWindows, MainWindows);

// A program folder where a folder the program needs cannot be made: the
// start-up ends with a box that names it.
TYPED_TEST(BothMainWindows, AStartInAFolderThatCannotBeWrittenSaysWhichFolder) {
  for (const char* blocked : {"Log", "res"}) {
    SCOPED_TRACE(blocked);
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    std::ofstream(folder / blocked) << "a file where the folder should be";
    ScriptedPresenter boxes;
    platform::ui::ScopedMessageBoxPresenter install(boxes);
    platform::setProgramFolder(folder);
    TypeParam form(nullptr, folder);
    EXPECT_FALSE(form.InitMainForm());
    const std::string text = "文件夹无法创建或写入，程序无法启动：" + (folder / blocked).string();
    EXPECT_EQ(form.StartError(), text);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, text);
    EXPECT_EQ(boxes.last().caption, "错误信息");
    platform::setProgramFolder({});
  }
}

// The trade link went down: its text stays on the status line while the
// link is down, whatever success a late answer reports; another failure
// replaces it, and once the link is back every text shows again.
TYPED_TEST(BothMainWindows, ATradeLinkDownTextStaysUntilTheLinkIsBack) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  platform::setProgramFolder(folder);
  {
    TypeParam form(nullptr, folder);
    ASSERT_TRUE(form.InitMainForm());
    const QString down = QString::fromUtf8(fxdesk::kTradeLinkDownText.data(),
                                           static_cast<qsizetype>(fxdesk::kTradeLinkDownText.size()));
    // As the link's close reports it: the text, then the icon.
    form.ShowStatusMessage(fxdesk::kStatusError, fxdesk::kTradeLinkDownText);
    form.SetLinkIconState(fxdesk::TLinkSide::Trade, 1);
    form.ShowStatusMessage(fxdesk::kStatusInfo, "『查资金』返回成功！");
    EXPECT_EQ(form.StatusText(), down);
    form.ShowStatusMessage(fxdesk::kStatusError, "委托失败");
    EXPECT_EQ(form.StatusText(), QStringLiteral("委托失败"));
    form.ShowStatusMessage(fxdesk::kStatusError, fxdesk::kTradeLinkDownText);
    form.SetLinkIconState(fxdesk::TLinkSide::Trade, 0);
    form.ShowStatusMessage(fxdesk::kStatusInfo, "『查资金』返回成功！");
    EXPECT_EQ(form.StatusText(), QStringLiteral("『查资金』返回成功！"));
    form.FormDestroy();
  }
  platform::setProgramFolder({});
}

// The account's order log cannot be written (a read-only disk; here a
// folder in its place): the records are lost, and the trader is told once,
// on the status line and in the application log, not once a record. The
// notice beside the status line keeps it in sight for the rest of the
// session, while the status line goes on saying what the program does.
TYPED_TEST(BothMainWindows, AnOrderLogThatCannotBeWrittenIsSaidOnce) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  platform::ui::ScopedQtDispatcher mainThread;
  platform::setProgramFolder(folder);
  const auto log = EntrustLogFileName("80001234", platform::localNow());
  ASSERT_TRUE(log);
  std::filesystem::create_directories(*log);
  const std::string text = "日志文件无法写入，记录未保存：" + log->string();
  {
    TypeParam form(nullptr, folder);
    ASSERT_TRUE(form.InitMainForm());
    ASSERT_TRUE(form.Core().OpenAccountLogs("80001234"));
    auto* notice = form.template findChild<QLabel*>(QStringLiteral("pnlLastingNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisibleTo(&form));
    for (int i = 0; i < 3; ++i) form.Core().WriteLog(lkEntrust, "一笔委托");
    EXPECT_TRUE(fxdesk::testing::eventually([&] {
      QCoreApplication::processEvents();
      return form.StatusText().toStdString() == text;
    }));
    // The records that follow are lost too: the notice beside the line
    // says so whatever the line says next, and names the file.
    const auto noticeShows = [&] {
      EXPECT_TRUE(notice->isVisibleTo(&form));
      EXPECT_TRUE(notice->text().startsWith(QStringLiteral("日志文件无法写入")))
          << notice->text().toStdString();
      EXPECT_EQ(notice->toolTip().toStdString(), text);
    };
    noticeShows();
    form.ShowStatusMessage(fxdesk::kStatusInfo, "正在等待『查资金』应答...");
    EXPECT_EQ(form.StatusText(), QStringLiteral("正在等待『查资金』应答..."));
    noticeShows();
    form.ShowStatusMessage(fxdesk::kStatusInfo, "『查资金』返回成功！");
    EXPECT_EQ(form.StatusText(), QStringLiteral("『查资金』返回成功！"));
    noticeShows();
    form.ShowStatusMessage(fxdesk::kStatusError, "委托失败");
    EXPECT_EQ(form.StatusText(), QStringLiteral("委托失败"));
    noticeShows();
    form.FormDestroy();
  }
  std::string appLog;
  for (const auto& e : std::filesystem::directory_iterator(folder / "Log"))
    if (e.is_regular_file()) appLog += platform::gbkToUtf8(fxdesk::testing::readBytes(e.path()));
  std::size_t said = 0;
  for (std::size_t at = appLog.find(text); at != std::string::npos; at = appLog.find(text, at + 1)) ++said;
  EXPECT_EQ(said, 1u) << appLog;
  platform::setProgramFolder({});
}

// The program closes while the main thread still gets work that writes the
// application log (a link that came up or went just before): the log
// threads stop one by one and serve the main thread meanwhile, and no such
// record may reach a log thread that is gone already. The records written
// before the close are all in the log.
TYPED_TEST(BothMainWindows, LogRecordsOfTheLastMomentsReachNoStoppedLogThread) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  platform::ui::ScopedQtDispatcher mainThread;
  platform::setProgramFolder(folder);
  {
    TypeParam form(nullptr, folder);
    ASSERT_TRUE(form.InitMainForm());
    ASSERT_TRUE(form.Core().OpenAccountLogs("80001234"));
    // Every log thread runs, so that each stop waits for its thread.
    for (int kind : {lkApp, lkEntrust, lkMessage}) form.Core().WriteLog(kind, "关闭之前");
    QTimer lastMoments;
    lastMoments.setInterval(0);
    QObject::connect(&lastMoments, &QTimer::timeout, [&form] { form.WriteLog(lkApp, "关闭之时"); });
    lastMoments.start();
    form.FormDestroy();
    lastMoments.stop();
  }
  std::string appLog;
  for (const auto& e : std::filesystem::directory_iterator(folder / "Log"))
    if (e.is_regular_file()) appLog += platform::gbkToUtf8(fxdesk::testing::readBytes(e.path()));
  EXPECT_NE(appLog.find("关闭之前"), std::string::npos) << appLog;
  platform::setProgramFolder({});
}

// An order report of the hint's own kind, its words repeated until it is
// about `lines` times the label's room (in pixels) long.
QString HintOfLines(const fxdesk::THintLabel& hint, int room, double lines) {
  const QString words = QStringLiteral("委托号：[1013]回报[成交价格：5604.00，数量：1]");
  const QFontMetrics metrics(hint.font());
  QString text = QStringLiteral("09:30:15->");
  for (int i = 0; metrics.horizontalAdvance(text) < static_cast<int>(lines * room); ++i)
    text += words[i % words.size()];
  return text;
}

// The order hint in its strip above the trade pages, at window widths from
// narrow to wide: a short hint, one of about a line and a third and one of
// several lines. The strip is two lines high from the start and keeps that
// height; the trade pages lie below it and never move. A hint up to two
// lines shows whole; a longer one shows its first two lines, the second cut
// short with an ellipsis, and its tooltip holds it whole.
TYPED_TEST(BothMainWindows, AHintShowsInItsTwoLineStripWithoutMovingOrCoveringTheTradePages) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  platform::setProgramFolder(folder);
  {
    TypeParam form(nullptr, folder);
    form.resize(900, 600);
    form.show();
    fxdesk::THintLabel* hint = nullptr;
    for (QLabel* label : form.template findChildren<QLabel*>())
      if (auto* h = dynamic_cast<fxdesk::THintLabel*>(label)) hint = h;
    ASSERT_NE(hint, nullptr);
    QWidget* strip = hint->Strip();
    QWidget* pages = form.Tables().pgcTrade();
    const QFontMetrics metrics(hint->font());
    for (const int width : {form.minimumSizeHint().width(), 900, 1400}) {
      SCOPED_TRACE("window " + std::to_string(width) + " wide");
      form.resize(width, 600);
      EXPECT_TRUE(fxdesk::testing::eventually([&] {
        QCoreApplication::processEvents();
        return form.width() == std::max(width, form.minimumWidth()) && hint->width() == strip->width();
      }));
      fxdesk::ClearHintLine(*hint);
      QCoreApplication::processEvents();
      const int stripHeight = strip->height();
      const QPoint pagesAt = pages->mapTo(&form, QPoint(0, 0));
      // Two lines of the font fit in the strip, and the pages lie below it.
      EXPECT_GE(hint->contentsRect().height(), fxdesk::THintLabel::kLines * metrics.lineSpacing());
      EXPECT_EQ(hint->geometry(), strip->rect());
      EXPECT_GE(pagesAt.y(), strip->mapTo(&form, QPoint(0, strip->height())).y());
      const int room = hint->contentsRect().width() - hint->indent();

      struct Case {
        const char* what;
        QString text;
        int lines;
        bool whole;
      };
      const Case cases[] = {
          {"short", QStringLiteral("下单成功"), 1, true},
          {"a line and a third", HintOfLines(*hint, room, 1.3), 2, true},
          {"several lines", HintOfLines(*hint, room, 4.5), 2, false},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A success: successive failures would carry their count, which the
        // hint strip's own tests check; the layout is the same for both.
        form.ShowEntrustHint(fxdesk::kHintOk, c.text.toStdString());
        QCoreApplication::processEvents();
        ASSERT_EQ(hint->text(), c.text);
        const QStringList lines = hint->ShownText().split(QChar('\n'));
        EXPECT_EQ(lines.size(), c.lines) << hint->ShownText().toStdString();
        for (const QString& line : lines)
          EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), room) << line.toStdString();
        EXPECT_EQ(hint->Elided(), !c.whole);
        if (c.whole) {
          EXPECT_EQ(lines.join(QString()), c.text);
        } else {
          EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
          EXPECT_TRUE(c.text.startsWith(lines.front()));
        }
        // The trader reads it whole on hover.
        EXPECT_EQ(hint->toolTip(), c.text);
        // Nothing moved, nothing lies over the pages.
        EXPECT_EQ(strip->height(), stripHeight);
        EXPECT_EQ(hint->geometry(), strip->rect());
        EXPECT_EQ(pages->mapTo(&form, QPoint(0, 0)), pagesAt);
      }
    }
  }
  platform::setProgramFolder({});
}

// What a crashed write left in the program folder is gone after the start.
TYPED_TEST(BothMainWindows, AStartRemovesWhatACrashedWriteLeft) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const auto leftover = folder / (".Client.ini.tmp" + std::to_string(dead) + "_3");
  std::ofstream(leftover) << "half a file";
  platform::setProgramFolder(folder);  // where the application log goes
  TypeParam form(nullptr, folder);
  ASSERT_TRUE(form.InitMainForm());
  EXPECT_FALSE(std::filesystem::exists(leftover));
  form.FormDestroy();
  platform::setProgramFolder({});
}

// The numbers an edition's order and orders query wait under: the VIP
// edition's order indicator carries the request's older number, its answer
// the order's own.
template <class TWindow>
struct OrderNumbers;
template <>
struct OrderNumbers<fxdesk::TfrmMain> {
  static constexpr std::int32_t wait = fxdesk::FN_SEND_ENTRUST;
  static constexpr std::int32_t answer = fxdesk::FN_SEND_ENTRUST;
  static constexpr std::int32_t query = fxdesk::FN_QUERY_ENTRUSTS;
};
template <>
struct OrderNumbers<vip::TfrmMain> {
  static constexpr std::int32_t wait = vip::kWaitingOrderNo;
  static constexpr std::int32_t answer = vip::FN_SEND_ENTRUST;
  static constexpr std::int32_t query = vip::FN_QUERY_ENTRUSTS;
};

// An order whose answer does not come within the time-out is named on the
// status line and in the order hint with its uncertain fate; another
// request's answer does not end its wait, and a query that waited after it
// does not hide it.
TYPED_TEST(BothMainWindows, AnOrderWithoutAnAnswerInTimeIsSaidToHaveAnUnknownFate) {
  using N = OrderNumbers<TypeParam>;
  const std::string order = "『委托确认』请求等待应答超时！委托结果未知，将显示在委托表中。";
  struct Case {
    const char* name;
    std::int32_t queryWait;  // a query waits too (0: none)
    std::int32_t answer;     // an answer that comes (0: none)
    bool timesOut;
  };
  const Case cases[] = {
      {"answered in time", 0, N::answer, false},
      {"another request's answer", N::query, N::query, true},
      {"a silent back end", N::query, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    platform::ManualTickClock clock(0xFFFFF000u);  // wraps during the wait
    platform::setTickClock(&clock);
    {
      TypeParam form(nullptr, std::filesystem::path(dir.path().toStdString()));
      form.ShowWaitingAnswer(N::wait);
      if (c.queryWait != 0) form.ShowWaitingAnswer(c.queryWait);
      if (c.answer != 0) form.FormState().FAnswerWaits.Answered(c.answer);
      // The status line says what is waited for last; only a time-out
      // replaces it.
      const std::string waiting = form.StatusText().toStdString();
      clock.advance(7999);
      form.Shell().Timers().tmrSysTimer();
      EXPECT_EQ(form.StatusText().toStdString(), waiting);
      clock.advance(1);
      form.Shell().Timers().tmrSysTimer();
      EXPECT_EQ(form.StatusText().toStdString(), c.timesOut ? order : waiting);
      EXPECT_EQ(form.EntrustHintText().toStdString(), c.timesOut ? order : "");
    }
    platform::setTickClock(nullptr);
  }
}

}  // namespace
