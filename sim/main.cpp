// fxsim: the simulated broker as a program. Prints
// "trade_port=<n> push_port=<n>" once both servers listen (followed by
// " login_port=<n>" when the log-in server was asked for) and runs until
// SIGINT or SIGTERM.

#include <malloc.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/Orders.h"

namespace {

constexpr std::size_t kThreadStack = 1024 * 1024;

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--trade-port N] [--push-port N] [--scenario FILE] [--quote-interval-ms N]\n"
               "          [--heartbeat-interval-ms N] [--safe-level none|pwd|ssl] [--comm-pwd-file FILE]\n"
               "          [--cert-file PEM] [--key-file PEM] [--ca-file PEM] [--login-port N]\n"
               "          [--session-age-ms N] [--silence-limit-ms N] [--request-log FILE]\n"
               "          [--proved-file FILE]\n"
               "--login-port starts the log-in server too (0: a port chosen by the system).\n"
               "--session-age-ms expires a token session idle for longer (its heart-beats then go\n"
               "unanswered); 0, the default, keeps sessions for ever.\n"
               "--silence-limit-ms closes a link that sends nothing for longer, whatever heart-beat\n"
               "it announced (default 120000).\n"
               "--request-log appends a line per answered request to FILE: the link, the edition,\n"
               "the function number, the network address it came from, the account, the order\n"
               "fields, the password guard's decision and the return code (never a password).\n"
               "--proved-file keeps in FILE the network addresses that proved each account with\n"
               "its password, so that they stay known across restarts (a stranger's wrong passwords\n"
               "never lock them out).\n"
               "Ports 0 (the default) are chosen by the system. Without --scenario the built-in\n"
               "market is used. The communication password is read from a file so that it never\n"
               "shows in the process list.\n",
               program);
}

bool ParseInt(std::string_view text, long lo, long hi, long& out) {
  const auto v = fxsim::ReadWholeInt(text, lo, hi);
  if (!v) return false;
  out = static_cast<long>(*v);
  return true;
}

// The fields of a request a log line shows: the account (the log-in names
// it in account_content) and what an order says, nothing secret.
constexpr std::string_view kLoggedFields[] = {"fund_account",  "account_content",   "contract_code",
                                              "entrust_bs",    "futures_direction", "futu_entrust_price",
                                              "entrust_amount"};

// One line of --request-log: "<link> <edition> fn=<n> from=<address>
// <field>=<value>... [guard=<decision>] rc=<n>": the network address the
// request came from, and what the password guard decided where it compared
// a password or refused one uncompared.
std::string RequestLogLine(const fxsim::SimRequest& r, const fxsim::SimAnswer& a) {
  std::string line = r.session.link == fxsim::Link::Trade ? "trade" : "push";
  line += r.session.edition == fxsim::Edition::Vip ? " vip" : " desk";
  line += " fn=" + std::to_string(r.functionNo);
  line += " from=" + (r.session.source.empty() ? std::string("?") : r.session.source);
  for (std::string_view field : kLoggedFields)
    if (auto value = r.Value(field)) line += " " + std::string(field) + "=" + *value;
  if (!a.guard.empty()) line += " guard=" + std::string(a.guard);
  line += " rc=" + std::to_string(a.send ? a.returnCode : 0);
  if (!a.send) line += " unanswered";
  return line + "\n";
}

// Appends the answered requests to a file, a line each, written whole.
class RequestLog {
 public:
  bool Open(const std::string& path) {
    file_.reset(std::fopen(path.c_str(), "a"));
    return file_ != nullptr;
  }
  void Write(const fxsim::SimRequest& r, const fxsim::SimAnswer& a) {
    const std::string line = RequestLogLine(r, a);
    std::lock_guard lock(mu_);
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fflush(file_.get());
  }

