// The post-login step mechanics both editions share, with a step table of the
// test's own: each step's progress reaches the wait window, a step whose
// completion never comes is reported under the edition's step name and the
// sequence goes on, and the next step is posted to the main window with the
// fixed tag; with either edition's own steps, a step that waits for the user
// is never cut short and every step has a name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/login/ufrmWaitting.h"
#include "mainwindow/startup/uLoginStepFlow.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "tests/support/QtTestApp.h"
#include "tradelink/links/uLinkCore.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "vip/window/startup/uLoginSteps.h"

namespace fxdesk {
namespace {

// Request 1 shows the wait window and is never answered; step 101 waits for
// the user; request 3 completes by posting the next step.
class StepFlow : public TLoginStepFlow {
 public:
  explicit StepFlow(testing::FakeMainWindowServices& services)
      : TLoginStepFlow({{1, 101, 3}, [](std::int32_t code) { return "步骤" + std::to_string(code); }},
                       StepOutletOf(services, kStatusError, lkApp)) {}

  std::vector<std::int32_t> ran;

 protected:
  void RunStep(std::int32_t code) override {
    ran.push_back(code);
    if (code == 1) ShowWaitWindow();
    if (code == 3) PostNextStep();
  }
  void StepFailed(const std::exception&) override {}
};

class LoginStepFlow : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDispatcher(&dispatcher_); }
  void TearDown() override { platform::setDispatcher(nullptr); }

  platform::ui::QtDispatcher dispatcher_;
  testing::FakeMainWindowServices services_;
};

TEST_F(LoginStepFlow, ASilentStepIsReportedByItsNameAndTheNextStepIsPostedWithTheTag) {
  StepFlow flow(services_);
  flow.SetStepWait(20);
  flow.RunNextLoginStep();
  ASSERT_NE(flow.WaitWindow(), nullptr);
  const platform::WindowHandle wait = flow.WaitWindow()->handle();

  // Step 1's wait runs out: said on the wait window, the status line and the
  // application log; step 101 follows at once.
  ASSERT_TRUE(fxtest::waitUntil([&] { return flow.CurrentStep() == 101; }));
  const std::string text = "『步骤1』应答超时，继续后续步骤";
  EXPECT_EQ(services_.statusLines,
            (std::vector<testing::FakeMainWindowServices::Line>{{kStatusError, text}}));
  EXPECT_EQ(services_.LogTexts(lkApp), (std::vector<std::string>{text}));
  using PostedTo = testing::FakeMainWindowServices::PostedTo;
  EXPECT_EQ(services_.postedTo,
            (std::vector<PostedTo>{{wait, WM_STEP_PROGRESS, static_cast<platform::WParam>(-1), 1},
                                   {wait, WM_STEP_PROGRESS, 0, 101}}));

  // The user closes its window; step 3 posts the next step with the fixed tag.
  flow.RunNextLoginStep();
  EXPECT_EQ(flow.ran, (std::vector<std::int32_t>{1, 101, 3}));
  ASSERT_FALSE(services_.posted.empty());
  EXPECT_EQ(services_.posted.back(), (testing::FakeMainWindowServices::Posted{
                                         WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0}));
  flow.Close();
  EXPECT_FALSE(flow.WaitWindow()->isVisible());
}

// The step that shows the wait window and then builds the trade window keeps
// the main thread busy: the build runs only once the wait window has drawn
// itself, so the trader never sees it as a black box meanwhile; a wait
// window closed before that (the trader left) builds nothing.
// showFirst: step 1 shows the wait window alone and step 3 builds, as when
// an earlier step showed it.
class BuildAfterWaitFlow : public TLoginStepFlow {
 public:
  explicit BuildAfterWaitFlow(testing::FakeMainWindowServices& services, bool showFirst = false)
      : TLoginStepFlow({{1, 3}, [](std::int32_t code) { return "步骤" + std::to_string(code); }},
                       StepOutletOf(services, kStatusError, lkApp)),
        showFirst_(showFirst) {}
  int paintsBeforeBuild = -1;
  int paints = 0;

 protected:
  void RunStep(std::int32_t code) override {
    if (showFirst_ && code == 1) {
      ShowWaitWindow();
      PostNextStep();
      return;
    }
    if (code != (showFirst_ ? 3 : 1)) return;
    ShowWaitWindow([this] {
      paintsBeforeBuild = paints;
      PostNextStep();
    });
  }
  void StepFailed(const std::exception&) override {}

