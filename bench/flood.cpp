// Flood report: runs fxsim and floods it on 127.0.0.1 the way a hostile peer
// would, then prints what the program held, how many of the sessions a
// scenario opens it served, and whether a healthy client could still log in.
// Each flood is bounded and ends by itself.
//
// A healthy log-in is the one fxdesk makes: its trade link (the SDK's
// session start), the database token asked for with the account's password
// (654099) and the token session registered with the token that answer gave
// (634001); it counts as served when the registration answers with a token.
// A request "taken whole" is one fxsim read to its last byte and answered.
//
//   1. 20 connections, each opening with a 16 MiB start-up frame, while
//      healthy clients log in. Bound: fxsim's peak resident memory < 16 MiB,
//      and every healthy client is served.
//   2. 80 idle connections with fxsim limited to 64 descriptors. Bound: the
//      surplus is closed and no more (every descriptor fxsim had free keeps
//      its connection), fxsim uses < 1 s of CPU in the 5 s the rest stay
//      connected (no spinning accept loop), and healthy clients log in once
//      the idle ones are gone.
//   3. 60 sessions with fxsim's address space limited to its size + 160 MiB.
//      Bound: every one of the 60 is served, fxsim stays up and serves
//      healthy clients afterwards.
//   4. 64 connections idle before log-in, each opened again as soon as fxsim
//      closes it, while healthy clients log in, each beside a log-in on an
//      idle fxsim (the peer) in interleaved rounds. Bound: every healthy
//      log-in succeeds, each within 2 s.
//   5. 50 logged-in sessions each sending a request of 16 MiB (the largest
//      frame fxsim takes) at once. Bound: every one of the 50 requests is
//      taken whole, fxsim's peak resident memory < 128 MiB, and it serves
//      healthy clients.
//   6. 20 sessions that announce heart-beats of 0 to 3600 s and then stay
//      silent, fxsim's silence limit set to 1 s. Bound: all 20 are served,
//      and fxsim closes every one within 4 s.
//   7. 3 logged-in sessions that send a 16 MiB request but its last byte and
//      fall silent (their heart-beat of 30 s would let them be silent for
//      90 s), while 20 others each send a 16 MiB request. Bound: fxsim closes
//      the silent ones within 8 s of falling silent (an incomplete large
//      request may stay silent for 5 s), every one of the 20 requests is taken
//      whole, and fxsim's peak resident memory < 128 MiB.
// Beside floods 1 to 5 healthy clients log in, each beside a log-in on an
// idle fxsim that nothing floods (the peer), in kLogInRounds interleaved
// rounds (during flood 1 and 4, after the flood in 2, 3 and 5). Every flood
// runs its own fresh fxsim, which holds the answers to the first log-in of an
// address that never proved the account for its guess delay (500 ms); a
// trader's machine that logged in before never meets it, and the idle peer
// met it once at the start. So the healthy client's address proves the
// account on each flood's fxsim before the flood (its log-in printed, not
// judged), as on the peer. Goal, per flood: the median of the rounds' ratios
// (log-in beside the flood / idle log-in) at most 3: a flood may slow a
// trader's log-in, not keep him out.
// The floods come from 127.0.0.2, an address of their own, as a hostile peer
// on another machine would: fxsim paces new connections per address, so
// from the trader's own address they would pace his log-ins however well
// fxsim bore them. Flood 4 alone comes from the trader's address
// (127.0.0.1): it is the stranger on his machine that holds every place of
// that address, and his log-in must still get in.
// The exit code is 0 when every bound held and every flood met its goal.

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Rounds.h"
#include "platform/r4sdk/R4Sdk.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackFlood.h"
#include "tests/support/ProcessStats.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sim {
  fxtest::ChildProcess child;
  std::uint16_t port = 0;
  explicit Sim(std::vector<std::string> extra = {})
      : child([&] {
          std::vector<std::string> args{fxtest::FxSimProgramPath(), "--quote-interval-ms", "0"};
          args.insert(args.end(), extra.begin(), extra.end());
          return args;
        }()) {
    std::smatch m;
    const std::string line = child.ReadLine();
    if (std::regex_match(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+))")))
      port = static_cast<std::uint16_t>(std::stoi(m[1]));
  }
  pid_t pid() const { return child.Pid(); }
};

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The built-in scenario's account and its password.
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr int kLogInRounds = 9;
constexpr double kLogInRatioGoal = 3;
constexpr long kPeakGoalKb = 16 * 1024;
// Where floods 1 to 3 come from: 127.0.0.2, not the healthy client's address.
constexpr std::uint32_t kFloodFrom = 0x7f000002;

