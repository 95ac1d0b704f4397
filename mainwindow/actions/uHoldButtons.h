#pragma once
// The positions page's buttons "反向开仓" (btnDropOpen) and "锁仓"
// (btnLockHold), beside the page's options in both editions.

#include <functional>

class QPushButton;
class QWidget;

namespace fxdesk {

struct THoldButtons {
  QPushButton* btnDropOpen = nullptr;
  QPushButton* btnLockHold = nullptr;
};

// Makes the two buttons at the left of strip (whose layout is an
// AlignLayout), each clicking its action.
THoldButtons AddHoldButtons(QWidget& strip, std::function<void()> btnDropOpenClick,
                            std::function<void()> btnLockHoldClick);

}  // namespace fxdesk
