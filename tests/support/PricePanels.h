#pragma once
// The quote area as the main window lays it out, for the price pages: a host
// widget with the pages' panel on top and the depth frame's panel on the left,
// a context for TPricePages that sizes them through the host's layout, and
// contracts in the shared contract list the pages are filled from.

#include <QWidget>
#include <memory>
#include <string>

#include "mainwindow/prices/uPricePages.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxtest {

struct PricePanels {
  PricePanels() {
    host.resize(900, 400);
    layout = new platform::ui::AlignLayout(&host);
    pnlPrice = new QWidget(&host);
    new platform::ui::AlignLayout(pnlPrice);
    layout->addWidget(pnlPrice, platform::ui::Align::Top, 200);
    pnlLevel = new QWidget(&host);
    new platform::ui::AlignLayout(pnlLevel);
    layout->addWidget(pnlLevel, platform::ui::Align::Left, 175);
  }

  // The pages' context on these panels; the user folder and the link are the
  // caller's to add.
  fxdesk::TPricePages::TContext Context(fxdesk::IMainWindowServices& services) {
    fxdesk::TPricePages::TContext ctx;
    ctx.pnlPrice = pnlPrice;
    ctx.pnlLevelPrice = pnlLevel;
    ctx.services = &services;
    ctx.setPanelExtent = [l = layout](QWidget* w, int e) { l->setExtent(w, e); };
    ctx.panelExtent = [l = layout](QWidget* w) { return l->extentOf(w); };
    return ctx;
  }

  QWidget host;
  platform::ui::AlignLayout* layout = nullptr;
  QWidget* pnlPrice = nullptr;
  QWidget* pnlLevel = nullptr;
};

// Adds a contract to the contract list under its upper-case code.
inline fxdesk::TContractInfo& AddContract(fxdesk::TSharedLists& lists, const char* exch, const char* code,
                                          const char* name, double step) {
  auto c = std::make_unique<fxdesk::TContractInfo>();
  platform::writeFixed(c->futu_exch_type, sizeof c->futu_exch_type, exch);
  platform::writeFixed(c->contract_code, sizeof c->contract_code, code);
  platform::writeFixed(c->contract_name, sizeof c->contract_name, name);
  c->futu_price_step = step;
  std::string key(code);
  for (char& ch : key) ch = platform::asciiUpper(ch);
  return *lists.FContractList.emplace(key, std::move(c))->second;
}

}  // namespace fxtest
