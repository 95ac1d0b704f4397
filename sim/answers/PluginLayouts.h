#pragma once
// Request layouts the plug-ins write where they differ from the standard
// client's: the group plug-in's token heart-beat (634004) carries no
// report_flag. fxsim accepts a body that fits either the client's layouts or
// these.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tradelink/requests/uRequestCheck.h"

namespace fxsim {

// The plug-ins' own layouts of the number; empty when they write the client's.
std::vector<const fxdesk::TRequestLayout*> PluginRequestLayoutsOf(std::int32_t functionNo);

// A check that failed against the client's layouts, held again against the
// plug-ins' layouts of its number: passed when one of them fits, otherwise
// the check as it came.
fxdesk::TRequestCheck RecheckWithPluginLayouts(std::int32_t functionNo, fxdesk::TRequestCheck check);

}  // namespace fxsim
