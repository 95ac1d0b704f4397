#pragma once
// Verdicts that a busy machine cannot flip on one stalled round: the
// contender and its floor (or peer) run in interleaved rounds of the same
// run, each round's ratio is printed, and the verdict rests on the median of
// those ratios, printed with how many rounds met the goal on their own. A
// round in which either side failed (no figure, or an endless one) is a
// failed round, whichever side it was. Goals on a figure alone (a time or a
// rate, not a ratio to a floor of the same rounds) measure the machine as
// much as the program: they are judged only on a quiet machine (see
// AbsoluteGoalsJudged). No Qt: the benchmarks that drive widgets and those
// that do not share it.

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace fxbench {

// How a goal on the median ratio reads: the ratio at most (a cost: time,
// latency, memory) or at least (a rate: quotes/s) the bound.
enum class Goal { AtMost, AtLeast };

// Whether a side of a round measured something: a finite figure above 0. A
// run that did not finish carries 0 (a rate) or infinity (a cost), a floor
// that counted nothing 0.
inline bool Measured(double figure) { return std::isfinite(figure) && figure > 0; }

// What no goal of that direction can meet: what a failed round counts as.
inline double Failing(Goal goal) {
  return goal == Goal::AtMost ? std::numeric_limits<double>::infinity() : 0.0;
}

inline bool Meets(double value, Goal goal, double bound) {
  return goal == Goal::AtMost ? value <= bound : value >= bound;
}

// One figure measured round by round beside its floor: contender[i] and
// floor[i] come from the same round.
struct RoundPairs {
  std::string figure;  // what is measured, as printed
  std::string unit;    // "ms", "quotes/s", ...
  std::vector<double> contender;
  std::vector<double> floor;

  void Add(double c, double f) {
    contender.push_back(c);
    floor.push_back(f);
  }

  std::size_t Rounds() const { return std::min(contender.size(), floor.size()); }
  // A round fails when either side has no figure.
  bool Failed(std::size_t i) const { return !Measured(contender[i]) || !Measured(floor[i]); }

  // contender / floor of the rounds that did not fail, for what is printed
  // without a goal.
  std::vector<double> Ratios() const {
    std::vector<double> r;
    for (std::size_t i = 0; i < Rounds(); ++i)
      if (!Failed(i)) r.push_back(contender[i] / floor[i]);
    return r;
  }
  // contender / floor of every round, a failed one counted as failing the
  // goal, so that it stays in the median on the losing side.
  std::vector<double> Ratios(Goal goal) const {
    std::vector<double> r;
    for (std::size_t i = 0; i < Rounds(); ++i)
      r.push_back(Failed(i) ? Failing(goal) : contender[i] / floor[i]);
    return r;
  }
  // The contender's figure of every round, a failed round (on either side)
  // counted as failing the goal.
  std::vector<double> Figures(Goal goal) const {
    std::vector<double> r;
    for (std::size_t i = 0; i < Rounds(); ++i) r.push_back(Failed(i) ? Failing(goal) : contender[i]);
    return r;
  }
};

inline double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median and the 99th percentile of samples; both left as they are when
// there are none.
inline void Percentiles(std::vector<double> samples, double& p50, double& p99) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  p50 = samples[samples.size() / 2];
  p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// A goal's verdict as printed.
inline const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

// The machine's load: the 1-minute load average at the program's start and
// now, beside the machine's online cores. A goal on a figure alone is judged
// only while both stay at most half the cores: above that the other work on
// the machine takes cores from the program's threads, and a time or a rate
// would be the machine's as much as the program's. Goals on ratios to a
// floor of the same rounds are judged at any load.
inline double OneMinuteLoad() {
  double load[3] = {0, 0, 0};
  return getloadavg(load, 3) > 0 ? load[0] : 0.0;
}
inline const double kLoadAtStart = OneMinuteLoad();
inline double QuietLoadLimit() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return static_cast<double>(cores > 0 ? cores : 1) / 2;
}
inline bool AbsoluteGoalsJudged() { return std::max(kLoadAtStart, OneMinuteLoad()) <= QuietLoadLimit(); }

