/*
 * Runs the pre-order page: an entry is stored in an XML file through TPreEntrustStore, listed in
 * the grid, and later sent or marked as done. The file holds the real state: handlers change an
 * entry there and then refill the grid, which serves to tell which ids are ticked. Sending reads
 * the entry back, splits it into per-client items and marks it only after sendGroupOrder returned
 * true. The function members link the page to its window; preEntrustFile must be set before the
 * first listing because it is called without a test.
 */
#include "plugins/group/preorders/uPreEntrustPage.h"

#include <QCheckBox>
#include <QPushButton>
#include <cstring>
#include <limits>

#include "platform/core/LocalTime.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/preorders/uPreEntrustStore.h"
#include "plugins/group/uRCAdvGrid.h"

namespace basketplug {

using platform::ui::StringGrid;

namespace {

// These tags must agree with the second value of the entries in PreEntrustColumns. columnByTag
// turns them into positions, so the handlers keep working when columns are reordered.
constexpr int kSelectedTag = 0;
constexpr int kIdTag = 1;
constexpr int kCodeTag = 5;
constexpr int kBuySellTag = 6;

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return platform::trimBlanks(platform::readFixed(field));
}

// The account is stored as a number, and one that does not parse becomes 0. The token is copied as
// a whole array whose length is taken from the destination, so both arrays must have the same
// size.
void addItem(TSelfList& items, const TCombineOrderHeader& h, std::string_view account,
             const char (&token)[65], std::int32_t combineNo, std::int32_t groupNo, char mode,
             std::int32_t lots) {
  auto* item = static_cast<TCombineOrderItem*>(TSelfList::NewBlock(sizeof(TCombineOrderItem)));
  if (!item) throw std::bad_alloc();
  items.Add(item);
  item->FundAccount = platform::parseInt32(account).value_or(0);
  std::memcpy(item->Token, token, sizeof item->Token);
  item->CombineNo = combineNo;
  item->GroupNo = groupNo;
  platform::writeFixed(item->ExchType, fieldText(h.ExchType));
  platform::writeFixed(item->ContractCode, fieldText(h.ContractCode));
  item->EntrustBs = h.EntrustBs[0];
  item->FuturesDirection = h.FuturesDirection[0];
  item->HedgeType = h.HedgeType[0];
  platform::writeFixed(item->Price, fieldText(h.Price));
  item->OrderMode = mode;
  item->Lots = lots;
}

// A RAII re-enable: the send button comes back however the send ends.
struct EnableAgain {
  QPushButton* button;
  ~EnableAgain() { button->setEnabled(true); }
};

}  // namespace

// A new column needs a tag of its own and a case in the store's PreEntrustCell, which gives an
// empty text for tags it does not know.
std::vector<platform::ui::ColumnSpec> PreEntrustColumns() {
  using platform::ui::CellAlign;
  platform::ui::ColumnSpec selected{"Selected", 0, "选中", 36, CellAlign::Center};
  selected.checkBox = true;
  return {selected,
          {"PreEntrustNo", 1, "预埋单号", 56},
          {"groupno", 2, "小组编号", 56},
          {"EntrustType", 3, "下单方式", 70},
          {"ClientAccount", 4, "客户帐号", 70},
          {"ContractCode", 5, "合约代码", 56},
          {"EntrustBS", 6, "买卖", 36},
          {"EntrustKP", 7, "开平", 36},
          {"EntrustPrice", 8, "委托价格", 60},
          {"EntrustAmount", 9, "手数", 36},
          {"Hedge", 10, "投机套保", 56},
          {"EntrustTime", 11, "预埋时间", 60},
          {"Status", 12, "状态", 50}};
}

