/*
 * Translates between short-cut values and Qt key sequences, and lets a window answer key presses
 * for the items given to it. Key presses and item short-cuts are reduced to the same kind of value
 * before they are compared. A server object, one per window and created on first use, filters the
 * application's events: it looks for an item with the pressed key, asks the widget whether it
 * wants the key itself, and only then triggers the item. An item must be added while visible if
 * its enabled state is to be known once it is hidden.
 */
#include "platform/ui/ShortCutKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {

// The keypad flag separates codes that share a Qt key: 0x6D and 0xBD are both Key_Minus, the first
// on the numeric pad.
struct KeyPair {
  std::uint8_t code;
  int qtKey;
  bool keypad;
};

// Keys whose virtual-key code is not their Qt key code. Letters and digits
// share their codes with Qt.
constexpr KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace, false},  {0x09, Qt::Key_Tab, false},
    {0x0D, Qt::Key_Return, false},     {0x1B, Qt::Key_Escape, false},
    {0x20, Qt::Key_Space, false},      {0x21, Qt::Key_PageUp, false},
    {0x22, Qt::Key_PageDown, false},   {0x23, Qt::Key_End, false},
    {0x24, Qt::Key_Home, false},       {0x25, Qt::Key_Left, false},
    {0x26, Qt::Key_Up, false},         {0x27, Qt::Key_Right, false},
    {0x28, Qt::Key_Down, false},       {0x2D, Qt::Key_Insert, false},
    {0x2E, Qt::Key_Delete, false},     {0x13, Qt::Key_Pause, false},
    {0x2C, Qt::Key_Print, false},      {0x60, Qt::Key_0, true},
    {0x61, Qt::Key_1, true},           {0x62, Qt::Key_2, true},
    {0x63, Qt::Key_3, true},           {0x64, Qt::Key_4, true},
    {0x65, Qt::Key_5, true},           {0x66, Qt::Key_6, true},
    {0x67, Qt::Key_7, true},           {0x68, Qt::Key_8, true},
    {0x69, Qt::Key_9, true},           {0x6A, Qt::Key_Asterisk, true},
    {0x6B, Qt::Key_Plus, true},        {0x6D, Qt::Key_Minus, true},
    {0x6E, Qt::Key_Period, true},      {0x6F, Qt::Key_Slash, true},
    {0xBA, Qt::Key_Semicolon, false},  {0xBB, Qt::Key_Equal, false},
    {0xBC, Qt::Key_Comma, false},      {0xBD, Qt::Key_Minus, false},
    {0xBE, Qt::Key_Period, false},     {0xBF, Qt::Key_Slash, false},
    {0xC0, Qt::Key_QuoteLeft, false},  {0xDB, Qt::Key_BracketLeft, false},
    {0xDC, Qt::Key_Backslash, false},  {0xDD, Qt::Key_BracketRight, false},
    {0xDE, Qt::Key_Apostrophe, false}, {0x70, Qt::Key_F1, false},
    {0x71, Qt::Key_F2, false},         {0x72, Qt::Key_F3, false},
    {0x73, Qt::Key_F4, false},         {0x74, Qt::Key_F5, false},
    {0x75, Qt::Key_F6, false},         {0x76, Qt::Key_F7, false},
    {0x77, Qt::Key_F8, false},         {0x78, Qt::Key_F9, false},
    {0x79, Qt::Key_F10, false},        {0x7A, Qt::Key_F11, false},
    {0x7B, Qt::Key_F12, false},
};

// Keys Qt reports only in their shifted form (a US keyboard), read back as
// the key that makes them.
constexpr std::pair<int, std::uint8_t> kShifted[] = {
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},     {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Underscore, 0xBD}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Colon, 0xBA},     {Qt::Key_QuoteDbl, 0xDE},   {Qt::Key_Less, 0xBC},
    {Qt::Key_Greater, 0xBE},   {Qt::Key_Question, 0xBF},   {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Bar, 0xDC},        {Qt::Key_BraceRight, 0xDD},
};

