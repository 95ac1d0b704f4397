#pragma once
// Fund bar settings (资金栏自定义): which fields the bar shows, in which order,
// and the colours of each field's value. The caller fills the lists and the
// colour texts and reads them back on OK; the dialog touches no file.

#include <QDialog>
#include <array>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;

namespace fxdesk {

class TfrmFrontFundConf : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFrontFundConf(QWidget* parent = nullptr);

  // The fields by number: trimmed label and colour kind (0 one colour,
  // 1 profit / loss, 2 three ratio bands).
  std::array<std::string, 16> FieldLabels;
  std::array<int, 16> FieldKinds{};
  // One colour text per field ("clRed#clGreen" …).
  std::array<std::string, 16> FFieldColors;

  // The field number of a label; -1 when none.
  int FindFundField(const std::string& label) const;
  // The shown fields' numbers in the order of lstShow.
  std::vector<int> ShownFields() const;

  QListWidget* lstAll() const { return lstAll_; }
  QListWidget* lstShow() const { return lstShow_; }
  QComboBox* cbbColorChoose() const { return cbbColorChoose_; }
  QComboBox* ColorBox(int n) const { return boxes_[static_cast<std::size_t>(n)]; }
  QLabel* ColorLabel(int n) const { return labels_[static_cast<std::size_t>(n)]; }

  void cbbColorChooseChange();
  void ColorBox1Change();
  void btnShowClick();
  void btnDisShowClick();
  void btnUpClick();
  void btnDownClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The chosen entry of from goes to the end of to; with none chosen the
  // user is told so.
  void MoveField(QListWidget& from, QListWidget& to, const char* nothingChosen);

  QListWidget* lstAll_ = nullptr;
  QListWidget* lstShow_ = nullptr;
  QComboBox* cbbColorChoose_ = nullptr;
  std::array<QComboBox*, 3> boxes_{};
  std::array<QLabel*, 3> labels_{};
  bool filling_ = false;
};

}  // namespace fxdesk
