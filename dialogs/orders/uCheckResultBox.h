#pragma once
// A refused input check as the windows show it: the message box (title
// "操作提示", warning icon) and the focus on the control the check named.

#include <QWidget>
#include <initializer_list>

#include "dialogs/orders/uPreServiceRules.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

// controls: indexed by the check's focus value (nullptr: no focus change).
inline bool ShowCheckResult(QWidget* owner, const TCheckResult& result,
                            std::initializer_list<QWidget*> controls) {
  if (result.ok) return true;
  platform::ui::messageBox(owner, result.message, "操作提示", platform::ui::MsgIcon::Warning);
  if (result.focus >= 0 && static_cast<std::size_t>(result.focus) < controls.size())
    if (QWidget* w = controls.begin()[result.focus]) w->setFocus();
  return false;
}

}  // namespace fxdesk
