/*
 * Builds the order-entry panel of a futures trading client and carries its input to the host and
 * the host's answers back. Leaving a code box sends a contract check; its answer reaches Deal and
 * then CheckContractAnswer, which stores limits, price step and exchange for the later order.
 * Pressing the order button gathers the widgets and these stored checks into a record, sends it
 * and logs it, while the result arrives through the answer queue. InitPlugin has to run before the
 * first show, because the settings folder and the queue are set there. Text is UTF-8 inside the
 * panel and GBK on the way to the host.
 */
#include "plugins/entry/ufrmOrderPlug.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <stdexcept>

#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/core/ShortCutText.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ComboDropDown.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ShortCutKeys.h"
#include "plugins/entry/uRCSetEntrustStyle.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/uSDK.h"

namespace orderplug {

namespace {

// The position in this list plus one is the order type number, so the order of entries matters.
// eventFilter compares two of these texts literally and SendOrder logs the part after the blank,
// so a changed caption must be changed there too.
const char* const kOrderTypes[] = {"1 限价", "2 市价", "3 止盈", "4 止损", "5 套利", "6 互换"};

std::string Text(const QComboBox* box) { return box->currentText().toStdString(); }
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string FieldText(TBizUnpacker& r, const char* name) { return r.FieldByName(name)->AsString(); }
// A field whose text does not read as a number counts as 0.0.
double FieldFloat(TBizUnpacker& r, const char* name) {
  return ReadFloat(r.FieldByName(name)->AsText()).value_or(0.0);
}
// Takes a format with exactly one double conversion. The width only pads and is trimmed off again:
// "%10.2f" with 3.5 gives "3.50". Output beyond 63 characters is cut.
std::string Printf(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return platform::trimBlanks(buf);
}
// Rounds by printing and reading back, so 12.346 becomes the text 12.35 and then that number.
double Round2(double v) { return ReadFloat(Printf("%.2f", v)).value_or(0.0); }
std::string Upper(std::string text) {
  for (char& c : text) c = platform::asciiUpper(c);
  return text;
}
// Changes A to Z alone, so the bytes of multi-byte UTF-8 characters pass through untouched.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string ArbitrageStatusText(const std::string& status) {
  if (status == "N") return "正常";
  if (status == "S") return "挂起";
  if (status == "D") return "删除";
  return "未知";
}

}  // namespace

// A pair of arrow buttons that reports presses through Click, true for up. It holds no value: the
// handler connected to Click does the stepping, and the keyboard code emits the same signal.
TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
  btnUp = new QToolButton(this);
  btnDown = new QToolButton(this);
  btnUp->setArrowType(Qt::UpArrow);
  btnDown->setArrowType(Qt::DownArrow);
  btnUp->setGeometry(0, 0, 16, 11);
  btnDown->setGeometry(0, 11, 16, 11);
  // Without this a press on an arrow would take the focus from the edit beside it and run that
  // edit's exit handling.
  for (QToolButton* b : {btnUp, btnDown}) b->setFocusPolicy(Qt::NoFocus);
  resize(16, 22);
  connect(btnUp, &QToolButton::clicked, this, [this] { emit Click(true); });
  connect(btnDown, &QToolButton::clicked, this, [this] { emit Click(false); });
}

// session and hostContext are kept as plain pointers and not owned, so they must outlive the
// panel. Either may be null, which is tested where they are used; send must be callable, since it
// is called without a test.
TfrmOrderPlug::TfrmOrderPlug(QWidget* parent, TSend send, const fxdesk::TSessionRecord* session,
                             const TPluginHostContext* hostContext, std::filesystem::path programFolder)
    : QWidget(parent),
      send_(std::move(send)),
      session_(session),
      hostContext_(hostContext),
      programFolder_(std::move(programFolder)) {
  // The style sheet set in cbbEntrustBSChange selects the form by this name.
  setObjectName("frmOrderPlug");
  setWindowTitle("通用委托");
  // A QWidget subclass does not paint a style sheet background without this attribute, and the buy
  // or sell colour would not show.
  setAttribute(Qt::WA_StyledBackground, true);
  BuildControls();
  resize(209, 438);
}

// Stops the answer queue before the members its handler uses are destroyed.
TfrmOrderPlug::~TfrmOrderPlug() { ShutdownPlugin(); }

