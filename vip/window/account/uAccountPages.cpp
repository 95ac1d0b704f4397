/*
 * Runs the account side of the VIP main window: it turns user actions, refreshes and post-login
 * steps into request records, sends them through the link and shows what comes back. Answers
 * return through the dispatcher's handlers, which find an open dialog by its pointer and drop what
 * has no window left. Account lists are asked for once and then served from memory. Request
 * records are filled, sent and wiped in that order, which works because the link takes a copy.
 * Flags record whether a closing window has to move the post-login steps on.
 */
#include "vip/window/account/uAccountPages.h"

#include <cstring>

#include "dialogs/ModalResults.h"
#include "dialogs/info/uDoneForCA.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/account/uHistoryPaging.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/seam/uWindowMessages.h"
#include "vip/dialogs/info/uInfoWindows.h"
#include "vip/dialogs/lock/uLockDialogs.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/window/account/uAccountRequests.h"
#include "vip/window/account/uBankPanel.h"

namespace vip {

using platform::ui::MsgIcon;

// Creates both pages without a parent and wires them to this object. The callbacks look into
// hooks_ when they run, so the hooks may be set after construction; an unset hook makes its action
// do nothing.
TAccountPages::TAccountPages(IMainWindowServices& services, std::unique_ptr<IAccountLink> link)
    : services_(services), link_(std::move(link)) {
  billPage_ = new fxdesk::TBillPage(fxdesk::TBillPageHost{
      .queryPart =
          [this](bool monthly, std::int32_t date, std::int32_t part) {
            // The page asks for one part at a time, so a fresh header is built and wiped for each
            // part.
            TRequestHeader h = AccountRequestHeader(services_);
            fxdesk::SetBillQuery(h, monthly, date, services_.Operator().MonthBillQueryType, part);
            link_->QuerySettlementBill(h);
            WipeRecord(h);
          },
      .confirm = [this] { ConfirmBill(); },
      .print =
          [this](const std::filesystem::path& file) {
            if (hooks_.runHelper) hooks_.runHelper(fxdesk::kPrinterLibrary, file.string());
          },
      .billDone = [this](bool ok, bool forSteps) { BillDone(ok, forSteps); },
      .openCfmmcSite =
          [this] {
            if (hooks_.openCfmmcSite) hooks_.openCfmmcSite();
          }});
  billPage_->userDir = [this] { return UserDir(); };
  bankPanel_ = new TBankPanel(services_, *link_);
  bankPanel_->checkCertificate = [this] { return CheckCertificate(); };
  bankPanel_->queryFund = [this] { BankQueryFund(); };
  bankPanel_->startRefresh = [this] {
    if (hooks_.startRefresh) hooks_.startRefresh();
  };
  bankPanel_->showWaiting = [this](std::int32_t functionNo) {
    if (hooks_.showWaiting) hooks_.showWaiting(functionNo);
  };
  bankPanel_->checkFundPassword = [this](std::string password) { CheckFundPassword(std::move(password)); };
}

// QPointer turns null when a parent has already deleted its page, so a page is not deleted twice
// here.
TAccountPages::~TAccountPages() {
  // Pages placed into the trade pages belong to them; the others are ours.
  if (billPage_ && !billPage_->parent()) delete billPage_.data();
  if (bankPanel_ && !bankPanel_->parent()) delete bankPanel_.data();
}

// This getter and the next dereference without a check, so they may be called only while the pages
// exist. The window getters below return null when their window is not there.
fxdesk::TBillPage& TAccountPages::BillPage() const { return *billPage_; }
TBankPanel& TAccountPages::BankPanel() const { return *bankPanel_; }
fxdesk::TfrmQueryBill* TAccountPages::BillWindow() const { return billWindow_; }
fxdesk::TfrmPreService* TAccountPages::PreServiceWindow() const { return preService_; }
fxdesk::TfrmQueryHisdata* TAccountPages::HistoryWindow() const { return history_; }
fxdesk::TfrmSysMsg* TAccountPages::SysMsgWindow() const { return sysMsg_; }

// Gives an empty path while no hook is set.
std::filesystem::path TAccountPages::UserDir() const {
  return hooks_.userDir ? hooks_.userDir() : std::filesystem::path();
}

// ---------------------------------------------------------------------------
// Settlement bill

void TAccountPages::QueryBill(std::string_view part) { billPage_->QueryBill(part); }

void TAccountPages::QueryBillForStep() { billPage_->QueryBillForStep(); }

void TAccountPages::AppendBillText(std::string_view text) { billPage_->AppendBillText(text); }

// Tells the wait window, if there is one, 1 for success or -1 for failure, then posts the next
// step in both cases, so a failed bill does not hold up the log-in.
void TAccountPages::BillDone(bool ok, bool forSteps) {
  // Only the post-login steps wait for a bill: a bill asked for from the
  // page moves no step.
  if (!forSteps) return;
  if (const platform::WindowHandle wait = services_.WaitWindow())
    services_.PostToWindow(wait, fxdesk::WM_STEP_PROGRESS, ok ? 1 : -1, FN_QUERY_SETTLEMENT_BILL);
  services_.PostMainMessage(fxdesk::WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
}

// Serves the bill page and the bill window alike, as both confirm through this method.
void TAccountPages::ConfirmBill() {
  TBillConfirmRecord r = BillConfirmRecord(services_);
  link_->ConfirmBill(r);
  WipeRecord(r);
}

void TAccountPages::ShowBillWindow(QWidget* owner, const std::filesystem::path& billFile) {
  // The window is built on the first call and reused afterwards. If it was destroyed meanwhile,
  // for example with its owner, the pointer is null and a new one is built.
  if (!billWindow_) {
    billWindow_ = new fxdesk::TfrmQueryBill(
        fxdesk::TBillWindowHooks{[this] { ConfirmBill(); },
                                 [this] {
                                   if (!billWindowForSteps_) return;
                                   // Cleared before posting, so one showing moves the steps on
                                   // once, however often the close hook runs.
                                   billWindowForSteps_ = false;
                                   services_.PostMainMessage(fxdesk::WM_NEXT_STEP, kFixedTagValue, 0);
                                 }},
        owner);
  }
  // Set on each showing, because the close hook of the reused window has cleared it.
  billWindowForSteps_ = true;
  billWindow_->LoadBillFile(billFile);
  billWindow_->show();
}

// ---------------------------------------------------------------------------
// Bank tab

void TAccountPages::LoadTransferAccounts() {
  // The first call finds no lines, sends the query and returns; the answer then fills the panel
  // and, if open, the booking window. Later calls send nothing and load the window from the stored
  // lines.
  const std::vector<std::string>& lines = bankPanel_->TransferAccounts();
  if (lines.empty()) {
    link_->QueryTransferAccounts(services_.Session());
    return;
  }
  if (preService_ && preService_->isVisible()) preService_->LoadBankList(0, lines);
}

void TAccountPages::AddTransferAccount(std::string_view line) { bankPanel_->AddTransferAccount(line); }

void TAccountPages::BankQueryFund() {
  if (hooks_.queryFund) hooks_.queryFund();
}

void TAccountPages::QueryBankTransfers() {
  link_->QueryTransferRequests(services_.Session());
  if (hooks_.showWaiting) hooks_.showWaiting(FN_QUERY_TRANSFER_REQUESTS);
}

// Takes the password by value so that it can wipe its own text before the request goes out; the
// record is wiped after sending.
void TAccountPages::CheckFundPassword(std::string fundPassword) {
  TFundPasswordRecord r{};
  platform::writeFixed(r.fund_account, SessionFundAccount(services_.Session()));
  // The limit counts GBK bytes, not characters: a Chinese character uses two of them.
  platform::writeFixed(r.fund_password, platform::cutToGbkBytes(fundPassword, sizeof r.fund_password));
  platform::writeFixed(r.op_station, AccountStation(services_.Operator()));
  platform::wipeText(fundPassword);
  link_->CheckFundPassword(r);
  WipeRecord(r);
}

void TAccountPages::RefreshBankPage(bool fromTimer) {
  // While the fund password is still to be checked, a refresh only puts the cursor into the edit
  // and sends no request.
  if (bankPanel_->FundPassCheckShown()) {
    bankPanel_->FCheckFundPassEdit->setFocus();
    return;
  }
  LoadTransferAccounts();
  // A refresh by hand skips the fund query here, but with an empty account list the answer of
  // LoadTransferAccounts runs it, unless the booking window is open.
  if (fromTimer) BankQueryFund();
  QueryBankTransfers();
}

// Uses the operator's fund account and falls back to the session's when that one is empty.
bool TAccountPages::CheckCertificate() {
  const TROperator& op = services_.Operator();
  return fxdesk::CheckTransferCertificate(
      certlinkFolder, op.FundAccount.empty() ? SessionFundAccount(services_.Session()) : op.FundAccount,
      op.ClientName, op.CertPin, UserDir());
}

// ---------------------------------------------------------------------------
// Booked transfers

void TAccountPages::mniNPreServiceClick(QWidget* owner) {
  if (owner != nullptr && !owner->isVisible()) return;  // only while the window shows
  if (hooks_.uncheckQuickEntry) hooks_.uncheckQuickEntry();
  fxdesk::TfrmPreService form(owner);
  // Set before the modal run, because answers arriving during it reach the window through this
  // pointer.
  preService_ = &form;
  form.SetTradingDate(services_.Operator().InitDate);
  form.queryPreServiceFlows = [this](const fxdesk::TPreServiceRecord& r) { QueryPreServiceFlows(r); };
  form.bookPreService = [this](const fxdesk::TPreServiceRecord& r) { BookPreService(r); };
  form.cancelPreService = [this](const fxdesk::TPreServiceRecord& r) { CancelPreService(r); };
  form.executePreService = [this](const fxdesk::TPreServiceRecord& r) { ExecutePreService(r); };
  // Kind 1 asks for the futures accounts, any other kind for the transfer accounts; the same 0 and
  // 1 number the window's lists.
  form.loadBanks = [this](int kind) {
    if (kind == 1)
      LoadFuturesBankAccounts();
    else
      LoadTransferAccounts();
  };
  platform::ui::showModal(form);
  // The form lives on the stack, so the pointer is cleared before the form goes; later answers
  // then find no window.
  preService_ = nullptr;
}

void TAccountPages::LoadFuturesBankAccounts() {
  // Follows the same scheme as LoadTransferAccounts: ask while the list is empty, otherwise load
  // list 1 from it.
  if (FFuturesBankAccounts.empty()) {
    link_->QueryFuturesBankAccounts(services_.Session());
    return;
  }
  if (preService_ && preService_->isVisible()) preService_->LoadBankList(1, FFuturesBankAccounts);
}

void TAccountPages::AddFuturesBankAccount(std::string_view line) {
  // The part before the first '|' must not be blank: "1|88|A" is kept, " |88|A" is dropped.
  // Without a '|' the whole line is tested.
  if (platform::trimView(line.substr(0, line.find('|'))).empty()) return;
  FFuturesBankAccounts.emplace_back(line);
}

// The member pointer selects the request, so completing, sending and wiping the record are written
// once for the four booking requests.
void TAccountPages::SendPreService(void (IAccountLink::*send)(const TPreServiceRecord&),
                                   const fxdesk::TPreServiceRecord& form) {
  TPreServiceRecord r = CompletePreServiceRecord(services_, form);
  ((*link_).*send)(r);
  WipeRecord(r);
}

void TAccountPages::QueryPreServiceFlows(const fxdesk::TPreServiceRecord& form) {
  SendPreService(&IAccountLink::QueryAppointments, form);
}

void TAccountPages::BookPreService(const fxdesk::TPreServiceRecord& form) {
  SendPreService(&IAccountLink::RegisterAppointment, form);
}

void TAccountPages::CancelPreService(const fxdesk::TPreServiceRecord& form) {
  SendPreService(&IAccountLink::CancelAppointment, form);
}

// The window's execute action becomes the AppointWithdrawal request, whose answer is posted back
// as result 3 or 4.
void TAccountPages::ExecutePreService(const fxdesk::TPreServiceRecord& form) {
  SendPreService(&IAccountLink::AppointWithdrawal, form);
}

// Result codes come in pairs, odd for success and even for failure: 1 and 2 for registering, 3 and
// 4 for the withdrawal, 5 and 6 for cancelling. With error 0 on a cancel, the window gets 5.
// Nothing is posted once the window is closed.
void TAccountPages::PostPreServiceResult(std::int32_t result) {
  if (preService_)
    services_.PostToWindow(preService_->handle(), fxdesk::WM_PRESERVICE_RESULT, kFixedTagValue, result);
}

// ---------------------------------------------------------------------------
// Password change

void TAccountPages::NChangePassClick(QWidget* owner) {
  if (owner != nullptr && !owner->isVisible()) return;  // only while the window shows
  if (hooks_.uncheckQuickEntry) hooks_.uncheckQuickEntry();
  std::unique_ptr<fxdesk::TfrmChangePass> dialog = NewChangePassDialog(owner, services_.Session());
  // Closing the dialog in any other way than OK sends nothing.
  if (platform::ui::showModal(*dialog) != fxdesk::mrOk) return;
  ChangePassword(dialog->Kind, dialog->OldPassword, dialog->NewPassword);
}

// Scrambles both passwords, sends the change and then checks whether an answer came.
// ShowChangePassResult has to run during the link call, or the change counts as unanswered.
void TAccountPages::ChangePassword(int kind, std::string oldPassword, std::string newPassword) {
  if (kind != 0 && kind != 1) {
    platform::wipeText(oldPassword);
    platform::wipeText(newPassword);
    return;
  }
  // Both passwords go into the record scrambled; the plain texts are wiped
  // at once.
  std::string scrambledOld, scrambledNew;
  // If scrambling throws, both plain texts are still wiped before the exception goes on to the
  // caller.
  try {
    scrambledOld = ScramblePassword(oldPassword);
    scrambledNew = ScramblePassword(newPassword);
  } catch (...) {
    platform::wipeText(oldPassword);
    platform::wipeText(newPassword);
    throw;
  }
  platform::wipeText(oldPassword);
  platform::wipeText(newPassword);
  TChangePasswordRecord r{};
  platform::writeFixed(r.fund_account, SessionFundAccount(services_.Session()));
  fxdesk::storeScrambled(r.password, fxdesk::FieldEnd::Terminated, scrambledOld,
                         "TChangePasswordRecord.password");
  fxdesk::storeScrambled(r.new_password, fxdesk::FieldEnd::Terminated, scrambledNew,
                         "TChangePasswordRecord.new_password");
  platform::writeFixed(r.op_station, AccountStation(services_.Operator()));
  // A new trade password waits for the answer, scrambled; a fund password
  // is not kept.
  FNewPassword = kind == 0 ? scrambledNew : std::string();
  // Has to be reset before sending: the answer sets it during the call, and a later reset would
  // erase that.
  changeAnswered_ = false;
  if (kind == 0)
    link_->ChangeTradePassword(r);
  else
    link_->ChangeFundPassword(r);
  // Wiped ahead of the answer test, so both ways out leave an empty record.
  WipeRecord(r);
  // The change waits for its answer; without one the back end's state is not
  // known, and the session goes on with the password it has.
  if (changeAnswered_) return;
  // With the waiting password gone, a success that comes late finds nothing to store and leaves
  // the session password as it is.
  platform::wipeText(FNewPassword);
  platform::ui::messageBox(nullptr, std::string(kChangePassNoAnswerText), "错误信息", MsgIcon::Error);
}

void TAccountPages::ShowChangePassResult(bool success, std::string_view errorText) {
  // A refusal is an answer too, so the flag is set before the two cases part.
  changeAnswered_ = true;
  if (!success) {
    platform::wipeText(FNewPassword);
    platform::ui::messageBox(nullptr, "密码修改失败！" + std::string(errorText), "错误信息", MsgIcon::Error);
    return;
  }
  // Only a trade password waits here. After a fund password change the text is empty and the
  // session keeps its password. It must be stored in the session before it is wiped.
  if (!FNewPassword.empty()) {
    SetSessionPassword(services_.Session(), FNewPassword);
    platform::wipeText(FNewPassword);
  }
  platform::ui::messageBox(nullptr, "密码修改成功！请牢记新密码！", "操作提示", MsgIcon::Information);
}

// ---------------------------------------------------------------------------
// History

void TAccountPages::mniNQueryHisDataClick(QWidget* owner) {
  if (owner != nullptr && !owner->isVisible()) return;  // only while the window shows
  if (hooks_.uncheckQuickEntry) hooks_.uncheckQuickEntry();
  // Without a hook for the columns the window takes the desk's set.
  fxdesk::TfrmQueryHisdata form(
      owner, hooks_.historyColumns ? hooks_.historyColumns() : fxdesk::DeskHisdataColumns());
  history_ = &form;
  // An unset hook counts as false, so the fee column is then off.
  form.SetCommFieldOn(hooks_.feeColumnOn && hooks_.feeColumnOn());
  // A blank or unreadable trading date becomes 0.
  form.SetTradingDate(platform::parseInt32(platform::trimView(services_.Operator().InitDate)).value_or(0));
  form.queryHisEntrust = [this](std::int32_t a, std::int32_t b, std::string_view p) {
    QueryHisEntrust(a, b, p);
  };
  form.queryHisBusin = [this](std::int32_t a, std::int32_t b, std::string_view p) { QueryHisBusin(a, b, p); };
  form.exportGrid = hooks_.exportGrid;
  new fxdesk::THistoryPaging(form, hooks_.checkQueryFrequency);
  // The listener gets the pointer before the modal run and null after it, so it does not keep the
  // address of a form that is gone from the stack.
  if (hooks_.onHistoryWindow) hooks_.onHistoryWindow(&form);
  platform::ui::showModal(form);
  history_ = nullptr;
  if (hooks_.onHistoryWindow) hooks_.onHistoryWindow(nullptr);
}

// Sends one query for the day range; position tells the back end where to go on.
void TAccountPages::QueryHisEntrust(std::int32_t firstDay, std::int32_t lastDay, std::string_view position) {
  TRequestHeader h = AccountRequestHeader(services_);
  fxdesk::SetHistoryQuery(h, firstDay, lastDay, position);
  // Only the entrust query fills in this status list; QueryHisBusin sends its header without it.
  platform::writeFixed(h.en_entrust_status, "0123456789CD");
  link_->QueryHistoryEntrusts(h);
  WipeRecord(h);
}

void TAccountPages::QueryHisBusin(std::int32_t firstDay, std::int32_t lastDay, std::string_view position) {
  TRequestHeader h = AccountRequestHeader(services_);
  fxdesk::SetHistoryQuery(h, firstDay, lastDay, position);
  link_->QueryHistoryBusiness(h);
  WipeRecord(h);
}

// ---------------------------------------------------------------------------
// Message window

void TAccountPages::ShowSysMsgWindow(QWidget* owner, int kind, const std::filesystem::path& messageLog,
                                     bool forSteps) {
  // Like the bill window, this one is created once and reused, so its close hook is installed only
  // here and must rely on the flag to know who showed it.
  if (!sysMsg_) {
    fxdesk::TSysMsgSource source = SysMsgSource(services_, hooks_.systemNotice);
    source.closed = [this] {
      if (!sysMsgForSteps_) return;
      // Cleared before posting, so a further close does not move the steps a second time.
      sysMsgForSteps_ = false;
      services_.PostMainMessage(fxdesk::WM_NEXT_STEP, kFixedTagValue, 0);
    };
    sysMsg_ = new fxdesk::TfrmSysMsg(std::move(source), owner);
  }
  // Written on every call, so the close hook follows the latest showing and not the first.
  sysMsgForSteps_ = forSteps;
  sysMsg_->SetMessageLogFile(messageLog);
  sysMsg_->SetPage(kind);
  sysMsg_->show();
  sysMsg_->raise();
}

// ---------------------------------------------------------------------------

void TAccountPages::LogOut() {
  // Wipes the PIN in the operator block itself, so a certificate check after log-out has no PIN
  // left to use.
  platform::wipeText(services_.Operator().CertPin);
  platform::wipeText(FNewPassword);
}

}  // namespace vip
