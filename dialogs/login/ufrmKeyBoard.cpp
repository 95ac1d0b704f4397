/*
 * Builds a soft keyboard from fixed key positions and deals the digits and letters to them at
 * random. A click reads the caption the key shows at that moment and passes the character to the
 * attached password edit, which keeps the real text and redraws its mask. The edit is not owned:
 * it must outlive its use here or be detached with SetPasswordEdit(nullptr), and without one the
 * character keys do nothing.
 */
#include "dialogs/login/ufrmKeyBoard.h"

#include <QFont>
#include <QToolButton>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dialogs/login/uSelfComponent.h"

namespace fxdesk {
namespace {

constexpr char kLetterSlots[] = "qwertyuiopasdfghjklzxcvbnm";
constexpr int kKey = 24;
constexpr int kGap = 2;

// Deals the entries to the slots: each slot takes a uniformly random
// remaining entry.
template <std::size_t N>
void Deal(std::array<QToolButton*, N>& keys, std::vector<QString> entries) {
  // Seeded anew for each deal, so two keyboards do not share a sequence.
  std::mt19937 random(std::random_device{}());
  for (QToolButton* key : keys) {
    // The upper bound needs a non-empty list, so at least N entries must be passed; the callers
    // pass 10 for 10 keys and 26 for 26.
    std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
    const std::size_t i = pick(random);
    key->setText(entries[i]);
    // Removing the dealt entry is what makes each caption appear exactly once.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace

TfrmKeyBoard::TfrmKeyBoard(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmKeyBoard");
  setWindowTitle(QString::fromUtf8("软键盘"));
  setFixedSize(380, 140);
  setAutoFillBackground(true);
  setStyleSheet(
      "TfrmKeyBoard, QWidget#frmKeyBoard { background: #EEF3FA; border: 1px solid #7A9CC6; }"
      "QToolButton { border: 1px solid #9DB3D0; background: white; }"
      "QToolButton:hover { background: #DCE8F7; }");
  QFont keyFont("Tahoma");
  keyFont.setPixelSize(14);

  auto make = [&](const QString& caption, int x, int y, int w) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setFont(keyFont);
    b->setText(caption);
    b->setGeometry(x, y, w, kKey);
    // Clicking a key does not give that key the keyboard focus.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  const int left = 8;
  for (int i = 0; i < 10; ++i) {
    btnNum[i] = make(QString::number(i), left + i * (kKey + kGap), 8, kKey);
    // The object name belongs to the position: after the shuffle btnNum3 may well show a 7.
    btnNum[i]->setObjectName(QString("btnNum%1").arg(i));
    // Captures the button rather than its character, since the caption changes with the shuffle
    // and Caps Lock.
    connect(btnNum[i], &QToolButton::clicked, this, [this, b = btnNum[i]] { KeyClick(b); });
  }
  btnBackspace = make(QString::fromUtf8("←Backspace"), left + 10 * (kKey + kGap), 8, 100);
  btnBackspace->setObjectName("btnBackspace");
  for (int i = 0; i < 26; ++i) {
    const int row = i < 13 ? 0 : 1;
    const int col = i < 13 ? i : i - 13;
    // Two rows of 13, the second shifted by 12 pixels. Slot 0 lands at x 8, y 40 and slot 13 at x
    // 20, y 72.
    btnLetter[i] = make(QString(QLatin1Char(kLetterSlots[i])), left + col * (kKey + kGap) + row * 12,
                        8 + (row + 1) * (kKey + 8), kKey);
    btnLetter[i]->setObjectName(QString("btn%1").arg(QChar(kLetterSlots[i]).toUpper()));
    btnLetter[i]->setProperty("Tag", 2);
    connect(btnLetter[i], &QToolButton::clicked, this, [this, b = btnLetter[i]] { KeyClick(b); });
  }
  btnCapsLock = make("Caps Lock", left, 8 + 3 * (kKey + 8), 90);
  btnCapsLock->setObjectName("btnCapsLock");
  btnEnter = make("Enter", left + 200, 8 + 3 * (kKey + 8), 70);
  btnEnter->setObjectName("btnEnter");
  btnCancel = make("Cancel", left + 280, 8 + 3 * (kKey + 8), 70);
  btnCancel->setObjectName("btnCancel");
  connect(btnBackspace, &QToolButton::clicked, this, &TfrmKeyBoard::btnBackspaceClick);
  connect(btnCapsLock, &QToolButton::clicked, this, &TfrmKeyBoard::btnCapsLockClick);
  connect(btnEnter, &QToolButton::clicked, this, &TfrmKeyBoard::btnEnterClick);
  connect(btnCancel, &QToolButton::clicked, this, &TfrmKeyBoard::btnCancelClick);

  // Must come last, as dealing writes to every key of both arrays.
  ShuffleDigitKeys();
  ShuffleLetterKeys();
}

void TfrmKeyBoard::ShuffleDigitKeys() {
  std::vector<QString> digits;
  for (char c = '0'; c <= '9'; ++c) digits.emplace_back(QLatin1Char(c));
  Deal(btnNum, digits);
}

void TfrmKeyBoard::ShuffleLetterKeys() {
  std::vector<QString> letters;
  for (char c = 'a'; c <= 'z'; ++c) letters.emplace_back(QLatin1Char(c));
  Deal(btnLetter, letters);
}

void TfrmKeyBoard::KeyClick(QToolButton* key) {
  // The length test keeps captions of more than one character out of the password.
  if (FPasswordEdit == nullptr || key->text().size() != 1) return;
  FPasswordEdit->AppendChar(static_cast<char>(key->text().at(0).unicode()));
  // At the length limit AppendChar refuses the character, and the mask is then redrawn with the
  // same length.
  FPasswordEdit->ShowMask();
}

void TfrmKeyBoard::btnBackspaceClick() {
  if (FPasswordEdit == nullptr) return;
  FPasswordEdit->DeleteLastChar();
  FPasswordEdit->ShowMask();
}

void TfrmKeyBoard::btnCapsLockClick() {
  // Toggles the state and recases the captions in place; the letters keep their shuffled
  // positions.
  capsTag_ = capsTag_ == 0 ? 1 : 0;
  btnCapsLock->setProperty("Tag", capsTag_);
  for (QToolButton* b : btnLetter) b->setText(capsTag_ == 1 ? b->text().toUpper() : b->text().toLower());
}

void TfrmKeyBoard::btnEnterClick() {
  // Hands the focus back to the edit before closing, so typing can go on there; Cancel only
  // closes.
  if (FPasswordEdit != nullptr) FPasswordEdit->setFocus();
  close();
}

void TfrmKeyBoard::btnCancelClick() { close(); }

}  // namespace fxdesk