// Creates the widgets once, each with a Qt parent that deletes it, so the destructor frees none of
// them. The inputs below the type row get a size here but no position.
void TfrmOrderPlug::BuildControls() {
  QFont bold(QStringLiteral("WenQuanYi Zen Hei"));
  bold.setPixelSize(15);
  bold.setBold(true);

  chkShowLevelPrice = new QCheckBox("行情盘口", this);
  chkShowLevelPrice->setGeometry(8, 2, 100, 20);
  // clicked fires for the user's clicks and not for setChecked, which is why FormShow calls the
  // handler itself after setting the box.
  connect(chkShowLevelPrice, &QCheckBox::clicked, this, [this] { chkShowLevelPriceClick(); });

  rgOrderType = new QGroupBox(this);
  rgOrderType->setGeometry(2, 22, 205, 52);
  rgOrderTypeButtons = new QButtonGroup(rgOrderType);
  const char* radioCaptions[] = {"限价", "市价", "止盈", "止损", "套利", "互换"};
  for (int i = 0; i < 6; ++i) {
    auto* radio = new QRadioButton(radioCaptions[i], rgOrderType);
    // Three columns and two rows: button 4 lands in column 1, row 1, at x = 4 + 66 = 70 and y = 4
    // + 22 = 26.
    radio->setGeometry(4 + (i % 3) * 66, 4 + (i / 3) * 22, 64, 20);
    // The button id equals the row in cbbOrderType; rgOrderTypeClick passes it on as that index.
    rgOrderTypeButtons->addButton(radio, i);
  }
  connect(rgOrderTypeButtons, &QButtonGroup::idClicked, this, [this](int id) { rgOrderTypeClick(id); });
  // Shares its top left corner with the input panel, so it stays hidden until ApplyEntryStyle
  // moves the panel down.
  rgOrderType->hide();

  pnlEntrustInput = new QFrame(this);
  pnlEntrustInput->setFrameShape(QFrame::Panel);
  pnlEntrustInput->setFrameShadow(QFrame::Sunken);
  pnlEntrustInput->setGeometry(2, 22, 205, 230);
  pnlEntrustInput->setAutoFillBackground(true);
  QWidget* p = pnlEntrustInput;

  auto label = [p](const char* caption) {
    auto* l = new QLabel(caption, p);
    l->resize(56, 16);
    return l;
  };
  auto combo = [p, &bold](bool editable) {
    auto* c = new QComboBox(p);
    c->setEditable(editable);
    // An editable combo box completes typed text by default. That would alter a single typed digit
    // before ExpandCodeDigit can look it up.
    if (editable) c->setCompleter(nullptr);
    c->setFont(bold);
    c->resize(kBoxWidth, 22);
    return c;
  };
  auto edit = [p, &bold] {
    auto* e = new QLineEdit(p);
    e->setFont(bold);
    e->resize(kEditWidth, 22);
    return e;
  };

  lbl3 = label("定单类型");
  lbl3->move(kLabelX, 10);
  cbbOrderType = combo(false);
  for (const char* t : kOrderTypes) cbbOrderType->addItem(t);
  cbbOrderType->move(kBoxX, 6);
  // activated reports the user's choice alone; code that sets the index has to call the handler
  // itself, as rgOrderTypeClick does.
  connect(cbbOrderType, &QComboBox::activated, this, [this] { cbbOrderTypeChange(); });

  lblEntrustCode = label("合约1");
  cbbEntrustCode = combo(true);
  lblEntrustCode2 = label("合约2");
  cbbEntrustCode2 = combo(true);
  // editTextChanged also fires when code sets the text. Code that must not trigger the clearing in
  // cbbEntrustCodeChange blocks the signals or raises expanding_.
  for (QComboBox* box : {cbbEntrustCode, cbbEntrustCode2})
    connect(box, &QComboBox::editTextChanged, this, [this, box] { cbbEntrustCodeChange(box); });

  lblEntrustBS = label("买卖");
  cbbEntrustBS = combo(false);
  cbbEntrustBS->addItems({"1 买入", "2 卖出"});
  // Connected after the items are added, so the jump to the first item while building does not run
  // the handler. btnEntrustClick therefore refreshes the side and open/close hints before it reads
  // them.
  connect(cbbEntrustBS, &QComboBox::currentIndexChanged, this, [this] { cbbEntrustBSChange(); });
  chkHedge = new QCheckBox(p);
  chkHedge->setFocusPolicy(Qt::NoFocus);
  chkHedge->resize(18, 18);
  lblHedge = new QLabel("套保", p);
  lblHedge->resize(30, 16);
  // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into a toggle of
  // the check box.
  lblHedge->installEventFilter(this);

  lblEntrustKP = label("开平");
  cbbEntrustKP = combo(false);
  cbbEntrustKP->addItems({"1 开仓", "2 平仓"});
  connect(cbbEntrustKP, &QComboBox::currentIndexChanged, this, [this] { cbbEntrustKPChange(); });

  lblEntrustPrice = label("委托价格");
  edtEntrustPrice = edit();
  udEntrustPrice = new TUpDown(p);
  connect(udEntrustPrice, &TUpDown::Click, this, [this](bool up) { udEntrustPriceClick(up); });
  lblSpringPrice = label("触发价格");
  edtSpringPrice = edit();
  udSpringPrice = new TUpDown(p);
  connect(udSpringPrice, &TUpDown::Click, this, [this](bool up) { udSpringPriceClick(up); });
  lblEntrustAmount = label("委托数量");
  edtEntrustAmount = edit();
  udEntrustAmount = new TUpDown(p);
  // The quantity moves by one lot per step. The Tag of udEntrustPrice is replaced by each contract
  // check.
  udEntrustAmount->Tag = 1;
  connect(udEntrustAmount, &TUpDown::Click, this, [this](bool up) { udEntrustAmountClick(up); });

  lblEntrustCondition = label("成交属性");
  cbbEntrustCondition = new TDropDownComboBox(p);
  cbbEntrustCondition->setFont(bold);
  cbbEntrustCondition->resize(kBoxWidth, 22);
  cbbEntrustCondition->OnDropDown = [this] { cbbEntrustConditionDropDown(); };
  connect(cbbEntrustCondition, &QComboBox::currentIndexChanged, this,
          [this] { cbbEntrustConditionChange(); });
  lblValidDate = label("有效日期");
  dtpValidDate = new QDateEdit(p);
  dtpValidDate->setCalendarPopup(true);
  dtpValidDate->setDisplayFormat("yyyy-MM-dd");
  dtpValidDate->resize(kBoxWidth, 22);

  btnEntrust = new QPushButton("下单", p);
  btnEntrust->resize(kBoxWidth, 26);
  connect(btnEntrust, &QPushButton::clicked, this, [this] { btnEntrustClick(); });

  pnlEntrustInfo = new QFrame(this);
  mmoHint = new QPlainTextEdit(pnlEntrustInfo);
  mmoHint->setReadOnly(true);
  mmoHint->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  // Hints, exit checks, key filters and keyboard navigation all hang on this filter. A new input
  // control needs an entry here to take part.
  for (QWidget* w : std::initializer_list<QWidget*>{
           cbbOrderType, cbbEntrustCode, cbbEntrustCode2, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice,
           edtSpringPrice, edtEntrustAmount, cbbEntrustCondition, dtpValidDate})
    w->installEventFilter(this);
  // Leaving the code and price boxes: focus-out through the same filter.

  // pmMenu: its items are never shown; the form takes their short-cuts.
  pmMenu = new QMenu(this);
  pmMenu->setObjectName("pmMenu");
  auto item = [this](const char* caption, QKeySequence key, void (TfrmOrderPlug::*handler)()) {
    QAction* a = pmMenu->addAction(caption);
    a->setShortcut(key);
    a->setVisible(false);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, handler);
    addAction(a);
    return a;
  };
  mniNClearData = item("清空委托数据", QKeySequence(Qt::Key_Escape), &TfrmOrderPlug::mniNClearDataClick);
  // Starts without a short-cut; LoadEntrySettings sets the one stored by the user.
  QuickWithDrawAll = item("全部撤单", {}, &TfrmOrderPlug::QuickWithDrawAllClick);
  item("F3", QKeySequence(Qt::Key_F3), &TfrmOrderPlug::F31Click);
  item("F4", QKeySequence(Qt::Key_F4), &TfrmOrderPlug::F41Click);
  item("F6", QKeySequence(Qt::Key_F6), &TfrmOrderPlug::F61Click);
  item("F7", QKeySequence(Qt::Key_F7), &TfrmOrderPlug::F71Click);
  item("F8", QKeySequence(Qt::Key_F8), &TfrmOrderPlug::F81Click);
  item("F9", QKeySequence(Qt::Key_F9), &TfrmOrderPlug::F91Click);
  item("F10", QKeySequence(Qt::Key_F10), &TfrmOrderPlug::F101Click);

  // Controls are found by their names (the host's tests, style sheets).
  const std::pair<QObject*, const char*> names[] = {{chkShowLevelPrice, "chkShowLevelPrice"},
                                                    {pnlEntrustInput, "pnlEntrustInput"},
                                                    {cbbOrderType, "cbbOrderType"},
                                                    {rgOrderType, "rgOrderType"},
                                                    {cbbEntrustCode, "cbbEntrustCode"},
                                                    {cbbEntrustCode2, "cbbEntrustCode2"},
                                                    {cbbEntrustBS, "cbbEntrustBS"},
                                                    {chkHedge, "chkHedge"},
                                                    {cbbEntrustKP, "cbbEntrustKP"},
                                                    {edtEntrustPrice, "edtEntrustPrice"},
                                                    {edtSpringPrice, "edtSpringPrice"},
                                                    {edtEntrustAmount, "edtEntrustAmount"},
                                                    {cbbEntrustCondition, "cbbEntrustCondition"},
                                                    {dtpValidDate, "dtpValidDate"},
                                                    {btnEntrust, "btnEntrust"},
                                                    {mmoHint, "mmoHint"}};
  for (const auto& [object, name] : names) object->setObjectName(name);
}

// ---- set-up, settings -----------------------------------------------------

void TfrmOrderPlug::InitPlugin() {
  // Every answer that Deal pushes comes back through HandleQueued. Until this object exists, Deal
  // drops such answers.
  answers_ = std::make_unique<TTradeAnswerThreadProc>(
      this, [this](const TTradeAnswerThreadProc::TItem& item) { HandleQueued(item); });
  const std::string account =
      session_ ? platform::trimBlanks(platform::readFixed(session_->FundAccount)) : "";
  // Without a session the account is empty and the settings are looked for in the program folder
  // itself.
  userFolder_ = programFolder_ / account;
}

// Does nothing if InitPlugin never ran.
void TfrmOrderPlug::ShutdownPlugin() {
  if (answers_) answers_->Stop();
}

// Qt sends a show event each time the panel appears. FormShow runs for the first one alone, so a
// half-typed order survives hiding and showing.
void TfrmOrderPlug::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

// Settings and entry style come before the first layout. The focus is set after the layout, when
// the code box has its place.
void TfrmOrderPlug::FormShow() {
  priceFormat_.clear();
  ReloadSettings();
  ApplyEntryStyle();
  ApplyOrderType(otLimit);
  cbbEntrustCode->setFocus();
  // The host's flag decides whether the depth box starts ticked; no host context counts as off.
  const bool depth = hostContext_ && hostContext_->DepthPanelFlag != 0;
  if (chkShowLevelPrice->isChecked() != depth) {
    chkShowLevelPrice->setChecked(depth);
    // setChecked does not emit clicked, so the host is told here, and only if the state really
    // changed.
    chkShowLevelPriceClick();
  }
}

void TfrmOrderPlug::ReloadSettings() {
  LoadEntrySettings();
  LoadPriceLinkSettings();
}

