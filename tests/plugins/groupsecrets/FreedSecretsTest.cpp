// What the group plug-in leaves in freed memory: nothing of the agent's or
// its clients' passwords. This program replaces the global allocation
// functions: while a test watches, every block handed back is searched for
// the secrets before it goes back to the allocator (the sizes the allocator
// gives for a block are the bytes searched). Blocks freed by C code (free)
// are not searched.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TextUtil.h"
#include "platform/ui/QtDispatcher.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace {

// The secrets searched for, set before watching starts: fixed storage, since
// the search runs inside the deallocation functions.
constexpr int kMostSecrets = 4;
char secrets[kMostSecrets][32];
std::size_t secretBytes[kMostSecrets];
std::atomic<int> secretCount{0};
std::atomic<bool> watching{false};
std::atomic<int> freedHolding[kMostSecrets];

void Search(void* block) noexcept {
  if (!block || !watching.load(std::memory_order_acquire)) return;
  const std::size_t size = malloc_usable_size(block);
  for (int i = 0; i < secretCount.load(); ++i)
    if (memmem(block, size, secrets[i], secretBytes[i]) != nullptr) ++freedHolding[i];
}

// Watches the freed blocks for the secrets while it lives.
class FreedMemoryWatch {
 public:
  // The secrets come as views of storage that stays: nothing holding them
  // is freed while the watch runs.
  explicit FreedMemoryWatch(std::initializer_list<std::string_view> watched) {
    secretCount = 0;
    for (std::string_view s : watched) {
      const int i = secretCount.load();
      std::memcpy(secrets[i], s.data(), s.size());
      secretBytes[i] = s.size();
      freedHolding[i] = 0;
      ++secretCount;
    }
    watching.store(true, std::memory_order_release);
  }
  ~FreedMemoryWatch() { Stop(); }
  void Stop() { watching.store(false, std::memory_order_release); }
  // The freed blocks that held the i-th secret so far.
  int Held(int i) const { return freedHolding[i].load(); }

  FreedMemoryWatch(const FreedMemoryWatch&) = delete;
  FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;
};

}  // namespace

