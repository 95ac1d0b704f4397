#pragma once
// The engine's result texts and the text helper of the certificate library.

#include <cstdint>
#include <string>
#include <string_view>

namespace certlink {

// The text of a failing engine result, chosen by its lowest byte (empty when
// that byte has none). UTF-8.
std::string EngineErrorText(std::uint32_t result);

// Every occurrence of find, left to right, replaced without rescanning what
// was inserted.
std::string ReplaceAllText(std::string_view text, std::string_view find, std::string_view replacement);

}  // namespace certlink
