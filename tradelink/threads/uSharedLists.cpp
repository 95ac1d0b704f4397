#include "tradelink/threads/uSharedLists.h"

#include <cstdio>

#include "platform/core/TextCodec.h"

namespace fxdesk {

namespace {
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

const TContractInfo* lookup(const TSharedLists& lists, std::string_view code) {
  auto it = lists.FContractList.find(upper(code));
  return it == lists.FContractList.end() ? nullptr : it->second.get();
}
}  // namespace

void FindContract(const TSharedLists& lists, std::string_view code, std::string& exchange,
                  std::string& storedCode) {
  storedCode = std::string(code);
  exchange.clear();
  if (code.size() <= 4) return;
  if (const TContractInfo* c = lookup(lists, code)) {
    exchange = platform::readFixed(c->futu_exch_type);
    storedCode = platform::readFixed(c->contract_code);
  }
}

int GetPriceDecimals(const TSharedLists& lists, std::string_view code) {
  const TContractInfo* c = lookup(lists, code);
  if (!c) return -1;
  // Fixed notation rounded to 15 decimals, trailing zeros dropped: the
  // shortest text of the step as it was meant (0.2, not 0.2000000000000000111),
  // and never an exponent form for a small step.
  char text[64];
  std::snprintf(text, sizeof text, "%.15f", c->futu_price_step);
  std::string s(text);
  const auto dot = s.find('.');
  if (dot == std::string::npos) return 0;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (s.back() == '.') return 0;
  return static_cast<int>(s.size() - dot - 1);
}

}  // namespace fxdesk
