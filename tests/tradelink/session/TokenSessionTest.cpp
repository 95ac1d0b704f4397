/*
 * Checks how answers about the session token change the session record, the waiting messages and
 * the results posted to the log-in dialog. An answer test packs one row, hands it to a
 * TSessionAnswers method with a return code, where 0 means success, and reads the effects back
 * from the fake main window, which owns the session the handlers change. The notice texts, the
 * heartbeat counter and the start of the VIP edition are checked on their own. The last test sends
 * rows through the dispatcher, which picks the handler by number.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FixedConstants.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/FakeVipLauncher.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

using testing::FakeMainWindowServices;
using testing::FakeVipLauncher;

// One answer row; every value is a text unless it is an integer.
struct Field {
  std::string name;
  TBizValue value;
};

// Packs one row and opens the packed bytes again, so the handlers read their fields from a real
// packet. The packer stays a member and, declared first, is destroyed after the reader, so the
// bytes outlive a reader that only points at them.
class Answer {
 public:
  explicit Answer(std::initializer_list<Field> fields) : packer_(NewBizPacker(TBizFormat::Biz2)) {
    packer_->BeginPack();
    // The columns are all declared before the first value is set, and the value's kind picks the
    // column type. An empty list gives a packet without columns, as the heartbeat tests use.
    for (const auto& f : fields) {
      if (f.value.GetKind() == TBizValue::Kind::Int)
        packer_->AddIntField(f.name);
      else
        packer_->AddStrField(f.name, 255);
    }
    for (const auto& f : fields) packer_->FieldByName(f.name)->SetValue(f.value);
    packer_->EndPack();
    reader_ = NewBizUnpacker(TBizFormat::Biz2);
    reader_->OpenPacket(packer_->GetPack());
  }
  TBizUnpacker& operator*() { return *reader_; }

 private:
  std::unique_ptr<TBizPacker> packer_;
  std::unique_ptr<TBizUnpacker> reader_;
};

class SessionAnswers : public ::testing::Test {
 protected:
  static constexpr platform::WindowHandle kDialog = 0x5101;
  SessionAnswers() {
    main.session.Window = kDialog;
    SetSessionFundAccount(main.session, "10001");
  }

  // The WM_LOGIN_RESULT values posted to the log-in dialog.
  std::vector<int> LoginResults() const {
    std::vector<int> out;
    // A post counts only with the right window, message and tag; with another tag it is skipped
    // and the test sees too few results.
    for (const auto& p : main.postedTo)
      if (p.window == kDialog && p.msg == WM_LOGIN_RESULT && p.wParam == kFixedTagValue)
        out.push_back(static_cast<int>(p.lParam));
    return out;
  }
  std::string Token() { return DecryptText(SessionToken(main.session)); }

  FakeMainWindowServices main;
  // These refer into main and must be declared after it, because members are initialised in order
  // of declaration.
  std::string& lastError = main.FormState().FLastError;
  std::vector<std::string>& messages = main.pendingMessages;
  TSessionAnswers answers{main};
};

// The online count is named from 2 up and the kicked count from 1 up. Index -1 adds the warning
// about the limit, but not by itself: 1 online, 0 kicked and index -1 give no line. The line
// starts with 0 only in the row with 2 online, nobody kicked and index 7.
TEST(SessionNotices, RegistrationAndRenewalLines) {
  struct Case {
    int online, kicked, index;
    std::optional<std::string> line;
  };
  const Case registration[] = {
      {3, 1, 5, "2同时在线数为：3 踢出上次在线数为：1 "},
      {1, 0, -1, std::nullopt},
      {2, 0, -1, "2同时在线数为：2 同时在线人数超过上限，本次登录将收不到交易反馈信息！"},
      {2, 0, 7, "0同时在线数为：2 "},
      {1, 2, 7, "2踢出上次在线数为：2 "},
      {0, 0, 7, std::nullopt},
  };
  for (const auto& c : registration)
    EXPECT_EQ(RegistrationNotice(c.online, c.kicked, c.index), c.line) << c.online << "/" << c.kicked;

  // A renewal names one less than the count it is given: 4 becomes 3, and 3 becomes 2. Counts of 2
  // and 1 give no line, even with index -1.
  const Case renewal[] = {
      {0, 4, 1, "2踢出上次在线数为：3 "},
      {0, 3, -1, "2踢出上次在线数为：2 同时在线人数超过上限，本次登录将收不到交易反馈信息！"},
      {0, 2, 1, std::nullopt},  // nothing to say: no empty line
      {0, 1, -1, std::nullopt},
  };
  for (const auto& c : renewal) EXPECT_EQ(RenewalNotice(c.kicked, c.index), c.line) << c.kicked;
}

TEST(HeartbeatCounter, FirstTickAsksTheStatusThenBeatsWhileAnswered) {
  THeartbeatCounter t;
  EXPECT_EQ(t.Tick(), THeartbeatCounter::TAction::QuerySubsystemStatus);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t.Tick(), THeartbeatCounter::TAction::SendHeartbeat);
    EXPECT_EQ(t.Count(), 1);
    t.Answered();
    EXPECT_EQ(t.Count(), 0);
  }
  // Two beats without answer: the third tick asks for the status.
  EXPECT_EQ(t.Tick(), THeartbeatCounter::TAction::SendHeartbeat);
  EXPECT_EQ(t.Tick(), THeartbeatCounter::TAction::SendHeartbeat);
  // The count stands at 2 here, so this tick asks instead of beating, and it clears the count
  // without a call to Answered.
  EXPECT_EQ(t.Tick(), THeartbeatCounter::TAction::QuerySubsystemStatus);
  EXPECT_EQ(t.Count(), 0);
}

TEST(HandOver, StartsTheVipEditionFromTheProgramFolderWithAccountPasswordAndDate) {
  TSessionRecord s{};
  SetSessionFundAccount(s, "20002");
  SetSessionPassword(s, EncryptText("pw123"));
  FakeVipLauncher launcher;
  ASSERT_TRUE(StartVipEdition(launcher, s, "/opt/fx", {2026, 3, 7}));
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, std::filesystem::path("/opt/fx/fxdeskvip"));
  EXPECT_EQ(launcher.starts[0].workDir, std::filesystem::path("/opt/fx"));
  EXPECT_EQ(launcher.starts[0].input, "20002|pw123|2026-03-07");
  // The password never reaches the command line.
  EXPECT_EQ(launcher.starts[0].arguments, std::vector<std::string>{std::string(kHandOverStdinArgument)});

  // A password that does not unscramble starts nothing.
  SetSessionPassword(s, "12");
  EXPECT_FALSE(StartVipEdition(launcher, s, "/opt/fx", {2026, 3, 7}));
  EXPECT_EQ(launcher.starts.size(), 1u);
}

TEST(HandOver, ProcessLauncherStartsAProgramAndReportsAMissingOne) {
  const auto dir = std::filesystem::temp_directory_path() / ("fxvip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TProcessVipLauncher launcher;
  // This program ends without reading its input, so the launch must succeed even when nobody takes
  // the text.
  EXPECT_TRUE(launcher.Launch("/bin/true", dir, {"x"}, "secret"));
  EXPECT_FALSE(launcher.Launch(dir / "missing-program", dir, {"x"}, "secret"));
  std::filesystem::remove_all(dir);
}

TEST_F(SessionAnswers, DbTokenIsStoredAsGivenAndAFailurePostsTheLoginError) {
  // The field holds a 64-byte token as it came, as the plug-ins read it.
  const std::string longest(64, 'D');
  Answer full({{"db_token", longest}});
  answers.DbTokenAnswer(*full, 0);
  EXPECT_EQ(std::string(main.session.DbToken), longest);
  // A short token after the 64-byte one shows that no tail of the longer one stays in the field.
  Answer ok({{"db_token", "DB-77"}});
  answers.DbTokenAnswer(*ok, 0);
  EXPECT_EQ(SessionDbToken(main.session), "DB-77");
  EXPECT_TRUE(LoginResults().empty());

  Answer bad({{"error_info", " 密码错误 "}});
  answers.DbTokenAnswer(*bad, -1);
  // The text is kept with its spaces, unlike the renewal error, which is trimmed for the status
  // line.
  EXPECT_EQ(lastError, " 密码错误 ");
  EXPECT_EQ(LoginResults(), std::vector<int>{-1});
  EXPECT_EQ(SessionDbToken(main.session), "DB-77");
}

TEST_F(SessionAnswers, RegistrationKeepsTokenAndIndexAddsTheNoticeAndPostsSuccess) {
  Answer ok({{"token", "TK-1"}, {"client_index", 4}, {"online_count", 3}, {"kickoff_count", 1}});
  answers.OpenTokenSessionAnswer(*ok, 0);
  EXPECT_EQ(Token(), "TK-1");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+main.session.ClientIndex, 4);
  EXPECT_EQ(messages, std::vector<std::string>{"2同时在线数为：3 踢出上次在线数为：1 "});
  EXPECT_EQ(LoginResults(), std::vector<int>{0});
}

TEST_F(SessionAnswers, RegistrationWithATokenTooLongToKeepFailsLoudly) {
  // One character past the longest token that can be kept. The answer itself carries code 0, so
  // the failure has to come from storing the token.
  Answer ok({{"token", std::string(kSessionTokenMaxSecret + 1, 't')},
             {"client_index", 4},
             {"online_count", 1},
             {"kickoff_count", 0}});
  main.session.ReturnCode = 0;
  answers.OpenTokenSessionAnswer(*ok, 0);
  EXPECT_EQ(+main.session.ReturnCode, kSessionTokenUnusable);
  EXPECT_EQ(main.StatusColour(), kStatusError);
  EXPECT_FALSE(main.LogTexts(0).empty());
  EXPECT_EQ(LoginResults(), std::vector<int>{-1});
}

TEST_F(SessionAnswers, RenewalKeepsTheNewTokenOrReportsTheFailure) {
  Answer ok({{"token", "TK-2"}, {"client_index", 9}, {"kickoff_count", 4}});
  answers.RenewTokenAnswer(*ok, 0);
  EXPECT_EQ(Token(), "TK-2");
  EXPECT_EQ(+main.session.ClientIndex, 9);
  EXPECT_EQ(messages, std::vector<std::string>{"2踢出上次在线数为：3 "});

  Answer bad({{"error_info", "  令牌无效  "}});
  answers.RenewTokenAnswer(*bad, 22004);
  EXPECT_EQ(main.StatusText(), "『更新令牌』失败：令牌无效");
  EXPECT_EQ(main.StatusColour(), kStatusError);
  EXPECT_EQ(Token(), "TK-2");
}

TEST_F(SessionAnswers, OnlyASuccessfulHeartbeatCounts) {
  Answer body({});
  answers.TokenHeartbeatAnswer(*body, 0);
  answers.TokenHeartbeatAnswer(*body, -1);
  EXPECT_EQ(main.heartbeatAnswers, 1);
}

TEST_F(SessionAnswers, SubsystemAnswers) {
  Answer no({{"system_no", " 3 "}});
  answers.UserSubsystemAnswer(*no, 0);
  EXPECT_EQ(main.userSubsystem, "3");

  Answer err({{"error_info", " x "}});
  answers.UserSubsystemAnswer(*err, -1);
  ASSERT_EQ(main.entrustHints.size(), 1u);
  EXPECT_EQ(main.entrustHints[0],
            (FakeMainWindowServices::Line{kHintError, "『查询用户所属子系统』失败：x"}));
  answers.SubsystemStatusAnswer(*err, 5);
  EXPECT_EQ(main.entrustHints.back(),
            (FakeMainWindowServices::Line{kHintError, "『查询用户所属子系统状态』失败：x"}));

  // Only the exact text "0" hands over: the status is not trimmed, as system_no is, and "00" is
  // not read as a number.
  for (const char* status : {"1", " 0", "00", ""}) {
    Answer other({{"system_status", status}});
    answers.SubsystemStatusAnswer(*other, 0);
  }
  EXPECT_EQ(main.handOvers, 0);
  Answer vip({{"system_status", "0"}});
  answers.SubsystemStatusAnswer(*vip, 0);
  EXPECT_EQ(main.handOvers, 1);
}

TEST_F(SessionAnswers, TheDispatcherRoutesTheSessionNumbersToThem) {
  TProcessRecvData dispatcher(main);
  // The handlers must be installed before the first dispatch. Each of the three leaves a different
  // trace in the fake window, so swapped routes would show.
  InstallSessionAnswers(dispatcher, answers);
  Answer beat({});
  dispatcher.DispatchAnswer(634004, 0, *beat, "");
  Answer no({{"system_no", "2"}});
  dispatcher.DispatchAnswer(255503, 0, *no, "");
  Answer db({{"db_token", "DB-9"}});
  dispatcher.DispatchAnswer(654099, 0, *db, "");
  EXPECT_EQ(main.heartbeatAnswers, 1);
  EXPECT_EQ(main.userSubsystem, "2");
  EXPECT_EQ(SessionDbToken(main.session), "DB-9");
}

}  // namespace
}  // namespace fxdesk