 private:
  bool showFirst_;
};

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(BuildAfterWaitFlow& flow) : flow_(flow) { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == flow_.WaitWindow()) ++flow_.paints;
    return false;
  }

 private:
  BuildAfterWaitFlow& flow_;
};

TEST_F(LoginStepFlow, TheTradeWindowIsBuiltOnlyOnceTheWaitWindowHasDrawnItself) {
  for (const bool leaveFirst : {false, true}) {
    SCOPED_TRACE(leaveFirst ? "the trader leaves first" : "the steps go on");
    BuildAfterWaitFlow flow(services_);
    PaintCounter counter(flow);
    flow.SetStepWait(0);
    flow.RunNextLoginStep();
    ASSERT_NE(flow.WaitWindow(), nullptr);
    EXPECT_EQ(flow.paintsBeforeBuild, -1);  // not inside the step that showed it
    if (leaveFirst) {
      flow.WaitWindow()->Leave();  // what 退出系统 does once confirmed
      QElapsedTimer waited;
      waited.start();
      while (waited.elapsed() < 2 * TfrmWaitting2::kDrawnWaitMs) QCoreApplication::processEvents();
      EXPECT_EQ(flow.paintsBeforeBuild, -1);
      continue;
    }
    ASSERT_TRUE(fxtest::waitUntil([&] { return flow.paintsBeforeBuild >= 0; }));
    EXPECT_GE(flow.paintsBeforeBuild, 1);
    ASSERT_FALSE(services_.posted.empty());
    EXPECT_EQ(services_.posted.back().msg, WM_NEXT_STEP);
    flow.Close();
  }
}

// A wait window that has drawn itself already (an earlier step showed it, or
// it painted while the events after its show were processed) is not waited
// for again: the build follows as soon as the events already due have run.
TEST_F(LoginStepFlow, AWaitWindowThatHasDrawnItselfIsNotWaitedForAgain) {
  BuildAfterWaitFlow flow(services_, /*showFirst=*/true);
  PaintCounter counter(flow);
  flow.SetStepWait(0);
  flow.RunNextLoginStep();
  ASSERT_NE(flow.WaitWindow(), nullptr);
  ASSERT_TRUE(fxtest::waitUntil([&] { return flow.paints >= 1; }));
  flow.WMNextStep(static_cast<std::intptr_t>(kFixedTagValue));
  ASSERT_EQ(flow.CurrentStep(), 3);
  // No wait here: a build held for the window's paint would need its
  // fallback time to pass first.
  for (int i = 0; i < 20 && flow.paintsBeforeBuild < 0; ++i) QCoreApplication::processEvents();
  EXPECT_GE(flow.paintsBeforeBuild, 1);
  flow.Close();
}

// WM_NEXT_STEP moves the steps only with the fixed tag in wParam: a note with
// any other value is not the steps' own and leaves the running step alone.
TEST_F(LoginStepFlow, OnlyANextStepNoteWithTheFixedTagMovesTheSteps) {
  StepFlow flow(services_);
  flow.SetStepWait(0);
  flow.RunNextLoginStep();
  ASSERT_EQ(flow.CurrentStep(), 1);
  QCoreApplication::processEvents();  // what was queued before step 1 began has run
  for (const std::intptr_t other : {std::intptr_t{0}, std::intptr_t{-1}, std::intptr_t{kFixedTagValue} + 1}) {
    flow.WMNextStep(other);
    EXPECT_EQ(flow.CurrentStep(), 1) << other;
  }
  flow.WMNextStep(static_cast<std::intptr_t>(kFixedTagValue));
  EXPECT_EQ(flow.CurrentStep(), 101);
  flow.Close();
}

