// Feeds arbitrary bytes to the personal-links window as CommonLink.csv: every
// row is loaded and double-clicked, and only a web address may ever reach the
// opener, whatever the file holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/info/ufrmCommonLink.h"
#include "fuzz/QtFuzzApp.h"
#include "fuzz/ScratchFolder.h"
#include "platform/ui/StringGrid.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("commonlink");
  const auto [file, fresh] = fuzzsupport::writeInput(scratch, fxdesk::kCommonLinkFile, data, size);
  (void)fresh;

  fxdesk::TfrmCommonLink form;
  form.OpenAddress = [](std::string_view address) {
    if (!fxdesk::IsWebAddress(address)) std::abort();
    return true;
  };
  form.LoadLinkFile(file);
  const int rows = form.AdvGrid_Link->rowCount();
  for (int row = 0; row <= rows; ++row)
    for (int col = -1; col <= form.AdvGrid_Link->colCount(); ++col) form.AdvGrid_LinkDblClickCell(row, col);
  return 0;
}
