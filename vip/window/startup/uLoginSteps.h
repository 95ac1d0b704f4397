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
// The steps both editions do alike (step 100's user folder, logs and
// certificate, the bill of 1521 and 102) are fxdesk's step flow's; the bill
// window belongs to another component and comes through BillSeams().
// Differs from fxdesk's: its own step codes and requests, "style/vip" below
// the user folder, the message hint made at step 100, a step request without
// a trade link passes at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uLoginStepFlow.h"
#include "vip/link/records/uRequestRecords.h"

class QWidget;

namespace vip {

class IMainWindowServices;
class TTradeCore;

// The codes of the post-login steps in their order.
std::vector<std::int32_t> LoginStepCodes();

inline constexpr std::string_view kMsgHintTitle = "期货网上交易提示：";

// What the steps do in the window that are not their own (beyond what both
// editions' steps reach, uLoginStepFlow.h).
class ILoginStepWindow : public fxdesk::ILoginStepWindowOf<IMainWindowServices, TTradeCore> {
 public:
  // Step 100, once the user folder and its logs are set: creates the
  // message-hint pop-up (title kMsgHintTitle).
  virtual void CreateMsgHint() = 0;
  // Step 100 after the certificate: the trading view prepared (settings,
  // title, grids, menus, timers, notice, push link, layout, entry layout).
  virtual void InitTradeWindow() = 0;
  // Step 102: the margin centre's site (not by button).
  virtual void OpenCfmmcBillSite(bool byButton) = 0;
  // Step 103.
  virtual void MakeWindowVisible() = 0;
  virtual void ApplyMenuShortCuts() = 0;
  virtual bool PushLinkUp() = 0;
  virtual void SubscribeAccountPushes() = 0;
  // Step 1510: the first page of the contract margins.
  virtual void QueryBailInfo(std::string_view positionStr) = 0;
  // A zero-filled query header with the session's fund account, password
  // and station text.
  virtual TRequestHeader FillRequestHeader() const = 0;
};

class TLoginSteps : public fxdesk::TLoginStepFlow {
  Q_OBJECT

 public:
  explicit TLoginSteps(ILoginStepWindow& window);
  ~TLoginSteps() override;

 protected:
  void RunStep(std::int32_t code) override;

 private:
  void QueryDictionary();      // 622101
  void PrepareTradeWindow();   // 100
  void InitTradeWindow();      // end of 100
  void QuerySystemMessages();  // 1016
  void MakeWindowVisible();    // 103

  ILoginStepWindow& window_;
};

}  // namespace vip
