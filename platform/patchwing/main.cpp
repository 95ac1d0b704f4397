// patchwing: the online updater, started by the client from its program
// folder as "patchwing <program file name>". This build installs no updates:
// it shows what it was started for and the configured update source, and
// ends when its window is closed.

#include <QApplication>

#include "platform/core/Paths.h"
#include "platform/patchwing/UpdaterWindow.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/Translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(platform::patchwing::kUpdaterProgramName));
  platform::ui::applyDefaultUiFont();
  platform::ui::installChineseToolkitTexts();
  const std::string program = argc > 1 ? argv[1] : "";
  platform::patchwing::UpdaterWindow window(platform::programFolder(), program);
  window.show();
  return app.exec();
}
