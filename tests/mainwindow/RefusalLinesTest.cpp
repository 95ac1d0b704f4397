// The status line's refusal and the order hint's failures: what replaces
// them before the trader's next action, and what the hint shows of many
// failures.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <string>

#include "mainwindow/uStatusLine.h"
#include "support/QtTestApp.h"
#include "tradelink/seam/IWindowTexts.h"

namespace fxdesk {
namespace {

// Checks two small writers of the trader's messages, the status line and the order hint, by
// calling them and reading back the label's text, colour and tooltip. One predicate decides which
// later message may replace a standing refusal, and the status line is then driven through the
// same cases. Key events go to an unrelated label, so both writers have to notice a press anywhere
// in the application and not just on their own label. The last test puts the line in a real status
// bar and counts layout requests, since a new text must not move its neighbours.
TEST(RefusalLines, OnlyAFailureThatSaysSomethingReplacesARefusal) {
  const struct {
    std::uint8_t kind;
    const char* text;
    bool replaces;
  } cases[] = {
      {kStatusInfo, "『检查委托价格』返回成功", false},
      {kStatusInfo, "正在等待『检查委托价格』应答...", false},
      {kStatusError, "", false},  // a line cleared by an order's answer
      {kStatusInfo, "", false},
      {kStatusError, "与交易服务器通信中断，正在尝试重连...", true},
      {kStatusRefusal, "请输入委托价格！", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplacesRefusal(c.kind, c.text), c.replaces) << c.text;
}

TEST(RefusalLines, ARefusalStaysUntilTheTradersNextPress) {
  QLabel line, other;
  TStatusLine status(line, nullptr);
  status.Show(kStatusRefusal, "帐单尚未确认！", false);
  EXPECT_EQ(line.text().toStdString(), "帐单尚未确认！");
  EXPECT_TRUE(line.styleSheet().contains("red"));
  // Neither message passes ReplacesRefusal: the first is plain information, the second an error
  // with no text. The refusal therefore stands, though Show was called twice.
  status.Show(kStatusInfo, "『检查委托价格』返回成功", false);
  status.Show(kStatusError, "", false);
  EXPECT_EQ(line.text().toStdString(), "帐单尚未确认！");
  // A release is no new action; a press is.
  QTest::keyRelease(&other, Qt::Key_Return);
  status.Show(kStatusInfo, "『检查委托价格』返回成功", false);
  EXPECT_EQ(line.text().toStdString(), "帐单尚未确认！");
  // The press alone changes no text; it only lifts the hold, and the next Show writes the new
  // message and drops the red.
  QTest::keyPress(&other, Qt::Key_Left);
  status.Show(kStatusInfo, "『检查委托价格』返回成功", false);
  EXPECT_EQ(line.text().toStdString(), "『检查委托价格』返回成功");
  EXPECT_FALSE(line.styleSheet().contains("red"));
}

TEST(RefusalLines, TheHintKeepsEveryFailureUntilTheTraderActedAfterItsTime) {
  QLabel hint, other;
  TOrderHint order(hint);
  // Show tells whether the hint took the text. The notice for 1003 below gets false because a
  // failure is standing, while a second failure is taken and counted.
  EXPECT_TRUE(order.Show(false, "委托指令已发出！委托号：1001"));
  EXPECT_TRUE(order.Show(true, "09:00:01 委托指令发送失败：[31009]可用资金不足"));
  EXPECT_FALSE(order.Show(false, "委托指令已发出！委托号：1003"));
  EXPECT_TRUE(order.Show(true, "09:00:02 委托指令发送失败：[31009]可用资金不足"));
  EXPECT_EQ(hint.text().toStdString(), "09:00:02 委托指令发送失败：[31009]可用资金不足（共2笔失败）");
  EXPECT_TRUE(hint.styleSheet().contains("red"));
  EXPECT_EQ(hint.toolTip().toStdString(),
            "09:00:01 委托指令发送失败：[31009]可用资金不足\n09:00:02 委托指令发送失败：[31009]可用资金不足");
  // Its time over, the trader not back: it stays.
  EXPECT_FALSE(order.Clear());
  // The refused Clear must leave the count alone, otherwise the next failure would be numbered
  // from one again.
  EXPECT_EQ(order.Failures(), 2);
  QTest::keyPress(&other, Qt::Key_Left);
  // The press came after the failures, so this Clear succeeds, and an ordinary notice is then
  // taken again without the red.
  EXPECT_TRUE(order.Clear());
  EXPECT_TRUE(hint.text().isEmpty());
  EXPECT_TRUE(order.Show(false, "委托指令已发出！委托号：1004"));
  EXPECT_FALSE(hint.styleSheet().contains("red"));
}

TEST(RefusalLines, TheTooltipListsTheLatestFailures) {
  QLabel hint;
  TOrderHint order(hint);
  // Five more than the tooltip lists, so that the oldest five have to fall out.
  const int failures = TOrderHint::kListed + 5;
  for (int i = 1; i <= failures; ++i) order.Show(true, "失败" + std::to_string(i));
  EXPECT_EQ(hint.text().toStdString(),
            "失败" + std::to_string(failures) + "（共" + std::to_string(failures) + "笔失败）");
  const QStringList lines = hint.toolTip().split('\n');
  // One line more than kListed: the leading dots stand for the dropped failures. The label's count
  // still covers all of them.
  ASSERT_EQ(lines.size(), TOrderHint::kListed + 1);
  EXPECT_EQ(lines.front(), QStringLiteral("……"));
  EXPECT_EQ(lines.back().toStdString(), "失败" + std::to_string(failures));
}

// Counts the layout requests a widget gets.
class TLayoutRequests : public QObject {
 public:
  explicit TLayoutRequests(QObject& watched) { watched.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    // Returning false lets the event go on to the watched widget, so that counting does not change
    // the layout being tested.
    return false;
  }
};

TEST(StatusLineLabel, ANewTextRepaintsTheLineAloneAndTheLineFillsItsRoom) {
  QMainWindow window;
  QStatusBar& bar = *window.statusBar();
  QLabel* line = NewStatusLineLabel(bar, QStringLiteral("pnlReturnMsg"), 3);
  auto* clock = new QLabel(QStringLiteral("09:30:00"), &bar);
  bar.addWidget(clock, 1);
  TStatusLine status(*line, nullptr);
  window.resize(600, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Layout requests still pending from show() are delivered now; otherwise the clock's recorded
  // place might not be final and the counters below would start on old requests.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  ASSERT_EQ(line->objectName(), QStringLiteral("pnlReturnMsg"));
  EXPECT_EQ(line->size(), line->parentWidget()->size());
  const QRect clockAt = clock->geometry();
  TLayoutRequests barRequests(bar), windowRequests(window);
  // Texts of every length, as a refill's waiting and its success, and one
  // wider than the window.
  for (const char* text : {"正在等待『查询委托』应答...", "『查委托』返回成功！", "",
                           "与交易服务器通信中断，正在尝试重连……与交易服务器通信中断，正在尝试重连……"}) {
    status.Show(kStatusInfo, text, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text().toStdString(), text);
  }
  status.Show(kStatusError, "『查委托』失败：", false);
  QCoreApplication::processEvents();
  // Processing events after each text gave any request the chance to arrive, so zero means that
  // none was made, even for the text wider than the window.
  EXPECT_EQ(barRequests.count, 0);
  EXPECT_EQ(windowRequests.count, 0);
  EXPECT_EQ(clock->geometry(), clockAt);
  // The room follows the window, and the line its room.
  window.resize(900, 200);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_GT(line->width(), 0);
  EXPECT_EQ(line->size(), line->parentWidget()->size());
  EXPECT_GT(line->parentWidget()->width(), clockAt.width());
}

}  // namespace
}  // namespace fxdesk