// Returns 0 for a key found in neither table. The keypad flag decides between codes: Key_Asterisk
// gives 0x6A with it, and '8' through kShifted without it.
std::uint8_t codeOfQtKey(int key, bool keypad) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    // Digits of the numeric pad must go on to the table, where Key_5 becomes 0x65 instead of '5'.
    // Letters return here even with the keypad flag set.
    if (!keypad || key > Qt::Key_9) return static_cast<std::uint8_t>(key);
  }
  // Enter and Return share one code, so a round trip through toKeySequence() turns Key_Enter into
  // Key_Return.
  if (key == Qt::Key_Enter) return 0x0D;  // the numeric pad's Enter
  for (const KeyPair& k : kKeys) {
    if (k.qtKey == key && k.keypad == keypad) return k.code;
  }
  // Keys of the numeric pad that have no code of their own (arrows and the
  // like without Num Lock) are the keys they stand for.
  if (keypad) return codeOfQtKey(key, false);
  // Only the key is read back here; the caller adds Shift from the modifiers, so Key_Exclam
  // pressed with Shift becomes '1' with scShift.
  for (const auto& [qtKey, code] : kShifted) {
    if (qtKey == key) return code;
  }
  return 0;
}

TShortCut fromKeyAndModifiers(int key, Qt::KeyboardModifiers modifiers) {
  const std::uint8_t code = codeOfQtKey(key, modifiers.testFlag(Qt::KeypadModifier));
  if (code == 0) return scNone;
  TShortCut value = code;
  // The keypad flag is already expressed in the code, and modifiers other than these three do not
  // enter the value.
  if (modifiers.testFlag(Qt::ShiftModifier)) value |= scShift;
  if (modifiers.testFlag(Qt::ControlModifier)) value |= scCtrl;
  if (modifiers.testFlag(Qt::AltModifier)) value |= scAlt;
  return value;
}

}  // namespace

