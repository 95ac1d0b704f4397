// TBusinessToolKit: the day's pre-orders in PreEntrust.xml.
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/toolkit/GbkXml.h"

namespace fxdesk {

namespace {

constexpr const char* kRootName = "PreEntrust";
constexpr const char* kItemName = "enum";

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return platform::trimBlanks(platform::readFixed(field));
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Loads an existing store. False (with the reason) when the file is damaged;
// a well-formed file with another root loads but is not ours to change.
bool loadStore(const std::filesystem::path& file, pugi::xml_document& doc, std::string* error) {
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
    if (child.type() == pugi::node_element) ++n;
  }
  return n;
}

void appendItem(pugi::xml_node root, std::size_t id, const TEntrustRecord& r, std::string_view time) {
  pugi::xml_node item = root.append_child(kItemName);
  item.append_attribute("id") = std::to_string(id).c_str();
  item.append_attribute("code") = fieldText(r.contract_code).c_str();
  item.append_attribute("bs") = fieldText(r.entrust_bs).c_str();
  item.append_attribute("kp") = fieldText(r.futures_direction).c_str();
  item.append_attribute("price") = fieldText(r.futu_entrust_price).c_str();
  item.append_attribute("amount") = fieldText(r.entrust_amount).c_str();
  item.append_attribute("hedge") = fieldText(r.hedge_type).c_str();
  item.append_attribute("time") = std::string(time).c_str();
  item.append_attribute("uplimitprice") = fieldText(r.uplimited_price).c_str();
  item.append_attribute("downlimitprice") = fieldText(r.downlimited_price).c_str();
  item.append_attribute("status") = kPreEntrustWaiting;
}

// The last item whose id equals the text (the latest wins when ids repeat).
pugi::xml_node findLastItem(pugi::xml_node root, std::string_view id) {
  for (pugi::xml_node item = root.last_child(); item; item = item.previous_sibling()) {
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
  if (!std::filesystem::exists(file, ec)) return {};
  if (!loadStore(file, doc, error) || !isStore(doc)) return {};
  return findLastItem(doc.document_element(), id);
}

bool sameLocalDay(std::time_t a, std::time_t b) {
  std::tm ta{};
  std::tm tb{};
  localtime_r(&a, &ta);
  localtime_r(&b, &tb);
  return ta.tm_year == tb.tm_year && ta.tm_yday == tb.tm_yday;
}

std::time_t lastWriteTime(const std::filesystem::path& file) {
  // Raises std::filesystem::filesystem_error when the date cannot be read.
  const auto fileTime = std::filesystem::last_write_time(file);
  const auto sysTime = std::chrono::file_clock::to_sys(fileTime);
  return std::chrono::system_clock::to_time_t(sysTime);
}

}  // namespace

std::string TBusinessToolKit::AddPreEntrust(const std::filesystem::path& file, const TEntrustRecord& record,
                                            std::string_view time, std::string* error) {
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
    id = countItems(root) + 1;
    pugi::xml_attribute count = root.attribute("count");
    if (!count) count = root.append_attribute("count");
    count = std::to_string(id).c_str();
    appendItem(root, id, record, time);
  } else {
    SetXmlDeclaration(doc, "gbk");
    pugi::xml_node root = doc.append_child(kRootName);
    root.append_attribute("version") = "1.0";
    root.append_attribute("count") = "1";
    appendItem(root, id, record, time);
  }
  if (!saveStore(file, doc, error)) return {};
  return std::to_string(id);
}

bool TBusinessToolKit::ReadPreEntrust(const std::filesystem::path& file, std::string_view id,
                                      TEntrustRecord& record, std::string* error) {
  pugi::xml_document doc;
  pugi::xml_node item = openItem(file, doc, id, error);
  if (!item) return false;

  ClearEntrust(record);
  auto put = [&item](auto& field, const char* attribute) {
    platform::writeFixed(field, platform::trimView(item.attribute(attribute).value()));
  };
  put(record.contract_code, "code");
  put(record.entrust_bs, "bs");
  put(record.futures_direction, "kp");
  put(record.futu_entrust_price, "price");
  put(record.entrust_amount, "amount");
  put(record.hedge_type, "hedge");
  put(record.uplimited_price, "uplimitprice");
  put(record.downlimited_price, "downlimitprice");
  record.entrust_source = kEntrustSourcePreEntrust;
  return true;
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::string* error) {
  return ListPreEntrusts(file, list, filter, std::time(nullptr), error);
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::time_t now, std::string* error) {
  std::error_code ec;
  // Pre-orders live for one day: a file from an earlier day goes.
  if (std::filesystem::exists(file, ec) && !sameLocalDay(lastWriteTime(file), now)) {
    std::filesystem::remove(file, ec);
  }
  if (!std::filesystem::exists(file, ec)) return false;

  list.clear();
  pugi::xml_document doc;
  if (!loadStore(file, doc, error)) return false;
  if (!isStore(doc)) return true;
  for (pugi::xml_node item = doc.document_element().last_child(); item; item = item.previous_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const std::string status = item.attribute("status").value();
    if (!filter.empty() && filter.find("," + status + ",") == std::string_view::npos) continue;
    std::string row;
    for (const char* name : {"id", "code", "bs", "kp", "price", "amount", "hedge", "time"}) {
      row += item.attribute(name).value();
      row += ';';
    }
    row += status;
    row += ';';
    list.push_back(std::move(row));
  }
  return true;
}

bool TBusinessToolKit::UpdatePreEntrust(const std::filesystem::path& file, std::string_view id,
                                        std::int32_t status, std::string* error) {
  pugi::xml_document doc;
  pugi::xml_node item = openItem(file, doc, id, error);
  if (!item) return false;
  pugi::xml_attribute attribute = item.attribute("status");
  if (!attribute) attribute = item.append_attribute("status");
  attribute = status;
  return saveStore(file, doc, error);
}

}  // namespace fxdesk
