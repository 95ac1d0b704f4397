// fxdeskvip: started by fxdesk only. The hand-over (the one argument
// "--handover-stdin" and one line on standard input) is checked before
// anything else; without it the program says so and ends. Then fxdesk's
// program entry (mainwindow/startup/uProgramEntry.h): the main form, its
// hidden log-in and the main thread's event loop. Client.ini, Log/ and res/
// live in the program's folder.

#include <unistd.h>

#include <optional>

#include "mainwindow/startup/uProgramEntry.h"
#include "platform/core/LocalTime.h"
#include "platform/ui/MessageBoxes.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/ufrmMain.h"

int main(int argc, char** argv) {
  std::optional<vip::THandOver> handOver = vip::ReadHandOver(argc, argv, STDIN_FILENO, platform::localNow());
  fxdesk::TProgramEntry<vip::TfrmMain> entry;
  entry.name = "fxdeskvip";
  entry.mayStart = [&handOver] {
    if (handOver) return true;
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
