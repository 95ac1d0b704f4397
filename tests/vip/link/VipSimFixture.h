#pragma once
// The VIP edition's trade link against fxsim on loopback, for a main window
// of the test's own: fxsim with a scenario, the answer dispatcher and the
// link's threads over the window, the demo's VIP account in the session and
// operator block, and the trade link connected (not yet logged in). The
// main thread is a plain dispatcher that the test pumps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cfmmc/CfmmcEncrypt.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "sim/FxSim.h"
#include "support/TempDir.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/threads/uRCThreadManager.h"

namespace vipsim_test {

inline constexpr platform::WindowHandle kDialog = 0x4411;
inline constexpr char kAccount[] = "80009001";
inline constexpr char kPassword[] = "123456";
// The operator station as the edition writes it: the address, ";" and this
// machine's network card, which its push link's name carries as well.
inline const std::string kStation = "127.0.0.1;" + ::TToolKit::GetMacAddress("");

template <class Window>
class VipSimFixture : public fxdesk::testing::TempDirTest {
 protected:
  explicit VipSimFixture(fxsim::Scenario scenario) : sim_(std::move(scenario)) {}

  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&mainThread_);
    ASSERT_EQ(sim_.Start(), 0) << sim_.LastError();
    threads_.SetAnswerDispatch([this](std::int32_t fn, std::int32_t rc, TBizUnpacker& u,
                                      const std::string& stamp) { recv_.DispatchAnswer(fn, rc, u, stamp); });
    ASSERT_TRUE(threads_.CreateThreads());
    main_.answerQueue = threads_.TradeAnswerThread();
    main_.marketQueue = threads_.MarketPriceThread();
    main_.realBackQueue = threads_.RealBackThread();
    main_.pushComm = &push_;
    recv_.SetCfmmcLibrary(&cfmmc_);

    vip::TSessionRecord& s = main_.session;
    vip::ClearSession(s);
    s.Window = kDialog;
    vip::SetSessionFundAccount(s, kAccount);
    viptest::PutSessionPassword(s, kPassword);
    vip::SetSessionOpStation(s, kStation);
    vip::TROperator& op = main_.op;
    op.FundAccount = kAccount;
    op.StationPrefix = "127.0.0.1";
    op.TradeServer = "127.0.0.1";
    op.TradePort = sim_.TradePort();
    op.PushServer = "127.0.0.1";
    op.PushPort = sim_.PushPort();
    trade_.SetAnswerDispatcher(&recv_);
    push_.SetAnswerDispatcher(&recv_);
    trade_.ConfigTradeConnection(op, {});
    trade_.CreateTradeConnection();
    ASSERT_EQ(trade_.ConnectTrade(), 0);
    ASSERT_TRUE(mainThread_.pumpUntil([&] { return trade_.IsTradeConnected(); }));
  }
  void TearDown() override {
    trade_.DetachCallbacks();
    push_.DetachCallbacks();
    threads_.StopThreads();
    sim_.Stop();
    mainThread_.processPending();
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }

  // The log-in answer's results posted to the log-in dialog.
  std::vector<platform::LParam> LoginResults() const {
    std::vector<platform::LParam> out;
    for (const auto& p : main_.PostedOf(fxdesk::WM_LOGIN_RESULT, kDialog))
      if (p.wParam == kFixedTagValue) out.push_back(p.lParam);
    return out;
  }
  void LogIn() {
    trade_.VerifyClient(main_.session);
    ASSERT_EQ(LoginResults(), std::vector<platform::LParam>{0}) << main_.state.FLastError;
  }
  // TfrmMain.FillRequestHeader: the session's account, password and station.
  vip::TRequestHeader Header(std::string_view position = {}) const {
    vip::TRequestHeader h{};
    platform::writeFixed(h.fund_account, kAccount);
    static_assert(sizeof h.password == sizeof main_.session.Password);
    std::memcpy(h.password, main_.session.Password, sizeof h.password);
    platform::writeFixed(h.op_station, kStation);
    platform::writeFixed(h.position_str, position);
    return h;
  }

  platform::PlainDispatcher mainThread_;
  fxsim::FxSim sim_;
  Window main_;
  vip::TProcessRecvData recv_{main_};
  vip::TRCThreadManager threads_{main_};
  platform::cfmmc::CfmmcLibrary cfmmc_{platform::cfmmc::builtLibraryPath().parent_path()};
  vip::TFuturesR4Comm trade_{&main_};
  vip::TFuturesR4Comm push_{&main_};
};

}  // namespace vipsim_test
