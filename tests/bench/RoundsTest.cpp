// The verdicts the benchmarks print: a round that failed on either side must
// fail the goal, whichever way the goal reads, and the count of rounds that
// met a goal must say what the rounds did.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "bench/Rounds.h"

namespace {

using fxbench::Goal;
using fxbench::Outcome;
using fxbench::RoundPairs;

constexpr double kInf = std::numeric_limits<double>::infinity();

RoundPairs Rounds(const std::vector<std::pair<double, double>>& rounds) {
  RoundPairs p{"figure", "ms", {}, {}};
  for (const auto& [c, f] : rounds) p.Add(c, f);
  return p;
}

// Most rounds failed on one side or the other: no goal may be met on them,
// though the rounds that ran meet it.
TEST(BenchRounds, FailedRoundsOnEitherSideFailTheRatioGoal) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> rounds;
    Goal goal;
    double bound;
  };
  const Case cases[] = {
      {"floor failed (endless), at most", {{10, kInf}, {10, kInf}, {10, 10}}, Goal::AtMost, 1.1},
      {"floor counted nothing, at most", {{10, 0}, {10, 0}, {10, 10}}, Goal::AtMost, 1.1},
      {"contender counted nothing, at most", {{0, 10}, {0, 10}, {10, 10}}, Goal::AtMost, 1.1},
      {"contender failed (endless), at most", {{kInf, 10}, {kInf, 10}, {10, 10}}, Goal::AtMost, 1.1},
      {"floor counted nothing, at least", {{5, 0}, {5, 0}, {5, 10}}, Goal::AtLeast, 0.4},
      {"floor failed (endless), at least", {{5, kInf}, {5, kInf}, {5, 10}}, Goal::AtLeast, 0.4},
      {"contender failed (no rate), at least", {{0, 10}, {0, 10}, {5, 10}}, Goal::AtLeast, 0.4},
  };
  for (const Case& c : cases) {
    const RoundPairs p = Rounds(c.rounds);
    EXPECT_FALSE(fxbench::PrintRounds(p, c.goal, c.bound)) << c.what;
    EXPECT_EQ(fxbench::RoundsMet(p.Ratios(c.goal), c.goal, c.bound), "(1/3 rounds)") << c.what;
    EXPECT_EQ(fxbench::RoundsMet(p.Figures(c.goal), c.goal, c.goal == Goal::AtMost ? 20.0 : 1.0),
              "(1/3 rounds)")
        << c.what << ": a goal on the figure";
  }
}

// One stalled round among many moves neither the median nor more than one
// count; rounds that all ran are judged on their ratios.
TEST(BenchRounds, OneStalledRoundNeitherMovesTheVerdictNorHidesInTheCount) {
  const RoundPairs p = Rounds({{10, 10}, {10.5, 10}, {95, 10}, {10.2, 10}, {10.4, 10}});
  EXPECT_TRUE(fxbench::PrintRounds(p, Goal::AtMost, 1.1));
  EXPECT_EQ(fxbench::RoundsMet(p.Ratios(Goal::AtMost), Goal::AtMost, 1.1), "(4/5 rounds)");
  const RoundPairs slow = Rounds({{12, 10}, {12, 10}, {10, 10}});
  EXPECT_FALSE(fxbench::PrintRounds(slow, Goal::AtMost, 1.1));
  EXPECT_TRUE(fxbench::PrintRounds(slow, Goal::AtLeast, 1.0));
}

// A goal every round must meet: the one round that fell behind fails it,
// though the median meets it, and so does a round that failed.
TEST(BenchRounds, AGoalOnEveryRoundFailsOnItsWorstRound) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> rounds;
    Goal goal;
    double bound;
    bool met;
  };
  const Case cases[] = {
      {"every round within", {{20, 10}, {25, 10}, {29, 10}}, Goal::AtMost, 3.0, true},
      {"one round of five behind",
       {{20, 10}, {25, 10}, {200, 10}, {21, 10}, {22, 10}},
       Goal::AtMost,
       3.0,
       false},
      {"one round failed", {{20, 10}, {kInf, 10}, {21, 10}}, Goal::AtMost, 3.0, false},
      {"one rate short", {{5, 10}, {1, 10}, {6, 10}}, Goal::AtLeast, 0.4, false},
      {"every rate enough", {{5, 10}, {4, 10}, {6, 10}}, Goal::AtLeast, 0.4, true},
  };
  for (const Case& c : cases) {
    const RoundPairs p = Rounds(c.rounds);
    EXPECT_EQ(fxbench::PrintRoundsEvery(p, c.goal, c.bound), c.met) << c.what;
  }
  EXPECT_TRUE(fxbench::PrintRounds(Rounds(cases[1].rounds), Goal::AtMost, 3.0))
      << "the median alone meets it";
  EXPECT_FALSE(fxbench::PrintRoundsEvery(Rounds({}), Goal::AtMost, 3.0)) << "no rounds";
}

TEST(BenchRounds, GoalsTogether) {
  struct Case {
    std::vector<Outcome> goals;
    Outcome all;
  };
  const Case cases[] = {
      {{Outcome::Met, Outcome::Met}, Outcome::Met},
      {{Outcome::Met, Outcome::NotJudged}, Outcome::NotJudged},
      {{Outcome::NotJudged, Outcome::NotMet}, Outcome::NotMet},
      {{Outcome::NotMet, Outcome::NotJudged}, Outcome::NotMet},
  };
  for (const Case& c : cases) {
    Outcome all = Outcome::Met;
    for (Outcome g : c.goals) all = fxbench::AllOf({all, g});
    EXPECT_EQ(all, c.all);
  }
  EXPECT_EQ(fxbench::Verdict(Outcome::Met), "met");
  EXPECT_EQ(fxbench::Verdict(Outcome::NotMet), "NOT MET");
  EXPECT_EQ(fxbench::Verdict(Outcome::NotJudged).rfind("not judged", 0), 0u);
}

// A line of several goals: a part on a ratio judged and met is said to be
// met, though a part on a figure alone was not judged; a judged part not
// met fails the line whatever else was judged.
TEST(BenchRounds, ALineOfGoalsSaysWhatWasJudged) {
  using fxbench::AllParts;
  EXPECT_EQ(fxbench::Verdict(AllParts({Outcome::Met, Outcome::Met})), "met");
  EXPECT_EQ(fxbench::Verdict(AllParts({Outcome::NotMet, Outcome::NotJudged})), "NOT MET");
  EXPECT_EQ(fxbench::Verdict(AllParts({Outcome::NotJudged, Outcome::Met, Outcome::NotMet})), "NOT MET");
  const std::string partly = fxbench::Verdict(AllParts({Outcome::Met, Outcome::NotJudged}));
  EXPECT_EQ(partly.rfind("met on the 1 part(s) judged; 1 part(s) on a figure alone not judged", 0), 0u)
      << partly;
  EXPECT_EQ(partly.find("NOT MET"), std::string::npos);
}

}  // namespace
