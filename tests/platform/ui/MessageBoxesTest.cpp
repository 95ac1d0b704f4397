/*
 * Checks message boxes at two levels. The first tests install a ScriptedPresenter or a small probe
 * through ScopedMessageBoxPresenter, so messageBox and showMessage are answered without a window
 * and each request can be read back. The later ones go past the installed presenter and call
 * QtMessageBoxPresenter directly through QtPresenterCase, whose timers act on the real QMessageBox
 * while present() is blocked in its modal loop. The installed presenter is shared state, so each
 * scripted test holds its scoped object for as long as it shows boxes.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "support/QtTestApp.h"

using namespace platform::ui;

TEST(ScriptedPresenter, RecordsEveryBoxAndAnswersFromTheScriptThenByDefault) {
  ScriptedPresenter script;
  ScopedMessageBoxPresenter install(script);
  // Answers are taken in the order given, one per box: the first box gets No, the second Cancel,
  // and the third finds the script empty.
  script.answer({MsgResult::No, MsgResult::Cancel});

  EXPECT_EQ(messageBox(nullptr, "确认撤单吗？", "提示", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);
  EXPECT_EQ(messageBox(nullptr, "b", "c2", MsgIcon::Warning, MsgButtons::YesNoCancel), MsgResult::Cancel);
  // Script used up: the box's default button answers.
  EXPECT_EQ(messageBox(nullptr, "c", "c3", MsgIcon::Error, MsgButtons::OkCancel, 1), MsgResult::Cancel);
  showMessage("委托指令已发出！");
  script.setDefaultAnswer(MsgResult::Yes);
  // A default answer set on the script outranks the box's own default button: button 1 of YesNo
  // would give No, yet Yes comes back.
  EXPECT_EQ(messageBox(nullptr, "d", "", MsgIcon::None, MsgButtons::YesNo, 1), MsgResult::Yes);

  const auto shown = script.shown();
  // Four messageBox calls and one showMessage. The showMessage box is entry 3 and shows what it
  // fills in itself: no caption, no icon, a single OK button.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].text, "确认撤单吗？");
  EXPECT_EQ(shown[0].caption, "提示");
  EXPECT_EQ(shown[0].icon, MsgIcon::Question);
  EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(shown[0].answer, MsgResult::No);
  EXPECT_EQ(shown[1].icon, MsgIcon::Warning);
  EXPECT_EQ(shown[2].defaultButton, 1);
  EXPECT_EQ(shown[3].text, "委托指令已发出！");
  EXPECT_EQ(shown[3].caption, "");
  EXPECT_EQ(shown[3].icon, MsgIcon::None);
  EXPECT_EQ(shown[3].buttons, MsgButtons::Ok);
  EXPECT_EQ(shown[3].answer, MsgResult::Ok);
  EXPECT_EQ(script.last().text, "d");
  EXPECT_EQ(script.unusedAnswers(), 0u);
}

TEST(ScriptedPresenter, ReportsBoxesNobodyScriptedAndChecksExpectedTexts) {
  ScriptedPresenter script;
  ScopedMessageBoxPresenter install(script);
  std::vector<std::string> reported;
  // Once a report callback is set, a box without a matching script entry returns None instead of
  // its default button's answer.
  script.reportUnscripted([&](const ScriptedPresenter::Shown& box) { reported.push_back(box.text); });
  // The expected text need only occur within the box's text: "撤单" is found in "确认撤单吗？" but not in
  // "下单确认".
  script.expect("撤单", MsgResult::Yes);

  // Another box first: reported, closed without a button, the entry kept.
  EXPECT_EQ(messageBox(nullptr, "下单确认", "", MsgIcon::Question, MsgButtons::YesNo), MsgResult::None);
  EXPECT_EQ(messageBox(nullptr, "确认撤单吗？", "", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
  // Nothing left: an OK box is not answered either.
  EXPECT_EQ(messageBox(nullptr, "完成", "", MsgIcon::Information, MsgButtons::Ok), MsgResult::None);
  // A plain answer is tied to no text, so it serves whatever box comes next.
  script.answer(MsgResult::No);
  EXPECT_EQ(messageBox(nullptr, "任意", "", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);

  EXPECT_EQ(reported, (std::vector<std::string>{"下单确认", "完成"}));
  ASSERT_EQ(script.unscripted().size(), 2u);
  // Unanswered boxes are counted too: two reported, one matched by text and one by the plain
  // answer.
  EXPECT_EQ(script.count(), 4u);
  EXPECT_EQ(script.unusedAnswers(), 0u);
}

TEST(ScriptedPresenter, LastWithoutABoxThrows) {
  ScriptedPresenter script;
  EXPECT_THROW(script.last(), std::out_of_range);
}

TEST(MessageBoxes, DefaultAnswerFollowsTheDefaultButton) {
  struct Case {
    MsgButtons buttons;
    int defaultButton;
    MsgResult expected;
  };
  const Case cases[] = {
      {MsgButtons::Ok, 0, MsgResult::Ok},
      {MsgButtons::OkCancel, 0, MsgResult::Ok},
      {MsgButtons::OkCancel, 1, MsgResult::Cancel},
      {MsgButtons::YesNo, 1, MsgResult::No},
      {MsgButtons::YesNoCancel, 2, MsgResult::Cancel},
      {MsgButtons::AbortRetryIgnore, 1, MsgResult::Retry},
      {MsgButtons::RetryCancel, 0, MsgResult::Retry},
      {MsgButtons::YesNo, 5, MsgResult::Yes},   // out of range: first button
      {MsgButtons::YesNo, -1, MsgResult::Yes},  // likewise
  };
  // The default button is a zero-based position in the button set, so 2 in YesNoCancel is Cancel.
  // Positions outside the set, such as 5 or -1 for YesNo, fall back to position 0, which is Yes.
  for (const Case& c : cases) {
    EXPECT_EQ(defaultAnswerOf(c.buttons, c.defaultButton), c.expected)
        << static_cast<int>(c.buttons) << "/" << c.defaultButton;
  }
  // The result ids are the platform's.
  EXPECT_EQ(static_cast<int>(MsgResult::Ok), 1);
  EXPECT_EQ(static_cast<int>(MsgResult::Cancel), 2);
  EXPECT_EQ(static_cast<int>(MsgResult::Yes), 6);
  EXPECT_EQ(static_cast<int>(MsgResult::No), 7);
}

TEST(MessageBoxes, ABoxAskedForOnAWorkerIsShownOnTheMainThread) {
  // Makes platform::dispatcher() the Qt one, which carries the worker's request over to the main
  // thread.
  ScopedQtDispatcher d;
  struct Probe : MessageBoxPresenter {
    std::atomic<bool> onMain{false};
    MsgResult present(const MessageBoxRequest& r) override {
      onMain = platform::dispatcher().isMainThread();
      return r.text == "yes?" ? MsgResult::Yes : MsgResult::No;
    }
  } probe;
  ScopedMessageBoxPresenter install(probe);
  // None marks "not answered yet". That works because the probe returns just Yes or No.
  std::atomic<MsgResult> answer{MsgResult::None};
  std::thread worker([&] { answer = messageBox(nullptr, "yes?", "", MsgIcon::Question, MsgButtons::YesNo); });
  // The main thread has to keep serving its queue here, as the worker stays blocked in messageBox
  // until the box has been presented.
  const bool done = fxtest::waitUntil([&] { return answer.load() != MsgResult::None; });
  // Joined before the ASSERT, because leaving the test with a joinable std::thread would call
  // std::terminate.
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(answer, MsgResult::Yes);
  EXPECT_TRUE(probe.onMain);
}

TEST(MessageBoxes, UninstallingRestoresTheQtPresenter) {
  ScriptedPresenter script;
  {
    ScopedMessageBoxPresenter install(script);
    EXPECT_EQ(&messageBoxPresenter(), &script);
  }
  EXPECT_NE(dynamic_cast<QtMessageBoxPresenter*>(&messageBoxPresenter()), nullptr);
}

// The QMessageBox presenter, driven the way a user would: the box is found
// once it is up and a button is clicked (or Escape pressed).
class QtPresenterCase {
 public:
  // Runs `act` on the box once it shows; returns what the presenter returns.
  static MsgResult run(const MessageBoxRequest& request, std::function<void(QMessageBox&)> act,
                       QString* title = nullptr, QString* text = nullptr, QMessageBox::Icon* icon = nullptr) {
    // present() does not return while the box is open, so the box can be reached only from a timer
    // that fires inside its modal loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Early ticks may come before the box is up; they do nothing and the next tick tries again.
      if (box == nullptr || !box->isVisible()) return;
      // Stopped before acting, so that `act` runs once even if it lets further events through.
      poll.stop();
      // Copied before `act`, which usually closes the box.
      if (title) *title = box->windowTitle();
      if (text) *text = box->text();
      if (icon) *icon = box->icon();
      act(*box);
    });
    poll.start(1);
    QTimer deadline;  // never leave a box hanging when something goes wrong
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
      // Closing the dialog ends the modal loop, so a failed case returns after five seconds and
      // fails its expectations rather than blocking the run.
      if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->done(0);
    });
    deadline.start(5000);
    return QtMessageBoxPresenter().present(request);
  }
};

TEST(QtMessageBoxPresenter, ClickedButtonsMapToResults) {
  struct Case {
    MsgButtons buttons;
    QMessageBox::StandardButton click;
    MsgResult expected;
  };
  const Case cases[] = {
      {MsgButtons::Ok, QMessageBox::Ok, MsgResult::Ok},
      {MsgButtons::OkCancel, QMessageBox::Cancel, MsgResult::Cancel},
      {MsgButtons::YesNo, QMessageBox::Yes, MsgResult::Yes},
      {MsgButtons::YesNo, QMessageBox::No, MsgResult::No},
      {MsgButtons::YesNoCancel, QMessageBox::Cancel, MsgResult::Cancel},
      {MsgButtons::AbortRetryIgnore, QMessageBox::Ignore, MsgResult::Ignore},
      {MsgButtons::RetryCancel, QMessageBox::Retry, MsgResult::Retry},
  };
  for (const Case& c : cases) {
    MessageBoxRequest r;
    r.text = "text";
    r.buttons = c.buttons;
    int buttonCount = 0;
    const MsgResult got = QtPresenterCase::run(r, [&](QMessageBox& box) {
      buttonCount = static_cast<int>(box.buttons().size());
      // If the button is missing nothing is clicked; the deadline then closes the box and the
      // count below shows the mismatch.
      if (QAbstractButton* b = box.button(c.click)) b->click();
    });
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.buttons);
    EXPECT_EQ(buttonCount, static_cast<int>(buttonsOf(c.buttons).size()));
  }
}

TEST(QtMessageBoxPresenter, ShowsTextCaptionAndIcon) {
  MessageBoxRequest r;
  r.text = "委托指令发送失败：";
  r.caption = "提示";
  r.icon = MsgIcon::Error;
  QString title, text;
  // Starts at a value other than the expected one, so Critical must have been read from the box.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QtPresenterCase::run(
      r, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }, &title, &text, &icon);
  EXPECT_EQ(title, QString::fromUtf8("提示"));
  EXPECT_EQ(text, QString::fromUtf8("委托指令发送失败："));
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtMessageBoxPresenter, ButtonsAreChineseAndTheTitleIsNotCut) {
  MessageBoxRequest r;
  // One character of text keeps the content narrow, so the long caption is what demands the width.
  r.text = "是";
  r.caption = "数字证书验证错误！银期转帐操作不能继续进行";
  r.buttons = MsgButtons::YesNo;
  QStringList captions;
  int width = 0;
  int titleWidth = 0;
  QtPresenterCase::run(r, [&](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons()) captions << b->text();
    width = box.width();
    titleWidth = TitleBarWidth(box.fontMetrics(), box.windowTitle());
    box.button(QMessageBox::No)->click();
  });
  // Button order depends on the platform style, so the captions are sorted first. QString compares
  // by code unit, which puts 否 (U+5426) before 是 (U+662F).
  captions.sort();
  EXPECT_EQ(captions.join('|'), QString::fromUtf8("否(&N)|是(&Y)"));
  EXPECT_GE(width, titleWidth);
}

TEST(QtMessageBoxPresenter, ACarriageReturnBreaksTheLine) {
  // A lone CR and a CR LF pair each become one LF, so the pair must not turn into two line breaks.
  // A plain LF passes unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"注册失败！\r客户状态不正常", "注册失败！\n客户状态不正常"},
      {"第一行\r\n第二行", "第一行\n第二行"},
      {"第一行\n第二行", "第一行\n第二行"},
  };
  for (const auto& [sent, shown] : cases) {
    MessageBoxRequest r;
    r.text = sent;
    QString text;
    QtPresenterCase::run(
        r, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }, nullptr, &text);
    EXPECT_EQ(text, QString::fromUtf8(shown));
  }
}

TEST(QtMessageBoxPresenter, EscapeMeansCancelWhereThereIsOne) {
  const auto pressEscape = [](QMessageBox& box) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // Going straight to the box also avoids depending on keyboard focus.
    QApplication::sendEvent(&box, &key);
  };
  MessageBoxRequest r;
  r.text = "text";
  r.buttons = MsgButtons::YesNoCancel;
  EXPECT_EQ(QtPresenterCase::run(r, pressEscape), MsgResult::Cancel);
  // With OK as the sole button there is no Cancel to choose, and Escape yields Ok.
  r.buttons = MsgButtons::Ok;
  EXPECT_EQ(QtPresenterCase::run(r, pressEscape), MsgResult::Ok);
}
