/*
 * Turns a double click on a held contract into a locking order and lets the user adjust its price
 * before confirming. The double click clears the boxes, asks the host to check the contract and
 * fills in the proposal; the price can then be stepped or typed, and confirming validates
 * everything before the dialog is accepted. Price format, exchange, limits and price step are set
 * from outside and shared by the stepping, formatting and checking code. Holdings are requested
 * through the host, on show and on refresh, for the contract in the code box.
 */
#include "dialogs/orders/ufrmLockHold.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/uOrderTicket.h"
#include "dialogs/orders/uSmartPrice.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

namespace {
// The length is passed along because a string_view need not end in a null character.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(const QLineEdit* e) { return platform::trimBlanks(e->text().toStdString()); }
// Blank or unparsable text counts as 0.
std::int32_t intOr0(std::string_view t) { return platform::parseInt32(platform::trimView(t)).value_or(0); }
}  // namespace

TfrmLockHold::TfrmLockHold(Host host, TOptions options, QWidget* parent)
    : QDialog(parent), host_(std::move(host)), options_(options) {
  setWindowTitle(QStringLiteral("锁仓"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(511, 247);
  auto* group = new QGroupBox(QStringLiteral("持仓信息(双击买持或卖持列将自动填写锁仓信息)"), this);
  group->setGeometry(4, 4, 503, 118);
  AdvGrid_LockHold = new platform::ui::StringGrid(group);
  AdvGrid_LockHold->setGeometry(6, 20, 491, 92);
  AdvGrid_LockHold->setColumns({{"EntrustCode", 0, "合约代码", 80},
                                {"BHoldAmount", 1, "买持(未平手数)", 96},
                                {"SHoldAmount", 2, "卖持(未平手数)", 96},
                                {"Hedge", 3, "投机套保", 64},
                                {"TodayBuyOpen", 4, "今买开", 64},
                                {"TodaySellOpen", 5, "今卖开", 64}});
  AdvGrid_LockHold->setRowCount(2);
  connect(AdvGrid_LockHold, &platform::ui::StringGrid::cellDoubleClicked, this,
          [this](int row, int col) { AdvGrid_LockHoldDblClickCell(row, col); });

  const char* captions[] = {"合约", "买卖", "开平", "价格", "手数"};
  QLineEdit** edits[] = {&edtEntrustCode, &edtEntrustBS, &edtEntrustKP, &edtEntrustPrice, &edtEntrustAmount};
  // Only box 3, the price, can be typed in; the rest are filled by the double click. Boxes start
  // 84 apart, so i = 3 gives x = 8 + 252 = 260, the left edge used again below when the price box
  // is narrowed for its up-down.
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(q(captions[i]), this);
    label->setGeometry(8 + i * 84, 128, 80, 18);
    *edits[i] = new QLineEdit(this);
    (*edits[i])->setGeometry(8 + i * 84, 148, 80, 24);
    (*edits[i])->setReadOnly(i != 3);
  }
  // The price box shares its place with its up-down.
  edtEntrustPrice->setGeometry(260, 148, 64, 24);
  udEntrustPrice = new TUpDown(this);
  udEntrustPrice->setGeometry(324, 148, 16, 24);
  connect(udEntrustPrice, &TUpDown::Clicked, this, [this](bool up) { udEntrustPriceClick(up); });
  // The dialog has to see the keys before the line edit does, as the arrows and Enter get another
  // meaning there.
  edtEntrustPrice->installEventFilter(this);
  connect(edtEntrustPrice, &QLineEdit::editingFinished, this, [this] { edtEntrustPriceExit(); });
  chkHedge = new QCheckBox(QStringLiteral("套保"), this);
  chkHedge->setGeometry(430, 128, 70, 18);
  chkHedge->setEnabled(false);
  chkFilterHedge = new QCheckBox(QStringLiteral("区分投机套保"), this);
  // Ticked even when hidden, because RunQueries passes its state to the holdings query either way.
  chkFilterHedge->setChecked(true);
  if (options_.ShowFilterHedge) {
    chkFilterHedge->setGeometry(110, 186, 120, 18);
  } else {
    chkFilterHedge->setEnabled(false);
    chkFilterHedge->hide();
  }
  btnOK = new QPushButton(QStringLiteral("下单"), this);
  btnOK->setGeometry(430, 148, 72, 26);
  btnRefresh = new QPushButton(QStringLiteral("刷新持仓"), this);
  btnRefresh->setGeometry(8, 182, 90, 26);
  btnCancel = new QPushButton(QStringLiteral("退出"), this);
  btnCancel->setGeometry(430, 214, 72, 26);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLockHold::RunQueries() {
  const std::string code = s(edtEntrustCode);
  // With no contract in the code box there is nothing to ask for, so neither query goes out.
  if (code.empty()) return;
  if (host_.QueryContractHold) host_.QueryContractHold(FExchType, code, chkFilterHedge->isChecked());
  if (options_.CheckContractWithHoldings) CheckContract(code, FExchType);
}

void TfrmLockHold::CheckContract(const std::string& code, std::string_view exch) {
  // Recorded before the host is called, so CheckedContract() already names this code if an answer
  // comes during the call.
  checkedContract_ = code;
  if (host_.CheckContract) host_.CheckContract(code, exch);
}

void TfrmLockHold::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // 0 means no refresh yet: the queries sent on show do not count, and the first click on refresh
  // is accepted at once.
  FLastRefreshTick = 0;
  RunQueries();
}

void TfrmLockHold::btnRefreshClick() {
  const std::uint32_t now = platform::tickCount();
  // A refused click leaves the stored tick alone, so the wait runs from the last accepted one.
  // After a refresh at tick 5000, a click at 5999 is refused and one at 6000 passes.
  if (FLastRefreshTick != 0 && platform::ticksSince(FLastRefreshTick, now) < 1000) {
    platform::ui::messageBox(this, "您的查询频率太快了，请减慢按键速度！", "系统提示",
                             platform::ui::MsgIcon::Warning);
    return;
  }
  // A real tick of 0 is stored as 1, since 0 would read as no refresh yet and switch the limit
  // off.
  FLastRefreshTick = now == 0 ? 1 : now;
  RunQueries();
}

void TfrmLockHold::SetSide(bool buy) {
  // BuySellTag() hands this out: 1 for buy, 2 for sell, and 0 until a side has first been set.
  sideTag_ = buy ? 1 : 2;
  edtEntrustBS->setText(buy ? QStringLiteral("买入") : QStringLiteral("卖出"));
  const QString colour = buy ? QStringLiteral("#800000") : QStringLiteral("#008000");
  for (QLineEdit* e : {edtEntrustCode, edtEntrustBS, edtEntrustKP, edtEntrustPrice, edtEntrustAmount})
    e->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

void TfrmLockHold::ShowTradingCode(std::string_view code) {
  // The label and box are created on the first call only; later calls just replace the text. Both
  // need show() because children added to a parent that is already visible stay hidden otherwise.
  if (edtFuturesAccount == nullptr) {
    auto* label = new QLabel(QStringLiteral("编码"), this);
    label->setGeometry(240, 186, 36, 18);
    label->show();
    edtFuturesAccount = new QLineEdit(this);
    edtFuturesAccount->setObjectName(QStringLiteral("edtFuturesAccount"));
    edtFuturesAccount->setGeometry(280, 182, 140, 24);
    edtFuturesAccount->setReadOnly(true);
    edtFuturesAccount->setFocusPolicy(Qt::NoFocus);
    edtFuturesAccount->show();
  }
  edtFuturesAccount->setText(q(code));
}

void TfrmLockHold::SetPriceText(std::string_view text) { edtEntrustPrice->setText(q(text)); }

void TfrmLockHold::SetPriceStepTag(int tag) { udEntrustPrice->Tag = tag; }

void TfrmLockHold::udEntrustPriceClick(bool up) {
  TPriceStepStyle style;
  // Tag counts in units of 1/scale: a Tag of 200 is a step of 0.2 at scale 1000 but 2 at scale
  // 100, so Tag and StepScale must be changed together.
  style.scale = options_.StepScale;
  const TStepResult r = StepPrice(s(edtEntrustPrice), udEntrustPrice->Tag, up, style);
  if (r.invalid) {
    platform::ui::messageBox(this, "委托价格输入非法！", "错误信息", platform::ui::MsgIcon::Error);
    edtEntrustPrice->setFocus();
    return;
  }
  edtEntrustPrice->setText(q(r.text));
  // setText does not emit editingFinished, so the contract's format is applied by hand here.
  edtEntrustPriceExit();
  edtEntrustPrice->setFocus();
}

void TfrmLockHold::edtEntrustPriceExit() {
  const std::string price = s(edtEntrustPrice);
  // An empty price stays empty, and without a known format the text is left as typed.
  if (!FPriceFormat.empty() && !price.empty()) edtEntrustPrice->setText(q(PriceOnExit(FPriceFormat, price)));
}

bool TfrmLockHold::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the key. Keys that are let through go on to the base class and then to
  // the line edit.
  if (watched == edtEntrustPrice && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Right:
        udEntrustPriceClick(true);
        return true;
      case Qt::Key_Down:
      case Qt::Key_Left:
        udEntrustPriceClick(false);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter only moves the focus to the order button, so it takes a further key press to
        // confirm. Leaving the box also fires editingFinished, which formats the price.
        btnOK->setFocus();
        return true;
      default:
        // Editing shortcuts are let through before the character test, which could otherwise
        // swallow them.
        if (TicketEditingShortcut(*key)) break;
        if (!TicketAcceptsKey(key->key(), key->text(), true)) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmLockHold::AdvGrid_LockHoldDblClickCell(int row, int col) {
  auto* g = AdvGrid_LockHold;
  if (row < 1) return;
  const std::string code = platform::trimBlanks(g->cell(g->columnByName("EntrustCode"), row));
  if (code.empty()) return;
  const int longCol = g->columnByName("BHoldAmount");
  const int shortCol = g->columnByName("SHoldAmount");
  // The column clicked picks the side to lock. Elsewhere in the row the click either does nothing
  // or, with ClearOnAnyColumn, clears the order, checks the contract and stops before any
  // proposal.
  const bool holdingColumn = col == longCol || col == shortCol;
  if (!holdingColumn && !options_.ClearOnAnyColumn) return;
  // Cleared before the proposal is worked out, so a refused lock leaves empty boxes and not the
  // previous order's text.
  for (QLineEdit* e : {edtEntrustCode, edtEntrustBS, edtEntrustKP, edtEntrustPrice, edtEntrustAmount})
    e->clear();
  chkHedge->setChecked(false);
  CheckContract(code, "");
  if (!holdingColumn) return;
  // Both holdings are passed as cell text, with the last argument true for a click on the long
  // column. A refusal brings its own message.
  const TLockProposal p = ProposeLock(code, g->cell(longCol, row), g->cell(shortCol, row), col == longCol);
  if (!p.ok) {
    platform::ui::messageBox(this, p.message, "锁仓提示", platform::ui::MsgIcon::Warning);
    return;
  }
  edtEntrustCode->setText(q(code));
  FContractCode = code;
  SetSide(p.buy);
  edtEntrustKP->setText(q(p.openCloseText));
  edtEntrustAmount->setText(QString::number(p.amount));
  // Set from the clicked row alone, as the box is disabled for the user; any text but this one
  // leaves it unticked.
  chkHedge->setChecked(platform::trimBlanks(g->cell(g->columnByName("Hedge"), row)) == "套保");
  FTodayBuyOpen = intOr0(g->cell(g->columnByName("TodayBuyOpen"), row));
  FTodaySellOpen = intOr0(g->cell(g->columnByName("TodaySellOpen"), row));
}

bool TfrmLockHold::CheckInput() {
  // The values are matched by position, so their order must follow the fields of TLockInput.
  TLockInput in{s(edtEntrustCode), s(edtEntrustBS), s(edtEntrustKP), s(edtEntrustPrice), s(edtEntrustAmount),
                FPriceFormat,      FExchType,       FUpLimit,        FDownLimit};
  const TActionCheck c = CheckLockHold(in);
  if (!c.ok) {
    platform::ui::messageBox(this, c.message, c.caption,
                             c.error ? platform::ui::MsgIcon::Error : platform::ui::MsgIcon::Warning);
    // The price is the only box open to typing, so it is the only one worth sending the user back
    // to.
    if (c.focus == TActionField::Price) edtEntrustPrice->setFocus();
    return false;
  }
  // Written only once the check has passed. A buy that opens gives "1" and "1"; any other side or
  // open-close text gives "2".
  SideHint = in.sideText == "买入" ? "1" : "2";
  OpenCloseHint = in.openCloseText == "开仓" ? "1" : "2";
  return true;
}

void TfrmLockHold::btnOKClick() {
  // A failed check keeps the dialog open with its boxes intact; on success both hints are set
  // before accept() closes it.
  if (CheckInput()) accept();
}

}  // namespace fxdesk
