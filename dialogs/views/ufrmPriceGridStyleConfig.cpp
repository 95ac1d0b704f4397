/*
 * Edits the look of a price grid column by column and writes it to one or more of six style files.
 * BindGrid loads the page's file into FColumns and the special colour maps and shows the first
 * column. One column at a time is edited in working members: a row change stores the column left
 * with StoreColumn and then loads the next with ShowColumn. OK stores the current column and saves
 * the same data to each chosen page's file. Showing the dialog only makes the style folder, so
 * BindGrid has to come before it.
 */
#include "dialogs/views/ufrmPriceGridStyleConfig.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "dialogs/ModalResults.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/FontColorDialog.h"
#include "platform/ui/GridStyleFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using platform::ui::StringGrid;

namespace {

constexpr const char* kPriceColumns[] = {"CurrentPrice", "BuyPrice1", "SellPrice1",
                                         "AvgPrice",     "Direction", "DirectionRange"};
// Indexed directly by page, which must be 0 to 5. The order is shared with kPageTitles and, for 0
// to 4, with the check boxes in BindGrid and ChosenPages; a change of order must be made in all of
// them.
constexpr const char* kStyleFiles[] = {"Price_Select.ini", "Price_ZZ.ini", "Price_DL.ini",
                                       "Price_SH.ini",     "Price_ZJ.ini", "Price_Arbit.ini"};
constexpr const char* kPageTitles[] = {" [自选行情]", " [郑州行情]", " [大连行情]",
                                       " [上海行情]", " [中金行情]", " [组合行情]"};

// Exact names only: BuyPrice1 has three special colours, while BuyPrice is a trend column with
// two.
bool IsPriceColumn(const std::string& name) {
  for (const char* n : kPriceColumns)
    if (name == n) return true;
  return false;
}
bool IsTrendColumn(const std::string& name) { return name == "BuyPrice" || name == "SellPrice"; }

// A colour text as painted; an unreadable text paints as def.
QColor ToColor(const std::string& text, const char* def = "clBlack") {
  auto c = platform::ui::colorFromText(text);
  // def must itself be readable, because the colour is used below without another test.
  if (!c) c = platform::ui::colorFromText(def);
  return platform::ui::toQColor(*c.color);
}

// An unreadable colour text in the file reads as the key's default.
std::string ReadColor(const platform::IniFile& ini, std::string_view section, std::string_view key,
                      const char* def) {
  std::string text = ini.readString(section, key, def);
  return platform::ui::colorFromText(text) ? text : std::string(def);
}

std::string ColorText(const QColor& c) { return platform::ui::colorToText(platform::ui::fromQColor(c)); }

QFont MakeFont(const std::string& name, int size, bool bold, bool italic, bool underline, bool strike) {
  QFont f(QString::fromStdString(name));
  // setPointSize accepts only sizes above 0, so 0 or less becomes 1.
  f.setPointSize(std::max(1, size));
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strike);
  return f;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect r) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(r);
  return b;
}

QLabel* Swatch(QWidget* parent, const char* name, QRect r) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(r);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(Qt::AlignCenter);
  l->setAutoFillBackground(true);
  return l;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text, int x) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, 20, 80, 22);
  return c;
}

}  // namespace

