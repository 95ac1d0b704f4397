#pragma once
// TfrmAbout: the product's name, the running program's version and the
// product's web link.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace fxdesk {

// The product's own configuration of the about box.
inline constexpr char kAboutProductName[] = "岚拓期货网上交易";
inline constexpr char kAboutLegalNotice[] = "本软件受著作权法保护，未经许可不得复制传播。";
inline constexpr char kAboutWebAddress[] = "https://www.example.com/";

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(const std::filesystem::path& program, QWidget* parent = nullptr);

  // Opens the web address; the system shell unless a test sets another.
  std::function<bool(std::string_view)> OpenAddress;

  QLabel* imgMG = nullptr;  // the background picture
  QLabel* lblVersion = nullptr;
  QLabel* lbl5 = nullptr;
  QPushButton* btn1 = nullptr;

  void lbl5Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint dragOffset_;
  bool systemMove_ = false;
};

}  // namespace fxdesk
