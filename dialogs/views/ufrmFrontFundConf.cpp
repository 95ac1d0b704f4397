/*
 * Lets the user choose which fund fields are shown, in which order, and in which colours. Fields
 * move between the list of available ones and the list of shown ones, and ShownFields turns the
 * latter into field indexes. Colours are kept per field in FFieldColors as one text with parts
 * joined by '#', split into the colour boxes when a field is chosen and joined again when a box
 * changes. Fields are matched by their label text, so the list and combo entries must equal
 * FieldLabels.
 */
#include "dialogs/views/ufrmFrontFundConf.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/ModalResults.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {
// The parent owns the button. The caption is decoded as UTF-8 because Chinese captions are passed
// as plain char literals.
QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect r) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(r);
  return b;
}
}  // namespace

TfrmFrontFundConf::TfrmFrontFundConf(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFrontFundConf"));
  setWindowTitle(QStringLiteral("资金栏自定义"));
  setFixedSize(454, 466);
  auto* lbl1 = new QLabel(QStringLiteral("所有信息: "), this);
  lbl1->setGeometry(16, 8, 150, 18);
  lstAll_ = new QListWidget(this);
  lstAll_->setObjectName(QStringLiteral("lstAll"));
  lstAll_->setGeometry(16, 28, 160, 250);
  auto* lbl2 = new QLabel(QStringLiteral("显示信息: "), this);
  lbl2->setGeometry(256, 8, 150, 18);
  lstShow_ = new QListWidget(this);
  lstShow_->setObjectName(QStringLiteral("lstShow"));
  lstShow_->setGeometry(256, 28, 160, 250);
  connect(button(this, "btnShow", ">>", QRect(190, 80, 52, 25)), &QPushButton::clicked, this,
          &TfrmFrontFundConf::btnShowClick);
  connect(button(this, "btnDisShow", "<<", QRect(190, 120, 52, 25)), &QPushButton::clicked, this,
          &TfrmFrontFundConf::btnDisShowClick);
  connect(button(this, "btnUp", "上移", QRect(422, 100, 28, 50)), &QPushButton::clicked, this,
          &TfrmFrontFundConf::btnUpClick);
  connect(button(this, "btnDown", "下移", QRect(422, 160, 28, 50)), &QPushButton::clicked, this,
          &TfrmFrontFundConf::btnDownClick);
  auto* grp1 = new QGroupBox(QStringLiteral("颜色配置"), this);
  grp1->setObjectName(QStringLiteral("grp1"));
  grp1->setGeometry(16, 290, 422, 130);
  auto* lblChoose = new QLabel(QStringLiteral("请选择: "), grp1);
  lblChoose->setGeometry(12, 24, 60, 22);
  cbbColorChoose_ = new QComboBox(grp1);
  cbbColorChoose_->setObjectName(QStringLiteral("cbbColorChoose"));
  cbbColorChoose_->setGeometry(76, 24, 150, 22);
  connect(cbbColorChoose_, &QComboBox::currentIndexChanged, this, [this] { cbbColorChooseChange(); });
  // The boxes stand 136 apart, at x = 12, 148 and 284; the last ends at 404, within the group's
  // width of 422.
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(QStringLiteral("颜色%1:").arg(i + 1), grp1);
    l->setObjectName(QStringLiteral("lblColor%1").arg(i + 1));
    l->setGeometry(12 + i * 136, 64, 70, 22);
    auto* box = new QComboBox(grp1);
    box->setObjectName(QStringLiteral("ColorBox%1").arg(i + 1));
    box->setGeometry(12 + i * 136, 88, 120, 22);
    // Filled before the connect, so that adding the colours does not reach ColorBox1Change.
    platform::ui::fillColorBox(*box);
    connect(box, &QComboBox::currentIndexChanged, this, [this] { ColorBox1Change(); });
    labels_[static_cast<std::size_t>(i)] = l;
    boxes_[static_cast<std::size_t>(i)] = box;
  }
  // Colour changes are already in FFieldColors when a button is pressed, so the owner has to go by
  // the result code to tell OK from cancel.
  connect(button(this, "btnOK", "确定", QRect(270, 430, 75, 25)), &QPushButton::clicked, this,
          [this] { done(mrOk); });
  connect(button(this, "btnNO", "取消", QRect(360, 430, 75, 25)), &QPushButton::clicked, this,
          [this] { done(mrCancel); });
}

// An empty label gives -1 even if an entry of FieldLabels is empty, so a combo box without a
// selection matches no field.
int TfrmFrontFundConf::FindFundField(const std::string& label) const {
  for (std::size_t i = 0; i < FieldLabels.size(); ++i)
    if (!label.empty() && FieldLabels[i] == label) return static_cast<int>(i);
  return -1;
}