TfrmPriceGridStyleConfig::TfrmPriceGridStyleConfig(QWidget* parent, std::filesystem::path appDir)
    : QDialog(parent), appDir_(std::move(appDir)) {
  setObjectName(QStringLiteral("frmPriceGridStyleConfig"));
  setWindowTitle(QStringLiteral("外观自定义"));
  setFixedSize(482, 509);
  PickFont = [this](QFont& font, QColor& color) { return platform::ui::pickFontAndColor(this, font, color); };
  PickColor = [this](QColor& color) {
    const QColor chosen = QColorDialog::getColor(color, this);
    if (chosen.isValid()) color = chosen;
    return chosen.isValid();
  };

  auto* grpList = new QGroupBox(QStringLiteral("显示字段选择"), this);
  grpList->setObjectName(QStringLiteral("grpList"));
  grpList->setGeometry(8, 8, 170, 430);
  advclmngrdSelect = new StringGrid(grpList, 0);
  advclmngrdSelect->setObjectName(QStringLiteral("advclmngrdSelect"));
  advclmngrdSelect->setGeometry(8, 22, 154, 400);
  // Column 2 is zero wide and carries the column's name, the key under which rowChange finds the
  // style; the user sees the tick and the title.
  advclmngrdSelect->setColumns({{"Select", 0, "", 20, platform::ui::CellAlign::Center, true},
                                {"ColHeader", 1, "", 125},
                                {"ColName", 2, "", 0}});

  auto* grp1 = new QGroupBox(QStringLiteral("通用配置"), this);
  grp1->setObjectName(QStringLiteral("grp1"));
  grp1->setGeometry(186, 8, 288, 110);
  auto* btnHeadBg = Button(grp1, "btnHeadBg", "抬头背景色", {10, 20, 100, 25});
  pnlHeadBg = Swatch(grp1, "pnlHeadBg", {120, 20, 150, 25});
  auto* btnBoxBg = Button(grp1, "btnBoxBg", "窗格背景色", {10, 50, 100, 25});
  pnlBoxBg = Swatch(grp1, "pnlBoxBg", {120, 50, 150, 25});
  auto* btnSelRowBg = Button(grp1, "btnSelRowBg", "选中行背景色", {10, 80, 100, 25});
  pnlSelRowBg = Swatch(grp1, "pnlSelRowBg", {120, 80, 150, 25});

  grp2 = new QGroupBox(QStringLiteral("列配置"), this);
  grp2->setObjectName(QStringLiteral("grp2"));
  grp2->setGeometry(186, 124, 288, 140);
  auto* btnColHeaderFont = Button(grp2, "btnColHeaderFont", "抬头字体", {10, 20, 100, 25});
  pnlRowHeaderShow = Swatch(grp2, "pnlRowHeaderShow", {120, 20, 150, 30});
  auto* btnRowFont = Button(grp2, "btnRowFont", "正文字体", {10, 58, 100, 25});
  auto* btnRowBg = Button(grp2, "btnRowBg", "正文背景色", {10, 88, 100, 25});
  pnlMainFontShow = Swatch(grp2, "pnlMainFontShow", {120, 58, 150, 55});
  btnApplyAll = Button(grp2, "btnApplyAll", "应用到所有列", {120, 116, 150, 22});
  pnlRowHeaderShow->setText(QStringLiteral("示例文字"));
  pnlMainFontShow->setText(QStringLiteral("示例文字"));

  grpSpecial = new QGroupBox(QStringLiteral("特殊配置"), this);
  grpSpecial->setObjectName(QStringLiteral("grpSpecial"));
  grpSpecial->setGeometry(186, 270, 288, 110);
  // The three rows stand at y 22, 50 and 78 and follow the order of the stored colours: up, down,
  // equal.
  for (int i = 0; i < 3; ++i) {
    lbl[static_cast<std::size_t>(i)] = new QLabel(grpSpecial);
    lbl[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("lbl%1").arg(i + 1));
    lbl[static_cast<std::size_t>(i)]->setGeometry(10, 22 + i * 28, 110, 22);
    auto* box = new QComboBox(grpSpecial);
    box->setObjectName(QStringLiteral("ColorBox%1").arg(i + 1));
    box->setGeometry(124, 22 + i * 28, 150, 22);
    platform::ui::fillColorBox(*box);
    ColorBox[static_cast<std::size_t>(i)] = box;
  }

  grpOtherPrice = new QGroupBox(QStringLiteral("将配置应用到"), this);
  grpOtherPrice->setObjectName(QStringLiteral("grpOtherPrice"));
  grpOtherPrice->setGeometry(186, 386, 288, 52);
  chkSelect = Check(grpOtherPrice, "chkSelect", "自选行情", 6);
  chkZZ = Check(grpOtherPrice, "chkZZ", "郑州", 90);
  chkDL = Check(grpOtherPrice, "chkDL", "大连", 140);
  chkSH = Check(grpOtherPrice, "chkSH", "上海", 190);
  chkZJ = Check(grpOtherPrice, "chkZJ", "中金", 240);
  // These boxes stand 50 pixels apart (90, 140, 190, 240), so the width of 80 that Check gives
  // would overlap the next one.
  for (QCheckBox* c : {chkZZ, chkDL, chkSH, chkZJ}) c->setFixedWidth(48);

  btnYes = Button(this, "btnYes", "确定", {300, 470, 80, 28});
  btnNo = Button(this, "btnNo", "取消", {390, 470, 80, 28});

  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNo, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(btnApplyAll, &QPushButton::clicked, this, [this] { btnApplyAllClick(); });
  // The font dialog sets a sample's font and its colour.
  const auto fontButton = [this](QPushButton* b, QFont* font, std::string* color) {
    // The pointers lead to members of this dialog and are copied into the handler, so they stay
    // good after the constructor has returned. The font member itself goes to PickFont: a picker
    // that returns false must leave it unchanged.
    connect(b, &QPushButton::clicked, this, [this, font, color] {
      QColor c = ToColor(*color);
      if (!PickFont || !PickFont(*font, c)) return;
      *color = ColorText(c);
      RefreshSamples();
    });
  };
  fontButton(btnColHeaderFont, &headerFont_, &headerFontColor_);
  fontButton(btnRowFont, &mainFont_, &mainFontColor_);
  connect(btnRowBg, &QPushButton::clicked, this, [this] {
    QColor c = ToColor(bodyBg_);
    if (PickColor && PickColor(c)) {
      bodyBg_ = ColorText(c);
      RefreshSamples();
    }
  });
  // These three colours belong to the whole grid and not to a column, so they go straight into the
  // members SaveStyle writes, without StoreColumn.
  const auto commonButton = [this](QPushButton* b, std::string* target) {
    connect(b, &QPushButton::clicked, this, [this, target] {
      QColor c = ToColor(*target);
      if (PickColor && PickColor(c)) {
        *target = ColorText(c);
        RefreshSamples();
      }
    });
  };
  commonButton(btnHeadBg, &FHeaderBgColor);
  commonButton(btnBoxBg, &FBgColor);
  commonButton(btnSelRowBg, &FSelectBgColor);
  // A row change, by mouse or keys, stores the column left and shows the
  // one entered.
  const auto rowChange = [this](int row) {
    // One click may arrive as both cellClicked and rowChanged; the first test makes the second
    // call do nothing. The size test drops the blank row that BindGrid leaves when there are no
    // columns.
    if (row == currentRow_ || row < 0 || row >= static_cast<int>(FColumns.size())) return;
    // StoreColumn reads the tick of currentRow_, so it has to run before currentRow_ moves on.
    // Going from row 0 to row 2 stores row 0's tick and samples, then ShowColumn loads row 2.
    StoreColumn(FCurrentColumn);
    currentRow_ = row;
    ShowColumn(advclmngrdSelect->cell(2, row));
  };
  connect(advclmngrdSelect, &StringGrid::cellClicked, this, [rowChange](int row, int) { rowChange(row); });
  connect(advclmngrdSelect, &StringGrid::rowChanged, this, rowChange);
  connect(advclmngrdSelect, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    advclmngrdSelect->setChecked(0, row, !advclmngrdSelect->isChecked(0, row));
  });
}

