// TfrmEntrustConfig: pages "一键下单", "一键平仓" and "开盘收盘", their grids,
// files and sub-dialogs.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "dialogs/ModalResults.h"
#include "dialogs/info/ufrmSetQuotation.h"
#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/uQtText.h"
#include "dialogs/quickentry/uRightAlignedCombo.h"
#include "dialogs/quickentry/ufrmDefaultAmount.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "dialogs/quickentry/ufrmQuickDropConfig.h"
#include "dialogs/quickentry/ufrmQuickEntrustOption.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "dialogs/quickentry/ufrmRadio.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;
using platform::ui::StringGrid;

namespace {

// Reads a cell without its surrounding blanks. The savers below decide with it whether a row
// counts as filled, so a key cell holding nothing but blanks is treated like an empty one.
std::string trimmed(const StringGrid& grid, int col, int row) {
  return platform::trimBlanks(grid.cell(col, row));
}

constexpr char kSpeaker[] = "PC喇叭发声";
constexpr char kChooseFile[] = "选择声音文件";
// Two wordings of the market rule: this one is the entry of the default box, the next one is put
// into grid rows read from the file. Both contain "市价", and the save and modify code recognises a
// market rule by that word in the cell, so a changed wording has to keep it, and the
// opponent-price wording must stay without it.
constexpr char kMarketRule[] = "以市价生成平仓单，上海市场取涨跌停";
constexpr char kMarketRuleLoaded[] = "以市价生成平仓单，上海市价取涨跌停";

// Rule grid columns.
enum { cHotKey, cFunction, cAmount, cConfirm, cAction, cPriceUnit, cHotKeyWord };

// The parent widget owns the grid, so the returned pointer needs no delete. The order of the
// column specs fixes the column numbers used in cell() and setCell().
StringGrid* makeGrid(QWidget* parent, const std::vector<platform::ui::ColumnSpec>& columns) {
  auto* grid = new StringGrid(parent);
  grid->setColumns(columns);
  return grid;
}

// The last data row when its key cell is empty, else a new row.
int lastFreeRow(StringGrid& grid, int keyColumn) {
  const int last = grid.rowCount() - 1;
  // Only the last row is looked at, so an empty row further up is not reused. A grid with its
  // title row and one blank data row returns 1; once row 1 has a key, the next call inserts a row
  // and returns 2.
  if (grid.cell(keyColumn, last).empty()) return last;
  grid.insertRows(grid.rowCount());
  return grid.rowCount() - 1;
}

// True when the text, blanks aside, parses completely as a 32-bit integer. SaveQuickRules uses it
// to tell a fixed amount from the words "默认手数".
bool isWholeNumber(std::string_view text) {
  return platform::parseInt32(platform::trimView(text)).has_value();
}

}  // namespace

// The order is a contract: position 0 to 3 pairs with the ini keys SB, BB, BS and SS in the load
// and save code, and with the position handed to the clash check. Reordering this list alone would
// swap the stored keys.
std::vector<TKeyCaptureEdit*> TfrmEntrustConfig::QuickKeyEdits() const {
  return {edtQuickSBuy, edtQuickBBuy, edtQuickBSell, edtQuickSSell};
}

// --- page 一键下单 ---------------------------------------------------------------------

