#pragma once
// The account services of the VIP main window: the settlement-bill page
// (fxdesk's page with this edition's requests), the bank-transfer panel with
// its certificate and fund-password checks, the booked-transfer window, the
// password change, the history window, the message window and the bill
// window of the post-login steps, and the answers of their requests
// (InstallAnswers). TfrmMain owns one and reaches it through these
// operations; what it needs of other components comes in THooks.
//
// Secrets: the certificate PIN stays scrambled in the operator block and is
// wiped at log-out (LogOut); the passwords of the bank and booking requests
// are wiped from the request records once sent; a new trade password waits
// for the change's answer and is wiped when none comes.

#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/info/ufrmQueryHisdata.h"
#include "vip/window/account/uAccountLink.h"

class QWidget;
class TBizUnpacker;

namespace fxdesk {
class TBillPage;
class TfrmPreService;
class TfrmQueryBill;
class TfrmSysMsg;
struct TPreServiceRecord;
}  // namespace fxdesk

namespace vip {

class IMainWindowServices;
class TProcessRecvData;
class TBankPanel;

// Status-line and box texts of the account answers and operations.
inline constexpr std::string_view kBillQueryFailText = "『查询帐单』失败：";
inline constexpr std::string_view kBillQueryDoneText = "『查帐单』返回成功！";
inline constexpr std::string_view kChangePassNoAnswerText = "密码修改没有收到应答，本次登录仍使用原密码！";

class TAccountPages {
 public:
  struct THooks {
    // The user folder once the post-login steps made it.
    std::function<std::filesystem::path()> userDir;
    // The one-click check box off (before a dialog opens).
    std::function<void()> uncheckQuickEntry;
    // The fund query (1508) of the trade pages.
    std::function<void()> queryFund;
    // The refresh timer's start (the first bank request).
    std::function<void()> startRefresh;
    // The waiting text of a request (TfrmMain.ShowWaitingAnswer).
    std::function<void(std::int32_t functionNo)> showWaiting;
    // The active trade page again, without the 100 ms limit.
    std::function<void()> refreshActivePage;
    // The 250 ms paging check (TfrmMain.CheckQueryFrequency).
    std::function<bool()> checkQueryFrequency;
    // The grid filler (TRCCommnGrid.FillGridByFunction) for a grid by its
    // name; false when it stopped part way. Unset: nothing is filled.
    std::function<bool(platform::ui::StringGrid& grid, TBizUnpacker& u, std::int32_t gridFunction)> fillGrid;
    // The transfer-request grid AdvGridBankReq of the trade pages.
    std::function<platform::ui::StringGrid*()> bankGrid;
    // The history window's columns and its grid export.
    std::function<fxdesk::THisdataColumns()> historyColumns;
    std::function<int(platform::ui::StringGrid& grid, const fxdesk::TfrmQueryHisdata::SaveDialog& askFile,
                      std::string& error)>
        exportGrid;
    // The history window while it is open (null when it closes).
    std::function<void(fxdesk::TfrmQueryHisdata*)> onHistoryWindow;
    // Client.ini [Param] CommFiled: the first flag shows the fills' fee.
    std::function<bool()> feeColumnOn;
    // A helper library with its argument (TfrmMain.RunPickerLibrary): the
    // bill's printing.
    std::function<void(std::string_view library, const std::string& argument)> runHelper;
    // "查询监控中心结算单" (TfrmMain.OpenCfmmcBillSite by button).
    std::function<void()> openCfmmcSite;
    // The system-message text of the 1016 answer.
    std::function<std::string()> systemNotice;
  };

  TAccountPages(IMainWindowServices& services, std::unique_ptr<IAccountLink> link);
  ~TAccountPages();
  TAccountPages(const TAccountPages&) = delete;
  TAccountPages& operator=(const TAccountPages&) = delete;

  THooks& Hooks() { return hooks_; }
  fxdesk::TBillPage& BillPage() const;
  TBankPanel& BankPanel() const;
  IAccountLink& Link() const { return *link_; }
  // Where certlink.so lies (the program folder when empty).
  std::filesystem::path certlinkFolder;

