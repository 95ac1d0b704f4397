#pragma once
// The grid appearance dialog (外观自定义): which titled columns of one grid
// are shown, the fonts of its title row and cells and the cells' background.
// It writes the choice into the grid's style file; the caller re-applies the
// file to the grid. The dialog never changes the grid itself.
//
// Three key sets: fxdesk's (style/), the group plug-in's (style/link/) and
// the VIP edition's (style/vip/: fonts, colours, row height, and per column
// only its width). For the VIP edition's price grids it also sets the colours
// of rising and falling prices in ZiZizuv.ini [PriceStyle].

#include <QColor>
#include <QDialog>
#include <QFont>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/IniFile.h"

class QListWidget;
class QPushButton;
class QLabel;
class QMouseEvent;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

enum class TGridStyleKeys : std::uint8_t { Desk, GroupPlugin, Vip };

// The width a column's section gets: 0 unticked; its present width when
// ticked and shown; 64 when ticked but hidden.
int GridStyleWidth(bool ticked, int presentWidth);
// RowHight: the cell font's size + 10.
int GridStyleRowHeight(int fontPointSize);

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
  TGridStyleKeys StyleKeys = TGridStyleKeys::Desk;
  // The VIP price grids: the rise and fall colour panels show, read from and
  // written to ZiZizuv.ini [PriceStyle] of FFolder.
  void SetPriceMode(bool on);
  bool PriceMode() const { return priceMode_; }
  QColor PriceUpColor() const { return priceUp_; }
  QColor PriceDownColor() const { return priceDown_; }

  // Runs on show: makes the style folder and unticks the columns the style
  // file hides. False with error set when the folder cannot be made.
  bool FormShow(std::string& error);
  bool SaveStyle();

  QListWidget* chklstFiledSelect() const { return chklstFiledSelect_; }
  QLabel* pnlDemoHeader() const { return pnlDemoHeader_; }
  QLabel* pnlDemo() const { return pnlDemo_; }
  QLabel* pnlPriceUpColor() const { return pnlPriceUpColor_; }
  QLabel* pnlPriceDownColor() const { return pnlPriceDownColor_; }
  // Font and colour pickers (tests replace them); false when cancelled. The
  // font picker sets the font's colour too.
  std::function<bool(QFont&, QColor&)> PickFont;
  std::function<bool(QColor&)> PickColor;
  void btnHeaderFontClick();
  void btnFontClick();
  void btn2Click();
  void btnOKClick();
  void pnlPriceUpColorClick();
  void pnlPriceDownColorClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyDemo();
  void PickSampleFont(QFont& font, QColor& color);
  // The fonts, colours and row height in Common, and each column's width.
  std::vector<platform::IniFile::Value> FontAndWidthKeys() const;
  bool SaveGroupPluginStyle(platform::IniFile& ini);
  bool SaveVipStyle(platform::IniFile& ini);
  std::filesystem::path StyleFolder() const;
  void ShowPriceColors();
  // The width written for list entry k.
  int WidthToSave(std::size_t entry) const;

  platform::ui::StringGrid* FGrid = nullptr;
  std::vector<int> columns_;  // the grid column of each list entry
  QListWidget* chklstFiledSelect_ = nullptr;
  QLabel* pnlDemoHeader_ = nullptr;
  QLabel* pnlDemo_ = nullptr;
  QLabel* pnlPriceUpColor_ = nullptr;
  QLabel* pnlPriceDownColor_ = nullptr;
  bool priceMode_ = false;
  QColor priceUp_{Qt::red};
  QColor priceDown_{Qt::green};
  QFont headerFont_;
  QColor headerColor_{Qt::black};
  QFont font_;
  QColor fontColor_{Qt::black};
  QColor background_{Qt::white};
};

}  // namespace fxdesk