void TfrmEntrustConfig::BuildQuickEntrustPage() {
  tsQuickEntrust = new QWidget;
  pgc1->addTab(tsQuickEntrust, "一键下单");
  tsQuickEntrust->installEventFilter(this);
  auto* layout = new QVBoxLayout(tsQuickEntrust);
  auto* top = new QHBoxLayout;
  cbbQuickType = new QComboBox(tsQuickEntrust);
  // The entry's index plus one is what goes into QuickEntrustType, and the index itself selects
  // the page of pgcQuickSet, so entries and stacked pages must keep the same order.
  cbbQuickType->addItems({"1 使用模式一", "2 使用模式二"});
  cbbQuickType->setProperty("hintText", QString("选择一键下单模式"));
  cbbQuickType->installEventFilter(this);
  chkUseRealAmount = new QCheckBox("关联数量输入框", tsQuickEntrust);
  chkUseRealAmount1 = new QCheckBox("关联价格输入框", tsQuickEntrust);
  chkUseRealAmount1->setVisible(false);
  chkUseRealAmount1->setEnabled(false);
  btnRadio = new QPushButton("数量倍率设置", tsQuickEntrust);
  top->addWidget(cbbQuickType);
  top->addWidget(chkUseRealAmount);
  top->addWidget(btnRadio);
  top->addStretch();
  layout->addLayout(top);
  pgcQuickSet = new QStackedWidget(tsQuickEntrust);
  layout->addWidget(pgcQuickSet);
  // QComboBox emits activated for a choice by the user, not for setCurrentIndex, which is why
  // LoadQuickEntrustSettings calls cbbQuickTypeChange itself.
  connect(cbbQuickType, &QComboBox::activated, this, [this] { cbbQuickTypeChange(); });
  connect(btnRadio, &QPushButton::clicked, this, [this] { btnRadioClick(); });

  // 模式一
  auto* mode1 = new QWidget;
  pgcQuickSet->addWidget(mode1);
  auto* m1 = new QGridLayout(mode1);
  // The column order must match the cHotKey enum. The last three columns have no title and width
  // 0: they carry the raw action, price units and key code, which could not be recovered from the
  // shown texts when the rules are saved.
  AdvGridQuickEntrustOption = makeGrid(mode1, {{"HotKey", 0, "快捷键", 65},
                                               {"Function", 0, "功能", 190},
                                               {"Amount", 0, "委托手数", 64},
                                               {"Confirm", 0, "下单确认", 64},
                                               {"Action", 0, "", 0},
                                               {"PriceUnit", 0, "", 0},
                                               {"HotKeyWord", 0, "", 0}});
  m1->addWidget(AdvGridQuickEntrustOption, 0, 0, 5, 1);
  btnQuickAdd = new QPushButton("增加", mode1);
  btnQuickModi = new QPushButton("修改", mode1);
  btnQuickDel = new QPushButton("删除", mode1);
  btn1 = new QPushButton("默认手数设置", mode1);
  m1->addWidget(btnQuickAdd, 0, 1);
  m1->addWidget(btnQuickModi, 1, 1);
  m1->addWidget(btnQuickDel, 2, 1);
  m1->addWidget(btn1, 3, 1);
  connect(btnQuickAdd, &QPushButton::clicked, this, [this] { btnQuickAddClick(); });
  connect(btnQuickModi, &QPushButton::clicked, this, [this] { btnQuickModiClick(); });
  connect(btnQuickDel, &QPushButton::clicked, this, [this] { btnQuickDelClick(); });
  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
  // Row 0 holds the titles, so a double click there must not open the modify dialog.
  connect(AdvGridQuickEntrustOption, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (row > 0) btnQuickModiClick();
  });

  // 模式二
  auto* mode2 = new QWidget;
  pgcQuickSet->addWidget(mode2);
  auto* m2 = new QVBoxLayout(mode2);
  auto* grpQuickEntrust = new QGroupBox("快捷键", mode2);
  grpQuickEntrust->setProperty(
      "hintText", QString("通过设置快捷键实现一键下单;\n    开平方向默认开仓，如有持仓则为平仓"));
  grpQuickEntrust->installEventFilter(this);
  auto* keys = new QGridLayout(grpQuickEntrust);
  // Captions and edits run in the same order as QuickKeyEdits, so each caption stands beside the
  // field whose ini key belongs to it.
  const char* captions[4] = {"卖价买进", "买价买进", "买价卖出", "卖价卖出"};
  // Addresses of the member pointers, so that the loop below can create each field and store it in
  // its member in one step.
  TKeyCaptureEdit** edits[4] = {&edtQuickSBuy, &edtQuickBBuy, &edtQuickBSell, &edtQuickSSell};
  for (int i = 0; i < 4; ++i) {
    auto* edit = *edits[i] = new TKeyCaptureEdit(grpQuickEntrust);
    edit->setFixedWidth(80);
    keys->addWidget(new QLabel(captions[i], grpQuickEntrust), i / 2, (i % 2) * 2);
    keys->addWidget(edit, i / 2, (i % 2) * 2 + 1);
    edit->onKeyUp = [this, edit](const TKeyCaptureEdit::Key& k) { QuickKeyUp(*edit, k.vk); };
    // Without this option a clash is looked for only when a key is released in the field, through
    // QuickKeyUp.
    if (options_.quickKeysCheckedOnChange)
      connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        // While QuickKeyUp is storing a key, this check holds back; QuickKeyUp runs it once itself
        // after both the text and Tag are set. Otherwise one key press could be checked twice and
        // bring up two messages.
        if (!property("inKeyUp").toBool()) QuickKeyChanged(*edit, false);
      });
  }
  chkQuickEntrustNeedConfirm = new QCheckBox("一键下单需手工确认", grpQuickEntrust);
  chkQuickEntrustNeedConfirm->setProperty(
      "hintText", QString("使用一键下单时仅自动填单,需要手工按回车\n    或点击下单按钮才能发出委托指令"));
  chkQuickEntrustNeedConfirm->installEventFilter(this);
  keys->addWidget(chkQuickEntrustNeedConfirm, 2, 0, 1, 4);
  m2->addWidget(grpQuickEntrust);
  auto* grpDefaultAmount = new QGroupBox("默认买卖量及超买超卖价设置", mode2);
  grpDefaultAmount->setProperty(
      "hintText",
      QString("如果没有自定义默认买卖量及超买超卖价，使用一键\n    下单时将默认委托数量为1进行下单"));
  grpDefaultAmount->installEventFilter(this);
  auto* amounts = new QGridLayout(grpDefaultAmount);
  // These five columns are the fields of a line in QuickEntrustSet.csv in the same order; loading
  // and saving copy column n to field n.
  AdvGrid_DefaultAmount = makeGrid(grpDefaultAmount, {{"Code", 0, "合约代码", 65},
                                                      {"BuyAmount", 0, "买入手数", 55},
                                                      {"SellAmount", 0, "卖出手数", 55},
                                                      {"BuyPrice", 0, "超买价", 55},
                                                      {"SellPrice", 0, "超卖价", 55}});
  amounts->addWidget(AdvGrid_DefaultAmount, 0, 0, 4, 1);
  btnAdd = new QPushButton("增加", grpDefaultAmount);
  btnModi = new QPushButton("修改", grpDefaultAmount);
  btnDel = new QPushButton("删除", grpDefaultAmount);
  amounts->addWidget(btnAdd, 0, 1);
  amounts->addWidget(btnModi, 1, 1);
  amounts->addWidget(btnDel, 2, 1);
  m2->addWidget(grpDefaultAmount);
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(AdvGrid_DefaultAmount, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (row > 0) btnModiClick();
  });
}

void TfrmEntrustConfig::cbbQuickTypeChange() {
  // Index -1 means the stored type was neither 1 nor 2; the page shown so far then stays in front.
  if (cbbQuickType->currentIndex() >= 0) pgcQuickSet->setCurrentIndex(cbbQuickType->currentIndex());
}

// Turns the released key into the field's text and code, then checks it for clashes. A key that
// CaptureSingleKey does not accept leaves the field as it was.
void TfrmEntrustConfig::QuickKeyUp(TKeyCaptureEdit& edit, int vk) {
  const auto key = CaptureSingleKey(vk);
  if (!key) return;
  // The mark is a dynamic property of the dialog that the textChanged handlers read. It must be
  // set before setText, which emits the signal at once, and taken back before the check below.
  setProperty("inKeyUp", true);
  edit.setText(q(key->text));
  edit.Tag = key->code;
  setProperty("inKeyUp", false);
  QuickKeyChanged(edit, true);
}

// Compares one field with the other three, the menu shortcuts and the multiplier keys, and empties
// it on a clash. withMultiplier is true after a key release and false for a mere change of text.
void TfrmEntrustConfig::QuickKeyChanged(TKeyCaptureEdit& edit, bool withMultiplier) {
  std::vector<std::string> texts;
  int self = 0;
  const auto edits = QuickKeyEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // A field not yet created counts as an empty text, so the positions in the list still match
    // those of the fields.
    texts.push_back(edits[i] ? s(edits[i]->text()) : std::string());
    if (edits[i] == &edit) self = static_cast<int>(i);
  }
  const std::string error = CheckQuickKeyClash(
      texts, self, withMultiplier, [this](std::string_view t) { return IsMultiplierKey(t); },
      [this](std::string_view t) { return IsMenuShortCutText(t); });
  if (error.empty()) return;
  platform::ui::messageBox(this, error, "操作提示", MsgIcon::Warning, MsgButtons::Ok);
  // Cleared after the message, so the refused key stays visible while the user reads it. With
  // checks on every change, this clearing emits textChanged and runs the check again on the empty
  // text.
  edit.clear();
}

