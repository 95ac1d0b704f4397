#pragma once
// Pop-up notices of pushed system messages. TKvFuMsgHint (owned by the main
// window) shows one small borderless window, TfrmKvMsgHint, per message: it
// slides in beside the taskbar, stays TimeOut seconds and slides out again;
// several stack away from the taskbar. Where the main window lies at that
// corner, the pop-up rises above what the trader reads there (its figures,
// its status bar and link pictures). It also blinks a picture of the main
// window until the user opens the message window (StopFlash).
//
// Where the desktop reports no taskbar the pop-ups are placed and stacked as
// with a taskbar at the bottom of the work area, so that they still slide in
// and close after their time.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;

namespace fxdesk {

// Taskbar edges; kEdgeNone when the system does not report the taskbar.
inline constexpr int kEdgeLeft = 0;
inline constexpr int kEdgeTop = 1;
inline constexpr int kEdgeRight = 2;
inline constexpr int kEdgeBottom = 3;
inline constexpr int kEdgeNone = -1;

// The desktop as the pop-ups see it. Rectangles in the platform's edge form:
// right and bottom lie one past the last pixel (QRect::x() + width()).
struct TDesktopEdges {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TDesktopGeometry {
  std::optional<TDesktopEdges> Taskbar;  // nullopt: no taskbar reported
  TDesktopEdges WorkArea;
};

// The edge of a taskbar rectangle: left == top and bottom > right: left;
// left == top and bottom < right: top; otherwise left < top: bottom; else right.
int TaskbarEdge(const std::optional<TDesktopEdges>& taskbar);
// The screen's work area, and the taskbar as the strip between the screen and
// its work area (nullopt when they are the same).
TDesktopGeometry ScreenDesktopGeometry(const QRect& screen, const QRect& available);

// The work area a pop-up takes its place in, from the taskbar's edge, so
// that at its corner it covers none of the rectangles kept in view: from a
// bottom, left or right edge the area ends above each one the pop-up would
// cover, from a top edge it starts below it. Where that leaves no room for a
// pop-up, the work area as it was.
TDesktopEdges WorkAreaInView(const TDesktopEdges& work, int edge, const std::vector<QRect>& inView, int width,
                             int height, int startX, int startY);

// Colour of a message level (the first character of the text): "1" light
// orange, "2" red, anything else light blue.
QColor MessageLevelColour(const QString& text);
// "新消息:" + the first 10 characters of the text after its level character,
// trimmed, + "...".
QString MessageHintText(const QString& text);
// Vertical gradient over the height: row i of h + 1 rows (from 0) in
// top + (bottom - top) * i / h per channel.
QImage GradientImage(int width, int height, const QColor& top, const QColor& bottom);

class TfrmKvMsgHint : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 205;
  static constexpr int kHeight = 121;
  static constexpr int kStep = 9;       // pixels per scroll tick
  static constexpr int kScrollMs = 25;  // tmrScroll, tmrScrollDown
  static constexpr int kOpacity = 230;  // of 255

  // owner: the component's owner (may be null); the pop-up is a top-level
  // window all the same.
  TfrmKvMsgHint(QWidget* owner, const QString& text, const QString& title, int timeOutSeconds, int edge,
                int offset, const TDesktopEdges& workArea, int startX, int startY, const QColor& topColour);

  // Places the pop-up by its edge and offset, starts sliding in and shows it
  // on top without activating it.
  void ShowHint();

  int Edge() const { return edge_; }
  int Offset() const { return offset_; }

  QFrame* pnlBorder = nullptr;
  QLabel* imgGradient = nullptr;
  QLabel* lblText = nullptr;
  QLabel* lblTitle = nullptr;
  QTimer* tmrExit = nullptr;
  QTimer* tmrScroll = nullptr;
  QTimer* tmrScrollDown = nullptr;

  // Called on a mouse-up over the pop-up before it closes.
  std::function<void()> OnClick;

 signals:
  // The pop-up closed for good (not when it was only hidden).
  void Closed();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void tmrScrollTimer();
  void tmrExitTimer();
  void tmrScrollDownTimer();
  QRect finalGeometry() const;

  int edge_;
  int offset_;
  TDesktopEdges workArea_;
  int startX_;
  int startY_;
  bool inClick_ = false;
};

class TKvFuMsgHint : public QObject {
  Q_OBJECT

 public:
  explicit TKvFuMsgHint(QWidget* owner);

  int TimeOut = 7;            // seconds
  std::string Text = "text";  // level digit + message, UTF-8
  std::string Title = "title";
  QPointer<QWidget> FlashImg;  // the picture that blinks
  static constexpr int PopupStartX = 16;
  static constexpr int PopupStartY = 2;
  static constexpr int kGap = 2;  // between stacked pop-ups
  static constexpr int kFlashMs = 500;
  // Called when the user clicks a pop-up; none is set in the system.
  std::function<void()> OnClick;
  // The desktop of new pop-ups; by default the owner's screen (or the primary
  // one).
  std::function<TDesktopGeometry()> Desktop;
  // What a new pop-up leaves in view, in screen pixels (the owner's rows of
  // figures, its status bar): the pop-up rises above them from the taskbar's
  // edge (WorkAreaInView). Unset: nothing.
  std::function<std::vector<QRect>()> InView;

  // Shows one pop-up for Text and Title; false when there is no room (nothing
  // is shown then).
  bool ShowMsgHint();
  // Stops the blinking and leaves FlashImg visible.
  void StopFlash();

  int ShowingCount() const { return showing_; }
  bool Flashing() const { return flashTimer_.isActive(); }

 private:
  TDesktopGeometry currentDesktop() const;

  QPointer<QWidget> owner_;
  int showing_ = 0;
  int offset_ = 0;
  int lastEdge_ = -2;  // no edge seen yet
  QTimer flashTimer_;
};

}  // namespace fxdesk