// Reads the key handling flags, the quick codes and the withdraw-all short-cut from the user's ini
// file. It runs at first show and on a reload command, and in both cases leaves the two code boxes
// empty.
void TfrmOrderPlug::LoadEntrySettings() {
  const std::filesystem::path iniPath = userFolder_ / "ZiZizuv.ini";
  std::error_code ec;
  // With no file the flags and lists keep the values they had.
  if (!std::filesystem::exists(iniPath, ec)) return;
  platform::IniFile ini(iniPath);
  updownTab_ = ini.readBool("Param", "UPDOWNTAB", true);
  leftRightTab_ = ini.readBool("Param", "LEFTRIGHTTAB", false);
  doNotClearLastEntrust_ = ini.readBool("Param", "DonotClearLastEntrustData", false);
  useQuickCode_ = ini.readBool("Param", "UseQuickCode", false);
  useQuickMode_ = ini.readBool("Param", "UseQuickMode", false);
  QuickWithDrawAll->setShortcut(
      platform::ui::toKeySequence(platform::StoredTextToShortCut(ini.readString("Param", "WithDrawAll"))));
  // The two modes exclude each other, as both give a meaning to a single digit. Quick codes win,
  // and the choice is written back so the file agrees with the panel.
  if (useQuickCode_ && useQuickMode_) {
    useQuickMode_ = false;
    ini.writeBool("Param", "UseQuickMode", false);
  }
  // Clearing and refilling an editable combo box changes its text. With signals on, each change
  // would run cbbEntrustCodeChange, which empties price and quantity and writes to the host.
  cbbEntrustCode->blockSignals(true);
  cbbEntrustCode2->blockSignals(true);
  cbbEntrustCode->clear();
  cbbEntrustCode2->clear();
  quickCodes_.clear();
  quickModes_.clear();
  for (int n = 0; n <= 9; ++n) {
    const std::string code = ini.readString("QuickCode", std::to_string(n));
    // Blank entries are stored too, so the list position stays equal to the digit: with only digit
    // 7 set, its code is still quickCodes_[7]. The drop-down lists leave blanks out.
    quickCodes_.push_back(code);
    if (useQuickCode_ && !platform::trimView(code).empty()) {
      cbbEntrustCode->addItem(Q(code));
      cbbEntrustCode2->addItem(Q(code));
    }
  }
  for (int n = 0; n <= 9; ++n) {
    const std::string mode = ini.readString("QuickMode", std::to_string(n));
    quickModes_.push_back(mode);
    if (useQuickMode_ && !platform::trimView(mode).empty()) {
      cbbEntrustCode->addItem(Q(mode));
      cbbEntrustCode2->addItem(Q(mode));
    }
  }
  // Adding the first item selects it, so the selection and the text are taken back before signals
  // are let through again.
  cbbEntrustCode->setCurrentIndex(-1);
  cbbEntrustCode2->setCurrentIndex(-1);
  cbbEntrustCode->setEditText({});
  cbbEntrustCode2->setEditText({});
  cbbEntrustCode->blockSignals(false);
  cbbEntrustCode2->blockSignals(false);
}

// Loads the switch and the rows that ApplyQuoteText uses to fill in quantity and price. A row
// holds code, buy quantity, sell quantity and price offset, separated by commas.
void TfrmOrderPlug::LoadPriceLinkSettings() {
  platform::IniFile ini(userFolder_ / "ZiZizuv.ini");
  usePriceLink_ = ini.readBool("PriceLink", "UsePriceLink", true);
  std::vector<std::string> lines;
  // A failed read leaves the rows loaded earlier in place.
  if (platform::readGbkLines(userFolder_ / "DefaultAmount.csv", lines) == platform::FileReadStatus::Ok)
    defaultAmounts_ = std::move(lines);
}

// Reads from the program folder, not the user's folder, so the style is shared by the accounts.
// Zero, also used when the file is missing, keeps the drop-down list; another value shows the
// radio buttons instead.
void TfrmOrderPlug::ApplyEntryStyle() {
  entryStyle_ = 0;
  const std::filesystem::path clientIni = programFolder_ / "Client.ini";
  std::error_code ec;
  if (std::filesystem::exists(clientIni, ec))
    entryStyle_ = platform::IniFile(clientIni).readInteger("Param", "CommEntrustStyle", 0);
  if (entryStyle_ != 0) {
    rgOrderType->show();
    // The two 25s cancel out: 22 + 25 + 52 - 25 = 74, which puts the panel directly under the
    // radio group.
    pnlEntrustInput->move(pnlEntrustInput->x(), rgOrderType->y() + 25 + rgOrderType->height() - 25);
    // Hidden but still in use: OrderType reads its index in both styles.
    cbbOrderType->hide();
    lbl3->hide();
  }
}

// ---- layouts --------------------------------------------------------------

int TfrmOrderPlug::OrderType() const { return cbbOrderType->currentIndex() + 1; }

void TfrmOrderPlug::ApplyOrderType(int orderType) { TRCResetEntrustStyle::ApplyOrderType(*this, orderType); }

// Refills the time conditions for an exchange and then settles whether the date box shows, since
// that depends on the chosen condition. Passing no exchange is a case of its own, used by
// CheckContractAnswer.
void TfrmOrderPlug::RefillConditions(std::optional<std::string_view> exchange) {
  // isVisibleTo asks whether the layout includes the box. It is true even while the whole panel is
  // hidden, where isVisible would be false.
  if (!cbbEntrustCondition->isVisibleTo(this)) return;
  TRCResetEntrustStyle::FillTimeConditions(*this, exchange);
  ShowValidDateForGTD();
}

void TfrmOrderPlug::ShowValidDateForGTD() { TRCResetEntrustStyle::ShowValidDateForGTD(*this); }

// ---- handlers -------------------------------------------------------------

void TfrmOrderPlug::cbbOrderTypeChange() { ApplyOrderType(cbbOrderType->currentIndex() + 1); }

// Carries a radio button press over to the combo box, so both entry styles share one path and one
// stored type.
void TfrmOrderPlug::rgOrderTypeClick(int index) {
  cbbOrderType->setCurrentIndex(index);
  cbbOrderTypeChange();
  // One hint per button, in button order; the empty first entry clears the memo for a limit order.
  static const char* const hints[] = {"",
                                      "目前上海市场不支持该订单类型！",
                                      "目前仅大连市场支持该定单类型！",
                                      "目前仅大连市场支持该定单类型！",
                                      "郑州和大连市场支持该定单类型！",
                                      "目前仅大连市场支持该定单类型！"};
  if (index >= 4) send_(nullptr, 0, PLUGIN_CMD_ORDER_TYPE_CHANGED, 0);
  if (index >= 0 && index < 6) ShowHint(hints[index]);
}

// Runs on each edit of either code box. Price, trigger and quantity belonged to the old contract,
// so they are emptied, and the conditions are dropped until the next contract check refills them.
void TfrmOrderPlug::cbbEntrustCodeChange(QComboBox* box) {
  // Set while code rewrites the text, by ExpandCodeDigit or by the case correction after a check.
  // Without it those rewrites would wipe the values just entered.
  if (expanding_) return;
  // A disabled price box keeps its text, such as the "0" that ApplyQuoteText puts there.
  if (edtEntrustPrice->isEnabled()) edtEntrustPrice->clear();
  if (edtSpringPrice->isVisibleTo(this)) edtSpringPrice->clear();
  edtEntrustAmount->clear();
  ShowHostText(0, "");
  ExpandCodeDigit(box);
  (box == cbbEntrustCode ? code1Changed_ : code2Changed_) = true;
  cbbEntrustCondition->clear();
  if (cbbEntrustCondition->isVisibleTo(this)) ShowValidDateForGTD();
  ShowHint("");
}

// Replaces a lone digit with the user's stored entry: with quick codes on, typing 3 puts in
// quickCodes_[3]. Longer text, other characters and empty entries leave the box as typed.
void TfrmOrderPlug::ExpandCodeDigit(QComboBox* box) {
  const std::string text = Text(box);
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return;
  const std::size_t index = static_cast<std::size_t>(text[0] - '0');
  auto entryAt = [index](const std::vector<std::string>& list) {
    return index < list.size() ? list[index] : std::string();
  };
  expanding_ = true;
  if (useQuickCode_) {
    const std::string code = entryAt(quickCodes_);
    if (!code.empty()) {
      box->setEditText(Q(code));
      // A quick code is a finished code, so it is selected and the next key replaces it.
      box->lineEdit()->selectAll();
    }
  } else if (useQuickMode_) {
    const std::string mode = entryAt(quickModes_);
    if (!mode.empty()) {
      box->setEditText(Q(mode));
      // A quick mode is a beginning to type on from, so the cursor goes to its end with nothing
      // selected.
      box->lineEdit()->end(false);
    }
  }
  expanding_ = false;
}

// Checks the first code each time the box is left with text in it, changed or not, which also
// refreshes the funds and holdings in the memo. codeHint_ gets the exchange from the host's list,
// or stays empty if the code is not found.
void TfrmOrderPlug::cbbEntrustCodeExit() {
  const std::string code = platform::trimBlanks(Text(cbbEntrustCode));
  if (code.empty()) return;
  std::string exchange, stored;
  LookupContract(code, exchange, stored);
  codeHint_ = exchange;
  SendContractCheck(Text(cbbEntrustCode));
}

