#pragma once
// "一键下单(模式一)合约默认手数设置": the default hands of one-click mode 1 per
// contract (QuickCodeDAmount.csv) and per variety (QuickTypeDAmount.csv).
// Both files change only on "确定"; a write that fails is reported and the
// dialog stays open.

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TfrmDefaultAmount : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDefaultAmount(QWidget* parent = nullptr);

  std::string FConfigDir;

  void LoadTables();
  // The error text, empty when both files were written.
  std::string SaveTables();
  // mode 0 add, 1 modify (a successful modify has written the quantity).
  bool CheckCodeEntry(int mode);
  bool CheckVarietyEntry(int mode);
  static void AppendRow(platform::ui::StringGrid& grid, const std::string& code, const std::string& amount);

  platform::ui::StringGrid* AdvGrid_DefaultAmount = nullptr;
  platform::ui::StringGrid* AdvGrid_TypeDefaultAmount = nullptr;
  QLineEdit* edtCodeName = nullptr;
  QLineEdit* edtCodeAmount = nullptr;
  QPushButton* btnCodeAdd = nullptr;
  QPushButton* btnCodeModi = nullptr;
  QPushButton* btnCodeDel = nullptr;
  QLineEdit* edtTypeName = nullptr;
  QLineEdit* edtTypeAmount = nullptr;
  QPushButton* btnTypeAdd = nullptr;
  QPushButton* btnTypeModi = nullptr;
  QPushButton* btnTypeDel = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Side {
    platform::ui::StringGrid* grid;
    QLineEdit* name;
    QLineEdit* amount;
    QPushButton* add;
    QPushButton* modi;
    const char* emptyName;
  };
  bool CheckEntry(const Side& side, int mode);
  void Add(const Side& side);
  void Modify(const Side& side);
  void Delete(const Side& side);
  Side codeSide() const;
  Side typeSide() const;
  bool loaded_ = false;
};

}  // namespace fxdesk
