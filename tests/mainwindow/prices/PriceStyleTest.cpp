// Style files of the price grids and the two dialogs that write them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "dialogs/ModalResults.h"
#include "dialogs/views/ufrmPriceGridStyleConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "mainwindow/prices/uRCPriceGrid.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/ui/FontColorDialog.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

// Checks the round trip of a price grid's looks through the style files. The appearance dialog or
// SavePriceGridStyle writes a file with sections named after columns, and LoadPriceGridStyle
// applies it to a grid's widths, order and fonts and to the painter's colours for that page. The
// grid needs its columns before a load, because sections are matched to columns by name. The
// self-select dialog is tested at the end with a contract list file instead of a style file. Where
// a modal dialog or message box is expected, a scripted runner or presenter answers it.
class PriceStyleTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir_ / "style");
    grid_.setColumns(PriceGridColumns());
  }
  std::filesystem::path File(const char* name = "Price_ZZ.ini") const { return dir_ / "style" / name; }
  // ASSERT_TRUE ends just this helper on a failure; the calling test runs on.
  void Write(const std::vector<std::string>& lines, const char* name = "Price_ZZ.ini") {
    ASSERT_TRUE(platform::writeGbkLines(File(name), lines));
  }
  std::vector<std::string> Order(int n) const {
    std::vector<std::string> names;
    for (int c = 0; c < n; ++c) names.push_back(grid_.columnName(c));
    return names;
  }
  TRCPriceGrid painter_;
  StringGrid grid_;
};

TEST_F(PriceStyleTest, ReorderCases) {
  // Index is not an absolute slot: in the first case BuyPrice1 with 0 still comes after Code, and
  // CurrentPrice with 1 ends up fourth, behind CodeName. On a tie at 0 Code stays ahead of
  // CurrentPrice.
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> order;
  } cases[] = {
      {{"[CurrentPrice]", "Index=1", "[BuyPrice1]", "Index=0"},
       {"Code", "BuyPrice1", "CodeName", "CurrentPrice"}},
      {{"[CurrentPrice]", "Index=0", "[Code]", "Index=0"}, {"Code", "CurrentPrice", "CodeName", "BuyPrice1"}},
      {{}, {"Code", "CodeName", "CurrentPrice", "BuyPrice1"}},
  };
  for (const Case& c : cases) {
    // A load reorders the grid in place, so each case starts again from the default columns.
    grid_.setColumns(PriceGridColumns());
    Write(c.lines);
    EXPECT_TRUE(painter_.LoadPriceGridStyle(ppZZ, grid_, File()));
    EXPECT_EQ(Order(4), c.order) << (c.lines.empty() ? "" : c.lines[0] + c.lines[1]);
  }
}

TEST_F(PriceStyleTest, WidthsFontsAndColours) {
  Write({"[Code]", "Width=90", "MainFontSize=9", "HeaderFontSize=12", "[CodeName]", "Hide=1", "[Direction]",
         "Width=0", "[CurrentPrice]", "UpColor=clBlue", "MainFontColor=$000000FF"});
  const int shown = grid_.colWidth(grid_.columnByName("BuyPrice1"));
  ASSERT_TRUE(painter_.LoadPriceGridStyle(ppZZ, grid_, File()));
  EXPECT_GE(grid_.colWidth(grid_.columnByName("Code")), 90);
  EXPECT_EQ(grid_.colWidth(grid_.columnByName("BuyPrice1")), shown) << "a missing Width keeps the width";
  EXPECT_EQ(grid_.colWidth(grid_.columnByName("Direction")), 0);
  EXPECT_TRUE(grid_.isColumnHidden(grid_.columnByName("CodeName")));
  // The row heights follow the font sizes given under Code: 9 gives 19, and 12 gives 23 for the
  // header.
  EXPECT_EQ(grid_.dataRowHeight(), 19);
  EXPECT_EQ(grid_.headerRowHeight(), 23);
  // The colour number holds blue, green, red from high to low byte, so $000000FF is pure red.
  EXPECT_EQ(grid_.columnFontColor(grid_.columnByName("CurrentPrice")), QColor(255, 0, 0));
  EXPECT_EQ(painter_.Colors[ppZZ][0].up, QColor(0, 0, 255));
  EXPECT_EQ(painter_.Colors[ppDL][0].up, QColor(255, 0, 0)) << "the other grids keep theirs";
}

TEST_F(PriceStyleTest, BadColourReportsTheFileAndLeavesTheGridUsable) {
  Write({"[Common]", "BgColor=notacolour", "[Code]", "Width=80"});
  std::string error;
  // The bad colour makes the call return false and name the file, yet reading goes on: Code still
  // gets its width.
  EXPECT_FALSE(painter_.LoadPriceGridStyle(ppZZ, grid_, File(), &error));
  EXPECT_NE(error.find("Price_ZZ.ini"), std::string::npos) << error;
  // The update state has to be closed on the failing path as well, or the grid would stay in it.
  EXPECT_FALSE(grid_.isUpdating());
  EXPECT_GE(grid_.colWidth(grid_.columnByName("Code")), 80) << "the rest of the file applies";
}

