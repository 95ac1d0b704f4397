/*
 * Runs r4sdk client connections against a live server in the same process, or against a raw socket
 * whose bytes the test writes by hand, and checks what the client reports on each path. A request
 * leaves through Send, whose flag picks the way back: kSendReceive keeps the answer for Receive
 * under the returned handle, kSendCallback hands it to the recording callback. Client, server and
 * callback work on threads of their own, so the tests wait for a count to be reached before they
 * look at what was recorded. A test that needs its own server behaviour sets server.answer before
 * it connects a client.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>

#include "R4TestSupport.h"
#include "platform/r4sdk/Handshake.h"

using namespace r4sdk;
using namespace r4test;
using r4sdk::wire::FrameKind;

namespace {

// A buffer that does not parse gives a text no test expects, so the caller's comparison fails and
// shows it.
std::string bodyOf(const std::string& buffer) {
  auto m = NewESBMessage();
  if (!m->SetBuffer(buffer.data(), buffer.size())) return "<malformed>";
  return std::string(m->GetItem(TAG_BODY)->GetRawData());
}

// Passes on what Send returns: a handle above 0, or an error number that is not positive. Callers
// check for > 0 before they use it with Receive.
int sendText(IConnectionInterface& c, const std::string& body, int flag, int functionNo = 1000) {
  const std::string buf = makeMessage(functionNo, PACKET_REQUEST, body);
  return c.Send(buf.data(), buf.size(), flag);
}

class LinkTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs against a server that did
  // not start.
  void SetUp() override { ASSERT_TRUE(server.start()); }

  // Uses EXPECT because ASSERT needs a void function; after a failure the caller still gets the
  // connection and goes on with it.
  ConnectionPtr connect(ConfigPtr cfg) {
    auto c = NewConnection(std::move(cfg));
    EXPECT_EQ(c->Create(cb), 0);
    EXPECT_EQ(c->Connect(3000), 0) << c->GetErrorMsg(c->GetLastError());
    return c;
  }
  ConnectionPtr connect() { return connect(plainConfig(server.address())); }

  TestServer server;
  // Shared by the connections made through connect(), so its counts add up over all of them and
  // over reconnects.
  std::shared_ptr<RecordingCallback> cb = std::make_shared<RecordingCallback>();
};

// Connects a client to a RawListener and plays the server's start-up by hand.
struct HandDrivenLink {
  RawListener listener;
  ConnectionPtr conn;
  RawPeer peer;
  // The caller puts the listener's address into cfg first; open() does not. True means that
  // Connect itself returned 0, not just that the frames were exchanged.
  bool open(const std::shared_ptr<RecordingCallback>& cb, ConfigPtr cfg) {
    conn = NewConnection(cfg);
    conn->Create(cb);
    // Connect waits for the Welcome that this thread sends below, so it needs a thread of its own;
    // called directly it would only time out.
    std::future<int> rc = std::async(std::launch::async, [this] { return conn->Connect(3000); });
    peer = listener.accept();
    FrameKind kind{};
    std::uint32_t id = 0;
    std::string payload;
    // Leaving here still waits for Connect to end, since the destructor of a future from
    // std::async blocks.
    if (!peer.valid() || !peer.readFrame(kind, id, payload) || kind != FrameKind::Hello) return false;
    // The length is given because a plain literal would end at its first zero byte and make an
    // empty payload.
    peer.sendBytes(wire::makeFrame(FrameKind::Welcome, 0, std::string("\0\0", 2)));
    return rc.get() == 0;
  }
};

}  // namespace

TEST_F(LinkTest, SynchronousAnswerGoesToReceiveAndNeverToTheCallback) {
  auto conn = NewConnection(plainConfig(server.address()));
  EXPECT_EQ(conn->GetStatus() & kStatusUsable, 0);
  EXPECT_EQ(conn->Send("x", 1, 0), kErrNotConnected);
  ASSERT_EQ(conn->Create(cb), 0);
  ASSERT_EQ(conn->Connect(3000), 0);
  EXPECT_NE(conn->GetStatus() & kStatusUsable, 0);
  ASSERT_TRUE(cb->waitReady(1));
  ASSERT_TRUE(server.waitSessions(1));
  EXPECT_EQ(server.loginNames()[0], "880001_T_AABBCCDDEEFF_42");

  const int h = sendText(*conn, "sync-1", kSendReceive);
  ASSERT_GT(h, 0);
  std::string answer;
  ASSERT_EQ(conn->Receive(h, answer, 2000), 0);
  EXPECT_EQ(bodyOf(answer), "echo:sync-1");
  // The first Receive used up the handle, so a second one fails at once as unknown instead of
  // timing out.
  EXPECT_EQ(conn->Receive(h, answer, 10), kErrUnknownHandle) << "an answer is collected once";

  // A later callback answer proves the earlier one did not go to the callback.
  ASSERT_GT(sendText(*conn, "async-1", kSendCallback), 0);
  ASSERT_TRUE(cb->waitMessages(1));
  const auto got = cb->messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body, "echo:async-1");
  EXPECT_EQ(got[0].packetType, PACKET_ANSWER);
  EXPECT_NE(got[0].thread, std::this_thread::get_id()) << "the callback runs on the SDK's thread";
}

TEST_F(LinkTest, CallbackAnswersAndPushesArriveInOrder) {
  auto conn = connect();
  ASSERT_TRUE(server.waitSessions(1));
  const int h = sendText(*conn, "async", kSendCallback);
  ASSERT_GT(h, 0);
  std::string unused;
  // A callback request leaves nothing to collect, so its handle means nothing to Receive.
  EXPECT_EQ(conn->Receive(h, unused, 10), kErrUnknownHandle);
  // The answer is awaited before the first push, which fixes it at index 0 and the pushes at 1 to
  // 50.
  ASSERT_TRUE(cb->waitMessages(1));
  for (int i = 0; i < 50; ++i) {
    const std::string push = makeMessage(620003, PACKET_ANSWER, "quote-" + std::to_string(i));
    // The result 1 stands for the one session, which is why the test waited for the server to list
    // it.
    ASSERT_EQ(server.server().PushAll(push.data(), push.size()), 1);
  }
  ASSERT_TRUE(cb->waitMessages(51));
  const auto got = cb->messages();
  EXPECT_EQ(got[0].body, "echo:async");
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(got[1 + i].functionNo, 620003);
    EXPECT_EQ(got[1 + i].body, "quote-" + std::to_string(i));
  }
}

TEST_F(LinkTest, ReceiveTimesOutAndTheLateAnswerReachesNobody) {
  std::mutex m;
  SessionPtr heldSession;
  std::uint32_t heldId = 0;
  // Returning false holds the answer back, so the test can send it later through the kept session
  // and id. Returning true lets the message go back, here without the "echo:" prefix.
  server.answer = [&](const SessionPtr& s, std::uint32_t id, IESBMessage& msg) {
    if (msg.GetItem(TAG_BODY)->GetRawData() != "slow") return true;
    std::lock_guard lock(m);
    heldSession = s;
    heldId = id;
    return false;
  };
  auto conn = connect();
  const int h = sendText(*conn, "slow", kSendReceive);
  ASSERT_GT(h, 0);
  std::string answer;
  EXPECT_EQ(conn->Receive(h, answer, 50), kErrTimeout);
  // Receive may give up before the server has seen the request; without this wait there might be
  // no session to answer through.
  ASSERT_TRUE(server.waitRequests(1));
  {
    std::lock_guard lock(m);
    const std::string late = makeMessage(1000, PACKET_ANSWER, "late");
    // The server accepts the late answer: it cannot know that the client has stopped waiting.
    ASSERT_EQ(heldSession->Answer(heldId, late.data(), late.size()), 0);
    heldSession.reset();
  }
  // Serves as a marker: it is answered after the late one on the same link, so once it arrives a
  // stray late answer would already be in the list.
  ASSERT_GT(sendText(*conn, "after", kSendCallback), 0);
  ASSERT_TRUE(cb->waitMessages(1));
  const auto got = cb->messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body, "after") << "the late answer of a flag-0 request must not reach the callback";
}

TEST_F(LinkTest, ConcurrentSendersEachGetTheirOwnAnswer) {
  auto conn = connect();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // 8 threads with 200 requests each make 1600 round trips on one link. Each text is unique, such
  // as "t3-17", so an answer given to the wrong thread is counted.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // append: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string
        const std::string text =
            std::string("t").append(std::to_string(t)).append("-").append(std::to_string(i));
        const int h = sendText(*conn, text, kSendReceive);
        std::string answer;
        // The order matters: Receive is called only with a valid handle, and the body is read only
        // after Receive succeeded.
        if (h <= 0 || conn->Receive(h, answer, 5000) != 0 || bodyOf(answer) != "echo:" + text) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(cb->messages().empty());
}

TEST_F(LinkTest, CallbackMayAnswerAHeartBeatOnItsOwnThread) {
  std::promise<std::pair<std::string, int>> seen;
  server.answer = [&](const SessionPtr&, std::uint32_t, IESBMessage& msg) {
    // Only the heart-beat may fulfil the promise; setting it a second time would throw on the
    // server's thread.
    if (msg.GetItem(TAG_FUNCTION_NO)->GetInt() == 620000)
      seen.set_value({msg.GetItem(TAG_LOGIN_NAME)->GetString(), msg.GetItem(TAG_PACKET_TYPE)->GetInt()});
    return false;
  };
  // Runs on the SDK's thread and sends from there, so it would hang if Send had to wait for the
  // callback to return.
  cb->onMessage = [](const ConnectionPtr& c, IESBMessage& msg) {
    if (msg.GetItem(TAG_FUNCTION_NO)->GetInt() != 620000 || msg.GetItem(TAG_PACKET_TYPE)->GetInt() != 0)
      return;
    msg.ChangeReqToAns();
    msg.GetItem(TAG_LOGIN_NAME)->SetString("880001_H_AABBCCDDEEFF_42");
    // Taken after both edits so that it carries them. It is only a view, so msg must stay
    // unchanged until Send returns.
    const std::string_view b = msg.GetBuffer();
    c->Send(b.data(), b.size(), kSendCallback);
  };
  auto conn = connect();
  ASSERT_TRUE(server.waitSessions(1));
  const std::string beat = makeMessage(620000, PACKET_REQUEST, "");
  ASSERT_EQ(server.server().PushAll(beat.data(), beat.size()), 1);
  // Asking for the future after the push is fine: a value set earlier is kept in the shared state.
  auto f = seen.get_future();
  ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(f.get(), std::make_pair(std::string("880001_H_AABBCCDDEEFF_42"), PACKET_ANSWER));
}

TEST_F(LinkTest, DroppedLinkIsReportedAndEndsAWaitingReceive) {
  server.answer = [](const SessionPtr&, std::uint32_t, IESBMessage&) { return false; };
  auto conn = connect();
  const int h = sendText(*conn, "never answered", kSendReceive);
  ASSERT_GT(h, 0);
  // The request has to be with the server before the stop, so that the link is lost while an
  // answer is outstanding.
  ASSERT_TRUE(server.waitRequests(1));
  // std::launch::async forces a real thread; a deferred call would not start until get() and
  // wait_for would never report ready.
  auto waiting = std::async(std::launch::async, [&] {
    std::string answer;
    return conn->Receive(h, answer, 30000);
  });
  server.stop();
  ASSERT_TRUE(cb->waitClosed(1));
  EXPECT_EQ(cb->closedError(), kErrConnectionLost);
  EXPECT_FALSE(cb->usableWhenClosed()) << "the status bit is cleared before the callback hears of it";
  EXPECT_EQ(conn->GetStatus() & kStatusUsable, 0);
  // 5 seconds against the 30 that Receive was given: being ready in time proves that the lost link
  // woke it.
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready) << "Receive must not wait out its time";
  EXPECT_EQ(waiting.get(), kErrConnectionLost);
  EXPECT_EQ(sendText(*conn, "x", kSendCallback), kErrNotConnected);
}

TEST_F(LinkTest, ReconnectsInPlaceAfterTheServerRestarts) {
  auto conn = connect();
  // Noted before the stop because the client's configuration names this port; the second server
  // must listen on the same one.
  const std::uint16_t port = server.port();
  server.stop();
  ASSERT_TRUE(cb->waitClosed(1));

  ServerOptions again;
  again.port = port;
  TestServer restarted(again);
  ASSERT_TRUE(restarted.start());
  ASSERT_EQ(conn->Connect(3000), 0) << conn->GetErrorMsg(conn->GetLastError());
  // The count includes the first connect, so 2 means one more ready call for the reconnect.
  ASSERT_TRUE(cb->waitReady(2));
  EXPECT_NE(conn->GetStatus() & kStatusUsable, 0);
  const int h = sendText(*conn, "again", kSendReceive);
  std::string answer;
  ASSERT_EQ(conn->Receive(h, answer, 2000), 0);
  EXPECT_EQ(bodyOf(answer), "echo:again");
  EXPECT_EQ(conn->Connect(3000), 0) << "Connect on a usable link keeps it";
  // Still 2: the extra Connect above found a usable link and did not announce it again.
  EXPECT_EQ(cb->ready(), 2);
}

TEST_F(LinkTest, CloseEndsAWaitingReceiveWithoutACallback) {
  server.answer = [](const SessionPtr&, std::uint32_t, IESBMessage&) { return false; };
  auto conn = connect();
  const int h = sendText(*conn, "never answered", kSendReceive);
  ASSERT_TRUE(server.waitRequests(1));
  auto waiting = std::async(std::launch::async, [&] {
    std::string answer;
    return conn->Receive(h, answer, 30000);
  });
  conn->Close();
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
  // A close by the owner gives kErrClosed, unlike the kErrConnectionLost of a dropped link, and
  // the callback is not told.
  EXPECT_EQ(waiting.get(), kErrClosed);
  EXPECT_EQ(conn->GetStatus() & kStatusUsable, 0);
  ASSERT_TRUE(server.waitClosedSessions(1));
  EXPECT_EQ(cb->closed(), 0);
}

TEST_F(LinkTest, CallbackMayCloseItsConnectionAndTheOwnerReconnects) {
  // Held by a shared_ptr copied into the handler, because the callback belongs to the fixture and
  // outlives this test's locals.
  auto closedOnce = std::make_shared<std::atomic<bool>>(false);
  cb->onMessage = [closedOnce](const ConnectionPtr& c, IESBMessage&) {
    // exchange returns the old value, so only the first message closes the connection and a later
    // one leaves the new link alone.
    if (!closedOnce->exchange(true)) c->Close();
  };
  auto conn = connect();
  ASSERT_GT(sendText(*conn, "close me", kSendCallback), 0);
  ASSERT_TRUE(cb->waitMessages(1));
  // Waiting for the close keeps Connect from finding the old link still usable, in which case it
  // would keep it and return 0 without reconnecting.
  ASSERT_TRUE(server.waitClosedSessions(1));
  ASSERT_EQ(conn->Connect(3000), 0);
  const int h = sendText(*conn, "back", kSendReceive);
  std::string answer;
  ASSERT_EQ(conn->Receive(h, answer, 2000), 0);
  EXPECT_EQ(bodyOf(answer), "echo:back");
}

TEST_F(LinkTest, ConnectFailuresGiveTheirErrorNumber) {
  const std::string dead = "127.0.0.1:" + std::to_string(freePort());
  // Each case changes one key of a configuration that otherwise works, so the error can only come
  // from that key.
  const struct {
    const char* what;
    const char* section;
    const char* key;
    std::string value;
    int expected;
  } cases[] = {
      {"nobody listening", "r4sdk", "servers", dead, kErrConnectFailed},
      {"no server", "r4sdk", "servers", "", kErrResolve},
      {"no port", "r4sdk", "servers", "127.0.0.1", kErrResolve},
      {"unknown security level", "safe", "safe_level", "rsa", kErrSecurity},
      {"unknown proxy kind", "proxy", "proxy_type", "ftp", kErrBadArgument},
  };
  for (const auto& c : cases) {
    auto cfg = plainConfig(server.address());
    cfg->SetString(c.section, c.key, c.value);
    auto conn = NewConnection(cfg);
    ASSERT_EQ(conn->Create(nullptr), 0);
    EXPECT_EQ(conn->Connect(2000), c.expected) << c.what;
    EXPECT_EQ(conn->GetLastError(), c.expected) << c.what;
    EXPECT_EQ(conn->GetStatus() & (kStatusUsable | kStatusConnecting), 0) << c.what;
    EXPECT_FALSE(conn->GetErrorMsg(c.expected).empty());
  }
}

TEST_F(LinkTest, ServerListFallsBackToTheNextAddress) {
  // The first address has no listener, so a usable link can only come from the second; the blank
  // after the semicolon must be tolerated as well.
  auto cfg = plainConfig("127.0.0.1:" + std::to_string(freePort()) + "; " + server.address());
  auto conn = connect(cfg);
  EXPECT_NE(conn->GetStatus() & kStatusUsable, 0);
}

TEST_F(LinkTest, MalformedFrameFromTheServerClosesTheLinkWithItsReason) {
  // A frame starts with a four-byte length, high byte first, that counts what follows it: version,
  // kind and a four-byte id make at least 6. The second case has version 7 and the third kind
  // 0x10, both with a correct length of 6; the last announces 2, too few for its own header.
  // Explicit string lengths keep the zero bytes.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"length of 4 GiB", std::string("\xFF\xFF\xFF\xFF\x01\x11", 6), "exceeds"},
      {"unknown version", std::string("\x00\x00\x00\x06\x07\x11\x00\x00\x00\x00", 10), "version"},
      {"a request sent to a client", std::string("\x00\x00\x00\x06\x01\x10\x00\x00\x00\x00", 10), "kind"},
      {"length shorter than its header", std::string("\x00\x00\x00\x02\x01\x11", 6), "shorter"},
  };
  for (const auto& c : cases) {
    // A new callback for each case, as the counts below expect exactly one message and one close.
    auto callback = std::make_shared<RecordingCallback>();
    HandDrivenLink link;
    ASSERT_TRUE(link.open(callback, plainConfig(link.listener.address()))) << c.what;
    // A valid push goes first, to show that a bad frame does not take back what came before it.
    ASSERT_TRUE(link.peer.sendBytes(wire::makeFrame(FrameKind::Push, 0, makeMessage(620003, 1, "fine"))));
    ASSERT_TRUE(link.peer.sendBytes(c.bytes));
    ASSERT_TRUE(callback->waitClosed(1)) << c.what;
    EXPECT_EQ(callback->closedError(), kErrBadFrame) << c.what;
    EXPECT_NE(callback->closedText().find(c.reason), std::string::npos)
        << c.what << ": " << callback->closedText();
    EXPECT_EQ(link.conn->GetStatus() & kStatusUsable, 0);
    ASSERT_EQ(callback->messages().size(), 1u) << c.what << ": the good frame before still counts";
    EXPECT_TRUE(link.peer.waitClosed()) << c.what << ": the SDK closed the socket";
  }
}

TEST_F(LinkTest, MalformedFrameFromOneClientClosesOnlyThatSession) {
  auto good = connect();
  ASSERT_TRUE(server.waitSessions(1));

  RawPeer raw = RawPeer::connectTo(server.port());
  ASSERT_TRUE(raw.valid());
  {
    // Start a proper session on the raw socket, then break the rules.
    auto transport = net::makePlainTransport(net::Fd(::dup(raw.fd())));
    wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kClientHandshakeKinds);
    net::ClientHello hello;
    hello.loginName = "raw";
    ASSERT_TRUE(net::clientHandshake(*transport, reader, hello, net::Clock::now() + 3s).ok());
  }
  // The handshake ran on a duplicate of the descriptor, so the socket stays open after the block
  // and raw can go on writing to the session.
  ASSERT_TRUE(server.waitSessions(2));
  // The first four bytes read as a length of 2147483647, far above the frame limit, so the server
  // must refuse without waiting for the rest.
  ASSERT_TRUE(raw.sendBytes(std::string("\x7F\xFF\xFF\xFF garbage", 12)));
  ASSERT_TRUE(server.waitClosedSessions(1));
  // Index 0 is the raw session, because the good client is still connected.
  EXPECT_EQ(server.closedCodes()[0], kErrBadFrame);
  EXPECT_TRUE(raw.waitClosed());

  // Garbage before any session start is refused too.
  RawPeer early = RawPeer::connectTo(server.port());
  // "GET " read as a length is 1195725856. No session exists yet, so this counts as refused and
  // not as a closed session.
  ASSERT_TRUE(early.sendBytes("GET / HTTP/1.0\r\n\r\n"));
  ASSERT_TRUE(server.waitRefused(1));
  EXPECT_EQ(server.refusedCodes()[0], kErrBadFrame);
  EXPECT_TRUE(early.waitClosed());

  const int h = sendText(*good, "still here", kSendReceive);
  std::string answer;
  ASSERT_EQ(good->Receive(h, answer, 2000), 0);
  EXPECT_EQ(bodyOf(answer), "echo:still here");
  EXPECT_EQ(cb->closed(), 0);
}

TEST_F(LinkTest, SendFailsWhenTheQueueIsFull) {
  auto cfg = plainConfig("");
  cfg->SetInt("r4sdk", "send_queue_size", 4);
  HandDrivenLink link;
  // Set only now because the address is known once the link's listener exists.
  cfg->SetString("r4sdk", "servers", link.listener.address());
  ASSERT_TRUE(link.open(cb, cfg));
  // The peer reads nothing: the socket buffers fill, then four sends wait, then Send refuses.
  const std::string big(1 << 20, 'b');
  int rc = 0;
  // The cap of 500 sends of 1 MiB ends the loop even if the queue never fills; the check on rc
  // then fails.
  int sent = 0;
  while (sent < 500 && (rc = link.conn->Send(big.data(), big.size(), kSendCallback)) > 0) ++sent;
  EXPECT_EQ(rc, kErrQueueFull) << "after " << sent << " sends";
  EXPECT_NE(link.conn->GetStatus() & kStatusUsable, 0) << "a full queue does not end the link";
}

TEST_F(LinkTest, SilentPeerIsCaughtByTheHeartBeat) {
  auto cfg = plainConfig("");
  cfg->SetString("r4sdk", "heartbeat_time", "1");
  HandDrivenLink link;
  cfg->SetString("r4sdk", "servers", link.listener.address());
  ASSERT_TRUE(link.open(cb, cfg));
  FrameKind kind{};
  std::uint32_t id = 0;
  std::string payload;
  // The ping is read but never answered, so the link stays silent from the client's side and the
  // next wait sees it closed.
  ASSERT_TRUE(link.peer.readFrame(kind, id, payload));
  EXPECT_EQ(kind, FrameKind::Ping) << "an idle link pings";
  ASSERT_TRUE(cb->waitClosed(1, 6000ms));
  EXPECT_EQ(cb->closedError(), kErrHeartbeat);
}

TEST_F(LinkTest, SendRefusesAMessageAboveTheFrameLimit) {
  auto cfg = plainConfig(server.address());
  cfg->SetInt("r4sdk", "max_frame_size", 4096);
  auto conn = connect(cfg);
  const std::string big(5000, 'x');
  // 5000 bytes exceed the 4096 set above. The refusal comes from Send itself, before anything
  // reaches the server, so the small message still gets through.
  EXPECT_EQ(conn->Send(big.data(), big.size(), kSendCallback), kErrBadArgument);
  const int h = sendText(*conn, "small", kSendReceive);
  std::string answer;
  ASSERT_EQ(conn->Receive(h, answer, 2000), 0) << "the link stays usable";
  EXPECT_EQ(bodyOf(answer), "echo:small");
}

TEST_F(LinkTest, HeartBeatKeepsABusyButUnansweredLinkAlive) {
  // The client keeps sending and the server never answers: the client must
  // still probe with pings instead of counting the server as silent.
  server.answer = [](const SessionPtr&, std::uint32_t, IESBMessage&) { return false; };
  auto cfg = plainConfig(server.address());
  cfg->SetString("r4sdk", "heartbeat_time", "1");
  auto conn = connect(cfg);
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m, which the sender holds except while it waits.
  bool stop = false;
  std::thread sender([&] {
    std::unique_lock lock(m);
    while (!cv.wait_for(lock, 100ms, [&] { return stop; })) sendText(*conn, "unanswered", kSendCallback);
  });
  // 3.5 seconds cover several one-second heart-beats, with a request about every 100 ms. EXPECT
  // and not ASSERT: returning early would destroy a joinable thread and end the process.
  EXPECT_FALSE(cb->waitClosed(1, 3500ms)) << conn->GetErrorMsg(conn->GetLastError());
  {
    // The lock is released before join, since the sender needs it to wake up and see stop.
    std::lock_guard lock(m);
    stop = true;
  }
  cv.notify_all();
  sender.join();
  EXPECT_TRUE(server.closedCodes().empty());
  EXPECT_NE(conn->GetStatus() & kStatusUsable, 0);
}