// A healthy log-in as fxdesk makes it, timed from the trade link's connect
// to the registration's answer: microseconds, or -1 when refused.
long HealthyLogInUs(std::uint16_t port) {
  fxdesk::TFuturesR4Comm link;
  fxdesk::TROperator op;
  op.FundAccount = kAccount;
  op.TradeServer = "127.0.0.1";
  op.TradePort = port;
  link.ConfigTradeConnection(op, {});
  link.CreateTradeConnection();
  fxdesk::TSessionRecord session{};
  fxdesk::SetSessionFundAccount(session, kAccount);
  fxdesk::SetSessionPassword(session, ::EncryptText(kPassword));
  fxdesk::SetSessionOpStation(session, "bench_flood");
  const auto t0 = Clock::now();
  bool served = link.ConnectTrade() == 0;
  if (served) {
    link.ReLogin(&session);
    served = session.ReturnCode == 0 && !fxdesk::SessionToken(session).empty();
  }
  const long us =
      static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
  link.CloseTradeConnection();
  fxdesk::ClearSession(session);
  return served ? us : -1;
}

// The idle peer: an fxsim nothing floods, running beside every flood.
std::uint16_t gIdlePort = 0;

// The healthy client's address proves the account on a flood's fresh
// fxsim before the flood: fxsim answers the first log-in of an address
// that never did only after its guess delay. Printed, not judged; whether
// it was served.
bool ProveAddress(std::uint16_t port) {
  const long us = HealthyLogInUs(port);
  std::printf(
      "  the healthy client's address proves the account first (fxsim's guess delay; not judged): %ld us\n",
      us);
  return us >= 0;
}

// Each flood's rounds: a healthy log-in beside the flood and one on the
// idle peer, interleaved; by the flood's name.
std::vector<fxbench::RoundPairs> gLogIns;
const fxbench::RoundPairs& LogInsBeside(const char* flood, std::uint16_t port) {
  gLogIns.push_back(fxbench::Interleave(
      std::string("healthy log-in beside ") + flood, "us", kLogInRounds,
      [&] { return static_cast<double>(HealthyLogInUs(port)); },
      [] { return static_cast<double>(HealthyLogInUs(gIdlePort)); }));
  return gLogIns.back();
}
// Whether every log-in of the rounds was served (a refused one carries -1).
bool AllServed(const fxbench::RoundPairs& p) {
  return !p.contender.empty() &&
         std::all_of(p.contender.begin(), p.contender.end(), [](double us) { return us >= 0; });
}
// The log-ins' microseconds, as printed under a flood.
std::string LogInTimes(const fxbench::RoundPairs& p) {
  std::string text;
  for (double us : p.contender) text += " " + std::to_string(static_cast<long>(us));
  return text;
}

bool SetLimit(pid_t pid, __rlimit_resource resource, rlim_t value) {
  const rlimit limit{value, value};
  return ::prlimit(pid, resource, &limit, nullptr) == 0;
}

bool Report(bool ok, const char* bound) {
  std::printf("  bound: %s -> %s\n", bound, ok ? "held" : "BROKEN");
  return ok;
}

bool OpeningFrames() {
  std::printf("1. 20 connections x 16 MiB opening frames, healthy client logging in\n");
  Sim sim;
  if (sim.port == 0 || !ProveAddress(sim.port)) return Report(false, "fxsim starts");
  const long before = fxtest::RssKb(sim.pid());
  fxtest::ResetPeakRss(sim.pid());
  const auto t0 = Clock::now();
  std::vector<std::future<std::size_t>> flood;
  for (int i = 0; i < 20; ++i)
    flood.push_back(std::async(std::launch::async,
                               [&] { return fxtest::FloodOpeningFrame(sim.port, 16u << 20, kFloodFrom); }));
  const fxbench::RoundPairs& logIns = LogInsBeside("flood 1", sim.port);
  // How many flooders were still sending when the rounds had ended.
  const auto going = std::count_if(flood.begin(), flood.end(), [](const auto& f) {
    return f.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  });
  std::size_t most = 0;
  for (auto& f : flood) most = std::max(most, f.get());
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  const long peak = fxtest::PeakRssKb(sim.pid());
  std::printf(
      "  fxsim RSS %.1f MB before, %.1f MB at the peak, %.1f MB after; most bytes one flooder's socket took "
      "before fxsim closed it: %zu;\n"
      "  healthy log-ins during the flood (us):%s, %ld of 20 flooders still sending after the last; flood "
      "over in %.2f s\n",
      before / 1024.0, peak / 1024.0, fxtest::RssKb(sim.pid()) / 1024.0, most, LogInTimes(logIns).c_str(),
      static_cast<long>(going), secs);
  return Report(peak < kPeakGoalKb && AllServed(logIns),
                "peak RSS < 16 MiB and every healthy client is served");
}

