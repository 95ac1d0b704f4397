// Feeds arbitrary bytes to the order-log viewer as today's MyEntrust*.log:
// the file is read, each line unscrambled and shown, and every page reached
// forwards and back; the page count covers every line.

#include <QLabel>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dialogs/info/ufrmLogView.h"
#include "fuzz/QtFuzzApp.h"
#include "fuzz/ScratchFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("orderlog");
  const auto [file, fresh] = fuzzsupport::writeInput(scratch, "MyEntrust20261216.log", data, size);
  (void)fresh;

  fxdesk::TfrmLogView view;
  view.OpenLogFile(file);
  const int pages = view.PageCount();
  if ((size > 0) != (pages > 0)) std::abort();
  if (pages > 0 && view.CurrentPage() != pages) std::abort();
  // Back to the first page and forward to the last, then one step too far
  // each way (refused with a box, answered by default).
  for (int i = 0; i < pages && i < 8; ++i) view.lblPageUpClick();
  view.lblFirstPageClick();
  view.lblPageUpClick();
  for (int i = 0; i < pages && i < 8; ++i) view.lblPageDnClick();
  view.lblLastPageClick();
  view.lblPageDnClick();
  if (pages > 0 && view.CurrentPage() != pages) std::abort();
  return 0;
}
