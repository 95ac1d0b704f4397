#pragma once
// The grid appearance dialog (外观自定义): which titled columns of one grid
// are shown, the fonts of its title row and cells and the cells' background.
// It writes the choice into the grid's style file; the caller re-applies the
// file to the grid. The dialog never changes the grid itself.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QLabel;

namespace platform {
class IniFile;
}
namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TfrmGridStyleConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmGridStyleConfig(QWidget* parent = nullptr);

  // Font-style code: 0 plain, 1 bold, 2 italic, 3 bold and italic.
  static int FontStyleToInt(const QFont& font);
  static std::string GetStyleName(const std::string& gridName);

  void BindGrid(platform::ui::StringGrid& grid);
  void SetDemoStyle(const QFont& headerFont, const QColor& headerColor, const QFont& font,
                    const QColor& fontColor, const QColor& background);
  std::filesystem::path FFolder;
  std::filesystem::path StylePath() const;
  // The group plug-in's grids keep their style files in style/link/ with a
  // key set of their own: the title font's character set and pitch, the
  // fonts, colours and row height, and per column only its width.
  bool GroupPluginStyle = false;

  // Runs on show: makes the style folder and unticks the columns the style
  // file hides. False with error set when the folder cannot be made.
  bool FormShow(std::string& error);
  bool SaveStyle();

  QListWidget* chklstFiledSelect() const { return chklstFiledSelect_; }
  QLabel* pnlDemoHeader() const { return pnlDemoHeader_; }
  QLabel* pnlDemo() const { return pnlDemo_; }
  // Font and colour pickers (tests replace them); false when cancelled. The
  // font picker sets the font's colour too.
  std::function<bool(QFont&, QColor&)> PickFont;
  std::function<bool(QColor&)> PickColor;
  void btnHeaderFontClick();
  void btnFontClick();
  void btn2Click();
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyDemo();
  void PickSampleFont(QFont& font, QColor& color);
  bool SaveGroupPluginStyle(platform::IniFile& ini);
  // The width written for list entry k.
  int WidthToSave(std::size_t entry) const;

  platform::ui::StringGrid* FGrid = nullptr;
  std::vector<int> columns_;  // the grid column of each list entry
  QListWidget* chklstFiledSelect_ = nullptr;
  QLabel* pnlDemoHeader_ = nullptr;
  QLabel* pnlDemo_ = nullptr;
  QFont headerFont_;
  QColor headerColor_{Qt::black};
  QFont font_;
  QColor fontColor_{Qt::black};
  QColor background_{Qt::white};
};

}  // namespace fxdesk
