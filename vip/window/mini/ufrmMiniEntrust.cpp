/*
 * Builds a small order dialog around an order entry of its own, using the same entry class with
 * its hooks changed for this window. Status texts go to the hint line at the bottom instead of the
 * main window. The first showing arranges the controls from the account folder and picks the one
 * that takes the focus. Contract check answers and order results are handed in from outside, and a
 * result that is not a failure starts a new contract check.
 */
#include "vip/window/mini/ufrmMiniEntrust.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace vip {

namespace {
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TfrmMiniEntrust::TfrmMiniEntrust(IMainWindowServices& main, TEntryHooks hooks,
                                 const fxdesk::TEntryOptions& options,
                                 const std::filesystem::path& accountDir, QWidget* owner)
    : QDialog(owner), main_(main), accountDir_(accountDir) {
  setObjectName(QStringLiteral("frmMiniEntrust"));
  setWindowTitle(QStringLiteral("迷你委托"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(178, 358 + fxdesk::kMiniHintHeight + 4);

  auto* pnlEntrust = new QWidget(this);
  pnlEntrust->setObjectName(QStringLiteral("pnlEntrust"));
  pnlEntrust->setGeometry(0, 0, 178, 215);
  hooks.Mini = true;
  hooks.ShowStatus = [this](std::uint8_t kind, std::string_view text) { ShowStatusMessage(kind, text); };
  // After an order the keyboard goes where fxdesk's mini window puts it.
  hooks.FocusFirstEntryControl = [this] { fxdesk::FocusNextOrder(entry_->Box()); };
  // The page hooks are emptied and one-click mode reads as off, so this entry does not act on the
  // main window's pages. All changes to hooks must come before they are moved into the entry
  // below.
  hooks.TradePageIndex = nullptr;
  hooks.ShowTradePage = nullptr;
  hooks.RefreshTradePage = nullptr;
  hooks.GotoPriceCode = nullptr;
  hooks.QuickEntrustChecked = [] { return false; };
  entry_ = std::make_unique<TOrderEntry>(main_, pnlEntrust, std::move(hooks));
  // The window starts at "固定价" each time, and its toggle is its own: no
  // account folder, so the main window's saved mode stays as it is.
  fxdesk::TEntryOptions miniOptions = options;
  miniOptions.FlashEntrustPrice = 0;
  entry_->ApplyOptions(miniOptions, {});
  entry_->pnlEntrustInput->setGeometry(pnlEntrust->rect());
  // The information panel moves from the entry's host to the dialog, because the host is 215 high
  // and filled by the input panel; the information sits below it, from 215 to 333.
  entry_->pnlEntrustInfo->setParent(this);
  entry_->pnlEntrustInfo->setGeometry(0, 215, 178, 118);
  // The five boxes stand 22 apart, with tops at 2, 24, 46, 68 and 90, inside the panel's height of
  // 118.
  int top = 2;
  for (fxdesk::TInfoBox* b : {entry_->lbledtEnableMoney, entry_->lbledtHoldInfo, entry_->lbledtEnableAmount,
                              entry_->lbledtDownLimit, entry_->lbledtUpLimit}) {
    b->PlaceAt(70, top, 100);
    top += 22;
  }

  chkTopShow = new QCheckBox(QStringLiteral("窗体置顶"), this);
  chkTopShow->setObjectName(QStringLiteral("chkTopShow"));
  chkTopShow->setFocusPolicy(Qt::NoFocus);
  chkTopShow->setGeometry(4, 338, 80, 18);
  lblHint = fxdesk::NewMiniHintLine(this, 358);
  lblHint->setText(QStringLiteral("请输入委托参数"));
  connect(chkTopShow, &QCheckBox::toggled, this, [this](bool on) {
    if (SetMainTopMost) SetMainTopMost(on);
  });
  fxdesk::UseEntryKeys(*this, entry_->Box());
}

TfrmMiniEntrust::~TfrmMiniEntrust() = default;

// Relies on firstControl_, which the first showing sets from the saved arrangement.
void TfrmMiniEntrust::FocusFirstControl() { entry_->Box().FocusField(firstControl_); }

void TfrmMiniEntrust::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A restore from the task bar shows the window again: it keeps its state.
  if (shown_) return;
  shown_ = true;
  fxdesk::TEntryControls controls = entry_->Box().Controls();
  controls.lblFuturesAccount = entry_->lblFuturesAccount;
  controls.cbbFuturesAccount = entry_->cbbFuturesAccount;
  firstControl_ = fxdesk::TSetEntrustOrder::ArrangeEntryControls(accountDir_, controls, true);
  // The main window starts without staying on top, which matches the unticked box of a new dialog.
  if (SetMainTopMost) SetMainTopMost(false);
  FocusFirstControl();
}

// Accepting, rejecting and the close button of a QDialog end here, so the main window does not
// stay on top after this window has gone.
void TfrmMiniEntrust::done(int result) {
  if (SetMainTopMost) SetMainTopMost(false);
  QDialog::done(result);
}

void TfrmMiniEntrust::ShowStatusMessage(std::uint8_t kind, std::string_view text) {
  fxdesk::ShowMiniHint(*lblHint, kind, text);
}

void TfrmMiniEntrust::SetEnableAmount(std::string_view text) { entry_->SetEnableAmount(text); }

void TfrmMiniEntrust::ApplyContractCheck(bool ok, TBizUnpacker& unpacker) {
  // A failed check leaves the entry as it is and does not read the unpacker.
  if (!ok) {
    ShowStatusMessage(kStatusError, "检查合约代码失败");
    return;
  }
  ApplyContractCheckToEntry(main_, *entry_, unpacker);
}

void TfrmMiniEntrust::ShowEntrustResult(int kind, std::string_view text) {
  // Kind 0 is a failed send: the hint line shows a fixed text and the tool tip holds the cause.
  // The entry is not checked again, as no order went out.
  if (kind == 0) {
    ShowStatusMessage(kStatusError, "委托指令发送失败！");
    lblHint->setToolTip(Q(text));
    return;
  }
  ShowStatusMessage(kStatusInfo, text);
  // A fresh check brings the new money and holdings.
  entry_->CheckContract(entry_->CodeText(), TCheckAsker::MiniEntrust);
}

}  // namespace vip
