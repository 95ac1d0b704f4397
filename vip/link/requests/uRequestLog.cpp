/*
 * Turns an encoded request body into one log line. One name test serves twice: it tells the
 * decoder which fields are secret, then selects the mask when the fields are printed.
 */
#include "vip/link/requests/uRequestLog.h"

#include "tradelink/requests/uRequestCheck.h"

namespace vip {

bool IsSecretField(std::string_view name) {
  return name == "password" || name == "new_password" || name == "fund_password" || name == "bank_password" ||
         name == "combine_password";
}

std::string MaskedRequestText(std::int32_t functionNo, std::string_view body) {
  std::string text = "[";
  text += std::to_string(functionNo);
  text += "]";
  // The passwords are masked, so their values are never copied out.
  const fxdesk::TDecodedRequest decoded = fxdesk::DecodeRequestBody(body, IsSecretField);
  if (!decoded.Error.empty()) {
    text += " ";
    text += decoded.Error;
    return text;
  }
  for (std::size_t r = 0; r < decoded.Rows.size(); ++r) {
    // Two rows for function 7 read "[7] a=1,b=2; a=3,b=4"; with no rows, only "[7]" is left.
    text += r == 0 ? " " : "; ";
    bool first = true;
    for (const auto& [name, value] : decoded.Row(r)) {
      if (!first) text += ",";
      first = false;
      text += name;
      text += "=";
      text += IsSecretField(name) ? std::string(kMaskedSecret) : value;
    }
  }
  return text;
}

}  // namespace vip
