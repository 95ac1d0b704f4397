#pragma once
// The pre-orders of the VIP main window connected to its controls: the entry
// panel's "预埋" button stores the entry's order in PreEntrust.xml of the
// account folder, and the trade page "预埋挂单" gets fxdesk's strip (全选,
// 发送选中, 删除选中) above AdvGridPreEntrust. Sending switches one-click mode
// off first, so that the pre-orders go out as pre-orders.

#include <filesystem>
#include <functional>
#include <memory>

#include "vip/window/entry/uPreEntrustTarget.h"

class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {
class TPreEntrust;
}

namespace vip {

class IMainWindowServices;
class TOrderEntry;

class TMainPreEntrust : public IPreEntrustTarget {
 public:
  struct THooks {
    std::function<void()> RefillGrid;  // the grid from the file's unsent pre-orders
    std::function<void()> ShowPage;    // the trade pages show "预埋挂单"
    std::function<void()> SwitchOneClickOff;
  };
  // page: tsPreEntrust (with an AlignLayout); grid: AdvGridPreEntrust on it;
  // btnPreEntrust: the entry panel's "预埋".
  TMainPreEntrust(IMainWindowServices& main, TOrderEntry& entry, QWidget& page,
                  platform::ui::StringGrid& grid, QWidget& btnPreEntrust, THooks hooks);
  ~TMainPreEntrust() override;

  // After log-in: PreEntrust.xml of the account folder.
  void SetUserDir(const std::filesystem::path& userDir);
  fxdesk::TPreEntrust& PreEntrust() { return *pre_; }

  // ---- IPreEntrustTarget
  std::optional<TEntrustRecord> ValidateEntrust() override;
  std::string GetContractExchType(const std::string& code) override;
  const TTradingCodeList& TradingCodes() override;
  std::string BranchNo() override;
  bool ConfirmAndSendEntrust(TEntrustRecord& record) override;
  std::string BillRefusal() override;
  void ShowStatus(const std::string& text, bool error) override;
  void RefillPreEntrustGrid() override;
  void ShowPreEntrustPage() override;

 private:
  IMainWindowServices& main_;
  TOrderEntry& entry_;
  THooks hooks_;
  std::unique_ptr<fxdesk::TPreEntrust> pre_;
};

}  // namespace vip
