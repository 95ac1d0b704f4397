#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "vip/window/tables/uReportsOverQuery.h"

namespace vip {
namespace {

// Plays a script of events ("Q" a query sent, "R<no>" a report of order
// <no>, "A" an answer) and returns what each answer laid over its grid: the
// reports' order numbers, answers apart by "|".
std::string Play(const std::string& script) {
  TReportsOverQuery over;
  std::istringstream in(script);
  std::string event, laid;
  bool first = true;
  while (in >> event) {
    if (event == "Q") {
      over.QuerySent();
    } else if (event == "A") {
      if (!first) laid += '|';
      first = false;
      for (const TKeptReport& r : over.Answered()) laid += std::to_string(r.entrustNo);
    } else {
      over.Reported(std::stoi(event.substr(1)), std::nullopt, "5");
    }
  }
  return laid;
}

TEST(ReportsOverQuery, AnAnswerGetsTheReportsThatArrivedWhileItsQueryWasOnItsWay) {
  struct Case {
    const char* script;
    const char* laid;
  } cases[] = {
      {"R1 Q A", ""},                 // before the query: the answer holds it
      {"Q R1 A", "1"},                // overtook the answer
      {"Q R1 A A R2 A", "1||"},       // nothing on its way: nothing kept
      {"Q R1 Q R2 A A", "12|2"},      // R1 is in the second query's answer
      {"Q Q R1 A A", "1|1"},          // both answers predate it
      {"Q R1 R2 R1 A", "121"},        // every report, oldest first
      {"Q R1 A Q A", "1|"},           // the next query's answer holds it
      {"A Q R3 A", "|3"},             // an answer of no known query changes nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.script), c.laid) << c.script;
}

TEST(ReportsOverQuery, AKeptReportKeepsItsStatusAndFill) {
  TReportsOverQuery over;
  over.QuerySent();
  over.Reported(7, TPushedFill{"2", 5}, "8");
  const auto laid = over.Answered();
  ASSERT_EQ(laid.size(), 1u);
  EXPECT_EQ(laid[0].entrustNo, 7);
  EXPECT_EQ(laid[0].status, "8");
  ASSERT_TRUE(laid[0].fill.has_value());
  EXPECT_EQ(laid[0].fill->amount, "2");
  EXPECT_EQ(laid[0].fill->total, 5);
}

}  // namespace
}  // namespace vip
