#pragma once
// The order cancels of the VIP main window: one order from its row (double
// click, Delete or "撤单"), and the cancel-all of "全部撤单" by the
// WithDrawAllType setting (rows of the page's order grid, the selected row,
// or one cancel-everything request). The rules are the shared order-action
// rules with this edition's statuses; this component asks, sends and logs.

#include <cstdint>
#include <functional>
#include <string_view>

class QAction;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace vip {

class IMainWindowServices;
class TFuturesR4Comm;

// The hot key of "全部撤单" ([Param] WithDrawAll of the settings): an action
// of the window that answers the key anywhere in it, the menus closed.
// NewWithdrawAllKey makes it (the caller connects it); ApplyWithdrawAllKey
// gives it the stored key text (none when the text is empty).
QAction* NewWithdrawAllKey(QWidget& window);
void ApplyWithdrawAllKey(QWidget& window, std::string_view storedKey);

class TOrderActions {
 public:
  struct THooks {
    QWidget* owner = nullptr;  // of the boxes
    // The trade link while it exists, else null.
    std::function<TFuturesR4Comm*()> trade;
    // ZiZizuv.ini's DlClickWithDrawShowMessageBox and WithDrawAllType.
    std::function<bool()> askBeforeCancel;
    std::function<int()> withDrawAllType;
    // The active trade page and the order grid of page 0 or 1 (null on the
    // others).
    std::function<int()> activePage;
    std::function<platform::ui::StringGrid*(int page)> orderGrid;
    // The orders again from the first page.
    std::function<void()> queryEntrusts;
  };

  TOrderActions(IMainWindowServices& main, THooks hooks);

  // A double click or Delete on a row of an order grid.
  void CancelRow(const platform::ui::StringGrid& grid, int row);
  // "撤单" on the active page's selected order.
  void NWithDrawClick();
  // "全部撤单" and its hot key.
  void mniNWithDrawAllClick();
  // 622105 for an order number (-1 when the text is none), logged.
  void WithdrawEntrust(std::string_view entrustNo);
  // One 1059 for every cancellable order of the account, logged.
  void CancelAllWithdrawable();

 private:
  bool Ask(const std::string& text, const std::string& caption) const;

  IMainWindowServices& main_;
  THooks hooks_;
};

}  // namespace vip