  // The answers of the account requests (201, 452, 1011, 1012, 1013, 1051,
  // 1052, 1053, 1056, 1505, 1507, 1521, 1525, 1527).
  void InstallAnswers(TProcessRecvData& dispatcher);

  // ---- Settlement bill (1521, 1008).
  void QueryBill(std::string_view part);
  // Post-login step 1521.
  void QueryBillForStep();
  void AppendBillText(std::string_view text);
  void ConfirmBill();
  // Post-login step 102: the bill window with the bill file; it moves the
  // steps on when it closes.
  void ShowBillWindow(QWidget* owner, const std::filesystem::path& billFile);
  fxdesk::TfrmQueryBill* BillWindow() const;

  // ---- Bank tab (452, 1011, 1012, 1013, 1056).
  void LoadTransferAccounts();
  void AddTransferAccount(std::string_view line);
  void BankQueryFund();
  void QueryBankTransfers();
  void CheckFundPassword(std::string fundPassword);
  // Trade page 7's refresh: the check edit while the check panel shows,
  // else the accounts (while none are cached), the funds (the timer's) and
  // the transfer requests.
  void RefreshBankPage(bool fromTimer);
  // The certificate check of a transfer, with the PIN of the log-in.
  bool CheckCertificate();

  // ---- Booked transfers (1525, 1051, 1052, 1053, 1527).
  void mniNPreServiceClick(QWidget* owner);
  fxdesk::TfrmPreService* PreServiceWindow() const;
  void LoadFuturesBankAccounts();
  void AddFuturesBankAccount(std::string_view line);
  void QueryPreServiceFlows(const fxdesk::TPreServiceRecord& form);
  void BookPreService(const fxdesk::TPreServiceRecord& form);
  void CancelPreService(const fxdesk::TPreServiceRecord& form);
  void ExecutePreService(const fxdesk::TPreServiceRecord& form);

  // ---- Password change (201).
  void NChangePassClick(QWidget* owner);
  // kind 0 trade password, 1 fund password.
  void ChangePassword(int kind, std::string oldPassword, std::string newPassword);
  void ShowChangePassResult(bool success, std::string_view errorText);

  // ---- History (1505, 1507).
  void mniNQueryHisDataClick(QWidget* owner);
  fxdesk::TfrmQueryHisdata* HistoryWindow() const;
  void QueryHisEntrust(std::int32_t firstDay, std::int32_t lastDay, std::string_view position);
  void QueryHisBusin(std::int32_t firstDay, std::int32_t lastDay, std::string_view position);

  // ---- Message window: kind 0 system notice, 1 personal messages (the
  // message log of today in the user folder). Its close moves the post-login
  // steps on only when a step showed it (forSteps) and waits for it.
  void ShowSysMsgWindow(QWidget* owner, int kind, const std::filesystem::path& messageLog,
                        bool forSteps = false);
  fxdesk::TfrmSysMsg* SysMsgWindow() const;

  // Log-out: the certificate PIN and a password still waiting are wiped.
  void LogOut();

 private:
  std::filesystem::path UserDir() const;
  void BillDone(bool ok, bool forSteps);
  void SendPreService(void (IAccountLink::*send)(const TPreServiceRecord&),
                      const fxdesk::TPreServiceRecord& form);
  void PostPreServiceResult(std::int32_t result);
  void FillHistory(bool entrust, TBizUnpacker& u, std::int32_t gridFunction);

  IMainWindowServices& services_;
  std::unique_ptr<IAccountLink> link_;
  THooks hooks_;
  QPointer<fxdesk::TBillPage> billPage_;
  QPointer<TBankPanel> bankPanel_;
  std::vector<std::string> FFuturesBankAccounts;
  std::string FNewPassword;  // scrambled; the new trade password until its answer
  bool changeAnswered_ = false;
  QPointer<fxdesk::TfrmPreService> preService_;
  QPointer<fxdesk::TfrmQueryHisdata> history_;
  QPointer<fxdesk::TfrmSysMsg> sysMsg_;
  QPointer<fxdesk::TfrmQueryBill> billWindow_;
  bool billWindowForSteps_ = false;
  bool sysMsgForSteps_ = false;
};

}  // namespace vip
