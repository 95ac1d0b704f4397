#pragma once
// Lookups in the VIP main window's contract list (TfrmMain.FContractList:
// one BailInfo.csv line per contract: exchange type, contract code, name,
// units per lot, price step with three decimals, hold unit, limited amount,
// margin ratio) and the two price-format routines every price display of
// the edition uses. A code is found in the first line that holds it between
// two commas, line and code compared in upper case.

#include <string>
#include <string_view>
#include <vector>

namespace vip {

using TContractLines = std::vector<std::string>;

// TfrmMain.FindContract: the code as the list spells it; the input unchanged
// when unknown or when it has 4 characters or fewer.
std::string FindContract(const TContractLines& list, std::string_view code);
// TfrmMain.GetContractExchType: "F1".."F4", or empty (unknown, or a code of
// 4 characters or fewer).
std::string GetContractExchType(const TContractLines& list, std::string_view code);
// TfrmMain.GetContractPriceStep: the price step; 0 when unknown or no number.
double GetContractPriceStep(const TContractLines& list, std::string_view code);
// The units a lot holds; 0 when unknown or no whole number.
int GetContractUnits(const TContractLines& list, std::string_view code);

// TfrmMain.GetPriceFormatByStep: the format of a price step in thousandths:
// 1000 and above "%.0f", 100.. "%.1f", 10.. "%.2f", 1.. "%.3f", else empty.
std::string GetPriceFormatByStep(int stepTag);
// TfrmMain.GetPriceFormat(code, -1): the format of the code's price step.
std::string GetPriceFormat(const TContractLines& list, std::string_view code);
// Decimals of a format ("%.2f" gives 2); -1 for an empty one.
int PriceFormatDecimals(std::string_view format);
// A price through a format of the form "%.Nf"; an empty (or any other)
// format writes the number as it is (shortest decimal form).
std::string FormatPrice(std::string_view format, double value);

}  // namespace vip
