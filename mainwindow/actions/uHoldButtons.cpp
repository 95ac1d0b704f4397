/*
 * Creates two push buttons as children of the strip, wires each click to a caller's function and
 * docks both at the left of the strip's layout.
 */
#include "mainwindow/actions/uHoldButtons.h"

#include <QPushButton>
#include <utility>

#include "platform/ui/AlignLayout.h"

namespace fxdesk {

THoldButtons AddHoldButtons(QWidget& strip, std::function<void()> btnDropOpenClick,
                            std::function<void()> btnLockHoldClick) {
  THoldButtons buttons;
  buttons.btnDropOpen = new QPushButton(QStringLiteral("反向开仓"), &strip);
  buttons.btnDropOpen->setObjectName(QStringLiteral("btnDropOpen"));
  buttons.btnLockHold = new QPushButton(QStringLiteral("锁仓"), &strip);
  buttons.btnLockHold->setObjectName(QStringLiteral("btnLockHold"));
  QObject::connect(buttons.btnDropOpen, &QPushButton::clicked, &strip,
                   [click = std::move(btnDropOpenClick)] { click(); });
  QObject::connect(buttons.btnLockHold, &QPushButton::clicked, &strip,
                   [click = std::move(btnLockHoldClick)] { click(); });
  // With a layout of another type the cast gives null: the buttons still exist as children of
  // strip and are returned, but no layout places them.
  if (auto* layout = dynamic_cast<platform::ui::AlignLayout*>(strip.layout())) {
    layout->addWidget(buttons.btnDropOpen, platform::ui::Align::Left, 80);
    layout->addWidget(buttons.btnLockHold, platform::ui::Align::Left, 80);
  }
  return buttons;
}

}  // namespace fxdesk