// The pointer leads into FColumns and dies with the next LoadStyle, which clears and refills it.
// An unknown name gives null, which ShowColumn and StoreColumn take as nothing to do.
TColumnStyle* TfrmPriceGridStyleConfig::Find(const std::string& name) {
  for (TColumnStyle& c : FColumns)
    if (c.Name == name) return &c;
  return nullptr;
}

std::filesystem::path TfrmPriceGridStyleConfig::StyleFile(int page) const {
  return appDir_ / "style" / kStyleFiles[page];
}

void TfrmPriceGridStyleConfig::LoadStyle(const std::filesystem::path& path) {
  // Without a file the columns show with the defaults.
  const platform::IniFile ini(path);
  FHeaderBgColor = ReadColor(ini, "Common", "HeaderBgColor", "clBlack");
  FSelectBgColor = ReadColor(ini, "Common", "SelectBgColor", "clNavy");
  FBgColor = ReadColor(ini, "Common", "BgColor", "clBlack");
  // The columns come from the bound grid and not from the file, so without a grid the list stays
  // empty and only the common colours are read.
  FColumns.clear();
  if (!grid_) return;
  for (int col = 0; col < grid_->colCount(); ++col) {
    const std::string header = platform::trimBlanks(grid_->columnCaption(col));
    // Columns without a title are left out of the list, and SaveStyle writes no section for them.
    if (header.empty()) continue;
    TColumnStyle s;
    s.Name = grid_->columnName(col);
    s.Header = header;
    const std::string& n = s.Name;
    // The default is not 0, so a column the file does not know counts as shown and gets its tick
    // in BindGrid.
    s.Width = ini.readInteger(n, "Width", 65, 0, platform::ui::kMaxStyleColumnWidth);
    s.HeaderFontName = ini.readString(n, "HeaderFontName", "Tahoma");
    s.HeaderFontSize = ini.readInteger(n, "HeaderFontSize", 10, platform::ui::kMinStyleFontSize,
                                       platform::ui::kMaxStyleFontSize);
    s.HeaderFontColor = ReadColor(ini, n, "HeaderFontColor", "clYellow");
    s.HeaderBold = ini.readBool(n, "HeaderFontIsBold", true);
    s.HeaderItalic = ini.readBool(n, "HeaderFontIsItalic", false);
    s.HeaderUnderline = ini.readBool(n, "HeaderFontIsUnderLine", false);
    s.HeaderStrikeOut = ini.readBool(n, "HeaderFontIsStrikeout", false);
    s.MainFontName = ini.readString(n, "MainFontName", "Tahoma");
    s.MainFontSize = ini.readInteger(n, "MainFontSize", 9, platform::ui::kMinStyleFontSize,
                                     platform::ui::kMaxStyleFontSize);
    s.MainFontColor = ReadColor(ini, n, "MainFontColor", "clYellow");
    s.MainBold = ini.readBool(n, "MainFontIsBold", true);
    s.MainItalic = ini.readBool(n, "MainFontIsItalic", false);
    s.MainUnderline = ini.readBool(n, "MainFontIsUnderLine", false);
    s.MainStrikeOut = ini.readBool(n, "MainFontIsStrikeout", false);
    s.BgColor = ReadColor(ini, n, "BgColor", "$00000000");
    // These map entries decide later whether SaveStyle writes special colours, and ShowColumn and
    // StoreColumn index them by position: 0 up, 1 down, 2 equal. Trend columns have no third.
    if (IsPriceColumn(n))
      FPriceColors[n] = {ReadColor(ini, n, "UpColor", "clRed"), ReadColor(ini, n, "DownColor", "clLime"),
                         ReadColor(ini, n, "EqualColor", "clWhite")};
    else if (IsTrendColumn(n))
      FTrendColors[n] = {ReadColor(ini, n, "UpColor", "clRed"), ReadColor(ini, n, "DownColor", "clLime")};
    FColumns.push_back(std::move(s));
  }
}

