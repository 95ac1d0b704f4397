#pragma once
// The VIP main window's post-login steps: 1060, 622101, 100, 1535, 1500,
// 1528, 1016, 1532, 1521, 102, 103, 1510, 104, run one at a time by the
// step flow both editions share (mainwindow/startup/uLoginStepFlow.h);
// TfrmWaitting2 shows the progress.
// Every synchronous step request posts the next step on every path; the
// local steps post it themselves, or leave it to the window they open. A
// step whose completion never comes is reported after the step wait and the
// sequence goes on; the certificate dialog and the bill window wait for the
// user.
//
// The steps whose windows belong to other components reach them through
// TSeams; a seam left unset lets its step pass at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uLoginStepFlow.h"

class QWidget;

namespace vip {

class IMainWindowServices;
class TTradeCore;

// The codes of the post-login steps in their order.
std::vector<std::int32_t> LoginStepCodes();

// The step that opens the margin-monitoring centre's site marks the day in
// this file of the user folder.
inline constexpr char kCfmmcMarkerFile[] = "ShowCfmmcBill.ini";
inline constexpr std::string_view kMsgHintTitle = "期货网上交易提示：";

// What the steps do in the window that are not their own.
class ILoginStepWindow {
 public:
  virtual ~ILoginStepWindow() = default;
  virtual IMainWindowServices& Services() = 0;
  virtual TTradeCore& Core() = 0;
  virtual const std::filesystem::path& ProgramFolder() const = 0;
  // The main window: owner of the step's dialogs.
  virtual QWidget* Window() = 0;
  // Ends the program: the main window closes.
  virtual void CloseMainWindow() = 0;
  // Step 100, once the user folder and its logs are set: creates the
  // message-hint pop-up (title kMsgHintTitle).
  virtual void CreateMsgHint() = 0;
  // Step 100 after the certificate: the trading view prepared (settings,
  // title, grids, menus, timers, notice, push link, layout, entry layout).
  virtual void InitTradeWindow() = 0;
  // The certificate PIN dialog; true when confirmed (the PIN kept).
  virtual bool AskCertificatePin() = 0;
  // Step 102: the margin centre's site (not by button).
  virtual void OpenCfmmcBillSite(bool byButton) = 0;
  // Step 103.
  virtual void MakeWindowVisible() = 0;
  virtual void ApplyMenuShortCuts() = 0;
  virtual bool PushLinkUp() = 0;
  virtual void SubscribeAccountPushes() = 0;
  // Step 1510: the first page of the contract margins.
  virtual void QueryBailInfo(std::string_view positionStr) = 0;
  // Step 104.
  virtual void CheckClientVersion() = 0;
};

class TLoginSteps : public fxdesk::TLoginStepFlow {
  Q_OBJECT

 public:
  // The windows of later components; unset, their steps pass at once.
  struct TSeams {
    // Step 1521: the paged settlement-bill query from "-1"; its last page
    // posts the next step.
    std::function<void(std::string_view key)> QueryBill;
    // Step 102: the bill window with the bill file; it posts the next step
    // when it closes.
    std::function<void(const std::filesystem::path& billFile)> ShowBillWindow;
  };

  explicit TLoginSteps(ILoginStepWindow& window);
  ~TLoginSteps() override;

  TSeams& Seams() { return seams_; }

  const std::filesystem::path& UserDir() const { return userDir_; }
  bool BillPending() const { return billPending_; }

 protected:
  void RunStep(std::int32_t code) override;
  void StepFailed(const std::exception& e) override;

 private:
  void QueryDictionary();      // 622101
  void PrepareTradeWindow();   // 100
  void InitTradeWindow();      // end of 100
  void QuerySystemMessages();  // 1016
  void QueryBillStep();        // 1521
  void ShowBillStep();         // 102
  void MakeWindowVisible();    // 103

  ILoginStepWindow& window_;
  TSeams seams_;
  bool billPending_ = false;
  std::filesystem::path userDir_;
};

}  // namespace vip