// The allocation functions of this program: the C allocator, and the search
// before a block goes back to it. The aligned forms keep the library's own.
void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
  Search(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace {

using namespace basketplug;

constexpr char kAgentPassword[] = "Qz7pW3xK";
constexpr char kClientPassword[] = "Mv4tR8nL";

// A request body with a password field, packed and released in a packer of
// each kind: the plain packer hands its bytes back as they are (which shows
// the search finds what is left), the packer for secrets wipes them first.
TEST(FreedSecretsTest, APackerForSecretsLeavesNothingOfItsBodyWhereAPlainOneDoes) {
  const struct {
    const char* what;
    bool secret;
  } cases[] = {{"a plain packer", false}, {"a packer for secrets", true}};
  for (TBizFormat format : {TBizFormat::Biz1, TBizFormat::Biz2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (format == TBizFormat::Biz1 ? ", format 1" : ", format 2"));
      FreedMemoryWatch watch({kAgentPassword});
      {
        auto fill = [&](TBizPacker& p) {
          p.BeginPack();
          p.AddIntField("fund_account");
          p.AddStrField("password", 15);
          p.FieldByName("fund_account")->SetValue(TBizValue(80001234));
          p.FieldByName("password")->SetText(kAgentPassword);
          p.EndPack();
          ASSERT_NE(p.GetPack().find(kAgentPassword), std::string_view::npos);
        };
        if (c.secret) {
          const TSecretBizPacker p = NewSecretBizPacker(format);
          fill(*p);
        } else {
          const auto p = NewBizPacker(format);
          fill(*p);
        }
      }
      watch.Stop();
      if (c.secret)
        EXPECT_EQ(watch.Held(0), 0);
      else
        EXPECT_GT(watch.Held(0), 0);
    }
  }
}

// The host of the window: answers the synchronous requests inside the send
// from bodies made before the watch, and notes which requests carried the
// passwords without copying them.
struct QuietHost {
  std::map<std::int32_t, std::string> answers;
  std::vector<std::int32_t> codes;
  std::map<std::int32_t, bool> carried;  // by function number: a password was in the body
  TfrmCombinEntrust* window = nullptr;

  static void Send(void* context, const void* data, std::int32_t len, std::int32_t code, std::int32_t flag) {
    auto* self = static_cast<QuietHost*>(context);
    if (code <= 0 || !data || len <= 0) return;
    self->codes.push_back(code);
    for (const char* secret : {kAgentPassword, kClientPassword})
      if (memmem(data, static_cast<std::size_t>(len), secret, std::strlen(secret)) != nullptr)
        self->carried[code] = true;
    auto it = self->answers.find(code);
    if (flag != PLUGIN_SEND_SYNC || it == self->answers.end() || !self->window) return;
    self->window->DealAnswer(it->second.data(), static_cast<std::int32_t>(it->second.size()), code, 0);
  }
};

// The window fetches its combination with the agent's password (1017), checks
// the agent and a client (1058) and logs the client in with its own password
// (654099): every body carried a password, and no freed block held one.
using FreedSecretsWindowTest = fxdesk::testing::TempDirTest;

TEST_F(FreedSecretsWindowTest, TheGroupWindowLeavesNoPasswordInFreedMemory) {
  platform::ui::ScopedQtDispatcher dispatcher;
  fxdesk::TSessionRecord session = grouptest::HostSession();
  fxdesk::SetSessionPassword(session, EncryptText(kAgentPassword));
  TPluginHostContext context{};
  std::memcpy(context.CheckField, "CHK", 3);

  QuietHost host;
  host.codes.reserve(64);
  host.answers[FN_QUERY_AGENCY_GROUPS] = grouptest::Answer(
      TBizFormat::Biz1,
      {"credited_type", "combine_no", "combine_name", "fund_account", "client_name", "combine_password"},
      {{"1", "9", "组合"},
       {"2", "", "", "80001234", "代理人", EncryptText(kAgentPassword)},
       {"2", "", "", "80005678", "客户甲", EncryptText(kClientPassword)}});
  host.answers[FN_CHECK_AGENCY_PASSWORD] = grouptest::Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}});
  host.answers[FN_GET_DB_TOKEN] = grouptest::Answer(TBizFormat::Biz1, {"db_token"}, {{"DB80005678"}});
  host.answers[FN_OPEN_TOKEN_SESSION] = grouptest::Answer(
      TBizFormat::Biz2, {"fund_account", "token", "client_index"}, {{"80005678", "TK80005678", "3"}});

  auto window =
      std::make_unique<TfrmCombinEntrust>(THostLink{&QuietHost::Send, &host}, &session, &context, dir_);
  host.window = window.get();
  window->InitPlugin();
  {
    FreedMemoryWatch watch({kAgentPassword, kClientPassword});
    window->show();
    ASSERT_TRUE(fxtest::waitUntil([&] {
      const auto& records = window->ClientRecords();
      return window->ChecksDone() && std::any_of(records.begin(), records.end(), [](const auto& r) {
               return platform::readFixed(r.FundAccount) == "80005678" && r.LoggedIn == 1;
             });
    }));
    watch.Stop();
    EXPECT_TRUE(host.carried[FN_QUERY_AGENCY_GROUPS]);
    EXPECT_TRUE(host.carried[FN_CHECK_AGENCY_PASSWORD]);
    EXPECT_TRUE(host.carried[FN_GET_DB_TOKEN]);
    EXPECT_EQ(watch.Held(0), 0) << "the agent's password";
    EXPECT_EQ(watch.Held(1), 0) << "the client's password";
  }
  window->ShutdownPlugin();
  host.window = nullptr;
}

}  // namespace
