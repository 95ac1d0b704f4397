/*
 * Edits two tables of default hands, one keyed by contract and one by variety, with the same code
 * working on both. A Side bundles the grid, fields and buttons of one table, so that checking,
 * adding, modifying and deleting are written once. The tables are read from FConfigDir on the
 * first show, edited only in the grids, and written back when OK is pressed. FConfigDir therefore
 * has to be set before the dialog is shown.
 */
#include "dialogs/quickentry/ufrmDefaultAmount.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <filesystem>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uQtText.h"
#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "dialogs/quickentry/uUpDownFocus.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::StringGrid;

namespace {

// Two rows are the heading and one blank data row, the state AppendRow expects of an empty table.
// Clearing the cells first makes a repeated load replace the old content instead of adding to it.
void loadGrid(StringGrid& grid, const std::filesystem::path& file) {
  std::vector<std::pair<std::string, std::string>> rows;
  ReadCodeAmountFile(file, rows);
  grid.setRowCount(2);
  grid.clearCells();
  for (const auto& [code, amount] : rows) TfrmDefaultAmount::AppendRow(grid, code, amount);
}

// Row 0 is the heading. A data row without a code, such as the blank one of an empty table, is not
// handed to the file writer.
std::vector<std::pair<std::string, std::string>> gridRows(const StringGrid& grid) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int row = 1; row < grid.rowCount(); ++row)
    if (!grid.cell(0, row).empty()) rows.emplace_back(grid.cell(0, row), grid.cell(1, row));
  return rows;
}
}  // namespace