// The cores the rest of the machine kept busy from its construction to
// Cores(): the machine's busy time (/proc/stat) less this program's own and
// that of its children it waited for. For a benchmark whose own threads
// raise the load average (hundreds of a stranger's threads runnable on the
// one core they are pinned to count as hundreds), the load average cannot
// tell whether the rest of the machine was quiet; this can.
class OthersCpu {
 public:
  OthersCpu() : machine0_(MachineBusySeconds()), own0_(OwnSeconds()), t0_(std::chrono::steady_clock::now()) {}
  double Cores() const {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    if (wall <= 0 || machine0_ < 0) return std::numeric_limits<double>::infinity();
    const double busy = MachineBusySeconds();
    if (busy < 0) return std::numeric_limits<double>::infinity();
    return std::max(0.0, (busy - machine0_) - (OwnSeconds() - own0_)) / wall;
  }

 private:
  // user + nice + system + irq + softirq + steal of every core; -1 when
  // /proc/stat cannot be read (then the machine is not judged quiet).
  static double MachineBusySeconds() {
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr) return -1;
    unsigned long long v[8] = {};
    const int n = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3],
                              &v[4], &v[5], &v[6], &v[7]);
    std::fclose(f);
    if (n < 8) return -1;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(v[0] + v[1] + v[2] + v[5] + v[6] + v[7]) / hz;
  }
  static double OwnSeconds() {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
  }
  double machine0_;
  double own0_;
  std::chrono::steady_clock::time_point t0_;
};

// A goal's outcome: met, not met, or not judged (a goal on a figure alone
// on a busy machine).
enum class Outcome { Met, NotMet, NotJudged };
inline Outcome OutcomeOf(bool met) { return met ? Outcome::Met : Outcome::NotMet; }
// A goal on a figure alone: judged on a quiet machine only.
inline Outcome Absolute(bool met) { return AbsoluteGoalsJudged() ? OutcomeOf(met) : Outcome::NotJudged; }
// Several goals together: not met when one judged goal is not met, not
// judged when one was not judged and the others are met.
inline Outcome AllOf(std::initializer_list<Outcome> goals) {
  Outcome all = Outcome::Met;
  for (Outcome g : goals) {
    if (g == Outcome::NotMet) return Outcome::NotMet;
    if (g == Outcome::NotJudged) all = Outcome::NotJudged;
  }
  return all;
}
// Why a goal on a figure alone is not judged now: the load.
inline std::string LoadAboveQuiet() {
  char text[80];
  std::snprintf(text, sizeof text, "1-min load %.2f, at start %.2f, above %.1f", OneMinuteLoad(),
                kLoadAtStart, QuietLoadLimit());
  return text;
}
inline std::string Verdict(Outcome o) {
  if (o != Outcome::NotJudged) return Verdict(o == Outcome::Met);
  return "not judged (" + LoadAboveQuiet() + ")";
}

// Several goals printed on one line, each part's outcome kept: a line whose
// parts on ratios were judged (at any load) and met says so, although a
// part on a figure alone was not judged on a busy machine.
struct Outcomes {
  int met = 0, notMet = 0, notJudged = 0;
};
inline Outcomes AllParts(std::initializer_list<Outcome> goals) {
  Outcomes all;
  for (Outcome g : goals) {
    if (g == Outcome::Met) ++all.met;
    if (g == Outcome::NotMet) ++all.notMet;
    if (g == Outcome::NotJudged) ++all.notJudged;
  }
  return all;
}
// "NOT MET" when a judged part is not met; "met" when every part was judged
// and met; else what was judged and met, and what was not judged.
inline std::string Verdict(const Outcomes& o) {
  if (o.notMet > 0) return Verdict(false);
  if (o.notJudged == 0) return Verdict(true);
  char text[192];
  std::snprintf(text, sizeof text,
                "met on the %d part(s) judged; %d part(s) on a figure alone not judged (1-min load %.2f, at "
                "start %.2f, above %.1f)",
                o.met, o.notJudged, OneMinuteLoad(), kLoadAtStart, QuietLoadLimit());
  return text;
}

