#pragma once
// The quick-entry module of one-click mode 1: the user's single-key rules
// (QuickEntrustOption.xml), the default hands per contract and per variety
// (QuickCodeDAmount.csv, QuickTypeDAmount.csv) and a built-in table of tick
// sizes per variety. The main window owns one instance, reloads it with the
// account's settings and asks it for a rule, a default quantity and a tick.
//
// The file helpers below are shared with the order-entry settings dialog,
// which shows, edits and writes the same files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/records/uContractRecords.h"

namespace fxdesk {

#pragma pack(push, 1)
struct TQuickEntrustRule {
  char hotkey[10];       // the key as shown: A..Z, 0..9, "Numpad 0".."Numpad 9"; NUL-padded
  std::int16_t keycode;  // virtual-key code, a menu short-cut without modifiers
  std::int32_t action;   // 1..8 (QuickRuleActionText)
  std::int32_t priceunit;
  std::int32_t amounttype;  // 1 default hands of the contract, 2 the fixed amount
  std::int32_t amount;
  std::uint8_t confirm;  // 1: shown for confirmation before it is sent
};
#pragma pack(pop)
static_assert(sizeof(TQuickEntrustRule) == 29);

// The rule's hot-key text (the field up to its first NUL).
std::string RuleHotKeyText(const TQuickEntrustRule& rule);
void SetRuleHotKeyText(TQuickEntrustRule& rule, std::string_view text);

// The text of an action with n written in; "数据读取错误" outside 1..8.
std::string QuickRuleActionText(int action, std::string_view n);

inline constexpr char kQuickEntrustOptionFile[] = "QuickEntrustOption.xml";
inline constexpr char kQuickCodeDAmountFile[] = "QuickCodeDAmount.csv";
inline constexpr char kQuickTypeDAmountFile[] = "QuickTypeDAmount.csv";
inline constexpr char kQuickDropOptionFile[] = "QuickQropOption.xml";
inline constexpr char kQuickRuleRoot[] = "QuickEntrusrCfg";
inline constexpr char kQuickDropRoot[] = "QuickDropCfg";
inline constexpr char kOptionFileNote[] = "请不要尝试手工修改以下内容";

// One element of an option file: its attributes, in document order.
using TXmlAttributes = std::vector<std::pair<std::string, std::string>>;

// The elements below the root of an option file, in document order. A missing
// file gives none and no error; an unreadable, malformed or foreign file
// (another root name) gives none and the error text.
struct TOptionElements {
  std::vector<TXmlAttributes> elements;
  std::string error;
};
TOptionElements ReadOptionElements(const std::filesystem::path& file, std::string_view root);

// Rewrites the file with one element "enum" per entry: an existing file keeps
// its declaration and root attributes; a new one gets the declaration and a
// root with version "1.0" and the note. A file whose root has another name,
// or one that cannot be read or written, is left as it was and the error text
// returned (empty on success).
std::string WriteOptionElements(const std::filesystem::path& file, std::string_view root,
                                const std::vector<TXmlAttributes>& elements);

// The value of a named attribute; nullopt when the element has none.
std::optional<std::string> AttributeOf(const TXmlAttributes& element, std::string_view name);

// Contract code (or variety) and default hands, one line each: "code,amount".
// Missing file: no rows. The error text when the file cannot be read. A line
// without a comma is a code without hands, or, with commaLessIsValue, hands
// without a code (an empty key, which no code finds).
std::string ReadCodeAmountFile(const std::filesystem::path& file,
                               std::vector<std::pair<std::string, std::string>>& rows,
                               bool commaLessIsValue = false);
// Writes the rows; a table without entries is written as one line ",". A cell
// holding a comma or a line break is refused (nothing written).
std::string WriteCodeAmountFile(const std::filesystem::path& file,
                                const std::vector<std::pair<std::string, std::string>>& rows);

using TContractList = std::multimap<std::string, std::unique_ptr<TContractInfo>>;

class TRCQuickMoudleOne {
 public:
  TRCQuickMoudleOne();

  // Replaces the rules with those of the file, last element first; reading
  // stops at the first element with a missing or non-integer attribute.
  // Returns the error text of a file that exists but cannot be used.
  std::string LoadQuickRules(const std::filesystem::path& path);
  // folder ends with the path separator (or is a directory path).
  void LoadDefaultAmounts(const std::filesystem::path& folder);
  int GetDefaultAmount(std::string_view code) const;
  // The back end's price step of the contract when it has one above 0, else
  // the built-in tick of the code's variety, else 0.
  double GetTickSize(std::string_view code, const TContractList& contracts) const;
  // The same over any contract-step lookup (0: the contract has none).
  // builtinFirst: the built-in tick of the code's variety wins over the
  // contract's step (the VIP edition); a variety missing from the table
  // uses the contract's step.
  double GetTickSize(std::string_view code, const std::function<double(std::string_view)>& contractStep,
                     bool builtinFirst) const;

  // The first rule whose key code equals keycode (the last such rule of the
  // file); nullptr when none.
  const TQuickEntrustRule* RuleByKeyCode(int keycode) const;

  std::vector<TQuickEntrustRule> FQuickRules;

 private:
  // Keys compared without regard to ASCII case; the first of duplicates wins.
  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, std::string, NoCaseLess> FDefaultAmounts;
  std::map<std::string, std::string, NoCaseLess> FTickSizes;
};

}  // namespace fxdesk
