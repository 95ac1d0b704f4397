/*
 * Keeps the day's pre-orders in one GBK-encoded XML file and turns them into grid rows. The
 * operations load the file, work on the document and, after a change, write it back whole; no
 * document is held between calls. Reading and updating find their entry through openItem, while
 * listing makes lines of semicolon-separated items that PreEntrustCell maps back to columns.
 * Entries are marked by status and not removed, and the numbering of new ones rests on that. The
 * age of the file is looked at only when it is listed.
 */
#include "plugins/group/preorders/uPreEntrustStore.h"

#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uRCAdvGrid.h"
#include "plugins/group/uSDK.h"
#include "tradelink/toolkit/GbkXml.h"

namespace basketplug {

namespace {

constexpr const char* kRootName = "CombinePreEntrust";
constexpr const char* kItemName = "enum";

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return platform::trimBlanks(platform::readFixed(field));
}

// Callers may pass no error text at all, so messages go through here instead of being assigned
// directly.
void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool load(const std::filesystem::path& file, pugi::xml_document& doc, std::string* error) {
  fxdesk::XmlFileResult loaded = fxdesk::LoadGbkXml(file, doc);
  if (!loaded) setError(error, "预埋委托文件无法读取：" + loaded.message);
  return static_cast<bool>(loaded);
}

bool save(const std::filesystem::path& file, const pugi::xml_document& doc, std::string* error) {
  fxdesk::XmlFileResult saved = fxdesk::SaveGbkXml(file, doc);
  if (!saved) setError(error, "预埋委托文件无法保存：" + saved.message);
  return static_cast<bool>(saved);
}

// Tested after loading and before any change, so a readable XML file with another root is refused
// and not overwritten. An empty document has an empty root name and is refused as well.
bool isStore(const pugi::xml_document& doc, std::string* error) {
  if (std::strcmp(doc.document_element().name(), kRootName) == 0) return true;
  setError(error, "预埋委托文件不是预埋委托记录");
  return false;
}

// Only elements count; comments or text between them would otherwise push up the next id.
std::size_t countItems(pugi::xml_node root) {
  std::size_t n = 0;
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) ++n;
  return n;
}

// A dash fills whichever of groupno and clientaccount does not apply. ReadPreEntrust tells the two
// kinds of entry apart by the dash in groupno, so the two methods must agree on it.
void appendItem(pugi::xml_node root, std::size_t id, const TCombineOrderHeader& r, std::string_view time) {
  const bool group = r.GroupNo != 0;
  pugi::xml_node item = root.append_child(kItemName);
  auto attr = [&](const char* name, const std::string& value) {
    item.append_attribute(name) = value.c_str();
  };
  attr("id", std::to_string(id));
  attr("groupno", group ? std::to_string(r.GroupNo) : "-");
  attr("clientaccount", group ? "-" : fieldText(r.FundAccount));
  attr("entrusttype", std::to_string(r.OrderMode));
  attr("exch", fieldText(r.ExchType));
  attr("code", fieldText(r.ContractCode));
  attr("bs", fieldText(r.EntrustBs));
  attr("kp", fieldText(r.FuturesDirection));
  attr("price", fieldText(r.Price));
  attr("amount", fieldText(r.Amount));
  attr("hedge", fieldText(r.HedgeType));
  attr("time", platform::trimBlanks(time));
  attr("status", std::to_string(kPreEntrustWaiting));
}

// The search starts at the end, so of entries with the same id the one added last is found.
pugi::xml_node findLast(pugi::xml_node root, std::string_view id) {
  for (pugi::xml_node item = root.last_child(); item; item = item.previous_sibling())
    if (item.type() == pugi::node_element && id == item.attribute("id").value()) return item;
  return {};
}

// Loads the store and finds the last entry with the id; a null node when the
// file is missing, cannot be read (error says why), is no store or has no
// such entry.
pugi::xml_node openItem(const std::filesystem::path& file, pugi::xml_document& doc, std::string_view id,
                        std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  if (!load(file, doc, error) || !isStore(doc, error)) return {};
  return findLast(doc.document_element(), id);
}