QKeySequence toKeySequence(TShortCut shortCut) {
  const auto code = static_cast<std::uint8_t>(shortCut & kShortCutKeyMask);
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  // Only capital letters count as letters: 0x61 is 'a' in ASCII but the numeric pad's 1 here, so
  // 0x61 with scCtrl becomes Ctrl and Key_1 with the keypad modifier.
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
    key = code;
  } else {
    for (const KeyPair& k : kKeys) {
      if (k.code == code) {
        key = k.qtKey;
        if (k.keypad) modifiers |= Qt::KeypadModifier;
        break;
      }
    }
  }
  if (key == 0) return {};
  if (shortCut & scShift) modifiers |= Qt::ShiftModifier;
  if (shortCut & scCtrl) modifiers |= Qt::ControlModifier;
  if (shortCut & scAlt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

TShortCut fromKeySequence(const QKeySequence& keys) {
  if (keys.isEmpty()) return scNone;
  // Later chords of a multi-key sequence are ignored; the check above ensures that there is a
  // first one.
  const QKeyCombination first = keys[0];
  return fromKeyAndModifiers(first.key(), first.keyboardModifiers());
}

TShortCut shortCutOfKeyEvent(const QKeyEvent& event) {
  return fromKeyAndModifiers(event.key(), event.modifiers());
}

QKeySequence keySequenceOfText(std::string_view text) { return toKeySequence(TextToShortCut(text)); }

std::string textOfKeySequence(const QKeySequence& keys) { return ShortCutToText(fromKeySequence(keys)); }

namespace {

// The items one window serves, in the order they were added; an event
// filter of the application sees every key press before its widget does.
class ShortCutServer : public QObject {
 public:
  // The window is the QObject parent, so the server is deleted with it and window_ does not
  // outlive its target. Qt drops the event filter when the server is destroyed.
  explicit ShortCutServer(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QString::fromLatin1(kName));
    QCoreApplication::instance()->installEventFilter(this);
  }

  // Searching direct children only keeps the server of a window nested deeper from being taken for
  // this one.
  static ShortCutServer& of(QWidget& window) {
    // The name is this class's alone.
    if (QObject* server = window.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
      return *static_cast<ShortCutServer*>(server);
    return *new ShortCutServer(window);
  }

  void add(QAction& item, bool onlyWhileHidden) {
    // QPointer turns null when its action is destroyed, so entries of deleted items are swept out
    // on the next add.
    std::erase_if(items_, [](const Served& s) { return s.item.isNull(); });
    // The flag is shared because the record moves when items_ grows or is pruned, while the
    // connected lambda keeps writing to it.
    Served served{&item, std::make_shared<bool>(item.isEnabled()), onlyWhileHidden};
    // Qt disables an action it hides, so the enabled state is the one the
    // item had when it was last visible.
    QObject::connect(&item, &QAction::changed, this,
                     [target = served.item, enabled = served.enabledWhenShown] {
                       if (target && target->isVisible()) *enabled = target->isEnabled();
                     });
    items_.push_back(std::move(served));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // An application filter sees the events of all objects in the main thread, so anything that is
    // not a key press on a widget passes through before the casts.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A dialog opened over this window is a window of its own, so its key presses do not reach
    // these items.
    if (widget->window() != &window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const TShortCut pressed = shortCutOfKeyEvent(*key);
    if (pressed == scNone) return false;
    QAction* item = itemFor(pressed, key->isAutoRepeat());
    // The item is looked up first, so the widget is probed only for keys that an item would act
    // on. Returning false leaves the key to Qt's normal delivery.
    if (item == nullptr || widgetTakesKey(*widget, *key)) return false;
    item->trigger();
    return true;
  }

 private:
  static constexpr const char* kName = "ShortCutServer";
  struct Served {
    QPointer<QAction> item;
    std::shared_ptr<bool> enabledWhenShown;
    bool onlyWhileHidden = false;
  };

  QAction* itemFor(TShortCut pressed, bool autoRepeat) const {
    for (const Served& s : items_) {
      QAction* item = s.item;
      if (item == nullptr || item->shortcut().isEmpty()) continue;
      if (s.onlyWhileHidden && item->isVisible()) continue;
      // With a key held down, an item that does not repeat is passed over and the search goes on.
      if (autoRepeat && !item->autoRepeat()) continue;
      // Both sides pass through the same conversion. An item set to Shift+1 thus matches a press
      // reported as Key_Exclam with Shift, as both become '1' with scShift.
      if (fromKeySequence(item->shortcut()) != pressed) continue;
      // A disabled match does not end the search; a later item with the same key can still be
      // served.
      if (item->isVisible() ? item->isEnabled() : *s.enabledWhenShown) return item;
    }
    return nullptr;
  }

  // The widget's answer to the short-cut override: an edit takes the
  // characters it would type.
  static bool widgetTakesKey(QWidget& widget, const QKeyEvent& key) {
    QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(),
                    key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                    key.count());
    // The probe starts out ignored, so an accepted one means that the key was claimed.
    probe.ignore();
    // The probe passes through eventFilter() too, but its type is not KeyPress, so it does not
    // start another lookup.
    QCoreApplication::sendEvent(&widget, &probe);
    return probe.isAccepted();
  }

  QWidget& window_;
  std::vector<Served> items_;
};

}  // namespace

void serveShortCut(QAction& item, QWidget& window) { ShortCutServer::of(window).add(item, false); }

void keepShortCutWhileHidden(QAction& item, QWidget& window) { ShortCutServer::of(window).add(item, true); }

// The menu owns the returned item.
QAction* addHiddenShortCutItem(QMenu& menu, QWidget& window, TShortCut key) {
  auto* item = menu.addAction(QString());
  item->setShortcut(toKeySequence(key));
  item->setData(static_cast<int>(key));
  // Watched while still visible, so that its enabled state is known.
  serveShortCut(*item, window);
  // Hiding comes last: the change handler skips invisible items, so the enabled state recorded
  // above stays as it was.
  item->setVisible(false);
  return item;
}

}  // namespace platform::ui
