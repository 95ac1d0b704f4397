#pragma once
// The status line and the order hint as both editions' main windows paint
// them.

#include <cstdint>
#include <string_view>

class QLabel;

namespace fxdesk {

// The status line: kind kStatusError red, kStatusInfo black, any other
// keeps its colour; text and tooltip become the text.
void ShowStatusLine(QLabel& line, std::uint8_t kind, std::string_view text);
// The order hint, red for a failure, green else; its tooltip the same text.
void ShowHintLine(QLabel& hint, bool failure, std::string_view text);

}  // namespace fxdesk
