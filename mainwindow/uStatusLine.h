#pragma once
// The status line and the order hint as both editions' main windows paint
// them.

#include <QLabel>
#include <cstdint>
#include <string_view>

namespace fxdesk {

// The status line: kind kStatusError red, kStatusInfo black, any other
// keeps its colour; text and tooltip become the text. While the trade link
// is down (tradeLinkDown), the text that says so stays until another
// failure: an answer's success that arrives after the link went down must
// not hide it, nor the push link's loss when both links went at once. A log
// that cannot be written stays the same way.
void ShowStatusLine(QLabel& line, std::uint8_t kind, std::string_view text, bool tradeLinkDown = false);
// The order hint, red for a failure, green else; its tooltip the same text.
void ShowHintLine(QLabel& hint, bool failure, std::string_view text);
// The order hint emptied (its time is over).
void ClearHintLine(QLabel& hint);

// The order hint's label: a line longer than the strip wraps, and the strip
// it fills (a panel docked at the top) grows to the lines it needs and back
// to its own height when the line fits again, so that the trader reads
// every hint whole.
class THintLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The text as painted: its lines joined by line breaks.
  QString ShownText() const;
  // Gives the strip the height of the lines the text takes now.
  void FitStrip();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Room() const;
  int stripExtent_ = -1;  // the strip's own height, taken at the first fit
};

}  // namespace fxdesk
