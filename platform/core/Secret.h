#pragma once
// Plain secrets (a password unscrambled to pack a request or read from the
// log-in dialog) are overwritten as soon as they have served, so that no
// plain copy stays in memory after its use; the compiler may not drop these
// writes as dead stores.

#include <cstddef>
#include <string>

namespace platform {

void wipeBytes(void* data, std::size_t size) noexcept;
// The whole buffer (to its capacity), then empty.
void wipeString(std::string& s) noexcept;

}  // namespace platform