// For a group this takes two passes over the records: the first adds up the multiples, the second
// creates the items. True can come with an empty list, when none of the clients is checked, so
// sendGroupOrder has to cope with that.
bool BuildPreEntrustItems(const TCombineOrderHeader& h, const std::deque<TAgencyClientRecord>& records,
                          const TCheckedClientFinder& checkedClient, std::int32_t combineNo, TSelfList& items,
                          std::string& why) {
  items.Clear();
  const auto lots = platform::parseInt32(fieldText(h.Amount));
  if (!lots || *lots <= 0) {
    why = "委托数量无效：" + fieldText(h.Amount);
    return false;
  }
  // A single client gets the full lots under mode '0'; the header's OrderMode is not looked at on
  // this path.
  if (h.GroupNo == 0) {
    const std::string account = fieldText(h.FundAccount);
    if (const TAgencyClientRecord* client = checkedClient(account))
      addItem(items, h, account, client->Token, combineNo, 0, '0', *lots);
    return true;
  }
  if (h.OrderMode != 1 && h.OrderMode != 2) {
    why = "未知的下单方式：" + std::to_string(h.OrderMode);
    return false;
  }
  // The sum takes in members that are not checked as well, so leaving one out does not enlarge the
  // other shares. With multiples 2 and 3 and the second client unchecked, 10 lots still give the
  // first one 10 * 2 / 5 = 4.
  std::int64_t sum = 0;
  for (const auto& r : records)
    if (r.Kind == kCreditedMember && r.GroupNo == h.GroupNo) sum += r.BaseRatio;
  // Only mode 2 divides by the sum; without this test a sum of 0 would end in a division by zero.
  if (h.OrderMode == 2 && sum <= 0) {
    why = "该小组最小委托手数显示为0，请检查小组设置是否存在异常！";
    return false;
  }
  for (const auto& r : records) {
    if (r.Kind != kCreditedMember || r.GroupNo != h.GroupNo) continue;
    const std::string account = fieldText(r.FundAccount);
    const TAgencyClientRecord* client = checkedClient(account);
    if (!client) continue;
    // The cast comes before the multiplication so that the product is formed in 64 bits. Mode 2
    // divides last, and the division cuts off fractions: 10 lots over multiples 1 and 2 give 10 /
    // 3 = 3 and 20 / 3 = 6.
    std::int64_t share = static_cast<std::int64_t>(r.BaseRatio) * *lots;
    if (h.OrderMode == 2) share /= sum;
    if (share < 0 || share > std::numeric_limits<std::int32_t>::max()) {
      // Items of earlier members are dropped too, so a failed split leaves no partial group
      // behind.
      items.Clear();
      why = "客户" + account + "的委托数量超出范围";
      return false;
    }
    addItem(items, h, account, client->Token, combineNo, h.GroupNo, h.OrderMode == 1 ? '1' : '2',
            static_cast<std::int32_t>(share));
  }
  return true;
}

TPreEntrustPage::TPreEntrustPage(QWidget* page, StringGrid* grid) : QObject(page), AdvGridPreEntrust(grid) {
  pnl5 = new QWidget(page);
  pnl5->setObjectName("pnl5");
  chkSelectAll = new QCheckBox(QString::fromUtf8("全选"), pnl5);
  chkSelectAll->setObjectName("chkSelectAll");
  chkSelectAll->setGeometry(8, 6, 60, 20);
  btnSendPreEntrust = new QPushButton(QString::fromUtf8("发送选中"), pnl5);
  btnSendPreEntrust->setObjectName("btnSendPreEntrust");
  btnSendPreEntrust->setGeometry(76, 3, 75, 25);
  btnDeletePreEntrust = new QPushButton(QString::fromUtf8("删除选中"), pnl5);
  btnDeletePreEntrust->setObjectName("btnDeletePreEntrust");
  btnDeletePreEntrust->setGeometry(158, 3, 75, 25);
  if (auto* layout = dynamic_cast<platform::ui::AlignLayout*>(page->layout()))
    layout->addWidget(pnl5, platform::ui::Align::Top, 31);

  grid->setColumns(PreEntrustColumns());
  // One title row and one blank row, the same shape the store leaves for an empty list.
  grid->setRowCount(2);
  grid->setCellColorHook([grid](int row, int col, QColor& color) {
    if (row < 1 || grid->columnTag(col) != kBuySellTag) return;
    const std::string text = grid->cell(col, row);
    if (!text.empty()) color = TRCCommnGrid::BuySellColor(text);
  });
  // QCheckBox emits clicked for the user's clicks but not for setChecked, so the handlers can
  // reset the box without touching the row ticks.
  connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAllClick(); });
  connect(btnSendPreEntrust, &QPushButton::clicked, this, [this] { btnSendPreEntrustClick(); });
  connect(btnDeletePreEntrust, &QPushButton::clicked, this, [this] { btnDeletePreEntrustClick(); });
  timeText = [] {
    const std::string t = platform::formatTimeMs(platform::localNow());
    return t.substr(0, 8);
  };
}

// The store reports an entry that is simply not there without a text; such a failure stays silent
// here.
void TPreEntrustPage::ShowError(const std::string& text) const {
  if (showError && !text.empty()) showError(text);
}

// An empty list still has one blank data row, so the row count cannot tell; the contract code in
// the last row does.
bool TPreEntrustPage::HasEntries() const {
  const int code = AdvGridPreEntrust->columnByTag(kCodeTag);
  return !AdvGridPreEntrust->cell(code, AdvGridPreEntrust->rowCount() - 1).empty();
}