// Fills the mode choice, the four keys and the default quantity table. The ini object comes from
// the caller, while the table is read from its own file in the account folder.
void TfrmEntrustConfig::LoadQuickEntrustSettings(const platform::IniFile& ini) {
  const int type = ini.readInteger("Param", "QuickEntrustType", 2);
  // A stored 1 or 2 becomes index 0 or 1; another number, say 3, leaves the box without a choice,
  // and SaveQuickEntrustStrings then writes no type at all.
  cbbQuickType->setCurrentIndex(type == 1 || type == 2 ? type - 1 : -1);
  cbbQuickTypeChange();
  chkUseRealAmount->setChecked(ini.readInteger("Param", "UseRealAmount", 0) != 0);
  chkQuickEntrustNeedConfirm->setChecked(ini.readInteger("Param", "QEntrustNeedConfirm", 0) != 0);
  const char* keys[4] = {"SB", "BB", "BS", "SS"};
  const auto edits = QuickKeyEdits();
  // All four are emptied before any is filled. With checks on every change, a new key would
  // otherwise be compared with texts left from an earlier load, and two stored keys that had
  // changed places would be reported as a clash.
  for (auto* edit : edits) edit->clear();
  for (int i = 0; i < 4; ++i)
    edits[static_cast<std::size_t>(i)]->setText(q(ini.readString("HotKey", keys[i])));

  std::vector<std::string> lines;
  if (platform::readGbkLines(std::filesystem::path(ConfigFolder()) / "QuickEntrustSet.csv", lines) ==
      platform::FileReadStatus::Ok) {
    // Back to the title row and one data row, so that rows from an earlier load do not remain
    // below a shorter file.
    AdvGrid_DefaultAmount->setRowCount(2);
    AdvGrid_DefaultAmount->clearCells();
    int row = 1;
    for (const std::string& line : lines) {
      // A blank line takes no row, so the table has no gaps from such lines.
      if (platform::trimView(line).empty()) continue;
      // The first line goes into the existing row 1 and each further line adds a row: three lines
      // mean two insertions and rows 1 to 3.
      if (row >= AdvGrid_DefaultAmount->rowCount())
        AdvGrid_DefaultAmount->insertRows(AdvGrid_DefaultAmount->rowCount());
      for (int col = 0; col < 5; ++col) AdvGrid_DefaultAmount->setCell(col, row, CsvField(line, col));
      ++row;
    }
  }
}

// Only collects values; the caller writes them. Each key is stored as the text shown in its field.
void TfrmEntrustConfig::SaveQuickEntrustStrings(std::vector<platform::IniFile::Value>& v) const {
  const char* keys[4] = {"SB", "BB", "BS", "SS"};
  const auto edits = QuickKeyEdits();
  for (int i = 0; i < 4; ++i) v.push_back({"HotKey", keys[i], s(edits[static_cast<std::size_t>(i)]->text())});
  v.push_back({"Param", "QEntrustNeedConfirm", chkQuickEntrustNeedConfirm->isChecked() ? "1" : "0"});
  // In an edition without these options the value is left out of the list, so the hidden box does
  // not decide what is stored.
  if (Options().priceAndFundOptions)
    v.push_back({"Param", "UseRealAmount", chkUseRealAmount->isChecked() ? "1" : "0"});
  // Adds back the one taken off on loading: index 0 is stored as "1". With no choice in the box,
  // nothing is added to the list.
  if (cbbQuickType->currentIndex() >= 0)
    v.push_back({"Param", "QuickEntrustType", std::to_string(cbbQuickType->currentIndex() + 1)});
}

// Returns an error text when CsvCell refuses a cell, otherwise an empty one. It has to pass before
// SaveQuickEntrustSet runs, because that method uses the result of CsvCell without testing it.
std::string TfrmEntrustConfig::CheckQuickEntrustSetCells() const {
  for (int row = 1; row < AdvGrid_DefaultAmount->rowCount(); ++row)
    for (int col = 0; col < 5; ++col)
      if (!CsvCell(AdvGrid_DefaultAmount->cell(col, row))) return "QuickEntrustSet.csv: 表格内容含有逗号";
  return {};
}

std::string TfrmEntrustConfig::SaveQuickEntrustSet() const {
  const auto file = std::filesystem::path(ConfigFolder()) / "QuickEntrustSet.csv";
  // An empty code in row 1 stands for an empty table, since DeleteRowAsked blanks that row when it
  // is the last one and removes rows in other cases. An empty table is stored as no file.
  if (trimmed(*AdvGrid_DefaultAmount, 0, 1).empty()) {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so saving an empty table twice still
    // succeeds.
    std::filesystem::remove(file, ec);
    return ec ? "QuickEntrustSet.csv: 删除失败" : "";
  }
  std::vector<std::string> lines;
  for (int row = 1; row < AdvGrid_DefaultAmount->rowCount(); ++row) {
    std::string line;
    // Every field is followed by a comma, the last one too: code X with 1, 1 and two empty prices
    // becomes "X,1,1,,,". CsvCell has a value here only if CheckQuickEntrustSetCells found nothing
    // to refuse.
    for (int col = 0; col < 5; ++col) line += *CsvCell(AdvGrid_DefaultAmount->cell(col, row)) + ",";
    lines.push_back(line);
  }
  return platform::writeGbkLines(file, lines) ? "" : "QuickEntrustSet.csv: 写入失败";
}

// Appends one row for each stored rule, without emptying the grid first. Besides the readable
// texts, it keeps the raw values in the hidden columns, from which SaveQuickRules writes the file
// again.
void TfrmEntrustConfig::LoadQuickRuleGrid() {
  StringGrid& grid = *AdvGridQuickEntrustOption;
  const TOptionElements read =
      ReadOptionElements(std::filesystem::path(ConfigFolder()) / kQuickEntrustOptionFile, kQuickRuleRoot);
  for (const TXmlAttributes& element : read.elements) {
    const auto get = [&](const char* name) { return AttributeOf(element, name); };
    const auto priceunit = get("priceunit"), amounttype = get("amounttype"), amount = get("amount"),
               needconfirm = get("needconfirm"), keyword = get("keyword"), action = get("action"),
               hotkeys = get("hotkeys");
    // All seven attributes are needed. The first element lacking one ends the loading; the rows
    // already placed stay.
    if (!priceunit || !amounttype || !amount || !needconfirm || !keyword || !action || !hotkeys) break;
    const int row = lastFreeRow(grid, cHotKey);
    grid.setCell(cHotKey, row, *hotkeys);
    grid.setCell(cFunction, row, QuickRuleActionText(platform::parseInt32(*action).value_or(0), *priceunit));
    // Amount type 1 shows words instead of a number. SaveQuickRules relies on this: a text that is
    // no whole number is stored as type 1 again.
    grid.setCell(cAmount, row, *amounttype == "1" ? "默认手数" : *amount);
    // Only an exact "0" switches the confirmation off; an unexpected value leads to a rule that
    // asks.
    grid.setCell(cConfirm, row, *needconfirm == "0" ? "无需确认" : "需要确认");
    grid.setCell(cAction, row, *action);
    grid.setCell(cPriceUnit, row, *priceunit);
    grid.setCell(cHotKeyWord, row, *keyword);
  }
}