// Checks the second code only if it was edited since the last check.
void TfrmOrderPlug::cbbEntrustCode2Exit() {
  if (!code2Changed_ || platform::trimView(Text(cbbEntrustCode2)).empty()) return;
  code2Changed_ = false;
  // Tells CheckContractAnswer that the next answer is for the second box. It has to be set before
  // sending, because the request is synchronous and its answer uses the same function number as
  // the first box.
  code2Hint_ = "CheckCode";
  SendContractCheck(Text(cbbEntrustCode2));
}

// Derives the side from the digit in the item text and colours the text and the form to match. A
// text with neither digit keeps the previous side.
void TfrmOrderPlug::cbbEntrustBSChange() {
  const QString text = cbbEntrustBS->currentText();
  if (text.contains('1')) {
    bsHint_ = "1";
    cbbEntrustBS->setStyleSheet("color: #800000;");
  } else if (text.contains('2')) {
    bsHint_ = "2";
    cbbEntrustBS->setStyleSheet("color: #008000;");
  }
  setStyleSheet(bsHint_ == "1" ? "#frmOrderPlug { background: #FBE3E3; }"
                               : "#frmOrderPlug { background: #E3F5E3; }");
}

void TfrmOrderPlug::cbbEntrustKPChange() {
  const std::string text = Text(cbbEntrustKP);
  // The leading digit is the code used in the order: "4 平今仓" gives 4. Text that starts otherwise
  // leaves the last valid hint.
  if (!text.empty() && std::string_view("12456").find(text[0]) != std::string_view::npos)
    kpHint_ = text.substr(0, 1);
}

void TfrmOrderPlug::lblHedgeClick() {
  if (chkHedge->isEnabled()) chkHedge->setChecked(!chkHedge->isChecked());
}

// Moves a price one step up or down. Text that is not a number brings a message and stays as it
// is, so the user can correct it.
void TfrmOrderPlug::StepPrice(QLineEdit* edit, bool up, const char* invalidText, double floor,
                              bool floorAllTypes) {
  // Tag is the price step times 1000, so 200 stands for 0.2. Both price edits use the Tag of
  // udEntrustPrice, because the step belongs to the contract and not to the edit.
  const double step = static_cast<double>(udEntrustPrice->Tag) / 1000.0;
  const std::string text = platform::trimBlanks(Text(edit));
  if (text.empty()) {
    edit->setText(Q(GeneralText(static_cast<double>(udEntrustPrice->Tag) / 100.0)));
    edit->setFocus();
    return;
  }
  const std::optional<double> value = ReadFloat(text);
  if (!value) {
    platform::ui::messageBox(this, invalidText, "错误信息", platform::ui::MsgIcon::Error);
    edit->setFocus();
    return;
  }
  double next = up ? *value + step : *value - step;
  // A step down that ends below the floor gives 0. Stepping 0.5 down by 1 gives 0 for a limit
  // order, but -0.5 for an arbitrage or swap order, whose price is a difference and may be
  // negative. floorAllTypes lifts that exception for trigger prices.
  if (!up && next < floor && (floorAllTypes || OrderType() <= otStopLoss)) next = 0;
  std::string out = next == 0 ? "0" : GeneralText(next);
  // Zero stays a plain "0"; other values take the contract's format once a check has set one.
  if (!priceFormat_.empty() && next != 0) out = FormatPrice(priceFormat_, next);
  edit->setText(Q(out));
  edit->setFocus();
}

void TfrmOrderPlug::udEntrustPriceClick(bool up) {
  StepPrice(edtEntrustPrice, up, "委托价格输入非法！", 0.01, false);
}

void TfrmOrderPlug::udSpringPriceClick(bool up) {
  StepPrice(edtSpringPrice, up, "触发价格输入非法！", 0.001, true);
}

// Steps the quantity by whole lots. An empty box starts at 1, and stepping down stops at 1: 5
// becomes 4, while 1 stays 1.
void TfrmOrderPlug::udEntrustAmountClick(bool up) {
  const std::string text = platform::trimBlanks(Text(edtEntrustAmount));
  if (text.empty()) {
    edtEntrustAmount->setText("1");
    edtEntrustAmount->setFocus();
    return;
  }
  const std::optional<std::int64_t> value = ReadInteger(text);
  if (!value) {
    platform::ui::messageBox(this, "委托手数输入非法！", "错误信息", platform::ui::MsgIcon::Error);
    edtEntrustAmount->setFocus();
    return;
  }
  if (*value < 0) return;
  std::int64_t next = *value;
  if (up)
    next += udEntrustAmount->Tag;
  else if (next > 1)
    next -= udEntrustAmount->Tag;
  if (next < 0) next = 1;
  edtEntrustAmount->setText(QString::number(next));
  edtEntrustAmount->setFocus();
}

// On leaving a price box, reports unreadable text to the host and leaves it for correction.
// Otherwise it clears the host's message line and rewrites the number in the contract's format; an
// empty box stays empty.
void TfrmOrderPlug::PriceEditExit(QLineEdit* edit, const char* invalidText) {
  const std::string text = platform::trimBlanks(Text(edit));
  const std::optional<double> value = ReadFloat(text);
  if (!text.empty() && !value) {
    ShowHostText(0, invalidText);
    return;
  }
  ShowHostText(1, "");
  if (!priceFormat_.empty() && value) edit->setText(Q(FormatPrice(priceFormat_, *value)));
}

void TfrmOrderPlug::edtEntrustPriceExit() { PriceEditExit(edtEntrustPrice, "委托价格输入非法！"); }

void TfrmOrderPlug::edtSpringPriceExit() { PriceEditExit(edtSpringPrice, "触发价格输入非法！"); }

void TfrmOrderPlug::chkShowLevelPriceClick() {
  send_(nullptr, 0, PLUGIN_CMD_SHOW_LEVEL_PRICE, chkShowLevelPrice->isChecked() ? 1 : 0);
}

void TfrmOrderPlug::QuickWithDrawAllClick() { send_(nullptr, 0, PLUGIN_CMD_WITHDRAW_ALL, 1); }

// Function keys are passed on by name; what they do is up to the host.
void TfrmOrderPlug::SendHotKey(const char* key) { SendText(PLUGIN_CMD_HOTKEY, key, 1); }
void TfrmOrderPlug::F31Click() { SendHotKey("F3"); }
void TfrmOrderPlug::F41Click() { SendHotKey("F4"); }
void TfrmOrderPlug::F61Click() { SendHotKey("F6"); }
void TfrmOrderPlug::F71Click() { SendHotKey("F7"); }
void TfrmOrderPlug::F81Click() { SendHotKey("F8"); }
void TfrmOrderPlug::F91Click() { SendHotKey("F9"); }
void TfrmOrderPlug::F101Click() { SendHotKey("F10"); }

void TfrmOrderPlug::mniNClearDataClick() { ClearEntryFields(); }

void TfrmOrderPlug::cbbEntrustConditionChange() { ShowValidDateForGTD(); }

void TfrmOrderPlug::cbbEntrustConditionDropDown() {
  platform::ui::fitComboDropDownWidth(*cbbEntrustCondition);
}

// The text already in the box goes along with the key, so acceptance can depend on what has been
// typed. False makes eventFilter swallow the key.
bool TfrmOrderPlug::edtEntrustPriceKeyPress(char key) { return PriceKeyAccepted(Text(edtEntrustPrice), key); }

bool TfrmOrderPlug::edtSpringPriceKeyPress(char key) { return PriceKeyAccepted(Text(edtSpringPrice), key); }

bool TfrmOrderPlug::edtEntrustAmountKeyPress(char key) { return QuantityKeyAccepted(key); }

