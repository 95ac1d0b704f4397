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
// not hide it, nor the push link's loss when both links went at once.
void ShowStatusLine(QLabel& line, std::uint8_t kind, std::string_view text, bool tradeLinkDown = false);
// The order hint, red for a failure, green else; its tooltip the same text.
void ShowHintLine(QLabel& hint, bool failure, std::string_view text);

// The order hint's label: a line longer than the strip ends in "…" where
// the strip ends (the tooltip and the order log hold the whole line); its
// text stays the whole line.
class THintLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The line as painted.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace fxdesk
