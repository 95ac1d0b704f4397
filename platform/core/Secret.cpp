#include "platform/core/Secret.h"

#include <string.h>

namespace platform {

void wipeBytes(void* data, std::size_t size) noexcept {
  if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

void wipeString(std::string& s) noexcept {
  // The buffer holds capacity() characters and the terminator.
  wipeBytes(s.data(), s.capacity());
  s.clear();
}

}  // namespace platform
