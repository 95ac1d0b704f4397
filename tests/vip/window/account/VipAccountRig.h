#pragma once
// The VIP account services over this edition's real trade link against
// fxsim's VIP back end: the demo market's VIP account logged in, viplink's
// recording main window, the answer threads and the account pages. The
// caller sets the main-thread dispatcher and says how to run it until a
// condition holds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "sim/FxSim.h"
#include "support/DemoScenario.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/link/threads/uRCThreadManager.h"
#include "vip/window/account/uAccountLink.h"
#include "vip/window/account/uAccountPages.h"

namespace viptest {

struct VipAccountRig {
  static constexpr char kAccount[] = "80009001";
  static constexpr char kStation[] = "127.0.0.1;AABBCCDDEEFF";
  static constexpr platform::WindowHandle kDialog = 0x4411;
  using Pump = std::function<bool(const std::function<bool()>& until)>;

  // fxsim started, the account logged in, the pages made with userDir as
  // the account folder.
  ::testing::AssertionResult Start(const std::filesystem::path& userDir, Pump pumpUntil) {
    pump = std::move(pumpUntil);
    if (sim.Start() != 0) return ::testing::AssertionFailure() << sim.LastError();
    threads.SetAnswerDispatch([this](std::int32_t fn, std::int32_t rc, TBizUnpacker& u,
                                     const std::string& stamp) { recv.DispatchAnswer(fn, rc, u, stamp); });
    if (!threads.CreateThreads()) return ::testing::AssertionFailure() << "no answer threads";
    main.answerQueue = threads.TradeAnswerThread();
    vip::ClearSession(main.session);
    main.session.Window = kDialog;
    vip::SetSessionFundAccount(main.session, kAccount);
    viptest::PutSessionPassword(main.session, account.password);
    vip::SetSessionOpStation(main.session, kStation);
    main.op.FundAccount = kAccount;
    main.op.StationPrefix = "127.0.0.1";
    main.op.MacAddress = "AABBCCDDEEFF";
    main.op.TradeServer = "127.0.0.1";
    main.op.TradePort = sim.TradePort();
    trade.SetAnswerDispatcher(&recv);
    trade.ConfigTradeConnection(main.op, {});
    trade.CreateTradeConnection();
    if (trade.ConnectTrade() != 0 || !pump([this] { return trade.IsTradeConnected(); }))
      return ::testing::AssertionFailure() << "the trade link did not connect";
    trade.VerifyClient(main.session);
    if (main.state.FCheckField.empty() || main.op.ClientName != account.clientName)
      return ::testing::AssertionFailure() << "log-in: " << main.state.FLastError;
    pages = std::make_unique<vip::TAccountPages>(main, vip::NewAccountTradeLink([this] { return &trade; }));
    pages->Hooks().userDir = [userDir] { return userDir; };
    pages->InstallAnswers(recv);
    return ::testing::AssertionSuccess();
  }
  void Stop() {
    trade.DetachCallbacks();
    threads.StopThreads();
    sim.Stop();
    pages.reset();
  }

  fxsim::SimAccount account = *fxtest::DemoScenario().FindAccount(kAccount);
  fxsim::FxSim sim{fxtest::DemoScenario()};
  vip::testing::FakeMainWindowServices main;
  vip::TProcessRecvData recv{main};
  vip::TRCThreadManager threads{main};
  vip::TFuturesR4Comm trade{&main};
  std::unique_ptr<vip::TAccountPages> pages;
  Pump pump;
};

}  // namespace viptest
