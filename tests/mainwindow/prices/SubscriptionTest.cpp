// Quote subscriptions diffed against the last set.

#include <gtest/gtest.h>

#include "RecordingLink.h"
#include "mainwindow/prices/uQuoteSubscriptions.h"
#include "tradelink/links/uPushNumbers.h"

namespace fxdesk {
namespace {

// Fills only the first field of each row and leaves the other three empty, so these rows stand for
// plain contracts without legs.
std::vector<TVisibleRow> Rows(std::initializer_list<const char*> codes) {
  std::vector<TVisibleRow> rows;
  for (const char* c : codes) rows.push_back({c, "", "", ""});
  return rows;
}

const std::string kCancelQuotes = "cancel " + std::to_string(ISSUE_QUOTE);
const std::string kCancelArbit = "cancel " + std::to_string(ISSUE_COMBINATION_QUOTE);

TEST(SplitCodes, DropsShortPiecesAndTheTail) {
  // Five characters is the shortest piece kept: "m2405" and "x1234" stay, "ag" and the empty piece
  // go. "tail" has four characters and no comma after it.
  EXPECT_EQ(SplitCodes("m2405,ag,IF2406,,x1234,tail"),
            (std::vector<std::string>{"m2405", "IF2406", "x1234"}));
  EXPECT_TRUE(SplitCodes("").empty());
}

TEST(QuoteSubscriptions, ScrollSubscribesOnlyWhenTheCodesChange) {
  RecordingLink link;
  TQuoteSubscriptions s;
  // The cancel goes out on the first call too, when nothing has been subscribed yet. The order is
  // fixed: cancel, subscribe, snapshot, with the entry code after the visible ones.
  s.SubscribeVisible(link, 1, Rows({"m2405", "y2405"}), {"c2405"});
  EXPECT_EQ(link.Take(),
            (std::vector<std::string>{kCancelQuotes, "sub m2405,y2405,c2405", "snap m2405,y2405,c2405"}));
  // The remembered list ends with a comma, unlike the joined text in the link's record.
  EXPECT_EQ(s.SubscribedCodes(), "m2405,y2405,c2405,");
  s.SubscribeVisible(link, 1, Rows({"m2405", "y2405"}), {"c2405"});
  EXPECT_TRUE(link.Take().empty()) << "same codes: nothing sent";
  s.SubscribeVisible(link, 1, Rows({"m2405", "y2405"}), {"m2405"});
  EXPECT_EQ(link.Take(), (std::vector<std::string>{kCancelQuotes, "sub m2405,y2405", "snap m2405,y2405"}))
      << "an entry code already visible is not added twice";
  s.SubscribeVisible(link, 1, Rows({"y2405", "ab"}), {""});
  EXPECT_EQ(link.Take(), (std::vector<std::string>{kCancelQuotes, "sub y2405", "snap y2405"}))
      << "a code of 4 characters or fewer is dropped";
}

TEST(QuoteSubscriptions, DalianCombinationsBringTheirLegs) {
  RecordingLink link;
  TQuoteSubscriptions s;
  std::vector<TVisibleRow> rows = {{"SP m2405&y2405", "m2405", "y2405", "F2"},
                                   {"SP ag2406&ag2412", "ag2406", "ag2412", "F3"}};
  // Both combination codes are subscribed as such, but only the legs of the F2 row join the plain
  // quotes; ag2406 and ag2412 of the F3 row do not.
  s.SubscribeVisible(link, 5, rows, {""});
  EXPECT_EQ(link.Take(), (std::vector<std::string>{kCancelQuotes, "sub m2405,y2405", "snap m2405,y2405",
                                                   kCancelArbit, "arbsub SP m2405&y2405,SP ag2406&ag2412",
                                                   "arbsnap SP m2405&y2405,SP ag2406&ag2412"}));
  // Back on a contract page: the combination subscription ends.
  s.SubscribeVisible(link, 2, Rows({"m2405", "y2405"}), {""});
  // The visible contracts equal the legs already subscribed, so the quote side sends nothing and
  // only the combinations are cancelled.
  EXPECT_EQ(link.Take(), (std::vector<std::string>{kCancelArbit}));
  EXPECT_EQ(s.SubscribedArbitCodes(), "");
}

TEST(QuoteSubscriptions, PluginCodesStayAcrossScrolls) {
  RecordingLink link;
  TQuoteSubscriptions s;
  s.SubscribeVisible(link, 1, Rows({"m2405"}), {""});
  link.Take();
  // With true the code is sent at once, without a cancel or a snapshot, and is kept to be appended
  // to each later visible set.
  s.SubscribeCodes(link, "IF2406", true);
  EXPECT_EQ(link.Take(), (std::vector<std::string>{"sub IF2406"}));
  s.SubscribeVisible(link, 1, Rows({"y2405"}), {""});
  EXPECT_EQ(link.Take(), (std::vector<std::string>{kCancelQuotes, "sub y2405,IF2406", "snap y2405,IF2406"}));
  s.SubscribeCodes(link, "c2405");  // not for a plug-in: not kept
  link.Take();
  s.SubscribeVisible(link, 1, Rows({"a2405"}), {""});
  EXPECT_EQ(link.Take(), (std::vector<std::string>{kCancelQuotes, "sub a2405,IF2406", "snap a2405,IF2406"}));
}

TEST(QuoteSubscriptions, EmptyPageCancelsBothAndKeepsTheEntryCode) {
  RecordingLink link;
  TQuoteSubscriptions s;
  s.SubscribeVisible(link, 1, Rows({"m2405"}), {"c2405"});
  link.Take();
  // Page 0 cancels both kinds although no combination was subscribed, then asks for the entry code
  // without a snapshot. That code is not remembered, which is why CancelAll below has nothing to
  // send.
  s.SubscribeVisible(link, 0, Rows({""}), {"c2405"});
  EXPECT_EQ(link.Take(), (std::vector<std::string>{kCancelQuotes, kCancelArbit, "sub c2405"}));
  EXPECT_EQ(s.SubscribedCodes(), "");
  s.CancelAll(link);
  EXPECT_TRUE(link.Take().empty()) << "nothing subscribed: nothing to cancel";
}

}  // namespace
}  // namespace fxdesk
