/*
 * Keeps pre-orders as child elements of one XML root and holds nothing between calls: an operation
 * loads the whole document, works on it and drops it, and Add and Update then write it back.
 * Before any change the file must pass loadStore and isStore, so a file that fails either check is
 * not written back. Add numbers an item by counting the elements, while Read and Update look
 * theirs up from the end. List also expires the file, so a call that looks read-only can delete
 * it.
 */
#include "tradelink/records/uPreEntrustStore.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "tradelink/toolkit/GbkXml.h"

namespace {

using fxdesk::LoadGbkXml;
using fxdesk::SaveGbkXml;
using fxdesk::SetXmlDeclaration;
using fxdesk::XmlFileResult;

constexpr const char* kRootName = "PreEntrust";
constexpr const char* kItemName = "enum";
constexpr const char* kTradingCode = "futures_account";

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Loads an existing store. False (with the reason) when the file is damaged;
// a well-formed file with another root loads but is not ours to change.
bool loadStore(const std::filesystem::path& file, pugi::xml_document& doc, std::string* error) {
  // Pass the document on only after this succeeds; the callers return at once on false.
  XmlFileResult loaded = LoadGbkXml(file, doc);
  if (!loaded) {
    setError(error, loaded.message);
    return false;
  }
  return true;
}

bool isStore(const pugi::xml_document& doc) {
  return std::strcmp(doc.document_element().name(), kRootName) == 0;
}

bool saveStore(const std::filesystem::path& file, const pugi::xml_document& doc, std::string* error) {
  XmlFileResult saved = SaveGbkXml(file, doc);
  if (!saved) setError(error, saved.message);
  return static_cast<bool>(saved);
}

std::size_t countItems(pugi::xml_node root) {
  std::size_t n = 0;
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    // Comments and other non-element nodes do not count, otherwise they would push up the next id.
    if (child.type() == pugi::node_element) ++n;
  }
  return n;
}

void appendItem(pugi::xml_node root, std::size_t id, const TPreEntrustItem& item, std::string_view time,
                const TPreEntrustLayout& layout) {
  pugi::xml_node node = root.append_child(kItemName);
  node.append_attribute("id") = std::to_string(id).c_str();
  node.append_attribute("code") = item.code.c_str();
  node.append_attribute("bs") = item.bs.c_str();
  node.append_attribute("kp") = item.kp.c_str();
  node.append_attribute("price") = item.price.c_str();
  node.append_attribute("amount") = item.amount.c_str();
  node.append_attribute("hedge") = item.hedge.c_str();
  // A string_view need not end in NUL, so it is copied into a string before its c_str is taken.
  node.append_attribute("time") = std::string(time).c_str();
  node.append_attribute("uplimitprice") = item.uplimitprice.c_str();
  node.append_attribute("downlimitprice") = item.downlimitprice.c_str();
  if (layout.tradingCode) node.append_attribute(kTradingCode) = item.futures_account.c_str();
  node.append_attribute("status") = kPreEntrustWaiting;
}

// The last item whose id equals the text (the latest wins when ids repeat).
pugi::xml_node findLastItem(pugi::xml_node root, std::string_view id) {
  for (pugi::xml_node item = root.last_child(); item; item = item.previous_sibling()) {
    // Ids compare as text, not as numbers: "01" does not find the item with id "1".
    if (item.type() == pugi::node_element && id == item.attribute("id").value()) return item;
  }
  return {};
}

// Loads the store into doc and finds the last item with the id; a null node
// when the file is missing, damaged (error says why), not a store, or has no
// such item.
pugi::xml_node openItem(const std::filesystem::path& file, pugi::xml_document& doc, std::string_view id,
                        std::string* error) {
  std::error_code ec;
  // A missing file gives a null node without touching the error text, so a caller cannot take an
  // empty error as proof that the item exists.
  if (!std::filesystem::exists(file, ec)) return {};
  if (!loadStore(file, doc, error) || !isStore(doc)) return {};
  return findLastItem(doc.document_element(), id);
}

bool sameLocalDay(std::time_t a, std::time_t b) {
  std::tm ta{};
  std::tm tb{};
  localtime_r(&a, &ta);
  localtime_r(&b, &tb);
  // Both year and day of the year are needed: 1 March of two successive years may share tm_yday,
  // and two days of one year share tm_year. The comparison is by calendar day, so 23:59 and 00:01
  // the next morning differ although two minutes apart.
  return ta.tm_year == tb.tm_year && ta.tm_yday == tb.tm_yday;
}

std::time_t lastWriteTime(const std::filesystem::path& file) {
  // Raises std::filesystem::filesystem_error when the date cannot be read.
  const auto fileTime = std::filesystem::last_write_time(file);
  // The file clock may have another epoch than the system clock, so the time is converted before
  // it becomes a time_t.
  const auto sysTime = std::chrono::file_clock::to_sys(fileTime);
  return std::chrono::system_clock::to_time_t(sysTime);
}

}  // namespace

