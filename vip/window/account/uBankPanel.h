#pragma once
// The bank-transfer panel of the VIP main window: the shared panel
// (mainwindow/account/uBankPanelView.h) with this edition's masked password
// edits and their on-screen keyboard buttons (btnKBFund, btnKBBank,
// btnKBCheck), "04 查银行余额" also disabling the fund password, and what it
// sends: the transfer or bank balance with the session's password, the
// fund-password check (through its owner).

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/account/uBankPanelView.h"

class QToolButton;

namespace fxdesk {
class TfrmKeyBoard;
class TPasswordEdit;
}  // namespace fxdesk

namespace vip {

class IMainWindowServices;
class IAccountLink;

class TBankPanel : public fxdesk::TBankPanelView {
  Q_OBJECT

 public:
  TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent = nullptr);
  ~TBankPanel() override;

  // Handlers.
  void btnBankReqClick();
  void cbbBankBusiFlagChange();
  void cbbBankIDChange();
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

  fxdesk::TPasswordEdit* FFundPassEdit = nullptr;
  fxdesk::TPasswordEdit* FBankPassEdit = nullptr;
  fxdesk::TPasswordEdit* FCheckFundPassEdit = nullptr;
  QToolButton* btnKBFund = nullptr;
  QToolButton* btnKBBank = nullptr;
  QToolButton* btnKBCheck = nullptr;
  fxdesk::TfrmKeyBoard* KeyBoard() const { return keyboard_.get(); }

 private:
  // The keyboard typing into the check edit goes with the check panel.
  void FundPassCheckToggled(bool shown) override;
  void ToggleKeyboard(fxdesk::TPasswordEdit* edit);

  IMainWindowServices& services_;
  IAccountLink& link_;
  std::unique_ptr<fxdesk::TfrmKeyBoard> keyboard_;
};

}  // namespace vip