// Writes this dialog's columns whatever page path belongs to, which is how one page's settings
// reach the others. All keys go into one list and a single writeStrings call.
bool TfrmPriceGridStyleConfig::SaveStyle(const std::filesystem::path& path) const {
  std::vector<platform::IniFile::Value> v;
  v.push_back({"Common", "HeaderBgColor", FHeaderBgColor});
  v.push_back({"Common", "SelectBgColor", FSelectBgColor});
  v.push_back({"Common", "BgColor", FBgColor});
  const auto b = [](bool on) { return std::string(on ? "1" : "0"); };
  for (const TColumnStyle& s : FColumns) {
    const std::string& n = s.Name;
    v.push_back({n, "Width", std::to_string(s.Width)});
    v.push_back({n, "HeaderFontName", s.HeaderFontName});
    v.push_back({n, "HeaderFontSize", std::to_string(s.HeaderFontSize)});
    v.push_back({n, "HeaderFontColor", s.HeaderFontColor});
    v.push_back({n, "HeaderFontIsBold", b(s.HeaderBold)});
    v.push_back({n, "HeaderFontIsItalic", b(s.HeaderItalic)});
    v.push_back({n, "HeaderFontIsUnderLine", b(s.HeaderUnderline)});
    v.push_back({n, "HeaderFontIsStrikeout", b(s.HeaderStrikeOut)});
    v.push_back({n, "MainFontName", s.MainFontName});
    v.push_back({n, "MainFontSize", std::to_string(s.MainFontSize)});
    v.push_back({n, "MainFontColor", s.MainFontColor});
    v.push_back({n, "MainFontIsBold", b(s.MainBold)});
    v.push_back({n, "MainFontIsItalic", b(s.MainItalic)});
    v.push_back({n, "MainFontIsUnderLine", b(s.MainUnderline)});
    v.push_back({n, "MainFontIsStrikeout", b(s.MainStrikeOut)});
    v.push_back({n, "BgColor", s.BgColor});
    // Derived from Width, so the two keys cannot disagree: Width 0 gives Hide 1, any other width
    // Hide 0.
    v.push_back({n, "Hide", b(s.Width == 0)});
    if (auto it = FPriceColors.find(n); it != FPriceColors.end()) {
      v.push_back({n, "UpColor", it->second[0]});
      v.push_back({n, "DownColor", it->second[1]});
      v.push_back({n, "EqualColor", it->second[2]});
    } else if (auto t = FTrendColors.find(n); t != FTrendColors.end()) {
      v.push_back({n, "UpColor", t->second[0]});
      v.push_back({n, "DownColor", t->second[1]});
    }
  }
  return platform::IniFile(path).writeStrings(v);
}

