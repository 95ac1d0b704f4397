#pragma once
// The group plug-in's toolkit: the host's toolkit operations, unchanged, and
// its own order-status tables, which also know the codes "Y" and "Z".

#include <string>
#include <string_view>

#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/toolkit/uSDK.h"

namespace basketplug {

using TToolKit = ::TToolKit;

class TBusinessToolKit : public fxdesk::TBusinessToolKit {
 public:
  TBusinessToolKit() = delete;

  // Order-status character (the first of the text) to text; "" for an
  // unknown code or an empty text.
  static std::string OrderStatusText(std::string_view entrustStatus);
  // With the code set "2006" the table of OrderStatusText, with any other
  // the older one; "" for an unknown character.
  static std::string EntrustStatusName(char status, std::string_view codeSet);
};

}  // namespace basketplug
