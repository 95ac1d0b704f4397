// Colour texts, short-cut texts and keys, and the MD5 digest.

#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "platform/core/ShortCutText.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/Md5.h"
#include "platform/ui/ShortCutKeys.h"
#include "support/QtTestApp.h"

using namespace platform;
using namespace platform::ui;

namespace {

TEST(ColorText, ReadsNamesHexAndDecimalAndWritesTheFilesForm) {
  // A text is read to its colour, the colour is written in its preferred form, and that form must
  // read back to the same colour.
  struct Case {
    std::string text;
    TColor color;
    std::string written;
  };
  // The low byte is red, then green, then blue, so clRed is 0x0000FF. Names match in any case, and
  // a value with a name is written by that name, else as $ and eight hex digits. Two names can
  // share a value: clLtGray comes back as clSilver. Negative decimals wrap to 32 bits: -16777201
  // is 0xFF00000F, the same as clBtnFace.
  const std::vector<Case> cases = {
      {"clBlack", 0x000000, "clBlack"},
      {"clred", 0x0000FF, "clRed"},
      {"CLYELLOW", 0x00FFFF, "clYellow"},
      {"clNavy", 0x800000, "clNavy"},
      {"clLime", 0x00FF00, "clLime"},
      {"clSilver", 0xC0C0C0, "clSilver"},
      {"clLtGray", 0xC0C0C0, "clSilver"},
      {"clMoneyGreen", 0xC0DCC0, "clMoneyGreen"},
      {"clBtnFace", static_cast<TColor>(0xFF00000F), "clBtnFace"},
      {"clWindowText", static_cast<TColor>(0xFF000008), "clWindowText"},
      {"clNone", 0x1FFFFFFF, "clNone"},
      {"clDefault", 0x20000000, "clDefault"},
      {"$00FFFFFF", 0xFFFFFF, "clWhite"},
      {"$000080FF", 0x0080FF, "$000080FF"},
      {"$0080ff", 0x0080FF, "$000080FF"},
      {"$FF00000F", static_cast<TColor>(0xFF00000F), "clBtnFace"},
      {"0x00102030", 0x102030, "$00102030"},
      {"16777215", 0xFFFFFF, "clWhite"},
      {"255", 0xFF, "clRed"},
      {"-16777201", static_cast<TColor>(0xFF00000F), "clBtnFace"},
      {"  8421504", 0x808080, "clGray"},
  };
  for (const Case& c : cases) {
    const ColorTextResult read = colorFromText(c.text);
    // Stops the test on a refusal, because the colour is dereferenced next.
    ASSERT_TRUE(read) << c.text << ": " << read.error;
    EXPECT_EQ(*read.color, c.color) << c.text;
    EXPECT_EQ(colorToText(*read.color), c.written) << c.text;
    EXPECT_EQ(*colorFromText(c.written).color, c.color) << c.written;
  }
}

TEST(ColorText, RefusesTextsThatAreNoColour) {
  // Blanks at the end are refused although leading ones are accepted above. $1FFFFFFFF and
  // 99999999999 do not fit in 32 bits, and 12a has a character left over after its number.
  for (const std::string text : {"", "clRedd", "red", "$", "$1FFFFFFFF", "0x", "12a", "99999999999", "clRed ",
                                 "$00FF FF", "#FF0000", "-"}) {
    const ColorTextResult read = colorFromText(text);
    EXPECT_FALSE(read) << text;
    // The message must quote the text exactly as given, even when it is empty.
    EXPECT_NE(read.error.find("'" + text + "'"), std::string::npos) << read.error;
  }
}

TEST(ColorText, PaintsAsQtColours) {
  // The byte order turns round: 0x0080FF has FF in the low byte, so red is 255, green 128 and blue
  // 0.
  EXPECT_EQ(toQColor(0x0080FF), QColor(0xFF, 0x80, 0x00));
  EXPECT_EQ(toQColor(clNavy), QColor(0, 0, 0x80));
  EXPECT_EQ(fromQColor(QColor(0xFF, 0x80, 0x00)), 0x0080FF);
  EXPECT_EQ(toQColor(clNone).alpha(), 0);
  EXPECT_FALSE(toQColor(clDefault).isValid());
  // System colours depend on the palette in use, so the expected value is taken from the
  // application rather than written down.
  EXPECT_EQ(toQColor(*colorFromText("clHighlight").color),
            QApplication::palette().color(QPalette::Highlight));
}

TEST(ShortCutText, TextsSettingsAndKeySequences) {
  // The three forms of one short-cut: its text, its stored value and the Qt key sequence. The loop
  // converts between them in both directions.
  struct Case {
    std::string text;
    TShortCut value;
    QKeySequence keys;
  };
  // A value is a key code with modifier bits added; letters and digits use their upper-case
  // character, and F1 to F12 run from 0x70 to 0x7B. The texts must be in the form that is written
  // back, with modifiers in the order Shift, Ctrl, Alt. "Num 5" is 0x65 while the plain digit 5 is
  // its character, 0x35, so the pad stays distinct.
  const std::vector<Case> cases = {
      {"F8", 0x77, QKeySequence(Qt::Key_F8)},
      {"Ctrl+F1", scCtrl | 0x70, QKeySequence(Qt::CTRL | Qt::Key_F1)},
      {"Shift+Alt+A", scShift | scAlt | 'A', QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_A)},
      {"Ctrl+Q", scCtrl | 'Q', QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"Shift+Ctrl+Alt+Num 5", scShift | scCtrl | scAlt | 0x65,
       QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::KeypadModifier | Qt::Key_5)},
      {"Num *", 0x6A, QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk)},
      {"Esc", 0x1B, QKeySequence(Qt::Key_Escape)},
      {"PgDn", 0x22, QKeySequence(Qt::Key_PageDown)},
      {"F12", 0x7B, QKeySequence(Qt::Key_F12)},
      {"Ctrl+[", scCtrl | 0xDB, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
      {"7", '7', QKeySequence(Qt::Key_7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToShortCut(c.text), c.value) << c.text;
    EXPECT_EQ(ShortCutToText(c.value), c.text) << c.text;
    EXPECT_EQ(toKeySequence(c.value), c.keys) << c.text;
    EXPECT_EQ(fromKeySequence(c.keys), c.value) << c.text;
    EXPECT_EQ(keySequenceOfText(c.text), c.keys) << c.text;
    EXPECT_EQ(textOfKeySequence(c.keys), c.text) << c.text;
  }
  // Texts that name no key, and values without a key.
  for (const std::string text : {"", "Ctrl+", "Ctrl+Banana", "F13", "Numpad 5", "Hyper+A"}) {
    // F12 is the last function key with a text. "Numpad 5" belongs to the one-key texts below and
    // is refused here.
    EXPECT_EQ(TextToShortCut(text), scNone) << text;
    EXPECT_TRUE(keySequenceOfText(text).isEmpty()) << text;
  }
  EXPECT_TRUE(toKeySequence(scNone).isEmpty());
  // A modifier with a code that names no key gives an empty sequence, not a bare Ctrl.
  EXPECT_TRUE(toKeySequence(scCtrl | 0x07).isEmpty());

  // One-key texts of the quick-order settings.
  EXPECT_EQ(KeyTextToShortCut("Numpad 5"), 0x65);
  // A lower-case letter gives the same value as its capital.
  EXPECT_EQ(KeyTextToShortCut("f"), 'F');
  EXPECT_EQ(KeyTextToShortCut("1"), '1');
  EXPECT_EQ(KeyTextToShortCut(""), scNone);
  // A character outside the key table gives no short-cut, the same result as an empty text.
  EXPECT_EQ(KeyTextToShortCut("买"), scNone);
  EXPECT_EQ(toKeySequence(KeyTextToShortCut("Numpad 0")), QKeySequence(Qt::KeypadModifier | Qt::Key_0));

  // Settings keys: whole numbers from 91 are short-cut values.
  EXPECT_EQ(StoredTextToShortCut("F8"), 0x77);
  EXPECT_EQ(StoredTextToShortCut("120"), 0x78);
  EXPECT_EQ(StoredTextToShortCut("111"), 0x6F);
  // 16467 is 16384 + 83, the Ctrl bit and the character S.
  EXPECT_EQ(StoredTextToShortCut("16467"), scCtrl | 'S');
  // Below 91 a number is taken as key text: "5" is the digit key, not the value 5.
  EXPECT_EQ(StoredTextToShortCut("5"), '5');
  // Although 90 is the code of Z, it lies below the limit and no key is called "90", so the result
  // is none.
  EXPECT_EQ(StoredTextToShortCut("90"), scNone);
  EXPECT_EQ(StoredTextToShortCut(""), scNone);
}

