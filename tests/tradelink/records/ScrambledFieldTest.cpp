// Scrambled passwords and tokens are stored whole or refused: a cut scrambled
// text would unscramble to a different secret.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tradelink/records/ScrambledField.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

// Scrambling turns n GBK bytes into 6 + 3n characters, so 8 bytes need 30. The way back rounds
// down: (31 - 6) / 3 gives 8, and both 64 and 65 give 19. A width of 5 gives 0 although even an
// empty secret needs 6 characters, so a result of 0 does not mean that an empty one fits.
TEST(ScrambledWidth, SixPlusThreePerByte) {
  EXPECT_EQ(EncryptText("").size(), scrambledLength(0));
  EXPECT_EQ(EncryptText("12345678").size(), scrambledLength(8));
  EXPECT_EQ(EncryptText("交易").size(), scrambledLength(4));  // GBK bytes count
  EXPECT_EQ(maxScrambledSecret(31), 8u);
  EXPECT_EQ(maxScrambledSecret(64), 19u);
  EXPECT_EQ(maxScrambledSecret(65), 19u);
  EXPECT_EQ(maxScrambledSecret(5), 0u);
}

// Pairs the setter and getter of one record field, so that the same checks can run over fields of
// different record types.
struct StoreCase {
  const char* field;
  std::function<void(std::string_view)> store;
  std::function<std::string()> load;
  std::size_t longestSecret;  // bytes that still fit scrambled
};

// Holds zeroed records for the store and load functions to work on. Those functions capture this,
// so they must not outlive the fixture.
class ScrambledStore : public ::testing::Test {
 protected:
  TSessionRecord session{};
  TEntrustRecord entrust{};
  TRequestHeader header{};
  TBillConfirmRecord bill{};
  TChangePasswordRecord change{};

  // The list is built anew at each call, but the functions act on the same members. The limits
  // follow from the field widths: 8 secret bytes become 30 characters, and 19 become 63.
  std::vector<StoreCase> cases() {
    return {
        {"session password", [this](std::string_view s) { SetSessionPassword(session, s); },
         [this] { return SessionPassword(session); }, kMaxTradePasswordBytes},
        {"session token", [this](std::string_view s) { SetSessionToken(session, s); },
         [this] { return SessionToken(session); }, 19},
        {"order password", [this](std::string_view s) { SetEntrustPassword(entrust, s); },
         [this] { return EntrustPassword(entrust); }, 8},
        {"order token", [this](std::string_view s) { SetEntrustToken(entrust, s); },
         [this] { return EntrustToken(entrust); }, 19},
        {"header password", [this](std::string_view s) { SetScrambledPassword(header, s); },
         [this] { return loadScrambled(header.password); }, 8},
        {"header token", [this](std::string_view s) { SetScrambledToken(header, s); },
         [this] { return loadScrambled(header.token); }, 19},
        {"bill token", [this](std::string_view s) { SetScrambledToken(bill, s); },
         [this] { return loadScrambled(bill.token); }, 19},
        {"old password", [this](std::string_view s) { SetScrambledPassword(change, s); },
         [this] { return loadScrambled(change.password); }, 8},
    };
  }
};

TEST_F(ScrambledStore, LongestFittingSecretRoundTrips) {
  for (auto& c : cases()) {
    SCOPED_TRACE(c.field);
    // This is the upper limit; together with the next test it fixes the exact point where a field
    // starts to refuse.
    const std::string secret(c.longestSecret, 'k');
    c.store(EncryptText(secret));
    EXPECT_EQ(DecryptText(c.load()), secret);
  }
}

TEST_F(ScrambledStore, OneByteMoreFailsLoudlyAndLeavesTheFieldAlone) {
  for (auto& c : cases()) {
    SCOPED_TRACE(c.field);
    // A known value goes in first, so that a refused store can be told apart from one that cleared
    // or partly overwrote the field.
    c.store(EncryptText("old"));
    const std::string before = c.load();
    // One more byte costs three characters: 9 bytes scramble to 33 and 20 bytes to 66, beyond the
    // widths of 31 and of 64 or 65.
    const std::string tooLong = EncryptText(std::string(c.longestSecret + 1, 'k'));
    try {
      c.store(tooLong);
      // Reached when no exception came. The failure is recorded without leaving the loop, so the
      // remaining fields are still tried.
      ADD_FAILURE() << "stored a scrambled text that does not fit";
    } catch (const ScrambledFieldOverflow& e) {
      // The exception carries the refused length, the field's capacity and its name, and the
      // message has to contain that name.
      EXPECT_EQ(e.length(), tooLong.size());
      EXPECT_LT(e.capacity(), tooLong.size());
      EXPECT_NE(std::string(e.what()).find(e.field()), std::string::npos);
    }
    EXPECT_EQ(c.load(), before);
    EXPECT_EQ(DecryptText(c.load()), "old");
  }
}

TEST_F(ScrambledStore, LongestTokenOfTheBackEndDoesNotFitTheTokenFields) {
  // A 64-character token scrambles to 198 characters; the token fields hold
  // 64 or 65. It must be refused, never cut into a different token.
  const std::string token = EncryptText(std::string(kMaxTokenBytes, 'T'));
  // 6 + 3 * 64 = 198.
  ASSERT_EQ(token.size(), 198u);
  EXPECT_THROW(SetSessionToken(session, token), ScrambledFieldOverflow);
  EXPECT_THROW(SetEntrustToken(entrust, token), ScrambledFieldOverflow);
  EXPECT_THROW(SetScrambledToken(header, token), ScrambledFieldOverflow);
  // The session started out zeroed, so an empty token shows that the refused text left nothing
  // behind.
  EXPECT_EQ(SessionToken(session), "");
}

// The copies move between records in scrambled form, and decryption happens just for the
// comparison. This relies on the session fields accepting no longer secret than the order and
// header fields: a wider session field would let a login succeed and an order fail later.
TEST_F(ScrambledStore, SessionCopiesAlwaysFitTheOrderAndHeaderFields) {
  SetSessionPassword(session, EncryptText("12345678"));
  SetSessionToken(session, EncryptText(std::string(19, 't')));
  SetEntrustPassword(entrust, SessionPassword(session));
  SetEntrustToken(entrust, SessionToken(session));
  SetScrambledToken(header, SessionToken(session));
  EXPECT_EQ(DecryptText(EntrustPassword(entrust)), "12345678");
  EXPECT_EQ(DecryptText(EntrustToken(entrust)), std::string(19, 't'));
  EXPECT_EQ(DecryptText(loadScrambled(header.token)), std::string(19, 't'));
}

}  // namespace
}  // namespace fxdesk
