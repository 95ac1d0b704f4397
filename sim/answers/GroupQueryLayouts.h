#pragma once
// Bodies the group plug-in writes for a client's positions query (634102)
// and bill confirmation (634003), which differ from the standard client's:
// the positions query carries no futu_exch_type, the confirmation its fields
// in another order. fxsim takes a body that fits either.

#include <cstdint>
#include <span>

#include "tradelink/requests/uRequestCheck.h"

namespace fxsim {

std::span<const fxdesk::TRequestLayout> GroupQueryLayouts();

// True when the decoded body has exactly the fields of one of the group
// plug-in's layouts of the number, in order, with their fixed values.
bool FitsGroupQueryLayout(std::int32_t functionNo, const fxdesk::TDecodedRequest& decoded);

}  // namespace fxsim
