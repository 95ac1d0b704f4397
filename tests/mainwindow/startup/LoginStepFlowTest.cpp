// The post-login step mechanics both editions share, with a step table of the
// test's own: each step's progress reaches the wait window, a step whose
// completion never comes is reported under the edition's step name and the
// sequence goes on, and the next step is posted to the main window with the
// fixed tag.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/login/ufrmWaitting.h"
#include "mainwindow/startup/uLoginStepFlow.h"
#include "platform/core/FixedConstants.h"
#include "platform/ui/QtDispatcher.h"
#include "tests/support/QtTestApp.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {
namespace {

// Step 1 shows the wait window and is never completed; step 2 waits for the
// user; step 3 completes by posting the next step.
class StepFlow : public TLoginStepFlow {
 public:
  explicit StepFlow(testing::FakeMainWindowServices& services)
      : TLoginStepFlow({{1, 2, 3},
                        [](std::int32_t code) { return "步骤" + std::to_string(code); },
                        [](std::int32_t code) { return code == 2; }},
                       StepOutletOf(services, kStatusError, lkApp)) {}

  std::vector<std::int32_t> ran;

 protected:
  void RunStep(std::int32_t code) override {
    ran.push_back(code);
    if (code == 1) ShowWaitWindow();
    if (code == 3) PostNextStep();
  }
  void StepFailed(const std::exception&) override {}
};

class LoginStepFlow : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDispatcher(&dispatcher_); }
  void TearDown() override { platform::setDispatcher(nullptr); }

  platform::ui::QtDispatcher dispatcher_;
  testing::FakeMainWindowServices services_;
};

TEST_F(LoginStepFlow, ASilentStepIsReportedByItsNameAndTheNextStepIsPostedWithTheTag) {
  StepFlow flow(services_);
  flow.SetStepWait(20);
  flow.RunNextLoginStep();
  ASSERT_NE(flow.WaitWindow(), nullptr);
  const platform::WindowHandle wait = flow.WaitWindow()->handle();

  // Step 1's wait runs out: said on the wait window, the status line and the
  // application log; step 2 follows at once.
  ASSERT_TRUE(fxtest::waitUntil([&] { return flow.CurrentStep() == 2; }));
  const std::string text = "『步骤1』应答超时，继续后续步骤";
  EXPECT_EQ(services_.statusLines,
            (std::vector<testing::FakeMainWindowServices::Line>{{kStatusError, text}}));
  EXPECT_EQ(services_.LogTexts(lkApp), (std::vector<std::string>{text}));
  using PostedTo = testing::FakeMainWindowServices::PostedTo;
  EXPECT_EQ(services_.postedTo,
            (std::vector<PostedTo>{{wait, WM_STEP_PROGRESS, static_cast<platform::WParam>(-1), 1},
                                   {wait, WM_STEP_PROGRESS, 0, 2}}));

  // The user closes its window; step 3 posts the next step with the fixed tag.
  flow.RunNextLoginStep();
  EXPECT_EQ(flow.ran, (std::vector<std::int32_t>{1, 2, 3}));
  ASSERT_FALSE(services_.posted.empty());
  EXPECT_EQ(services_.posted.back(), (testing::FakeMainWindowServices::Posted{
                                         WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0}));
  flow.Close();
  EXPECT_FALSE(flow.WaitWindow()->isVisible());
}

}  // namespace
}  // namespace fxdesk
