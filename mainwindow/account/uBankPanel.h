#pragma once
// The bank-futures transfer panel (pnlBank of the page F10银期转账, tsBankReq):
// bank, transfer type, the fund and bank passwords, the amounts and their
// words, and the fund-password check panel that covers it when shown. The
// transfer list grid below it is the trade tables' (AdvGridBankReq): the page
// leaves pnlBankGrid for it.

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fxdesk {

class IMainWindowServices;
class IAccountLink;
struct TBankReqParam;

// The remark the bank page shows unless Client.ini gives one.
inline constexpr const char* kBuiltInTransferRemark =
    "1、每日出金最多3次，每次最大可转出金额为5万，超出5万需经经纪公司授权。\n"
    "2、大额转帐超出50万需经经纪公司授权。\n"
    "3、可转出资金总额为可取资金的70%，全额出金的需经经纪公司授权。";

class TBankPanel : public QWidget {
  Q_OBJECT

 public:
  TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent = nullptr);

  // Operations the bank answers call.
  void AddTransferAccount(std::string_view bankLine);
  void SetCanDrawMoney(std::string_view text);
  void ShowFundPassCheck(bool show);
  const std::vector<std::string>& TransferAccounts() const { return FTransferAccounts; }

  // The transfer remark below the transfer list: text with line breaks
  // ("\r\n" or "\n"); an empty text brings the built-in remark back.
  void SetTransferRemark(std::string_view text);

  bool CheckBankRequest(TBankReqParam& param);
  void SendFundPasswordCheck(std::string fundPassword);

  // Handlers.
  void btnBankReqClick();
  void cbbBankBusiFlagChange();
  void edtZzBalanceExit();
  void btnCheckFundPassClick();
  void cbbBankIDChange();
  // Enter (character 13) in the check panel's edit runs the check.
  void edtCheckFundPassKeyPress(char key);

  // Before each transfer when the account needs its certificate: true when
  // the check passed. Unset: no check (an account without the right).
  std::function<bool()> checkCertificate;
  // The fund query that refreshes the transferable amount; the periodic
  // trade refresh started by the first transfer.
  std::function<void()> queryFund;
  std::function<void()> startRefresh;

  QWidget* pnlBank = nullptr;
  QComboBox* cbbBankID = nullptr;
  QComboBox* cbbBankBusiFlag = nullptr;
  QLineEdit* FFundPassEdit = nullptr;
  QLineEdit* FBankPassEdit = nullptr;
  QLineEdit* edtCanDrawMoney = nullptr;
  QLineEdit* edtZzBalance = nullptr;
  QLineEdit* edtZzConfirmBalance = nullptr;
  QLineEdit* edtZzBalancCN = nullptr;
  QPushButton* btnBankReq = nullptr;
  QWidget* pnlBankReqCheckFundPass = nullptr;
  QLineEdit* FCheckFundPassEdit = nullptr;
  QPushButton* btnCheckFundPass = nullptr;
  QWidget* pnlBankGrid = nullptr;  // AdvGridBankReq goes here
  QPlainTextEdit* mmoZzRemark = nullptr;

 private:
  IMainWindowServices& services_;
  IAccountLink& link_;
  std::vector<std::string> FTransferAccounts;
};

}  // namespace fxdesk