// The load average, printed with the results: the machine is shared.
inline void PrintLoadAverage() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "  load average %.2f %.2f %.2f (1-min %.2f at the start); goals on a figure alone are judged at a "
      "1-min load of at most %.1f (half the online cores): %s\n",
      load[0], load[1], load[2], kLoadAtStart, QuietLoadLimit(),
      AbsoluteGoalsJudged() ? "judged" : "not judged");
}

// Runs `rounds` interleaved rounds: contender, then floor, then the next
// round starting with the floor, so that a slow spell of the machine falls
// on both sides alike. Each callable measures once and returns its figure.
inline RoundPairs Interleave(std::string figure, std::string unit, int rounds,
                             const std::function<double()>& contender, const std::function<double()>& floor) {
  RoundPairs p{std::move(figure), std::move(unit), {}, {}};
  for (int i = 0; i < rounds; ++i) {
    double c = 0, f = 0;
    if (i % 2 == 0) {
      c = contender();
      f = floor();
    } else {
      f = floor();
      c = contender();
    }
    p.Add(c, f);
  }
  return p;
}

// Prints every round (contender, floor, ratio) under the figure's name.
inline void PrintRoundLines(const RoundPairs& p, const char* floorName = "floor") {
  std::printf("  %s (%s), %zu interleaved rounds beside the %s:\n", p.figure.c_str(), p.unit.c_str(),
              p.contender.size(), floorName);
  for (std::size_t i = 0; i < p.Rounds(); ++i) {
    if (p.Failed(i))
      std::printf("    round %2zu: %12.3f   %s %12.3f   failed\n", i + 1, p.contender[i], floorName,
                  p.floor[i]);
    else
      std::printf("    round %2zu: %12.3f   %s %12.3f   ratio %7.3f\n", i + 1, p.contender[i], floorName,
                  p.floor[i], p.contender[i] / p.floor[i]);
  }
}

// How many rounds met the goal on their own, printed beside a verdict.
inline std::string RoundsMet(const std::vector<double>& values, Goal goal, double bound) {
  const auto met =
      std::count_if(values.begin(), values.end(), [&](double v) { return Meets(v, goal, bound); });
  return "(" + std::to_string(met) + "/" + std::to_string(values.size()) + " rounds)";
}

// Prints every round (contender, floor, ratio), the median ratio, the goal
// and the verdict with how many rounds met it; returns whether the goal was
// met. A round failed on either side counts as failing the goal.
inline bool PrintRounds(const RoundPairs& p, Goal goal, double bound, const char* floorName = "floor") {
  PrintRoundLines(p, floorName);
  const std::vector<double> ratios = p.Ratios(goal);
  const double median = MedianOf(ratios);
  const bool met = !ratios.empty() && Meets(median, goal, bound);
  std::printf("    median ratio %.3f   goal %s %.3f x the %s: %s %s\n", median,
              goal == Goal::AtMost ? "<=" : ">=", bound, floorName, Verdict(met),
              RoundsMet(ratios, goal, bound).c_str());
  return met;
}