void TPreEntrustPage::FillPreEntrustGrid() {
  std::string error;
  if (!TPreEntrustStore::FillPreEntrustGrid(*AdvGridPreEntrust, preEntrustFile(), &error)) ShowError(error);
}

void TPreEntrustPage::btnPreEntrustClick() {
  if (!prepareGroupOrder) return;
  const std::optional<TCombineOrderHeader> header = prepareGroupOrder();
  if (!header) return;
  std::string error;
  if (TPreEntrustStore::AddPreEntrust(preEntrustFile(), *header, timeText(), &error).empty())
    ShowError(error.empty() ? "预埋委托未能保存" : error);
  FillPreEntrustGrid();
  // Refilling leaves the rows unticked, so the state of the select-all box is applied to the new
  // rows again.
  chkSelectAllClick();
  if (showPage) showPage();
}

void TPreEntrustPage::chkSelectAllClick() {
  if (!HasEntries()) return;
  const int col = AdvGridPreEntrust->columnByTag(kSelectedTag);
  const bool all = chkSelectAll->isChecked();
  for (int row = 1; row < AdvGridPreEntrust->rowCount(); ++row) AdvGridPreEntrust->setChecked(col, row, all);
}

// Deleting only sets the status: the element has to stay in the file because AddPreEntrust counts
// the elements to make the next id. An entry that fails is shown and the loop goes on.
void TPreEntrustPage::btnDeletePreEntrustClick() {
  if (platform::ui::messageBox(AdvGridPreEntrust, "即将删除所选的预埋记录，确实要继续吗？", "删除确认",
                               platform::ui::MsgIcon::Question,
                               platform::ui::MsgButtons::YesNo) != platform::ui::MsgResult::Yes)
    return;
  if (!HasEntries()) return;
  const int check = AdvGridPreEntrust->columnByTag(kSelectedTag);
  const int id = AdvGridPreEntrust->columnByTag(kIdTag);
  for (int row = AdvGridPreEntrust->rowCount() - 1; row >= 1; --row) {
    if (!AdvGridPreEntrust->isChecked(check, row)) continue;
    std::string error;
    if (!TPreEntrustStore::UpdatePreEntrust(preEntrustFile(), AdvGridPreEntrust->cell(id, row),
                                            kPreEntrustDone, &error))
      ShowError(error);
  }
  FillPreEntrustGrid();
  chkSelectAll->setChecked(false);
}

void TPreEntrustPage::btnSendPreEntrustClick() {
  btnSendPreEntrust->setEnabled(false);
  EnableAgain again{btnSendPreEntrust};
  if (!HasEntries()) return;
  const int check = AdvGridPreEntrust->columnByTag(kSelectedTag);
  const int idCol = AdvGridPreEntrust->columnByTag(kIdTag);
  // The ids are read first: a nested answer may refill the grid meanwhile.
  std::vector<std::string> ids;
  // The list is newest first, so walking it from the bottom sends the oldest pre-order first.
  for (int row = AdvGridPreEntrust->rowCount() - 1; row >= 1; --row)
    if (AdvGridPreEntrust->isChecked(check, row)) ids.push_back(AdvGridPreEntrust->cell(idCol, row));
  const std::filesystem::path file = preEntrustFile();
  for (const std::string& id : ids) {
    TCombineOrderHeader header;
    std::string error;
    if (!TPreEntrustStore::ReadPreEntrust(file, id, header, &error)) {
      ShowError(error);
      continue;
    }
    TSelfList items;
    std::string why;
    // Used when clientRecords is not set. As a const lvalue of the same type it lets the
    // conditional below yield a reference, so the records are not copied.
    static const std::deque<TAgencyClientRecord> none;
    const TCheckedClientFinder finder =
        checkedClient ? checkedClient
                      : [](std::string_view) -> const TAgencyClientRecord* { return nullptr; };
    if (!BuildPreEntrustItems(header, clientRecords ? clientRecords() : none, finder,
                              combineNo ? combineNo() : 0, items, why)) {
      ShowError("预埋单" + id + "未发送：" + why);
      continue;
    }
    if (!sendGroupOrder || !sendGroupOrder(header, items)) continue;
    // The orders are already out at this point, hence the separate message: an entry without its
    // mark is still listed as waiting, and sending it again would repeat them.
    if (!TPreEntrustStore::UpdatePreEntrust(file, id, kPreEntrustDone, &error))
      ShowError("预埋单" + id + "已发送，但未能标记：" + error);
  }
  FillPreEntrustGrid();
  chkSelectAll->setChecked(false);
}

}  // namespace basketplug
