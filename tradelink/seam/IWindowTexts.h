#pragma once
// What both editions' trading links and components say through their main
// window: the status line, the order hint, the three logs and the caption.
// Each edition's main-window services interface extends it.

#include <cstdint>
#include <string_view>

namespace fxdesk {

// Status line kinds.
inline constexpr std::uint8_t kStatusError = 0;  // red: a failure
inline constexpr std::uint8_t kStatusInfo = 1;   // black: a success or a notice
// Red: the client's own refusal of what the trader asked (an order it did not
// send, and why). It stays until the trader's next key or click: what
// answers of earlier requests say meanwhile does not replace it, only
// another failure does.
inline constexpr std::uint8_t kStatusRefusal = 2;

// Order hint kinds.
inline constexpr int kHintError = -1;  // red hint
inline constexpr int kHintOk = 0;      // green hint
// Any other kind only writes the order log.

class IWindowTexts {
 public:
  virtual ~IWindowTexts() = default;

  // The status line: kind 0 shows the text in red, kind 1 in black, kind 2
  // (a refusal) in red until the trader's next action, any other kind keeps
  // the colour; the text replaces the line and its tooltip.
  virtual void ShowStatusMessage(std::uint8_t kind, std::string_view text) = 0;
  // The order hint: a text that is empty after trimming does nothing;
  // otherwise it is written to the order log, and kind -1 shows it red, kind 0
  // green, other kinds leave the hint as it was.
  virtual void ShowEntrustHint(int kind, std::string_view text) = 0;
  // Kind 0 application log, 1 order log, 2 message log; other kinds do
  // nothing.
  virtual void WriteLog(int kind, std::string_view text) = 0;
  // The window title with the account and the client's name.
  virtual void SetMainCaption(std::string_view clientName) = 0;
};

}  // namespace fxdesk
