#pragma once
// The group window on an 830 × 366 panel, set up against a scripted host as the
// host's load does: answers of a flag-0 send are handled inside the send, except
// the function numbers in `queued`, which take the plug-in's answer queue.

#include <QWidget>
#include <filesystem>
#include <set>
#include <utility>

#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/plugins/group/FakeHost.h"

namespace grouptest {

struct WindowOnPanel {
  QWidget panel;
  basketplug::TfrmCombinEntrust window;

  WindowOnPanel(FakeHost& host, fxdesk::TSessionRecord& session, TPluginHostContext& context,
                const std::filesystem::path& dir, std::set<std::int32_t> queued = {})
      : window(basketplug::THostLink{&FakeHost::Send, &host}, &session, &context, dir, &panel) {
    panel.resize(830, 366);
    RouteAnswers(
        host, [this] { return &window; }, std::move(queued));
    window.InitPlugin();
    window.setGeometry(0, 0, 830, 366);
    panel.show();
  }
};

}  // namespace grouptest
