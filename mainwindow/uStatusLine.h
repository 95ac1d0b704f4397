#pragma once
// The status line and the order hint as both editions' main windows paint
// them.

#include <QLabel>
#include <cstdint>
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
// The lasting notice beside the status line, added to the status bar after
// what is there: red, hidden until a log cannot be written; its tooltip
// names each file.
QLabel* NewLastingNotice(QStatusBar& bar);
// The order hint, red for a failure, green else; its tooltip the same text.
void ShowHintLine(QLabel& hint, bool failure, std::string_view text);
// The order hint emptied (its time is over).
void ClearHintLine(QLabel& hint);

// The order hint's label over its strip (a panel docked at the top of the
// trade panel, one line high). A hint longer than the strip's width wraps,
// and the label grows downwards over the top of what lies below the strip
// for as long as the hint shows: the trader reads every hint whole, while
// the strip keeps its height, so the trade pages, their tabs and rows stay
// where they are under the mouse. The part below the strip lets the mouse
// through to what it covers; a double click or a tooltip on the strip is
// the label's. The label shows and hides with the strip.
class THintLabel : public QLabel {
 public:
  // Made in the strip's parent, over the strip.
  explicit THintLabel(QWidget* strip);
  QWidget* Strip() const { return strip_; }
  // The text as painted: its lines joined by line breaks.
  QString ShownText() const;
  // Lays the label over the strip with the height of the lines the text
  // takes now (never less than the strip's, never past its parent).
  void FitStrip();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int Room() const;
  QWidget* strip_;
};

}  // namespace fxdesk
