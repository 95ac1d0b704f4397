#pragma once
// TfrmCA ("CA"): the certificate PIN dialog shown after log-in for accounts
// that must prove their USB-key certificate. The user picks the certificate
// type and types the PIN; the certificate library checks PIN, validity, owner
// and revocation, writing its progress into lblCAHint. OK ends with the PIN
// kept scrambled for the transfer checks; three wrong PINs end it cancelled.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fxdesk {

class TCertlinkLibrary;

class TfrmCA : public QDialog {
  Q_OBJECT

 public:
  // libraryFolder: where certlink.so lies (the program folder when empty).
  explicit TfrmCA(QWidget* owner = nullptr, std::filesystem::path libraryFolder = {});
  ~TfrmCA() override;

  std::string FundAccount;
  std::string ClientName;
  std::filesystem::path AccountFolder;  // ZiZizuv.ini [Param] EKEYIndex

  // The verified PIN, scrambled (empty until OK).
  const std::string& ScrambledPin() const { return scrambledPin_; }
  int WrongPinCount() const { return wrongPins_; }

  QLabel* lbl2 = nullptr;
  QComboBox* cbbCAType = nullptr;
  QLabel* lbl1 = nullptr;
  QLineEdit* edtPass = nullptr;
  QLabel* lblCAHint = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOKClick();
  void WMCertPasswordError(std::intptr_t wParam, std::intptr_t lParam);
  void WMCertExpiry(std::intptr_t wParam, std::intptr_t lParam);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<TCertlinkLibrary> library_;
  std::string scrambledPin_;
  int wrongPins_ = 0;
};

}  // namespace fxdesk
