// The margin centre's key answer and the encryption library.

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "AnswerFixture.h"
#include "platform/cfmmc/CfmmcEncrypt.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace answers_test {
namespace {

using platform::cfmmc::CfmmcLibrary;

// Holds the arguments of the latest call as copies, so they can be checked after the caller's
// buffers are gone. The result field runs the other way: a test sets it beforehand to choose what
// the entry returns.
struct Call {
  int count = 0;
  std::int32_t keyNo = 0;
  std::string key, account, company;
  std::int32_t capacity = 0;
  std::int32_t result = 0;
};
// The entry is a plain function pointer and can carry no state, so its record is global and has to
// be reset before each use.
Call g_call;

std::int32_t RecordingEntry(std::int32_t keyNo, const char* key, const char* account, const char* company,
                            char* output, std::int32_t capacity) {
  ++g_call.count;
  g_call.keyNo = keyNo;
  g_call.key = key;
  g_call.account = account;
  g_call.company = company;
  g_call.capacity = capacity;
  // Checks 21 bytes, the capacity of 20 plus a terminator. Returning 99 acts as a library failure,
  // so a dirty buffer shows up as a missing password.
  for (int i = 0; i < 21; ++i)
    if (output[i] != 0) return 99;  // the caller hands a zero-filled buffer
  // The text is exactly 20 characters and fills all 21 bytes with its terminator; a longer one
  // would overrun the caller's buffer.
  std::strcpy(output, "DERIVED-PASSWORD-20C");
  // The output is already written when a non-zero result goes back, so the failure case proves
  // that the return code decides, not the buffer's content.
  return g_call.result;
}

class CfmmcKeyTest : public AnswerTest {
 protected:
  // Built around the function pointer, so these tests need no library file on disk.
  CfmmcLibrary direct{&RecordingEntry};
  void SetUp() override {
    g_call = {};
    proc.SetCfmmcLibrary(&direct);
    // Seventeen digits, two more than the session record keeps, which makes the cut visible in the
    // account the library receives.
    fxdesk::SetSessionFundAccount(main.session, "88000123456789012");
  }
  SimTable Key(std::string company, std::string key, std::int32_t keyId = 4002) {
    return Table({{"company_id", 'S'}, {"cfmmc_key", 'S'}, {"key_id", 'I'}}, {{company, key, keyId}});
  }
};

TEST_F(CfmmcKeyTest, DerivedPasswordIsStoredScrambled) {
  // Both values are too long on purpose: the company is cut from 12 to 9 characters and the
  // unscrambled key to 20. The blanks around the scrambled key must not stop it from unscrambling.
  Dispatch(1532, 0, Key("0123456789AB", " " + EncryptText("K-0123456789-abcdefghij-overlong") + " "));
  ASSERT_EQ(g_call.count, 1);
  // The answer carries key id 4002, and 1000 is the number expected both here and in the stored
  // CfmmcKeyId.
  EXPECT_EQ(g_call.keyNo, 1000);
  EXPECT_EQ(g_call.key, "K-0123456789-abcdefg");
  EXPECT_EQ(g_call.account, "880001234567890") << "what the session record holds: 15 characters";
  EXPECT_EQ(g_call.company, "012345678");
  EXPECT_EQ(g_call.capacity, 20);
  EXPECT_EQ(main.op.CfmmcCompanyId, "012345678");
  EXPECT_EQ(main.op.CfmmcKeyId, "1000");
  EXPECT_NE(main.op.CfmmcPassword, "DERIVED-PASSWORD-20C") << "never kept in clear";
  EXPECT_EQ(DecryptText(main.op.CfmmcPassword), "DERIVED-PASSWORD-20C");
  EXPECT_EQ(ProgressPosts().back().wParam, 1);
  // Searching for the first word alone also catches a log line that holds only part of the
  // password.
  for (const auto& l : main.logs) EXPECT_EQ(l.text.find("DERIVED"), std::string::npos);
}

TEST_F(CfmmcKeyTest, NothingStoredWithoutAUsableResult) {
  struct Case {
    std::string company, key;
    std::int32_t result;
    int calls;
  };
  // The first three rows have to stop before the library is called; the last one reaches it and is
  // turned down for its result of 3.
  for (const auto& c : {Case{"", EncryptText("k"), 0, 0}, Case{"C1", "  ", 0, 0},
                        Case{"C1", "12x", 0, 0},  // a key that does not unscramble
                        Case{"C1", EncryptText("k"), 3, 1}}) {
    // The reset also clears the result, so the row's own result has to be set after it.
    g_call = {};
    g_call.result = c.result;
    Dispatch(1532, 0, Key(c.company, c.key));
    EXPECT_EQ(g_call.count, c.calls) << c.company << "/" << c.key;
    EXPECT_TRUE(main.op.CfmmcPassword.empty());
    EXPECT_TRUE(main.op.CfmmcKeyId.empty());
    EXPECT_TRUE(ProgressPosts().empty()) << "the key answer reports no outside failure";
  }
  // In contrast to the silent rows above, an answer that itself arrives as failed does post -1.
  Dispatch(1532, -1, ErrorRow("x"));
  EXPECT_EQ(ProgressPosts().back().wParam, -1);
}

class CfmmcLibraryTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    // Test name and process id keep tests running at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() /
          ("fx_cfmmc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    // Clears what an aborted run may have left under the same name, since the missing-library test
    // needs an empty folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(CfmmcLibraryTest, LoadsTheLibraryByFullPathFromItsFolder) {
  std::filesystem::copy_file(platform::cfmmc::builtLibraryPath(), dir / platform::cfmmc::kLibraryFileName);
  CfmmcLibrary library(dir);
  EXPECT_EQ(library.LibraryPath(), dir / platform::cfmmc::kLibraryFileName);
  // Zero-filled with one byte beyond the capacity of 20, so the results can be read as terminated
  // strings.
  char out1[21] = {}, out2[21] = {}, out3[21] = {};
  ASSERT_EQ(library.Encrypt(1000, "key", "880001", "0123", out1, 20), 0);
  EXPECT_EQ(std::strlen(out1), 20u);
  ASSERT_EQ(library.Encrypt(1000, "key", "880001", "0123", out2, 20), 0);
  EXPECT_STREQ(out1, out2) << "the same input derives the same password";
  ASSERT_EQ(library.Encrypt(1001, "key", "880001", "0123", out3, 20), 0);
  EXPECT_STRNE(out1, out3);
  // With capacity 8 the result has to be the first 8 characters of the full password, not a
  // different derivation.
  char small[9] = {};
  ASSERT_EQ(library.Encrypt(1000, "key", "880001", "0123", small, 8), 0);
  EXPECT_EQ(std::string(small), std::string(out1, 8)) << "the capacity is respected";
}

TEST_F(CfmmcLibraryTest, MissingLibraryIsNoResult) {
  // Constructing the object on an empty folder is allowed; the absence only shows as an empty
  // optional from Encrypt.
  CfmmcLibrary library(dir);
  char out[21] = {};
  EXPECT_EQ(library.Encrypt(1, "k", "a", "c", out, 20), std::nullopt);
  // A file that is no library is refused the same way.
  { std::ofstream(dir / platform::cfmmc::kLibraryFileName) << "not a library"; }
  // The same object is asked again, so this also covers a call that follows an earlier failed one.
  EXPECT_EQ(library.Encrypt(1, "k", "a", "c", out, 20), std::nullopt);
}

// Wires its own window and processor instead of using the fixture above, so a real library object
// with no file behind it is reached through the answer path.
TEST_F(CfmmcLibraryTest, KeyAnswerWithoutTheLibraryStoresNothing) {
  fxdesk::testing::FakeMainWindowServices main;
  fxdesk::TProcessRecvData proc(main);
  CfmmcLibrary library(dir);
  proc.SetCfmmcLibrary(&library);
  const std::string body =
      Table({{"company_id", 'S'}, {"cfmmc_key", 'S'}, {"key_id", 'I'}}, {{"C1", EncryptText("key"), 8}})
          .Pack(TBizFormat::Biz2);
  TBizPacketReader reader;
  proc.DispatchAnswer(1532, 0, reader.Open(body), "");
  EXPECT_TRUE(main.op.CfmmcPassword.empty());
  // No post of any kind may appear, so a missing library stays as silent as an unusable key.
  EXPECT_TRUE(main.postedTo.empty());
}

}  // namespace
}  // namespace answers_test
