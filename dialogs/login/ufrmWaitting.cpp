/*
 * Runs two frameless wait windows: a painted strip, and a progress window whose label, bar and log
 * follow what is reported to it. Progress arrives as WM_STEP_PROGRESS through the handler that the
 * constructor registers, which adds a log line, moves the bar and lets pending events run. The
 * label has two layers: the awaited answer is remembered in said_, and a link-down text covers it
 * until the link is back. Work given to AfterDrawn is started by a paint or by a timer, whichever
 * comes first, and hiding the window drops it.
 */
#include "dialogs/login/ufrmWaitting.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <random>

#include "platform/core/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {
namespace {

constexpr auto kFrameless = Qt::FramelessWindowHint | Qt::Tool;

// Uses the widget's present size, so it has to come after setFixedSize. Without a primary screen
// the widget stays where it is.
void CentreOnScreen(QWidget& w) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    w.move(screen->availableGeometry().center() - QPoint(w.width() / 2, w.height() / 2));
}

// The strip of TfrmWaitting: a blue band with moving-bar stripes and the
// notice.
QPixmap WaitStrip(QSize size) {
  QPixmap pm(size);
  QPainter p(&pm);
  QLinearGradient band(0, 0, 0, size.height());
  band.setColorAt(0, QColor(0x3A, 0x78, 0xC3));
  band.setColorAt(1, QColor(0x1E, 0x4F, 0x8F));
  p.fillRect(pm.rect(), band);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 50));
  // The stripes lean right by the full height, so the first starts at minus the height to reach
  // the left edge at the top. With height 25, x runs -25, -9, 7 ... 119: ten stripes, 8 wide with
  // gaps of 8. The text starts at 130.
  for (int x = -size.height(); x < 120; x += 16)
    p.drawPolygon(QPolygon({QPoint(x, size.height()), QPoint(x + 8, size.height()),
                            QPoint(x + 8 + size.height(), 0), QPoint(x + size.height(), 0)}));
  p.setPen(Qt::white);
  p.drawText(QRect(130, 0, size.width() - 130, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8("正在登录交易服务器，请稍候..."));
  return pm;
}

QPixmap ProgressBackground(QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setPen(QColor(0x7A, 0x9C, 0xC6));
  // A one-pixel outline is drawn one pixel past the rectangle's right and bottom, so the rectangle
  // shrinks by one to stay inside the pixmap.
  p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
  p.fillRect(QRect(1, 1, 4, size.height() - 2), QColor(0x3A, 0x78, 0xC3));
  return pm;
}

}  // namespace

TfrmWaitting::TfrmWaitting(QWidget* parent) : QWidget(parent, kFrameless | Qt::WindowStaysOnTopHint) {
  setObjectName("frmWaitting");
  setFixedSize(341, 25);
  img1 = new QLabel(this);
  img1->setObjectName("img1");
  img1->setGeometry(rect());
  img1->setPixmap(WaitStrip(size()));
  CentreOnScreen(*this);
}

void TfrmWaitting::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Paints the strip at once, where update() would leave it to a later turn of the event loop.
  img1->repaint();
}

TfrmWaitting2::TfrmWaitting2(QWidget* parent, TFunctionNamer namer)
    : QWidget(parent, kFrameless), namer_(std::move(namer)) {
  // After this namer_ is callable, and WMStepProgress calls it without a test.
  if (!namer_) namer_ = [](std::int32_t no) { return TBusinessToolKit::FunctionName(no); };
  setObjectName("frmWaitting2");
  setFixedSize(437, 59);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  img1 = new QLabel(this);
  img1->setObjectName("img1");
  img1->setGeometry(rect());
  img1->setPixmap(ProgressBackground(size()));
  lbl1 = new QLabel(QString::fromUtf8("正在初始化环境，请稍候..."), this);
  lbl1->setObjectName("lbl1");
  // Left of the buttons the wait may offer.
  lbl1->setGeometry(14, 8, 244, 18);
  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName("pbProgress");
  pbProgress->setRange(0, 100);
  pbProgress->setTextVisible(false);
  pbProgress->setGeometry(14, 32, 360, 16);
  lblProgress = new QLabel(this);
  lblProgress->setObjectName("lblProgress");
  lblProgress->setGeometry(382, 31, 48, 18);
  mmoLog = new QPlainTextEdit(this);
  mmoLog->setObjectName("mmoLog");
  mmoLog->setReadOnly(true);
  mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoLog->setGeometry(9, 62, 350, 165);  // below the visible area: collects the lines
  // Right of the label, above the percentage: the window keeps its size.
  btnEnter = new QPushButton(QString::fromUtf8("进入系统"), this);
  btnEnter->setObjectName("btnEnter");
  btnEnter->setAutoDefault(false);
  btnEnter->setGeometry(262, 5, 82, 22);
  btnEnter->hide();
  connect(btnEnter, &QPushButton::clicked, this, [this] { btnEnterClick(); });
  btnExit = new QPushButton(QString::fromUtf8("退出系统"), this);
  btnExit->setObjectName("btnExit");
  btnExit->setAutoDefault(false);
  btnExit->setGeometry(348, 5, 82, 22);
  btnExit->hide();
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  CentreOnScreen(*this);

  std::mt19937 random(std::random_device{}());
  // Both bounds are included, so the bar begins somewhere from 0 to 8 percent.
  const int start = std::uniform_int_distribution<int>(0, 8)(random);
  pbProgress->setValue(start);
  lblProgress->setText(QString("%1%").arg(start));

  onMessage(WM_STEP_PROGRESS, [this](platform::WParam w, platform::LParam l) {
    WMStepProgress(w, l);
    return std::intptr_t{0};
  });
}

