/*
 * Moves contract or combination lines between a list of what one exchange offers and a list of
 * what is chosen. FSelectedLines holds the choice in order, and ShowSelected redraws lstSelect
 * from it after each change, so a row number there is also an index into the vector. FillAvailable
 * looks at lstSelect to leave out what is already chosen, so it has to run after ShowSelected. The
 * mode, folder and contract list must be set before the first show, which loads the saved choice;
 * the selection file is written back on OK alone.
 */
#include "dialogs/views/ufrmSelfPriceSelect.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/ModalResults.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {
constexpr char kCaption[] = "操作提示";

void Warn(QWidget* parent, const char* text) {
  platform::ui::messageBox(parent, text, kCaption, platform::ui::MsgIcon::Warning);
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w = 75) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, w, 25);
  return b;
}
}  // namespace

TfrmSelfPriceSelect::TfrmSelfPriceSelect(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelfPriceSelect"));
  setWindowTitle(QStringLiteral("自选行情设置"));
  setFixedSize(564, 342);

  auto* grpAll = new QGroupBox(QStringLiteral("可选行情合约代码"), this);
  grpAll->setGeometry(8, 8, 220, 326);
  auto* lblExch = new QLabel(QStringLiteral("交易所："), grpAll);
  lblExch->setGeometry(8, 24, 60, 22);
  cbbExch = new QComboBox(grpAll);
  cbbExch->setObjectName(QStringLiteral("cbbExch"));
  cbbExch->setGeometry(68, 22, 144, 24);
  cbbExch->addItems({QStringLiteral("郑州交易所"), QStringLiteral("大连交易所"), QStringLiteral("上海交易所"),
                     QStringLiteral("中金交易所")});
  lstAll = new QListWidget(grpAll);
  lstAll->setObjectName(QStringLiteral("lstAll"));
  lstAll->setGeometry(8, 54, 204, 262);

  auto* grpSel = new QGroupBox(QStringLiteral("已选行情合约代码"), this);
  grpSel->setGeometry(336, 8, 220, 326);
  lstSelect = new QListWidget(grpSel);
  lstSelect->setObjectName(QStringLiteral("lstSelect"));
  lstSelect->setGeometry(8, 24, 204, 292);

  btnToRight = Button(this, "btnToRight", "右移->", 240, 40, 84);
  btnAllToRight = Button(this, "btnAllToRight", "全部右移->", 240, 74, 84);
  btnToLeft = Button(this, "btnToLeft", "<-左移", 240, 108, 84);
  btnAllToLeft = Button(this, "btnAllToLeft", "<-全部左移", 240, 142, 84);
  btnUPMove = Button(this, "btnUPMove", "上移", 240, 186, 84);
  btnDownMove = Button(this, "btnDownMove", "下移", 240, 220, 84);
  btnOK = Button(this, "btnOK", "确定", 240, 268, 84);
  btnCancel = Button(this, "btnCancel", "取消", 240, 302, 84);

  connect(btnToRight, &QPushButton::clicked, this, [this] { btnToRightClick(); });
  connect(btnAllToRight, &QPushButton::clicked, this, [this] { btnAllToRightClick(); });
  connect(btnToLeft, &QPushButton::clicked, this, [this] { btnToLeftClick(); });
  connect(btnAllToLeft, &QPushButton::clicked, this, [this] { btnAllToLeftClick(); });
  connect(btnUPMove, &QPushButton::clicked, this, [this] { btnUPMoveClick(); });
  connect(btnDownMove, &QPushButton::clicked, this, [this] { btnDownMoveClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { btnToRightClick(); });
  connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { btnToLeftClick(); });
  // Until the first show the mode and folder may not be set yet, so an earlier index change fills
  // nothing.
  connect(cbbExch, &QComboBox::currentIndexChanged, this, [this] {
    if (shown_) FillAvailable(Exchange());
  });
}

std::filesystem::path TfrmSelfPriceSelect::SelectFile() const {
  return FConfigDir / (FMode == 0 ? "SelectPriceCode.ini" : "SelectArbiPriceCode.ini");
}

// Turns the box's zero-based index into the exchange number: the first entry gives 1, used as "F1"
// in file names and saved lines.
int TfrmSelfPriceSelect::Exchange() const { return cbbExch->currentIndex() + 1; }

void TfrmSelfPriceSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt can send a show event again, for example after a hide. Loading a second time would throw
  // away changes not yet saved.
  if (shown_) return;
  shown_ = true;
  if (FMode == 1) setWindowTitle(QStringLiteral("自选组合行情设置"));
  // Lines put here before the first show are dropped in favour of the file's.
  FSelectedLines.clear();
  platform::readGbkLines(SelectFile(), FSelectedLines);
  ShowSelected();
  cbbExch->setCurrentIndex(0);
  // Called directly because setCurrentIndex sends no signal when the index is already 0.
  FillAvailable(1);
}

// A mode 0 line such as "m2405|name|F2" shows as "m2405|name"; otherwise the first field alone is
// shown. The text must equal what FillAvailable builds, or chosen entries would be offered again.
// Clearing the list also loses the current row, which the move handlers set again.
void TfrmSelfPriceSelect::ShowSelected() {
  lstSelect->clear();
  for (const std::string& line : FSelectedLines) {
    const std::string text = FMode == 0
                                 ? TToolKit::GetField(line, 0, '|') + "|" + TToolKit::GetField(line, 1, '|')
                                 : TToolKit::GetField(line, 0, '|');
    lstSelect->addItem(QString::fromStdString(text));
  }
}