TEST_F(PriceStyleTest, SaveWritesWidthAndKeepsIndexOfHiddenColumns) {
  Write({"[Direction]", "Index=7"});
  grid_.setColWidth(grid_.columnByName("Direction"), 0);
  TRCPriceGrid::SavePriceGridStyle(grid_, File());
  const platform::IniFile ini(File());
  EXPECT_EQ(ini.readInteger("Direction", "Width", -1), 0);
  // A hidden column keeps the 7 already in the file, not its present position; a shown column such
  // as CurrentPrice gets its 0-based position, 2.
  EXPECT_EQ(ini.readInteger("Direction", "Index", -1), 7);
  EXPECT_EQ(ini.readInteger("CurrentPrice", "Index", -1), 2);
  EXPECT_FALSE(ini.sectionExists("ExchType")) << "untitled stores are not written";
}

TEST_F(PriceStyleTest, AppearanceDialogWritesTheChosenFiles) {
  TfrmPriceGridStyleConfig dialog(nullptr, dir_);
  grid_.setObjectName("AdvGridPrice_DL");
  dialog.BindGrid(grid_, ppDL);
  EXPECT_TRUE(dialog.windowTitle().endsWith("[大连行情]"));
  // The file of the page the dialog is bound to is written without a tick from the user, so its
  // box is disabled.
  EXPECT_FALSE(dialog.chkDL->isEnabled());
  // Untick Direction, then OK with 郑州 ticked as well.
  int row = -1;
  // Column 2 of the list holds the internal column name, the one used for the sections of the
  // file.
  for (int r = 0; r < dialog.advclmngrdSelect->rowCount(); ++r)
    if (dialog.advclmngrdSelect->cell(2, r) == "Direction") row = r;
  ASSERT_GE(row, 0);
  // The click makes Direction the current column, which the colour boxes then edit; the tick in
  // column 0 is separate and decides whether the column is shown.
  emit dialog.advclmngrdSelect->cellClicked(row, 1);
  dialog.advclmngrdSelect->setChecked(0, row, false);
  EXPECT_FALSE(dialog.grpSpecial->isHidden());
  // Box 0 is the colour for a rise; the dialog stores the choice as a colour name, clBlue.
  dialog.ColorBox[0]->setCurrentText("蓝色");
  dialog.chkZZ->setChecked(true);
  dialog.btnYesClick();
  for (const char* name : {"Price_DL.ini", "Price_ZZ.ini"}) {
    const platform::IniFile ini(File(name));
    EXPECT_EQ(ini.readInteger("Direction", "Width", -1), 0) << name;
    EXPECT_EQ(ini.readInteger("Direction", "Hide", -1), 1) << name;
    EXPECT_EQ(ini.readString("Direction", "UpColor"), "clBlue") << name;
    EXPECT_EQ(ini.readInteger("CurrentPrice", "Width", -1), 65) << name;
    EXPECT_FALSE(ini.sectionExists("BuyPrice2")) << "columns without a header are never listed";
  }
  EXPECT_FALSE(std::filesystem::exists(File("Price_SH.ini")));
  // The painter reads the dialog's file: the column is hidden, its colour set.
  ASSERT_TRUE(painter_.LoadPriceGridStyle(ppZZ, grid_, File()));
  EXPECT_EQ(grid_.colWidth(grid_.columnByName("Direction")), 0);
  // Entry 4 of the page's colours belongs to Direction, as entry 0 does to CurrentPrice.
  EXPECT_EQ(painter_.Colors[ppZZ][4].up, QColor(0, 0, 255));
}

// The font dialog gives a sample its font and colour; OK writes both.
TEST_F(PriceStyleTest, AppearanceDialogKeepsTheFontColoursChosen) {
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner installModals{modals};
  // Queues an answer that must be in place before the button is clicked, because the click runs
  // the modal dialog to its end. The cast to a reference throws if another kind of dialog turns
  // up.
  const auto answerFont = [&](const char* color, int size) {
    modals.answerWith([color, size](QDialog& d) {
      auto& fonts = dynamic_cast<platform::ui::FontColorDialog&>(d);
      QFont f = fonts.fontPicker()->currentFont();
      f.setPointSize(size);
      fonts.fontPicker()->setCurrentFont(f);
      fonts.colorBox()->setCurrentIndex(fonts.colorBox()->findText(QString::fromUtf8(color)));
      return static_cast<int>(QDialog::Accepted);
    });
  };
  TfrmPriceGridStyleConfig dialog(nullptr, dir_);
  dialog.BindGrid(grid_, ppZZ);
  answerFont("红色", 14);
  QTest::mouseClick(dialog.findChild<QPushButton*>("btnColHeaderFont"), Qt::LeftButton);
  answerFont("蓝色", 11);
  QTest::mouseClick(dialog.findChild<QPushButton*>("btnRowFont"), Qt::LeftButton);
  EXPECT_TRUE(dialog.pnlMainFontShow->styleSheet().contains("#0000ff"));
  dialog.btnYesClick();
  EXPECT_EQ(dialog.result(), fxdesk::mrOk);
  const platform::IniFile ini(File());
  const std::string first = dialog.FColumns.front().Name;
  EXPECT_EQ(ini.readString(first, "HeaderFontColor"), "clRed");
  EXPECT_EQ(ini.readInteger(first, "HeaderFontSize"), 14);
  EXPECT_EQ(ini.readString(first, "MainFontColor"), "clBlue");
  EXPECT_EQ(ini.readInteger(first, "MainFontSize"), 11);
}

