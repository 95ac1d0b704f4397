// Feeds arbitrary bytes as the self-selected lists of an account folder
// (SelectPriceCode.ini, SelectArbiPriceCode.ini): the main window's
// self-select and combination pages are filled from them, and the self-select
// dialog of each mode shows them, moves every line across and back and saves
// what it holds, which must read back line for line.

#include <QListWidget>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "fuzz/NoQuoteLink.h"
#include "fuzz/QtFuzzApp.h"
#include "fuzz/ScratchFolder.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FileIo.h"
#include "tests/support/PricePanels.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace {

// The price pages as the main window holds them, on the scratch folder.
struct Pages {
  explicit Pages(std::filesystem::path userDir) : dir(std::move(userDir)) {
    platform::setDispatcher(&dispatcher);
    fxtest::AddContract(window.lists, "F1", "SR605", "白糖", 1);
    fxtest::AddContract(window.lists, "F2", "m2405", "豆粕", 1);
    fxdesk::TPricePages::TContext ctx = panels.Context(window);
    ctx.userDir = [this] { return dir; };
    ctx.link = &link;
    pages = std::make_unique<fxdesk::TPricePages>(std::move(ctx));
    panels.host.show();
    pages->LoadExchangePages();
  }

  std::filesystem::path dir;
  platform::PlainDispatcher dispatcher;
  fxdesk::testing::FakeMainWindowServices window;
  fuzzsupport::NoQuoteLink link;
  fxtest::PricePanels panels;
  std::unique_ptr<fxdesk::TPricePages> pages;
};

bool Writable(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("selfselect");
  // The pages live until the process ends, as the application's do.
  static Pages* const pages = new Pages(scratch.dir);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"SelectPriceCode.ini", "SelectArbiPriceCode.ini"})
    fuzzsupport::writeBytes(scratch.dir / name, bytes);

  pages->pages->LoadSelfSelectCodes(0);
  pages->pages->LoadSelfSelectCodes(1);

  for (int mode : {0, 1}) {
    fxdesk::TfrmSelfPriceSelect dialog;
    dialog.FMode = mode;
    dialog.FConfigDir = scratch.dir;
    dialog.QueryArbitCodes = [](int) {};
    dialog.show();
    const std::vector<std::string> shown = dialog.FSelectedLines;
    if (dialog.lstSelect->count() != static_cast<int>(shown.size())) std::abort();
    dialog.lstSelect->setCurrentRow(0);
    dialog.btnDownMoveClick();
    dialog.btnUPMoveClick();
    if (dialog.FSelectedLines.size() != shown.size()) std::abort();
    dialog.btnAllToLeftClick();
    dialog.btnAllToRightClick();
    if (!Writable(dialog.FSelectedLines)) continue;
    dialog.btnOKClick();
    std::vector<std::string> back;
    platform::readGbkLines(scratch.dir / (mode == 0 ? "SelectPriceCode.ini" : "SelectArbiPriceCode.ini"),
                           back);
    if (back != dialog.FSelectedLines) std::abort();
  }
  return 0;
}
