// The tour of the outside helpers' stand-ins: the quick-list picker opened
// from the menu (the library in the program folder) and the online updater's
// window with the update source the log-in server named.

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <utility>
#include <vector>

#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/settings/uMainShell.h"
#include "platform/patchwing/UpdaterWindow.h"
#include "support/ModalWatch.h"

namespace fxdesk {

TEST_F(GuiTour, Helpers) {
  LogInToMainWindow();
  std::filesystem::copy_file(PICKERLIB_PATH, dir_ / "libpickerlib.so");
  // Codes the trader stored earlier in each picker: typed into its boxes and
  // kept with OK.
  const struct {
    const char* item;
    std::vector<std::pair<const char*, const char*>> boxes;
  } stored[] = {{"NQuickCode", {{"edtQuick0", "cu2701"}, {"edtQuick2", "IF2612"}}},
                {"NQuickModel", {{"edtQuick0", "cu"}}}};
  for (const auto& p : stored) {
    fxtest::WhenModalOpens driver([&](QWidget& dialog) {
      auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOK"));
      if (ok == nullptr) {
        ADD_FAILURE() << p.item;
        dialog.close();
        return;
      }
      for (const auto& [name, code] : p.boxes) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromUtf8(name));
        ASSERT_NE(edit, nullptr) << name;
        QTest::keyClicks(edit, code);
      }
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    ChooseMenuItem(p.item);
    EXPECT_TRUE(driver.Ran()) << p.item;
  }
  const struct {
    const char* item;
    const char* typed;
    const char* picture;
  } pickers[] = {{"NQuickCode", "rb2705", "35-01-quick-codes.png"},
                 {"NQuickModel", "ag", "35-02-quick-varieties.png"}};
  for (const auto& p : pickers) {
    fxtest::WhenModalOpens driver([&](QWidget& dialog) {
      auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edtQuick1"));
      if (edit == nullptr) {  // a refusal box instead of the picker
        ADD_FAILURE() << p.item;
        dialog.close();
        return;
      }
      QTest::keyClicks(edit, p.typed);
      Save(dialog, p.picture);
      QTest::keyClick(edit, Qt::Key_Escape);
    });
    ChooseMenuItem(p.item);
    EXPECT_TRUE(driver.Ran()) << p.item;
  }

  // The broker now requires a newer client: the next log-in's refusal keeps
  // where to fetch it in Client.ini and offers the update; the trader
  // declines and the program ends. The updater program then shows that
  // source.
  form_.reset();
  loginServer_->SetMode(fxsim::LoginReplyMode::RefuseMode1);
  StartProgram();
  boxes_.expect("客户端版本低于最低限制版本[9.0.0.0],是否现在升级!", platform::ui::MsgResult::No);
  ScriptLogIn();
  form_->FormShow();
  EXPECT_FALSE(form_->LoggedIn());
  EXPECT_EQ(boxes_.count(), 1u);
  testing::writeBytes(dir_ / "fxdesk", "");
  platform::patchwing::UpdaterWindow updater(dir_, "fxdesk");
  updater.show();
  Save(updater, "35-03-online-update.png");
}

}  // namespace fxdesk