// A style file that cannot be written keeps the dialog open and says so; a
// style folder that cannot be made closes it with the folder's path.
TEST_F(PriceStyleTest, AppearanceDialogReportsWhatItCannotWrite) {
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter installBoxes{boxes};
  std::filesystem::create_directories(File("Price_ZZ.ini"));  // a folder where the file goes
  TfrmPriceGridStyleConfig dialog(nullptr, dir_);
  dialog.BindGrid(grid_, ppZZ);
  dialog.show();
  dialog.btnYesClick();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "外观设置无法保存：" + File("Price_ZZ.ini").string());
  EXPECT_TRUE(dialog.isVisible());

  const std::filesystem::path plain = dir_ / "plain";
  std::ofstream(plain) << "x";  // a file where the account folder should be
  TfrmPriceGridStyleConfig broken(nullptr, plain);
  broken.BindGrid(grid_, ppZZ);
  broken.show();
  // One more box has come without OK being pressed: the style folder is needed by the time the
  // dialog is shown.
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, (plain / "style").string());
  EXPECT_FALSE(broken.isVisible());
  EXPECT_EQ(broken.result(), fxdesk::mrCancel);
}

TEST_F(PriceStyleTest, ApplyAllSpreadsTheCurrentColumn) {
  TfrmPriceGridStyleConfig dialog(nullptr, dir_);
  dialog.BindGrid(grid_, ppSH);
  int row = -1;
  for (int r = 0; r < dialog.advclmngrdSelect->rowCount(); ++r)
    if (dialog.advclmngrdSelect->cell(2, r) == "CurrentPrice") row = r;
  emit dialog.advclmngrdSelect->cellClicked(row, 1);
  for (int i = 0; i < 3; ++i) dialog.ColorBox[static_cast<std::size_t>(i)]->setCurrentText("水绿色");
  dialog.btnApplyAllClick();
  for (const char* name : {"BuyPrice1", "SellPrice1", "AvgPrice", "Direction", "DirectionRange"})
    EXPECT_EQ(dialog.FPriceColors[name][2], "clAqua") << name;
}

TEST_F(PriceStyleTest, SelfSelectDialogMovesAndWrites) {
  platform::ui::ScriptedPresenter boxes;
  // The presenter is a local object installed by pointer, so it is taken out again at the end of
  // the test.
  platform::ui::setMessageBoxPresenter(&boxes);
  TfrmSelfPriceSelect dialog;
  for (const auto& [exch, code, name] :
       {std::tuple{"F1", "SR405", "白糖"}, {"F2", "m2405", "豆粕"}, {"F2", "c2405", "玉米"}}) {
    TContractInfo c{};
    platform::writeFixed(c.futu_exch_type, sizeof c.futu_exch_type, exch);
    platform::writeFixed(c.contract_code, sizeof c.contract_code, code);
    platform::writeFixed(c.contract_name, sizeof c.contract_name, name);
    dialog.FContracts.push_back(c);
  }
  // Contracts, folder and list file are put in place before show, after which the lists are
  // expected to be filled.
  dialog.FConfigDir = dir_;
  ASSERT_TRUE(platform::writeGbkLines(dir_ / "SelectPriceCode.ini", {"c2405|玉米|F2"}));
  dialog.show();
  EXPECT_EQ(dialog.lstAll->count(), 1) << "exchange 1 first";
  // Exchange 2 has m2405 and c2405, but c2405 is already in the saved list, which leaves one to
  // offer.
  dialog.cbbExch->setCurrentIndex(1);
  ASSERT_EQ(dialog.lstAll->count(), 1) << "the selected contract is not offered";
  dialog.lstAll->clearSelection();
  dialog.btnToRightClick();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "请选择合约！");
  dialog.lstAll->setCurrentRow(0);
  // m2405 is added behind c2405, so c2405 is first and cannot move up; moving it down puts m2405
  // ahead in the saved file.
  dialog.btnToRightClick();
  dialog.lstSelect->setCurrentRow(0);
  dialog.btnUPMoveClick();
  EXPECT_EQ(boxes.shown().back().text, "该条记录已经是第一条记录！");
  dialog.btnDownMoveClick();
  dialog.btnOKClick();
  std::vector<std::string> lines;
  platform::readGbkLines(dir_ / "SelectPriceCode.ini", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"m2405|豆粕|F2", "c2405|玉米|F2"}));
  platform::ui::setMessageBoxPresenter(nullptr);
}

}  // namespace
}  // namespace fxdesk
