#pragma once
// The steps between a successful log-in and a usable trading window, run one
// at a time by the shared step flow (mainwindow/startup/uLoginStepFlow.h);
// TfrmWaitting2 shows the progress. A step whose completion never comes is
// reported failed after the step wait (wait window, status line, application
// log) and the sequence goes on, so that contracts and positions still load.
// Steps waiting for the user (the bill and system-message windows) have no
// such limit.
//
// What the steps do in the window beyond the services comes through
// ILoginStepWindow, which the main window implements.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uLoginStepFlow.h"

class QWidget;

namespace fxdesk {

class IMainWindowServices;
class TTradeCore;
struct TTradeSettings;
class TfrmSysMsg;
class TfrmQueryBill;

// The codes of the post-login steps in their order.
std::vector<std::int32_t> LoginStepCodes();

inline constexpr std::string_view kRegistrationFailedText = "QRT客户注册失败，程序即将自动退出！\r";

// What the steps do in the window that are not their own (beyond what both
// editions' steps reach, uLoginStepFlow.h). The window turns opaque when the
// trading view is ready.
class ILoginStepWindow : public ILoginStepWindowOf<IMainWindowServices, TTradeCore> {
 public:
  virtual void SetApplicationTitle(std::string title) = 0;
  // Step 100 with the account's settings read: the components apply them,
  // the window takes its stored place, the push link connects, the price
  // pages load and the shell starts (menus, timers, notice).
  virtual void InitTradeView(const TTradeSettings& settings) = 0;
  // The system-message image stops flashing (its window shows).
  virtual void StopMessageFlash() = 0;
  // Step 102: the margin centre's site (not by button).
  virtual void OpenCfmmcBillSite() = 0;
  // Step 103: the trade view options restored; step 105: the fund bar's
  // refresh counted.
  virtual void RestoreTradeViewOptions() = 0;
  virtual void CountFundBarRefresh() = 0;
};

class TLoginSteps : public TLoginStepFlow {
  Q_OBJECT

 public:
  explicit TLoginSteps(ILoginStepWindow& window);
  ~TLoginSteps() override;

  TfrmSysMsg* SysMsgWindow() const { return sysMsg_; }
  TfrmQueryBill* BillWindow() const { return bill_; }

 protected:
  void RunStep(std::int32_t code) override;

 private:
  void RegisterSession();          // 634001
  void QueryDictionary();          // 622101
  void PrepareTradeWindow();       // 100
  void InitTradeWindow();          // end of 100
  void QuerySystemMessages();      // 1016
  void ShowSysMsgStep();           // 101
  void MakeWindowVisible();        // 103
  void SubscribeSystemMessages();  // part of 103
  void LoadHolds();                // 150302

  ILoginStepWindow& window_;
  IMainWindowServices& main_;
  TfrmSysMsg* sysMsg_ = nullptr;   // owned by the main window
  TfrmQueryBill* bill_ = nullptr;  // owned by the main window
};

}  // namespace fxdesk