bool OutOfDescriptors() {
  std::printf("2. 80 idle connections, fxsim limited to 64 descriptors\n");
  Sim sim;
  if (sim.port == 0 || !ProveAddress(sim.port) || !SetLimit(sim.pid(), RLIMIT_NOFILE, 64))
    return Report(false, "fxsim starts");
  const long base = fxtest::OpenDescriptors(sim.pid());
  const double cpu0 = CpuSeconds(sim.pid());
  const auto t0 = Clock::now();
  auto idle = fxtest::OpenIdle(sim.port, 80, kFloodFrom);
  // What fxsim has free: the limit less what it held before, less the
  // descriptor it keeps in reserve to shed connections with.
  const long room = 64 - base - 1;
  const bool shed = fxtest::WaitFor([&] { return fxtest::ClosedByPeer(idle) >= 80 - 64; });
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = CpuSeconds(sim.pid()) - cpu0;
  std::printf("  %zu connected, %d closed by fxsim in %.2f s, fxsim used %.2f s CPU, holds %ld descriptors\n",
              idle.size(), fxtest::ClosedByPeer(idle), wall, cpu, fxtest::OpenDescriptors(sim.pid()));
  // The rest stay connected for 5 s: the accept loop must not spin meanwhile.
  const double held0 = CpuSeconds(sim.pid());
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double held = CpuSeconds(sim.pid()) - held0;
  const int kept = static_cast<int>(idle.size()) - fxtest::ClosedByPeer(idle);
  std::printf(
      "  fxsim used %.2f s CPU in the next 5 s with the rest still connected; %d kept (%ld descriptors were "
      "free)\n",
      held, kept, room);
  fxtest::CloseAll(idle);
  fxtest::WaitFor([&] { return fxtest::OpenDescriptors(sim.pid()) <= base; });
  const fxbench::RoundPairs& logIns = LogInsBeside("flood 2", sim.port);
  std::printf("  healthy log-ins after the idle ones left (us):%s\n", LogInTimes(logIns).c_str());
  return Report(shed && kept >= room && held < 1.0 && AllServed(logIns),
                "the surplus is closed and no more, < 1 s CPU in 5 s, and healthy clients log in afterwards");
}

bool OutOfAddressSpace() {
  std::printf("3. 60 sessions, fxsim's address space limited to its size + 160 MiB\n");
  Sim sim;
  const long size = fxtest::ProcStatusKb(sim.pid(), "VmSize");
  if (sim.port == 0 || size <= 0 || !ProveAddress(sim.port) ||
      !SetLimit(sim.pid(), RLIMIT_AS, static_cast<rlim_t>(size + 160 * 1024) * 1024))
    return Report(false, "fxsim starts");
  std::vector<std::unique_ptr<r4sdk::net::Transport>> sessions;
  int refused = 0;
  for (int i = 0; i < 60; ++i) {
    if (auto t = fxtest::LoggedInSession(sim.port, 30, "80001234_T_AABBCCDDEEFF_9", kFloodFrom))
      sessions.push_back(std::move(t));
    else
      ++refused;
  }
  const bool alive = sim.child.Alive();
  const std::size_t served = sessions.size();
  std::printf("  %zu of 60 sessions served, %d closed by fxsim, fxsim %s\n", served, refused,
              alive ? "still running" : "ENDED");
  const long base = fxtest::OpenDescriptors(sim.pid()) - static_cast<long>(sessions.size());
  sessions.clear();
  fxtest::WaitFor([&] { return fxtest::OpenDescriptors(sim.pid()) <= base; });
  const fxbench::RoundPairs& logIns = LogInsBeside("flood 3", sim.port);
  std::printf("  healthy log-ins afterwards (us):%s\n", LogInTimes(logIns).c_str());
  return Report(served == 60 && alive && AllServed(logIns),
                "every one of the 60 is served, fxsim stays up and serves healthy clients");
}

// How many of the connections the peer has closed, reading (and dropping)
// what it sent before: the pings it sends a silent session.
int ClosedAfterReading(const std::vector<int>& fds) {
  int closed = 0;
  for (int fd : fds) {
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
  }
  return closed;
}

