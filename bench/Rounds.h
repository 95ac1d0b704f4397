#pragma once
// Verdicts that a busy machine cannot flip on one stalled round: the
// contender and its floor (or peer) run in interleaved rounds of the same
// run, each round's ratio is printed, and the verdict rests on the median of
// those ratios. No Qt: the benchmarks that drive widgets and those that do
// not share it.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fxbench {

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

  // contender / floor per round; a round whose floor is 0 gives no ratio.
  std::vector<double> Ratios() const {
    std::vector<double> r;
    for (std::size_t i = 0; i < contender.size() && i < floor.size(); ++i)
      if (floor[i] != 0) r.push_back(contender[i] / floor[i]);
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

// How a goal on the median ratio reads: the ratio at most (a cost: time,
// latency, memory) or at least (a rate: quotes/s) the bound.
enum class Goal { AtMost, AtLeast };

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
  for (std::size_t i = 0; i < p.contender.size() && i < p.floor.size(); ++i)
    std::printf("    round %2zu: %12.3f   %s %12.3f   ratio %7.3f\n", i + 1, p.contender[i], floorName,
                p.floor[i], p.floor[i] != 0 ? p.contender[i] / p.floor[i] : 0.0);
}

// Prints every round (contender, floor, ratio), the median ratio, the goal
// and the verdict; returns whether the goal was met.
inline bool PrintRounds(const RoundPairs& p, Goal goal, double bound, const char* floorName = "floor") {
  PrintRoundLines(p, floorName);
  const std::vector<double> ratios = p.Ratios();
  const double median = MedianOf(ratios);
  const bool met = !ratios.empty() && (goal == Goal::AtMost ? median <= bound : median >= bound);
  std::printf("    median ratio %.3f   goal %s %.3f x the %s: %s\n", median,
              goal == Goal::AtMost ? "<=" : ">=", bound, floorName, Verdict(met));
  return met;
}

// For a goal that names the figure itself (quotes/s, ms) rather than its
// ratio: prints every round, the median ratio for information, the median of
// the contender's figures, the goal and the verdict on that median; returns
// whether the goal was met. A round that failed should carry a figure that
// fails the goal (0 for a rate, infinity for a cost), so that it stays in the
// median.
inline bool PrintRoundsFigure(const RoundPairs& p, Goal goal, double bound, const char* floorName = "floor") {
  PrintRoundLines(p, floorName);
  const double median = MedianOf(p.contender);
  const bool met =
      !p.contender.empty() && (goal == Goal::AtMost ? median > 0 && median <= bound : median >= bound);
  std::printf("    median ratio %.3f; median %s %.3f %s   goal %s %.3f %s: %s\n", MedianOf(p.Ratios()),
              p.figure.c_str(), median, p.unit.c_str(), goal == Goal::AtMost ? "<=" : ">=", bound,
              p.unit.c_str(), Verdict(met));
  return met;
}

}  // namespace fxbench