// The trade link comes back while request 1 waits: request 1 asks again, and
// a note of its first run queued before no longer moves the steps; it stays
// one step. Step 101, waiting for the user, asks nothing again.
TEST_F(LoginStepFlow, ARequestStepAsksAgainWhenTheTradeLinkIsBack) {
  StepFlow flow(services_);
  flow.SetStepWait(0);
  flow.RunNextLoginStep();
  QCoreApplication::processEvents();  // what was queued before step 1 began has run
  platform::dispatcher().post([&] { flow.WMNextStep(static_cast<std::intptr_t>(kFixedTagValue)); });
  flow.TradeLinkBack();
  QCoreApplication::processEvents();
  EXPECT_EQ(flow.ran, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(flow.CurrentStep(), 1);
  flow.WMNextStep(static_cast<std::intptr_t>(kFixedTagValue));
  EXPECT_EQ(flow.CurrentStep(), 101);
  flow.TradeLinkBack();
  EXPECT_EQ(flow.ran, (std::vector<std::int32_t>{1, 1, 101}));
  EXPECT_EQ(flow.Started(), (std::vector<std::int32_t>{1, 101}));
  flow.Close();
}

// The bill's steps: 1521 shows the wait window and asks for the bill, which
// the test brings (or not); 102 shows it; 3 follows.
class BillFlow : public TLoginStepFlow {
 public:
  explicit BillFlow(testing::FakeMainWindowServices& services)
      : TLoginStepFlow({{kBillStep, 102, 3},
                        [](std::int32_t code) {
                          return code == kBillStep ? std::string("查询帐单") : "步骤" + std::to_string(code);
                        }},
                       StepOutletOf(services, kStatusError, lkApp)) {
    BillSeams().QueryBill = [this](std::string_view part) { asked.emplace_back(part); };
    BillSeams().ShowBillWindow = [this](const std::filesystem::path&) { ++billWindows; };
    BillSeams().LeaveBill = [this] { ++billsLeft; };
  }

  std::vector<std::string> asked;
  int billWindows = 0;
  int billsLeft = 0;

 protected:
  void RunStep(std::int32_t code) override {
    if (code == kBillStep) {
      ShowWaitWindow();
      QueryBillStep("1");
    }
    if (code == 102) ShowBillStep();
  }
};

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The trade link drops while the steps wait for the bill: the wait window
// says so, also after the step wait has passed, and not the bill any more;
// once the link is back it names the bill again and the bill is asked again.
// Both texts show whole beside the buttons the wait offers.
TEST_F(LoginStepFlow, TheBillWaitSaysTheTradeLinkIsDownWhileItIs) {
  BillFlow flow(services_);
  flow.SetStepWait(20);
  flow.RunNextLoginStep();
  TfrmWaitting2* wait = flow.WaitWindow();
  ASSERT_NE(wait, nullptr);
  const QString bill = QStringLiteral("正在等待『查询帐单』应答...");
  const QString down = Q(kTradeLinkDownText);
  EXPECT_EQ(wait->lbl1->text(), bill);

  flow.TradeLinkDown();
  EXPECT_EQ(wait->lbl1->text(), down);
  ASSERT_TRUE(fxtest::waitUntil([&] { return wait->btnEnter->isVisible() && wait->btnExit->isVisible(); }));
  EXPECT_EQ(wait->lbl1->text(), down);
  flow.TradeLinkDown();  // a reconnect that failed says it again
  EXPECT_EQ(wait->lbl1->text(), down);

  flow.TradeLinkBack();
  EXPECT_EQ(wait->lbl1->text(), bill);
  EXPECT_EQ(flow.asked, (std::vector<std::string>{"-1", "-1"}));
  EXPECT_EQ(flow.CurrentStep(), TLoginStepFlow::kBillStep);

  const QFontMetrics metrics(wait->lbl1->font());
  for (const QString& text : {bill, down})
    EXPECT_LE(metrics.horizontalAdvance(text), wait->lbl1->width()) << text.toStdString();
  EXPECT_LT(wait->lbl1->geometry().right(), wait->btnEnter->geometry().left());
  EXPECT_LT(wait->btnEnter->geometry().right(), wait->btnExit->geometry().left());
  EXPECT_TRUE(wait->rect().contains(wait->btnExit->geometry()));
  flow.Close();
}

// Answers every box with OK, doing `meanwhile` while it shows.
class BoxWithMeanwhile : public platform::ui::MessageBoxPresenter {
 public:
  platform::ui::MsgResult present(const platform::ui::MessageBoxRequest& request) override {
    shown.push_back(request);
    if (meanwhile) meanwhile();
    return platform::ui::MsgResult::Ok;
  }
  std::vector<platform::ui::MessageBoxRequest> shown;
  std::function<void()> meanwhile;
};

// The bill does not come and the step wait has passed: "进入系统" tells the
// trader where to find the bill later and goes on; the bill step counts as
// not answered (said as a step that timed out), no bill window shows and
// the bill is left to its page. A bill that comes while the box shows is
// shown as usual, and nothing is skipped.
TEST_F(LoginStepFlow, AfterTheStepWaitTheTraderMayGoOnWithoutTheBill) {
  for (const bool billComesMeanwhile : {false, true}) {
    SCOPED_TRACE(billComesMeanwhile ? "the bill comes while the box shows" : "no bill");
    testing::FakeMainWindowServices services;
    BoxWithMeanwhile boxes;
    platform::ui::ScopedMessageBoxPresenter scoped{boxes};
    BillFlow flow(services);
    flow.SetStepWait(400);
    QElapsedTimer sinceStart;
    sinceStart.start();
    flow.RunNextLoginStep();
    TfrmWaitting2* wait = flow.WaitWindow();
    ASSERT_NE(wait, nullptr);
    // Showing the wait window runs its events: on a loaded machine the step
    // wait may already have passed by the first look, and then the button
    // rightly shows.
    const bool visibleAtFirst = wait->btnEnter->isVisible();
    if (sinceStart.elapsed() < 400) {
      EXPECT_FALSE(visibleAtFirst);
    }
    ASSERT_TRUE(fxtest::waitUntil([&] { return wait->btnEnter->isVisible(); }));
    EXPECT_EQ(wait->btnEnter->text(), QStringLiteral("进入系统"));
    QCoreApplication::processEvents();  // what was queued before the bill step began has run
    if (billComesMeanwhile)
      boxes.meanwhile = [&] { flow.WMNextStep(static_cast<std::intptr_t>(kFixedTagValue)); };

    wait->btnEnter->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, kBillNotReturnedText);
    EXPECT_EQ(boxes.shown[0].buttons, platform::ui::MsgButtons::Ok);
    EXPECT_EQ(flow.CurrentStep(), 102);
    if (billComesMeanwhile) {
      EXPECT_EQ(flow.billWindows, 1);
      EXPECT_EQ(flow.billsLeft, 0);
      EXPECT_TRUE(services.statusLines.empty()) << services.StatusText();
      flow.Close();
      continue;
    }
    EXPECT_EQ(flow.billWindows, 0);
    EXPECT_EQ(flow.billsLeft, 1);
    const std::string text = "『查询帐单』应答超时，继续后续步骤";
    EXPECT_EQ(services.statusLines,
              (std::vector<testing::FakeMainWindowServices::Line>{{kStatusError, text}}));
    EXPECT_EQ(services.LogTexts(lkApp), (std::vector<std::string>{text}));
    // Step 102 had no bill to show and posted the next step.
    QCoreApplication::processEvents();
    flow.WMNextStep(static_cast<std::intptr_t>(kFixedTagValue));
    EXPECT_EQ(flow.Started(), (std::vector<std::int32_t>{TLoginStepFlow::kBillStep, 102, 3}));
    EXPECT_EQ(flow.asked, (std::vector<std::string>{"-1"}));
    flow.Close();
  }
}

