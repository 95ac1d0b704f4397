// The catalogue of request methods held against the facts the link and the
// log-in steps rely on: formats, links, send modes and waits, step
// requests, and which requests carry a password or a token.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tradelink/requests/uRequestCatalogue.h"

namespace fxdesk {
namespace {

// Holds two tables against lists written out by hand: the layouts, which give the format and
// fields of each request body, and the catalogue, which gives each method its link, send mode,
// wait and builder. The tests walk a whole table, collect the function numbers they meet and
// compare complete sets, so an entry too many fails just as one too few does. NumbersDeclaring
// does this for a single field name, and several layouts under one number count once. The builder
// id ties the tables together. A deliberate change to either table needs the matching list here
// changed too.
std::set<std::int32_t> NumbersDeclaring(std::string_view field) {
  std::set<std::int32_t> out;
  for (const auto& l : RequestLayouts()) {
    for (const auto& f : l.Fields) {
      if (f.Name == field) out.insert(l.FunctionNo);
    }
  }
  return out;
}

TEST(RequestCatalogue, FormatsOfEveryNumber) {
  const std::set<std::int32_t> format1 = {200,  201,  404,  452,  1011, 1012, 1013,   1016,  1051,
                                          1052, 1053, 1056, 1057, 1505, 1506, 1507,   1510,  1521,
                                          1525, 1527, 1528, 1532, 1533, 1535, 622101, 654099};
  const std::set<std::int32_t> format2 = {634001, 634002, 634003, 634004, 634005, 634010, 634011,
                                          634012, 634014, 634020, 634100, 634101, 634102, 634103,
                                          634109, 250503, 255503, 620001, 620002, 620200, 620201};
  // Gathers the numbers that really have a layout. The loop can only judge layouts that exist, so
  // a listed number without one shows up in the final comparison with both lists joined.
  std::set<std::int32_t> seen;
  for (const auto& l : RequestLayouts()) {
    SCOPED_TRACE(l.Builder);
    seen.insert(l.FunctionNo);
    // Both directions are tested: a format 1 layout must be in the first list, and a number in
    // that list must not have a layout of another format.
    EXPECT_EQ(l.Format == TBizFormat::Biz1, format1.count(l.FunctionNo) == 1);
    EXPECT_EQ(l.Format == TBizFormat::Biz2, format2.count(l.FunctionNo) == 1);
    std::set<std::string_view> names;
    // The set is new for each layout, so a name may recur in different requests but not within one
    // body.
    for (const auto& f : l.Fields) EXPECT_TRUE(names.insert(f.Name).second) << "twice: " << f.Name;
    // Every format 1 request but 654099 names its own number.
    if (l.Format == TBizFormat::Biz1 && l.FunctionNo != FN_GET_DB_TOKEN) {
      auto it =
          std::find_if(l.Fields.begin(), l.Fields.end(), [](auto& f) { return f.Name == "function_id"; });
      // Must be fatal, since the next line dereferences the iterator. For 1505, for example, the
      // fixed value has to be the text "1505".
      ASSERT_NE(it, l.Fields.end());
      EXPECT_EQ(std::string(it->Fixed), std::to_string(l.FunctionNo));
    }
  }
  std::set<std::int32_t> all(format1);
  all.insert(format2.begin(), format2.end());
  EXPECT_EQ(seen, all);
}

// 634003 is the one number in both the password and the token list. 1016 is missing from the
// password list because its field is called combine_password.
TEST(RequestCatalogue, CredentialsCarried) {
  EXPECT_EQ(
      NumbersDeclaring("password"),
      (std::set<std::int32_t>{200,  201,  404,  452,  1011, 1012, 1013, 1051, 1052, 1053, 1057,   1505,
                              1506, 1507, 1510, 1521, 1525, 1527, 1528, 1532, 1533, 1535, 634003, 654099}));
  // 634001 is left out although its neighbours are in: it is sent as the second request of
  // OpenTokenSession and ReLogin and declares no token field.
  EXPECT_EQ(NumbersDeclaring("token"),
            (std::set<std::int32_t>{634002, 634003, 634004, 634005, 634010, 634011, 634012, 634014, 634020,
                                    634100, 634101, 634102, 634103, 634109}));
  EXPECT_EQ(NumbersDeclaring("combine_password"), (std::set<std::int32_t>{1016}));
}

TEST(RequestCatalogue, ModesWaitsLinksAndSteps) {
  // Listed by method name because the wait belongs to the method; the steps below are listed by
  // function number.
  const std::set<std::string_view> wait5000 = {"VerifyClient", "QueryDictionary", "FetchContractInfo",
                                               "CheckSubsystemStatus", "CheckUserSubsystem"};
  const std::set<std::int32_t> steps = {634100, 1532, 1528, 1016, 1535, 622101};
  std::set<std::int32_t> stepSeen;
  std::set<TBuilderId> used;
  for (const auto& m : RequestCatalogue()) {
    SCOPED_TRACE(std::string(m.Method) + " " + std::to_string(m.FunctionNo));
    // An entry without a builder has no layout to look up, so it is kept away from the
    // RequestLayout calls, and only the raw request may be one.
    if (m.Builder == TBuilderId::None) {
      EXPECT_EQ(m.Method, "SendRawRequest");
      EXPECT_FALSE(RequestFormat(m).has_value());
    } else {
      used.insert(m.Builder);
      EXPECT_EQ(RequestLayout(m.Builder).FunctionNo, m.FunctionNo);
      EXPECT_EQ(RequestFormat(m), RequestLayout(m.Builder).Format);
    }
    // Integer division keeps the thousands: 620201 gives 620 and must use the push link, while
    // 622101 gives 622 and must not.
    EXPECT_EQ(m.Link == TRequestLink::Push, m.FunctionNo / 1000 == 620);
    // An asynchronous request must have a wait of 0; any other mode needs 5000 for the methods
    // listed above and 1000 for the rest.
    if (m.Mode == TSendMode::Async) {
      EXPECT_EQ(m.WaitMs, 0);
    } else {
      EXPECT_EQ(m.WaitMs, wait5000.count(m.Method) ? 5000 : 1000);
    }
    if (m.Step) {
      stepSeen.insert(m.FunctionNo);
      EXPECT_EQ(m.Mode, TSendMode::Sync);
    }
  }
  // The loop sees only entries that are marked as steps, so one that lost its mark is noticed
  // here.
  EXPECT_EQ(stepSeen, steps);
  EXPECT_EQ(used.size(), kBuilderCount);  // every builder serves a request method
}

TEST(RequestCatalogue, TwoRequestMethods) {
  struct Case {
    std::string_view method;
    std::int32_t first;
    std::int32_t second;
  };
  for (const Case& c : {Case{"ChangeTradePassword", 201, 634005}, Case{"OpenTokenSession", 654099, 634001},
                        Case{"ReLogin", 654099, 634001}}) {
    SCOPED_TRACE(c.method);
    auto entries = FindRequestMethod(c.method);
    // Fatal, because both entries are indexed below. Their order counts: the first goes out
    // unconditionally and the second is marked to follow its success, as 634005 follows 201.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->FunctionNo, c.first);
    EXPECT_FALSE(entries[0]->AfterSuccess);
    EXPECT_EQ(entries[1]->FunctionNo, c.second);
    EXPECT_TRUE(entries[1]->AfterSuccess);
  }
  // Unlike ChangeTradePassword, this method must stay a single request.
  auto fund = FindRequestMethod("ChangeFundPassword");
  ASSERT_EQ(fund.size(), 1u);
  EXPECT_EQ(fund[0]->Builder, TBuilderId::ChangeFundPassword);
}

// The lookup goes by function number, so where several layouts share one, only the fields common
// to them all are returned. Vectors are compared, which makes the order of the names part of the
// expectation.
TEST(RequestCatalogue, RequiredFields) {
  auto order = RequiredRequestFields(FN_SEND_ENTRUST);
  EXPECT_EQ(order, (std::vector<std::string_view>{
                       "fund_account", "token", "op_station", "op_entrust_way", "futu_exch_type",
                       "futures_account", "contract_code", "entrust_bs", "hedge_type", "futures_direction",
                       "futu_entrust_prop", "futu_entrust_price", "entrust_amount", "entrust_kind"}));
  // Three bodies under 620001 share only the issue type.
  EXPECT_EQ(RequiredRequestFields(FN_SUBSCRIBE), (std::vector<std::string_view>{"issue_type"}));
  // The position queries share account, token and page key.
  EXPECT_EQ(RequiredRequestFields(FN_QUERY_HOLD),
            (std::vector<std::string_view>{"fund_account", "token", "request_num", "position_str"}));
  // 999 has no layout; an unknown number gives an empty list instead of an error, so callers
  // cannot take an empty result as proof that the request exists.
  EXPECT_TRUE(RequiredRequestFields(999).empty());
}

}  // namespace
}  // namespace fxdesk
