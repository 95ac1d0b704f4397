#pragma once
// TfrmMiniEntrust of the VIP edition, "迷你委托": the small always-on-top
// order window shown modally in place of the hidden main window. It is the
// main window's order entry (TOrderEntry, with its trading-code box) built a
// second time into this window: its texts go to the window's own hint line,
// its contract checks are the window's, and no default trading code is
// chosen for it. Its follow-price mode starts off ("固定价") each time and
// is not saved. The answers reach it through IMiniEntrust while it shows.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "vip/link/seam/IAnswerViews.h"
#include "vip/window/entry/uOrderEntry.h"

class QCheckBox;
class QLabel;

namespace vip {

class IMainWindowServices;

class TfrmMiniEntrust : public QDialog, public IMiniEntrust {
 public:
  // hooks: the main window's entry hooks (the trade link); the window
  // replaces those that belong to the main window's pages.
  TfrmMiniEntrust(IMainWindowServices& main, TEntryHooks hooks, const fxdesk::TEntryOptions& options,
                  const std::filesystem::path& accountDir, QWidget* owner);
  ~TfrmMiniEntrust() override;

  TOrderEntry& Entry() { return *entry_; }
  QLabel* lblHint = nullptr;
  QCheckBox* chkTopShow = nullptr;
  // Makes the owner (the main window) top-most or not; the window follows.
  std::function<void(bool topMost)> SetMainTopMost;

  // ---- IMiniEntrust
  bool IsShowing() const override { return isVisible(); }
  void ApplyContractCheck(bool ok, TBizUnpacker& unpacker) override;
  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override;
  void SetEnableAmount(std::string_view text) override;
  void ShowEntrustResult(int kind, std::string_view text) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FocusFirstControl();

  IMainWindowServices& main_;
  std::filesystem::path accountDir_;
  std::unique_ptr<TOrderEntry> entry_;
  int firstControl_ = 1;
  bool shown_ = false;
};

}  // namespace vip
