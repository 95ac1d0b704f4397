// Golden packets of the group plug-in's request builders: format, field
// order, types, widths and values of each request.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/core/TextCodec.h"
#include "plugins/group/uPreParePack.h"
#include "tests/plugins/group/PackSupport.h"

using namespace basketplug;
using grouptest::Render;

namespace {

// Each test runs TPreParePack's static calls on a fresh packer, renders the packer to one line of
// text and compares that line whole, so a change to one field's place, type, width or value fails.
// The fixture supplies the inputs the calls draw on: a host session, a TPackSource that points at
// it, and one client record with its own account, password and tokens. Lines packed as Biz1 begin
// with "1:" and those packed as Biz2 with "2:". The last test expects TPackRefused instead of a
// packet.
class PreParePackTest : public ::testing::Test {
 protected:
  PreParePackTest() {
    session = grouptest::HostSession();
    // src holds only the address of the fixture's session. A test that needs another session
    // copies src and repoints the copy.
    src.Session = &session;
    src.CheckField = "CHK";
    src.CombineNo = "9";
    // Resets the whole record, so fields not set below hold their initial values and not
    // leftovers.
    client = {};
    client.Kind = kCreditedClient;
    platform::writeFixed(client.FundAccount, "80005678");
    // Password and token are encrypted before they are stored, yet the goldens show the plain
    // 654321 and CLTOKEN, so the builders have to undo this. DbToken is written in the clear and
    // appears as CLDB.
    fxdesk::storeScrambled(client.Password, fxdesk::FieldEnd::Terminated, EncryptText("654321"), "password");
    fxdesk::storeScrambled(client.Token, fxdesk::FieldEnd::Terminated, EncryptText("CLTOKEN"), "token");
    platform::writeFixed(client.DbToken, "CLDB");
    // Comes back as client_index:I=3 in the close and heartbeat requests.
    client.ClientIndex = 3;
  }

  // Makes a new packer for each call, so no field of one case can leak into the next. The caller
  // chooses the format; a builder sees only the packer and does not set it.
  std::string Pack(TBizFormat format, const std::function<void(TBizPacker&)>& build) {
    auto p = NewBizPacker(format);
    build(*p);
    return Render(*p);
  }

  // Declared before src, which points at it, and therefore destroyed after it.
  fxdesk::TSessionRecord session;
  TPackSource src;
  TAgencyClientRecord client;
};

// Opens eight of the nine cases in the classic test, with widths 1 and 64. PackGetDbToken and
// PackQuerySettlementBill send the same values at width 256, so their goldens spell these fields
// out.
constexpr const char* kHead = "op_entrust_way:S(1)=L|op_station:S(64)=127.0.0.1;00-11-22-33-44-55|";

}  // namespace

