// The group window's 下单: the checks and split of a group order, the detail
// window before sending, one 634015 per member under one batch number, and the
// order-log lines that say what each member's request came to.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ModalDialogs.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace basketplug {

namespace {

// The two overloads let PrepareGroupOrder read combo boxes and edits alike; toStdString gives
// UTF-8.
std::string text(const QComboBox* box) { return box->currentText().toStdString(); }
std::string text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// Maps a fault's focus to the widget to correct. A value outside the four cases gives null, which
// ReportEntryFault tests before setting focus.
QWidget* TfrmCombinEntrust::FocusTarget(TEntryFocus focus) const {
  switch (focus) {
    case TEntryFocus::GroupList:
      return cbbGroupList;
    case TEntryFocus::Code:
      return cbbEntrustCode;
    case TEntryFocus::Price:
      return edtEntrustPrice;
    case TEntryFocus::Amount:
      return edtEntrustAmount;
  }
  return nullptr;
}

void TfrmCombinEntrust::ReportEntryFault(const TEntryFault& fault) {
  ShowHostText(0, fault.text);
  if (QWidget* target = FocusTarget(fault.focus)) target->setFocus();
}

// Turns the entry fields into a header plus one item per member to send to. A false return means
// nothing may be sent: either the plan failed and its fault is already shown, or the detail window
// was not accepted.
bool TfrmCombinEntrust::PrepareGroupOrder(TSelfList& items, TCombineOrderHeader& header) {
  std::memset(&header, 0, sizeof header);
  // Both change handlers run before bsHint_ and kpHint_ are copied into the input below; keep them
  // ahead of those reads.
  cbbEntrustBSChange();
  cbbEntrustKPChange();
  TGroupOrderInput in;
  in.entryMode = EntryMode();
  in.selector = text(cbbGroupList);
  in.exchType = codeHint_;
  in.code = text(cbbEntrustCode);
  in.bs = bsHint_;
  in.kp = kpHint_;
  in.price = text(edtEntrustPrice);
  in.amount = text(edtEntrustAmount);
  in.hedge = chkHedge->isChecked();
  TGroupOrderPlan plan;
  if (!PlanOrderItems(in, items, plan)) return false;
  if (plan.orderMode == 2 && plan.baseType != '0') ShowHostText(0, "");

  // A group order is headed by the host's account and session password, a single client's order by
  // that client's account and password.
  if (in.entryMode == kEntryGroup) {
    platform::writeFixed(header.FundAccount, HostAccountText());
    platform::writeFixed(header.Password, platform::trimBlanks(fxdesk::SessionPassword(*session_)));
  } else {
    platform::writeFixed(header.FundAccount, plan.account);
    platform::writeFixed(header.Password, ClientPassword(plan.account));
  }
  header.GroupNo = plan.groupNo;
  header.OrderMode = plan.orderMode;
  platform::writeFixed(header.ExchType, in.exchType);
  platform::writeFixed(header.ContractCode, in.code);
  platform::writeFixed(header.EntrustBs, in.bs);
  platform::writeFixed(header.FuturesDirection, in.kp);
  platform::writeFixed(header.Price, in.price);
  platform::writeFixed(header.Amount, platform::trimBlanks(in.amount));
  platform::writeFixed(header.HedgeType, in.hedge ? "1" : "0");
  // With the box cleared there is no confirmation step, and the caller sends at once.
  if (!chkShowDetail->isChecked()) return true;
  return ShowOrderDetail(plan, header);
}

// Rebuilds the items from a filled header instead of the entry fields. GroupNo decides the mode:
// 12 gives group entry with selector "12", while 0 gives client entry with FundAccount as
// selector. The plan is made afresh, so current records and identity checks apply, not those of
// the time the header was filled.
bool TfrmCombinEntrust::BuildStoredOrderItems(const TCombineOrderHeader& header, TSelfList& items) {
  TGroupOrderInput in;
  in.entryMode = header.GroupNo != 0 ? kEntryGroup : kEntryClient;
  in.selector =
      header.GroupNo != 0 ? std::to_string(header.GroupNo) : platform::readFixed(header.FundAccount);
  in.exchType = platform::readFixed(header.ExchType);
  in.code = platform::readFixed(header.ContractCode);
  in.bs = platform::readFixed(header.EntrustBs);
  in.kp = platform::readFixed(header.FuturesDirection);
  in.price = platform::readFixed(header.Price);
  in.amount = platform::readFixed(header.Amount);
  in.hedge = platform::readFixed(header.HedgeType) == "1";
  TGroupOrderPlan plan;
  return PlanOrderItems(in, items, plan);
}

// Runs the split, then checks that the numbers fit before building any item. Each refusal comes
// before the first Add, so a false return leaves the list as it was passed in; on success items
// are appended to it.
bool TfrmCombinEntrust::PlanOrderItems(const TGroupOrderInput& in, TSelfList& items, TGroupOrderPlan& plan) {
  auto planned =
      PlanGroupOrder(records_, in, [this](std::string_view a) { return FindCheckedClient(a) != nullptr; });
  if (auto* fault = std::get_if<TEntryFault>(&planned)) {
    ReportEntryFault(*fault);
    return false;
  }
  // The fault alternative has returned above, so std::get cannot throw here.
  plan = std::get<TGroupOrderPlan>(std::move(planned));

  // Numbers the request carries as integers.
  const auto combineNo = platform::parseInt32(combineNo_);
  if (!combineNo) {
    ReportEntryFault({TEntryFocus::GroupList, "代理组合编号[" + combineNo_ + "]无效，无法下单！"});
    return false;
  }
  // Only checked shares are tested, so an unusable account on an unchecked member does not block
  // the others. This pass is also what lets the item loop dereference parseInt32 without testing
  // it again.
  for (const auto& share : plan.shares) {
    if (share.checked && !platform::parseInt32(share.account)) {
      ReportEntryFault({TEntryFocus::GroupList, "客户帐号[" + share.account + "]无效，无法下单！"});
      return false;
    }
  }
  for (const auto& share : plan.shares) {
    // Members whose identity check has not passed get no request.
    const TAgencyClientRecord* client = share.checked ? FindCheckedClient(share.account) : nullptr;
    if (!client) continue;
    auto* item = static_cast<TCombineOrderItem*>(TSelfList::NewBlock(sizeof(TCombineOrderItem)));
    // A failed allocation becomes an exception, which btnEntrustClick catches and reports instead
    // of sending a partial list.
    if (!item) throw std::bad_alloc();
    items.Add(item);
    item->FundAccount = *platform::parseInt32(share.account);
    std::memcpy(item->Token, client->Token, sizeof item->Token);
    // The copy takes the whole field, so the last byte is forced to zero to keep the token
    // terminated even when the source fills it.
    item->Token[sizeof item->Token - 1] = '\0';
    item->CombineNo = *combineNo;
    item->GroupNo = plan.groupNo;
    platform::writeFixed(item->ExchType, sizeof item->ExchType, in.exchType.substr(0, 2));
    platform::writeFixed(item->ContractCode, in.code);
    // These request fields hold one character: the first of the text, or a zero byte when it is
    // empty.
    item->EntrustBs = in.bs.empty() ? '\0' : in.bs[0];
    item->FuturesDirection = in.kp.empty() ? '\0' : in.kp[0];
    item->HedgeType = in.hedge ? '1' : '0';
    platform::writeFixed(item->Price, in.price);
    // This OrderMode is the character baseType, whereas the header's OrderMode takes the plan's
    // integer orderMode. The two must not be swapped.
    item->OrderMode = plan.baseType;
    item->Lots = share.lots;
  }
  return true;
}

// Shows the planned clients and blocks until the window closes; true only if it was accepted. The
// check callback reads the window's public fields when it is called, not when it is created, so
// they can be filled after construction as long as that happens before the window is shown.
bool TfrmCombinEntrust::ShowOrderDetail(const TGroupOrderPlan& plan, const TCombineOrderHeader& header) {
  frmEntrustDetail_ = std::make_unique<TfrmEntrustDetail>(
      [this](std::string_view account) {
        const TAgencyClientRecord* client = FindCheckedClient(account);
        // Returning false sends no check, and the detail window then writes the client's row with
        // kNoAmount.
        if (!client || !frmEntrustDetail_) return false;
        const TfrmEntrustDetail& d = *frmEntrustDetail_;
        return SendPriceCheck(d.ExchType, d.ContractCode,
                              platform::trimBlanks(platform::readFixed(client->Token)), account, d.HedgeType,
                              d.Price, d.FuturesDirection, d.EntrustBs);
      },
      this);
  TfrmEntrustDetail& d = *frmEntrustDetail_;
  d.OnHeldAnswerUsed = [this] { priceChecks_.Withdraw(lastPriceCheck_); };
  d.ExchType = platform::readFixed(header.ExchType);
  d.ContractCode = platform::readFixed(header.ContractCode);
  d.EntrustBs = platform::readFixed(header.EntrustBs);
  d.FuturesDirection = platform::readFixed(header.FuturesDirection);
  d.Price = platform::trimBlanks(platform::readFixed(header.Price));
  d.HedgeType = platform::readFixed(header.HedgeType);
  const std::string selector = text(cbbGroupList);
  // A baseType of '0' labels the order as a single client's; otherwise it is a group order, by
  // base when orderMode is 1 and by total for other modes.
  if (plan.baseType != '0') {
    d.lblHint->setText(QString::fromStdString("代理小组：" + selector +
                                              (plan.orderMode == 1 ? "(按基数下单)" : "(按总数下单)")));
  } else {
    d.lblHint->setText(QString::fromStdString("代理客户：" + selector));
  }
  // The window lists the clients the order is sent to.
  for (const auto& share : plan.shares) {
    if (share.checked) d.AddPendingClient(share.account, std::to_string(share.lots));
  }
  // The hook must run before showModal, which does not return until the window is closed.
  if (OnDetailWindow) OnDetailWindow(d);
  const int result = platform::ui::showModal(d);
  // From here the reference d is dangling. The release flag is read after the modal call because
  // Release can set it while the window is open.
  frmEntrustDetail_.reset();
  if (releaseWhenModalEnds_) {
    // Unloaded meanwhile: nothing is sent, and the window goes once the
    // handler that opened the detail window has returned.
    deleteLater();
    return false;
  }
  return result == QDialog::Accepted;
}

// Returns true when the window is already gone, or was null, and false when its deletion is left
// to ShowOrderDetail. An exception from ShutdownPlugin is swallowed so that the release still goes
// ahead.
bool TfrmCombinEntrust::Release(TfrmCombinEntrust* window) {
  if (!window) return true;
  try {
    window->ShutdownPlugin();
  } catch (...) {
  }
  // A live detail window means ShowOrderDetail is still waiting on it, and deleting this object
  // now would free it under its own running method. So the flag is set, and Abandon ends the modal
  // wait.
  if (!window->frmEntrustDetail_) {
    delete window;
    return true;
  }
  window->releaseWhenModalEnds_ = true;
  window->frmEntrustDetail_->Abandon();
  window->hide();
  // The host's panel may go before this window does.
  window->setParent(nullptr);
  return false;
}

bool TfrmCombinEntrust::DetailWindowShowing() const {
  return frmEntrustDetail_ && frmEntrustDetail_->isVisible();
}

// An amount that arrives when the detail window is absent or hidden is dropped.
void TfrmCombinEntrust::AddCheckedAmount(std::string_view amount) {
  if (DetailWindowShowing()) frmEntrustDetail_->AddCheckedAmount(amount);
}

// False for an empty result list as well as when every member failed.
bool TfrmCombinEntrust::LastOrderReachedAMember() const {
  return std::any_of(orderResults_.begin(), orderResults_.end(), [](const TMemberResult& r) { return r.ok; });
}

void TfrmCombinEntrust::SetBatchNo(std::int32_t batchNo) { lastBatchNo_ = batchNo; }

// Fills in the result of the member being sent. Clearing answering_ at the end makes the first
// answer count; a second one for the same send finds null and is ignored.
void TfrmCombinEntrust::AgencyEntrustAnswered(std::int32_t errorNo, std::int32_t,
                                              std::string_view errorInfo) {
  if (!answering_) return;
  answering_->ok = errorNo == 0;
  answering_->reason = errorNo == 0 ? "" : platform::trimBlanks(errorInfo);
  // A failure with blank text still needs a reason, so the number stands in: -61 gives "错误号-61".
  if (errorNo != 0 && answering_->reason.empty()) answering_->reason = "错误号" + std::to_string(errorNo);
  answering_ = nullptr;
}

// Sends the items one after another and then logs the order and its summary. Batch number 0 goes
// with the first member; if its answer sets 77 through SetBatchNo, the second member carries 77.
void TfrmCombinEntrust::SendGroupOrder(TSelfList& items, const TCombineOrderHeader& header) {
  lastBatchNo_ = 0;
  orderResults_.clear();
  orderResults_.reserve(static_cast<std::size_t>(items.Count()));
  const TPackSource src = PackSource();
  for (int i = 0; i < items.Count(); ++i) {
    const auto& item = *items.ItemAs<TCombineOrderItem>(i);
    // The entry starts as failed with "no answer" as its reason, so a send that brings nothing
    // back is still reported.
    orderResults_.push_back({std::to_string(item.FundAccount), false, "未收到应答"});
    // The body carries the member's token: sent from the packer's own bytes,
    // wiped when it goes.
    const TSecretBizPacker packer = NewSecretBizPacker(TBizFormat::Biz2);
    try {
      TPreParePack::PackSendAgencyEntrust(*packer, src, item, lastBatchNo_);
    } catch (const std::exception& e) {
      // A member that cannot be packed keeps the error as its reason, and the loop goes on to the
      // next.
      orderResults_.back().reason = e.what();
      continue;
    }
    // The answer is handled inside the send; it notes the member's result
    // and the batch number the next members carry.
    answering_ = &orderResults_.back();
    const std::string_view body = packer->GetPack();
    // The synchronous flag matters: the next pass reads lastBatchNo_, which this answer may have
    // set.
    Send(FN_SEND_AGENCY_ENTRUST, body.data(), static_cast<std::int32_t>(body.size()), PLUGIN_SEND_SYNC);
    answering_ = nullptr;
  }
  const std::string line =
      GroupOrderLine(platform::readFixed(header.ContractCode), platform::readFixed(header.EntrustBs),
                     platform::readFixed(header.HedgeType), platform::readFixed(header.FuturesDirection),
                     platform::readFixed(header.Price), platform::readFixed(header.Amount));
  if (header.GroupNo != 0) {
    SendOrderLogLine("委托单：" + line + "|代理委托:小组模式[" + std::to_string(header.GroupNo) + "]", 0);
  } else {
    SendOrderLogLine(
        "委托单：" + line + "|代理委托:个人模式[" + platform::readFixed(header.FundAccount) + "]", 0);
  }
  // Must follow the loop, since it reads the final batch number and all the results.
  const TOrderLogLine summary = GroupOrderSummary(lastBatchNo_, orderResults_);
  SendOrderLogLine(summary.text, summary.level);
  RefreshActivePage();
}

// The button stays disabled throughout, because the detail window and the sends may process events
// and a second click would start another order.
void TfrmCombinEntrust::btnEntrustClick() {
  btnEntrust->setEnabled(false);
  try {
    TSelfList items;
    TCombineOrderHeader header{};
    if (PrepareGroupOrder(items, header)) {
      SendGroupOrder(items, header);
      // SendGroupOrder returns no verdict, so the fields are cleared whatever the members' results
      // were.
      if (!keepLastEntrustData_) {
        edtEntrustPrice->clear();
        edtEntrustAmount->clear();
      }
      codeTag_ = 1;
      CheckEntryContract();
      cbbEntrustCode->setFocus();
    }
  } catch (const std::exception& e) {
    ShowHostText(0, std::string("下单未完成：") + e.what());
  }
  // Reached after a send, a fault, a cancel or a caught exception alike.
  btnEntrust->setEnabled(true);
}

}  // namespace basketplug
