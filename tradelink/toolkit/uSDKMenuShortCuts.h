#pragma once
// The user's own menu keys: the hot-key file menuhotkeycfg.xml in the account
// folder (GBK, root "MenuShorCut", one "enum" per item that has a key) and the
// toolkit operations that write it from the main menu, put it back on the
// menu, take every key off the menu and set one item's key from a key text.
//
// Keys are held as TShortCut values: the virtual-key code in the low byte and
// the modifier bits scShift, scCtrl, scAlt; their text form ("F3", "Ctrl+Q",
// "Shift+Alt+Num 5") is what the file stores. The menu itself is reached
// through MenuBarKeys, which the window layer implements over its menu bar;
// only the second level (the items of each top-level menu) is handled and
// separators (caption "-") are never touched.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/ShortCutText.h"
#include "tradelink/toolkit/GbkXml.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using platform::KeyTextToShortCut;
using platform::kShortCutKeyMask;
using platform::scAlt;
using platform::scCtrl;
using platform::scNone;
using platform::scShift;
using platform::ShortCutToText;
using platform::TextToShortCut;
using platform::TShortCut;

// One menu item as the hot-key operations see it.
class MenuItemKeys {
 public:
  virtual ~MenuItemKeys() = default;
  virtual std::string Caption() const = 0;  // UTF-8
  virtual TShortCut ShortCut() const = 0;
  virtual void SetShortCut(TShortCut shortCut) = 0;
};

// The menu bar: top-level menus left to right, their items top to bottom.
class MenuBarKeys {
 public:
  virtual ~MenuBarKeys() = default;
  virtual int MenuCount() const = 0;
  virtual int ItemCount(int menu) const = 0;
  virtual MenuItemKeys& Item(int menu, int index) = 0;
};

inline constexpr std::string_view kMenuHotKeyFileName = "menuhotkeycfg.xml";

class TToolKit : public ::TToolKit {
 public:
  TToolKit() = delete;

  // Writes the whole file anew from the menu.
  static XmlFileResult SaveMenuShortCuts(MenuBarKeys& menu, const std::filesystem::path& file);
  // Applies the file to the menu: every item gets the key the file lists for
  // its caption, or no key. A missing file changes nothing (status Missing);
  // a damaged file or one with another root changes nothing and is reported.
  static XmlFileResult LoadMenuShortCuts(MenuBarKeys& menu, const std::filesystem::path& file);
  // Takes every key off the menu.
  static void ClearMenuShortCuts(MenuBarKeys& menu);
  // Empty text: no key; "Numpad 0" to "Numpad 9": the numeric-pad keys;
  // otherwise the key of the text's first character (letters as capitals).
  static void SetMenuShortCut(MenuItemKeys& item, std::string_view keyText);
};

}  // namespace fxdesk