void TfrmSelfPriceSelect::FillAvailable(int n) {
  lstAll->clear();
  const std::string exch = "F" + std::to_string(n);
  // Compares the whole text, so in mode 0 a contract whose name differs from the saved one counts
  // as not chosen.
  const auto selected = [this](const QString& text) {
    return !lstSelect->findItems(text, Qt::MatchExactly).isEmpty();
  };
  if (FMode == 0) {
    for (const TContractInfo& c : FContracts) {
      if (platform::trimBlanks(platform::readFixed(c.futu_exch_type, sizeof c.futu_exch_type)) != exch)
        continue;
      const QString text =
          QString::fromStdString(platform::readFixed(c.contract_code, sizeof c.contract_code) + "|" +
                                 platform::readFixed(c.contract_name, sizeof c.contract_name));
      if (!selected(text)) lstAll->addItem(text);
    }
    return;
  }
  const std::filesystem::path file = FConfigDir / (exch + "AC.dat");
  std::vector<std::string> lines;
  if (platform::readGbkLines(file, lines) == platform::FileReadStatus::Missing) {
    // The empty file is created before the request, so a later fill for this exchange finds it and
    // does not ask again. The list stays empty until RefreshCodeList or another fill reads the
    // file's new content.
    platform::writeGbkLines(file, {});
    if (QueryArbitCodes) QueryArbitCodes(n);
    return;
  }
  for (const std::string& line : lines) {
    const QString text = QString::fromStdString(TToolKit::GetField(line, 0, '|'));
    if (!text.isEmpty() && !selected(text)) lstAll->addItem(text);
  }
}

void TfrmSelfPriceSelect::RefreshCodeList() { FillAvailable(Exchange()); }

void TfrmSelfPriceSelect::btnToRightClick() {
  QListWidgetItem* item = lstAll->currentItem();
  // A list widget can have a current item that is not selected, so both are checked.
  if (!item || !item->isSelected()) return Warn(this, "请选择合约！");
  // The exchange comes from the box, which works because lstAll holds entries of that exchange
  // only. With F2 chosen, "m2405|name" is stored as "m2405|name|F2".
  FSelectedLines.push_back(item->text().toStdString() + "|F" + std::to_string(Exchange()));
  ShowSelected();
  // takeItem hands ownership to the caller, hence the delete. The item's text has to be read
  // before this.
  delete lstAll->takeItem(lstAll->row(item));
  lstAll->setFocus();
}

void TfrmSelfPriceSelect::btnAllToRightClick() {
  for (int i = 0; i < lstAll->count(); ++i)
    FSelectedLines.push_back(lstAll->item(i)->text().toStdString() + "|F" + std::to_string(Exchange()));
  ShowSelected();
  lstAll->clear();
}

void TfrmSelfPriceSelect::btnToLeftClick() {
  const int row = lstSelect->currentRow();
  if (row < 0 || !lstSelect->item(row)->isSelected()) return Warn(this, "请选择合约！");
  FSelectedLines.erase(FSelectedLines.begin() + row);
  ShowSelected();
  lstSelect->setFocus();
  // Refilling brings the removed entry back only if it belongs to the exchange now shown in the
  // box.
  FillAvailable(Exchange());
}

void TfrmSelfPriceSelect::btnAllToLeftClick() {
  FSelectedLines.clear();
  ShowSelected();
  // Sorting stays on afterwards, so later fills of lstAll are ordered by text and no longer by
  // source order.
  lstAll->setSortingEnabled(true);
  FillAvailable(Exchange());
}

void TfrmSelfPriceSelect::btnUPMoveClick() {
  const int row = lstSelect->currentRow();
  // Covers both no current row (-1) and the first row (0), neither of which has a line above to
  // swap with.
  if (row <= 0) {
    if (FWarnAtEdges) Warn(this, row < 0 ? "请先选择一条合约记录！" : "该条记录已经是第一条记录！");
    return;
  }
  std::swap(FSelectedLines[static_cast<std::size_t>(row)], FSelectedLines[static_cast<std::size_t>(row - 1)]);
  ShowSelected();
  // Selects the moved line again, so repeated clicks carry the same line further: from row 2 it
  // goes to 1, then to 0.
  lstSelect->setCurrentRow(row - 1);
}

void TfrmSelfPriceSelect::btnDownMoveClick() {
  const int row = lstSelect->currentRow();
  // With three lines, row 2 is the last, since 2 + 1 reaches the size; swapping there would index
  // past the end.
  if (row < 0 || row + 1 >= static_cast<int>(FSelectedLines.size())) {
    if (FWarnAtEdges) Warn(this, row < 0 ? "请先选择一条合约记录！" : "该条记录已经是最后一条记录！");
    return;
  }
  std::swap(FSelectedLines[static_cast<std::size_t>(row)], FSelectedLines[static_cast<std::size_t>(row + 1)]);
  ShowSelected();
  lstSelect->setCurrentRow(row + 1);
}

void TfrmSelfPriceSelect::btnOKClick() {
  // When writing fails the dialog stays open with the choice intact, so mrOk is returned only
  // after a successful write.
  if (!platform::writeGbkLines(SelectFile(), FSelectedLines)) {
    platform::ui::messageBox(this, "无法写入文件：" + SelectFile().string(), kCaption,
                             platform::ui::MsgIcon::Error);
    return;
  }
  done(mrOk);
}

}  // namespace fxdesk