// The single entry for events of the watched inputs. Returning true ends an event here; the rest
// falls through to the base class so that the widget still does its own work.
bool TfrmOrderPlug::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblHedge && event->type() == QEvent::MouseButtonRelease) {
    lblHedgeClick();
    return true;
  }
  if (event->type() == QEvent::FocusIn) {
    // cbbEntrustCodeEnter, cbbEntrustConditionEnter
    const std::string type = Text(cbbOrderType);
    if (watched == cbbEntrustCode && (type == "3 止盈" || type == "6 互换"))
      ShowHint("目前仅大连市场支持该定单类型！");
    // The memo lists all items of the focused box, one per line, so the choices can be read
    // without opening it. Losing the focus clears it again.
    if (auto* box = qobject_cast<QComboBox*>(watched); box == cbbOrderType || box == cbbEntrustCondition) {
      std::string items;
      for (int i = 0; i < box->count(); ++i) items += (i ? "\r\n" : "") + box->itemText(i).toStdString();
      ShowHint(items);
    }
  }
  // Qt also sends this when the window loses activation or a popup opens, so the exit handlers
  // must cope with running while the user has not moved on.
  if (event->type() == QEvent::FocusOut) {
    if (watched == cbbOrderType || watched == cbbEntrustCondition) ShowHint("");  // cbbEntrustConditionExit
    if (watched == cbbEntrustCode)
      cbbEntrustCodeExit();
    else if (watched == cbbEntrustCode2)
      cbbEntrustCode2Exit();
    else if (watched == edtEntrustPrice)
      edtEntrustPriceExit();
    else if (watched == edtSpringPrice)
      edtSpringPriceExit();
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Key filters of the three number edits: a refused character is eaten.
    const QString typed = key->text();
    // Judges printable characters and backspace. Return, Tab and the arrows skip this test and
    // reach the navigation below.
    if (typed.size() == 1 && (typed[0].isPrint() || typed[0] == QChar('\b'))) {
      // A character outside ASCII does not fit in a char, so the key filters get a zero byte in
      // its place.
      const char c = typed[0].unicode() < 0x80 ? static_cast<char>(typed[0].unicode()) : '\0';
      if ((watched == edtEntrustPrice && !edtEntrustPriceKeyPress(c)) ||
          (watched == edtSpringPrice && !edtSpringPriceKeyPress(c)) ||
          (watched == edtEntrustAmount && !edtEntrustAmountKeyPress(c)))
        return true;
    }
    // Combinations with Shift or Alt, such as selecting text with Shift and an arrow, are left to
    // the widget and do not navigate.
    if (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) return QWidget::eventFilter(watched, event);
    if (cbbOrderTypeKeyDown(static_cast<QWidget*>(watched), key->key())) return true;
  }
  if (event->type() == QEvent::KeyRelease) {
    if (watched == cbbEntrustCode) cbbEntrustCodeKeyUp();
    if (watched == cbbEntrustCode2) cbbEntrustCode2KeyUp();
  }
  return QWidget::eventFilter(watched, event);
}

// Maps arrows and Enter to moving the focus or stepping a number, as the two settings say, and
// returns true if the key was used. Enter moves on under every setting. With updownTab_ set and
// leftRightTab_ clear, up and down change fields while left and right step the number.
bool TfrmOrderPlug::cbbOrderTypeKeyDown(QWidget* control, int key) {
  TUpDown* upDown = control == edtEntrustPrice    ? udEntrustPrice
                    : control == edtSpringPrice   ? udSpringPrice
                    : control == edtEntrustAmount ? udEntrustAmount
                                                  : nullptr;
  auto* combo = qobject_cast<QComboBox*>(control);
  // While its list is open, a combo box needs the arrows and Enter itself.
  if (combo && combo->view()->isVisible()) return false;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (updownTab_) {
    if (key == Qt::Key_Down || enter) return focusNextPrevChild(true), true;
    if (key == Qt::Key_Up) return focusNextPrevChild(false), true;
  } else if (upDown && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    // Emits the arrow buttons' own signal, so keyboard and mouse run through the same stepping
    // code. Combo boxes have no upDown and keep their normal arrow behaviour.
    emit upDown->Click(key == Qt::Key_Up);
    return true;
  }
  if (!leftRightTab_) {
    if (upDown && (key == Qt::Key_Right || key == Qt::Key_Left)) {
      emit upDown->Click(key == Qt::Key_Right);
      return true;
    }
  } else {
    if (key == Qt::Key_Right || (enter && !updownTab_)) return focusNextPrevChild(true), true;
    if (key == Qt::Key_Left) return focusNextPrevChild(false), true;
  }
  // Covers Enter when neither setting is on; the branches above handle it otherwise.
  if (!updownTab_ && !leftRightTab_ && enter) return focusNextPrevChild(true), true;
  return false;
}

// ---- host commands --------------------------------------------------------

void TfrmOrderPlug::SendText(std::int32_t code, const std::string& utf8, std::int32_t flag) {
  // The length is counted after conversion, since a Chinese character usually takes two bytes in
  // GBK and three in UTF-8. The buffer lives until send_ returns, so a receiver that needs the
  // text later has to copy it.
  const std::string gbk = platform::utf8ToGbk(utf8);
  send_(gbk.c_str(), static_cast<std::int32_t>(gbk.size()), code, flag);
}

// Kind 0 goes out as an error and kind 1 as information; other kinds are dropped. An empty text
// clears the line.
void TfrmOrderPlug::ShowHostText(int kind, const std::string& text) {
  if (kind == 0)
    SendText(PLUGIN_CMD_ERROR_TEXT, text, 1);
  else if (kind == 1)
    SendText(PLUGIN_CMD_INFO_TEXT, text, 1);
}

void TfrmOrderPlug::SendOrderLogLine(const std::string& text, int level) {
  SendText(PLUGIN_CMD_ENTRUST_LOG, TimeStamp() + text, level);
}

void TfrmOrderPlug::RefreshHost() { send_(nullptr, 0, PLUGIN_CMD_REFRESH, 0); }

void TfrmOrderPlug::ShowHint(const std::string& text) { mmoHint->setPlainText(Q(text)); }

std::string TfrmOrderPlug::HintText() const { return mmoHint->toPlainText().toStdString(); }

// Runs from a zero timer after a successful check, once the answer has been fully handled.
void TfrmOrderPlug::ShowContractInHost() {
  SendText(PLUGIN_CMD_SHOW_CONTRACT, Text(cbbEntrustCode), 0);
  // A number edit that holds the mouse is the one the user is pressing right now, so it gets the
  // focus after the host has been told.
  QWidget* grabber = QWidget::mouseGrabber();
  if (grabber == edtEntrustPrice || grabber == edtEntrustAmount || grabber == edtSpringPrice)
    grabber->setFocus();
}

// Emptying a code box already clears the numbers through its change signal, but that signal stays
// silent if the box was empty before. The explicit clears cover that case.
void TfrmOrderPlug::ClearEntryFields() {
  cbbEntrustCode->setEditText({});
  cbbEntrustCode2->setEditText({});
  if (edtEntrustPrice->isEnabled()) edtEntrustPrice->clear();
  if (edtSpringPrice->isVisibleTo(this)) edtSpringPrice->clear();
  edtEntrustAmount->clear();
  cbbEntrustCode->setFocus();
}

void TfrmOrderPlug::ResizeToParent() {
  if (QWidget* parent = parentWidget()) resize(parent->width(), parent->height());
}

// Asks the host's contract list for the exchange and the stored spelling of a code. If nothing is
// found, exchange is empty and codeOut repeats the input, so callers test exchange to see whether
// the lookup worked.
void TfrmOrderPlug::LookupContract(const std::string& code, std::string& exchange,
                                   std::string& codeOut) const {
  codeOut = code;
  exchange.clear();
  // Codes under five bytes are not looked up.
  if (code.size() < 5 || !hostContext_ || !hostContext_->Contracts) return;
  const TPluginRecordList& list = *hostContext_->Contracts;
  if (!list.Find) return;
  // The key is passed in upper case, so the user may type either case.
  const std::string key = Upper(code);
  // The record belongs to the host; the needed fields are copied into strings at once and the
  // pointer is not kept.
  const auto* info = static_cast<const fxdesk::TContractInfo*>(list.Find(list.Owner, key.c_str()));
  if (!info) return;
  exchange = platform::readFixed(info->futu_exch_type);
  codeOut = platform::readFixed(info->contract_code);
}

// Returns the account number of the first record for this exchange, or an empty string if the
// exchange is unknown or the list has none.
std::string TfrmOrderPlug::TradingCodeOf(const std::string& exchange) const {
  if (exchange.empty() || !hostContext_ || !hostContext_->TradingCodes) return {};
  const TPluginRecordList& list = *hostContext_->TradingCodes;
  if (!list.Count || !list.Item) return {};
  for (std::int32_t i = 0, n = list.Count(list.Owner); i < n; ++i) {
    const auto* rec = static_cast<const fxdesk::TTradingCodeRecord*>(list.Item(list.Owner, i));
    if (rec && platform::readFixed(rec->futu_exch_type) == exchange)
      return platform::readFixed(rec->futures_account);
  }
  return {};
}

