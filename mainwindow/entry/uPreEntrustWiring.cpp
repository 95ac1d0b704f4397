/*
 * Connects the pre-order component to the entry panel, the window's services and the pre-order
 * page. TPanelPreEntrustTarget passes each request of the component on to one of them, and page
 * changes go through the two hooks. TMainPreEntrust builds the button strip and the storing
 * button, then registers that button with the entry panel. The widgets belong to their Qt parents,
 * while the component belongs to TMainPreEntrust.
 */
#include "mainwindow/entry/uPreEntrustWiring.h"

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

#include "mainwindow/entry/uEntryPanel.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

TPanelPreEntrustTarget::TPanelPreEntrustTarget(IMainWindowServices& main, TEntryPanel& entry,
                                               TPreEntrustPageHooks hooks)
    : main_(main), entry_(entry), hooks_(std::move(hooks)) {}

std::optional<TEntrustRecord> TPanelPreEntrustTarget::ValidateEntrust() {
  TEntrustRecord record{};
  if (!entry_.ValidateEntrust(record)) return std::nullopt;
  return record;
}

// The qualified name is needed because the member BillRefusal hides the free function of the same
// name.
std::string TPanelPreEntrustTarget::BillRefusal() { return fxdesk::BillRefusal(main_.Operator()); }

void TPanelPreEntrustTarget::ShowStatus(const std::string& text, bool error) {
  main_.ShowStatusMessage(error ? kStatusError : kStatusInfo, text);
}

std::string TPanelPreEntrustTarget::GetContractExchType(const std::string& code) {
  return main_.GetContractExchType(code);
}

// Expects futu_exch_type and hedge_type to be filled already. Without an account it returns before
// writing anything, so the record stays as it was. The token comes from the session at the time of
// sending, not from the stored order.
bool TPanelPreEntrustTarget::FillAccountAndToken(TEntrustRecord& record) {
  const std::string exchange = platform::readFixed(record.futu_exch_type);
  const std::string hedge = platform::readFixed(record.hedge_type);
  const std::string account = main_.GetFuturesAccount(exchange, hedge);
  if (account.empty()) return false;
  platform::writeFixed(record.futures_account, account);
  SetEntrustToken(record, SessionToken(main_.Session()));
  return true;
}

bool TPanelPreEntrustTarget::ConfirmAndSendEntrust(TEntrustRecord& record,
                                                   const std::string& /*sourceText*/) {
  // The order log names the source from the record's entrust_source, which
  // the store set to the pre-order source.
  return entry_.ConfirmAndSendEntrust(record);
}

void TPanelPreEntrustTarget::RefillPreEntrustGrid() {
  // Calling an empty std::function throws, so the test makes the hook optional.
  if (hooks_.RefillGrid) hooks_.RefillGrid();
}

void TPanelPreEntrustTarget::ShowPreEntrustPage() {
  if (hooks_.ShowPage) hooks_.ShowPage();
}

std::unique_ptr<TPreEntrust> BuildPreEntrustPage(IPreEntrustHost& host, QWidget& page,
                                                 platform::ui::StringGrid& grid, QWidget** strip) {
  auto* pnl5 = new QWidget(&page);
  pnl5->setObjectName(QStringLiteral("pnl5"));
  // With another kind of layout the strip still exists as a child of the page but is not placed by
  // it.
  if (auto* layout = dynamic_cast<platform::ui::AlignLayout*>(page.layout()))
    layout->addWidget(pnl5, platform::ui::Align::Top, 30);
  auto pre = std::make_unique<TPreEntrust>(host, grid, pnl5);
  pre->chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
  pre->btnSendPreEntrust->setObjectName(QStringLiteral("btnSendPreEntrust"));
  pre->btnDeletePreEntrust->setObjectName(QStringLiteral("btnDeletePreEntrust"));
  // Fixed positions within the 30 pixel strip: the box ends at 8 + 60 = 68 and the first button
  // starts at 76, which leaves a gap of 8.
  pre->chkSelectAll->setGeometry(8, 6, 60, 18);
  pre->btnSendPreEntrust->setGeometry(76, 3, 80, 24);
  pre->btnDeletePreEntrust->setGeometry(164, 3, 80, 24);
  if (strip) *strip = pnl5;
  return pre;
}

TMainPreEntrust::TMainPreEntrust(IMainWindowServices& main, TEntryPanel& entry, QWidget& page,
                                 platform::ui::StringGrid& grid, TPreEntrustPageHooks hooks)
    : target_(main, entry, std::move(hooks)) {
  pre_ = BuildPreEntrustPage(target_, page, grid, &pnl5);

  btnPreEntrust = new QPushButton(QStringLiteral("预埋"), entry.pnlEntrustInput);
  btnPreEntrust->setObjectName(QStringLiteral("btnPreEntrust"));
  btnPreEntrust->setFocusPolicy(Qt::NoFocus);
  btnPreEntrust->resize(60, 25);
  // With pre_ as context the connection ends together with the component, so a later click cannot
  // reach a deleted object.
  QObject::connect(btnPreEntrust, &QPushButton::clicked, pre_.get(), [this] { pre_->btnPreEntrustClick(); });
  // Reads the current set, changes one entry and writes it back, so the panel's other controls are
  // kept.
  TOneClickControls controls = entry.OneClickControls();
  controls.btnPreEntrust = btnPreEntrust;
  entry.SetOneClickControls(controls);
}

// pre_ is declared after target_ and therefore destroyed first, which keeps the component's
// reference to its host valid throughout.
TMainPreEntrust::~TMainPreEntrust() = default;

}  // namespace fxdesk