// As PrintRounds, for a goal that every round must meet on its own (a
// page that falls behind in one round of nine fell behind): the verdict
// rests on the worst round's ratio, printed beside the median.
inline bool PrintRoundsEvery(const RoundPairs& p, Goal goal, double bound, const char* floorName = "floor") {
  PrintRoundLines(p, floorName);
  const std::vector<double> ratios = p.Ratios(goal);
  const double worst = ratios.empty()         ? Failing(goal)
                       : goal == Goal::AtMost ? *std::max_element(ratios.begin(), ratios.end())
                                              : *std::min_element(ratios.begin(), ratios.end());
  const bool met = !ratios.empty() && Meets(worst, goal, bound);
  std::printf("    median ratio %.3f, worst round %.3f   goal %s %.3f x the %s in every round: %s %s\n",
              MedianOf(ratios), worst, goal == Goal::AtMost ? "<=" : ">=", bound, floorName, Verdict(met),
              RoundsMet(ratios, goal, bound).c_str());
  return met;
}

// The rounds and the median ratio against the goal, judged when `quiet`,
// else "not judged" with `whyNot`.
inline Outcome PrintRoundsQuietBy(const RoundPairs& p, Goal goal, double bound, const char* floorName,
                                  bool quiet, const std::string& whyNot) {
  PrintRoundLines(p, floorName);
  const std::vector<double> ratios = p.Ratios(goal);
  const double median = MedianOf(ratios);
  const bool met = !ratios.empty() && Meets(median, goal, bound);
  std::printf("    median ratio %.3f   goal %s %.3f x the %s (judged quiet): %s %s\n", median,
              goal == Goal::AtMost ? "<=" : ">=", bound, floorName,
              quiet ? Verdict(met) : ("not judged (" + whyNot + ")").c_str(),
              RoundsMet(ratios, goal, bound).c_str());
  return quiet ? OutcomeOf(met) : Outcome::NotJudged;
}

// As PrintRounds, for a ratio to a floor that is not of the same round (the
// best the machine gave over the run): the goal is judged on a quiet machine
// only, as a goal on a figure alone, and the one verdict printed says so.
inline Outcome PrintRoundsQuiet(const RoundPairs& p, Goal goal, double bound,
                                const char* floorName = "floor") {
  return PrintRoundsQuietBy(p, goal, bound, floorName, AbsoluteGoalsJudged(), LoadAboveQuiet());
}

// The verdict on the median ratio alone, for a figure whose rounds were
// printed already (beside a goal on the figure itself): the median ratio,
// the goal and the verdict with how many rounds met it; returns whether the
// goal was met. A round failed on either side counts as failing the goal.
inline bool PrintRatioGoal(const RoundPairs& p, Goal goal, double bound, const char* floorName = "floor") {
  const std::vector<double> ratios = p.Ratios(goal);
  const double median = MedianOf(ratios);
  const bool met = !ratios.empty() && Meets(median, goal, bound);
  std::printf("    %s: median ratio %.3f   goal %s %.3f x the %s: %s %s\n", p.figure.c_str(), median,
              goal == Goal::AtMost ? "<=" : ">=", bound, floorName, Verdict(met),
              RoundsMet(ratios, goal, bound).c_str());
  return met;
}

// For a goal that names the figure itself (quotes/s, ms) rather than its
// ratio: prints every round, the median ratio for information, the median of
// the contender's figures, the goal and the outcome with how many rounds met
// it; the outcome is judged on a quiet machine only (Absolute). A round that
// failed on either side counts as failing the goal (a run that failed should
// carry a figure of 0 for a rate, infinity for a cost).
inline Outcome PrintRoundsFigure(const RoundPairs& p, Goal goal, double bound,
                                 const char* floorName = "floor") {
  PrintRoundLines(p, floorName);
  const std::vector<double> figures = p.Figures(goal);
  const double median = MedianOf(figures);
  const Outcome outcome = Absolute(!figures.empty() && Meets(median, goal, bound));
  std::printf("    median ratio %.3f; median %s %.3f %s   goal %s %.3f %s: %s %s\n", MedianOf(p.Ratios()),
              p.figure.c_str(), median, p.unit.c_str(), goal == Goal::AtMost ? "<=" : ">=", bound,
              p.unit.c_str(), Verdict(outcome).c_str(), RoundsMet(figures, goal, bound).c_str());
  return outcome;
}

}  // namespace fxbench
