#pragma once
// The status line and the order hint as both editions' main windows paint
// them.

#include <QLabel>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>

class QStatusBar;

namespace fxdesk {

// The status line: kind kStatusError red, kStatusInfo black, any other
// keeps its colour; text and tooltip become the text. While the trade link
// is down (tradeLinkDown), the text that says so stays until another
// failure: an answer's success that arrives after the link went down must
// not hide it, nor the push link's loss when both links went at once.
// A log that cannot be written is said on the line like any failure, and
// beside it on `lasting` for the rest of the session (every record after it
// is lost too), while the line goes on with what the program does.
void ShowStatusLine(QLabel& line, QLabel* lasting, std::uint8_t kind, std::string_view text,
                    bool tradeLinkDown = false);
// The status line's label, made in a room of its own added to the status
// bar with `stretch` (see QStatusBar::addWidget). The room takes the width
// the bar gives it and none that the text asks for: the line gives way on a
// narrow window (its tooltip repeats the whole text) rather than push the
// bar's other panels. The label fills the room and its size is fixed to
// the room's, so that a new text repaints the label alone: a label in the
// bar itself would have the bar laid out and repainted whole for every
// text, and the window laid out after it (a refill of the orders shows two
// texts, its waiting and its success).
QLabel* NewStatusLineLabel(QStatusBar& bar, const QString& name, int stretch);
// The lasting notice beside the status line, added to the status bar after
// what is there: red, hidden until a log cannot be written; its tooltip
// names each file.
QLabel* NewLastingNotice(QStatusBar& bar);
// The order hint, red for a failure, green else; its tooltip the same text.
void ShowHintLine(QLabel& hint, bool failure, std::string_view text);
// The order hint emptied (its time is over).
void ClearHintLine(QLabel& hint);

// Whether the trader pressed a key or a mouse button anywhere in the
// program since the last Mark(): the trader's next action, after which a
// refusal shown to him may give way.
class TTraderActions : public QObject {
 public:
  TTraderActions();
  ~TTraderActions() override;
  void Mark() { acted_ = false; }
  bool Acted() const { return acted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool acted_ = true;
};

// Whether a text for the status line replaces a refusal the trader has not
// acted on since: only another refusal or a failure that says something
// (a cleared line, a success, a waiting text or an answer of a request
// sent before the refusal does not).
bool ReplacesRefusal(std::uint8_t kind, std::string_view text);

// The status line of a main window with its refusal kept (kStatusRefusal):
// until the trader's next action only ReplacesRefusal texts replace it.
class TStatusLine {
 public:
  TStatusLine(QLabel& line, QLabel* lasting);
  void Show(std::uint8_t kind, std::string_view text, bool tradeLinkDown);

 private:
  QLabel& line_;
  QLabel* lasting_;
  TTraderActions actions_;
  bool refusal_ = false;
};

// The order hint of a main window with the back end's refusals kept: a
// failure stays, red, until the trader has acted after its time; what
// succeeds meanwhile does not replace it (the order log and the order list
// have it), and a further failure takes its place with the number of
// failures shown since, the latest ones listed in the tooltip.
class TOrderHint {
 public:
  // The tooltip's list: the latest failures, the older ones in the order log.
  static constexpr int kListed = 20;
  explicit TOrderHint(QLabel& hint);
  // False when the text did not take the hint's place (a success beside a
  // failure kept).
  bool Show(bool failure, std::string_view text);
  // The hint's time is over: it is emptied, unless it holds a failure the
  // trader has not acted on since it came (false: kept, ask again later).
  bool Clear();
  // The failures the hint holds.
  int Failures() const { return static_cast<int>(failures_); }

 private:
  QLabel& hint_;
  TTraderActions actions_;
  long long failures_ = 0;
  QStringList listed_;
};

// The text of a hint that holds `count` failures, the latest `latest`.
std::string HeldFailuresText(std::string_view latest, long long count);

// The order hint's label, filling its strip (a panel docked at the top of
// the trade panel). The strip is as high as two lines of the label's font
// whatever the hint says: the trade pages below it, their tabs and rows,
// never move and nothing lies over them. A hint longer than the strip's
// width wraps onto the second line; one longer than two lines ends the
// second in an ellipsis, and the trader reads it whole in the tooltip (the
// label's, over the strip) or in the order log a double click opens (every
// hint is written there). The label shows and hides with the strip.
class THintLabel : public QLabel {
 public:
  static constexpr int kLines = 2;
  // Made in the strip; `name` is the edition's name for it.
  THintLabel(QWidget* strip, const QString& name);
  QWidget* Strip() const { return parentWidget(); }
  // The text as painted: at most kLines lines joined by line breaks, the
  // last ending in an ellipsis when the text is longer.
  QString ShownText() const;
  // Whether the painted text leaves part of the hint out.
  bool Elided() const;
  // The strip's height: kLines lines of the font and the margins above and
  // below them.
  int StripHeight() const;
  // The text never widens nor heightens the window: the strip's extent is
  // its height, its width the trade panel's.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int Room() const;
  // Sets the strip's extent to StripHeight().
  void FitStrip();
};

}  // namespace fxdesk