TfrmDefaultAmount::TfrmDefaultAmount(QWidget* parent) : QDialog(parent) {
  setWindowTitle("一键下单(模式一)合约默认手数设置");
  auto* layout = new QVBoxLayout(this);
  // The control pointers are passed by reference, so each call fills the members of one table.
  // codeSide and typeSide copy those members and are usable only after both calls have run.
  auto build = [this, layout](const char* title, const char* nameCaption, StringGrid*& grid, QLineEdit*& name,
                              QLineEdit*& amount, QPushButton*& add, QPushButton*& modi, QPushButton*& del) {
    auto* group = new QGroupBox(title, this);
    auto* g = new QGridLayout(group);
    grid = new StringGrid(group);
    grid->setColumns({{"Code", 0, nameCaption, 90}, {"Amount", 0, "默认手数", 90}});
    g->addWidget(grid, 0, 0, 1, 4);
    g->addWidget(new QLabel(nameCaption, group), 1, 0);
    name = new QLineEdit(group);
    name->setMaxLength(8);
    g->addWidget(name, 1, 1);
    g->addWidget(new QLabel("默认手数", group), 1, 2);
    amount = new QLineEdit(group);
    // The validator limits typing to digits but still lets an empty field or a 0 through;
    // CheckEntry refuses those.
    amount->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), amount));
    amount->setContextMenuPolicy(Qt::NoContextMenu);
    g->addWidget(amount, 1, 3);
    add = new QPushButton("增加", group);
    modi = new QPushButton("修改", group);
    del = new QPushButton("删除", group);
    g->addWidget(add, 2, 1);
    g->addWidget(modi, 2, 2);
    g->addWidget(del, 2, 3);
    layout->addWidget(group);
  };
  build("设置合约(请注意区分合约代码大小写)", "合约代码", AdvGrid_DefaultAmount, edtCodeName, edtCodeAmount,
        btnCodeAdd, btnCodeModi, btnCodeDel);
  build("设置品种(请注意区分品种代码大小写)", "品种代码", AdvGrid_TypeDefaultAmount, edtTypeName,
        edtTypeAmount, btnTypeAdd, btnTypeModi, btnTypeDel);
  auto* note = new QLabel("注：如果未针对具体合约或品种设置默认手数, 委托时将以数量     1进行申报。", this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton("确定", this);
  btnCancel = new QPushButton("取消", this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  resize(354, 517);

  // Each lambda keeps its own copy of the Side, which is valid because the controls live as long
  // as the dialog. The delete buttons are not part of Side and are connected separately below.
  for (const Side side : {codeSide(), typeSide()}) {
    connect(side.add, &QPushButton::clicked, this, [this, side] { Add(side); });
    connect(side.modi, &QPushButton::clicked, this, [this, side] { Modify(side); });
    // A click on a data row copies it into the fields and puts the focus on the quantity, ready
    // for a change. The heading row is ignored.
    connect(side.grid, &StringGrid::cellClicked, this, [side](int row, int) {
      if (row < 1) return;
      side.name->setText(QString::fromStdString(side.grid->cell(0, row)));
      side.amount->setText(QString::fromStdString(side.grid->cell(1, row)));
      side.amount->setFocus();
    });
  }
  connect(btnCodeDel, &QPushButton::clicked, this, [this] { Delete(codeSide()); });
  connect(btnTypeDel, &QPushButton::clicked, this, [this] { Delete(typeSide()); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  TUpDownFocus::Install(this, {edtCodeName, edtCodeAmount, btnCodeAdd, btnCodeModi, btnCodeDel, edtTypeName,
                               edtTypeAmount, btnTypeAdd, btnTypeModi, btnTypeDel});
}

TfrmDefaultAmount::Side TfrmDefaultAmount::codeSide() const {
  return {AdvGrid_DefaultAmount, edtCodeName, edtCodeAmount, btnCodeAdd, btnCodeModi, "请输入合约代码"};
}
TfrmDefaultAmount::Side TfrmDefaultAmount::typeSide() const {
  return {AdvGrid_TypeDefaultAmount, edtTypeName, edtTypeAmount, btnTypeAdd, btnTypeModi, "请输入品种名称"};
}

void TfrmDefaultAmount::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // LoadTables sets loaded_, so showing the dialog again does not reload the files over edits made
  // in the grids.
  if (!loaded_) LoadTables();
}

void TfrmDefaultAmount::LoadTables() {
  loaded_ = true;
  loadGrid(*AdvGrid_DefaultAmount, std::filesystem::path(FConfigDir) / kQuickCodeDAmountFile);
  loadGrid(*AdvGrid_TypeDefaultAmount, std::filesystem::path(FConfigDir) / kQuickTypeDAmountFile);
}

std::string TfrmDefaultAmount::SaveTables() {
  // The variety file is written only after the contract file succeeded, so the text returned
  // belongs to the first write that failed.
  std::string error = WriteCodeAmountFile(std::filesystem::path(FConfigDir) / kQuickCodeDAmountFile,
                                          gridRows(*AdvGrid_DefaultAmount));
  if (error.empty())
    error = WriteCodeAmountFile(std::filesystem::path(FConfigDir) / kQuickTypeDAmountFile,
                                gridRows(*AdvGrid_TypeDefaultAmount));
  return error;
}

// The last row is reused while its code is blank; otherwise a row is added below it. In an empty
// table rowCount is 2 and the first code lands in row 1; the second finds row 1 taken, grows the
// grid to 3 rows and lands in row 2.
void TfrmDefaultAmount::AppendRow(StringGrid& grid, const std::string& code, const std::string& amount) {
  int row = grid.rowCount() - 1;
  if (!grid.cell(0, row).empty()) {
    grid.insertRows(grid.rowCount());
    row = grid.rowCount() - 1;
  }
  grid.setCell(0, row, code);
  grid.setCell(1, row, amount);
}

bool TfrmDefaultAmount::CheckCodeEntry(int mode) { return CheckEntry(codeSide(), mode); }
bool TfrmDefaultAmount::CheckVarietyEntry(int mode) { return CheckEntry(typeSide(), mode); }

bool TfrmDefaultAmount::CheckEntry(const Side& side, int mode) {
  auto refuse = [this](const char* text, QWidget* focus) {
    platform::ui::messageBox(this, text, "操作提示", MsgIcon::Warning, MsgButtons::Ok);
    focus->setFocus();
    return false;
  };
  const std::string code = platform::trimBlanks(s(side.name->text()));
  const std::string amount = platform::trimBlanks(s(side.amount->text()));
  if (code.empty()) return refuse(side.emptyName, side.name);
  // A comma would shift the line's fields in the file.
  if (code.find(',') != std::string::npos) return refuse("输入内容不能含有逗号！", side.name);
  if (amount.empty()) return refuse("请输入默认手数", side.amount);
  // Text that does not parse as a 32-bit integer counts as 0 here and is refused with the same
  // message as a real 0.
  if (platform::parseInt32(amount).value_or(0) <= 0) return refuse("默认手数必须大于0", side.amount);
  // Codes match without regard to case, as in the lookup of the default hands, and the first
  // matching row is used. Since row 0 is the heading, a real match is 1 or more and -1 means none.
  int match = -1;
  for (int row = 1; row < side.grid->rowCount() && match < 0; ++row)
    if (platform::equalsNoCase(platform::trimView(side.grid->cell(0, row)), code)) match = row;
  // Modify writes the quantity inside the check itself. The row keeps the spelling of its code;
  // only the hands change.
  if (mode == 1 && match > 0) side.grid->setCell(1, match, amount);
  if (mode == 0 && match > 0) return refuse("该合约默认手数已经设置,请使用修改！", side.modi);
  if (mode == 1 && match < 0) return refuse("该合约默认手数尚未设置,请先使用增加！", side.add);
  return true;
}

void TfrmDefaultAmount::Add(const Side& side) {
  if (!CheckEntry(side, 0)) return;
  // Codes are stored trimmed: a trailing blank would make a key that never
  // matches a contract.
  AppendRow(*side.grid, platform::trimBlanks(s(side.name->text())),
            platform::trimBlanks(s(side.amount->text())));
  side.name->clear();
  side.amount->clear();
  side.name->setFocus();
}

void TfrmDefaultAmount::Modify(const Side& side) {
  // The new quantity is already in the grid when the check succeeds, so only the fields remain to
  // be cleared.
  if (!CheckEntry(side, 1)) return;
  side.name->clear();
  side.amount->clear();
  side.name->setFocus();
}

void TfrmDefaultAmount::Delete(const Side& side) {
  const int row = side.grid->row();
  if (row < 1 || side.grid->cell(0, row).empty()) return;
  if (platform::ui::messageBox(this, "确实要删除本条记录吗？", "操作提示", MsgIcon::Question,
                               MsgButtons::YesNo) != platform::ui::MsgResult::Yes)
    return;
  // The last remaining data row is blanked instead of removed, so the grid keeps its heading and
  // one row for AppendRow to fill.
  if (side.grid->rowCount() == 2) {
    side.grid->setCell(0, 1, "");
    side.grid->setCell(1, 1, "");
  } else {
    side.grid->removeRows(row);
  }
}

void TfrmDefaultAmount::btnOKClick() {
  const std::string error = SaveTables();
  if (!error.empty()) {
    platform::ui::messageBox(this, "默认手数保存失败：" + error, "错误提示", MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  accept();
}

}  // namespace fxdesk
