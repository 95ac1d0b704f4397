#pragma once
// The bank-futures transfer panel of fxdesk (pnlBank of the page F10银期转账,
// tsBankReq): the shared panel (uBankPanelView.h) with plain password edits,
// and what fxdesk sends: the transfer or bank balance with the scrambled
// session password, the fund-password check. The transfer list grid below it
// is the trade tables' (AdvGridBankReq): the page leaves pnlBankGrid for it.

#include <functional>
#include <string>

#include "mainwindow/account/uBankPanelView.h"

namespace fxdesk {

class IMainWindowServices;
class IAccountLink;
struct TBankReqParam;

class TBankPanel : public TBankPanelView {
  Q_OBJECT

 public:
  TBankPanel(IMainWindowServices& services, IAccountLink& link, QWidget* parent = nullptr);

  bool CheckBankRequest(TBankReqParam& param);
  void SendFundPasswordCheck(std::string fundPassword);

  // Handlers.
  void btnBankReqClick();
  void cbbBankBusiFlagChange();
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

  QLineEdit* FFundPassEdit = nullptr;
  QLineEdit* FBankPassEdit = nullptr;
  QLineEdit* FCheckFundPassEdit = nullptr;

 private:
  IMainWindowServices& services_;
  IAccountLink& link_;
};

}  // namespace fxdesk
