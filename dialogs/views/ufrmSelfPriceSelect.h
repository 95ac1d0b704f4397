#pragma once
// The self-select dialog: chooses and orders the contracts (mode 0,
// SelectPriceCode.ini) or combinations (mode 1, SelectArbiPriceCode.ini) of
// the main window's self-selected price pages. Available contracts come from
// the contract list, combinations from the per-exchange files F<n>AC.dat,
// which the main window fetches when one is missing.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tradelink/records/uContractRecords.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace fxdesk {

class TfrmSelfPriceSelect : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelfPriceSelect(QWidget* parent = nullptr);

  int FMode = 0;
  std::filesystem::path FConfigDir;            // the account folder
  std::vector<TContractInfo> FContracts;       // mode 0: the contract list
  std::vector<std::string> FSelectedLines;     // what OK writes
  std::function<void(int n)> QueryArbitCodes;  // TfrmMain.QueryArbitCodes
  // "上移" / "下移" with nothing chosen, or at the first / last line, say so;
  // off (the VIP edition) they do nothing.
  bool FWarnAtEdges = true;

  void FillAvailable(int n);
  void RefreshCodeList();
  void ShowSelected();

  void btnToRightClick();
  void btnAllToRightClick();
  void btnToLeftClick();
  void btnAllToLeftClick();
  void btnUPMoveClick();
  void btnDownMoveClick();
  void btnOKClick();

  QComboBox* cbbExch = nullptr;
  QListWidget* lstAll = nullptr;
  QListWidget* lstSelect = nullptr;
  QPushButton* btnToRight = nullptr;
  QPushButton* btnAllToRight = nullptr;
  QPushButton* btnToLeft = nullptr;
  QPushButton* btnAllToLeft = nullptr;
  QPushButton* btnUPMove = nullptr;
  QPushButton* btnDownMove = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::filesystem::path SelectFile() const;
  int Exchange() const;
  bool shown_ = false;
};

}  // namespace fxdesk
