/*
 * Moves hot keys between a menu and a GBK XML file, with the item captions as the link. Saving,
 * loading and clearing share one walk over the items that skips separators. Saving leaves out an
 * item whose key has no text, and loading sets an item the file does not list to scNone, so what
 * was saved without a key comes back without one.
 */
#include "tradelink/toolkit/uSDKMenuShortCuts.h"

#include <cstring>

namespace fxdesk {

namespace {

constexpr const char* kRootName = "MenuShorCut";
constexpr const char* kItemName = "enum";
constexpr const char* kNote = "请不要尝试手工修改以下内容";
constexpr std::string_view kSeparator = "-";

template <typename Visit>
void forEachItem(MenuBarKeys& menu, Visit visit) {
  for (int m = 0; m < menu.MenuCount(); ++m) {
    for (int i = 0; i < menu.ItemCount(m); ++i) {
      MenuItemKeys& item = menu.Item(m, i);
      if (item.Caption() != kSeparator) visit(item);
    }
  }
}

}  // namespace

XmlFileResult TToolKit::SaveMenuShortCuts(MenuBarKeys& menu, const std::filesystem::path& file) {
  pugi::xml_document doc;
  SetXmlDeclaration(doc, "gbk");
  pugi::xml_node root = doc.append_child(kRootName);
  root.append_attribute("version") = "1.0";
  root.append_attribute("note") = kNote;
  forEachItem(menu, [&root](MenuItemKeys& item) {
    const std::string keys = ShortCutToText(item.ShortCut());
    if (keys.empty()) return;
    pugi::xml_node entry = root.append_child(kItemName);
    entry.append_attribute("menuname") = item.Caption().c_str();
    entry.append_attribute("hotkeys") = keys.c_str();
  });
  return SaveGbkXml(file, doc);
}

XmlFileResult TToolKit::LoadMenuShortCuts(MenuBarKeys& menu, const std::filesystem::path& file) {
  pugi::xml_document doc;
  XmlFileResult loaded = LoadGbkXml(file, doc);
  if (!loaded) return loaded;
  pugi::xml_node root = doc.document_element();
  // A document without an element gives a null node whose name is "", so it is refused here too,
  // before the walk has touched a key.
  if (std::strcmp(root.name(), kRootName) != 0) {
    return {XmlFileStatus::Malformed, file.filename().string() + ": not a menu hot-key file"};
  }
  forEachItem(menu, [&root](MenuItemKeys& item) {
    const std::string caption = item.Caption();
    // The first entry with the caption wins: if two items named "A" were saved with F3 and F5,
    // both get F3 on loading.
    pugi::xml_node entry = root.find_child_by_attribute(kItemName, "menuname", caption.c_str());
    item.SetShortCut(entry ? TextToShortCut(entry.attribute("hotkeys").value()) : scNone);
  });
  return {};
}

void TToolKit::ClearMenuShortCuts(MenuBarKeys& menu) {
  forEachItem(menu, [](MenuItemKeys& item) { item.SetShortCut(scNone); });
}

// Takes another text form than the file does: "Numpad 5" here, "Num 5" there, hence
// KeyTextToShortCut and not TextToShortCut.
void TToolKit::SetMenuShortCut(MenuItemKeys& item, std::string_view keyText) {
  item.SetShortCut(KeyTextToShortCut(keyText));
}

}  // namespace fxdesk
