// The tour of the outside helpers' stand-ins: the quick-list picker opened
// from the menu (the library in the program folder) and the online updater's
// window.

#include <QLineEdit>
#include <filesystem>

#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/settings/uMainShell.h"
#include "platform/core/IniFile.h"
#include "platform/patchwing/UpdaterWindow.h"
#include "support/ModalWatch.h"

namespace fxdesk {

TEST_F(GuiTour, Helpers) {
  LogInToMainWindow();
  std::filesystem::copy_file(PICKERLIB_PATH, dir_ / "libpickerlib.so");
  platform::IniFile(form_->Steps().UserDir() / "ZiZizuv.ini")
      .writeStrings({{"QuickCode", "0", "cu2701"}, {"QuickCode", "2", "IF2612"}, {"QuickMode", "0", "cu"}});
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
    form_->Shell().MainMenu().Click(p.item);
    EXPECT_TRUE(driver.Ran()) << p.item;
  }

  platform::IniFile(dir_ / "Client.ini").writeString("在线升级", "DownloadType", "1");
  platform::IniFile(dir_ / "Client.ini").writeString("在线升级", "URL", "http://127.0.0.1/fxdesk/update");
  testing::writeBytes(dir_ / "fxdesk", "");
  platform::patchwing::UpdaterWindow updater(dir_, "fxdesk");
  updater.show();
  Save(updater, "35-03-online-update.png");
}

}  // namespace fxdesk