// Widths belong to the single request and must not be evened out: password is S(15) in 1017 but
// S(256) in 1018, check_field is S(255) in 1019 but S(256) in 1020. Adding a group trims its name,
// " 甲组 " becoming 甲组, while modifying one sends the spaces along. PackGetDbToken, the last case,
// has neither the common head nor a check field.
TEST_F(PreParePackTest, ClassicRequestsCarryTheHeadAndTheCheckFieldLast) {
  using B = TBizFormat;
  // A std::string is needed here, because "1:" + kHead would try to add two pointers and not
  // compile.
  const std::string h = kHead;
  struct Case {
    // The lambdas capture the fixture by reference, so they may run only while the test is alive,
    // as the loop at the end does.
    std::function<void(TBizPacker&)> build;
    std::string golden;
  };
  const Case cases[] = {
      {[&](TBizPacker& p) { TPreParePack::PackQueryAgencyGroups(p, src); },
       "1:" + h + "function_id:I=1017|fund_account:I=80001234|password:S(15)=123456|check_field:S(256)=CHK|"},
      {[&](TBizPacker& p) { TPreParePack::PackAddAgencyGroup(p, src, "5", " 甲组 ", "1"); },
       "1:" + h +
           "function_id:I=1018|fund_account:I=80001234|password:S(256)=123456|combine_no:I=9|group_no:I=5|"
           "group_name:S(256)=甲组|futu_base_type:S(1)=1|check_field:S(256)=CHK|"},
      {[&](TBizPacker& p) { TPreParePack::PackModifyAgencyGroup(p, src, "5", " 甲组 ", "2"); },
       "1:" + h +
           "function_id:I=1019|fund_account:I=80001234|password:S(15)=123456|combine_no:I=9|group_no:I=5|"
           "group_name:S(255)= 甲组 |futu_base_type:S(1)=2|check_field:S(255)=CHK|"},
      {[&](TBizPacker& p) { TPreParePack::PackDeleteAgencyGroup(p, src, "5"); },
       "1:" + h +
           "function_id:I=1020|fund_account:I=80001234|password:S(15)=123456|combine_no:I=9|group_no:I=5|"
           "check_field:S(256)=CHK|"},
      {[&](TBizPacker& p) { TPreParePack::PackAddAgencyClient(p, src, "5", "80005678", "2", "1"); },
       "1:" + h +
           "function_id:I=1022|fund_account:I=80001234|password:S(15)=123456|combine_no:I=9|group_no:I=5|"
           "fund_account_join:I=80005678|futu_base_ratio:I=2|order_no:I=1|check_field:S(256)=CHK|"},
      {[&](TBizPacker& p) { TPreParePack::PackModifyAgencyClient(p, src, "5", "80005678", "3", "2"); },
       "1:" + h +
           "function_id:I=1023|fund_account:I=80001234|password:S(256)=123456|combine_no:I=9|group_no:I=5|"
           "fund_account_join:I=80005678|futu_base_ratio:I=3|order_no:I=2|check_field:S(255)=CHK|"},
      {[&](TBizPacker& p) { TPreParePack::PackDeleteAgencyClient(p, src, "5", "80005678"); },
       "1:" + h +
           "function_id:I=1024|fund_account:I=80001234|password:S(15)=123456|combine_no:I=9|group_no:I=5|"
           "fund_account_join:I=80005678|check_field:S(256)=CHK|"},
      {[&](TBizPacker& p) {
         // The stored form of the password is passed twice. One copy leaves decrypted as password
         // 654321, the other leaves unchanged as combine_password, which is why the golden appends
         // the stored text itself. The account is passed with spaces around it and packed as the
         // number 80005678, in place of the session's 80001234.
         const std::string pw = platform::readFixed(client.Password);
         TPreParePack::PackCheckAgencyPassword(p, src, " 80005678 ", pw, pw);
       },
       "1:" + h +
           "function_id:I=1058|fund_account:I=80005678|password:S(15)=654321|combine_password:S(256)=" +
           platform::readFixed(client.Password) + "|combine_no:I=9|check_field:S(256)=CHK|"},
      {[&](TBizPacker& p) { TPreParePack::PackGetDbToken(p, src, client, "654321"); },
       "1:fund_account:I=80005678|password:S(256)=654321|op_station:S(256)=127.0.0.1;00-11-22-33-44-55|"
       "op_entrust_way:S(256)=L|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Pack(B::Biz1, c.build), c.golden);
}

// Type 0 sends the given date as both begin and end, with total_type 0. Type 1 widens it to the
// calendar month, with total_type 2: 20240215 gives 20240201 to 20240229 in a leap year, 20230210
// ends on 20230228, and 20240430, already the last day, still begins on 20240401.
TEST_F(PreParePackTest, SettlementBillAsksForADayOrTheWholeMonth) {
  // The account and password are the ones passed to the call, not those of the session.
  const std::string head =
      "1:op_entrust_way:S(256)=L|op_station:S(256)=127.0.0.1;00-11-22-33-44-55|function_id:I=1521|"
      "fund_account:I=80005678|password:S(256)=654321|";
  // vc_frame is sent with an empty value and not left out, so the field keeps its place in the
  // packet.
  const std::string tail = "money_type:S(256)=0|vc_frame:S(256)=|check_field:S(256)=CHK|";
  struct Case {
    std::int32_t type, date;
    std::string dates;
  };
  const Case cases[] = {
      {0, 20240215, "begin_date:I=20240215|end_date:I=20240215|total_type:S(256)=0|"},
      {1, 20240215, "begin_date:I=20240201|end_date:I=20240229|total_type:S(256)=2|"},
      {1, 20230210, "begin_date:I=20230201|end_date:I=20230228|total_type:S(256)=2|"},
      {1, 20240430, "begin_date:I=20240401|end_date:I=20240430|total_type:S(256)=2|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pack(TBizFormat::Biz1,
                   [&](TBizPacker& p) {
                     // The last two arguments are the same in every case, so differences between
                     // the goldens come from type and date alone.
                     TPreParePack::PackQuerySettlementBill(p, src, "80005678", "654321", c.type, c.date, 0,
                                                           "2");
                   }),
              head + c.dates + tail);
  }
}

// Requests for a client carry that client's account and token, and opening a session sends the
// db_token instead of a token. The two agency queries at the end of the table are the contrast:
// they go out under the session's 80001234 and HOSTTOKEN.
TEST_F(PreParePackTest, TokenRequestsUseTheClientsOwnTokens) {
  struct Case {
    std::function<void(TBizPacker&)> build;
    std::string golden;
  };
  // This is the token as stored, still encrypted. Builders that take the token as text decrypt it
  // themselves, so the goldens show CLTOKEN.
  const std::string tk = platform::readFixed(client.Token);
  const Case cases[] = {
      {[&](TBizPacker& p) { TPreParePack::PackOpenTokenSession(p, src, client); },
       "2:fund_account:I=80005678|op_station:S(64)=127.0.0.1;00-11-22-33-44-55|db_token:S(64)=CLDB|"
       "reuse_token:S(1)=1|heartbeat_time:I=180|report_flag:I=1|"},
      {[&](TBizPacker& p) { TPreParePack::PackCloseTokenSession(p, src, client); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|client_index:I=3|"},
      {[&](TBizPacker& p) { TPreParePack::PackTokenHeartbeat(p, src, client); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|client_index:I=3|heartbeat_time:I=180|"},
      {[&](TBizPacker& p) { TPreParePack::PackQRTConfirmBill(p, src, "80005678", "654321", tk); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|bill_flag:S(1)=1|password:S(256)=654321|"},
      {[&](TBizPacker& p) { TPreParePack::PackCheckContract(p, src, "cu2405", "80005678", tk); },
       "2:fund_account:I=80005678|token:S(255)=CLTOKEN|futu_exch_type:S(2)=|contract_code:S(20)=CU2405|"
       "futures_account:S(12)=|hedge_type:S(1)=0|"},
      {[&](TBizPacker& p) {
         // The price text 68000.5 becomes a floating-point field, rendered with three decimals as
         // 68000.500. The contract code keeps its lower case here, whereas PackCheckContract above
         // turns cu2405 into CU2405.
         TPreParePack::PackCheckEntrustPrice(p, src, "F1", "cu2405", "1", "0", "68000.5", "0", "80005678",
                                             tk);
       },
       "2:fund_account:I=80005678|token:S(255)=CLTOKEN|op_entrust_way:S(1)=L|futu_exch_type:S(2)=F1|"
       "contract_code:S(20)=cu2405|futures_account:S(12)=|hedge_type:S(1)=0|entrust_bs:S(1)=1|"
       "futures_direction:S(1)=0|futu_entrust_price:F=68000.500|"},
      {[&](TBizPacker& p) { TPreParePack::PackWithdrawEntrust(p, src, "123", "80005678", tk); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|op_entrust_way:S(1)=L|"
       "op_station:S(64)=127.0.0.1;00-11-22-33-44-55|entrust_no:I=123|"},
      {[&](TBizPacker& p) { TPreParePack::PackQueryFund(p, src, client); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|money_type:S(1)=0|"},
      {[&](TBizPacker& p) { TPreParePack::PackQueryHold(p, src, client, "P1"); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|contract_code:S(20)=|query_direction:S(1)=1|"
       "query_mode:S(1)=0|request_num:I=50|position_str:S(128)=P1|action_in:I=1|"},
      {[&](TBizPacker& p) { TPreParePack::PackQueryEntrusts(p, src, client, "P2"); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|en_entrust_status:S(32)=|query_direction:S(1)=1|"
       "request_num:I=50|position_str:S(128)=P2|"},
      {[&](TBizPacker& p) { TPreParePack::PackQueryBusiness(p, src, client, "P3"); },
       "2:fund_account:I=80005678|token:S(64)=CLTOKEN|query_direction:S(1)=1|request_num:I=50|"
       "position_str:S(128)=P3|"},
      {[&](TBizPacker& p) { TPreParePack::PackQueryAgencyEntrusts(p, src, 4, "P4", "12"); },
       "2:fund_account:I=80001234|token:S(64)=HOSTTOKEN|combine_no:I=9|batch_no:I=4|futu_exch_type:S(2)=|"
       "contract_code:S(32)=|query_direction:S(1)=1|request_num:I=50|position_str:S(255)=P4|"
       "hide_status:S(4)=12|"},
      {[&](TBizPacker& p) { TPreParePack::PackQueryAgencyEntrustDetails(p, src, "4", "P5"); },
       "2:fund_account:I=80001234|token:S(64)=HOSTTOKEN|combine_no:I=9|batch_no:I=4|futu_exch_type:S(2)=|"
       "contract_code:S(32)=|query_direction:S(1)=1|request_num:I=50|position_str:S(255)=P5|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Pack(TBizFormat::Biz2, c.build), c.golden);
}

// The price text decides futu_entrust_prop: "2850" packs as 2850.000 with 0, while "0" and "abc"
// both pack as 0.000 with 1. All other fields stay the same over the three prices.
TEST_F(PreParePackTest, AgencyOrderItemsSendTheirOwnFieldsAndTheMarketFlagOfTheirPrice) {
  // Zeroing the item matters because the exchange and contract codes are copied below without
  // their terminators, 2 and 6 bytes, and what follows them must be zero.
  TCombineOrderItem item{};
  item.FundAccount = 80005678;
  // Copies the encrypted form byte for byte. The size is taken from the item, so the client's
  // Token array must be at least as large.
  std::memcpy(item.Token, client.Token, sizeof item.Token);
  item.CombineNo = 9;
  item.GroupNo = 5;
  std::memcpy(item.ExchType, "F1", 2);
  std::memcpy(item.ContractCode, "cu2405", 6);
  item.EntrustBs = '1';
  item.FuturesDirection = '0';
  item.HedgeType = '0';
  item.OrderMode = '1';
  item.Lots = 3;
  // Account and token come from the item; the session's account appears only later, as
  // fund_account_main. password and futures_account are sent empty.
  const std::string head =
      "2:fund_account:I=80005678|token:S(64)=CLTOKEN|op_station:S(64)=127.0.0.1;00-11-22-33-44-55|"
      "op_entrust_way:S(1)=L|password:S(15)=|combine_no:I=9|group_no:I=5|futu_exch_type:S(2)=F1|"
      "futures_account:S(12)=|contract_code:S(32)=cu2405|entrust_bs:S(1)=1|futures_direction:S(1)=0|"
      "hedge_type:S(1)=0|";
  for (auto [price, golden] :
       {std::pair{"2850", "futu_entrust_price:F=2850.000"}, std::pair{"0", "futu_entrust_price:F=0.000"},
        std::pair{"abc", "futu_entrust_price:F=0.000"}}) {
    // Only strlen bytes are copied next, so the old price has to go first; otherwise "0" written
    // over "2850" would read "0850".
    std::memset(item.Price, 0, sizeof item.Price);
    std::memcpy(item.Price, price, std::strlen(price));
    // Expects 1 for the two prices that pack as zero.
    const std::string prop = std::strcmp(price, "2850") == 0 ? "0" : "1";
    // The batch number 77 is an argument of the call and not part of the item, while Lots 3
    // becomes entrust_amount.
    EXPECT_EQ(
        Pack(TBizFormat::Biz2, [&](TBizPacker& p) { TPreParePack::PackSendAgencyEntrust(p, src, item, 77); }),
        head + golden +
            "|futu_base_type:S(1)=1|fund_account_main:I=80001234|entrust_amount:I=3|batch_no:I=77|" +
            "futu_entrust_prop:I=" + prop + "|")
        << price;
  }
}

// Input that cannot be turned into a proper field must throw, not go out as an empty or shortened
// value. Each call has one bad input and is otherwise well formed, so the exception can be traced
// to it.
TEST_F(PreParePackTest, DamagedSecretsAndNumbersRefuseTheRequest) {
  // The packer is used again after a refusal. That does no harm here, since its content is never
  // rendered.
  auto p = NewBizPacker(TBizFormat::Biz2);
  TAgencyClientRecord noToken = client;
  std::memset(noToken.Token, 0, sizeof noToken.Token);
  EXPECT_THROW(TPreParePack::PackQueryFund(*p, src, noToken), TPackRefused);
  // The token is the bad input: 12345x is not a stored token.
  EXPECT_THROW(TPreParePack::PackCheckContract(*p, src, "cu2405", "1", "12345x"), TPackRefused);
  auto p1 = NewBizPacker(TBizFormat::Biz1);
  EXPECT_THROW(TPreParePack::PackAddAgencyGroup(*p1, src, "five", "n", "1"), TPackRefused);
  // 8000x begins with digits, so a conversion that stops at the first other character and accepts
  // 8000 would fail this check.
  EXPECT_THROW(TPreParePack::PackAddAgencyClient(*p1, src, "5", "8000x", "1", "1"), TPackRefused);
  fxdesk::TSessionRecord broken = session;
  // The three bytes include the terminating zero, so the stored password now ends after "12".
  std::memcpy(broken.Password, "12", 3);
  TPackSource bad = src;
  bad.Session = &broken;
  // This request takes its password from the session, so the damaged one is reached through
  // bad.Session.
  EXPECT_THROW(TPreParePack::PackQueryAgencyGroups(*p1, bad), TPackRefused);
}