// Assembled anew for each request, so a change in the host's session record takes effect with the
// next packet. Without a session it returns a default one.
TRequestSession TfrmOrderPlug::Session() const {
  TRequestSession s;
  if (!session_) return s;
  s.fundAccount = platform::trimBlanks(platform::readFixed(session_->FundAccount));
  s.opStation = platform::readFixed(session_->OpStation);
  // The token is read as raw bytes over its full field size, without conversion to UTF-8, which
  // would alter it. If the host cannot unscramble it, s.token keeps its default.
  UnscrambleToken(std::string(platform::readFixedGbk(session_->Token, sizeof session_->Token)), s.token);
  return s;
}

// Returns false and leaves plain untouched if the host offers no such function or reports a
// negative result.
bool TfrmOrderPlug::UnscrambleToken(const std::string& scrambled, std::string& plain) const {
  if (!hostContext_ || !hostContext_->UnscrambleText) return false;
  char buffer[256] = {};
  if (hostContext_->UnscrambleText(scrambled.c_str(), buffer, sizeof buffer) < 0) return false;
  plain = buffer;
  return true;
}

// ---- requests -------------------------------------------------------------

void TfrmOrderPlug::SendContractCheck(const std::string& code) {
  TContractCheckRequest r;
  // The packet takes at most the first seven bytes of the code, while the exchange lookup below
  // uses the full text.
  r.code = code.substr(0, 7);
  std::string stored;
  LookupContract(code, r.exchange, stored);
  r.hedge = chkHedge->isChecked() ? "1" : "0";
  r.tradingCode = TradingCodeOf(r.exchange);
  const std::string packet = TPreParePack::PackCheckContract(Session(), r);
  // Sent synchronously; the answer goes through Deal to CheckContractAnswer, which updates the
  // stored check and the widgets.
  send_(packet.data(), static_cast<std::int32_t>(packet.size()), FN_CHECK_CONTRACT, PLUGIN_SEND_SYNC);
}

// Asks whether two contracts form a valid pair on the exchange. The answer fills
// combinationCheck_, which btnEntrustClick hands on with the order.
void TfrmOrderPlug::SendCombinationCheck(const std::string& exchange, const std::string& first,
                                         const std::string& second) {
  const std::string packet = TPreParePack::PackCheckCombinationContract(Session(), exchange, first, second);
  send_(packet.data(), static_cast<std::int32_t>(packet.size()), FN_CHECK_COMBINATION_CONTRACT,
        PLUGIN_SEND_SYNC);
}

void TfrmOrderPlug::SendOrder(const TCommEntrustRecord& r) {
  const std::string packet = TPreParePack::PackSendCommonEntrust(Session(), r);
  // Sent asynchronously, so success or failure is not known here. SendCommonEntrustAnswer reports
  // it later with the order number or the error text.
  send_(packet.data(), static_cast<std::int32_t>(packet.size()), FN_SEND_COMMON_ENTRUST, PLUGIN_SEND_ASYNC);

  const std::string side = platform::trimBlanks(fxdesk::TBusinessToolKit::BuySellText(r.entrust_bs));
  const std::string hedge = fxdesk::TBusinessToolKit::HedgeText(r.hedge_type);
  const std::string kp = platform::trimBlanks(fxdesk::TBusinessToolKit::OpenCloseText(r.futures_direction));
  const std::string typeText = Text(cbbOrderType);
  // Takes the part after the blank, "限价" from "1 限价", or the whole text if there is no blank.
  const std::string typeName =
      typeText.substr(typeText.find(' ') == std::string::npos ? 0 : typeText.find(' ') + 1);
  const int type = OrderType();
  const bool spread = type == otArbitrage || type == otSwap;
  // Spread orders carry their instrument in arbitrage_code, the others in contract_code. The line
  // is built from the record that was sent, so the log shows the values that went out and not the
  // raw input.
  std::string line = "委托单：合约：" + platform::trimBlanks(spread ? r.arbitrage_code : r.contract_code) +
                     "|" + side + "(" + hedge + ")|" + kp + "|价格：" +
                     platform::trimBlanks(r.futu_entrust_price) + "|";
  if (type == otStopProfit || type == otStopLoss) {
    line += "触发价格：" + platform::trimBlanks(r.spring_price) + "|数量：" +
            platform::trimBlanks(r.entrust_amount);
  } else if (spread) {
    line += "数量：" + platform::trimBlanks(r.entrust_amount) + "|委托类型：" + r.weave_type;
  } else {
    line +=
        "数量：" + platform::trimBlanks(r.entrust_amount) + "|成交属性：" + std::to_string(r.time_condition);
  }
  line += "|通用委托(" + typeName + "单)";
  SendOrderLogLine(line, PLUGIN_LOG_ONLY);
}

// Collects the input, lets FillOrderRecord check it and build the record, then sends. A refused
// order keeps its fields and puts the focus on the one to correct.
void TfrmOrderPlug::btnEntrustClick() {
  // Disabled so that a second press cannot send the order twice while this one is being handled.
  // Both ways out enable it again.
  btnEntrust->setEnabled(false);
  TOrderInput in;
  in.orderType = OrderType();
  in.code = Text(cbbEntrustCode);
  in.code2 = Text(cbbEntrustCode2);
  std::string exchange, stored;
  // Looked up anew, because the code may have changed since the last check.
  LookupContract(platform::trimBlanks(in.code), exchange, stored);
  // A code the host's list lacks keeps the exchange its check answered.
  if (exchange.empty() && !contractCheck_.contract_code.empty() &&
      Upper(contractCheck_.contract_code) == Upper(platform::trimBlanks(in.code)))
    exchange = contractCheck_.futu_exch_type;
  codeHint_ = exchange;
  in.exchange = exchange;
  in.tradingCode = TradingCodeOf(exchange);
  in.price = Text(edtEntrustPrice);
  in.trigger = Text(edtSpringPrice);
  in.quantity = Text(edtEntrustAmount);
  in.buy = cbbEntrustBS->currentIndex() == 0;
  // The hints are otherwise set by change signals, which do not fire for the items selected when
  // the panel was built.
  cbbEntrustBSChange();
  cbbEntrustKPChange();
  in.sideHint = bsHint_;
  in.kpHint = kpHint_;
  in.hedge = chkHedge->isChecked();
  in.conditionText = Text(cbbEntrustCondition);
  in.validDateShown = dtpValidDate->isVisibleTo(this);
  const QDate d = dtpValidDate->date();
  // Packs the date into one number: day 5 of month 3 in year 2000 becomes 20000305.
  in.validDate = d.year() * 10000 + d.month() * 100 + d.day();
  in.tradingDate = hostContext_ ? hostContext_->TradingDate : 0;
  // Copies of the latest check answers, which are empty if the last check failed.
  in.contract = contractCheck_;
  in.combination = combinationCheck_;
  TCommEntrustRecord record;
  const TOrderCheck check = FillOrderRecord(in, record);
  if (!check.ok) {
    ShowHostText(0, check.message);
    btnEntrust->setEnabled(true);
    FocusFor(check.focus);
    return;
  }
  SendOrder(record);
  // The codes stay in either case, ready for the next order on the same contract.
  if (!doNotClearLastEntrust_) {
    if (edtEntrustPrice->isEnabled()) edtEntrustPrice->clear();
    edtEntrustAmount->clear();
    if (edtSpringPrice->isVisibleTo(this)) edtSpringPrice->clear();
  }
  // Skipped in the radio button style, where this box is hidden and cannot take the focus.
  if (cbbOrderType->isVisible()) cbbOrderType->setFocus();
  btnEntrust->setEnabled(true);
}

void TfrmOrderPlug::FocusFor(TFocus focus) {
  QWidget* target = nullptr;
  switch (focus) {
    case TFocus::Code:
      target = cbbEntrustCode;
      break;
    case TFocus::Code2:
      target = cbbEntrustCode2;
      break;
    case TFocus::Price:
      target = edtEntrustPrice;
      break;
    case TFocus::Trigger:
      target = edtSpringPrice;
      break;
    case TFocus::Quantity:
      target = edtEntrustAmount;
      break;
    case TFocus::ValidDate:
      target = dtpValidDate;
      break;
    case TFocus::None:
      break;
  }
  if (target) target->setFocus();
}

// ---- quotes from the host -------------------------------------------------