 private:
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::mutex mu_;
  std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 0 ? argv[0] : "fxsim";
  fxsim::FxSimOptions options;
  std::string scenarioFile;
  long quoteInterval = -1;
  long heartbeatInterval = -1;
  long loginPort = -1;
  long sessionAge = -1;
  // Declared before the simulator: its sessions' threads write into it.
  RequestLog requestLog;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(program);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "fxsim: %s needs a value\n", argv[i]);
      Usage(program);
      return 2;
    }
    const std::string_view value = argv[++i];
    long n = 0;
    if (arg == "--login-port") {
      if (!ParseInt(value, 0, 65535, loginPort)) {
        std::fprintf(stderr, "fxsim: %s: not a port: %s\n", argv[i - 1], argv[i]);
        return 2;
      }
    } else if (arg == "--trade-port" || arg == "--push-port") {
      if (!ParseInt(value, 0, 65535, n)) {
        std::fprintf(stderr, "fxsim: %s: not a port: %s\n", argv[i - 1], argv[i]);
        return 2;
      }
      (arg == "--trade-port" ? options.tradePort : options.pushPort) = static_cast<std::uint16_t>(n);
    } else if (arg == "--quote-interval-ms" || arg == "--heartbeat-interval-ms") {
      if (!ParseInt(value, 0, 3600000, n)) {
        std::fprintf(stderr, "fxsim: %s: not a number of milliseconds: %s\n", argv[i - 1], argv[i]);
        return 2;
      }
      (arg == "--quote-interval-ms" ? quoteInterval : heartbeatInterval) = n;
    } else if (arg == "--silence-limit-ms") {
      if (!ParseInt(value, 100, 3600000, n)) {
        std::fprintf(stderr, "fxsim: %s: not a number of milliseconds: %s\n", argv[i - 1], argv[i]);
        return 2;
      }
      options.silenceLimitMs = static_cast<int>(n);
    } else if (arg == "--session-age-ms") {
      if (!ParseInt(value, 0, 86400000, sessionAge)) {
        std::fprintf(stderr, "fxsim: %s: not a number of milliseconds: %s\n", argv[i - 1], argv[i]);
        return 2;
      }
    } else if (arg == "--scenario") {
      scenarioFile = value;
    } else if (arg == "--safe-level") {
      options.safeLevel = value;
    } else if (arg == "--comm-pwd-file") {
      std::ifstream in{std::string(value)};
      if (!in || !std::getline(in, options.commPwd)) {
        std::fprintf(stderr, "fxsim: cannot read the communication password from %s\n", argv[i]);
        return 2;
      }
      if (!options.commPwd.empty() && options.commPwd.back() == '\r') options.commPwd.pop_back();
    } else if (arg == "--cert-file") {
      options.certFile = value;
    } else if (arg == "--key-file") {
      options.keyFile = value;
    } else if (arg == "--ca-file") {
      options.caFile = value;
    } else if (arg == "--proved-file") {
      if (value.empty()) {
        std::fprintf(stderr, "fxsim: %s needs a file name\n", argv[i - 1]);
        return 2;
      }
      options.provedFile = value;
    } else if (arg == "--request-log") {
      if (!requestLog.Open(std::string(value))) {
        std::fprintf(stderr, "fxsim: cannot open the request log %s\n", argv[i]);
        return 2;
      }
      options.onAnswered = [&requestLog](const fxsim::SimRequest& r, const fxsim::SimAnswer& a) {
        requestLog.Write(r, a);
      };
    } else {
      std::fprintf(stderr, "fxsim: unknown option %s\n", argv[i - 1]);
      Usage(program);
      return 2;
    }
  }

  fxsim::Scenario scenario = fxsim::Scenario::BuiltinDefault();
  if (!scenarioFile.empty()) {
    std::string error;
    auto loaded = fxsim::Scenario::Load(scenarioFile, &error);
    if (!loaded) {
      std::fprintf(stderr, "fxsim: %s\n", error.c_str());
      return 1;
    }
    scenario = std::move(*loaded);
  }
  if (sessionAge >= 0) scenario.sessionAgeMs = static_cast<int>(sessionAge);
  options.quoteIntervalMs = quoteInterval >= 0 ? static_cast<int>(quoteInterval) : scenario.quoteIntervalMs;
  options.heartbeatIntervalMs =
      heartbeatInterval >= 0 ? static_cast<int>(heartbeatInterval) : scenario.heartbeatIntervalMs;

  // Large requests go through several copies: with a fixed threshold the
  // allocator maps each from the system and gives it back when freed, instead
  // of raising the threshold and keeping the memory in its pools.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);

  // Every connection runs on a thread of its own. So that many sessions cost
  // little address space (and a process whose address space is limited
  // still serves them), the threads share the allocator's one arena instead
  // of reserving 64 MiB of address space each for arenas of their own, and
  // get kThreadStack of stack, which is plenty for what they run, instead of
  // the system's default of 8 MiB.
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t threads;
  if (pthread_attr_init(&threads) == 0) {
    if (pthread_attr_setstacksize(&threads, kThreadStack) == 0) pthread_setattr_default_np(&threads);
    pthread_attr_destroy(&threads);
  }

  // The servers' threads inherit this mask, so the signals reach sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  options.requestLogLimit = 1000;
  fxsim::FxSim sim(std::move(scenario), options);
  if (int rc = sim.Start(); rc != 0) {
    std::fprintf(stderr, "fxsim: %s\n", sim.LastError().c_str());
    return 1;
  }
  std::unique_ptr<fxsim::LoginServer> loginServer;
  if (loginPort >= 0) {
    fxsim::LoginServerOptions login = fxsim::LoginServerOptionsFor(sim);
    login.port = static_cast<std::uint16_t>(loginPort);
    std::string error;
    if (!scenarioFile.empty() && !fxsim::LoadLoginServerSettings(scenarioFile, login, &error)) {
      std::fprintf(stderr, "fxsim: %s\n", error.c_str());
      return 1;
    }
    loginServer = std::make_unique<fxsim::LoginServer>(std::move(login));
    if (loginServer->Start() != 0) {
      std::fprintf(stderr, "fxsim: %s\n", loginServer->LastError().c_str());
      return 1;
    }
  }
  {
    fxsim::SimExchangeClock exchange(sim, std::chrono::milliseconds(200));
    std::printf("trade_port=%u push_port=%u", static_cast<unsigned>(sim.TradePort()),
                static_cast<unsigned>(sim.PushPort()));
    if (loginServer) std::printf(" login_port=%u", static_cast<unsigned>(loginServer->Port()));
    std::printf("\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
  }  // the exchange stops before the servers do
  if (loginServer) loginServer->Stop();
  sim.Stop();
  return 0;
}
