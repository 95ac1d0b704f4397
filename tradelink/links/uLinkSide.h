#pragma once
// The two back-end links of a main window.

#include <cstdint>

namespace fxdesk {

enum class TLinkSide : std::uint8_t { Trade, Push };

}  // namespace fxdesk
