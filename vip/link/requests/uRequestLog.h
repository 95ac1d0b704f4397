#pragma once
// A request body as one line for the application log: the function number
// and "name=value" of every field in order, every password field masked, so
// that a logged request never shows a secret.

#include <cstdint>
#include <string>
#include <string_view>

namespace vip {

inline constexpr std::string_view kMaskedSecret = "******";

// True for the fields that carry a password or a scrambled password.
bool IsSecretField(std::string_view name);

// "[function] name=value,name=value..." (one line per row after the first,
// separated by "; "); an unreadable body gives the reader's reason.
std::string MaskedRequestText(std::int32_t functionNo, std::string_view body);

}  // namespace vip
