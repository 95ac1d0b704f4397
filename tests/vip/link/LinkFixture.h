#pragma once
// A VIP link object on scripted connections (tests/tradelink/links/
// LinkTestSupport.h), the recording main window, and a dispatcher that
// records what reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Samples.h"
#include "platform/core/Dispatcher.h"
#include "tradelink/links/IAnswerDispatcher.h"
#include "tradelink/links/LinkTestSupport.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"

namespace viptest {

using linktest::FakeConnection;
using linktest::MakeMessage;
using Fake = vip::testing::FakeMainWindowServices;

struct Dispatched {
  std::int32_t functionNo;
  std::int32_t returnCode;
  std::string stamp;
  std::string firstField;  // error_info of the answer's first row
};

class RecordingDispatcher : public fxdesk::IAnswerDispatcher {
 public:
  std::vector<Dispatched> calls;
  bool throwOnDispatch = false;
  void DispatchAnswer(std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& unpacker,
                      const std::string& stamp) override {
    calls.push_back(
        {functionNo, returnCode, stamp, std::string(unpacker.FieldByName("error_info")->AsText())});
    if (throwOnDispatch) throw std::runtime_error("handler broke");
  }
};

// One link object with its connections, main window and dispatcher; the
// test thread is the main thread.
struct LinkRig {
  platform::PlainDispatcher dispatcher;
  Fake main;
  RecordingDispatcher answers;
  std::shared_ptr<FakeConnection> trade = std::make_shared<FakeConnection>();
  std::shared_ptr<FakeConnection> push = std::make_shared<FakeConnection>();
  std::unique_ptr<TFuturesR4Comm> comm;

  LinkRig() {
    platform::setDispatcher(&dispatcher);
    main.session = Session();
    main.state.FCheckField = std::string(kCheck);
    main.op.FundAccount = std::string(kAccount);
    main.op.BranchNo = "8";
    comm = std::make_unique<TFuturesR4Comm>(&main);
    comm->SetAnswerDispatcher(&answers);
    int made = 0;
    comm->SetConnectionFactory([this, made](r4sdk::ConfigPtr) mutable { return ++made == 1 ? trade : push; });
    comm->CreateTradeConnection();
    comm->CreatePushConnection();
  }
  ~LinkRig() {
    comm.reset();
    dispatcher.processPending();
    platform::setDispatcher(nullptr);
  }
  LinkRig(const LinkRig&) = delete;
  LinkRig& operator=(const LinkRig&) = delete;

  // An answer of the back end for every synchronous request.
  void AnswerWith(std::string message) {
    trade->responder = [message](const FakeConnection::Sent&) { return std::optional<std::string>(message); };
  }
};

class LinkTest : public ::testing::Test, public LinkRig {};

}  // namespace viptest
