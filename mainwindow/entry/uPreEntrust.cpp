/*
 * Keeps orders in a file for later and works through the ticked grid rows to send or delete them.
 * The host validates, stores and sends a single order, while TPreEntrust handles the selection,
 * the loops and the marking in the file. Sending and deleting both mark an entry kPreEntrustDone,
 * and the grid is then refilled from the file. SetUserDir has to run before the buttons are used,
 * because file_ starts out empty.
 */
#include "mainwindow/entry/uPreEntrust.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTime>
#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {

namespace {
std::string fieldText(const char* field, std::size_t width) {
  return platform::gbkToUtf8(platform::readFixedGbk(field, width));
}
}  // namespace

TPreEntrust::TPreEntrust(IPreEntrustHost& target, platform::ui::StringGrid& grid, QWidget* buttonParent)
    : target_(target), grid_(grid) {
  btnSendPreEntrust = new QPushButton("发送选中", buttonParent);
  btnDeletePreEntrust = new QPushButton("删除选中", buttonParent);
  chkSelectAll = new QCheckBox("全选", buttonParent);
  connect(btnSendPreEntrust, &QPushButton::clicked, this, [this] { btnSendPreEntrustClick(); });
  connect(btnDeletePreEntrust, &QPushButton::clicked, this, [this] { btnDeletePreEntrustClick(); });
  connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAllClick(); });
}

// A missing column reads like an empty cell, so GridEmpty is also true when the grid has no
// ContractCode column.
std::string TPreEntrust::Cell(const char* column, int row) const {
  const int col = grid_.columnByName(column);
  return col < 0 ? std::string() : grid_.cell(col, row);
}

bool IPreEntrustTarget::StorePreEntrust(const std::filesystem::path& file, const std::string& time) {
  return AddValidatedPreEntrust<TBusinessToolKit>(*this, file, time, ValidateEntrust());
}

bool IPreEntrustTarget::SendPreEntrust(const std::filesystem::path& file, const std::string& id,
                                       const std::string& /*futuAccount*/) {
  TEntrustRecord record{};
  if (!TBusinessToolKit::ReadPreEntrust(file, id, record)) return false;
  const std::string code = fieldText(record.contract_code, sizeof record.contract_code);
  const std::string exchange = GetContractExchType(code);
  if (exchange.empty()) {
    ShowStatus("预埋单" + id + "：找不到合约" + code + "的交易所，未发送", true);
    return false;
  }
  // The exchange must be in the record before the next call, because the panel's
  // FillAccountAndToken reads it from there to look up the account.
  platform::writeFixedGbk(record.futu_exch_type, sizeof record.futu_exch_type, platform::utf8ToGbk(exchange));
  if (!FillAccountAndToken(record)) {
    ShowStatus("预埋单" + id + "：找不到交易编码，未发送", true);
    return false;
  }
  if (fieldText(record.futures_direction, sizeof record.futures_direction) == "7") record.entrust_kind = 4;
  return ConfirmAndSendEntrust(record, "预埋委托");
}

bool TPreEntrust::GridEmpty() const { return Cell("ContractCode", grid_.rowCount() - 1).empty(); }

void TPreEntrust::btnPreEntrustClick() {
  if (!target_.StorePreEntrust(file_, QTime::currentTime().toString("HH:mm:ss").toStdString())) return;
  target_.RefillPreEntrustGrid();
  // The refilled rows take over the state of the select-all box, so a newly stored order is ticked
  // if the box is.
  chkSelectAllClick();
  target_.ShowPreEntrustPage();
}

void TPreEntrust::chkSelectAllClick() {
  if (GridEmpty()) return;
  const int col = grid_.columnByName("Selected");
  for (int row = 1; row < grid_.rowCount(); ++row) grid_.setChecked(col, row, chkSelectAll->isChecked());
}

void TPreEntrust::btnDeletePreEntrustClick() {
  if (platform::ui::messageBox(btnDeletePreEntrust->window(), "即将删除所选的预埋记录，确实要继续吗？",
                               "删除确认", platform::ui::MsgIcon::Question,
                               platform::ui::MsgButtons::YesNo) != platform::ui::MsgResult::Yes)
    return;
  if (!GridEmpty()) {
    const int col = grid_.columnByName("Selected");
    // Row 0 is skipped as the header. The refill waits until after the loop, so row numbers stay
    // valid while entries are being marked.
    for (int row = grid_.rowCount() - 1; row >= 1; --row)
      if (grid_.isChecked(col, row))
        TBusinessToolKit::UpdatePreEntrust(file_, Cell("PreEntrustNo", row), kPreEntrustDone);
  }
  target_.RefillPreEntrustGrid();
  // setChecked does not emit clicked, so this resets the box without running chkSelectAllClick.
  chkSelectAll->setChecked(false);
}

void TPreEntrust::btnSendPreEntrustClick() {
  // Stays disabled for the whole batch so that a second click cannot start another loop; the
  // destructor of Enable switches it back on at every return.
  btnSendPreEntrust->setEnabled(false);
  struct Enable {
    QPushButton* button;
    ~Enable() { button->setEnabled(true); }
  } enable{btnSendPreEntrust};
  // Checked once for the batch. A refusal returns before the refill, so the ticks survive for
  // another try.
  if (const std::string refusal = target_.BillRefusal(); !refusal.empty()) {
    target_.ShowStatus(refusal, true);
    return;
  }
  if (!GridEmpty()) {
    const int col = grid_.columnByName("Selected");
    for (int row = grid_.rowCount() - 1; row >= 1; --row) {
      if (!grid_.isChecked(col, row)) continue;
      const std::string id = Cell("PreEntrustNo", row);
      // An entry is marked only after a true result; a declined or failed one remains unsent in
      // the file.
      if (target_.SendPreEntrust(file_, id, Cell("FutuAccount", row)))
        TBusinessToolKit::UpdatePreEntrust(file_, id, kPreEntrustDone);
    }
  }
  target_.RefillPreEntrustGrid();
  chkSelectAll->setChecked(false);
}

}  // namespace fxdesk