void TfrmOrderPlug::ApplyQuoteText(const std::string& text) {
  // Fills the panel from a quote the user picked in the host. The fields, split by semicolons, are
  // code, side, price, a substitute price, the cap for a buy and the floor for a sell.
  auto field = [&text](int n) { return ::TToolKit::GetField(text, n, ';'); };
  ShowHint("");
  const std::string code = field(0);
  // An ampersand marks a pair. "SP a1&a2" switches to arbitrage and gives a1 and a2, the word
  // before the blank being dropped. A single code moves the panel out of a spread type back to a
  // limit order.
  const std::size_t amp = code.find('&');
  if (amp == std::string::npos) {
    if (OrderType() == otArbitrage || OrderType() == otSwap) ApplyOrderType(otLimit);
    cbbEntrustCode->setEditText(Q(code));
    cbbEntrustCode2->setEditText({});
  } else {
    ApplyOrderType(otArbitrage);
    std::string first = code.substr(0, amp);
    if (const std::size_t blank = first.find(' '); blank != std::string::npos)
      first = first.substr(blank + 1);
    cbbEntrustCode->setEditText(Q(first));
    cbbEntrustCode2->setEditText(Q(code.substr(amp + 1)));
  }
  // The codes are set before price and quantity, because changing a code box empties both. The
  // check is sent here since no box has lost the focus.
  SendContractCheck(Text(cbbEntrustCode));
  // A missing or unreadable side counts as 1, a buy.
  const std::int64_t side = ReadInteger(field(1)).value_or(1);
  cbbEntrustBS->setCurrentIndex(side == 2 ? 1 : 0);
  cbbEntrustBSChange();
  cbbEntrustKP->setCurrentIndex(0);
  std::string price = field(2);
  // A dash means the quote has no price in that field, so the next field is used.
  if (price == "-") price = field(3);
  edtEntrustPrice->setText(edtEntrustPrice->isEnabled() ? Q(price) : QString("0"));
  edtEntrustAmount->clear();
  if (OrderType() == otLimit && usePriceLink_) {
    const std::string key = platform::trimBlanks(Text(cbbEntrustCode));
    for (const std::string& line : defaultAmounts_) {
      // Takes the first row whose code matches exactly, including case.
      if (::TToolKit::GetField(line, 0, ',') != key) continue;
      const double base = ReadFloat(Text(edtEntrustPrice)).value_or(0.0);
      const double offset = ReadFloat(::TToolKit::GetField(line, 3, ',')).value_or(0.0);
      const bool buy = cbbEntrustBS->currentIndex() == 0;
      edtEntrustAmount->setText(Q(::TToolKit::GetField(line, buy ? 1 : 2, ',')));
      // A buy bids above the quote and a sell asks below it: with price 100 and offset 0.5 that is
      // 100.5 or 99.5.
      const double next = buy ? base + offset : base - offset;
      // Only a limit that reads as a price bounds the new price: an empty
      // field never empties the price.
      const std::optional<double> limit = ReadFloat(field(buy ? 4 : 5));
      const bool bounded = limit && *limit > 0 && (buy ? *limit < next : *limit > next);
      // A buy at 100.5 with a cap of 100.2 becomes 100.2; a sell at 99.5 with a floor of 99.8
      // becomes 99.8. The limit is copied as the host wrote it.
      edtEntrustPrice->setText(Q(bounded ? field(buy ? 4 : 5) : GeneralText(next)));
      break;
    }
  }
  edtEntrustPrice->selectAll();
  edtEntrustAmount->setFocus();
}

// ---- DllModuleDeal and the answers ---------------------------------------

void TfrmOrderPlug::Deal(const void* data, std::int32_t length, std::int32_t code, std::int32_t retCode) {
  // Widgets may be touched only on the thread that owns them. Host commands arriving on another
  // thread are dropped, while answers go to the queue.
  const bool mainThread = thread() == QThread::currentThread();
  switch (code) {
    case FN_CHECK_CONTRACT:
    case FN_CHECK_COMBINATION_CONTRACT:
      if (mainThread && data && length >= 0) {
        // An exception must not escape into the host that called, so a broken packet becomes an
        // error text.
        try {
          std::unique_ptr<TBizUnpacker> unpacker = NewBizUnpacker(BizFormatOf(data, length));
          unpacker->OpenPacket(data, length);
          DispatchAnswer(code, retCode, "0", *unpacker);
        } catch (const std::exception& e) {
          ShowHostText(0, std::string("检查合约代码失败：应答无法解析 ") + e.what());
        }
        return;
      }
      break;  // a late reply on another thread takes the queue
    case PLUGIN_CMD_WITHDRAW_DONE:
    case PLUGIN_CMD_RECHECK_CONTRACT:
      // Repeats the check for the code on screen, which also refreshes the funds and holdings in
      // the memo.
      if (mainThread && !Text(cbbEntrustCode).empty()) SendContractCheck(Text(cbbEntrustCode));
      return;
    case PLUGIN_CMD_QUOTE_PICKED:
      if (mainThread && data && length > 0) {
        const std::string_view gbk(static_cast<const char*>(data), static_cast<std::size_t>(length));
        // The text may end in a zero byte that length includes; it is cut there. Without one, the
        // whole length is used.
        ApplyQuoteText(platform::gbkToUtf8(gbk.substr(0, gbk.find('\0'))));
      }
      return;
    case PLUGIN_CMD_RELOAD_SETTINGS:
      if (mainThread) ReloadSettings();
      return;
    case PLUGIN_CMD_REFRESH:
      if (mainThread) ClearEntryFields();
      return;
    case PLUGIN_CMD_RESIZE:
      if (mainThread) ResizeToParent();
      return;
    case PLUGIN_CMD_MARKET_DATA:
      // The panel has no use for quote records: dropped at the door.
      return;
    default:
      break;
  }
  if (code < 0) return;  // host commands the panel does not know
  // Order answers, and check answers that came on another thread, are queued for HandleQueued.
  if (data && answers_) answers_->PushAnswer(data, length, retCode, code);
}

// Unpacks a queued answer and passes it to the same dispatcher that Deal uses directly, so both
// routes behave alike.
void TfrmOrderPlug::HandleQueued(const TTradeAnswerThreadProc::TItem& item) {
  if (item.functionNo != FN_CHECK_CONTRACT && item.functionNo != FN_SEND_COMMON_ENTRUST &&
      item.functionNo != FN_CHECK_COMBINATION_CONTRACT)
    return;  // the host's own answers and reports
  try {
    std::unique_ptr<TBizUnpacker> unpacker = NewBizUnpacker(BizFormatOf(item.body));
    unpacker->OpenPacket(item.body);
    DispatchAnswer(item.functionNo, item.returnCode, item.stamp, *unpacker);
  } catch (const std::exception& e) {
    // The order's result is never lost silently.
    const std::string what = e.what();
    // An order whose answer cannot be read is logged as failed, so the user looks into it; other
    // unreadable answers leave a plain log entry.
    if (item.functionNo == FN_SEND_COMMON_ENTRUST)
      SendOrderLogLine("通用委托下单失败：应答无法解析 " + what, PLUGIN_LOG_FAILED);
    else
      SendOrderLogLine("通用委托应答无法解析：" + std::to_string(item.functionNo) + " " + what,
                       PLUGIN_LOG_ONLY);
  }
}

void TfrmOrderPlug::DispatchAnswer(std::int32_t functionNo, std::int32_t returnCode, const std::string&,
                                   TBizUnpacker& reader) {
  if (functionNo == FN_CHECK_CONTRACT)
    CheckContractAnswer(reader, returnCode);
  else if (functionNo == FN_SEND_COMMON_ENTRUST)
    SendCommonEntrustAnswer(reader, returnCode);
  else if (functionNo == FN_CHECK_COMBINATION_CONTRACT)
    CheckCombinationContractAnswer(reader, returnCode);
}

// Reports the outcome of an order. The exception thrown below ends in HandleQueued, which logs the
// order as failed. The host is asked to refresh only after a confirmed order number.
void TfrmOrderPlug::SendCommonEntrustAnswer(TBizUnpacker& reader, std::int32_t returnCode) {
  if (returnCode != 0) {
    SendOrderLogLine("通用委托下单失败：" + FieldText(reader, "error_info"), PLUGIN_LOG_FAILED);
    cbbEntrustCode->setFocus();
    return;
  }
  // An accepted order without its number is an answer that could not be read.
  if (reader.GetRowCount() < 1 || !reader.FieldExists("entrust_no"))
    throw std::runtime_error("entrust_no missing");
  SendOrderLogLine(
      "通用委托下单成功！委托号：" + std::to_string(reader.FieldByName("entrust_no")->AsInteger()),
      PLUGIN_LOG_SUCCESS);
  RefreshHost();
}

