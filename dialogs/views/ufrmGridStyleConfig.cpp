/*
 * Lets the user tick a grid's titled columns and pick title and cell fonts and colours, then
 * writes the choice to an ini file. The caller sets FFolder and StyleKeys, binds the grid and
 * passes the present look through SetDemoStyle; showing the dialog then runs FormShow, which makes
 * the folders and unticks columns stored with width 0. The pick handlers change the working
 * members and repaint the samples from them. OK goes through SaveStyle, which branches on
 * StyleKeys, and a failed write leaves the dialog open.
 */
#include "dialogs/views/ufrmGridStyleConfig.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <system_error>

#include "dialogs/ModalResults.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/FontColorDialog.h"
#include "platform/ui/GridStyleFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {
constexpr char kCommon[] = "Common";
constexpr char kPriceStyle[] = "PriceStyle";
std::string colorText(const QColor& c) { return platform::ui::colorToText(platform::ui::fromQColor(c)); }

QColor colorOf(const std::string& text, const QColor& fallback) {
  const auto c = platform::ui::colorFromText(text);
  return c ? platform::ui::toQColor(*c.color) : fallback;
}

QLabel* pricePanel(QWidget* parent, const char* name, const char* caption, QRect r) {
  auto* p = new QLabel(QString::fromUtf8(caption), parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setGeometry(r);
  p->setAlignment(Qt::AlignCenter);
  p->setFrameShape(QFrame::Panel);
  p->setAutoFillBackground(true);
  p->setCursor(Qt::PointingHandCursor);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(12);
  f.setBold(true);
  p->setFont(f);
  return p;
}
}  // namespace

int GridStyleWidth(bool ticked, int presentWidth) {
  if (!ticked) return 0;
  return presentWidth > 0 ? presentWidth : 64;
}

int GridStyleRowHeight(int fontPointSize) { return fontPointSize + 10; }