// Builds the elements from the grid alone: hidden columns are written as they stand, while amount
// type and confirmation are worked out from the shown texts.
std::string TfrmEntrustConfig::SaveQuickRules() const {
  const StringGrid& grid = *AdvGridQuickEntrustOption;
  std::vector<TXmlAttributes> elements;
  for (int row = 1; row < grid.rowCount(); ++row) {
    if (trimmed(grid, cHotKey, row).empty()) continue;
    const std::string amount = trimmed(grid, cAmount, row);
    // "5" is stored as type 2 with amount 5, while "默认手数" is stored as type 1 with amount 0.
    const bool fixed = isWholeNumber(amount);
    // The attribute names are the ones LoadQuickRuleGrid asks for; a name changed on one side only
    // would make the next load stop at the first element.
    elements.push_back({{"hotkeys", trimmed(grid, cHotKey, row)},
                        {"keyword", trimmed(grid, cHotKeyWord, row)},
                        {"action", trimmed(grid, cAction, row)},
                        {"priceunit", trimmed(grid, cPriceUnit, row)},
                        {"amounttype", fixed ? "2" : "1"},
                        {"amount", fixed ? amount : "0"},
                        {"needconfirm", trimmed(grid, cConfirm, row) == "无需确认" ? "0" : "1"}});
  }
  return WriteOptionElements(std::filesystem::path(ConfigFolder()) / kQuickEntrustOptionFile, kQuickRuleRoot,
                             elements);
}

// Takes a rule from the rule dialog into the grid: mode 0 adds it, mode 1 overwrites the current
// row. The file is not touched here; SaveQuickRules writes it.
void TfrmEntrustConfig::PutQuickRuleRow(const TQuickEntrustRule& rule, int mode) {
  StringGrid& grid = *AdvGridQuickEntrustOption;
  int row = 1;
  if (mode == 0)
    row = lastFreeRow(grid, cHotKey);
  else if (mode == 1)
    row = grid.row();
  // Row 0 holds the titles and must not be overwritten when no data row is current.
  if (row < 1) return;
  const std::string units = std::to_string(rule.priceunit);
  grid.setCell(cHotKey, row, RuleHotKeyText(rule));
  grid.setCell(cFunction, row, QuickRuleActionText(rule.action, units));
  // The same wording as in LoadQuickRuleGrid, so a rule entered now and one read from the file are
  // saved by the same test.
  grid.setCell(cAmount, row, rule.amounttype == 1 ? "默认手数" : std::to_string(rule.amount));
  grid.setCell(cConfirm, row, rule.confirm ? "需要确认" : "无需确认");
  grid.setCell(cAction, row, std::to_string(rule.action));
  grid.setCell(cPriceUnit, row, units);
  grid.setCell(cHotKeyWord, row, std::to_string(rule.keycode));
}

bool TfrmEntrustConfig::QuickRuleKeyExists(std::string_view text, int mode) const {
  const StringGrid& grid = *AdvGridQuickEntrustOption;
  for (int row = 1; row < grid.rowCount(); ++row) {
    // A rule being modified may keep its own key, so the current row is left out of the
    // comparison. The current row must therefore still be the one the dialog was opened for.
    if (mode == 1 && row == grid.row()) continue;
    // Blanks are taken off the cell but not off the searched text, and case matters, so the caller
    // has to pass the key exactly as the grid shows it.
    if (trimmed(grid, cHotKey, row) == text) return true;
  }
  return false;
}

// Compares without regard to case and surrounding blanks; an empty code never counts as present,
// even though the table may hold a blank row.
bool TfrmEntrustConfig::DefaultCodeExists(std::string_view code) const {
  for (int row = 1; row < AdvGrid_DefaultAmount->rowCount(); ++row)
    if (!code.empty() &&
        platform::equalsNoCase(trimmed(*AdvGrid_DefaultAmount, 0, row), platform::trimView(code)))
      return true;
  return false;
}

void TfrmEntrustConfig::PutDefaultAmountRow(const std::string& code, const std::string& buy,
                                            const std::string& sell, const std::string& overBuy,
                                            const std::string& overSell, int mode) {
  StringGrid& grid = *AdvGrid_DefaultAmount;
  const std::string cells[5] = {platform::trimBlanks(code), platform::trimBlanks(buy),
                                platform::trimBlanks(sell), platform::trimBlanks(overBuy),
                                platform::trimBlanks(overSell)};
  // Stays -1 when mode 1 finds no row with the code, or when the mode is neither 0 nor 1; the test
  // below then leaves the table unchanged.
  int row = -1;
  if (mode == 0) {
    row = lastFreeRow(grid, 0);
  } else if (mode == 1) {
    // Mode 1 finds its row by the code, not by the current row, and stops at the first match. The
    // comparison is exact, unlike the one in DefaultCodeExists.
    for (int r = 1; r < grid.rowCount() && row < 0; ++r)
      if (trimmed(grid, 0, r) == cells[0]) row = r;
  }
  if (row < 1) return;
  // When modifying, column 0 is skipped: the code was the search key and remains as it is. When
  // adding, all five cells are filled.
  for (int col = mode == 0 ? 0 : 1; col < 5; ++col) grid.setCell(col, row, cells[col]);
}

// Shared by the rule, quantity, quick-close and reminder tables. It changes the grid alone, so the
// files keep the row until the settings are saved. Returns true once a row has been deleted.
bool TfrmEntrustConfig::DeleteRowAsked(StringGrid& grid, int keyColumn) {
  const int row = grid.row();
  // The title row and a row with an empty key are passed over without a question.
  if (row < 1 || grid.cell(keyColumn, row).empty()) return false;
  if (platform::ui::messageBox(this, "确实要删除本条记录吗？", "操作提示", MsgIcon::Question,
                               MsgButtons::YesNo) != MsgResult::Yes)
    return false;
  // Two rows are the titles and a single data row. That row is blanked rather than removed, so row
  // 1 goes on existing; SaveQuickEntrustSet reads it without asking for the row count.
  if (grid.rowCount() == 2) {
    for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, 1, "");
  } else {
    grid.removeRows(row);
  }
  return true;
}

// The result of the modal call is not used: the dialog was given this one and hands its rule over
// through PutQuickRuleRow.
void TfrmEntrustConfig::btnQuickAddClick() {
  TfrmQuickEntrustOption dialog(*this, this);
  dialog.FConfigDir = ConfigFolder();
  dialog.FMode = 0;
  platform::ui::showModal(dialog);
}

void TfrmEntrustConfig::btnQuickModiClick() {
  StringGrid& grid = *AdvGridQuickEntrustOption;
  const int row = grid.row();
  if (row < 1 || grid.cell(cHotKey, row).empty()) return;
  TfrmQuickEntrustOption dialog(*this, this);
  dialog.FConfigDir = ConfigFolder();
  dialog.FMode = 1;
  // Falls back to action 0 and key code -1 when the hidden cells hold no number. Confirmation is
  // taken as wanted unless the cell says "无需确认", the same reading as in SaveQuickRules.
  dialog.FillFromRow(platform::parseInt32(trimmed(grid, cAction, row)).value_or(0),
                     grid.cell(cPriceUnit, row), grid.cell(cAmount, row), grid.cell(cHotKey, row),
                     platform::parseInt32(trimmed(grid, cHotKeyWord, row)).value_or(-1),
                     trimmed(grid, cConfirm, row) != "无需确认");
  platform::ui::showModal(dialog);
}