// Waits until fxsim has closed every one of the sessions, `limit` at the
// most; how many it closed.
int WaitClosed(const std::vector<std::unique_ptr<r4sdk::net::Transport>>& sessions,
               std::chrono::milliseconds limit) {
  std::vector<int> fds;
  for (const auto& t : sessions) fds.push_back(t->fd());
  int closed = 0;
  fxtest::WaitFor([&] { return (closed = ClosedAfterReading(fds)) == static_cast<int>(fds.size()); }, limit);
  return closed;
}

bool IdleCrowdDuringLogIns() {
  std::printf(
      "4. 64 connections idle before log-in, reopened as soon as closed, healthy clients logging in\n");
  Sim sim;
  if (sim.port == 0 || !ProveAddress(sim.port)) return Report(false, "fxsim starts");
  fxtest::IdleCrowd crowd(sim.port, 64);
  // Let the crowd take every place first.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const fxbench::RoundPairs& logIns = LogInsBeside("flood 4", sim.port);
  double worst = 0;
  bool all = true;
  std::printf("  %zu idle connections opened;", crowd.Opened());
  for (std::size_t i = 0; i < logIns.contender.size(); ++i) {
    const double t = logIns.contender[i];
    std::printf(" %.0f", t);
    all = all && t >= 0 && logIns.floor[i] >= 0;
    worst = std::max(worst, t);
  }
  std::printf(" us for %d healthy log-ins; fxsim closed %d idle ones, each opened again\n", kLogInRounds,
              crowd.Reopened());
  return Report(all && worst <= 2e6, "every healthy log-in succeeds within 2 s");
}

bool InSessionFlood() {
  std::printf("5. 50 logged-in sessions each sending a 16 MiB request\n");
  Sim sim;
  if (sim.port == 0 || !ProveAddress(sim.port)) return Report(false, "fxsim starts");
  const long before = fxtest::RssKb(sim.pid());
  fxtest::ResetPeakRss(sim.pid());
  const auto t0 = Clock::now();
  std::vector<std::future<bool>> flood;
  for (int i = 0; i < 50; ++i)
    flood.push_back(std::async(std::launch::async, [&] {
      return fxtest::SendRequestFrame(sim.port, (16u << 20) - r4sdk::wire::kHeaderRest);
    }));
  int whole = 0;
  for (auto& f : flood) whole += f.get() ? 1 : 0;
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  const fxbench::RoundPairs& logIns = LogInsBeside("flood 5", sim.port);
  // What the whole requests held goes back once fxsim has handled them.
  fxtest::WaitFor([&] { return fxtest::RssKb(sim.pid()) < before + 16 * 1024; }, std::chrono::seconds(3));
  const long peak = fxtest::PeakRssKb(sim.pid());
  std::printf(
      "  fxsim RSS %.1f MB before, %.1f MB at the peak, %.1f MB after; %d of 50 requests taken whole, %d "
      "closed; flood over in %.2f s; healthy log-ins afterwards (us):%s\n",
      before / 1024.0, peak / 1024.0, fxtest::RssKb(sim.pid()) / 1024.0, whole, 50 - whole, secs,
      LogInTimes(logIns).c_str());
  return Report(whole == 50 && peak < 128 * 1024 && AllServed(logIns) && sim.child.Alive(),
                "every one of the 50 requests is taken whole, peak RSS < 128 MiB and fxsim serves healthy "
                "clients");
}

bool SilentSessions() {
  std::printf("6. 20 sessions announcing heart-beats of 0 to 3600 s, then silent; silence limit 1 s\n");
  Sim sim({"--silence-limit-ms", "1000"});
  if (sim.port == 0) return Report(false, "fxsim starts");
  const int heartbeats[] = {0, 0, 0, 0, 0, 1, 30, 3600};
  std::vector<std::unique_ptr<r4sdk::net::Transport>> silent;
  const auto t0 = Clock::now();
  for (int i = 0; i < 20; ++i)
    if (auto t = fxtest::LoggedInSession(sim.port, heartbeats[i % std::size(heartbeats)]))
      silent.push_back(std::move(t));
  const int closedNow = WaitClosed(silent, std::chrono::milliseconds(4000));
  const bool closed = closedNow == static_cast<int>(silent.size());
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("  %zu of 20 sessions served, %d closed by fxsim after %.2f s\n", silent.size(), closedNow,
              secs);
  return Report(closed && silent.size() == 20, "all 20 are served, and every one is closed within 4 s");
}

