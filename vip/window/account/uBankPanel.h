#pragma once
// The bank-transfer panel of the VIP main window (tsBankReq, "F10银期转账"):
// bank, transfer type, the fund and bank passwords in masked edits with
// their on-screen keyboard buttons, the amounts and their words, the
// fund-password check panel that covers it when the settings ask for it, and
// the remark below the transfer list (the trade tables' AdvGridBankReq goes
// into pnlBankGrid).
//
// It shares fxdesk's request checks (CheckBankRequest) and remark; it
// differs in its masked edits and keyboard buttons and in "04 查银行余额"
// also disabling the fund password.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace fxdesk {
class TfrmKeyBoard;
class TPasswordEdit;
}  // namespace fxdesk

namespace vip {

class IMainWindowServices;
class IAccountLink;
struct TBankReqParam;

class TBankPanel : public QWidget {
  Q_OBJECT

 public:
  TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent = nullptr);
  ~TBankPanel() override;

  // TfrmMain.AddTransferAccount: a 452 line; the combo lists field 0 and 2.
  void AddTransferAccount(std::string_view bankLine);
  const std::vector<std::string>& TransferAccounts() const { return FTransferAccounts; }
  void SetCanDrawMoney(std::string_view text);
  // TfrmMain.SetBankCheckPanel: the check panel covers the transfer inputs
  // (show), or gives them back once the fund password was checked.
  void ShowFundPassCheck(bool show);
  bool FundPassCheckShown() const;
  // The remark: text with "\r\n" or "\n" breaks; empty brings the built-in
  // remark back.
  void SetTransferRemark(std::string_view text);

  // Handlers.
  void btnBankReqClick();
  void cbbBankBusiFlagChange();
  void cbbBankIDChange();
  void edtZzBalanceExit();
  void btnCheckFundPassClick();
  void edtCheckFundPassKeyPress(char key);
  void btnKBFundClick();
  void btnKBBankClick();
  void btnKBCheckClick();

  // Before each transfer when the account needs its certificate: true when
  // the check passed.
  std::function<bool()> checkCertificate;
  // The fund query (cbbBankIDChange), the refresh timer's start (the first
  // request), the waiting text of a request, the fund-password check 1056.
  std::function<void()> queryFund;
  std::function<void()> startRefresh;
  std::function<void(std::int32_t functionNo)> showWaiting;
  std::function<void(std::string fundPassword)> checkFundPassword;

  QWidget* pnlBank = nullptr;
  QComboBox* cbbBankID = nullptr;
  QComboBox* cbbBankBusiFlag = nullptr;
  fxdesk::TPasswordEdit* FFundPassEdit = nullptr;
  fxdesk::TPasswordEdit* FBankPassEdit = nullptr;
  QToolButton* btnKBFund = nullptr;
  QToolButton* btnKBBank = nullptr;
  QLineEdit* edtCanDrawMoney = nullptr;
  QLineEdit* edtZzBalance = nullptr;
  QLineEdit* edtZzConfirmBalance = nullptr;
  QLineEdit* edtZzBalancCN = nullptr;
  QPushButton* btnBankReq = nullptr;
  QWidget* pnlBankReqCheckFundPass = nullptr;
  fxdesk::TPasswordEdit* FCheckFundPassEdit = nullptr;
  QToolButton* btnKBCheck = nullptr;
  QPushButton* btnCheckFundPass = nullptr;
  QWidget* pnlBankGrid = nullptr;
  QPlainTextEdit* mmoZzRemark = nullptr;
  fxdesk::TfrmKeyBoard* KeyBoard() const { return keyboard_.get(); }

 private:
  bool CheckRequest(TBankReqParam& param);
  void ToggleKeyboard(fxdesk::TPasswordEdit* edit);

  IMainWindowServices& services_;
  IAccountLink& link_;
  std::vector<std::string> FTransferAccounts;
  std::unique_ptr<fxdesk::TfrmKeyBoard> keyboard_;
  bool checkShown_ = false;
};

}  // namespace vip
