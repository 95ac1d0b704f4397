#pragma once
// The bank-transfer panel as both editions show it (the page F10银期转账,
// tsBankReq): bank, transfer type, the fund and bank passwords, the
// transferable amount, the amounts and their words, the fund-password check
// panel that covers the inputs when shown, the place of the transfer list
// (pnlBankGrid) and the remark. It reads a request off its controls with the
// shared checks. What the editions do with a request is theirs
// (fxdesk::TBankPanel, vip::TBankPanel); how their password edits are made
// and read comes in TBankPasswordEdits.

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fxdesk {

struct TBankRequest;

// The remark the bank page shows unless Client.ini gives one.
inline constexpr const char* kBuiltInTransferRemark =
    "1、每日出金最多3次，每次最大可转出金额为5万，超出5万需经经纪公司授权。\n"
    "2、大额转帐超出50万需经经纪公司授权。\n"
    "3、可转出资金总额为可取资金的70%，全额出金的需经经纪公司授权。";

struct TBankPasswordEdits {
  // A password edit named name, of at most maxLength characters, and the
  // widget its row shows (the edit itself, or the edit with what sits beside
  // it).
  std::function<QLineEdit*(QWidget* parent, const char* name, int maxLength, QWidget*& row)> make;
  // The password typed.
  std::function<std::string(const QLineEdit& edit)> read;
  // The password typed and the text shown, overwritten and emptied.
  std::function<void(QLineEdit& edit)> clear;
  int panelWidth = 240;
};

class TBankPanelView : public QWidget {
  Q_OBJECT

 public:
  TBankPanelView(TBankPasswordEdits edits, QWidget* parent = nullptr);

  // A 452 line ("bank_no|bank_account|bank_name|"); the combo lists fields
  // 0 and 2 and selects its first bank and the first transfer type.
  void AddTransferAccount(std::string_view bankLine);
  const std::vector<std::string>& TransferAccounts() const { return FTransferAccounts; }
  void SetCanDrawMoney(std::string_view text);
  // The check panel covers the inputs (show) or gives them back.
  void ShowFundPassCheck(bool show);
  bool FundPassCheckShown() const { return checkShown_; }
  // The remark: text with "\r\n" or "\n" breaks; empty brings the built-in
  // remark back.
  void SetTransferRemark(std::string_view text);
  void edtZzBalanceExit();

  QWidget* pnlBank = nullptr;
  QComboBox* cbbBankID = nullptr;
  QComboBox* cbbBankBusiFlag = nullptr;
  QLineEdit* edtCanDrawMoney = nullptr;
  QLineEdit* edtZzBalance = nullptr;
  QLineEdit* edtZzConfirmBalance = nullptr;
  QLineEdit* edtZzBalancCN = nullptr;
  QPushButton* btnBankReq = nullptr;
  QWidget* pnlBankReqCheckFundPass = nullptr;
  QPushButton* btnCheckFundPass = nullptr;
  QWidget* pnlBankGrid = nullptr;  // the transfer list goes here
  QPlainTextEdit* mmoZzRemark = nullptr;

 protected:
  // The checks of a request on what the panel shows (a refusal says why and
  // focuses its control); the request when they pass, and the amounts and
  // passwords are then cleared off the panel.
  bool CheckBankRequest(TBankRequest& request);
  // "04 查银行余额" (balance) needs no amounts: they are cleared and disabled
  // (with the fund password when alsoFundPassword), else enabled and cleared.
  void ApplyBusiFlag(bool balance, bool alsoFundPassword);
  QLineEdit* fundPassEdit() const { return fundPass_; }
  QLineEdit* bankPassEdit() const { return bankPass_; }
  QLineEdit* checkPassEdit() const { return checkPass_; }
  const TBankPasswordEdits& edits() const { return edits_; }
  // After the check panel was shown or hidden.
  virtual void FundPassCheckToggled(bool /*shown*/) {}
  // The check panel keeps covering the inputs as their panel is laid out.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TBankPasswordEdits edits_;
  QLineEdit* fundPass_ = nullptr;
  QLineEdit* bankPass_ = nullptr;
  QLineEdit* checkPass_ = nullptr;
  QWidget* fundPassRow_ = nullptr;
  QWidget* bankPassRow_ = nullptr;
  std::vector<std::string> FTransferAccounts;
  bool checkShown_ = false;
};

}  // namespace fxdesk
