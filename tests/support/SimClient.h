#pragma once
// Steps the end-to-end tests share when the client's link object talks to the
// simulated broker on loopback: opening the trade link and preparing the
// session record of a log-in.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "platform/core/Dispatcher.h"
#include "platform/core/WindowMessages.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/links/uProxyInfo.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxtest {

// The operator station the tests log in from.
inline constexpr char kSimStation[] = "127.0.0.1|E2E";

// Points the trade link at the simulated broker's trade port on loopback (the
// other operator fields as the caller set them), creates and connects it, and
// pumps the main thread until the link is usable.
inline ::testing::AssertionResult OpenTradeLink(fxdesk::TFuturesR4Comm& trade, fxdesk::TROperator& op,
                                                std::uint16_t port, platform::PlainDispatcher& mainThread) {
  op.TradeServer = "127.0.0.1";
  op.TradePort = port;
  trade.ConfigTradeConnection(op, fxdesk::TProxyInfo{});
  trade.CreateTradeConnection();
  if (const int rc = trade.ConnectTrade(); rc != 0)
    return ::testing::AssertionFailure() << "ConnectTrade returned " << rc;
  if (!mainThread.pumpUntil([&] { return trade.IsTradeConnected(); }))
    return ::testing::AssertionFailure() << "the trade link did not become usable";
  return ::testing::AssertionSuccess();
}

// The session record of a log-in: cleared, answering to the given window, for
// the account with its scrambled password, from the test station.
inline void PrepareLogIn(fxdesk::TSessionRecord& s, platform::WindowHandle window, std::string_view account,
                         std::string_view password) {
  fxdesk::ClearSession(s);
  s.Window = window;
  fxdesk::SetSessionFundAccount(s, account);
  fxdesk::SetSessionPassword(s, ::EncryptText(password));
  fxdesk::SetSessionOpStation(s, kSimStation);
}

}  // namespace fxtest
