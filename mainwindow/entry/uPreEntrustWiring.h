#pragma once
// The pre-orders of the main window connected to the real controls: the
// entry panel's "预埋" button stores the panel's order, the pre-order page
// "预埋挂单" gets its button strip (全选, 发送选中, 删除选中) above the grid
// AdvGridPreEntrust, and the component reaches the panel and the window's
// services through TPanelPreEntrustTarget.

#include <functional>
#include <memory>

#include "mainwindow/entry/uPreEntrust.h"

class QPushButton;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class IMainWindowServices;
class TEntryPanel;

// What the pre-orders need of the trade pages.
struct TPreEntrustPageHooks {
  std::function<void()> RefillGrid;  // the grid from the file's unsent pre-orders
  std::function<void()> ShowPage;    // the trade pages show "预埋挂单"
};

// The component over host and grid with its strip pnl5 (全选, 发送选中,
// 删除选中) at the top of the pre-order page (which has an AlignLayout).
std::unique_ptr<TPreEntrust> BuildPreEntrustPage(IPreEntrustHost& host, QWidget& page,
                                                 platform::ui::StringGrid& grid, QWidget** strip = nullptr);

// IPreEntrustTarget over the entry panel and the window's services.
class TPanelPreEntrustTarget : public IPreEntrustTarget {
 public:
  TPanelPreEntrustTarget(IMainWindowServices& main, TEntryPanel& entry, TPreEntrustPageHooks hooks);

  std::optional<TEntrustRecord> ValidateEntrust() override;
  std::string BillRefusal() override;
  void ShowStatus(const std::string& text, bool error) override;
  std::string GetContractExchType(const std::string& code) override;
  bool FillAccountAndToken(TEntrustRecord& record) override;
  bool ConfirmAndSendEntrust(TEntrustRecord& record, const std::string& sourceText) override;
  void RefillPreEntrustGrid() override;
  void ShowPreEntrustPage() override;

 private:
  IMainWindowServices& main_;
  TEntryPanel& entry_;
  TPreEntrustPageHooks hooks_;
};

// Owns the component and places its controls: the strip pnl5 at the top of
// the pre-order page (which has an AlignLayout) and the "预埋" button handed
// to the entry panel, which lays it out with its own controls.
class TMainPreEntrust {
 public:
  TMainPreEntrust(IMainWindowServices& main, TEntryPanel& entry, QWidget& page,
                  platform::ui::StringGrid& grid, TPreEntrustPageHooks hooks);
  ~TMainPreEntrust();

  TPreEntrust& PreEntrust() { return *pre_; }
  QPushButton* btnPreEntrust = nullptr;
  QWidget* pnl5 = nullptr;

 private:
  TPanelPreEntrustTarget target_;
  std::unique_ptr<TPreEntrust> pre_;
};

}  // namespace fxdesk
