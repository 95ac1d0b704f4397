// fxdeskvip: started by fxdesk only. The hand-over (the one argument
// "--handover-stdin" and one line on standard input) is checked before
// anything else; without it the program says so and ends. Then fxdesk's
// program entry (mainwindow/startup/uProgramEntry.h): the main form, its
// hidden log-in and the main thread's event loop. Client.ini, Log/ and res/
// live in the program's folder. The language library that Client.ini
// chooses is loaded before the main window exists and unloaded at the end.

#include <unistd.h>

#include <cstdio>
#include <optional>

#include "mainwindow/startup/uProgramEntry.h"
#include "platform/core/LocalTime.h"
#include "platform/ui/MessageBoxes.h"
#include "vip/toolkit/uTranslation.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/ufrmMain.h"

namespace {

// The language module for the program's run.
struct TLanguageModule {
  TLanguageModule() {
    std::string error;
    // Without a library the built-in texts stay; a library that cannot be
    // used is named where the starter of the program sees it.
    if (!vip::LoadLanguageLibrary({}, &error) && !error.empty())
      std::fprintf(stderr, "fxdeskvip: %s\n", error.c_str());
  }
  ~TLanguageModule() { vip::FreeLanguageLibrary(); }
  TLanguageModule(const TLanguageModule&) = delete;
  TLanguageModule& operator=(const TLanguageModule&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<vip::THandOver> handOver = vip::ReadHandOver(argc, argv, STDIN_FILENO, platform::localNow());
  std::optional<TLanguageModule> language;
  fxdesk::TProgramEntry<vip::TfrmMain> entry;
  entry.name = "fxdeskvip";
  entry.mayStart = [&handOver, &language] {
    if (handOver) {
      language.emplace();
      return true;
    }
    platform::ui::messageBox(nullptr, std::string(vip::kStartRefusedText),
                             std::string(vip::kStartRefusedCaption), platform::ui::MsgIcon::Error);
    return false;
  };
  entry.prepare = [&handOver](vip::TfrmMain& form) {
    form.SetHandOver(std::move(*handOver));
    handOver.reset();
  };
  return fxdesk::RunMainForm(argc, argv, entry);
}
