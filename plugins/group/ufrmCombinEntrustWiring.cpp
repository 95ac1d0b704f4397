// Connects the group window's parts to each other: pre-orders go out through
// the group order send, the code completion reads the contract cache, and
// the orders page reaches the entry panel to close from a position.

#include <QComboBox>
#include <QRadioButton>
#include <optional>
#include <string>

#include "plugins/group/entry/uGroupEntryRules.h"
#include "plugins/group/manage/uGroupManage.h"
#include "plugins/group/queries/uCombinQueries.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace basketplug {

void TfrmCombinEntrust::WireGroupParts() {
  FindCachedContract = [this](std::string_view upperCode) { return contracts_.Find(upperCode); };

  preEntrust_->prepareGroupOrder = [this]() -> std::optional<TCombineOrderHeader> {
    TSelfList items;
    TCombineOrderHeader header{};
    if (!PrepareGroupOrder(items, header)) return std::nullopt;
    return header;
  };
  preEntrust_->sendGroupOrder = [this](const TCombineOrderHeader& header, TSelfList& items) {
    SendGroupOrder(items, header);
    return LastOrderReachedAMember();
  };

  linkMenu_->clearEntrustData = [this] { mniNClearEntrustDataClick(); };
  linkMenu_->openGridStyleDialog = [this](const std::string& name) { OpenGridStyleDialog(name); };

  OrdersEntryHooks.singleClient = [this](const std::string& account) {
    EntryModeButton(kEntryClient)->click();
    // The selector lists clients as "<account> <name>".
    const QString prefix = QString::fromStdString(account + " ");
    for (int i = 0; i < GroupList()->count(); ++i) {
      if (GroupList()->itemText(i).startsWith(prefix)) {
        GroupList()->setCurrentIndex(i);
        return;
      }
    }
  };
  OrdersEntryHooks.directionChanged = [this] { cbbEntrustBSChange(); };
  OrdersEntryHooks.checkContractForClose = [this](const std::string& code, const std::string& account,
                                                  const std::string& token) {
    SetFillPriceFlag(true);
    SendContractCheck(code, account, token);
  };
  OrdersEntryHooks.askBeforeCancel = [this] { return AskBeforeWithdraw(); };

  // The query page's client owns the fund and positions answers.
  selectedQueryAccount = [this] { return queries_->SelectedFundAccount(); };
  OrdersEntryHooks.queryHoldAccount = [this] { return queries_->SelectedFundAccount(); };
  // Groups added, renamed or deleted: the entry's selector lists them again.
  manage_->SetGroupsChangedHook([this] { rgEntrustTypeClick(); });
}

}  // namespace basketplug
