/*
 * Decides what the clock panel shows on a tick and which prompt a version string leads to, then
 * acts on that prompt. Tick keeps a counter between calls; ClientVersionAction keeps nothing and
 * only weighs its two texts. CheckClientVersion switches on that result, shows the matching box
 * and reaches the updater and the main window through hooks_, so the hooks must be set beforehand
 * for anything to follow the box.
 */
#include "vip/window/startup/uMainTimers.h"

#include <algorithm>

#include "mainwindow/startup/uExchangeClocks.h"
#include "mainwindow/startup/uMainTimers.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/uSDK.h"

namespace vip {

std::optional<std::string> TExchangeClockRotation::Tick(const std::array<std::int32_t, 4>& offsets,
                                                        std::int64_t localMsOfDay) {
  const bool any = std::any_of(offsets.begin(), offsets.end(), [](std::int32_t o) { return o != 0; });
  if (!any) return fxdesk::ClockTimeText(localMsOfDay);
  static const char* const names[] = {"郑州时间：", "大连时间：", "上海时间：", "中金时间："};
  ++counter_;
  if (counter_ % 5 != 0) return std::nullopt;
  // Counts 5, 10, 15 and 20 give index 0, 1, 2 and 3. The counter goes back to 0 only after this
  // line; reset earlier, 20 would give -1.
  const int exchange = counter_ / 5 - 1;
  if (counter_ >= 20) counter_ = 0;
  return names[exchange] + fxdesk::ClockTimeText(localMsOfDay + offsets[static_cast<std::size_t>(exchange)]);
}

TVersionAction ClientVersionAction(std::string_view versionText, std::string_view clientVersion) {
  const std::string newest = platform::trimBlanks(::TToolKit::GetField(versionText, 2, ';'));
  if (newest.empty() || !fxdesk::ClientVersionOutOfDate(clientVersion, newest)) return TVersionAction::None;
  switch (platform::parseInt32(platform::trimBlanks(::TToolKit::GetField(versionText, 0, ';'))).value_or(0)) {
    case 0:
      return TVersionAction::Notice;
    case 1:
      return TVersionAction::AskUpdate;
    case 2:
      return TVersionAction::ForcedUpdate;
    default:
      return TVersionAction::None;
  }
}

// The base gets a tenth of waitMs and the count 10, so 3000 becomes 300 and 10. The floor of 1
// keeps a waitMs below 10 from dividing down to 0.
TMainTimers::TMainTimers(fxdesk::IShellTimerHost& host, std::vector<std::string>& messageList,
                         std::vector<std::string>& reconnectQueue, int waitMs, QObject* parent)
    : fxdesk::TShellTimers(host, messageList, reconnectQueue, {std::max(1, waitMs / 10), 10}, parent) {
  setObjectName(QStringLiteral("MainTimers"));
}

void TMainTimers::CheckClientVersion(std::string_view versionText, std::string_view clientVersion) {
  using platform::ui::MsgButtons;
  using platform::ui::MsgIcon;
  using platform::ui::MsgResult;
  const std::string caption(kVersionCaption);
  switch (ClientVersionAction(versionText, clientVersion)) {
    case TVersionAction::None:
      return;
    case TVersionAction::Notice:
      platform::ui::messageBox(nullptr, std::string(kVersionNoticeText), caption, MsgIcon::Information);
      return;
    case TVersionAction::AskUpdate:
      // Any result other than No starts the update, not just Yes.
      if (platform::ui::messageBox(nullptr, std::string(kVersionAskText), caption, MsgIcon::Question,
                                   MsgButtons::YesNo) != MsgResult::No &&
          hooks_.StartUpdate)
        hooks_.StartUpdate();
      return;
    case TVersionAction::ForcedUpdate:
      platform::ui::messageBox(nullptr, std::string(kVersionForcedText), caption, MsgIcon::Warning);
      // The update is started before the window is told to close, and no answer is asked for.
      if (hooks_.StartUpdate) hooks_.StartUpdate();
      if (hooks_.CloseMainWindow) hooks_.CloseMainWindow();
      return;
  }
}

}  // namespace vip
