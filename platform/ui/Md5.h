#pragma once
// MD5 digest of a text's bytes as 32 lower-case hexadecimal digits (the lock
// screen compares a typed password with a stored digest).

#include <string>
#include <string_view>

namespace platform::ui {

std::string md5Hex(std::string_view bytes);

}  // namespace platform::ui