// Makes only the folder. The style was read earlier, in BindGrid, so nothing here touches the
// columns.
bool TfrmPriceGridStyleConfig::FormShow(std::string& error) const {
  return platform::ui::makeStyleFolder(appDir_ / "style", error);
}

void TfrmPriceGridStyleConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  std::string error;
  if (!FormShow(error)) {
    platform::ui::messageBox(this, error, "", platform::ui::MsgIcon::Error);
    done(mrCancel);
  }
}

// Call it once per dialog: the page 5 branch shifts the layout relative to where it stands. grid_
// has to be set before LoadStyle, which takes the columns from it.
void TfrmPriceGridStyleConfig::BindGrid(StringGrid& grid, int page) {
  grid_ = &grid;
  page_ = page;
  LoadStyle(StyleFile(page));
  advclmngrdSelect->setRowCount(std::max<int>(1, static_cast<int>(FColumns.size())));
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    const int row = static_cast<int>(i);
    advclmngrdSelect->setChecked(0, row, FColumns[i].Width != 0);
    advclmngrdSelect->setCell(1, row, FColumns[i].Header);
    advclmngrdSelect->setCell(2, row, FColumns[i].Name);
  }
  if (!FColumns.empty()) {
    // Set before setRow, so that a rowChanged from it finds the row already current and does not
    // store samples that were never filled.
    currentRow_ = 0;
    advclmngrdSelect->setRow(0);
    ShowColumn(FColumns.front().Name);
  }
  if (page >= 0 && page <= 5)
    setWindowTitle(QStringLiteral("外观自定义") + QString::fromUtf8(kPageTitles[page]));
  const std::array<QCheckBox*, 5> own = {chkSelect, chkZZ, chkDL, chkSH, chkZJ};
  if (page >= 0 && page <= 4) {
    // The page's own box is ticked and locked, so ChosenPages includes the page being edited.
    own[static_cast<std::size_t>(page)]->setChecked(true);
    own[static_cast<std::size_t>(page)]->setEnabled(false);
  } else if (page == 5) {
    grpOtherPrice->hide();
    // Closes the gap of the hidden group: the height goes from 509 to 459 and the buttons from y
    // 470 to 420.
    setFixedSize(width(), height() - 50);
    btnYes->move(btnYes->x(), btnYes->y() - 50);
    btnNo->move(btnNo->x(), btnNo->y() - 50);
  }
}