// Only one callback is held: a second call replaces one that has not run yet. The timers belong to
// this window, so none fires after it is destroyed.
void TfrmWaitting2::AfterDrawn(std::function<void()> then) {
  afterDrawn_ = std::move(then);
  // It may have drawn itself already, while the events after its show were
  // processed: then there is no paint left to wait for.
  QTimer::singleShot(drawn_ ? 0 : kDrawnWaitMs, this, [this] { RunAfterDrawn(); });
}

void TfrmWaitting2::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  drawn_ = true;
  // After this paint reaches the screen, not inside it.
  if (afterDrawn_) QTimer::singleShot(0, this, [this] { RunAfterDrawn(); });
}

// A paint from an earlier showing must not count for this one, or AfterDrawn would run its
// callback before the window is drawn again.
void TfrmWaitting2::showEvent(QShowEvent* event) {
  drawn_ = false;
  QWidget::showEvent(event);
}

// A timer already started still fires, but finds no callback and does nothing.
void TfrmWaitting2::hideEvent(QHideEvent* event) {
  afterDrawn_ = nullptr;
  drawn_ = false;
  QWidget::hideEvent(event);
}

// Both the paint and the time limit lead here, and several paints may queue several calls. The
// callback is taken out before it runs, so later calls find nothing, and the callback may itself
// hand a new one to AfterDrawn.
void TfrmWaitting2::RunAfterDrawn() {
  if (!afterDrawn_) return;
  std::function<void()> then = std::move(afterDrawn_);
  afterDrawn_ = nullptr;
  then();
}

void TfrmWaitting2::AddLine(std::string_view text) {
  mmoLog->appendPlainText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void TfrmWaitting2::SayWaitingFor(std::string_view name) {
  std::string text = "正在等待『";
  text.append(name);
  text += "』应答...";
  said_ = QString::fromStdString(text);
  if (!linkDown_) lbl1->setText(said_);
}

void TfrmWaitting2::SayLinkDown(std::string_view text) {
  // Only the first call saves the label. A second one, with new words for the same outage, would
  // otherwise save the link-down text as the one to bring back.
  if (!linkDown_) said_ = lbl1->text();
  linkDown_ = true;
  lbl1->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TfrmWaitting2::SayLinkBack() {
  // said_ is empty until something has been said, so restoring it without an outage could blank
  // the opening text.
  if (!linkDown_) return;
  linkDown_ = false;
  lbl1->setText(said_);
}

void TfrmWaitting2::OfferLeave() {
  btnEnter->show();
  btnExit->show();
}

void TfrmWaitting2::btnEnterClick() {
  if (GoOn) GoOn();
}

void TfrmWaitting2::btnExitClick() {
  if (platform::ui::messageBox(this, "即将退出本系统，是否继续？", "操作提示",
                               platform::ui::MsgIcon::Question,
                               platform::ui::MsgButtons::YesNo) != platform::ui::MsgResult::Yes)
    return;
  if (Leave) Leave();
}

// Another wParam adds no line but still moves the bar. A step that reports its start and its
// success therefore moves it twice, by 16 points.
void TfrmWaitting2::WMStepProgress(platform::WParam wParam, platform::LParam lParam) {
  const std::string name = namer_(static_cast<std::int32_t>(lParam));
  if (wParam == -1)
    AddLine(name + "获取失败！！");
  else if (wParam == 0)
    AddLine("开始获取" + name + "....");
  else if (wParam == 1)
    AddLine(name + "获取成功！.");
  // Capped because the number of reports is not known here: from a start of 5, eleven reports give
  // 93 and the twelfth stops at 100 instead of 101.
  pbProgress->setValue(std::min(100, pbProgress->value() + 8));
  lblProgress->setText(QString("%1%").arg(pbProgress->value()));
  // Lets the window repaint while the reporting code keeps the main thread busy. Other events may
  // be handled inside this call too, so callers must expect state to change during a report.
  platform::dispatcher().processPending();
}

}  // namespace fxdesk