// The result follows the order of the list, which the up and down buttons change. Entries whose
// label is unknown are left out.
std::vector<int> TfrmFrontFundConf::ShownFields() const {
  std::vector<int> out;
  for (int i = 0; i < lstShow_->count(); ++i) {
    const int n = FindFundField(lstShow_->item(i)->text().toStdString());
    if (n >= 0) out.push_back(n);
  }
  return out;
}

// Loads the boxes at each show, since FFieldColors may have been set without the combo's index
// changing.
void TfrmFrontFundConf::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  cbbColorChooseChange();
}

void TfrmFrontFundConf::cbbColorChooseChange() {
  const int n = FindFundField(cbbColorChoose_->currentText().toStdString());
  if (n < 0) return;
  // Selecting colours below can fire the boxes' change signal. Without this flag ColorBox1Change
  // would write a half-loaded set back to FFieldColors.
  filling_ = true;
  const std::string& text = FFieldColors[static_cast<std::size_t>(n)];
  auto part = [&](int i) { return TToolKit::GetField(text, i, '#'); };
  // The kind must be 0 to 2: it picks the row of captions and fallbacks, and kind + 1 boxes are
  // shown. Kind 1 shows two, for profit and loss, with clRed and clGreen as fallbacks.
  const int kind = FieldKinds[static_cast<std::size_t>(n)];
  static const char* const captions[3][3] = {
      {"颜色:", "", ""}, {"盈利:", "亏损:", ""}, {"50%以下:", "50%以上:", "80%以上:"}};
  static const char* const fallbacks[3][3] = {
      {"clBlack", "", ""}, {"clRed", "clGreen", ""}, {"clGreen", "clYellow", "clRed"}};
  for (int i = 0; i < 3; ++i) {
    const bool used = i <= kind;
    labels_[static_cast<std::size_t>(i)]->setVisible(used);
    boxes_[static_cast<std::size_t>(i)]->setVisible(used);
    if (!used) continue;
    labels_[static_cast<std::size_t>(i)]->setText(QString::fromUtf8(captions[kind][i]));
    platform::ui::selectColorText(*boxes_[static_cast<std::size_t>(i)], part(i), fallbacks[kind][i]);
  }
  filling_ = false;
}

// Serves all three boxes and rebuilds the whole text from those the field's kind uses. For kind 1,
// the texts clRed and clGreen give "clRed#clGreen".
void TfrmFrontFundConf::ColorBox1Change() {
  if (filling_) return;
  const int n = FindFundField(cbbColorChoose_->currentText().toStdString());
  if (n < 0) return;
  std::string text;
  for (int i = 0; i <= FieldKinds[static_cast<std::size_t>(n)]; ++i) {
    if (i > 0) text += '#';
    text += platform::ui::colorBoxText(*boxes_[static_cast<std::size_t>(i)]);
  }
  FFieldColors[static_cast<std::size_t>(n)] = text;
}

void TfrmFrontFundConf::btnShowClick() { MoveField(*lstAll_, *lstShow_, "请在\"所有信息\"列表中选择一项!"); }

void TfrmFrontFundConf::btnDisShowClick() {
  MoveField(*lstShow_, *lstAll_, "请在\"显示信息\"列表中选择一项!");
}

// takeItem releases the entry from its list and addItem gives it to the other, at the end. With
// nothing chosen the row is -1 and only the message is shown.
void TfrmFrontFundConf::MoveField(QListWidget& from, QListWidget& to, const char* nothingChosen) {
  const int row = from.currentRow();
  QListWidgetItem* item = row >= 0 ? from.takeItem(row) : nullptr;
  if (item == nullptr) {
    platform::ui::messageBox(this, nothingChosen, "操作提示", platform::ui::MsgIcon::Warning);
    return;
  }
  to.addItem(item);
  // The entry now at the same place is chosen, so that fields move one by one.
  from.setCurrentRow(row < from.count() ? row : -1);
}

void TfrmFrontFundConf::btnUpClick() {
  const int row = lstShow_->currentRow();
  if (row <= 0) return;
  // takeItem runs before the insertion, and removing the entry does not move those above it, so
  // row - 1 is still the right place.
  lstShow_->insertItem(row - 1, lstShow_->takeItem(row));
  lstShow_->setCurrentRow(row - 1);
}

void TfrmFrontFundConf::btnDownClick() {
  const int row = lstShow_->currentRow();
  if (row < 0 || row + 1 >= lstShow_->count()) return;
  // Once the entry is taken, its successor moves up to row, so row + 1 lies just behind it: A B C
  // with A chosen becomes B A C.
  lstShow_->insertItem(row + 1, lstShow_->takeItem(row));
  lstShow_->setCurrentRow(row + 1);
}

}  // namespace fxdesk