TfrmGridStyleConfig::TfrmGridStyleConfig(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmGridStyleConfig"));
  setWindowTitle(QStringLiteral("外观自定义"));
  setFixedSize(466, 261);
  auto* grp1 = new QGroupBox(QStringLiteral("显示字段选择"), this);
  grp1->setObjectName(QStringLiteral("grp1"));
  grp1->setGeometry(8, 4, 200, 250);
  chklstFiledSelect_ = new QListWidget(grp1);
  chklstFiledSelect_->setObjectName(QStringLiteral("chklstFiledSelect"));
  chklstFiledSelect_->setGeometry(8, 20, 184, 222);
  auto* grp2 = new QGroupBox(QStringLiteral("字体、颜色"), this);
  grp2->setObjectName(QStringLiteral("grp2"));
  grp2->setGeometry(216, 4, 242, 210);
  auto button = [this](QWidget* owner, const char* name, const char* caption, QRect r,
                       void (TfrmGridStyleConfig::*slot)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  button(grp2, "btnHeaderFont", "抬头字体", QRect(10, 24, 90, 25), &TfrmGridStyleConfig::btnHeaderFontClick);
  pnlDemoHeader_ = new QLabel(QStringLiteral("示例文字"), grp2);
  pnlDemoHeader_->setObjectName(QStringLiteral("pnlDemoHeader"));
  pnlDemoHeader_->setGeometry(110, 20, 122, 34);
  pnlDemoHeader_->setAlignment(Qt::AlignCenter);
  pnlDemoHeader_->setFrameShape(QFrame::Panel);
  pnlDemoHeader_->setAutoFillBackground(true);
  button(grp2, "btnFont", "正文字体", QRect(10, 84, 90, 25), &TfrmGridStyleConfig::btnFontClick);
  button(grp2, "btn2", "正文背景颜色", QRect(10, 124, 90, 25), &TfrmGridStyleConfig::btn2Click);
  pnlDemo_ = new QLabel(QStringLiteral("示例文字"), grp2);
  pnlDemo_->setObjectName(QStringLiteral("pnlDemo"));
  pnlDemo_->setGeometry(110, 80, 122, 74);
  pnlDemo_->setAlignment(Qt::AlignCenter);
  pnlDemo_->setFrameShape(QFrame::Panel);
  pnlDemo_->setAutoFillBackground(true);
  pnlPriceUpColor_ = pricePanel(grp2, "pnlPriceUpColor", "上涨色", QRect(10, 166, 106, 34));
  pnlPriceDownColor_ = pricePanel(grp2, "pnlPriceDownColor", "下跌色", QRect(126, 166, 106, 34));
  // The panels stay hidden until SetPriceMode(true). QLabel has no clicked signal, so their clicks
  // arrive through eventFilter.
  for (QLabel* panel : {pnlPriceUpColor_, pnlPriceDownColor_}) {
    panel->installEventFilter(this);
    panel->hide();
  }
  button(this, "btnOK", "确定", QRect(290, 226, 75, 25), &TfrmGridStyleConfig::btnOKClick);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setGeometry(376, 226, 75, 25);
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  PickFont = [this](QFont& f, QColor& c) { return platform::ui::pickFontAndColor(this, f, c); };
  // c changes only when a colour was chosen: getColor returns an invalid colour on cancel, and
  // pnlPriceUpColorClick passes its member straight in, so overwriting it here would lose the old
  // colour.
  PickColor = [this](QColor& c) {
    const QColor chosen = QColorDialog::getColor(c, this);
    if (chosen.isValid()) c = chosen;
    return chosen.isValid();
  };
}

int TfrmGridStyleConfig::FontStyleToInt(const QFont& font) {
  // Two flags added up: bold with italic gives 1 + 2 = 3. Underline and strike-out have no place
  // in this code and are not stored.
  return (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
}

std::string TfrmGridStyleConfig::GetStyleName(const std::string& gridName) {
  return TToolKit::ReplaceAll(gridName, "AdvGrid", "");
}

std::filesystem::path TfrmGridStyleConfig::StyleFolder() const {
  // Desk leaves the switch and takes the plain style folder below; the other two sets go one level
  // deeper, so the same grid name can have a file in each.
  switch (StyleKeys) {
    case TGridStyleKeys::GroupPlugin:
      return FFolder / "style" / "link";
    case TGridStyleKeys::Vip:
      return FFolder / "style" / "vip";
    case TGridStyleKeys::Desk:
      break;
  }
  return FFolder / "style";
}

std::filesystem::path TfrmGridStyleConfig::StylePath() const {
  // With no grid bound the name is empty and the path ends in .ini alone, so FormShow and
  // SaveStyle test FGrid before they use the file.
  const std::string name = FGrid ? FGrid->objectName().toStdString() : std::string();
  return StyleFolder() / (GetStyleName(name) + ".ini");
}

// Call it before the dialog is shown: FormShow reads the two price colours only while this mode is
// on. Of the three save paths only SaveVipStyle writes them.
void TfrmGridStyleConfig::SetPriceMode(bool on) {
  priceMode_ = on;
  pnlPriceUpColor_->setVisible(on);
  pnlPriceDownColor_->setVisible(on);
}

void TfrmGridStyleConfig::ShowPriceColors() {
  for (auto [panel, colour] :
       {std::pair{pnlPriceUpColor_, priceUp_}, std::pair{pnlPriceDownColor_, priceDown_}})
    panel->setStyleSheet(QStringLiteral("color: %1; background: black;").arg(colour.name()));
}

void TfrmGridStyleConfig::BindGrid(platform::ui::StringGrid& grid) {
  // Only the pointer is kept, so the grid must live as long as the dialog uses it. The clear calls
  // let another grid be bound afterwards.
  FGrid = &grid;
  chklstFiledSelect_->clear();
  columns_.clear();
  // Each entry remembers its column, so untitled columns anywhere in the
  // grid never shift the entries against the columns.
  for (int col = 0; col < grid.colCount(); ++col) {
    const std::string caption = grid.columnCaption(col);
    if (caption.empty()) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(caption), chklstFiledSelect_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    // Captions "", "Code", "", "Last" give columns_ = {1, 3}: list entry 1 stands for grid column
    // 3.
    columns_.push_back(col);
  }
}

// Takes the grid's present look as the starting point. FormShow reads none of these values from
// the style file, so without this call OK would save the members' defaults. An invalid colour
// becomes black for text and white for the background.
void TfrmGridStyleConfig::SetDemoStyle(const QFont& headerFont, const QColor& headerColor, const QFont& font,
                                       const QColor& fontColor, const QColor& background) {
  headerFont_ = headerFont;
  headerColor_ = headerColor.isValid() ? headerColor : QColor(Qt::black);
  font_ = font;
  fontColor_ = fontColor.isValid() ? fontColor : QColor(Qt::black);
  background_ = background.isValid() ? background : QColor(Qt::white);
  ApplyDemo();
}

// The members are the source and the labels only show them, so a change to a sample font or colour
// has to be followed by this call. The title sample's style sheet sets the text colour alone.
void TfrmGridStyleConfig::ApplyDemo() {
  pnlDemoHeader_->setFont(headerFont_);
  pnlDemoHeader_->setStyleSheet(QStringLiteral("color: %1;").arg(headerColor_.name()));
  pnlDemo_->setFont(font_);
  pnlDemo_->setStyleSheet(
      QStringLiteral("color: %1; background: %2;").arg(fontColor_.name(), background_.name()));
}

bool TfrmGridStyleConfig::FormShow(std::string& error) {
  // The style folder comes first, then link or vip inside it. The first one that cannot be made
  // ends the run.
  std::vector<std::filesystem::path> dirs{FFolder / "style"};
  if (StyleKeys != TGridStyleKeys::Desk) dirs.push_back(StyleFolder());
  for (const auto& dir : dirs)
    if (!platform::ui::makeStyleFolder(dir, error)) return false;
  if (priceMode_) {
    platform::IniFile trade(FFolder / "ZiZizuv.ini");
    // A missing key and an unreadable text both end in red or green: readString supplies the
    // colour name for the first, colorOf the fallback for the second.
    priceUp_ = colorOf(trade.readString(kPriceStyle, "PriceUpColor", "clRed"), Qt::red);
    priceDown_ = colorOf(trade.readString(kPriceStyle, "PriceDownColor", "clLime"), Qt::green);
    ShowPriceColors();
  }
  if (FGrid == nullptr || !std::filesystem::exists(StylePath())) return true;
  platform::IniFile ini(StylePath());
  // Only unticks, relying on BindGrid having ticked every entry. A section without a Width key
  // also reads as 0. Entry k of the list and columns_[k] belong together.
  for (std::size_t k = 0; k < columns_.size(); ++k)
    if (ini.readInteger(FGrid->columnName(columns_[k]), "Width", 0) == 0)
      chklstFiledSelect_->item(static_cast<int>(k))->setCheckState(Qt::Unchecked);
  return true;
}

// Runs each time the dialog is shown, so the grid, FFolder and StyleKeys must be set before that.
// If a folder cannot be made the dialog closes as cancelled, since OK would have nowhere to write.
void TfrmGridStyleConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  std::string error;
  if (!FormShow(error)) {
    platform::ui::messageBox(this, error, "", platform::ui::MsgIcon::Error);
    done(mrCancel);
  }
}

bool TfrmGridStyleConfig::SaveStyle() {
  if (FGrid == nullptr) return false;
  platform::IniFile ini(StylePath());
  if (StyleKeys == TGridStyleKeys::GroupPlugin) return SaveGroupPluginStyle(ini);
  if (StyleKeys == TGridStyleKeys::Vip) return SaveVipStyle(ini);
  // The desk set. HeaderBackGround is the title sample's window colour as a signed decimal number,
  // while the other colours go in as colour texts. Everything is gathered first and written by one
  // writeStrings call.
  std::vector<platform::IniFile::Value> v{
      {kCommon, "HeaderFont", headerFont_.family().toStdString()},
      {kCommon, "HeaderFontSize", std::to_string(headerFont_.pointSize())},
      {kCommon, "HeaderFontColor", colorText(headerColor_)},
      {kCommon, "HeaderBackGround",
       std::to_string(static_cast<std::int32_t>(
           platform::ui::fromQColor(pnlDemoHeader_->palette().color(QPalette::Window))))},
      {kCommon, "HeaderFontStyle", std::to_string(FontStyleToInt(headerFont_))},
      {kCommon, "FontStyle", std::to_string(FontStyleToInt(font_))},
      {kCommon, "HeaderFontCharSet", "134"},
      {kCommon, "FontCharSet", "134"},
      {kCommon, "Font", font_.family().toStdString()},
      {kCommon, "FontSize", std::to_string(font_.pointSize())},
      {kCommon, "FontColor", colorText(fontColor_)},
      {kCommon, "BgColor", colorText(background_)},
      {kCommon, "RowHight", std::to_string(GridStyleRowHeight(font_.pointSize()))}};
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    const std::string section = FGrid->columnName(columns_[k]);
    // Width and Hide come from the same number and so agree: an unticked column is written as
    // Width 0 and Hide 1.
    const int width = WidthToSave(k);
    v.push_back({section, "Width", std::to_string(width)});
    v.push_back({section, "Hide", width > 0 ? "0" : "1"});
  }
  return ini.writeStrings(v);
}