void TfrmEntrustConfig::btnQuickDelClick() { DeleteRowAsked(*AdvGridQuickEntrustOption, cHotKey); }

// Passes this dialog as parent only, with the account folder to work on; nothing is read back into
// the grids afterwards.
void TfrmEntrustConfig::btn1Click() {
  TfrmDefaultAmount dialog(this);
  dialog.FConfigDir = ConfigFolder();
  platform::ui::showModal(dialog);
}

void TfrmEntrustConfig::btnAddClick() {
  // The option decides whether a typed number of ticks rewrites the price at once; the dialog
  // cannot ask for it itself, so it is passed along here and in btnModiClick.
  TfrmQuickEntrustSet dialog(*this, this, options_.typedTicksSetPrice);
  dialog.FConfigDir = ConfigFolder();
  dialog.FModify = 0;
  platform::ui::showModal(dialog);
}

void TfrmEntrustConfig::btnModiClick() {
  StringGrid& grid = *AdvGrid_DefaultAmount;
  const int row = grid.row();
  if (row < 1 || trimmed(grid, 0, row).empty()) return;
  TfrmQuickEntrustSet dialog(*this, this, options_.typedTicksSetPrice);
  dialog.FConfigDir = ConfigFolder();
  dialog.FModify = 1;
  // The cells go over in column order: code, buy and sell quantity, then the two prices.
  dialog.FillFromRow(grid.cell(0, row), grid.cell(1, row), grid.cell(2, row), grid.cell(3, row),
                     grid.cell(4, row));
  platform::ui::showModal(dialog);
}

void TfrmEntrustConfig::btnDelClick() { DeleteRowAsked(*AdvGrid_DefaultAmount, 0); }

// Edits the multiplier keys and stores them right after the multiplier dialog is accepted,
// independently of the OK button of this dialog. Cancelling here later does not take them back.
void TfrmEntrustConfig::btnRadioClick() {
  TfrmRadio dialog(*this, this);
  platform::IniFile ini(FIniPath);
  std::vector<std::pair<std::string, std::string>> rows;
  {
    // The whole list from one reading of the file.
    const platform::IniFile::Hold onePicture(ini);
    const int count = ini.readCount("Radio", "RadioCount", {"HotKey", "Value"});
    // Entries in section Radio are numbered from 1, unlike the reminder times, which start at 0.
    for (int n = 1; n <= count; ++n)
      rows.emplace_back(ini.readString("Radio", "HotKey" + std::to_string(n)),
                        ini.readString("Radio", "Value" + std::to_string(n)));
    // The rows are handed over inside the block; it closes before the dialog opens, so the single
    // reading does not last while the user edits or reach into the later write.
    dialog.SetRows(rows, ini.readString("Radio", "RadioPoint", "1"));
  }
  if (platform::ui::showModal(dialog) != QDialog::Accepted) return;
  rows = dialog.Rows();
  std::vector<platform::IniFile::Value> v;
  v.push_back({"Radio", "RadioCount", std::to_string(rows.size())});
  FRadioKeys.clear();
  for (std::size_t n = 0; n < rows.size(); ++n) {
    // Trimmed in the row itself, so the file, FRadioKeys and the callback all receive the same key
    // text.
    rows[n].first = platform::trimBlanks(rows[n].first);
    v.push_back({"Radio", "HotKey" + std::to_string(n + 1), rows[n].first});
    v.push_back({"Radio", "Value" + std::to_string(n + 1), rows[n].second});
    FRadioKeys.push_back(rows[n].first);
  }
  const std::string point = dialog.PointText();
  v.push_back({"Radio", "RadioPoint", point});
  // Count, keys, values and step go out in one call, so one result covers them all. On failure the
  // user is told and the main window is not called.
  if (!ini.writeStrings(v)) {
    platform::ui::messageBox(this,
                             "数量倍率设置保存失败：" + std::filesystem::path(FIniPath).filename().string(),
                             "错误提示", MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  // The file receives the step as typed text; the main window receives it as a number through
  // RadioPointOf.
  if (OnRadioSaved) OnRadioSaved(rows, RadioPointOf(point));
}

// --- page 一键平仓 -----------------------------------------------------------------------

void TfrmEntrustConfig::BuildQuickDropPage() {
  tsQuickDropConfig = new QWidget;
  pgc1->addTab(tsQuickDropConfig, "一键平仓");
  auto* grid = new QGridLayout(tsQuickDropConfig);
  grid->addWidget(new QLabel("一键平仓快捷键:", tsQuickDropConfig), 0, 0);
  edtQuickDropShutCut = new TKeyCaptureEdit(tsQuickDropConfig);
  // The flag true selects the quick-close key in the capture code that it shares with the
  // cancel-all key. Both key down and key up are needed here, as this key may be combined with
  // shift, ctrl or alt.
  edtQuickDropShutCut->onKeyDown = [this](const TKeyCaptureEdit::Key& k) {
    CaptureActionKeyDown(*edtQuickDropShutCut, true, k.vk, k.shift, k.ctrl, k.alt);
  };
  edtQuickDropShutCut->onKeyUp = [this](const TKeyCaptureEdit::Key&) {
    CaptureActionKeyUp(*edtQuickDropShutCut, true);
  };
  grid->addWidget(edtQuickDropShutCut, 0, 1);
  grid->addWidget(new QLabel("一键平仓默认设置：", tsQuickDropConfig), 1, 0);
  cbbQuickDropDefualConfig = new QComboBox(tsQuickDropConfig);
  // The index is stored as QuickDropDefaultType: 0 for the market rule, 1 for the opponent's price
  // moved by N units, the same numbers as the style in the rule file.
  cbbQuickDropDefualConfig->addItems({kMarketRule, "以对手价浮动N个单位生成平仓单"});
  grid->addWidget(cbbQuickDropDefualConfig, 1, 1, 1, 2);
  lblQuickDropDefualStep = new QLabel("N=", tsQuickDropConfig);
  edtQuickDropDefualStep = new QLineEdit(tsQuickDropConfig);
  edtQuickDropDefualStep->setFixedWidth(50);
  // Admits digits only but also an empty field, which SaveQuickDropStrings stores as 0.
  edtQuickDropDefualStep->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtQuickDropDefualStep));
  grid->addWidget(lblQuickDropDefualStep, 1, 3);
  grid->addWidget(edtQuickDropDefualStep, 1, 4);
  chkQuickDropNeedConfirm = new QCheckBox("一键平仓需手工确认", tsQuickDropConfig);
  chkQuickDropEnableDrw = new QCheckBox("启用平仓前撤销挂单", tsQuickDropConfig);
  chkQuickDropEnableDrw->setToolTip("启用此项后,在发送平仓委托之前会根据委托界面的选择判断是否发送撤单委托.");
  grid->addWidget(chkQuickDropNeedConfirm, 2, 0, 1, 2);
  grid->addWidget(chkQuickDropEnableDrw, 2, 2, 1, 3);
  // The untitled third column of width 0 keeps the bare number of units, so that saving need not
  // cut it out of the sentence in column 1.
  AdvGridQuickDropConfig = makeGrid(
      tsQuickDropConfig,
      {{"ContracCode", 0, "合约代码", 100}, {"QuickDropStyle", 0, "平仓方式", 295}, {"Step", 0, "", 0}});
  grid->addWidget(AdvGridQuickDropConfig, 3, 0, 4, 4);
  btnQuickDropAdd = new QPushButton("增加", tsQuickDropConfig);
  btnQuickDropMod = new QPushButton("修改", tsQuickDropConfig);
  btnQuickDropDel = new QPushButton("删除", tsQuickDropConfig);
  grid->addWidget(btnQuickDropAdd, 3, 4);
  grid->addWidget(btnQuickDropMod, 4, 4);
  grid->addWidget(btnQuickDropDel, 5, 4);
  connect(cbbQuickDropDefualConfig, &QComboBox::activated, this,
          [this] { cbbQuickDropDefualConfigChange(); });
  connect(btnQuickDropAdd, &QPushButton::clicked, this, [this] { btnQuickDropAddClick(); });
  connect(btnQuickDropMod, &QPushButton::clicked, this, [this] { btnQuickDropModClick(); });
  connect(btnQuickDropDel, &QPushButton::clicked, this, [this] { btnQuickDropDelClick(); });
  connect(AdvGridQuickDropConfig, &StringGrid::cellDoubleClicked, this, [this] { btnQuickDropModClick(); });
}

