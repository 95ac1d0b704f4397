#pragma once
// TfrmPreService ("预约服务"): booked withdrawals. The investor books a
// withdrawal, lists the bookings of a date range, cancels one or executes a
// booked withdrawal (TfrmInputPreService asks the fund password and amount).
// The window fills a TPreServiceRecord and hands it to the main window, which
// completes its head and sends it; results come back as WM_PRESERVICE_RESULT.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WindowMessages.h"
#include "platform/ui/MessageForm.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/seam/IAnswerViews.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QAction;
class TBizUnpacker;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

struct TPreServiceBank {
  std::int32_t bankNo = -1;
  std::string bankAccount;
  std::string bankName;
  std::string bankNoText;  // the bank number as the back end wrote it ("0102")
};

class TfrmPreService : public QDialog, public platform::ui::MessageForm, public IPreServiceWindow {
  Q_OBJECT

 public:
  explicit TfrmPreService(QWidget* owner = nullptr);
  ~TfrmPreService() override;

  // The main window's trading date (YYYYMMDD or yyyy-mm-dd); the dates open
  // on it, or on today when it does not read as a date.
  void SetTradingDate(std::string_view date);

  // Requests through the main window, and its cached bank lines.
  std::function<void(const TPreServiceRecord&)> queryPreServiceFlows, bookPreService, cancelPreService,
      executePreService;
  std::function<void(int kind)> loadBanks;  // asks the main window for the kind's lines

  // IPreServiceWindow
  bool IsShowing() const override { return isVisible(); }
  void AddBank(int kind, std::string_view bankNo, std::string_view bankAccount,
               std::string_view bankName) override;
  platform::WindowHandle Handle() const override { return handle(); }

  void LoadBankList(int kind, const std::vector<std::string>& lines);
  // The bank list box from the kind's records (0 transfer, 1 futures side).
  void FillBankCombo(int kind);
  void ClearBankList(int kind);
  const std::vector<TPreServiceBank>& Banks(int kind) const;
  std::string BankAccountAt(int kind, int index) const;
  bool BuildBooking(TPreServiceRecord& record);
  // The answer of 1525 into the grid (the main window's grid filler for
  // AdvGridPreService lands here).
  void FillFromAnswer(TBizUnpacker& unpacker);
  void WMPreServiceResult(platform::WParam wParam, platform::LParam lParam);

  void btnQueryClick();
  void cbbFundPretypeChange();
  void cbbFundPreBankListChange();
  void btnBtnBaspeakFundOkClick();
  void btnBtnBaspeakFundCancelClick();
  void btnDropPreServiceClick();
  void btnDoPreServiceClick();

  QDateEdit* dtpDateTimeQueryBaspeakFundStart = nullptr;
  QDateEdit* dtpDateTimeQueryBaspeakFundEnd = nullptr;
  QPushButton* btnQuery = nullptr;
  QPushButton* btnDoPreService = nullptr;
  QPushButton* btnDropPreService = nullptr;
  platform::ui::StringGrid* AdvGridPreService = nullptr;
  QComboBox* cbbFundPretype = nullptr;
  QComboBox* cbbFundPreBankList = nullptr;
  QLineEdit* edtFund_account = nullptr;
  QLineEdit* edtBaspeakFundBalance = nullptr;
  QDateEdit* dtpDtpBaspeakFundPreDate = nullptr;
  QLineEdit* edtEdtBaspeakFundRemark = nullptr;
  QPushButton* btnBtnBaspeakFundOk = nullptr;
  QPushButton* btnBtnBaspeakFundCancel = nullptr;
  QPushButton* btnExit = nullptr;
  // The grid's pop-up menu: "预约取款" and "预约作废" on the row clicked.
  QMenu* pmPreService = nullptr;
  QAction* mniNDoPreDraw = nullptr;
  QAction* mniNDropPre = nullptr;

  // The main window's trading date, set before showing.
  std::string FTradingDate;

 private:
  int BankKind() const;
  void ResetDates();
  std::string RowValue(const char* column) const;
  std::vector<TPreServiceBank>& BankList(int kind);

  std::vector<TPreServiceBank> FTransferBanks;  // kind 0
  std::vector<TPreServiceBank> FFuturesBanks;   // kind 1
};

// TfrmInputPreService ("预约取款"): the fund password and the amount of a
// booked withdrawal.
class TfrmInputPreService : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmInputPreService(QWidget* owner = nullptr);
  std::string FBookedAmount;
  bool CheckInput();
  std::string GetFundPassword() const;
  std::string GetDrawAmount() const;  // "-" and the amount

  QLineEdit* edtFundPassword = nullptr;
  QLineEdit* edtDrawMoney = nullptr;
  QLineEdit* edtPreMoney = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace fxdesk