TEST(ShortCutKeys, KeyPressesGiveTheirShortCut) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    TShortCut value;
  };
  // The keypad flag matters for digits and the slash but not for Enter and the arrows, which give
  // their ordinary values. Shift with the exclamation mark goes back to the digit 1 that types it,
  // and a modifier pressed alone gives no short-cut.
  const std::vector<Case> cases = {
      {Qt::Key_K, Qt::ControlModifier, scCtrl | 'K'}, {Qt::Key_5, Qt::KeypadModifier, 0x65},
      {Qt::Key_Slash, Qt::KeypadModifier, 0x6F},      {Qt::Key_Slash, {}, 0xBF},
      {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},      {Qt::Key_Exclam, Qt::ShiftModifier, scShift | '1'},
      {Qt::Key_Left, Qt::KeypadModifier, 0x25},       {Qt::Key_F3, Qt::AltModifier, scAlt | 0x72},
      {Qt::Key_Control, Qt::ControlModifier, scNone},
  };
  for (const Case& c : cases) {
    // Built without native key codes, so the value has to come from the Qt key and its modifiers.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    EXPECT_EQ(shortCutOfKeyEvent(event), c.value) << c.key;
  }
}

TEST(ShortCutKeys, HiddenMenuItemsKeepTheirKeys) {
  QMainWindow window;
  QMenu* menu = window.menuBar()->addMenu(QStringLiteral("交易"));
  QAction* item = menu->addAction(QStringLiteral("锁屏"));
  item->setShortcut(toKeySequence(TextToShortCut("Ctrl+K")));
  int triggered = 0;
  QObject::connect(item, &QAction::triggered, [&] { ++triggered; });
  // Called once; the later steps change the key, visibility and enabled state without calling it
  // again, so it has to follow those changes.
  keepShortCutWhileHidden(*item, window);
  window.show();
  window.activateWindow();
  // Qt offers short-cuts to the active window, so the key presses below mean nothing until it is
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  // Exactly one: while the item is visible its own short-cut and the one kept for hiding must not
  // both fire.
  EXPECT_EQ(triggered, 1);
  // Qt does not trigger the short-cut of an invisible action by itself, so the second count
  // depends on the helper.
  item->setVisible(false);
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(triggered, 2);
  // A new key follows; an item hidden while disabled does nothing.
  item->setShortcut(toKeySequence(TextToShortCut("F8")));
  QTest::keyClick(&window, Qt::Key_F8);
  EXPECT_EQ(triggered, 3);
  // Shown again, the item takes its key back, and one press must still count once.
  item->setVisible(true);
  QTest::keyClick(&window, Qt::Key_F8);
  EXPECT_EQ(triggered, 4);
  // Disabled before it is hidden: the state it had when last visible decides whether its key
  // works.
  item->setEnabled(false);
  item->setVisible(false);
  QTest::keyClick(&window, Qt::Key_F8);
  EXPECT_EQ(triggered, 4);
}