void TfrmEntrustConfig::cbbQuickDropDefualConfigChange() {
  // N has a meaning only for the opponent-price rule, so the market rule at index 0 hides both the
  // caption and the field.
  const bool steps = cbbQuickDropDefualConfig->currentIndex() != 0;
  lblQuickDropDefualStep->setVisible(steps);
  edtQuickDropDefualStep->setVisible(steps);
}

void TfrmEntrustConfig::LoadQuickDropSettings(const platform::IniFile& ini) {
  // Stored keeps the key in the form of the ini file, while the field shows the text that
  // ShownActionKey makes of it. The two may differ, so neither replaces the other.
  edtQuickDropShutCut->Stored = ini.readString("Param", "QuickDropAll");
  edtQuickDropShutCut->setText(q(ShownActionKey(TActionKey::QuickClose, edtQuickDropShutCut->Stored)));
  cbbQuickDropDefualConfig->setCurrentIndex(ini.readInteger("Param", "QuickDropDefaultType", 0));
  edtQuickDropDefualStep->setText(q(ini.readString("Param", "QuickDropDefaultStep", "0")));
  // Without a stored value the confirmation is on, whereas cancelling pending orders before
  // closing is off.
  chkQuickDropNeedConfirm->setChecked(ini.readInteger("Param", "QuickDropNeedConfirm", 1) != 0);
  chkQuickDropEnableDrw->setChecked(ini.readInteger("Param", "QuickDropEnableDrw", 0) != 0);
}

void TfrmEntrustConfig::SaveQuickDropStrings(std::vector<platform::IniFile::Value>& v) const {
  // Writes Stored rather than the shown text, so a key that was not touched goes back in the form
  // it was read.
  v.push_back({"Param", "QuickDropAll", edtQuickDropShutCut->Stored});
  v.push_back({"Param", "QuickDropDefaultType", std::to_string(cbbQuickDropDefualConfig->currentIndex())});
  // Parsing and printing again normalises the number: "007" becomes "7", and a text that does not
  // parse becomes "0".
  v.push_back({"Param", "QuickDropDefaultStep",
               std::to_string(
                   platform::parseInt32(platform::trimView(s(edtQuickDropDefualStep->text()))).value_or(0))});
  v.push_back({"Param", "QuickDropNeedConfirm", chkQuickDropNeedConfirm->isChecked() ? "1" : "0"});
  v.push_back({"Param", "QuickDropEnableDrw", chkQuickDropEnableDrw->isChecked() ? "1" : "0"});
}

// Appends the stored rules, one row per contract code, and leaves rows already in the grid alone.
// Loading stops at the first element without code, style or step.
void TfrmEntrustConfig::LoadQuickCloseRules() {
  StringGrid& grid = *AdvGridQuickDropConfig;
  const TOptionElements read =
      ReadOptionElements(std::filesystem::path(ConfigFolder()) / kQuickDropOptionFile, kQuickDropRoot);
  for (const TXmlAttributes& element : read.elements) {
    const auto code = AttributeOf(element, "contracCode");
    const auto style = AttributeOf(element, "style");
    const auto step = AttributeOf(element, "step");
    if (!code || !style || !step) break;
    const int row = lastFreeRow(grid, 0);
    grid.setCell(0, row, *code);
    if (*style == "0") {
      // This text matters beyond display: SaveQuickCloseRules finds "市价" in it and stores style 0
      // again.
      grid.setCell(1, row, kMarketRuleLoaded);
      grid.setCell(2, row, "0");
    } else if (*style == "1") {
      // The units appear twice: a step of 3 reads "以对手价浮动3个单位生成平仓单" here, and the bare 3 goes into
      // the hidden column for saving.
      grid.setCell(1, row, "以对手价浮动" + *step + "个单位生成平仓单");
      grid.setCell(2, row, *step);
    }
  }
}

std::string TfrmEntrustConfig::SaveQuickCloseRules() const {
  const StringGrid& grid = *AdvGridQuickDropConfig;
  std::vector<TXmlAttributes> elements;
  for (int row = 1; row < grid.rowCount(); ++row) {
    const std::string code = trimmed(grid, 0, row);
    if (code.empty()) continue;
    // The style is derived from the wording. A text without "市价" is an opponent-price rule and
    // takes its units from the hidden column; a market rule is written with step 0.
    if (trimmed(grid, 1, row).find("市价") == std::string::npos)
      elements.push_back({{"contracCode", code}, {"style", "1"}, {"step", trimmed(grid, 2, row)}});
    else
      elements.push_back({{"contracCode", code}, {"style", "0"}, {"step", "0"}});
  }
  return WriteOptionElements(std::filesystem::path(ConfigFolder()) / kQuickDropOptionFile, kQuickDropRoot,
                             elements);
}