void TfrmPriceGridStyleConfig::SetSwatch(QLabel* swatch, const std::string& color) {
  QPalette p = swatch->palette();
  p.setColor(QPalette::Window, ToColor(color));
  swatch->setPalette(p);
}

void TfrmPriceGridStyleConfig::SetSample(QLabel* sample, const QFont& font, const QString& fontColor,
                                         const QString& bg) {
  sample->setFont(font);
  // Text colour and background go through a style sheet, so both must be in a form it reads;
  // RefreshSamples passes name(), which gives #rrggbb.
  sample->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;}").arg(fontColor, bg));
}

void TfrmPriceGridStyleConfig::SetColorBox(QComboBox* box, const std::string& color) {
  platform::ui::selectColorText(*box, color, "clBlack");
}

// Repaints from the working members and stores nothing in FColumns. The title sample stands on the
// common title background, so a change of that colour shows there as well as in its swatch.
void TfrmPriceGridStyleConfig::RefreshSamples() {
  SetSample(pnlRowHeaderShow, headerFont_, ToColor(headerFontColor_).name(), ToColor(FHeaderBgColor).name());
  SetSample(pnlMainFontShow, mainFont_, ToColor(mainFontColor_).name(), ToColor(bodyBg_).name());
  SetSwatch(pnlHeadBg, FHeaderBgColor);
  SetSwatch(pnlBoxBg, FBgColor);
  SetSwatch(pnlSelRowBg, FSelectBgColor);
}

void TfrmPriceGridStyleConfig::ShowColumn(const std::string& name) {
  TColumnStyle* s = Find(name);
  if (!s) return;
  grp2->setTitle(QStringLiteral("列配置[") + QString::fromStdString(s->Header) + QStringLiteral("]"));
  headerFont_ = MakeFont(s->HeaderFontName, s->HeaderFontSize, s->HeaderBold, s->HeaderItalic,
                         s->HeaderUnderline, s->HeaderStrikeOut);
  headerFontColor_ = s->HeaderFontColor;
  mainFont_ = MakeFont(s->MainFontName, s->MainFontSize, s->MainBold, s->MainItalic, s->MainUnderline,
                       s->MainStrikeOut);
  mainFontColor_ = s->MainFontColor;
  bodyBg_ = s->BgColor;
  RefreshSamples();
  FCurrentColumn = name;
  if (IsPriceColumn(name)) {
    const bool direction = name == "Direction" || name == "DirectionRange";
    // Row i matches colour i (up, down, equal); the second text serves the two direction columns,
    // which compare with 0 rather than the settlement price. For Direction, i = 0 shows 大于0 时:
    // with its up colour.
    const char* const texts[3][2] = {
        {"大于结算价时:", "大于0 时:"}, {"小于结算价时:", "小于0 时:"}, {"等于结算价时:", "等于0 时:"}};
    for (std::size_t i = 0; i < 3; ++i) {
      lbl[i]->setText(QString::fromUtf8(texts[i][direction ? 1 : 0]));
      lbl[i]->show();
      ColorBox[i]->show();
      SetColorBox(ColorBox[i], FPriceColors[name][i]);
    }
    grpSpecial->show();
  } else if (IsTrendColumn(name)) {
    lbl[0]->setText(QStringLiteral("  上升趋势:"));
    lbl[1]->setText(QStringLiteral("  下降趋势:"));
    for (std::size_t i = 0; i < 2; ++i) {
      lbl[i]->show();
      ColorBox[i]->show();
      SetColorBox(ColorBox[i], FTrendColors[name][i]);
    }
    lbl[2]->hide();
    ColorBox[2]->hide();
    grpSpecial->show();
  } else {
    grpSpecial->hide();
  }
}