// Keys the window serves itself: compared as short-cut values (the numeric
// pad's keys apart from the others), the first of two items with one key
// wins, an edit keeps the characters it types, a hidden item acts while it
// was enabled when last shown.
TEST(ShortCutKeys, TheWindowServesItsItemsKeys) {
  QMainWindow window;
  auto* grid = new QTableView(&window);
  auto* edit = new QLineEdit(&window);
  QMenu menu(&window);
  std::vector<std::string> fired;
  // Adds one item and records its name when it fires. A hidden item gets its key from the helper
  // that creates it; a visible one needs its short-cut set before the window is told to serve it.
  // The name is captured as a pointer, which is fine for the string literals passed here.
  auto item = [&](const char* name, const char* key, bool hidden) {
    QAction* a = hidden ? addHiddenShortCutItem(menu, window, TextToShortCut(key)) : menu.addAction(name);
    if (!hidden) {
      a->setShortcut(keySequenceOfText(key));
      serveShortCut(*a, window);
    }
    QObject::connect(a, &QAction::triggered, [&fired, name] { fired.push_back(name); });
    return a;
  };
  // The order of these calls is part of the test: "first S" is added before "second S" and must
  // win. The pad's 1 and the plain 1 are separate items, so mixing up the two keys would fire the
  // wrong name.
  item("pad1", "Num 1", false);
  item("one", "1", true);
  item("first S", "S", false);
  item("second S", "S", true);
  QAction* disabled = item("F8", "F8", false);
  disabled->setEnabled(false);
  QAction* hiddenWhileOff = item("F9", "F9", false);
  hiddenWhileOff->setEnabled(false);
  hiddenWhileOff->setVisible(false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // Shift+S fires nothing because no item has that combination. The same S and pad 1 that fire
  // from the grid must fire nothing from the edit.
  const struct {
    QWidget* to;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* fires;  // nullptr: nothing
  } cases[] = {
      {grid, Qt::Key_1, Qt::KeypadModifier, "pad1"},
      {grid, Qt::Key_1, {}, "one"},
      {grid, Qt::Key_S, {}, "first S"},
      {grid, Qt::Key_S, Qt::ShiftModifier, nullptr},
      {grid, Qt::Key_F8, {}, nullptr},
      {grid, Qt::Key_F9, {}, nullptr},
      {edit, Qt::Key_S, {}, nullptr},
      {edit, Qt::Key_1, Qt::KeypadModifier, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.to->metaObject()->className()) + " " + std::to_string(c.key));
    // Emptied for each press, so the comparison also catches an item that fires twice or a second
    // item firing along with the first.
    fired.clear();
    c.to->setFocus();
    QTest::keyClick(c.to, c.key, c.mods);
    EXPECT_EQ(fired, c.fires ? std::vector<std::string>{c.fires} : std::vector<std::string>{});
  }
  // Both presses sent to the edit arrived as characters, in the order of the cases, instead of
  // being taken as short-cuts.
  EXPECT_EQ(edit->text().toStdString(), "s1");
}

TEST(Md5, DigestsOfRfc1321) {
  // The lengths matter as well as the contents. MD5 works on blocks of 64 bytes and adds at least
  // 9 bytes of padding and length: 62 characters need 71 bytes and spill into a second block, and
  // 80 characters fill more than one block by themselves.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(md5Hex(text), digest) << text;
  // The explicit length keeps the zero byte inside the input; the check is that a full digest of
  // 32 hex digits comes back.
  EXPECT_EQ(md5Hex(std::string("a\0b", 3)).size(), 32u);
}

}  // namespace
