/*
 * Lists reservations of fund movements and lets the user book, void or draw on them. The dialog
 * fills a TPreServiceRecord for each request and hands it to a callback (queryPreServiceFlows,
 * bookPreService, cancelPreService, executePreService). Rows come back through FillFromAnswer,
 * whose hidden code columns decide what a row allows; outcomes come as a window message, and a
 * success queries again. Two bank lists, one per kind, feed a single combo box whose positions
 * must match the list. Drawing first asks for password and amount in TfrmInputPreService.
 */
#include "dialogs/orders/ufrmPreService.h"

#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

#include "dialogs/orders/uCheckResultBox.h"
#include "dialogs/orders/uPreServiceRules.h"
#include "dialogs/quickentry/uUpDownFocus.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {

using platform::ui::MsgIcon;

namespace {

QDateEdit* dateEdit(QWidget* parent) {
  auto* e = new QDateEdit(parent);
  e->setDisplayFormat("yyyy-MM-dd");
  e->setCalendarPopup(true);
  e->setMinimumWidth(110);
  platform::ui::typeDatesIntoParts(*e);
  return e;
}

TDay dayOf(const QDateEdit* e) { return {e->date().year(), e->date().month(), e->date().day()}; }

// Returns the field at a zero-based position of a '|' separated line, or an empty string when
// there are too few. For "0102|6222|Bank A" and index 1, from moves to 5 and the next bar is at 9,
// giving "6222". For the last field find returns npos; the length is then huge and substr cuts it
// at the end of the line.
std::string field(const std::string& line, int index) {
  std::size_t from = 0;
  for (int i = 0; i < index; ++i) {
    from = line.find('|', from);
    if (from == std::string::npos) return {};
    ++from;
  }
  return line.substr(from, line.find('|', from) - from);
}

// Limits typing to digits and one point, so no sign can be entered. An empty text, "." and "5."
// still pass, so the validator alone does not prove that there is a number.
QValidator* amountValidator(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression("[0-9]*\\.?[0-9]*"), parent);
}

}  // namespace