std::string TPreEntrustStore::Add(const std::filesystem::path& file, const TPreEntrustItem& item,
                                  std::string_view time, const TPreEntrustLayout& layout,
                                  std::string* error) {
  pugi::xml_document doc;
  std::size_t id = 1;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    if (!loadStore(file, doc, error)) return {};
    if (!isStore(doc)) {
      setError(error, file.filename().string() + ": not a pre-order file");
      return {};
    }
    pugi::xml_node root = doc.document_element();
    // With three items in the file the new one gets id 4, and the count attribute is set to the
    // same 4. The id comes from the elements themselves, not from the stored count, so a wrong or
    // absent count does no harm and is put right here.
    id = countItems(root) + 1;
    pugi::xml_attribute count = root.attribute("count");
    if (!count) count = root.append_attribute("count");
    count = std::to_string(id).c_str();
    appendItem(root, id, item, time, layout);
  } else {
    SetXmlDeclaration(doc, "gbk");
    pugi::xml_node root = doc.append_child(kRootName);
    root.append_attribute("version") = "1.0";
    root.append_attribute("count") = "1";
    appendItem(root, id, item, time, layout);
  }
  // The id is handed out only once the file is saved; on failure the new item exists in the local
  // document alone and is lost with it.
  if (!saveStore(file, doc, error)) return {};
  return std::to_string(id);
}

bool TPreEntrustStore::Read(const std::filesystem::path& file, std::string_view id, TPreEntrustItem& item,
                            const TPreEntrustLayout& layout, std::string* error) {
  pugi::xml_document doc;
  pugi::xml_node node = openItem(file, doc, id, error);
  if (!node) return false;
  auto text = [&node](const char* attribute) {
    return platform::trimBlanks(node.attribute(attribute).value());
  };
  // The values are positional, so their order must follow the field order of TPreEntrustItem. A
  // missing attribute reads as an empty text and does not make the read fail.
  item = TPreEntrustItem{text("code"),
                         text("bs"),
                         text("kp"),
                         text("price"),
                         text("amount"),
                         text("hedge"),
                         text("uplimitprice"),
                         text("downlimitprice"),
                         layout.tradingCode ? text(kTradingCode) : std::string()};
  return true;
}

bool TPreEntrustStore::List(const std::filesystem::path& file, std::vector<std::string>& list,
                            std::string_view filter, std::time_t now, const TPreEntrustLayout& layout,
                            std::string* error) {
  std::error_code ec;
  // Pre-orders live for one day: a file from an earlier day goes.
  if (std::filesystem::exists(file, ec) && !sameLocalDay(lastWriteTime(file), now)) {
    std::filesystem::remove(file, ec);
  }
  // Tested again because the file may just have been deleted; returning before the clear is what
  // leaves the caller's list untouched.
  if (!std::filesystem::exists(file, ec)) return false;

  list.clear();
  pugi::xml_document doc;
  if (!loadStore(file, doc, error)) return false;
  // A well-formed file with another root counts as a store without items: the result is true and
  // the list is empty.
  if (!isStore(doc)) return true;
  for (pugi::xml_node item = doc.document_element().last_child(); item; item = item.previous_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const std::string status = item.attribute("status").value();
    // The commas on both sides make the match whole: the filter ",1,3," keeps status 1 and 3 but
    // not 13. The filter must therefore begin and end with a comma, or its outer codes never
    // match.
    if (!filter.empty() && filter.find("," + status + ",") == std::string_view::npos) continue;
    std::string row;
    // This order is the row format that readers of the list split by position. With the trading
    // code a row has ten fields instead of nine, and the status moves from the ninth to the tenth
    // place.
    for (const char* name : {"id", "code", "bs", "kp", "price", "amount", "hedge", "time"}) {
      row += item.attribute(name).value();
      row += ';';
    }
    if (layout.tradingCode) {
      row += item.attribute(kTradingCode).value();
      row += ';';
    }
    row += status;
    row += ';';
    list.push_back(std::move(row));
  }
  return true;
}

bool TPreEntrustStore::Update(const std::filesystem::path& file, std::string_view id, std::int32_t status,
                              std::string* error) {
  pugi::xml_document doc;
  pugi::xml_node item = openItem(file, doc, id, error);
  // False with no error text means that the file or the item was not found.
  if (!item) return false;
  pugi::xml_attribute attribute = item.attribute("status");
  if (!attribute) attribute = item.append_attribute("status");
  // The number is stored as decimal text, the form List compares with its filter; its range is not
  // checked here.
  attribute = status;
  return saveStore(file, doc, error);
}