int TfrmGridStyleConfig::WidthToSave(std::size_t entry) const {
  // Unticked: 0; a column shown again comes back 64 pixels wide.
  return GridStyleWidth(chklstFiledSelect_->item(static_cast<int>(entry))->checkState() == Qt::Checked,
                        FGrid->colWidth(columns_[entry]));
}

// Shared by the plug-in and VIP sets. It has no font style keys and no Hide key: these sets mark a
// hidden column by Width 0 alone.
std::vector<platform::IniFile::Value> TfrmGridStyleConfig::FontAndWidthKeys() const {
  std::vector<platform::IniFile::Value> v{
      {kCommon, "HeaderFont", headerFont_.family().toStdString()},
      {kCommon, "HeaderFontSize", std::to_string(headerFont_.pointSize())},
      {kCommon, "HeaderFontColor", colorText(headerColor_)},
      {kCommon, "Font", font_.family().toStdString()},
      {kCommon, "FontSize", std::to_string(font_.pointSize())},
      {kCommon, "FontColor", colorText(fontColor_)},
      {kCommon, "BgColor", colorText(background_)},
      {kCommon, "RowHight", std::to_string(GridStyleRowHeight(font_.pointSize()))}};
  for (std::size_t k = 0; k < columns_.size(); ++k)
    v.push_back({FGrid->columnName(columns_[k]), "Width", std::to_string(WidthToSave(k))});
  return v;
}

