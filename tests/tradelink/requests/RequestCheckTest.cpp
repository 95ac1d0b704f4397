// The simulator's check of request bodies: what it accepts is covered by the
// golden table; here, what it must catch.

#include <gtest/gtest.h>

#include <string>

#include "Samples.h"
#include "platform/core/FixedConstants.h"
#include "tradelink/requests/uRequestCheck.h"

namespace buildertest {
namespace {

// Looks for the text as a substring of each problem, so a case needs only the telling fragment and
// further problems in the same report do no harm. With no problems the answer is false, even for
// an empty text.
bool Mentions(const TRequestCheck& c, std::string_view text) {
  for (const auto& p : c.Problems) {
    if (p.find(text) != std::string::npos) return true;
  }
  return false;
}

// A body written by hand: the fields given, one row.
std::string Body(TBizFormat format, const std::vector<std::pair<std::string, std::string>>& fields) {
  auto p = Packer(format);
  p->BeginPack();
  // Declares all columns before setting values, because the second loop finds each field by its
  // name. Every field becomes a string of width 64, whatever the layout asks for.
  for (const auto& [name, value] : fields) p->AddStrField(name, 64);
  for (const auto& [name, value] : fields) p->FieldByName(name)->SetText(value);
  p->EndPack();
  return std::string(p->GetPack());
}

TEST(RequestCheck, CatchesWhatABackEndWouldRefuse) {
  struct Case {
    std::string name;
    std::int32_t functionNo;
    std::string body;
    std::string problem;
  };
  // The braced field lists build pairs of std::string, and a string_view does not convert to that
  // implicitly, hence this copy.
  const std::string token(kToken);
  // The last text of a case is what the report must contain, not all it may contain. Body declares
  // strings of width 64, hence the S64 in the second case. In the unreadable body the \x01 escape
  // stops at the g, which is no hex digit, so a single byte 1 stands before the word garbage.
  const Case cases[] = {
      {"missing token", FN_QUERY_TRADE_ACCOUNTS, Body(TBizFormat::Biz2, {{"fund_account", "1"}}),
       "missing field token"},
      {"wrong declaration", FN_QUERY_TRADE_ACCOUNTS,
       Body(TBizFormat::Biz2, {{"fund_account", "1"}, {"token", token}}), "declared S64, expected I"},
      {"fields out of order", FN_QUERY_USER_SUBSYSTEM,
       Body(TBizFormat::Biz2, {{"x", "1"}, {"fund_account", "1"}}), "unexpected field x"},
      {"format 1 where format 2 belongs", FN_QUERY_TRADE_ACCOUNTS,
       Body(TBizFormat::Biz1, {{"fund_account", "1"}, {"token", token}}), "format 2 is expected"},
      {"failure text for a password", FN_GET_DB_TOKEN,
       Body(TBizFormat::Biz1, {{"fund_account", "1"},
                               {"password", std::string(kDecryptFailureText)},
                               {"op_station", "s"},
                               {"op_entrust_way", "L"}}),
       "failure text"},
      {"wrong constant", FN_GET_DB_TOKEN,
       Body(TBizFormat::Biz1,
            {{"fund_account", "1"}, {"password", "p"}, {"op_station", "s"}, {"op_entrust_way", "X"}}),
       "op_entrust_way is \"X\""},
      {"unreadable format 1 body", FN_GET_DB_TOKEN, "0004\x01garbage", "body unreadable"},
      {"number the client never sends", 4242, Body(TBizFormat::Biz2, {{"a", "1"}}), "not a request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRequestCheck check = CheckRequestBody(c.functionNo, c.body);
    EXPECT_FALSE(check.Ok);
    // front() on an empty vector is undefined, so the failure message tests for that first.
    EXPECT_TRUE(Mentions(check, c.problem)) << (check.Problems.empty() ? "" : check.Problems.front());
  }
}

TEST(RequestCheck, TellsTheBodiesOfOneNumberApart) {
  struct Case {
    std::function<void(TBizPacker&)> build;
    std::string builder;
  };
  const TSessionRecord s = Session();
  const Case cases[] = {
      {[](TBizPacker& p) { TPreParePack::PackSubscribeQuotes(p, {"ag2412"}); }, "PackSubscribeQuotes"},
      {[](TBizPacker& p) { TPreParePack::PackSubscribeArbitrageQuotes(p, {"SP a&b"}); },
       "PackSubscribeArbitrageQuotes"},
      {[](TBizPacker& p) { TPreParePack::PackSubscribeSystemMessages(p, "1", "2"); },
       "PackSubscribeSystemMessages"},
      {[=](TBizPacker& p) { TPreParePack::PackHoldsListPage(p, s, "0"); }, "PackHoldsListPage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.builder);
    auto p = Packer(TBizFormat::Biz2);
    c.build(*p);
    // The builder's name serves here to find the function number; the check gets just the number
    // and the body, and must arrive at the same builder's layout from those.
    const TRequestLayout* layout = FindRequestLayout(c.builder);
    // ASSERT rather than EXPECT: layout is dereferenced next, so a null has to end the test here.
    ASSERT_NE(layout, nullptr);
    TRequestCheck check = CheckRequestBody(layout->FunctionNo, p->GetPack());
    EXPECT_TRUE(check.Ok);
    ASSERT_NE(check.Layout, nullptr);
    EXPECT_EQ(check.Layout->Builder, c.builder);
  }
}

TEST(RequestCheck, DecodesWithTheReaderAsked) {
  auto p = Packer(TBizFormat::Biz2);
  TPreParePack::PackQuerySubsystemStatus(*p, "3");
  std::string body(p->GetPack());
  TDecodedRequest asked = DecodeRequestBody(body, TBizFormat::Biz2);
  EXPECT_EQ(asked.Value("system_no"), "3");
  // The format 1 reader does not take a format 2 body.
  TDecodedRequest wrong = DecodeRequestBody(body, TBizFormat::Biz1);
  // The failure comes back in the result: Error is filled and Rows stays empty.
  EXPECT_FALSE(wrong.Error.empty());
  EXPECT_TRUE(wrong.Rows.empty());
}

}  // namespace
}  // namespace buildertest
