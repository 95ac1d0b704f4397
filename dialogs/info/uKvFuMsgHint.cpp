/*
 * Shows message pop-ups that slide in at the taskbar's edge, wait, slide out and delete
 * themselves. ShowMsgHint works out the desktop geometry, picks a stacking offset and creates a
 * pop-up, which then runs on its own through three timers in turn: scroll in, wait, scroll out.
 * Its Closed signal is the way back, lowering the count that decides when stacking starts afresh.
 * The free functions hold the geometry and colour rules and keep no state.
 */
#include "dialogs/info/uKvFuMsgHint.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "platform/ui/DefaultFont.h"

namespace fxdesk {

namespace {

// The named family goes in front of the default ones, which remain as fallbacks where it is not
// installed.
QFont songFont(bool bold) {
  QFont font = platform::ui::defaultUiFont();
  QStringList families = platform::ui::defaultFontFamilies();
  families.prepend(QStringLiteral("宋体"));
  font.setFamilies(families);
  font.setPointSize(9);
  font.setBold(bold);
  return font;
}

}  // namespace

int TaskbarEdge(const std::optional<TDesktopEdges>& taskbar) {
  if (!taskbar) return kEdgeNone;
  const TDesktopEdges& r = *taskbar;
  // Equal left and top mean the bar starts at the screen's origin, and its longer side decides:
  // {0,0,60,1080} is left, {0,0,1920,40} is top. A bottom bar such as {0,1040,1920,1080} has left
  // below top, and {1860,0,1920,1080} falls through to right.
  if (r.Left == r.Top && r.Bottom > r.Right) return kEdgeLeft;
  if (r.Left == r.Top && r.Bottom < r.Right) return kEdgeTop;
  if (r.Left < r.Top) return kEdgeBottom;
  return kEdgeRight;
}

TDesktopGeometry ScreenDesktopGeometry(const QRect& screen, const QRect& available) {
  auto edges = [](const QRect& r) {
    // QRect::right() and bottom() name the last pixel itself, so the edges are built from position
    // plus size.
    return TDesktopEdges{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
  };
  TDesktopGeometry desk;
  desk.WorkArea = edges(available);
  const TDesktopEdges s = edges(screen);
  const TDesktopEdges a = desk.WorkArea;
  // The first side that differs wins, in the order bottom, top, left, right. A 1920 by 1080 screen
  // with 1040 rows available gives the bar {0,1040,1920,1080}; equal rectangles leave Taskbar
  // unset.
  if (a.Bottom < s.Bottom)
    desk.Taskbar = TDesktopEdges{s.Left, a.Bottom, s.Right, s.Bottom};
  else if (a.Top > s.Top)
    desk.Taskbar = TDesktopEdges{s.Left, s.Top, s.Right, a.Top};
  else if (a.Left > s.Left)
    desk.Taskbar = TDesktopEdges{s.Left, s.Top, a.Left, s.Bottom};
  else if (a.Right < s.Right)
    desk.Taskbar = TDesktopEdges{a.Right, s.Top, s.Right, s.Bottom};
  return desk;
}

TDesktopEdges WorkAreaInView(const TDesktopEdges& work, int edge, const std::vector<QRect>& inView, int width,
                             int height, int startX, int startY) {
  TDesktopEdges area = work;
  // The horizontal place depends on the edge alone; the rounds below move only the top or bottom
  // of the area.
  const int left = edge == kEdgeLeft ? work.Left + startX : work.Right - width - startX;
  // Each rectangle the pop-up covers moves its end past that rectangle; the
  // pop-up then may cover another one: as many rounds as rectangles.
  for (std::size_t round = 0; round <= inView.size(); ++round) {
    // With Bottom 1040, startY 2 and height 121 the pop-up's top is 917. A covered rectangle at y
    // 1000 sets Bottom to 1000, and the next round tries 877.
    const int top = edge == kEdgeTop ? area.Top + startY : area.Bottom - startY - height;
    const QRect popUp(left, top, width, height);
    bool moved = false;
    for (const QRect& r : inView) {
      if (r.isEmpty() || !popUp.intersects(r)) continue;
      if (edge == kEdgeTop)
        area.Top = std::max(area.Top, r.y() + r.height());
      else
        area.Bottom = std::min(area.Bottom, r.y());
      moved = true;
    }
    if (!moved) break;
  }
  // If the pop-up no longer fits, covering something is preferred to leaving the work area.
  if (area.Bottom - area.Top < height + startY) return work;
  return area;
}

QColor MessageLevelColour(const QString& text) {
  // front() needs a non-empty string; a null character stands in for empty text and ends in the
  // default colour.
  const QChar level = text.isEmpty() ? QChar() : text.front();
  if (level == QLatin1Char('1')) return QColor(255, 204, 51);
  if (level == QLatin1Char('2')) return QColor(255, 0, 0);
  return QColor(153, 204, 255);
}

QString MessageHintText(const QString& text) {
  // mid() copes with short text, so an empty message gives just the prefix and the dots. Trimming
  // follows the cut, so fewer than ten characters may remain.
  return QStringLiteral("新消息:") + text.mid(1, 10).trimmed() + QStringLiteral("...");
}

QImage GradientImage(int width, int height, const QColor& top, const QColor& bottom) {
  QImage image(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
  const int h = image.height() - 1;
  for (int i = 0; i <= h; ++i) {
    // Multiplying before dividing keeps integer precision: from 51 to 255 over h = 120, row 60
    // gets 153 and the last row exactly 255. A single row has h = 0 and takes the top colour
    // without dividing.
    auto mix = [&](int a, int b) { return h == 0 ? a : a + (b - a) * i / h; };
    const QRgb rgb =
        qRgb(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
    std::fill(line, line + image.width(), rgb);
  }
  return image;
}

// ---- TfrmKvMsgHint

TfrmKvMsgHint::TfrmKvMsgHint(QWidget* owner, const QString& text, const QString& title, int timeOutSeconds,
                             int edge, int offset, const TDesktopEdges& workArea, int startX, int startY,
                             const QColor& topColour)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      edge_(edge),
      offset_(offset),
      workArea_(workArea),
      startX_(startX),
      startY_(startY) {
  setObjectName(QStringLiteral("frmKvMsgHint"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // An accepted close frees the pop-up, so its creator need not keep or delete the pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowOpacity(kOpacity / 255.0);
  // Slides start from a strip one pixel thick, which the window must be allowed to take.
  setMinimumSize(1, 1);

  // The contents keep the full size while the window grows and shrinks
  // around them, so the text never reflows during a slide.
  pnlBorder = new QFrame(this);
  pnlBorder->setObjectName(QStringLiteral("pnlBorder"));
  pnlBorder->setFrameShape(QFrame::NoFrame);
  pnlBorder->setLineWidth(1);
  pnlBorder->setGeometry(0, 0, kWidth, kHeight);

  imgGradient = new QLabel(pnlBorder);
  imgGradient->setObjectName(QStringLiteral("imgGradient"));
  imgGradient->setGeometry(0, 0, kWidth, kHeight);
  imgGradient->setPixmap(QPixmap::fromImage(GradientImage(kWidth, kHeight, topColour, Qt::white)));

  lblTitle = new QLabel(title, pnlBorder);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setFont(songFont(true));
  lblTitle->move(48, 8);
  lblTitle->adjustSize();

  lblText = new QLabel(MessageHintText(text), pnlBorder);
  lblText->setObjectName(QStringLiteral("lblText"));
  lblText->setFont(songFont(false));
  lblText->setWordWrap(true);
  lblText->setAlignment(Qt::AlignCenter);
  const int textWidth = kWidth - 15;
  // heightForWidth needs the font and word wrap set above. The result is capped at the pop-up's
  // height and then centred: a text 25 high starts at y 48.
  const int textHeight = qMin(kHeight, lblText->heightForWidth(textWidth));
  lblText->setGeometry((kWidth - textWidth) / 2, (kHeight - textHeight) / 2, textWidth, textHeight);

  // Clicks anywhere on the pop-up reach the form.
  for (QWidget* w : {static_cast<QWidget*>(pnlBorder), static_cast<QWidget*>(imgGradient),
                     static_cast<QWidget*>(lblTitle), static_cast<QWidget*>(lblText)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);

  // The timers are only prepared here; ShowHint starts the first and each phase starts the next. A
  // negative time-out counts as zero.
  tmrExit = new QTimer(this);
  tmrExit->setObjectName(QStringLiteral("tmrExit"));
  tmrExit->setInterval(qMax(0, timeOutSeconds) * 1000);
  tmrScroll = new QTimer(this);
  tmrScroll->setObjectName(QStringLiteral("tmrScroll"));
  tmrScroll->setInterval(kScrollMs);
  tmrScrollDown = new QTimer(this);
  tmrScrollDown->setObjectName(QStringLiteral("tmrScrollDown"));
  tmrScrollDown->setInterval(kScrollMs);
  connect(tmrExit, &QTimer::timeout, this, &TfrmKvMsgHint::tmrExitTimer);
  connect(tmrScroll, &QTimer::timeout, this, &TfrmKvMsgHint::tmrScrollTimer);
  connect(tmrScrollDown, &QTimer::timeout, this, &TfrmKvMsgHint::tmrScrollDownTimer);
}

// The resting place, with offset_ leading away from the taskbar. In a work area ending at 1920 and
// 1040, with startX 16 and startY 2, the first pop-up lies at 1699, 917 and one with offset 123 at
// y 794.
QRect TfrmKvMsgHint::finalGeometry() const {
  const int w = kWidth;
  const int h = kHeight;
  switch (edge_) {
    case kEdgeLeft:
      return QRect(workArea_.Left + startX_, workArea_.Bottom - startY_ - h - offset_, w, h);
    case kEdgeTop:
      return QRect(workArea_.Right - w - startX_, workArea_.Top + startY_ + offset_, w, h);
    default:  // right and bottom
      return QRect(workArea_.Right - w - startX_, workArea_.Bottom - startY_ - h - offset_, w, h);
  }
}

void TfrmKvMsgHint::ShowHint() {
  // The window begins as a one-pixel strip at the side it slides from. For right and bottom edges
  // the strip lies just past the final rectangle, since those slides move the origin as well as
  // the size. The geometry is set before show() so the full size does not flash up first.
  const QRect full = finalGeometry();
  QRect start = full;
  switch (edge_) {
    case kEdgeLeft:
      start.setWidth(1);
      break;
    case kEdgeTop:
      start.setHeight(1);
      break;
    case kEdgeRight:
      start = QRect(full.x() + full.width(), full.y(), 1, full.height());
      break;
    default:
      start = QRect(full.x(), full.y() + full.height(), full.width(), 1);
      break;
  }
  lblTitle->move(8, 8);
  setGeometry(start);
  show();
  raise();
  tmrScroll->start();
}

void TfrmKvMsgHint::tmrScrollTimer() {
  const QRect full = finalGeometry();
  QRect g = geometry();
  const bool horizontal = edge_ == kEdgeLeft || edge_ == kEdgeRight;
  const int now = horizontal ? g.width() : g.height();
  const int target = horizontal ? full.width() : full.height();
  // A step that would reach or pass the target snaps to the final rectangle instead. A height of 1
  // grows by 9 to 118 in 13 ticks, and the 14th sets 121 and starts the waiting time.
  if (now + kStep < target) {
    switch (edge_) {
      case kEdgeLeft:
        g.setWidth(now + kStep);
        break;
      case kEdgeTop:
        g.setHeight(now + kStep);
        break;
      case kEdgeRight:
        g = QRect(g.x() - kStep, g.y(), now + kStep, g.height());
        break;
      default:
        g = QRect(g.x(), g.y() - kStep, g.width(), now + kStep);
        break;
    }
    setGeometry(g);
    return;
  }
  setGeometry(full);
  tmrScroll->stop();
  tmrExit->start();
}

void TfrmKvMsgHint::tmrExitTimer() {
  // QTimer repeats by default, so it is stopped by hand to fire once.
  tmrExit->stop();
  tmrScrollDown->start();
}

void TfrmKvMsgHint::tmrScrollDownTimer() {
  QRect g = geometry();
  const bool horizontal = edge_ == kEdgeLeft || edge_ == kEdgeRight;
  const int now = horizontal ? g.width() : g.height();
  // Closing below 10 keeps the shrunken size at 1 or more, as a step takes 9. A height of 121
  // falls to 4 in 13 ticks and the next tick closes the window.
  if (now < 10) {
    tmrScrollDown->stop();
    close();
    return;
  }
  switch (edge_) {
    case kEdgeLeft:
      g.setWidth(now - kStep);
      break;
    case kEdgeTop:
      g.setHeight(now - kStep);
      break;
    case kEdgeRight:
      g = QRect(g.x() + kStep, g.y(), now - kStep, g.height());
      break;
    default:
      g = QRect(g.x(), g.y() + kStep, g.width(), now - kStep);
      break;
  }
  setGeometry(g);
}

void TfrmKvMsgHint::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (OnClick) {
    // The flag makes closeEvent refuse to finish while the handler runs, so the pop-up still
    // exists when OnClick returns and close() below does the real closing.
    inClick_ = true;
    OnClick();
    inClick_ = false;
  }
  close();
}

void TfrmKvMsgHint::closeEvent(QCloseEvent* event) {
  if (inClick_) {
    // Closed from inside the click handler: only hidden; the close that
    // follows the handler frees it.
    event->ignore();
    hide();
    return;
  }
  // A click can close the pop-up in any phase, so all three timers are stopped. Closed is emitted
  // on this path only, not when the window was merely hidden.
  tmrScroll->stop();
  tmrExit->stop();
  tmrScrollDown->stop();
  event->accept();
  emit Closed();
}

// ---- TKvFuMsgHint

TKvFuMsgHint::TKvFuMsgHint(QWidget* owner) : QObject(owner), owner_(owner) {
  flashTimer_.setInterval(kFlashMs);
  connect(&flashTimer_, &QTimer::timeout, this, [this] {
    // The picture's own visibility flag, whether or not its window shows.
    if (FlashImg) FlashImg->setVisible(FlashImg->isHidden());
  });
}

TDesktopGeometry TKvFuMsgHint::currentDesktop() const {
  // A supplied Desktop function takes precedence, then the owner's screen, then the primary one.
  // With no screen at all the geometry is all zeros.
  if (Desktop) return Desktop();
  QScreen* screen = owner_ ? owner_->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return ScreenDesktopGeometry(screen->geometry(), screen->availableGeometry());
}

bool TKvFuMsgHint::ShowMsgHint() {
  const TDesktopGeometry desk = currentDesktop();
  // Without a reported taskbar the pop-ups sit and stack as with one at the
  // bottom, so that they slide and close by themselves.
  int edge = TaskbarEdge(desk.Taskbar);
  if (edge == kEdgeNone) edge = kEdgeBottom;
  // Offsets measured from one edge mean nothing at another, so a changed edge starts a new stack.
  if (edge != lastEdge_) {
    lastEdge_ = edge;
    showing_ = 0;
  }
  const int h = TfrmKvMsgHint::kHeight;
  const TDesktopEdges work = InView ? WorkAreaInView(desk.WorkArea, edge, InView(), TfrmKvMsgHint::kWidth, h,
                                                     PopupStartX, PopupStartY)
                                    : desk.WorkArea;
  // The offset returns to zero only when no pop-up is counted any more; a gap left by one that
  // closed earlier is not refilled.
  if (showing_ == 0) {
    offset_ = 0;
  } else {
    // Every edge stacks the pop-ups along the work area's height; the next
    // one must fit inside it.
    if (offset_ + h + PopupStartY > work.Bottom - work.Top) return false;
  }
  ++showing_;
  const QString text = QString::fromStdString(Text);
  auto* popup = new TfrmKvMsgHint(owner_, text, QString::fromStdString(Title), TimeOut, edge, offset_, work,
                                  PopupStartX, PopupStartY, MessageLevelColour(text));
  // The pop-up gets its own copy, so changing OnClick later affects only later pop-ups.
  popup->OnClick = OnClick;
  connect(popup, &TfrmKvMsgHint::Closed, this, [this] {
    // Pop-ups from before an edge change still report their closing after the count was reset; the
    // test keeps it from going negative.
    if (showing_ > 0) --showing_;
  });
  popup->ShowHint();
  offset_ += h + kGap;
  flashTimer_.start();
  return true;
}

void TKvFuMsgHint::StopFlash() {
  flashTimer_.stop();
  // The timer may have stopped while the picture was in its hidden half.
  if (FlashImg) FlashImg->setVisible(true);
}

}  // namespace fxdesk
