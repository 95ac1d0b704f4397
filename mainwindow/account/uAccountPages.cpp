/*
 * Runs the account side of the main window: bills, bank transfers, margins, password changes,
 * appointments and history queries. A window or page calls a hook set here, the hook fills a
 * record from the session and operator data, and the link sends it; answers come back through
 * separate calls such as QueryBailInfo, ShowChangePassResult and AddFuturesBankAccount. The margin
 * query serves both the post-login steps and the margin window, and FBailQueryByDialog tells which
 * of them its end belongs to. Passwords are wiped from the local copies once a request has been
 * handed to the link.
 */
#include "mainwindow/account/uAccountPages.h"

#include <system_error>

#include "dialogs/info/uDoneForCA.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryBail.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uAccountRequests.h"
#include "mainwindow/account/uAccountRules.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/account/uCfmmcSite.h"
#include "platform/core/FileIo.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uSharedLists.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

using platform::ui::MsgIcon;

// QueryBailInfo writes this file and the margin window reads it, both under the user folder, so
// the two must keep using one name.
inline constexpr const char* kBailFileName = "BailInfo.csv";

// The link must not be null, because the bank panel is given a reference to it. The hooks set here
// capture this object, so it has to stay at its address while the pages can still call them.
TAccountPages::TAccountPages(IMainWindowServices& services, std::unique_ptr<IAccountLink> link)
    : services_(services), link_(std::move(link)) {
  cfmmc_ = std::make_unique<TCfmmcSite>([this] { return CfmmcAccountOf(services_); },
                                        [this] {
                                          link_->GetCfmmcKey(services_.Session());
                                          services_.ShowWaitingAnswer(FN_GET_CFMMC_KEY);
                                        });
  billPage_ = new TBillPage(TBillPageHost{
      .queryPart =
          [this](bool monthly, std::int32_t date, std::int32_t part) {
            TRequestHeader h = AccountRequestHeader(services_);
            SetBillQuery(h, monthly, date, services_.Operator().MonthBillQueryType, part);
            link_->QuerySettlementBill(h);
          },
      .confirm = [this] { link_->ConfirmBill(BillConfirmRecord(services_)); },
      .print =
          [this](const std::filesystem::path& file) {
            services_.CallHelperLibrary(kPrinterLibrary, file.string());
          },
      // Only the post-login steps wait for a bill: its last part or its
      // failure moves them on; a bill asked for from the page moves no step.
      .billDone =
          [this](bool ok, bool forSteps) {
            if (!forSteps) return;
            // The wait window is told 1 or -1, but the main window gets the same next-step message
            // either way, so a failed bill does not hold up the log-in.
            if (const auto wait = services_.WaitWindow())
              services_.PostToWindow(wait, WM_STEP_PROGRESS, ok ? 1 : -1, 1521);
            services_.PostMainMessage(WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
          },
      .openCfmmcSite = [this] { cfmmc_->OpenCfmmcBillSite(1); }});
  bankPanel_ = new TBankPanel(services_, *link_);
  bankPanel_->checkCertificate = [this] { return CheckCertificate(); };
  bankPanel_->queryFund = [this] { services_.QueryFund(); };
  bailQueryByDialog = [this] { return FBailQueryByDialog; };
  // The path is not needed: the margin window was given its file in NShowCodeBailInfoClick. A
  // hidden window is skipped and gets its file again at the next click.
  onBailWindowRefresh = [this](const std::filesystem::path&) {
    if (bail_ && bail_->isVisible()) bail_->LoadBailFile();
  };
}

TAccountPages::~TAccountPages() {
  // Pages placed into the trade pages belong to them; the others are ours.
  if (billPage_ && !billPage_->parent()) delete billPage_.data();
  if (bankPanel_ && !bankPanel_->parent()) delete bankPanel_.data();
}

// The source is copied twice and moved only at the last use; moving it earlier would leave the
// later takers with an unspecified callable.
void TAccountPages::SetUserDirSource(std::function<std::filesystem::path()> source) {
  userDir_ = source;
  cfmmc_->userDir = source;
  billPage_->userDir = std::move(source);
}

// The operator's account is used if there is one, otherwise the session's. The scrambled PIN is
// stored only when the dialog is accepted, so cancelling keeps the earlier one, which
// CheckCertificate goes on using.
bool TAccountPages::AskCertificatePin(QWidget* owner) {
  TfrmCA form(owner, certlinkFolder);
  const TROperator& op = services_.Operator();
  form.FundAccount = op.FundAccount.empty() ? SessionFundAccount(services_.Session()) : op.FundAccount;
  form.ClientName = op.ClientName;
  form.AccountFolder = UserDir();
  if (platform::ui::showModal(form) != QDialog::Accepted) return false;
  services_.Operator().CertPin = form.ScrambledPin();
  return true;
}

bool TAccountPages::CheckCertificate() {
  const TROperator& op = services_.Operator();
  return CheckTransferCertificate(
      certlinkFolder, op.FundAccount.empty() ? SessionFundAccount(services_.Session()) : op.FundAccount,
      op.ClientName, op.CertPin, UserDir());
}

// The window is built on the first click and kept, so a later owner has no effect. The flag stays
// set until the window closes; while it is set, the end of a margin query refreshes this window
// instead of moving the log-in steps on.
void TAccountPages::NShowCodeBailInfoClick(QWidget* owner) {
  if (!bail_) {
    bail_ = std::make_unique<TfrmQueryBail>(owner);
    bail_->queryBailInfo = [this] { QueryBailInfo(""); };
    bail_->onClosed = [this] { FBailQueryByDialog = false; };
  }
  FBailQueryByDialog = true;
  bail_->SetBailFile(UserDir() / kBailFileName);
  bail_->show();
}

// The form lives on the stack and showModal blocks until it closes. It is therefore announced
// through preService_ and onPreServiceWindow beforehand, so that answers arriving meanwhile can
// reach it, and withdrawn from both before it is destroyed.
void TAccountPages::mniNPreServiceClick(QWidget* owner) {
  if (!services_.Operator().PreServiceMenu) return;
  TfrmPreService form(owner);
  preService_ = &form;
  form.SetTradingDate(services_.Operator().InitDate);
  form.queryPreServiceFlows = [this](const TPreServiceRecord& r) { QueryPreServiceFlows(r); };
  form.bookPreService = [this](const TPreServiceRecord& r) { BookPreService(r); };
  form.cancelPreService = [this](const TPreServiceRecord& r) { CancelPreService(r); };
  form.executePreService = [this](const TPreServiceRecord& r) { ExecutePreService(r); };
  form.loadBanks = [this, &form](int kind) {
    if (kind == 1) {
      // An empty list is not loaded: LoadFuturesBankAccounts has then just sent the query, and the
      // form keeps what it shows.
      const auto lines = LoadFuturesBankAccounts();
      if (!lines.empty()) form.LoadBankList(1, lines);
    } else {
      const auto lines = LoadTransferAccounts();
      if (!lines.empty()) form.LoadBankList(0, lines);
    }
  };
  if (onPreServiceWindow) onPreServiceWindow(&form);
  platform::ui::showModal(form);
  preService_ = nullptr;
  if (onPreServiceWindow) onPreServiceWindow(nullptr);
}

void TAccountPages::mniNQueryHisDataClick(QWidget* owner) {
  if (!services_.Operator().HisQueryMenu) return;
  TfrmQueryHisdata form(owner);
  history_ = &form;
  // A trading date that does not parse as a number becomes 0.
  form.SetTradingDate(platform::parseInt32(services_.Operator().InitDate).value_or(0));
  form.queryHisEntrust = [this](std::int32_t a, std::int32_t b, std::string_view p) {
    QueryHisEntrust(a, b, p);
  };
  form.queryHisBusin = [this](std::int32_t a, std::int32_t b, std::string_view p) { QueryHisBusin(a, b, p); };
  if (onHistoryWindow) onHistoryWindow(&form);
  platform::ui::showModal(form);
  history_ = nullptr;
  if (onHistoryWindow) onHistoryWindow(nullptr);
}

IPreServiceWindow* TAccountPages::PreServiceWindow() const { return preService_.data(); }

// One call per part of the margin list: an empty position starts a new query, "e" ends it, and
// other text asks for the part from that position. At the end the gathered rows are written to the
// margin file and either the margin window or onBailFileWritten is told.
void TAccountPages::QueryBailInfo(std::string_view position) {
  try {
    if (position != "e") {
      // Only the first part clears the list; clearing on a later position would lose the rows
      // gathered so far.
      if (position.empty()) services_.Lists().FContractList.clear();
      TRequestHeader h = AccountRequestHeader(services_);
      SetScrambledToken(h, SessionToken(services_.Session()));
      platform::writeFixed(h.position_str, platform::cutToGbkBytes(position, sizeof h.position_str - 1));
      link_->QueryContractMargins(h);
      return;
    }
    // The mark is set before the hook runs, so a hook that throws or leads back here does not ask
    // a second time.
    if (!entrustsQueried_) {
      entrustsQueried_ = true;
      if (queryEntrustsOnce) queryEntrustsOnce();
    }
    const bool byDialog = bailQueryByDialog && bailQueryByDialog();
    // Posted before the file is written, so a missing user folder or a failed write does not stop
    // the log-in steps.
    if (!byDialog) services_.PostMainMessage(WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
    if (const auto wait = services_.WaitWindow()) services_.PostToWindow(wait, WM_STEP_PROGRESS, 1, 1510);
    const auto dir = UserDir();
    if (dir.empty()) return;
    const auto file = dir / kBailFileName;
    if (!platform::writeGbkLines(file, BailInfoLines(services_.Lists().FContractList))) {
      // No stale table is left for the windows to show.
      std::error_code ec;
      // With an error code the removal does not throw, so the message about the failed write is
      // still the one shown.
      std::filesystem::remove(file, ec);
      services_.ShowStatusMessage(kStatusError, "合约保证金信息无法写入：" + file.string());
      return;
    }
    if (byDialog) {
      if (onBailWindowRefresh) onBailWindowRefresh(file);
    } else if (onBailFileWritten) {
      onBailFileWritten(file);
    }
  } catch (const std::exception& e) {
    services_.ShowStatusMessage(kStatusError, std::string("合约保证金查询失败：") + e.what());
  }
}

// Kind 0 changes the trade password and kind 1 the fund password; another kind sends nothing. The
// passwords come by value, so wiping clears these copies and not the caller's.
void TAccountPages::SendChangePassword(int kind, std::string oldPassword, std::string newPassword) {
  if (kind != 0 && kind != 1) {
    WipeText(oldPassword);
    WipeText(newPassword);
    return;
  }
  TChangePasswordRecord r{};
  platform::writeFixed(r.fund_account, SessionFundAccount(services_.Session()));
  std::string scrambledOld = EncryptText(oldPassword);
  SetScrambledPassword(r, scrambledOld);
  platform::writeFixed(r.op_station, AccountStation(services_));
  // The text is cut to one byte less than the field. FNewPassword is then taken from the field and
  // not from the argument, so the session will later hold exactly what was sent, even when the
  // typed password was too long.
  platform::writeFixed(r.new_password, platform::cutToGbkBytes(newPassword, sizeof r.new_password - 1));
  // The new trade password waits for the answer scrambled, as the session
  // keeps it; a fund password is not kept.
  FNewPassword = kind == 0 ? EncryptText(platform::readFixed(r.new_password)) : std::string();
  if (kind == 0) {
    link_->ChangeTradePassword(r, &services_.Session());
  } else {
    link_->ChangeFundPassword(r);
  }
  // Wiping has to wait until the link has been called, as it is handed this very record.
  WipeField(r.new_password);
  WipeText(oldPassword);
  WipeText(newPassword);
  WipeText(scrambledOld);
}

// Result 0 means failure and any other value success. A failure drops the waiting password and
// leaves the session's as it was; after a fund password change FNewPassword is empty, so the
// session is not touched either.
void TAccountPages::ShowChangePassResult(int result, std::string_view reason) {
  if (result == 0) {
    WipeText(FNewPassword);
    platform::ui::messageBox(nullptr, "密码修改失败！" + std::string(reason), "错误信息", MsgIcon::Error);
    return;
  }
  if (!FNewPassword.empty()) SetSessionPassword(services_.Session(), FNewPassword);
  platform::ui::messageBox(nullptr, "密码修改成功！请牢记新密码！", "操作提示", MsgIcon::Information);
}

void TAccountPages::SendIdentityInfo(std::string_view text) {
  TIdentityInfoRecord r{};
  const TSessionRecord& s = services_.Session();
  platform::writeFixed(r.fund_account, SessionFundAccount(s));
  SetScrambledPassword(r, SessionPassword(s));
  platform::writeFixed(r.op_station, AccountStation(services_));
  platform::writeFixed(r.remark, platform::cutToGbkBytes(text, sizeof r.remark - 1));
  link_->SetIdentityInfo(r);
}

void TAccountPages::QueryPreServiceFlows(TPreServiceRecord record) {
  FillPreServiceHead(services_, record);
  link_->QueryAppointments(record);
}

void TAccountPages::BookPreService(TPreServiceRecord record) {
  FillPreServiceHead(services_, record);
  link_->RegisterAppointment(record);
}

void TAccountPages::CancelPreService(TPreServiceRecord record) {
  FillPreServiceHead(services_, record);
  link_->CancelAppointment(record);
}

void TAccountPages::ExecutePreService(TPreServiceRecord record) {
  FillPreServiceHead(services_, record);
  link_->AppointWithdrawal(record);
  // Clears the fund password in this by-value copy only; the form's own record is not reached from
  // here.
  WipeField(record.fund_password);
}

// Returns what is held now and does not wait: with an empty list the query goes out, and its lines
// are added through AddFuturesBankAccount for a later call.
std::vector<std::string> TAccountPages::LoadFuturesBankAccounts() {
  if (FFuturesBankAccounts.empty()) link_->QueryFuturesBankAccounts(services_.Session());
  return FFuturesBankAccounts;
}

std::vector<std::string> TAccountPages::LoadTransferAccounts() {
  const auto& lines = bankPanel_->TransferAccounts();
  if (lines.empty()) link_->QueryTransferAccounts(services_.Session());
  return lines;
}

// Fills the open appointment window once transfer accounts are there. With none held, the load
// sends the query again and the window is left alone.
void TAccountPages::RefreshTransferAccounts() {
  const auto lines = LoadTransferAccounts();
  if (preService_ && preService_->isVisible() && !lines.empty()) preService_->LoadBankList(0, lines);
}

// A line whose first field is blank is dropped: " |x" goes, "1|x" stays, and a line without "|" is
// judged whole. Repeated lines are not filtered out.
void TAccountPages::AddFuturesBankAccount(std::string_view bankLine) {
  if (platform::trimView(bankLine.substr(0, bankLine.find('|'))).empty()) return;
  FFuturesBankAccounts.emplace_back(bankLine);
}

void TAccountPages::QueryHisEntrust(std::int32_t firstDay, std::int32_t lastDay, std::string_view position) {
  TRequestHeader h = AccountRequestHeader(services_);
  SetHistoryQuery(h, firstDay, lastDay, position);
  // Asks for orders in all states; QueryHisBusin leaves this field as the header and
  // SetHistoryQuery set it.
  platform::writeFixed(h.en_entrust_status, kAllEntrustStatus);
  link_->QueryHistoryEntrusts(h);
}

void TAccountPages::QueryHisBusin(std::int32_t firstDay, std::int32_t lastDay, std::string_view position) {
  TRequestHeader h = AccountRequestHeader(services_);
  SetHistoryQuery(h, firstDay, lastDay, position);
  link_->QueryHistoryBusiness(h);
}

}  // namespace fxdesk