bool TfrmGridStyleConfig::SaveGroupPluginStyle(platform::IniFile& ini) {
  std::vector<platform::IniFile::Value> v{{kCommon, "HeaderCharset", "134"},
                                          {kCommon, "HeaderPitch", headerFont_.fixedPitch() ? "2" : "0"}};
  for (auto& value : FontAndWidthKeys()) v.push_back(std::move(value));
  return ini.writeStrings(v);
}

// Two files, one after the other: when the style file fails the price colours are left alone, and
// when ZiZizuv.ini fails the result is false although the style file is already written.
bool TfrmGridStyleConfig::SaveVipStyle(platform::IniFile& ini) {
  if (!ini.writeStrings(FontAndWidthKeys())) return false;
  if (!priceMode_) return true;
  platform::IniFile trade(FFolder / "ZiZizuv.ini");
  return trade.writeStrings({{kPriceStyle, "PriceUpColor", colorText(priceUp_)},
                             {kPriceStyle, "PriceDownColor", colorText(priceDown_)}});
}

void TfrmGridStyleConfig::btnHeaderFontClick() { PickSampleFont(headerFont_, headerColor_); }

void TfrmGridStyleConfig::btnFontClick() { PickSampleFont(font_, fontColor_); }

// The picker works on copies, so a cancelled or missing picker leaves the sample as it was. Font
// and colour are taken over together.
void TfrmGridStyleConfig::PickSampleFont(QFont& font, QColor& color) {
  QFont f = font;
  QColor c = color;
  if (!PickFont || !PickFont(f, c)) return;
  font = f;
  color = c;
  ApplyDemo();
}

void TfrmGridStyleConfig::btn2Click() {
  QColor c = background_;
  if (PickColor && PickColor(c)) {
    background_ = c;
    ApplyDemo();
  }
}

void TfrmGridStyleConfig::pnlPriceUpColorClick() {
  if (PickColor && PickColor(priceUp_)) ShowPriceColors();
}

void TfrmGridStyleConfig::pnlPriceDownColorClick() {
  if (PickColor && PickColor(priceDown_)) ShowPriceColors();
}

// A left button release on a price panel opens its picker. The cast holds because an event of this
// type is a QMouseEvent. The event is then passed on rather than swallowed.
bool TfrmGridStyleConfig::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == pnlPriceUpColor_) pnlPriceUpColorClick();
    if (watched == pnlPriceDownColor_) pnlPriceDownColorClick();
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmGridStyleConfig::btnOKClick() {
  if (!SaveStyle()) {
    platform::ui::messageBox(this, "外观设置无法保存：" + StylePath().string(), "系统提示",
                             platform::ui::MsgIcon::Error);
    return;
  }
  done(mrOk);
}

}  // namespace fxdesk