void TfrmEntrustConfig::btnQuickDropAddClick() {
  TFrmQuickDropCfg dialog(*this, this);
  dialog.FConfigDir = ConfigFolder();
  dialog.FModify = false;
  platform::ui::showModal(dialog);
}

void TfrmEntrustConfig::btnQuickDropModClick() {
  StringGrid& grid = *AdvGridQuickDropConfig;
  const int row = grid.row();
  if (row < 1 || trimmed(grid, 0, row).empty()) return;
  TFrmQuickDropCfg dialog(*this, this);
  dialog.FConfigDir = ConfigFolder();
  dialog.FModify = true;
  // The second argument is true for an opponent-price rule, by the same word test as in
  // SaveQuickCloseRules.
  dialog.FillFromRow(trimmed(grid, 0, row), grid.cell(1, row).find("市价") == std::string::npos,
                     trimmed(grid, 2, row));
  platform::ui::showModal(dialog);
}

void TfrmEntrustConfig::btnQuickDropDelClick() { DeleteRowAsked(*AdvGridQuickDropConfig, 0); }

// --- page 开盘收盘 -----------------------------------------------------------------------

void TfrmEntrustConfig::BuildQuotationPage() {
  tsQuotation1 = new QWidget;
  pgc1->addTab(tsQuotation1, "开盘收盘");
  auto* grid = new QGridLayout(tsQuotation1);
  chkUseQuoSound = new QCheckBox("启用声音", tsQuotation1);
  grid->addWidget(chkUseQuoSound, 0, 0, 1, 3);
  // Builds one line for a sound and stores the new widgets in the members passed by reference.
  // beep is the number given to OnAlarmBeep: 1 for the open sound, 2 for the close sound.
  auto soundRow = [&](int row, const char* caption, QComboBox*& list, QPushButton*& play, int beep) {
    grid->addWidget(new QLabel(caption, tsQuotation1), row, 0);
    list = new TRightAlignedCombo(tsQuotation1);
    list->addItems({kSpeaker, kChooseFile});
    list->setMinimumWidth(260);
    // Remembers the last real choice, to which SoundListChosen returns when the file selection is
    // cancelled.
    list->setProperty("lastIndex", 0);
    grid->addWidget(list, row, 1, 1, 4);
    play = new QPushButton("播放", tsQuotation1);
    grid->addWidget(play, row, 5);
    // A plain pointer for the handlers to copy; they run long after this lambda has returned.
    QComboBox* box = list;
    connect(box, &QComboBox::activated, this, [this, box](int index) { SoundListChosen(*box, index); });
    connect(play, &QPushButton::clicked, this, [this, box, beep] { PlayReminderSound(*box, beep); });
  };
  soundRow(1, "开盘", cbbOpen, btn4, 1);
  soundRow(2, "收盘", cbbClose, btn5, 2);
  // Builds one table with its three buttons. Both tables share the same handlers, which learn from
  // the captured grid which one is meant.
  auto reminders = [&](int col, const char* caption, StringGrid*& g, QPushButton*& add, QPushButton*& mody,
                       QPushButton*& del) {
    auto* group = new QGroupBox(caption, tsQuotation1);
    auto* box = new QGridLayout(group);
    // 190 px: the longest default remark ("商品交易所第一小节结束前五分钟")
    // shows whole.
    g = makeGrid(group, {{"Time", 0, "时间", 40}, {"Remark", 0, "备注", 190}});
    box->addWidget(g, 0, 0, 1, 3);
    add = new QPushButton("增加", group);
    mody = new QPushButton("修改", group);
    del = new QPushButton("删除", group);
    box->addWidget(add, 1, 0);
    box->addWidget(mody, 1, 1);
    box->addWidget(del, 1, 2);
    // Each group spans three columns, so the calls with 0 and 3 place the two tables side by side.
    grid->addWidget(group, 3, col, 1, 3);
    StringGrid* target = g;
    connect(add, &QPushButton::clicked, this, [this, target] { ReminderAdd(*target); });
    connect(mody, &QPushButton::clicked, this, [this, target] { ReminderModify(*target); });
    connect(del, &QPushButton::clicked, this, [this, target] { ReminderDelete(*target); });
    connect(target, &StringGrid::cellDoubleClicked, this, [this, target](int row, int) {
      if (row > 0) ReminderModify(*target);
    });
  };
  reminders(0, "开盘时间点", advclmngrdKP, btnKPAdd, btnKPMody, btnKPDel);
  reminders(3, "收盘时间点", advclmngrdSP, btnSPAdd, btnSPMody, btnSPDel);
}

// The list has two shapes: speaker and file chooser, or speaker, chosen file and file chooser.
// Three entries therefore mean that a file is set, and SaveQuotationStrings relies on this count.
void TfrmEntrustConfig::LoadSoundList(QComboBox& list, bool added, const std::string& file, int index) {
  list.clear();
  list.addItems({kSpeaker, kChooseFile});
  // The speaker's caption in place of a file name means no file, because that is what saving
  // writes when none was chosen.
  if (added && !file.empty() && file != kSpeaker) {
    // The chooser entry turns into the file and a new chooser is added behind it, which keeps the
    // chooser last, as SoundListChosen expects.
    list.setItemText(1, q(file));
    list.addItem(kChooseFile);
    // An index outside 0 to 2 falls back to the speaker at 0.
    list.setCurrentIndex(index >= 0 && index < 3 ? index : 0);
  } else {
    list.setCurrentIndex(0);
  }
  list.setProperty("lastIndex", list.currentIndex());
}

void TfrmEntrustConfig::LoadReminders(StringGrid& grid, const char* countKey, const char* timeKey,
                                      const char* remarkKey,
                                      const std::vector<std::pair<const char*, const char*>>& defaults) {
  platform::IniFile ini(FIniPath);
  const platform::IniFile::Hold onePicture(ini);
  grid.setRowCount(2);
  grid.clearCells();
  std::vector<std::pair<std::string, std::string>> rows;
  // The -1 separates a list that was never stored from one stored as empty. The first gets the
  // defaults; the second, with count 0, stays empty, so reminders the user deleted do not come
  // back.
  const int count = ini.readCount("Quotation", countKey, {timeKey}, 0, -1);
  if (count == -1) {
    for (const auto& [time, remark] : defaults) rows.emplace_back(time, remark);
  } else {
    for (int n = 0; n < count; ++n) {
      std::string time = ini.readString("Quotation", timeKey + std::to_string(n));
      // Entries without a time are dropped: the time is the key cell, and a row without it would
      // be filled again by the next one.
      if (!time.empty()) rows.emplace_back(time, ini.readString("Quotation", remarkKey + std::to_string(n)));
    }
  }
  for (const auto& [time, remark] : rows) {
    const int row = lastFreeRow(grid, 0);
    grid.setCell(0, row, time);
    grid.setCell(1, row, remark);
  }
}

