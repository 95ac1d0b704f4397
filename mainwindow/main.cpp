// fxdesk: the main form, the log-in dialog over it (shown before the form's
// panels are built), the main thread's event loop
// (mainwindow/startup/uProgramEntry.h). Client.ini, Log/ and res/ live in the
// program's folder.

#include "mainwindow/startup/uProgramEntry.h"
#include "mainwindow/ufrmMain.h"

int main(int argc, char** argv) {
  fxdesk::TProgramEntry<fxdesk::TfrmMain> entry;
  entry.name = "fxdesk";
  // The log-in dialog shows first; the main window is built after its
  // first frame.
  entry.makeForm = [] {
    return std::make_unique<fxdesk::TfrmMain>(nullptr, std::filesystem::path(),
                                              fxdesk::TfrmMain::TWindowBuild::AfterLogInShown);
  };
  return fxdesk::RunMainForm(argc, argv, entry);
}