// Writes the working members into the named column, which need not be the current one:
// btnApplyAllClick relies on that.
void TfrmPriceGridStyleConfig::StoreColumn(const std::string& name) {
  TColumnStyle* s = Find(name);
  if (!s) return;
  // The tick comes from the current row and not from name's row; a negative currentRow_ falls back
  // on the grid's own row.
  const int row = currentRow_ >= 0 ? currentRow_ : advclmngrdSelect->row();
  s->Width = advclmngrdSelect->isChecked(0, row) ? 64 : 0;
  s->HeaderFontName = headerFont_.family().toStdString();
  s->HeaderFontSize = headerFont_.pointSize();
  s->HeaderFontColor = headerFontColor_;
  s->HeaderBold = headerFont_.bold();
  s->HeaderItalic = headerFont_.italic();
  s->HeaderUnderline = headerFont_.underline();
  s->HeaderStrikeOut = headerFont_.strikeOut();
  s->MainFontName = mainFont_.family().toStdString();
  s->MainFontSize = mainFont_.pointSize();
  s->MainFontColor = mainFontColor_;
  s->MainBold = mainFont_.bold();
  s->MainItalic = mainFont_.italic();
  s->MainUnderline = mainFont_.underline();
  s->MainStrikeOut = mainFont_.strikeOut();
  s->BgColor = bodyBg_;
  // isHidden tells an explicit hide() apart from a dialog that is not on screen yet; isVisible
  // would be false in both cases. With an ordinary column current the boxes may still hold an
  // earlier column's colours, so they must not be stored.
  if (grpSpecial->isHidden()) return;
  if (IsPriceColumn(name)) {
    // With a trend column current the third box is hidden: applying BuyPrice to CurrentPrice
    // copies up and down and keeps its equal colour.
    for (std::size_t i = 0; i < 3; ++i)
      if (!ColorBox[i]->isHidden()) FPriceColors[name][i] = platform::ui::colorBoxText(*ColorBox[i]);
  } else if (IsTrendColumn(name)) {
    for (std::size_t i = 0; i < 2; ++i)
      if (!ColorBox[i]->isHidden()) FTrendColors[name][i] = platform::ui::colorBoxText(*ColorBox[i]);
  }
}

// Changes only FColumns and the colour maps; the files follow on OK.
void TfrmPriceGridStyleConfig::btnApplyAllClick() {
  // Every column takes the samples and the current row's check box; the
  // special columns take the current column's special colours.
  for (std::size_t i = 0; i < FColumns.size(); ++i) StoreColumn(FColumns[i].Name);
}

std::array<bool, 5> TfrmPriceGridStyleConfig::ChosenPages() const {
  // Page 5 has no boxes to offer and answers with all false; btnYesClick adds the page itself.
  if (page_ == 5) return {};
  return {chkSelect->isChecked(), chkZZ->isChecked(), chkDL->isChecked(), chkSH->isChecked(),
          chkZJ->isChecked()};
}

void TfrmPriceGridStyleConfig::btnYesClick() {
  // The current column is otherwise stored only when its row is left or by btnApplyAllClick, so
  // without this the last edits would be missing from the files.
  StoreColumn(FCurrentColumn);
  std::vector<int> pages;
  const std::array<bool, 5> chosen = ChosenPages();
  // Page 1 with the box of page 0 ticked too gives {0, 1}; page 5 gives {5}.
  for (int p = 0; p < 5; ++p)
    if (chosen[static_cast<std::size_t>(p)]) pages.push_back(p);
  if (page_ == 5) pages.push_back(5);
  // A file that cannot be written keeps the dialog open with the choice.
  for (int p : pages) {
    if (SaveStyle(StyleFile(p))) continue;
    // Pages earlier in the list are already written at this point; a second OK writes them again.
    platform::ui::messageBox(this, "外观设置无法保存：" + StyleFile(p).string(), "系统提示",
                             platform::ui::MsgIcon::Error);
    return;
  }
  done(mrOk);
}

}  // namespace fxdesk
