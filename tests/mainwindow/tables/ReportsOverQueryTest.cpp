#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/tables/uReportsOverQuery.h"

namespace fxdesk {
namespace {

// Plays a script of events ("Q" a query sent, "R<no>" a report of order
// <no>, "A" an answer, "L" the link lost) and returns what each answer laid
// over its grid: the reports' order numbers, answers apart by "|".
std::string Play(const std::string& script) {
  TReportsOverQuery<int> over;
  std::istringstream in(script);
  std::string event, laid;
  bool first = true;
  while (in >> event) {
    if (event == "Q") {
      over.QuerySent();
    } else if (event == "L") {
      over.LinkLost();
    } else if (event == "A") {
      if (!first) laid += '|';
      first = false;
      for (int no : over.Answered()) laid += std::to_string(no);
    } else {
      over.Reported(std::stoi(event.substr(1)));
    }
  }
  return laid;
}

TEST(ReportsOverQuery, AnAnswerGetsTheReportsHandledWhileItsQueryWasOnItsWay) {
  struct Case {
    const char* script;
    const char* laid;
  } cases[] = {
      {"R1 Q A", ""},             // before the query: the answer holds it
      {"Q R1 A", "1"},            // overtook the answer
      {"Q R1 A A R2 A", "1||"},   // nothing on its way: nothing kept
      {"Q R1 Q R2 A A", "12|2"},  // R1 is in the second query's answer
      {"Q Q R1 A A", "1|1"},      // both answers predate it
      {"Q R1 R2 R1 A", "121"},    // every report, oldest first
      {"Q R1 A Q A", "1|"},       // the next query's answer holds it
      {"A Q R3 A", "|3"},         // an answer of no known query changes nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.script), c.laid) << c.script;
}

// A query whose link went down is never answered: the reports kept for it
// are not laid over the answers of the queries asked on the link that came
// back (the back end's book may no longer hold their orders), and each of
// those answers takes the reports of its own query.
TEST(ReportsOverQuery, QueriesLostWithTheLinkLayNothingOverTheNextAnswers) {
  struct Case {
    const char* script;
    const char* laid;
  } cases[] = {
      {"Q R1 L Q A", ""},             // R1 is the lost query's alone
      {"Q R1 L Q R2 A", "2"},         // the new query's report only
      {"Q Q R1 L Q A Q R3 A", "|3"},  // each answer pairs with its own query
      {"Q R1 L R2 Q A", ""},          // nothing on its way: in the answer
      {"L Q R1 A", "1"},              // nothing on its way: nothing changes
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.script), c.laid) << c.script;
}

TEST(ReportsOverQuery, AnAnswerThatNeverComesKeepsOnlyTheLatestReports) {
  using Over = TReportsOverQuery<std::size_t>;
  Over over;
  over.QuerySent();
  for (std::size_t no = 0; no < Over::kMaxKept + 10; ++no) over.Reported(no);
  const std::vector<std::size_t> laid = over.Answered();
  ASSERT_EQ(laid.size(), Over::kMaxKept);
  EXPECT_EQ(laid.front(), 10u);
  EXPECT_EQ(laid.back(), Over::kMaxKept + 9);
}

}  // namespace
}  // namespace fxdesk
