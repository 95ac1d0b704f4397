#pragma once
// The price appearance dialog ("外观自定义"): which columns of a price grid
// show, the header and body fonts and background of each column, the grid's
// header, background and selected-row colours and the colours that mark a
// price above, below or equal to its reference. OK writes the style file of
// the bound grid and of the exchange grids ticked under "将配置应用到".

#include <QColor>
#include <QDialog>
#include <QFont>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

struct TColumnStyle {
  std::string Name;
  std::string Header;
  int Width = 65;
  std::string HeaderFontName = "Tahoma";
  int HeaderFontSize = 10;
  std::string HeaderFontColor = "clYellow";
  bool HeaderBold = true, HeaderItalic = false, HeaderUnderline = false, HeaderStrikeOut = false;
  std::string MainFontName = "Tahoma";
  int MainFontSize = 9;
  std::string MainFontColor = "clYellow";
  bool MainBold = true, MainItalic = false, MainUnderline = false, MainStrikeOut = false;
  std::string BgColor = "$00000000";
};

class TfrmPriceGridStyleConfig : public QDialog {
  Q_OBJECT

 public:
  // appDir: the account folder (style files under appDir/style).
  TfrmPriceGridStyleConfig(QWidget* parent, std::filesystem::path appDir);

  // page: the bound grid's price page (0 to 5).
  void BindGrid(platform::ui::StringGrid& grid, int page);
  void LoadStyle(const std::filesystem::path& path);
  // False when the file could not be written.
  bool SaveStyle(const std::filesystem::path& path) const;
  // Runs on show: makes the style folder. False with error (the folder's
  // path) when it cannot be made; the dialog then says so and closes.
  bool FormShow(std::string& error) const;
  void ShowColumn(const std::string& name);
  void StoreColumn(const std::string& name);
  // The contract pages (0 to 4) whose style file OK wrote.
  std::array<bool, 5> ChosenPages() const;

  void btnApplyAllClick();
  void btnYesClick();

  // Font and colour pickers; tests replace them. Return false on cancel.
  std::function<bool(QFont& font, QColor& color)> PickFont;
  std::function<bool(QColor& color)> PickColor;

  std::string FHeaderBgColor, FSelectBgColor, FBgColor;
  std::vector<TColumnStyle> FColumns;
  std::string FCurrentColumn;
  std::map<std::string, std::array<std::string, 3>> FPriceColors;  // up, down, equal
  std::map<std::string, std::array<std::string, 2>> FTrendColors;  // up, down

  platform::ui::StringGrid* advclmngrdSelect = nullptr;
  QGroupBox* grp2 = nullptr;
  QGroupBox* grpSpecial = nullptr;
  QGroupBox* grpOtherPrice = nullptr;
  QLabel* pnlRowHeaderShow = nullptr;
  QLabel* pnlMainFontShow = nullptr;
  QLabel* pnlHeadBg = nullptr;
  QLabel* pnlBoxBg = nullptr;
  QLabel* pnlSelRowBg = nullptr;
  std::array<QLabel*, 3> lbl{};
  std::array<QComboBox*, 3> ColorBox{};
  QCheckBox* chkSelect = nullptr;
  QCheckBox* chkZZ = nullptr;
  QCheckBox* chkDL = nullptr;
  QCheckBox* chkSH = nullptr;
  QCheckBox* chkZJ = nullptr;
  QPushButton* btnApplyAll = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TColumnStyle* Find(const std::string& name);
  std::filesystem::path StyleFile(int page) const;
  void SetSample(QLabel* sample, const QFont& font, const QString& fontColor, const QString& bg);
  void SetSwatch(QLabel* swatch, const std::string& color);
  void SetColorBox(QComboBox* box, const std::string& color);

  void RefreshSamples();

  // What the two samples show: the column being edited.
  QFont headerFont_, mainFont_;
  std::string headerFontColor_, mainFontColor_, bodyBg_;
  std::filesystem::path appDir_;
  platform::ui::StringGrid* grid_ = nullptr;
  int page_ = -1;
  int currentRow_ = -1;
  bool storing_ = false;
};

}  // namespace fxdesk