TfrmPreService::TfrmPreService(QWidget* owner) : QDialog(owner) {
  setObjectName("frmPreService");
  setWindowTitle(QString::fromUtf8("预约服务"));
  resize(688, 370);
  auto* top = new QHBoxLayout;
  dtpDateTimeQueryBaspeakFundStart = dateEdit(this);
  dtpDateTimeQueryBaspeakFundEnd = dateEdit(this);
  btnQuery = new QPushButton(QString::fromUtf8("查询"), this);
  btnDoPreService = new QPushButton(QString::fromUtf8("预约取款"), this);
  btnDropPreService = new QPushButton(QString::fromUtf8("预约作废"), this);
  top->addWidget(new QLabel(QString::fromUtf8("起始日期"), this));
  top->addWidget(dtpDateTimeQueryBaspeakFundStart);
  top->addWidget(new QLabel(QString::fromUtf8("结束日期"), this));
  top->addWidget(dtpDateTimeQueryBaspeakFundEnd);
  top->addWidget(btnQuery);
  top->addStretch(1);
  top->addWidget(btnDoPreService);
  top->addWidget(btnDropPreService);

  AdvGridPreService = new platform::ui::StringGrid(this, 1);
  // The numbers 0 to 10 are the column tags FillFromAnswer writes by, in the order of its kFields.
  // The last three columns have no title and width 0: they carry the codes RowValue reads for
  // voiding and drawing.
  AdvGridPreService->setColumns({{"SerialNo", 0, "流水号", 60},
                                 {"OccurDate", 1, "发生日期", 70},
                                 {"PreType", 2, "预约类型", 70},
                                 {"OccurMoney", 3, "预约金额", 70},
                                 {"PreDate", 4, "预约日期", 70},
                                 {"DoneDate", 5, "执行日期", 70},
                                 {"Status", 6, "处理状态", 70},
                                 {"Remark", 7, "备注", 90},
                                 {"treat_status", 8, "", 0},
                                 {"DrawType", 9, "", 0},
                                 {"BankNo", 10, "", 0}});
  // The list shows every column whole beside the booking form: the window
  // grows to it.
  int columns = 0;
  for (int c = 0; c < AdvGridPreService->colCount(); ++c) columns += AdvGridPreService->colWidth(c);
  QTableView* view = AdvGridPreService->view();
  // Besides the columns, the width needs the frame on both sides and room for the vertical scroll
  // bar, or the last column would be cut.
  AdvGridPreService->setMinimumWidth(columns + 2 * view->frameWidth() +
                                     view->verticalScrollBar()->sizeHint().width());

  auto* group = new QGroupBox(QString::fromUtf8("预约登记"), this);
  group->setFixedWidth(220);
  auto* form = new QFormLayout(group);
  cbbFundPretype = new QComboBox(group);
  cbbFundPretype->addItems(
      {QString::fromUtf8("手工转帐"), QString::fromUtf8("银期转帐"), QString::fromUtf8("电子入金")});
  // Filling an empty combo box selects its first item; -1 undoes that, so the user has to choose a
  // type.
  cbbFundPretype->setCurrentIndex(-1);
  cbbFundPreBankList = new QComboBox(group);
  edtFund_account = new QLineEdit(group);
  edtFund_account->setReadOnly(true);
  // The account can be clicked, for instance to copy it, but Tab passes over it.
  edtFund_account->setFocusPolicy(Qt::ClickFocus);
  edtBaspeakFundBalance = new QLineEdit(group);
  edtBaspeakFundBalance->setValidator(amountValidator(this));
  dtpDtpBaspeakFundPreDate = dateEdit(group);
  edtEdtBaspeakFundRemark = new QLineEdit(group);
  btnBtnBaspeakFundOk = new QPushButton(QString::fromUtf8("确认"), group);
  btnBtnBaspeakFundCancel = new QPushButton(QString::fromUtf8("置空"), group);
  btnBtnBaspeakFundCancel->setFocusPolicy(Qt::NoFocus);
  form->addRow(QString::fromUtf8("预约类型："), cbbFundPretype);
  form->addRow(QString::fromUtf8("银行名称："), cbbFundPreBankList);
  form->addRow(QString::fromUtf8("银行帐号："), edtFund_account);
  form->addRow(QString::fromUtf8("预约金额："), edtBaspeakFundBalance);
  form->addRow(QString::fromUtf8("预约日期："), dtpDtpBaspeakFundPreDate);
  form->addRow(QString::fromUtf8("备注："), edtEdtBaspeakFundRemark);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnBtnBaspeakFundOk);
  buttons->addWidget(btnBtnBaspeakFundCancel);
  form->addRow(buttons);

  btnExit = new QPushButton(QString::fromUtf8("退出"), this);
  auto* middle = new QHBoxLayout;
  middle->addWidget(AdvGridPreService, 1);
  middle->addWidget(group);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(btnExit);
  layout->addLayout(bottom);

  connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
  connect(btnDoPreService, &QPushButton::clicked, this, [this] { btnDoPreServiceClick(); });
  connect(btnDropPreService, &QPushButton::clicked, this, [this] { btnDropPreServiceClick(); });
  // activated fires for the user's choice alone. Setting the index from code, as the constructor,
  // AddBank and the clear button do, therefore neither loads banks nor changes the account.
  connect(cbbFundPretype, &QComboBox::activated, this, [this] { cbbFundPretypeChange(); });
  connect(cbbFundPreBankList, &QComboBox::activated, this, [this] { cbbFundPreBankListChange(); });
  connect(btnBtnBaspeakFundOk, &QPushButton::clicked, this, [this] { btnBtnBaspeakFundOkClick(); });
  connect(btnBtnBaspeakFundCancel, &QPushButton::clicked, this, [this] { btnBtnBaspeakFundCancelClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

  pmPreService = new QMenu(this);
  pmPreService->setObjectName("pmPreService");
  mniNDoPreDraw = pmPreService->addAction(QString::fromUtf8("预约取款"));
  mniNDoPreDraw->setObjectName("mniNDoPreDraw");
  mniNDropPre = pmPreService->addAction(QString::fromUtf8("预约作废"));
  mniNDropPre->setObjectName("mniNDropPre");
  connect(mniNDoPreDraw, &QAction::triggered, this, [this] { btnDoPreServiceClick(); });
  connect(mniNDropPre, &QAction::triggered, this, [this] { btnDropPreServiceClick(); });
  connect(AdvGridPreService, &platform::ui::StringGrid::cellRightClicked, this, [this](int row, int) {
    // Row 0 holds the titles and gets no menu. The clicked row becomes the current one before the
    // menu opens, because both actions read their booking from the current row.
    if (row < 1) return;
    AdvGridPreService->setRow(row);
    pmPreService->popup(QCursor::pos());
  });
  TUpDownFocus::Install(this, {cbbFundPretype, cbbFundPreBankList, edtBaspeakFundBalance,
                               dtpDtpBaspeakFundPreDate, edtEdtBaspeakFundRemark});
  onMessage(WM_PRESERVICE_RESULT, [this](platform::WParam w, platform::LParam l) {
    WMPreServiceResult(w, l);
    return 0;
  });
  ResetDates();
}

// The body runs before any member is destroyed, so the handle is released while everything the
// message handler uses still exists.
TfrmPreService::~TfrmPreService() { releaseHandle(); }

// Sets all three date boxes again, so dates the user had picked are replaced.
void TfrmPreService::SetTradingDate(std::string_view date) {
  FTradingDate = date;
  ResetDates();
}

void TfrmPreService::ResetDates() {
  QDate day = QDate::currentDate();
  // A trading date that does not parse, such as one not yet set, leaves the computer's current
  // date.
  if (auto d = ParseTradingDate(FTradingDate)) day = QDate(d->year, d->month, d->day);
  for (QDateEdit* e :
       {dtpDateTimeQueryBaspeakFundStart, dtpDateTimeQueryBaspeakFundEnd, dtpDtpBaspeakFundPreDate})
    e->setDate(day);
}

namespace {

std::string bankItem(const TPreServiceBank& b) { return b.bankNoText + " " + b.bankName; }

}  // namespace

std::vector<TPreServiceBank>& TfrmPreService::BankList(int kind) {
  return kind == 0 ? FTransferBanks : FFuturesBanks;
}

const std::vector<TPreServiceBank>& TfrmPreService::Banks(int kind) const {
  return kind == 0 ? FTransferBanks : FFuturesBanks;
}

// Adds one bank to the list of kind 0 (FTransferBanks) or 1 (FFuturesBanks); another kind or a
// blank number is ignored. A number that does not parse is kept as -1 beside its original text.
void TfrmPreService::AddBank(int kind, std::string_view bankNo, std::string_view bankAccount,
                             std::string_view bankName) {
  if (kind < 0 || kind > 1 || platform::trimView(bankNo).empty()) return;
  const std::string no = platform::trimBlanks(bankNo);
  BankList(kind).push_back(
      {platform::parseInt32(no).value_or(-1), std::string(bankAccount), std::string(bankName), no});
  // The combo box shows one kind at a time, so a bank of the other kind goes into its list only.
  if (kind != BankKind()) return;
  // The list shows no bank until the user picks one: its account shows then.
  const int chosen = cbbFundPreBankList->currentIndex();
  cbbFundPreBankList->addItem(QString::fromStdString(bankItem(BankList(kind).back())));
  // Qt selects the first item added to an empty box. Restoring the index keeps "none chosen" at
  // -1, and keeps a bank already picked when more arrive.
  cbbFundPreBankList->setCurrentIndex(chosen);
}

// Replaces the whole list of one kind. A line reads number, account, name; one with a blank number
// is skipped, so list positions need not equal line positions.
void TfrmPreService::LoadBankList(int kind, const std::vector<std::string>& lines) {
  if (kind < 0 || kind > 1) return;
  ClearBankList(kind);
  for (const auto& line : lines) {
    const std::string no = platform::trimBlanks(field(line, 0));
    if (no.empty()) continue;
    BankList(kind).push_back({platform::parseInt32(no).value_or(-1), field(line, 1), field(line, 2), no});
  }
  // Fills the box only while it is empty, the state cbbFundPretypeChange leaves it in before it
  // calls loadBanks.
  if (cbbFundPreBankList->count() == 0) FillBankCombo(kind);
}

// Appends without clearing, so the box must be empty beforehand. Items then stand in list order,
// which BankAccountAt relies on when it takes the box's index as the list's.
void TfrmPreService::FillBankCombo(int kind) {
  if (kind < 0 || kind > 1) return;
  // The item keeps the bank number as written: "0102" is not bank 102.
  for (const auto& b : BankList(kind)) cbbFundPreBankList->addItem(QString::fromStdString(bankItem(b)));
  cbbFundPreBankList->setCurrentIndex(-1);
}

void TfrmPreService::ClearBankList(int kind) {
  if (kind >= 0 && kind <= 1) BankList(kind).clear();
}

// An index of -1, when no bank is chosen, gives an empty account, as does one past the end.
std::string TfrmPreService::BankAccountAt(int kind, int index) const {
  if (kind < 0 || kind > 1 || index < 0 || index >= static_cast<int>(Banks(kind).size())) return {};
  return Banks(kind)[index].bankAccount;
}

// Type index 1 uses bank list 0; the other types, and no type at all, use list 1.
int TfrmPreService::BankKind() const { return cbbFundPretype->currentIndex() == 1 ? 0 : 1; }

void TfrmPreService::btnQueryClick() {
  const TDay start = dayOf(dtpDateTimeQueryBaspeakFundStart);
  const TDay end = dayOf(dtpDateTimeQueryBaspeakFundEnd);
  // A refused range stops here, so the rows of the last query stay on the list.
  if (const std::string error = CheckQueryRange(start, end); !error.empty()) {
    platform::ui::messageBox(this, error, "操作提示", MsgIcon::Error);
    return;
  }
  TPreServiceRecord r{};
  platform::writeFixed(r.begin_date, start.Text());
  platform::writeFixed(r.end_date, end.Text());
  if (queryPreServiceFlows) queryPreServiceFlows(r);
}

void TfrmPreService::cbbFundPretypeChange() {
  // The old banks and account go first, since they belong to the type chosen before. The account
  // must not outlast its bank: BuildBooking takes it from this box.
  cbbFundPreBankList->clear();
  edtFund_account->clear();
  if (cbbFundPretype->currentIndex() < 0) return;
  const int kind = BankKind();
  // With no banks held for this kind, loadBanks is asked and the box stays empty until
  // LoadBankList or AddBank fills it. Once held, the list is reused without asking again.
  if (BankList(kind).empty()) {
    if (loadBanks) loadBanks(kind);
    return;
  }
  FillBankCombo(kind);
}

void TfrmPreService::cbbFundPreBankListChange() {
  edtFund_account->setText(
      QString::fromStdString(BankAccountAt(BankKind(), cbbFundPreBankList->currentIndex())));
}

bool TfrmPreService::BuildBooking(TPreServiceRecord& record) {
  TBookingInput in;
  in.typeIndex = cbbFundPretype->currentIndex();
  in.bankEntry =
      cbbFundPreBankList->currentIndex() >= 0 ? cbbFundPreBankList->currentText().toStdString() : "";
  in.bankAccount = edtFund_account->text().toStdString();
  in.amount = edtBaspeakFundBalance->text().toStdString();
  in.remark = edtEdtBaspeakFundRemark->text().toStdString();
  in.bookingDate = dayOf(dtpDtpBaspeakFundPreDate);
  // The namespace is needed: inside the class the plain name finds this method and hides the free
  // function that does the checks.
  return ShowCheckResult(this, fxdesk::BuildBooking(in, record),
                         {nullptr, cbbFundPretype, cbbFundPreBankList, edtBaspeakFundBalance});
}

void TfrmPreService::btnBtnBaspeakFundOkClick() {
  TPreServiceRecord r{};
  // A failed check returns before anything is cleared, so the entries can be corrected.
  if (!BuildBooking(r)) return;
  if (bookPreService) bookPreService(r);
  // Cleared when the request is handed over, not when its result arrives. Type, bank, account and
  // date stay for a further booking.
  edtBaspeakFundBalance->clear();
  edtEdtBaspeakFundRemark->clear();
}

void TfrmPreService::btnBtnBaspeakFundCancelClick() {
  // Setting the index from code does not call cbbFundPretypeChange, so the banks and the account
  // are cleared by hand.
  cbbFundPretype->setCurrentIndex(-1);
  cbbFundPreBankList->clear();
  edtFund_account->clear();
  edtBaspeakFundBalance->clear();
  edtEdtBaspeakFundRemark->clear();
  ResetDates();
}

// Reads the current row by column name, trimmed. The title row or no row gives an empty string, as
// does the blank row an empty list keeps, so callers test SerialNo to learn whether a booking is
// selected.
std::string TfrmPreService::RowValue(const char* column) const {
  const int row = AdvGridPreService->row();
  if (row < 1 || row >= AdvGridPreService->rowCount()) return {};
  return platform::trimBlanks(AdvGridPreService->cell(AdvGridPreService->columnByName(column), row));
}

void TfrmPreService::btnDropPreServiceClick() {
  if (RowValue("SerialNo").empty()) return;
  const std::string status = RowValue("treat_status");
  // Voiding is open to treat_status "0" and "1", drawing below to "1" alone. The code comes from
  // the hidden column, not from the status text shown.
  if (status != "0" && status != "1") {
    platform::ui::messageBox(this, "此条记录不能进行预约作废操作！", "操作提示", MsgIcon::Warning);
    return;
  }
  if (platform::ui::messageBox(this, "确实要废除本条预约记录吗，是否继续?", "操作提示", MsgIcon::Question,
                               platform::ui::MsgButtons::YesNo) != platform::ui::MsgResult::Yes)
    return;
  TPreServiceRecord r{};
  r.serial_no = platform::parseInt32(RowValue("SerialNo")).value_or(0);
  platform::writeFixed(r.occur_date, RowValue("OccurDate"));
  platform::writeFixed(r.occur_balance, RowValue("OccurMoney"));
  if (cancelPreService) cancelPreService(r);
}

void TfrmPreService::btnDoPreServiceClick() {
  if (RowValue("SerialNo").empty()) return;
  if (RowValue("treat_status") != "1") {
    platform::ui::messageBox(this, "此条记录不能进行预约取款操作！", "操作提示", MsgIcon::Warning);
    return;
  }
  TPreServiceRecord r{};
  {
    TfrmInputPreService input(this);
    // Must be set before the dialog is shown: its showEvent copies the amount into the read-only
    // box, and its check compares against it.
    input.FBookedAmount = RowValue("OccurMoney");
    if (platform::ui::showModal(input) != QDialog::Accepted) return;
    std::string password = input.GetFundPassword();
    platform::writeFixed(r.fund_password, platform::cutToGbkBytes(password, 15));
    platform::writeFixed(r.occur_balance, platform::cutToGbkBytes(input.GetDrawAmount(), 15));
    // The string is about to be destroyed, so the compiler could drop plain writes to it as
    // useless; writing through a volatile pointer keeps them. The entry box is emptied as well.
    auto* p = reinterpret_cast<volatile char*>(password.data());
    for (std::size_t i = 0; i < password.size(); ++i) p[i] = 0;
    input.edtFundPassword->clear();
  }
  // The remaining fields are read after the modal dialog closes, from the row that is current
  // then.
  r.serial_no = platform::parseInt32(RowValue("SerialNo")).value_or(0);
  platform::writeFixed(r.occur_date, RowValue("OccurDate"));
  platform::writeFixed(r.draw_type, RowValue("DrawType"));
  platform::writeFixed(r.bank_no, RowValue("BankNo"));
  if (executePreService) executePreService(r);
  // The password field is zeroed once the callback returns, and the record itself ends with this
  // method. executePreService must therefore use or copy the record during the call and not keep
  // the reference.
  auto* f = reinterpret_cast<volatile char*>(r.fund_password);
  for (std::size_t i = 0; i < sizeof r.fund_password; ++i) f[i] = 0;
}

void TfrmPreService::FillFromAnswer(TBizUnpacker& u) {
  // The order is fixed: entry n goes to the column with tag n. A new field needs a place here, a
  // column with the matching tag and a higher loop bound.
  static constexpr const char* kFields[] = {
      "serial_no",         "curr_date", "draw_type_name", "max_balance", "precont_date", "execute_date",
      "treat_status_name", "remark",    "treat_status",   "draw_type",   "bank_no"};
  platform::ui::StringGrid::UpdateBatch batch(*AdvGridPreService);
  // Back to the title row and one empty row, so rows of a longer earlier answer do not remain.
  AdvGridPreService->setRowCount(2);
  AdvGridPreService->clearCells();
  int row = 0;
  for (; !u.IsEOF(); u.Next()) {
    // The one blank row of an empty answer is no booking.
    if (platform::trimView(u.FieldByName("serial_no")->AsText()).empty()) continue;
    ++row;
    // Row 1 exists from the start. The second booking makes row 2, which a count of 2 does not
    // hold, so the grid grows to 3.
    if (row >= AdvGridPreService->rowCount()) AdvGridPreService->setRowCount(row + 1);
    for (int col = 0; col < 11; ++col) {
      std::string text(u.FieldByName(kFields[col])->AsText());
      // The amount is taken as a number to show two decimals: 1500.5 prints as "   1500.50" at
      // width 10, and the trim below leaves "1500.50". RowValue later returns this text as the
      // booked amount.
      if (col == 3) {
        char amount[40];
        std::snprintf(amount, sizeof amount, "%10.2f", u.FieldByName(kFields[col])->AsFloat());
        text = amount;
      }
      AdvGridPreService->setCell(AdvGridPreService->columnByTag(col), row, platform::trimBlanks(text));
    }
  }
  // Selects the first booking, so the void and draw buttons have a row to work on. With no booking
  // the selection is left alone.
  if (row > 0) AdvGridPreService->setRow(1);
}

void TfrmPreService::WMPreServiceResult(platform::WParam wParam, platform::LParam lParam) {
  // A message without the fixed tag is ignored, so a stray one cannot report a result.
  if (wParam != static_cast<platform::WParam>(kFixedTagValue)) return;
  static constexpr const char* kTexts[] = {"预约登记成功！", "预约登记失败！", "预约取款成功！",
                                           "预约取款失败！", "预约作废成功！", "预约作废失败！"};
  if (lParam < 1 || lParam > 6) return;
  // Codes run in pairs, success odd and failure even: 3 picks kTexts[2], the drawing's success,
  // and 4 its failure. New texts must keep this order.
  const bool ok = lParam % 2 == 1;
  platform::ui::messageBox(this, kTexts[lParam - 1], "操作提示", ok ? MsgIcon::Information : MsgIcon::Error);
  // Queries again with the dates now in the boxes, so the list shows the booking's new state.
  if (ok) btnQueryClick();
}

TfrmInputPreService::TfrmInputPreService(QWidget* owner) : QDialog(owner) {
  setObjectName("frmInputPreService");
  setWindowTitle(QString::fromUtf8("预约取款"));
  resize(278, 153);
  auto* group = new QGroupBox(QString::fromUtf8("请输入资金密码及预约取款金额"), this);
  auto* form = new QFormLayout(group);
  edtFundPassword = new QLineEdit(group);
  edtFundPassword->setEchoMode(QLineEdit::Password);
  edtFundPassword->setMaxLength(12);
  edtDrawMoney = new QLineEdit(group);
  edtDrawMoney->setValidator(amountValidator(this));
  TUpDownFocus::Install(this, {edtFundPassword, edtDrawMoney});
  edtPreMoney = new QLineEdit(group);
  edtPreMoney->setReadOnly(true);
  edtPreMoney->setEnabled(false);
  form->addRow(QString::fromUtf8("资金密码："), edtFundPassword);
  form->addRow(QString::fromUtf8("取款金额："), edtDrawMoney);
  form->addRow(QString::fromUtf8("预约金额："), edtPreMoney);
  btnOK = new QPushButton(QString::fromUtf8("确定"), this);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  // A failed check leaves the dialog open with its entries; the caller goes on only after
  // Accepted.
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (CheckInput()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInputPreService::showEvent(QShowEvent* event) {
  // Filled at showing time because FBookedAmount is set after construction.
  edtPreMoney->setText(QString::fromStdString(FBookedAmount));
  QDialog::showEvent(event);
}

bool TfrmInputPreService::CheckInput() {
  return ShowCheckResult(this,
                         CheckDrawInput(edtFundPassword->text().toStdString(),
                                        edtDrawMoney->text().toStdString(), FBookedAmount),
                         {nullptr, edtFundPassword, edtDrawMoney});
}

std::string TfrmInputPreService::GetFundPassword() const { return edtFundPassword->text().toStdString(); }

// The minus sign marks the amount as money going out: "500" typed becomes "-500" in the record.
// CheckInput works on the text without the sign, so the two must not be mixed up.
std::string TfrmInputPreService::GetDrawAmount() const { return "-" + edtDrawMoney->text().toStdString(); }

}  // namespace fxdesk
