/*
 * Checks Windows-style messaging between threads and forms. A TfrmProbe registers handlers by
 * message number and notes each call; the tests then reach it by handle, with postMessage, which
 * queues and returns, or sendMessage, which waits for the handler's result. Both rely on an
 * installed ScopedQtDispatcher to bring worker calls to the main thread, where the test must turn
 * the event loop before they run. The rest covers handles that outlive their form and handlers
 * that change while in use.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/MessageForm.h"
#include "platform/ui/QtDispatcher.h"
#include "support/QtTestApp.h"

using namespace platform;
using platform::ui::MessageForm;
using platform::ui::ScopedQtDispatcher;

namespace {

// Offsets from WM_USER stay clear of the system's own messages. The tests use WM_USER + 0x7F as a
// number with no handler, so keep these two different from it.
constexpr std::uint32_t WM_TEST_A = WM_USER + 0x21;
constexpr std::uint32_t WM_TEST_B = WM_USER + 0x22;

class TfrmProbe : public QWidget, public MessageForm {
 public:
  struct Call {
    std::uint32_t msg;
    WParam w;
    LParam l;
    bool onMain;
  };
  TfrmProbe() {
    onMessage(WM_TEST_A, [this](WParam w, LParam l) { return record(WM_TEST_A, w, l); });
    // Doubled so that the result tells which handler ran: 5 and 6 give 11 through A and 22 through
    // B.
    onMessage(WM_TEST_B, [this](WParam w, LParam l) { return record(WM_TEST_B, w, l) * 2; });
  }
  std::intptr_t record(std::uint32_t msg, WParam w, LParam l) {
    calls.push_back(Call{msg, w, l, dispatcher().isMainThread()});
    return w + l;
  }
  // Has no lock: it relies on handlers running on the main thread, which is also where the tests
  // read it.
  std::vector<Call> calls;
};

}  // namespace

TEST(MessageForm, HandlesAreDistinctAndLiveAsLongAsTheForm) {
  auto a = std::make_unique<TfrmProbe>();
  auto b = std::make_unique<TfrmProbe>();
  // Kept as a plain value, since the form cannot be asked for it once destroyed.
  const WindowHandle ha = a->handle();
  EXPECT_NE(ha, 0u);
  EXPECT_NE(ha, b->handle());
  EXPECT_TRUE(isWindow(ha));
  a.reset();
  EXPECT_FALSE(isWindow(ha));
  EXPECT_TRUE(isWindow(b->handle()));

  // The handle can be given up while the form itself lives on; it then reads as 0.
  b->releaseHandle();
  EXPECT_EQ(b->handle(), 0u);
}

TEST(MessageForm, PostedMessagesArriveInOrderOnTheMainThread) {
  ScopedQtDispatcher d;
  TfrmProbe form;
  std::thread([&] {
    EXPECT_TRUE(postMessage(form.handle(), WM_TEST_A, 1, 10));
    EXPECT_TRUE(postMessage(form.handle(), WM_TEST_B, 2, 20));
    EXPECT_TRUE(postMessage(form.handle(), WM_USER + 0x7F, 3, 30));  // not handled: ignored
  }).join();
  EXPECT_TRUE(form.calls.empty());  // nothing runs before the loop turns
  ASSERT_TRUE(fxtest::waitUntil([&] { return form.calls.size() == 2; }));
  EXPECT_EQ(form.calls[0].msg, WM_TEST_A);
  EXPECT_EQ(form.calls[0].w, 1);
  EXPECT_EQ(form.calls[0].l, 10);
  EXPECT_EQ(form.calls[1].msg, WM_TEST_B);
  EXPECT_TRUE(form.calls[0].onMain && form.calls[1].onMain);
}

TEST(MessageForm, SendMessageFromAWorkerReturnsTheHandlersResult) {
  ScopedQtDispatcher d;
  TfrmProbe form;
  const WindowHandle h = form.handle();
  // Starting at -1 separates a returned 0 from a call that never finished.
  std::atomic<std::intptr_t> a{-1}, b{-1}, unhandled{-1}, gone{-1};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    a = sendMessage(h, WM_TEST_A, 5, 6);
    b = sendMessage(h, WM_TEST_B, 5, 6);
    unhandled = sendMessage(h, WM_USER + 0x7F, 5, 6);
    // A handle that belongs to no form gives 0 straight away, the same as a message without a
    // handler.
    gone = sendMessage(h + 0x10000, WM_TEST_A, 5, 6);
    done = true;
  });
  // Joining first would deadlock: the worker waits in sendMessage for the main thread, which would
  // be waiting for the worker.
  const bool finished = fxtest::waitUntil([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 22);
  EXPECT_EQ(unhandled, 0);
  EXPECT_EQ(gone, 0);
  ASSERT_EQ(form.calls.size(), 2u);
  EXPECT_TRUE(form.calls[0].onMain && form.calls[1].onMain);
}

TEST(MessageForm, AMessageQueuedForAFormThatIsGoneIsDropped) {
  ScopedQtDispatcher d;
  int delivered = 0;
  WindowHandle h;
  {
    TfrmProbe form;
    // Replaces the handler set in the constructor, so delivery would show in a counter that
    // outlives the form.
    form.onMessage(WM_TEST_A, [&](WParam, LParam) -> std::intptr_t { return ++delivered; });
    h = form.handle();
    EXPECT_TRUE(postMessage(h, WM_TEST_A, 0, 0));
  }
  // A later message to a live form shows when the queue has been served.
  TfrmProbe other;
  bool servedLater = false;
  other.onMessage(WM_TEST_A, [&](WParam, LParam) -> std::intptr_t {
    servedLater = true;
    return 0;
  });
  EXPECT_FALSE(postMessage(h, WM_TEST_A, 0, 0));
  EXPECT_TRUE(postMessage(other.handle(), WM_TEST_A, 0, 0));
  // Messages are served in posting order, so once this one has arrived the earlier one has had its
  // turn and a zero count means it was dropped.
  ASSERT_TRUE(fxtest::waitUntil([&] { return servedLater; }));
  EXPECT_EQ(delivered, 0);
}

TEST(MessageForm, HandlersCanBeReplacedAndRemovedEvenFromInsideThemselves) {
  ScopedQtDispatcher d;
  TfrmProbe form;
  int once = 0;
  form.onMessage(WM_TEST_A, [&](WParam, LParam) -> std::intptr_t {
    form.removeMessage(WM_TEST_A);  // the running handler goes away
    // Still uses its capture after removing itself, so the running handler must be kept alive
    // until it returns.
    return ++once;
  });
  EXPECT_EQ(sendMessage(form.handle(), WM_TEST_A, 0, 0), 1);
  EXPECT_EQ(sendMessage(form.handle(), WM_TEST_A, 0, 0), 0);
  form.onMessage(WM_TEST_B, [](WParam w, LParam) -> std::intptr_t { return w * 3; });
  // 7 * 3 = 21 comes from the new handler; the constructor's would have given (7 + 0) * 2 = 14.
  EXPECT_EQ(sendMessage(form.handle(), WM_TEST_B, 7, 0), 21);
  // Registering an empty handler has the same effect as removing it.
  form.onMessage(WM_TEST_B, nullptr);
  EXPECT_EQ(sendMessage(form.handle(), WM_TEST_B, 7, 0), 0);
  EXPECT_EQ(once, 1);
}