// The local calendar day of a time point.
int localDay(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  // Packs the day into one number, year * 10000 + month * 100 + day, so two days compare with a
  // single test. tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// The file clock may have another epoch than the system clock, so only the file's age is carried
// over: written 3 hours ago gives -3 hours, added to the system's now. The result counts only when
// ec is clear.
std::chrono::system_clock::time_point lastWritten(const std::filesystem::path& file, std::error_code& ec) {
  const auto written = std::filesystem::last_write_time(file, ec);
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      written - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
}

// The cell of a pre-order grid column (by tag) from a list item.
std::string PreEntrustCell(int tag, std::string_view line) {
  // Item numbers follow the list of names in ListPreEntrusts, counted from 0: the contract code
  // has tag 5 and is item 4. A change to that list has to be repeated here.
  auto item = [&](int i) { return TToolKit::GetField(line, i, ';'); };
  // Tags whose cell is a list item as it is: tag -> item.
  static constexpr std::pair<int, int> kPlain[] = {{1, 0}, {2, 1}, {4, 3}, {5, 4}, {8, 7}, {9, 8}, {11, 10}};
  for (const auto& [t, i] : kPlain)
    if (t == tag) return item(i);
  switch (tag) {
    case 3:
      // Group number and order mode decide this text together. The dash of a single client is no
      // number and counts as group 0.
      return TRCCommnGrid::BaseTypeText(platform::parseInt32(item(1)).value_or(0),
                                        platform::parseInt32(item(2)).value_or(-1));
    case 6:
      return TBusinessToolKit::BuySellText(item(5));
    case 7:
      return TBusinessToolKit::OpenCloseText(item(6));
    case 10:
      return TBusinessToolKit::HedgeText(item(9));
    case 12:
      return item(11) == "1" ? "已发送" : "未发送";
    default:
      return {};
  }
}

}  // namespace

std::string TPreEntrustStore::AddPreEntrust(const std::filesystem::path& file,
                                            const TCombineOrderHeader& record, std::string_view time,
                                            std::string* error) {
  pugi::xml_document doc;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    if (!load(file, doc, error) || !isStore(doc, error)) return {};
  } else {
    fxdesk::SetXmlDeclaration(doc, "gbk");
    pugi::xml_node root = doc.append_child(kRootName);
    root.append_attribute("version") = "1.0";
    root.append_attribute("count") = "0";
  }
  pugi::xml_node root = doc.document_element();
  // Done entries are counted too: with 4 entries, 2 of them done, the new id is 5. Removing
  // elements from the file would make ids repeat.
  const std::size_t id = countItems(root) + 1;
  // In pugixml an assignment to a missing attribute has no effect, so the attribute is created
  // first.
  if (!root.attribute("count")) root.append_attribute("count");
  root.attribute("count") = std::to_string(id).c_str();
  appendItem(root, id, record, time);
  // Until the save succeeds the new entry exists only in memory, so a failed save gives no id.
  if (!save(file, doc, error)) return {};
  return std::to_string(id);
}

bool TPreEntrustStore::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::string* error,
                                       std::chrono::system_clock::time_point now) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    const auto written = lastWritten(file, ec);
    // Local calendar days are compared, not hours: a file written at 23:59 is out of date at
    // 00:01. When the write time cannot be read the file is kept, since ec is tested first.
    if (!ec && localDay(written) != localDay(now) && !std::filesystem::remove(file, ec)) {
      setError(error, "昨日的预埋委托文件无法删除：" + file.string());
      return false;
    }
  }
  list.clear();
  // No file is the normal state of a day without pre-orders and gives an empty list, not an error.
  if (!std::filesystem::exists(file, ec)) return true;
  pugi::xml_document doc;
  if (!load(file, doc, error) || !isStore(doc, error)) return false;
  for (pugi::xml_node item = doc.document_element().last_child(); item; item = item.previous_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const std::string status = item.attribute("status").value();
    // The commas on both sides make the match exact: status -1 is looked up as \",-1,\" and is not
    // found in \",0,\", while status 0 is.
    if (!filter.empty() && filter.find("," + status + ",") == std::string_view::npos) continue;
    std::string line;
    // A missing attribute still adds its semicolon, so the later items keep their positions.
    for (const char* name : {"id", "groupno", "entrusttype", "clientaccount", "code", "bs", "kp", "price",
                             "amount", "hedge", "time", "status"})
      line += std::string(item.attribute(name).value()) + ";";
    list.push_back(std::move(line));
  }
  return true;
}