bool SilentPartialRequests() {
  std::printf(
      "7. 3 sessions sending a 16 MiB request but its last byte, then silent, while 20 others send 16 MiB "
      "requests\n");
  Sim sim;
  if (sim.port == 0) return Report(false, "fxsim starts");
  const long before = fxtest::RssKb(sim.pid());
  fxtest::ResetPeakRss(sim.pid());
  constexpr std::size_t kBody = (16u << 20) - r4sdk::wire::kHeaderRest;
  std::string partial(r4sdk::wire::kHeaderSize + kBody - 1, 'p');
  r4sdk::wire::putU32(partial.data(), static_cast<std::uint32_t>(r4sdk::wire::kHeaderRest + kBody));
  partial[4] = static_cast<char>(r4sdk::wire::kFrameVersion);
  partial[5] = static_cast<char>(r4sdk::wire::FrameKind::Request);
  const auto t0 = Clock::now();
  std::vector<std::unique_ptr<r4sdk::net::Transport>> silent;
  for (int i = 0; i < 3; ++i) {
    auto t = fxtest::LoggedInSession(sim.port, 30, "80001234_T_AABBCCDDEEFF_7");
    // One that fxsim did not take all of within the time is silent all the
    // same; one it closed is not counted.
    if (t && r4sdk::net::writeAll(*t, partial, Clock::now() + std::chrono::seconds(2)).code !=
                 r4sdk::kErrConnectionLost)
      silent.push_back(std::move(t));
  }
  const auto quiet = Clock::now();  // the silent ones have sent what they send
  std::vector<std::future<bool>> flood;
  for (int i = 0; i < 20; ++i)
    flood.push_back(
        std::async(std::launch::async, [&] { return fxtest::SendRequestFrame(sim.port, kBody); }));
  const int closedNow = WaitClosed(silent, std::chrono::milliseconds(8000));
  const bool closed = closedNow == static_cast<int>(silent.size());
  const double closedAfter = std::chrono::duration<double>(Clock::now() - quiet).count();
  int whole = 0;
  for (auto& f : flood) whole += f.get() ? 1 : 0;
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  const long peak = fxtest::PeakRssKb(sim.pid());
  std::printf(
      "  %zu silent sessions, %d closed by fxsim %.2f s after they fell silent; %d of 20 requests taken "
      "whole "
      "in %.2f s; fxsim RSS %.1f MB before, %.1f MB at the peak\n",
      silent.size(), closedNow, closedAfter, whole, secs, before / 1024.0, peak / 1024.0);
  return Report(
      silent.size() == 3 && closed && whole == 20 && peak < 128 * 1024,
      "the silent ones are closed within 8 s of their silence, every one of the 20 requests is taken whole, "
      "peak RSS < 128 MiB");
}

}  // namespace

int main() {
  if (fxtest::FxSimProgramPath().empty()) {
    std::fprintf(stderr, "no fxsim program beside this one: set FXSIM_BIN\n");
    return 2;
  }
  double load[3] = {0, 0, 0};
  ::getloadavg(load, 3);
  std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  // The peer: an fxsim that nothing floods, for the whole run.
  Sim idle;
  if (idle.port == 0) {
    std::fprintf(stderr, "the idle fxsim did not start\n");
    return 2;
  }
  gIdlePort = idle.port;
  const long idleFirst = HealthyLogInUs(gIdlePort);
  std::printf("healthy log-in on the idle fxsim (peer), the first: %ld us; its resident size %.1f MB\n",
              idleFirst, fxtest::RssKb(idle.pid()) / 1024.0);
  bool ok = idleFirst >= 0;
  ok = OpeningFrames() && ok;
  ok = OutOfDescriptors() && ok;
  ok = OutOfAddressSpace() && ok;
  ok = IdleCrowdDuringLogIns() && ok;
  ok = InSessionFlood() && ok;
  ok = SilentSessions() && ok;
  ok = SilentPartialRequests() && ok;
  std::printf(
      "\nhealthy log-ins during and after the floods, each beside one on the idle peer (every address "
      "proved the account first):\n");
  bool logInsMet = gLogIns.size() == 5;
  for (const fxbench::RoundPairs& p : gLogIns)
    logInsMet = fxbench::PrintRounds(p, fxbench::Goal::AtMost, kLogInRatioGoal, "idle peer") && logInsMet;
  std::printf("the idle peer's peak resident size over the run: %.1f MB\n",
              fxtest::PeakRssKb(idle.pid()) / 1024.0);
  std::printf("goal: every bound held: %s\n", fxbench::Verdict(ok));
  std::printf(
      "goal: a healthy log-in beside each flood (1 to 5) <= %.0f x the idle one (median ratio of each "
      "flood's %d rounds): %s\n",
      kLogInRatioGoal, kLogInRounds, fxbench::Verdict(logInsMet));
  ::getloadavg(load, 3);
  std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return ok && logInsMet ? 0 : 1;
}
