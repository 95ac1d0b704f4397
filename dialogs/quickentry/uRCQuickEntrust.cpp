/*
 * Loads and saves quick-entry settings and answers look-ups on them. Option files are XML read
 * into plain attribute lists, which LoadQuickRules turns into rule records; default hands come
 * from two comma-separated files. The look-ups for rules and hands work on what the last load
 * left, so the loads must run first, whereas the built-in ticks are ready after construction. The
 * file functions that report errors do so as message text, and a missing file is not an error.
 */
#include "dialogs/quickentry/uRCQuickEntrust.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacketCommon.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/toolkit/GbkXml.h"

namespace fxdesk {

namespace {

// Each entry is a product and its tick, split at the semicolon by the constructor: "IF;0.2" stores
// 0.2 under IF.
constexpr const char* kTickTable[] = {"WT;1",    "WS;1",  "CF;5", "SR;1", "TA;2", "RO;2", "ER;1", "a;1",
                                      "b;1",     "c;1",   "m;1",  "y;2",  "p;2",  "l;5",  "v;5",  "al;5",
                                      "au;0.01", "cu;10", "zn;5", "rb;1", "wr;1", "fu;1", "ru;5", "IF;0.2"};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = platform::asciiUpper(c);
  return out;
}

// An absent attribute and one that is no integer both give nullopt, so callers treat them alike.
std::optional<int> intAttribute(const TXmlAttributes& element, std::string_view name) {
  auto text = AttributeOf(element, name);
  if (!text) return std::nullopt;
  auto value = platform::parseInt32(platform::trimView(*text));
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

std::string RuleHotKeyText(const TQuickEntrustRule& rule) {
  // The text may fill the whole array with no terminating zero, so the length is bounded by the
  // field.
  return std::string(rule.hotkey, strnlen(rule.hotkey, sizeof rule.hotkey));
}

void SetRuleHotKeyText(TQuickEntrustRule& rule, std::string_view text) {
  std::memset(rule.hotkey, 0, sizeof rule.hotkey);
  // Longer text is cut to the field's size in bytes. The memset before it clears the rest of an
  // earlier, longer text.
  std::memcpy(rule.hotkey, text.data(), std::min(text.size(), sizeof rule.hotkey));
}

std::string QuickRuleActionText(int action, std::string_view n) {
  const std::string nn(n);
  switch (action) {
    case 1:
      return "以低于买价 " + nn + " 个变动价位生成买单";
    case 2:
      return "以高于卖价 " + nn + " 个变动价位生成买单";
    case 3:
      return "以低于买价 " + nn + " 个变动价位生成卖单";
    case 4:
      return "以高于卖价 " + nn + " 个变动价位生成卖单";
    case 5:
      return "以高于买价 " + nn + " 个变动价位生成买单";
    case 6:
      return "以低于卖价 " + nn + " 个变动价位生成卖单";
    case 7:
      return "以用户输入价格生成买单";
    case 8:
      return "以用户输入价格生成卖单";
    default:
      return "数据读取错误";
  }
}

std::optional<std::string> AttributeOf(const TXmlAttributes& element, std::string_view name) {
  for (const auto& [key, value] : element)
    if (key == name) return value;
  return std::nullopt;
}

TOptionElements ReadOptionElements(const std::filesystem::path& file, std::string_view root) {
  TOptionElements out;
  pugi::xml_document doc;
  const XmlFileResult loaded = LoadGbkXml(file, doc);
  // A missing file gives no elements and no error. This has to be tested before the general
  // failure below, which would report it.
  if (loaded.status == XmlFileStatus::Missing) return out;
  if (!loaded) {
    out.error = loaded.message;
    return out;
  }
  const pugi::xml_node top = doc.document_element();
  if (root != top.name()) {
    out.error = file.filename().string() + ": 根元素不是 " + std::string(root);
    return out;
  }
  for (pugi::xml_node child = top.first_child(); child; child = child.next_sibling()) {
    // Comments and text between elements are skipped; element names are not checked.
    if (child.type() != pugi::node_element) continue;
    TXmlAttributes attrs;
    for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
      attrs.emplace_back(a.name(), a.value());
    out.elements.push_back(std::move(attrs));
  }
  return out;
}

std::string WriteOptionElements(const std::filesystem::path& file, std::string_view root,
                                const std::vector<TXmlAttributes>& elements) {
  pugi::xml_document doc;
  // The existing file is loaded first so that the root and its attributes survive and only its
  // children are replaced. A file that exists but cannot be read, or has another root, is left
  // untouched.
  const XmlFileResult loaded = LoadGbkXml(file, doc);
  pugi::xml_node top;
  if (loaded) {
    top = doc.document_element();
    if (root != top.name())
      return file.filename().string() + ": 根元素不是 " + std::string(root) + "，未保存";
    while (top.first_child()) top.remove_child(top.first_child());
  } else if (loaded.status == XmlFileStatus::Missing) {
    doc.reset();
    SetXmlDeclaration(doc, "gbk");
    top = doc.append_child(std::string(root).c_str());
    top.append_attribute("version") = "1.0";
    top.append_attribute("note") = kOptionFileNote;
  } else {
    return loaded.message + "，未保存";
  }
  for (const TXmlAttributes& element : elements) {
    pugi::xml_node item = top.append_child("enum");
    for (const auto& [key, value] : element) item.append_attribute(key.c_str()) = value.c_str();
  }
  const XmlFileResult saved = SaveGbkXml(file, doc);
  return saved ? std::string() : saved.message;
}

std::string ReadCodeAmountFile(const std::filesystem::path& file,
                               std::vector<std::pair<std::string, std::string>>& rows,
                               bool commaLessIsValue) {
  rows.clear();
  std::vector<std::string> lines;
  switch (platform::readGbkLines(file, lines)) {
    case platform::FileReadStatus::Missing:
      return {};
    case platform::FileReadStatus::Failed:
      return file.filename().string() + ": 读取失败";
    case platform::FileReadStatus::Ok:
      break;
  }
  for (const std::string& line : lines) {
    // Only the first comma splits: "IF,5,x" gives "IF" and "5,x". A line "IF" without one becomes
    // the value of an empty key or a key with an empty value, depending on commaLessIsValue.
    const auto comma = line.find(',');
    if (comma == std::string::npos && commaLessIsValue)
      rows.emplace_back(std::string(), line);
    else if (comma == std::string::npos)
      rows.emplace_back(line, std::string());
    else
      rows.emplace_back(line.substr(0, comma), line.substr(comma + 1));
  }
  return {};
}

std::string WriteCodeAmountFile(const std::filesystem::path& file,
                                const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::string> lines;
  for (const auto& [code, amount] : rows) {
    // A comma inside either part would move the split on the next read. One such row abandons the
    // save before anything is written.
    if (code.find(',') != std::string::npos || amount.find(',') != std::string::npos)
      return file.filename().string() + ": 内容含有逗号，未保存";
    lines.push_back(code + "," + amount);
  }
  // An empty list is written as a lone comma, which ReadCodeAmountFile gives back as one row with
  // both parts empty.
  if (lines.empty()) lines.emplace_back(",");
  return platform::writeGbkLines(file, lines) ? std::string() : file.filename().string() + ": 写入失败";
}

// Case is folded for ASCII letters only, so "if" and "IF" are the same key.
bool TRCQuickMoudleOne::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return platform::asciiUpper(x) < platform::asciiUpper(y);
  });
}

