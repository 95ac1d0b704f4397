#pragma once
// The account pages of the main window: the settlement-bill page, the bank
// panel, the contract margins, passwords and the identity text, booked
// withdrawals and the history queries. TfrmMain owns one and delegates its
// services here; the pages go into the trade pages (pgcTrade) where the
// trade tables place them.

#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/info/ufrmQueryBail.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uAccountLink.h"

class QWidget;

namespace fxdesk {

class IMainWindowServices;
class IPreServiceWindow;
class TBillPage;
class TBankPanel;
class TCfmmcSite;

class TAccountPages {
 public:
  TAccountPages(IMainWindowServices& services, std::unique_ptr<IAccountLink> link);
  ~TAccountPages();

  TBillPage& BillPage() const { return *billPage_; }
  TBankPanel& BankPanel() const { return *bankPanel_; }
  TCfmmcSite& CfmmcSite() const { return *cfmmc_; }
  IAccountLink& Link() const { return *link_; }
  // Where the user folder is, asked each time (it exists once the post-login
  // steps made it).
  void SetUserDirSource(std::function<std::filesystem::path()> source);
  void SetUserDir(const std::filesystem::path& dir) {
    SetUserDirSource([dir] { return dir; });
  }
  std::filesystem::path UserDir() const { return userDir_(); }

  // ---- Certificate (accounts whose rights hold "M").
  // Where certlink.so lies (the program folder when empty).
  std::filesystem::path certlinkFolder;
  // The PIN dialog after log-in: OK keeps the PIN scrambled in the operator
  // block; false when the user cancelled (the program then ends).
  bool AskCertificatePin(QWidget* owner);
  // The check before each transfer, with the PIN of the dialog.
  bool CheckCertificate();

  // ---- Windows of the menu (their items are the menus' business).
  void NShowCodeBailInfoClick(QWidget* owner);  // "合约保证金信息"
  void mniNPreServiceClick(QWidget* owner);     // "预约服务", modal
  void mniNQueryHisDataClick(QWidget* owner);   // "历史查询", modal
  IPreServiceWindow* PreServiceWindow() const;
  TfrmPreService* PreServiceForm() const { return preService_; }
  TfrmQueryHisdata* HistoryForm() const { return history_; }
  TfrmQueryBail* BailForm() const { return bail_.get(); }
  bool BailQueryByDialog() const { return FBailQueryByDialog; }

  // ---- Contract margins (1510) and "BailInfo.csv".
  void QueryBailInfo(std::string_view position);
  // Called with the file after the last page, when the margin window does
  // not show (the exchange price pages reload from it).
  std::function<void(const std::filesystem::path& bailFile)> onBailFileWritten;
  // Called after the last page when the margin window shows.
  std::function<void(const std::filesystem::path& bailFile)> onBailWindowRefresh;
  std::function<bool()> bailQueryByDialog;
  // The first complete margin query asks for the orders (the orders page's
  // first query after log-in).
  std::function<void()> queryEntrustsOnce;
  // The history window while it is open (null when it closes), so its
  // grids can receive the answers.
  std::function<void(TfrmQueryHisdata*)> onHistoryWindow;
  // The booking window while it is open (null when it closes), so its grid
  // can receive the 1525 answers.
  std::function<void(TfrmPreService*)> onPreServiceWindow;

  // ---- Passwords and identity (201, 1056, 1057).
  void SendChangePassword(int kind, std::string oldPassword, std::string newPassword);
  void ShowChangePassResult(int result, std::string_view reason);
  void SendIdentityInfo(std::string_view text);
  bool NewPasswordPending() const { return !FNewPassword.empty(); }

  // ---- Bookings (1525, 1051, 1053, 1052, 1527).
  void QueryPreServiceFlows(TPreServiceRecord record);
  void BookPreService(TPreServiceRecord record);
  void CancelPreService(TPreServiceRecord record);
  void ExecutePreService(TPreServiceRecord record);
  // Cached futures-side bank lines, or the query when none are cached.
  std::vector<std::string> LoadFuturesBankAccounts();
  // The bank panel's transfer-account lines, or their query (452) when none
  // are cached yet; its answer fills the booking window as well.
  std::vector<std::string> LoadTransferAccounts();
  // The bank page's refresh: the cached lines handed to the booking window
  // while it shows, or their query while none are cached.
  void RefreshTransferAccounts();
  void AddFuturesBankAccount(std::string_view bankLine);

  // ---- History (1505, 1507).
  void QueryHisEntrust(std::int32_t firstDay, std::int32_t lastDay, std::string_view position);
  void QueryHisBusin(std::int32_t firstDay, std::int32_t lastDay, std::string_view position);

 private:
  IMainWindowServices& services_;
  std::unique_ptr<IAccountLink> link_;
  std::function<std::filesystem::path()> userDir_ = [] { return std::filesystem::path(); };
  std::unique_ptr<TCfmmcSite> cfmmc_;
  QPointer<TBillPage> billPage_;
  QPointer<TBankPanel> bankPanel_;
  std::string FNewPassword;  // scrambled while its change waits for the answer
  std::vector<std::string> FFuturesBankAccounts;
  QPointer<TfrmPreService> preService_;
  QPointer<TfrmQueryHisdata> history_;
  std::unique_ptr<TfrmQueryBail> bail_;
  bool FBailQueryByDialog = false;
  bool entrustsQueried_ = false;
};

}  // namespace fxdesk
