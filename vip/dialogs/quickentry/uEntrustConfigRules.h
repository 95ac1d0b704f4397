#pragma once
// Rules of the VIP order-entry settings dialog that need no window: the
// withdraw-all key check of OK and the stored default trading code for
// one-click orders on the financial-futures exchange (scrambled in
// ZiZizuv.ini). AutoLockTime is checked and the mode-one rules are written
// to QuickEntrustOption.xml as in fxdesk (dialogs/quickentry/).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vip {

// The withdraw-all key (trimmed): empty passes; a key without "+" or one the
// main menu uses is refused with its text (caption "操作提示").
std::string CheckWithdrawAllKey(std::string_view key,
                                const std::function<bool(std::string_view)>& isMenuShortCutText);

// The default-code combo: the index of the code named by the stored
// (scrambled) DefaultFutuAccount, else 0; -1 for an empty list. codes: the
// names of the name=value trading-code list.
int DefaultCodeIndex(const std::vector<std::string>& codes, std::string_view stored);
// DefaultFutuAccount as OK writes it: the selected code scrambled; empty for
// none.
std::string StoredDefaultCode(std::string_view code);

}  // namespace vip