TRCQuickMoudleOne::TRCQuickMoudleOne() {
  for (std::string_view item : kTickTable) {
    const auto semi = item.find(';');
    FTickSizes.emplace(std::string(item.substr(0, semi)), std::string(item.substr(semi + 1)));
  }
}

std::string TRCQuickMoudleOne::LoadQuickRules(const std::filesystem::path& path) {
  FQuickRules.clear();
  TOptionElements read = ReadOptionElements(path, kQuickRuleRoot);
  // Walking backwards puts the file's last rule first. RuleByKeyCode returns the first match, so
  // of two rules with the same key code the later one in the file wins.
  for (auto it = read.elements.rbegin(); it != read.elements.rend(); ++it) {
    const auto hotkeys = AttributeOf(*it, "hotkeys");
    const auto keyword = intAttribute(*it, "keyword");
    const auto action = intAttribute(*it, "action");
    const auto priceunit = intAttribute(*it, "priceunit");
    const auto amounttype = intAttribute(*it, "amounttype");
    const auto amount = intAttribute(*it, "amount");
    const auto confirm = AttributeOf(*it, "needconfirm");
    // An incomplete element ends the loop: rules standing after it in the file are already stored,
    // those before it are not read.
    if (!hotkeys || !keyword || !action || !priceunit || !amounttype || !amount || !confirm) break;
    TQuickEntrustRule rule{};
    SetRuleHotKeyText(rule, *hotkeys);
    rule.keycode = static_cast<std::int16_t>(*keyword);
    rule.action = *action;
    rule.priceunit = *priceunit;
    rule.amounttype = *amounttype;
    rule.amount = *amount;
    // Only the exact text "1" turns confirmation on.
    rule.confirm = *confirm == "1" ? 1 : 0;
    FQuickRules.push_back(rule);
  }
  return read.error;
}

