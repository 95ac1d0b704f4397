#pragma once
// The price panel of both editions' main windows as 显示行情 shows and hides
// it, with the 2-pixel splitter under it (as wide as the window) by which
// the trader drags its height. Hidden, the window gives back the panel's
// height; shown, a panel pulled shut gets 220 pixels and the window grows by
// the panel's height when the result stays below the screen's height, kept
// on the screen; the splitter shows and hides with the panel.
//
// What differs between the editions (which menu state decides, where the
// choice is saved, what else follows) stays with the caller.

#include <functional>

class QWidget;

namespace platform::ui {
class AlignLayout;
class AlignSplitter;
}  // namespace platform::ui

namespace fxdesk {

class TPricePanel {
 public:
  struct TContext {
    QWidget* window = nullptr;
    QWidget* pnlPrice = nullptr;
    // The layout pnlPrice is docked in: the splitter docks right after it
    // (none without a layout).
    platform::ui::AlignLayout* clientLayout = nullptr;
    // The panel's docked height and its change.
    std::function<int(QWidget*)> panelExtent;
    std::function<void(QWidget*, int)> setPanelExtent;
  };

  explicit TPricePanel(TContext context);

  void SetShown(bool shown);
  platform::ui::AlignSplitter* Splitter() const { return spl1_; }

  // The height a panel pulled shut gets when it shows again.
  static constexpr int kShownHeight = 220;

 private:
  TContext ctx_;
  platform::ui::AlignSplitter* spl1_ = nullptr;
};

}  // namespace fxdesk