// An edition's steps: each of its own steps keeps a window open for the user
// (a nested event loop, as a modal dialog runs) far longer than the step wait;
// each request is answered at once.
class EditionFlow : public TLoginStepFlow {
 public:
  EditionFlow(TStepTable steps, testing::FakeMainWindowServices& services)
      : TLoginStepFlow(std::move(steps), StepOutletOf(services, kStatusError, lkApp)) {}

  std::vector<std::int32_t> ran;

 protected:
  void RunStep(std::int32_t code) override {
    ran.push_back(code);
    if (!IsLocalStep(code)) return;
    // The step wait, were it armed, was armed before this step ran and is
    // shorter: its time-out would come first.
    QEventLoop userReads;
    QTimer::singleShot(kUserReadsMs, &userReads, &QEventLoop::quit);
    userReads.exec();
  }
  void StepFailed(const std::exception&) override {}

 public:
  static constexpr int kStepWaitMs = 1;
  static constexpr int kUserReadsMs = 50;
};

struct TEdition {
  const char* name;
  std::function<TLoginStepFlow::TStepTable()> table;
};

TEST_F(LoginStepFlow, InBothEditionsAStepWaitingForTheUserIsNeverCutShortAndEveryStepHasAName) {
  const TEdition editions[] = {{"fxdesk", &fxdesk::LoginStepTable}, {"fxdeskvip", &vip::LoginStepTable}};
  for (const TEdition& edition : editions) {
    SCOPED_TRACE(edition.name);
    testing::FakeMainWindowServices services;
    const std::vector<std::int32_t> codes = edition.table().Codes;
    EditionFlow flow(edition.table(), services);
    flow.SetStepWait(EditionFlow::kStepWaitMs);
    while (flow.Remaining() > 0) flow.RunNextLoginStep();

    EXPECT_EQ(flow.ran, codes);
    EXPECT_TRUE(services.statusLines.empty()) << services.StatusText();
    for (std::int32_t code : codes) {
      const std::string name = flow.StepName(code);
      EXPECT_FALSE(name.empty()) << code;
      EXPECT_EQ(name.find("未定义"), std::string::npos) << code << " " << name;
    }
  }
}

}  // namespace
}  // namespace fxdesk