void TRCQuickMoudleOne::LoadDefaultAmounts(const std::filesystem::path& folder) {
  FDefaultAmounts.clear();
  // The order sets the priority: emplace does not overwrite, so for a key found in both files the
  // first file's value stays.
  for (const char* name : {kQuickCodeDAmountFile, kQuickTypeDAmountFile}) {
    std::vector<std::pair<std::string, std::string>> rows;
    // A damaged line without a comma sets no code's hands: the code falls
    // through to its variety's.
    ReadCodeAmountFile(folder / name, rows, true);
    for (auto& [key, value] : rows) FDefaultAmounts.emplace(std::move(key), std::move(value));
  }
}

int TRCQuickMoudleOne::GetDefaultAmount(std::string_view code) const {
  auto found = FDefaultAmounts.find(std::string(code));
  // The full code is tried first, then its product. An entry whose text is no integer gives 1,
  // without a further look-up.
  if (found == FDefaultAmounts.end()) found = FDefaultAmounts.find(TBusinessToolKit::ProductPrefix(code));
  if (found == FDefaultAmounts.end()) return 1;
  return platform::parseInt32(found->second).value_or(1);
}

double TRCQuickMoudleOne::GetTickSize(std::string_view code, const TContractList& contracts) const {
  auto step = [&contracts](std::string_view c) {
    // The list is searched by upper-case code. An unknown contract or a null entry gives 0, which
    // sends the look-up on to the built-in table.
    auto it = contracts.find(upper(c));
    return it != contracts.end() && it->second ? it->second->futu_price_step : 0.0;
  };
  return GetTickSize(code, step, false);
}

// A result of 0 means that no tick is known, so callers must test for it before dividing.
double TRCQuickMoudleOne::GetTickSize(std::string_view code,
                                      const std::function<double(std::string_view)>& contractStep,
                                      bool builtinFirst) const {
  const auto builtin = FTickSizes.find(TBusinessToolKit::ProductPrefix(code));
  // This dereferences builtin and may only be called once builtin is known not to be the end
  // iterator.
  auto builtinTick = [&] {
    double tick = 0;
    return bizpacket::ParseDouble(builtin->second, tick) ? tick : 0.0;
  };
  if (builtinFirst && builtin != FTickSizes.end()) return builtinTick();
  // An empty contractStep is allowed, and a step of 0 or less counts as unknown. For product IF
  // the table's 0.2 is then used.
  if (const double step = contractStep ? contractStep(code) : 0.0; step > 0) return step;
  if (builtin != FTickSizes.end()) return builtinTick();
  return 0.0;
}

// The pointer refers into FQuickRules and is no longer valid once LoadQuickRules runs again; it is
// null when no rule has the code.
const TQuickEntrustRule* TRCQuickMoudleOne::RuleByKeyCode(int keycode) const {
  for (const TQuickEntrustRule& rule : FQuickRules)
    if (rule.keycode == keycode) return &rule;
  return nullptr;
}

}  // namespace fxdesk