// Stores what the exchange allows for a pair, including price limits and the smallest and largest
// quantity. Text fields are cut to fixed byte widths.
void TfrmOrderPlug::CheckCombinationContractAnswer(TBizUnpacker& reader, std::int32_t returnCode) {
  // Reset first, so a failed check leaves no limits of an earlier pair for the next order to use.
  combinationCheck_ = TCombinationCheckInfo{};
  if (returnCode != 0) {
    const std::string error = FieldText(reader, "error_info");
    combinationCheck_.error_text = platform::trimBlanks(error).substr(0, 100);
    ShowHint("检查组合合约失败！" + error);
    return;
  }
  TCombinationCheckInfo& c = combinationCheck_;
  c.arbitrage_code = platform::trimBlanks(FieldText(reader, "arbitrage_code")).substr(0, 31);
  c.futu_exch_type = platform::trimBlanks(FieldText(reader, "futu_exch_type")).substr(0, 2);
  c.status = platform::trimBlanks(FieldText(reader, "arbi_status")).substr(0, 1);
  c.arbicode = platform::trimBlanks(FieldText(reader, "arbicode")).substr(0, 11);
  c.leg_num = reader.FieldByName("leg_num")->AsInteger();
  c.price_step = Round2(FieldFloat(reader, "futu_price_step"));
  c.high_limit = Round2(FieldFloat(reader, "high_limit_price"));
  c.low_limit = Round2(FieldFloat(reader, "low_limit_price"));
  c.up_limit = Round2(FieldFloat(reader, "uplimited_price"));
  c.down_limit = Round2(FieldFloat(reader, "downlimited_price"));
  c.max_amount = reader.FieldByName("max_limit_amount")->AsInteger();
  c.min_amount = reader.FieldByName("min_limit_amount")->AsInteger();
  code2Hint_ = FieldText(reader, "futu_exch_type");
  ShowCombinationInfo();
}

void TfrmOrderPlug::ShowCombinationInfo() {
  const TCombinationCheckInfo& c = combinationCheck_;
  // The memo shows limits for the pair as a whole, not for its single contracts.
  ShowHint("代码：" + c.arbitrage_code + "\r\n状态：" + ArbitrageStatusText(c.status) + "\r\n跌停价：" +
           GeneralText(c.down_limit) + "\r\n涨停价：" + GeneralText(c.up_limit));
}

// Handles the answer for either code box. For the first box it corrects the code's case, adapts
// the open/close choices and hedging, and stores limits and step. It then refills the conditions
// and starts the pair check if there is a second code.
void TfrmOrderPlug::CheckContractAnswer(TBizUnpacker& reader, std::int32_t returnCode) {
  // Reset before the outcome is known, so a failed check leaves no limits of an earlier contract
  // behind.
  contractCheck_ = TContractCheckInfo{};
  const std::string first = Text(cbbEntrustCode);
  const std::string second = Text(cbbEntrustCode2);
  if (returnCode != 0) {
    ShowHostText(0, "检查合约代码失败：" + FieldText(reader, "error_info"));
    // The pair may still be valid, so it is checked even though the single contract was refused.
    if (!second.empty()) SendCombinationCheck(codeHint_, first, second);
    return;
  }
  const std::string exchange = platform::trimBlanks(FieldText(reader, "futu_exch_type"));
  const std::string answered = Upper(platform::trimBlanks(FieldText(reader, "contract_code")));
  codeHint_ = exchange;
  // Exchanges F1 and F4 get upper case codes and the rest lower case: "ab901" becomes "AB901" on
  // F1.
  const bool upper = exchange == "F1" || exchange == "F4";
  if (code2Hint_ == "CheckCode") {
    // The marker is good for one answer. The next one counts for the first box again unless
    // cbbEntrustCode2Exit sets it anew.
    code2Hint_.clear();
    const std::string code2 = platform::trimBlanks(second);
    // Compared without regard to case. An answer for a code the user has since replaced is
    // ignored.
    if (!code2.empty() && Upper(code2) == answered) {
      expanding_ = true;
      cbbEntrustCode2->setEditText(Q(upper ? Upper(code2) : Lower(code2)));
      expanding_ = false;
      if (!first.empty()) SendCombinationCheck(codeHint_, first, Text(cbbEntrustCode2));
    }
    return;
  }
  const std::string code1 = platform::trimBlanks(first);
  if (!code1.empty()) {
    if (Upper(code1) != answered) return;  // a stale answer
    // Changing the case counts as an edit. The flag keeps it from clearing the price and quantity
    // already typed.
    expanding_ = true;
    cbbEntrustCode->setEditText(Q(upper ? Upper(code1) : Lower(code1)));
    expanding_ = false;
    // The close-today item exists for exchange F3 alone and is added or removed as the contract
    // changes.
    const int closeToday = cbbEntrustKP->findText("4 平今仓");
    if (exchange == "F3") {
      if (closeToday < 0) cbbEntrustKP->addItem("4 平今仓");
    } else if (closeToday >= 0) {
      // The selection goes back to open before the item is removed; otherwise Qt would pick a
      // neighbouring item by itself.
      if (cbbEntrustKP->currentIndex() == closeToday) cbbEntrustKP->setCurrentIndex(0);
      cbbEntrustKP->removeItem(closeToday);
    }
    const bool spread = OrderType() == otArbitrage || OrderType() == otSwap;
    // Spread orders are not hedged, so the tick is removed and the box locked for them.
    if (spread) chkHedge->setChecked(false);
    chkHedge->setEnabled(!spread);
  }
  contractCheck_.contract_code = Text(cbbEntrustCode);
  contractCheck_.contract_code = platform::trimBlanks(contractCheck_.contract_code);
  contractCheck_.futu_exch_type = exchange;
  const double step = FieldFloat(reader, "futu_price_step");
  contractCheck_.price_step100 = step * 100;
  contractCheck_.up_limit = ReadFloat(Printf("%10.2f", FieldFloat(reader, "uplimited_price"))).value_or(0);
  contractCheck_.down_limit =
      ReadFloat(Printf("%10.2f", FieldFloat(reader, "downlimited_price"))).value_or(0);
  // Kept as a whole number of thousandths: a step of 0.2 gives Tag 200, which StepPrice divides by
  // 1000 again.
  udEntrustPrice->Tag = ReadInteger(Printf("%10.0f", step * 1000)).value_or(1);
  // Has to follow the new Tag, and comes before ShowContractInfo, which prints the limits in this
  // format.
  priceFormat_ = PriceFormatFor(udEntrustPrice->Tag);
  ShowContractInfo(&reader);
  // On F2 the two stop order types pass no exchange at all, which asks for a different set of
  // conditions than F2 itself does.
  if (exchange != "F2")
    RefillConditions(exchange);
  else if (OrderType() == otStopProfit || OrderType() == otStopLoss)
    RefillConditions(std::nullopt);
  else
    RefillConditions(std::string_view("F2"));
  ShowHostText(1, "检查合约代码成功！");
  // Waits for the event loop, so the host gets the contract after this answer is finished. With
  // the panel as context, the call is dropped if the panel is destroyed first.
  if (!first.empty() && OrderType() <= otStopLoss)
    QTimer::singleShot(0, this, [this] { ShowContractInHost(); });  // WM_CONTRACT_CHECKED
  // Uses the box text again, because its case may have been corrected above.
  if (!second.empty()) SendCombinationCheck(codeHint_, Text(cbbEntrustCode), second);
}

// Shows funds, holdings and price limits from the check answer; a null reader clears the memo.
void TfrmOrderPlug::ShowContractInfo(TBizUnpacker* reader) {
  // For spread types the memo belongs to ShowCombinationInfo.
  if (OrderType() > otStopLoss) return;
  if (!reader) {
    ShowHint("");
    return;
  }
  try {
    // Used as a printf format, so it must contain a single double conversion; two decimals serve
    // until a check has set one.
    const std::string format = priceFormat_.empty() ? "%10.2f" : priceFormat_;
    ShowHint("可用金:" + Printf("%10.2f", FieldFloat(*reader, "enable_balance")) +
             "\r\n买持/卖持:" + Printf("%10.0f", FieldFloat(*reader, "buy_amount")) + "/" +
             Printf("%10.0f", FieldFloat(*reader, "sale_amount")) +
             "\r\n涨停价:" + Printf(format.c_str(), FieldFloat(*reader, "uplimited_price")) +
             "\r\n跌停价:" + Printf(format.c_str(), FieldFloat(*reader, "downlimited_price")));
  } catch (const std::exception&) {
    // The memo is a convenience; the check itself is stored.
  }
}

}  // namespace orderplug