void TfrmEntrustConfig::LoadQuotationSettings(const platform::IniFile& ini) {
  chkUseQuoSound->setChecked(ini.readInteger("Quotation", "UseQuoSound", 0) != 0);
  // OSAdd tells whether a file had been chosen, OSIndex which entry was selected; a file can be
  // kept in the list while the speaker is the choice.
  LoadSoundList(*cbbOpen, ini.readInteger("Quotation", "OSAdd", 0) != 0,
                ini.readString("Quotation", "OpenSound"), ini.readInteger("Quotation", "OSIndex", 0));
  LoadSoundList(*cbbClose, ini.readInteger("Quotation", "CSAdd", 0) != 0,
                ini.readString("Quotation", "CloseSound"), ini.readInteger("Quotation", "CSIndex", 0));
  // The pairs are used only as long as no count has been stored. The key stems get numbers from 0
  // on, so the first opening time is OT0 with its remark in OP0.
  LoadReminders(*advclmngrdKP, "OTCNT", "OT", "OP",
                {{"09:00", "商品交易所开盘"},
                 {"09:15", "中金所开盘"},
                 {"10:30", "商品交易所第二小节开始"},
                 {"13:00", "中金所下午开盘"},
                 {"13:15", "商品交易所下午开盘"}});
  LoadReminders(*advclmngrdSP, "CTCNT", "CT", "CP",
                {{"10:10", "商品交易所第一小节结束前五分钟"},
                 {"11:25", "中午结束前五分钟"},
                 {"14:55", "商品交易所收盘前五分钟"},
                 {"13:10", "中金所收盘前五分钟"}});
}

void TfrmEntrustConfig::SaveQuotationStrings(std::vector<platform::IniFile::Value>& v) const {
  v.push_back({"Quotation", "UseQuoSound", chkUseQuoSound->isChecked() ? "1" : "0"});
  auto list = [&v](const QComboBox& box, const char* index, const char* added, const char* file) {
    v.push_back({"Quotation", index, std::to_string(box.currentIndex())});
    // Three entries mean that entry 1 is a chosen file; with two, entry 1 is still the chooser,
    // whose caption must not be stored as a file name.
    v.push_back({"Quotation", added, box.count() == 3 ? "1" : "0"});
    v.push_back({"Quotation", file, box.count() == 3 ? s(box.itemText(1)) : kSpeaker});
  };
  list(*cbbOpen, "OSIndex", "OSAdd", "OpenSound");
  list(*cbbClose, "CSIndex", "CSAdd", "CloseSound");
  auto times = [&v](const StringGrid& grid, const char* countKey, const char* timeKey,
                    const char* remarkKey) {
    // The filled rows are gathered first, so the count is known and the numbers have no gaps: with
    // rows 1 and 3 filled, the count is 2 and the keys end in 0 and 1.
    std::vector<int> rows;
    for (int row = 1; row < grid.rowCount(); ++row)
      if (!grid.cell(0, row).empty()) rows.push_back(row);
    // Written for an empty table too: a stored 0 is what keeps LoadReminders from bringing the
    // defaults back.
    v.push_back({"Quotation", countKey, std::to_string(rows.size())});
    for (std::size_t n = 0; n < rows.size(); ++n) {
      v.push_back({"Quotation", timeKey + std::to_string(n), grid.cell(0, rows[n])});
      v.push_back({"Quotation", remarkKey + std::to_string(n), grid.cell(1, rows[n])});
    }
  };
  times(*advclmngrdKP, "OTCNT", "OT", "OP");
  times(*advclmngrdSP, "CTCNT", "CT", "CP");
}

void TfrmEntrustConfig::SoundListChosen(QComboBox& list, int index) {
  // The last entry is the chooser, index 1 without a file and index 2 with one. Any other entry is
  // a plain choice and is just remembered.
  if (index != list.count() - 1) {
    list.setProperty("lastIndex", index);
    return;
  }
  // Both sound lists use this member, but it is set anew from the list's own property before each
  // use, so they do not disturb each other.
  FOpenSoundIndex = list.property("lastIndex").toInt();
  const std::string file = ChooseFile("选择声音文件");
  if (file.empty()) {
    // Takes the selection off the chooser entry again. Set by code, it does not emit activated, so
    // this handler is not entered a second time.
    list.setCurrentIndex(FOpenSoundIndex);
    return;
  }
  // With two entries this overwrites the chooser, and the next line adds a new one; with three it
  // replaces the earlier file and the chooser stays in place.
  list.setItemText(1, q(file));
  if (list.count() == 2) list.addItem(kChooseFile);
  list.setCurrentIndex(1);
  list.setProperty("lastIndex", 1);
}

// Plays what the box shows at present, saved or not. The speaker sound is left to the main window
// through OnAlarmBeep, if it is set.
void TfrmEntrustConfig::PlayReminderSound(QComboBox& list, int beep) {
  const std::string shown = s(list.currentText());
  if (shown == kSpeaker) {
    if (OnAlarmBeep) OnAlarmBeep(beep);
    return;
  }
  std::error_code ec;
  // The form with an error code does not throw on an unusable path. A text that names no existing
  // file, such as the chooser's caption, simply plays nothing.
  if (std::filesystem::exists(shown, ec)) platform::ui::soundService().playFile(shown);
}

void TfrmEntrustConfig::ReminderAdd(StringGrid& grid) {
  TfrmSetQuotation dialog(this);
  if (platform::ui::showModal(dialog) != mrOk) return;
  // The row is looked for only after OK, so a cancelled dialog leaves no blank row behind.
  const int row = lastFreeRow(grid, 0);
  // The time loses its surrounding blanks because an empty cell in this column marks a free row;
  // the remark is kept as typed.
  grid.setCell(0, row, dialog.edtTime->text().trimmed().toStdString());
  grid.setCell(1, row, dialog.edtPS->text().toStdString());
}

// The row number is taken before the modal dialog opens and used again after it, and the cells
// change only on OK. A changed time stays in its row; the table is not sorted again.
void TfrmEntrustConfig::ReminderModify(StringGrid& grid) {
  const int row = grid.row();
  if (row < 1 || grid.cell(0, row).empty()) return;
  TfrmSetQuotation dialog(this);
  dialog.edtTime->setText(QString::fromStdString(grid.cell(0, row)));
  dialog.edtPS->setText(QString::fromStdString(grid.cell(1, row)));
  if (platform::ui::showModal(dialog) != mrOk) return;
  grid.setCell(0, row, dialog.edtTime->text().trimmed().toStdString());
  grid.setCell(1, row, dialog.edtPS->text().toStdString());
}

// The time in column 0 is the key cell, so a row without a time is not offered for deletion.
void TfrmEntrustConfig::ReminderDelete(StringGrid& grid) { DeleteRowAsked(grid, 0); }

}  // namespace fxdesk
