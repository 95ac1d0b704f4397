#pragma once
// TfrmCommonLink: the personal links of CommonLink.csv (name, address per
// line) in a grid; a double click opens the row's address. Only web
// addresses (http and https) are opened: the file may come from anywhere, and
// any other target would let it start programs or open local files.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

inline constexpr char kCommonLinkFile[] = "CommonLink.csv";

// True for an address that starts with http:// or https:// (any case).
bool IsWebAddress(std::string_view address);

class TfrmCommonLink : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCommonLink(QWidget* parent = nullptr);

  // Loads the lines (GBK) below the header row; a missing file loads nothing.
  void LoadLinkFile(const std::filesystem::path& file);
  // Opens the address of a data row; nothing for the header, an empty or a
  // non-web address.
  void AdvGrid_LinkDblClickCell(int row, int col);

  std::function<bool(std::string_view)> OpenAddress;

  platform::ui::StringGrid* AdvGrid_Link = nullptr;
  QPushButton* btnOK = nullptr;
};

}  // namespace fxdesk