bool TPreEntrustStore::ReadPreEntrust(const std::filesystem::path& file, std::string_view id,
                                      TCombineOrderHeader& record, std::string* error) {
  pugi::xml_document doc;
  pugi::xml_node item = openItem(file, doc, id, error);
  if (!item) return false;
  // Fields that are not stored in the file stay zero. This needs the record to be plain data
  // without members that manage memory.
  std::memset(&record, 0, sizeof record);
  auto value = [&](const char* name) { return std::string(item.attribute(name).value()); };
  platform::writeFixed(record.ExchType, value("exch"));
  platform::writeFixed(record.ContractCode, value("code"));
  platform::writeFixed(record.EntrustBs, value("bs"));
  platform::writeFixed(record.FuturesDirection, value("kp"));
  platform::writeFixed(record.Price, value("price"));
  platform::writeFixed(record.Amount, value("amount"));
  platform::writeFixed(record.HedgeType, value("hedge"));
  const std::string group = value("groupno");
  if (group != "-") {
    record.GroupNo = platform::parseInt32(group).value_or(0);
    // A mode that is no number becomes -1, which BuildPreEntrustItems refuses for a group.
    record.OrderMode = platform::parseInt32(value("entrusttype")).value_or(-1);
  } else {
    record.GroupNo = 0;
    // A single client gets mode 2 whatever the file says; with group number 0 the mode plays no
    // part in building the items.
    record.OrderMode = 2;
    platform::writeFixed(record.FundAccount, value("clientaccount"));
  }
  return true;
}

bool TPreEntrustStore::UpdatePreEntrust(const std::filesystem::path& file, std::string_view id, int status,
                                        std::string* error) {
  pugi::xml_document doc;
  pugi::xml_node item = openItem(file, doc, id, error);
  if (!item) return false;
  if (!item.attribute("status")) item.append_attribute("status");
  item.attribute("status") = std::to_string(status).c_str();
  return save(file, doc, error);
}

bool TPreEntrustStore::FillPreEntrustGrid(platform::ui::StringGrid& grid, const std::filesystem::path& file,
                                          std::string* error) {
  std::vector<std::string> list;
  // A failed listing leaves the list empty, and the grid is still rebuilt with one blank row; only
  // the result tells this from a day without entries.
  const bool listed = ListPreEntrusts(file, list, ",0,", error);
  const int selected = grid.row();
  {
    platform::ui::StringGrid::UpdateBatch batch(grid);
    // Shrinking and clearing before growing keeps texts of an earlier, longer list from showing up
    // again.
    grid.setRowCount(2);
    grid.clearCells();
    // Three entries make 4 rows with the title; none make 2, the second one blank.
    grid.setRowCount(1 + std::max<int>(1, static_cast<int>(list.size())));
    int row = 1;
    for (const std::string& line : list) {
      for (int col = 0; col < grid.colCount(); ++col) {
        const int tag = grid.columnTag(col);
        if (tag == 0)
          grid.setChecked(col, row, false);
        else
          grid.setCell(col, row, PreEntrustCell(tag, line));
      }
      ++row;
    }
  }
  // The selection is kept by row number, not by id, so after a change it may rest on a
  // neighbouring entry. It is left alone when the list has become too short.
  if (selected > 0 && selected < grid.rowCount()) grid.setRow(selected);
  return listed;
}

}  // namespace basketplug
