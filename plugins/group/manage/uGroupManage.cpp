/*
 * Runs the group-settings page: it lists groups and their clients, edits them through modal
 * dialogs and saves the clients' order. Each edit is queued under its function code with its row
 * text before it is sent; the handler of the answer takes the oldest entry and updates grid and
 * records from it. Order numbers are saved one request at a time, and each answer is posted as a
 * window message that starts the next. The grids, the records and shownGroup_ must agree, so the
 * client handlers touch the member grid only while it shows their group.
 */
#include "plugins/group/manage/uGroupManage.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <memory>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/manage/ufrmCombineClientEdit.h"
#include "plugins/group/manage/ufrmCombineGroupEdit.h"
#include "plugins/group/uProcessRecvData.h"
#include "plugins/group/uRCAdvGrid.h"

namespace basketplug {

using platform::ui::Align;
using platform::ui::AlignLayout;
using platform::ui::MsgIcon;
using platform::ui::StringGrid;
using namespace manage;

namespace {

constexpr const char* kTitle = "操作提示";
constexpr const char* kNotes =
    "1、小组下单方式分为两种：\n"
    "    按基数下单：每个客户的下单手数为其倍数乘以下单手数；\n"
    "    按总数下单：每个客户的下单手数为下单总数乘以其倍数占小组倍数总和的比例。\n"
    "2、小组中密码验证未通过的客户（红色显示）请及时处理。\n"
    "3、每个小组的客户建议不超过50个。";

void warn(QWidget* parent, const std::string& text) {
  platform::ui::messageBox(parent, text, kTitle, MsgIcon::Warning);
}
bool ask(QWidget* parent, const std::string& text) {
  return platform::ui::messageBox(parent, text, kTitle, MsgIcon::Question, platform::ui::MsgButtons::YesNo) ==
         platform::ui::MsgResult::Yes;
}

QPushButton* button(QWidget* parent, const char* name, const char* text, int left, int top, int width) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setGeometry(left, top, width, 24);
  return b;
}

std::string modeTextOfItem(const QString& item) {
  // "1 按基数下单" -> "按基数下单"
  const int space = static_cast<int>(item.indexOf(' '));
  // Text without a space is returned whole, so a bare mode text passes through unchanged.
  return (space < 0 ? item : item.mid(space + 1)).toStdString();
}

// What the group dialog holds once confirmed: number, name, mode code and
// the row text shown until the group list is read again.
struct TGroupInput {
  std::string number, name, mode, shown;
};

// The mode code is the combo index plus one, so index 0 gives "1" and index 1 gives "2". The shown
// text holds the fields in the order of the group grid's columns, for example "3;A组;按基数下单".
// GroupAdded and GroupModified later cut it apart again by position.
TGroupInput ReadGroupInput(const TfrmCombineGroupEdit& dialog) {
  TGroupInput in;
  in.number = dialog.edtGroupId->text().toStdString();
  in.name = CleanGroupName(dialog.edtGroupName->text().trimmed().toStdString());
  in.mode = std::to_string(dialog.cbbType->currentIndex() + 1);
  in.shown = in.number + ";" + in.name + ";" + modeTextOfItem(dialog.cbbType->currentText());
  return in;
}

// Each group change has its own counter slot because its answer is queued and handled later. Other
// codes give -1, which tells SendChange to judge by the pending queue and makes NoteAnswerQueued
// do nothing.
int queuedIndex(std::int32_t code) {
  switch (code) {
    case FN_ADD_AGENCY_GROUP:
      return 0;
    case FN_MODIFY_AGENCY_GROUP:
      return 1;
    case FN_DELETE_AGENCY_GROUP:
      return 2;
    default:
      return -1;
  }
}

// Arrow and page keys that move a grid's selection.
bool movesRow(const QEvent* event) {
  // The release is used, not the press: an event filter runs before the grid sees the event, so at
  // the press row() would still give the old row.
  if (event->type() != QEvent::KeyRelease) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// Reports a possible selection move made with the keyboard and passes the event on, so the grid
// still handles it. The callbacks hold a pointer to the TGroupManage that is also this object's
// parent, so the filter does not outlive its target.
class RowKeys : public QObject {
 public:
  RowKeys(QObject* parent, std::function<void()> moved) : QObject(parent), moved_(std::move(moved)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (movesRow(event)) moved_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> moved_;
};

}  // namespace

TGroupManage::TGroupManage(TManageParts parts, TManageHooks hooks, QObject* parent)
    : QObject(parent), parts_(parts), hooks_(std::move(hooks)) {
  // The handle is what PostClientOrderNext posts to; its messages come back through handleMessage.
  // The destructor gives it up so that it does not go on naming a dead object.
  handle_ = platform::registerWindow(this);
  BuildPage();
}

TGroupManage::~TGroupManage() { platform::unregisterWindow(handle_); }

void TGroupManage::BuildPage() {
  QWidget* page = parts_.page;
  // A layout already on the page must be an AlignLayout, as this cast is not checked at run time.
  auto* layout = static_cast<AlignLayout*>(page->layout());
  if (!layout) layout = new AlignLayout(page);

  // A group box docked left on the page: a grid above a row of buttons (the
  // row's widget is returned for the buttons).
  auto gridBox = [&](const char* caption, const char* name, int width, QWidget* grid, int buttonsHeight) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), page);
    box->setObjectName(name);
    layout->addWidget(box, Align::Left, width);
    auto* boxLayout = new AlignLayout(box);
    auto* buttons = new QWidget(box);
    boxLayout->addWidget(buttons, Align::Bottom, buttonsHeight);
    grid->setParent(box);
    boxLayout->addWidget(grid, Align::Client);
    // Qt hides a widget when it is given a new parent, so it has to be shown again.
    grid->show();
    return buttons;
  };
  auto* groupButtons = gridBox("代理小组设置", "grpGroupSet", 224, parts_.groupGrid, 32);
  btnAddGroup = button(groupButtons, "btnAddGroup", "增加", 6, 4, 60);
  btnModiGroup = button(groupButtons, "btnModiGroup", "修改", 74, 4, 60);
  btnDeleteGroup = button(groupButtons, "btnDeleteGroup", "删除", 142, 4, 60);

  auto* clientButtons = gridBox("小组客户", "grpGroupClient", 238, parts_.memberGrid, 60);
  btnAddClient = button(clientButtons, "btnAddClient", "增加", 4, 4, 48);
  btnAddClient->setStyleSheet("color: green;");
  btnModiClient = button(clientButtons, "btnModiClient", "修改", 56, 4, 48);
  btnDeleteClient = button(clientButtons, "btnDeleteClient", "删除", 108, 4, 48);
  btnUPOrder = button(clientButtons, "btnUPOrder", "▲", 164, 4, 32);
  btnDownOrder = button(clientButtons, "btnDownOrder", "▼", 198, 4, 32);
  auto* lblTotal = new QLabel(QString::fromUtf8("共计："), clientButtons);
  lblTotal->setGeometry(6, 34, 40, 20);
  lblClientCount = new QLabel("0", clientButtons);
  lblClientCount->setObjectName("lblClientCount");
  lblClientCount->setGeometry(46, 34, 40, 20);
  btnSaveClientOrder = button(clientButtons, "btnSaveClientOrder", "保存顺序", 150, 32, 80);
  // There is no unsaved order yet; MoveMember enables the button after a move.
  btnSaveClientOrder->setEnabled(false);

  grpCheckList = new QGroupBox(QString::fromUtf8("代理客户列表"), page);
  grpCheckList->setObjectName("grpCheckList");
  layout->addWidget(grpCheckList, Align::Left, 240);
  // The box starts empty; PageChanged puts the client grid into it and takes it out again.
  new AlignLayout(grpCheckList);

  auto* grpNotes = new QGroupBox(QString::fromUtf8("注意事项"), page);
  grpNotes->setObjectName("grpNotes");
  layout->addWidget(grpNotes, Align::Client);
  auto* notesLayout = new AlignLayout(grpNotes);
  auto* notes = new QLabel(QString::fromUtf8(kNotes), grpNotes);
  notes->setObjectName("lblNotes");
  notes->setWordWrap(true);
  notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  notes->setMargin(6);
  notesLayout->addWidget(notes, Align::Client);

  parts_.groupGrid->setColumns(
      {{"GroupNo", 0, "小组编号", 55}, {"GroupName", 1, "小组名称", 70}, {"GroupType", 2, "下单方式", 80}});
  // Columns 2 and 3 have no caption and zero width. They carry a client's order number and check
  // result along with its row, for saving the order and for the colour set below.
  parts_.memberGrid->setColumns({{"FundAccount", 0, "客户帐号", 70},
                                 {"BaseRatio", 1, "倍数", 70},
                                 {"OrderNo", 2, "", 0},
                                 {"Status", 3, "", 0}});
  // Row 0 is the header and keeps its colour. A client whose check result is "No" is painted red,
  // one with another value black.
  parts_.memberGrid->setCellColorHook([this](int row, int, QColor& color) {
    if (row >= 1) color = parts_.memberGrid->cell(3, row) == "No" ? QColor(Qt::red) : QColor(Qt::black);
  });

  connect(btnAddGroup, &QPushButton::clicked, this, [this] { btnAddGroupClick(); });
  connect(btnModiGroup, &QPushButton::clicked, this, [this] { btnModiGroupClick(); });
  connect(btnDeleteGroup, &QPushButton::clicked, this, [this] { btnDeleteGroupClick(); });
  connect(btnAddClient, &QPushButton::clicked, this, [this] { btnAddClientClick(); });
  connect(btnModiClient, &QPushButton::clicked, this, [this] { btnModiClientClick(); });
  connect(btnDeleteClient, &QPushButton::clicked, this, [this] { btnDeleteClientClick(); });
  connect(btnUPOrder, &QPushButton::clicked, this, [this] { btnUPOrderClick(); });
  connect(btnDownOrder, &QPushButton::clicked, this, [this] { btnDownOrderClick(); });
  connect(btnSaveClientOrder, &QPushButton::clicked, this, [this] { btnSaveClientOrderClick(); });
  connect(parts_.groupGrid, &StringGrid::cellClicked, this,
          [this](int row, int) { AdvGridGroupClickCell(row); });
  connect(parts_.memberGrid, &StringGrid::cellClicked, this,
          [this](int row, int) { AdvGridGroupClientClickCell(row); });
  connect(parts_.groupGrid, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) btnModiGroupClick();
  });
  connect(parts_.memberGrid, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) btnModiClientClick();
  });
  // Keyboard moves take the same path as a click, so the member list follows the selected group.
  parts_.groupGrid->view()->installEventFilter(
      new RowKeys(this, [this] { AdvGridGroupClickCell(parts_.groupGrid->row()); }));
  parts_.memberGrid->view()->installEventFilter(
      new RowKeys(this, [this] { AdvGridGroupClientClickCell(parts_.memberGrid->row()); }));
  if (parts_.pages) connect(parts_.pages, &QTabWidget::currentChanged, this, [this](int) { PageChanged(); });
}

// One client grid serves two places. It moves into this page's box while the page is in front, and
// its former parent is kept in checkHome_ so that it can go back when the user leaves. Comparing
// with shownGroup_ leaves the member rows as they are when the same group is still selected, so
// moves not yet saved survive a change of tab.
void TGroupManage::PageChanged() {
  StringGrid* check = parts_.checkGrid;
  if (!check) return;
  const bool here = parts_.pages->currentWidget() == parts_.page;
  if (here) {
    FillGroupGrid();
    // The group the grid shows selected lists its members, as a click on it
    // would (a grid that selects a group and lists nothing reads as a group
    // without members).
    if (const auto selected = SelectedGroupNo(); selected && *selected != shownGroup_)
      AdvGridGroupClickCell(parts_.groupGrid->row());
    if (check->parentWidget() != grpCheckList) {
      checkHome_ = check->parentWidget();
      check->setParent(grpCheckList);
      static_cast<AlignLayout*>(grpCheckList->layout())->addWidget(check, Align::Client);
      check->show();
    }
  } else if (checkHome_ && check->parentWidget() == grpCheckList) {
    check->setParent(checkHome_);
    // A home with another kind of layout, or with none, still gets the grid back as a child, but
    // it is not added to a layout there.
    if (auto* home = dynamic_cast<AlignLayout*>(checkHome_->layout())) home->addWidget(check, Align::Client);
    check->show();
  }
}

// ------------------------------------------------------------------ grids

void TGroupManage::FillGroupGrid() {
  StringGrid& grid = *parts_.groupGrid;
  // Text in the last row means the list was loaded before, so nothing is added twice. An empty
  // grid has a blank row below the header, which lets the fill go ahead; RemoveGridRow leaves such
  // a row when the last group is deleted.
  if (!grid.cell(0, grid.rowCount() - 1).empty()) return;
  std::vector<const TAgencyClientRecord*> groups;
  for (const auto& r : Records()) {
    if (r.Kind == kCreditedGroup) groups.push_back(&r);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto* a, const auto* b) { return a->GroupNo < b->GroupNo; });
  for (const auto* g : groups) {
    TRCCommnGrid::AppendRowText(grid, std::to_string(g->GroupNo) + ";" + platform::readFixed(g->GroupName) +
                                          ";" + ModeText(g->OrderMode) + ";");
  }
}

// Empty for the header, for a row outside the grid and for a blank row. Text that is not a number
// gives -1 rather than nothing, so a caller that tests only for a value still goes on.
std::optional<std::int32_t> TGroupManage::SelectedGroupNo() const {
  const StringGrid& grid = *parts_.groupGrid;
  if (grid.row() < 1 || grid.row() >= grid.rowCount()) return std::nullopt;
  const std::string text = platform::trimBlanks(grid.cell(0, grid.row()));
  if (text.empty()) return std::nullopt;
  return NumberOr(text, -1);
}

void TGroupManage::UpdateMultipleHeader(std::string_view modeText) {
  // The same column holds a multiple or a smallest quantity, depending on the group's mode. Text
  // other than kModeByBase gets the second caption.
  parts_.memberGrid->setColumnCaption(1, platform::trimView(modeText) == kModeByBase ? "倍数" : "最小手数");
}

// Clicks and key moves in the group grid end here, and PageChanged and GroupDeleted call it as
// well. A blank row lists group -1, which stands for no group and empties the member grid. A row
// whose number cannot be read leaves the listed members as they are.
void TGroupManage::AdvGridGroupClickCell(int row) {
  StringGrid& grid = *parts_.groupGrid;
  if (row < 1 || row >= grid.rowCount()) return;
  if (platform::trimView(grid.cell(0, row)).empty()) {
    ShowGroupClients(-1);
    return;
  }
  UpdateMultipleHeader(grid.cell(2, row));
  const std::int32_t number = NumberOr(grid.cell(0, row), -1);
  if (number != -1) ShowGroupClients(number);
}

// Rebuilds the member grid from the records. The grid first shrinks to its header and one row, and
// that row is cleared so that nothing of the previous group stays. Moves not yet saved are lost,
// because the rows are sorted by the order numbers in the records.
void TGroupManage::ShowGroupClients(std::int32_t groupNo) {
  StringGrid& grid = *parts_.memberGrid;
  {
    StringGrid::UpdateBatch batch(grid);
    grid.setRowCount(2);
    for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, 1, "");
    shownGroup_ = groupNo;
    std::vector<const TAgencyClientRecord*> members;
    for (const auto& r : Records()) {
      if (r.Kind == kCreditedMember && r.GroupNo == groupNo) members.push_back(&r);
    }
    // Shown by order number; members of equal number keep their list order.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto* a, const auto* b) { return a->OrderNo < b->OrderNo; });
    for (const auto* m : members) {
      const std::string account = platform::trimBlanks(platform::readFixed(m->FundAccount));
      // The fields follow the grid's columns: client 80001 with multiple 2, order number 3 and a
      // failed check becomes "80001;2;3;No;".
      TRCCommnGrid::AppendRowText(grid, account + ";" + std::to_string(m->BaseRatio) + ";" +
                                            std::to_string(m->OrderNo) + ";" +
                                            Item(ClientNameAndCheck(Records(), account), 1) + ";");
    }
    lblClientCount->setText(QString::number(static_cast<int>(members.size())));
  }
  grid.setRow(1);
}

void TGroupManage::AdvGridGroupClientClickCell(int row) {
  StringGrid& grid = *parts_.memberGrid;
  if (row < 1 || row >= grid.rowCount()) return;
  SelectCheckRow(platform::trimBlanks(grid.cell(0, row)));
}

// Accounts are compared exactly, so the caller passes trimmed text. An account that is not found
// leaves the selection where it was.
void TGroupManage::SelectCheckRow(std::string_view account) {
  StringGrid* check = parts_.checkGrid;
  if (!check || account.empty()) return;
  for (int row = 1; row < check->rowCount(); ++row) {
    if (check->cell(0, row) == account) {
      check->setRow(row);
      return;
    }
  }
}

// Reads the clients in the order the user sees them, so entry i belongs to grid row i + 1. Reading
// stops at the first blank account, so a grid with just its one blank row gives an empty list.
std::vector<TMemberRow> TGroupManage::MemberRows() const {
  std::vector<TMemberRow> rows;
  const StringGrid& grid = *parts_.memberGrid;
  for (int row = 1; row < grid.rowCount(); ++row) {
    if (platform::trimView(grid.cell(0, row)).empty()) break;
    rows.push_back({grid.cell(0, row), grid.cell(1, row), grid.cell(2, row)});
  }
  return rows;
}

int TGroupManage::GroupRowOf(std::int32_t groupNo) const {
  const StringGrid& grid = *parts_.groupGrid;
  for (int row = 1; row < grid.rowCount(); ++row) {
    // The blank test comes first because a blank cell would read as -1 and match a search for
    // group -1.
    if (!platform::trimView(grid.cell(0, row)).empty() && NumberOr(grid.cell(0, row), -1) == groupNo)
      return row;
  }
  return -1;
}

int TGroupManage::MemberRowOf(std::string_view account) const {
  const StringGrid& grid = *parts_.memberGrid;
  for (int row = 1; row < grid.rowCount(); ++row) {
    if (platform::trimView(grid.cell(0, row)) == platform::trimView(account)) return row;
  }
  return -1;
}

// Row -1, the result of a failed search, is ignored. The last data row is blanked and not removed,
// so the grid keeps its header and one row, the state ShowGroupClients also starts from. If the
// selection would lie past the end it moves to the new last row: when row 3 of rows 0 to 3 goes,
// row 2 is selected.
void TGroupManage::RemoveGridRow(StringGrid& grid, int row) {
  if (row < 1 || row >= grid.rowCount()) return;
  if (grid.rowCount() <= 2) {
    for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, 1, "");
    return;
  }
  grid.removeRows(row);
  if (grid.row() >= grid.rowCount()) grid.setRow(grid.rowCount() - 1);
}

// --------------------------------------------------------------- sending

void TGroupManage::SendChange(std::int32_t fn, Pending pending, const TManageHooks::Build& build) {
  // The entry goes into the queue before the send, because the answer to a client change is
  // handled while the send is still running and looks for its entry there. Afterwards the entry is
  // taken back if no successful answer can follow.
  auto& queue = pending_[fn];
  queue.push_back(std::move(pending));
  const int index = queuedIndex(fn);
  // For a group change the counters are compared across the send: the queued count must have
  // changed and the failed count must not.
  const int before = index >= 0 ? queued_[index].load() : 0;
  const int failedBefore = index >= 0 ? failed_[index].load() : 0;
  // This count includes the new entry. For a client change on an idle code it is 1, and a handler
  // that took the entry during the send leaves 0, which counts as kept below.
  const std::size_t waiting = queue.size();
  const bool sent = hooks_.send(fn, build);
  // A synchronous answer has run (1022-1024) or gone into the answer queue
  // (1018-1020) by now. Without one, or with a failure, the change is
  // forgotten: no follow-up will come for it.
  const bool kept = index >= 0 ? queued_[index].load() != before && failed_[index].load() == failedBefore
                               : pending_[fn].size() < waiting;
  // The size test makes sure that the last entry is still the one added above. If a handler has
  // already taken an entry, popping here would drop another change that is still waiting.
  if ((!sent || !kept) && !pending_[fn].empty() && pending_[fn].size() == waiting) pending_[fn].pop_back();
}

// Answers are matched to changes of the same code by order: first sent, first taken. With nothing
// waiting the result is empty and the handlers return without touching grid or records.
std::optional<TGroupManage::Pending> TGroupManage::TakePending(std::int32_t fn) {
  auto it = pending_.find(fn);
  if (it == pending_.end() || it->second.empty()) return std::nullopt;
  Pending p = std::move(it->second.front());
  it->second.pop_front();
  return p;
}

void TGroupManage::NoteAnswerQueued(std::int32_t code, std::int32_t errorNo) {
  const int index = queuedIndex(code);
  if (index < 0) return;
  // The failure is counted before the answer. SendChange reads the two counters the other way
  // round, so once it sees the answer it also sees that it failed. Swapping these lines could
  // leave a failed change in the queue.
  if (errorNo != 0) failed_[index].fetch_add(1);
  queued_[index].fetch_add(1);
}

// ---------------------------------------------------------------- groups

void TGroupManage::btnAddGroupClick() {
  TfrmCombineGroupEdit dialog(parts_.page->window());
  // This points at a dialog on the stack, so it is cleared as soon as showModal returns, before
  // either way out of the method. The other dialog pointers follow the same rule.
  groupDialog_ = &dialog;
  dialog.setWindowTitle(QString::fromUtf8("增加代理小组"));
  // Offers the next number after the highest one found: with a highest number of 5 the field shows
  // 6.
  dialog.edtGroupId->setText(QString::number(MaxGroupNo(Records()) + 1));
  dialog.cbbType->setCurrentIndex(0);
  const int result = platform::ui::showModal(dialog);
  groupDialog_ = nullptr;
  if (result != QDialog::Accepted) return;
  const TGroupInput in = ReadGroupInput(dialog);
  // The packing function refers to local values by reference, so it must run during the send and
  // must not be kept for later. This holds for the other calls of SendChange as well.
  SendChange(FN_ADD_AGENCY_GROUP, {in.shown, NumberOr(in.number, -1)},
             [&](TBizPacker& p, const TPackSource& s) {
               TPreParePack::PackAddAgencyGroup(p, s, in.number, in.name, in.mode);
             });
}

void TGroupManage::btnModiGroupClick() {
  const auto selected = SelectedGroupNo();
  if (!selected) return;
  StringGrid& grid = *parts_.groupGrid;
  const int row = grid.row();
  TfrmCombineGroupEdit dialog(parts_.page->window());
  groupDialog_ = &dialog;
  dialog.setWindowTitle(QString::fromUtf8("修改代理小组"));
  dialog.edtGroupId->setText(QString::fromStdString(grid.cell(0, row)));
  dialog.edtGroupName->setText(QString::fromStdString(grid.cell(1, row)));
  // Index 0 is ordering by base, matching the code "1" that ReadGroupInput makes of it; other text
  // in the cell selects the second mode.
  dialog.cbbType->setCurrentIndex(platform::trimView(grid.cell(2, row)) == kModeByBase ? 0 : 1);
  const int result = platform::ui::showModal(dialog);
  groupDialog_ = nullptr;
  if (result != QDialog::Accepted) return;
  const TGroupInput in = ReadGroupInput(dialog);
  SendChange(FN_MODIFY_AGENCY_GROUP, {in.shown, *selected}, [&](TBizPacker& p, const TPackSource& s) {
    TPreParePack::PackModifyAgencyGroup(p, s, in.number, in.name, in.mode);
  });
}

void TGroupManage::btnDeleteGroupClick() {
  const auto selected = SelectedGroupNo();
  if (!selected) return;
  if (!ask(parts_.page->window(), "确实要删除该代理小组吗？")) return;
  const std::string number = platform::trimBlanks(parts_.groupGrid->cell(0, parts_.groupGrid->row()));
  SendChange(FN_DELETE_AGENCY_GROUP, {number + ";;;", *selected},
             [&](TBizPacker& p, const TPackSource& s) { TPreParePack::PackDeleteAgencyGroup(p, s, number); });
}

// The row and the record are both built from the text kept when the change was sent, so the list
// need not be read again. ModeOfText turns the shown mode text back into the code stored in the
// record.
void TGroupManage::GroupAdded() {
  auto pending = TakePending(FN_ADD_AGENCY_GROUP);
  if (!pending) return;
  TRCCommnGrid::AppendRowText(*parts_.groupGrid, pending->text);
  TAgencyClientRecord rec{};
  rec.Kind = kCreditedGroup;
  rec.GroupNo = NumberOr(Item(pending->text, 0), -1);
  platform::writeFixed(rec.GroupName, CleanGroupName(platform::trimBlanks(Item(pending->text, 1))));
  rec.OrderMode = ModeOfText(Item(pending->text, 2));
  Records().push_back(rec);
  if (hooks_.groupsChanged) hooks_.groupsChanged();
}

void TGroupManage::GroupModified() {
  auto pending = TakePending(FN_MODIFY_AGENCY_GROUP);
  if (!pending) return;
  // The row the change was sent for, wherever the selection is now.
  StringGrid& grid = *parts_.groupGrid;
  const int row = GroupRowOf(pending->groupNo);
  if (row >= 1) {
    for (int col = 0; col < 3; ++col) grid.setCell(col, row, Item(pending->text, col));
  }
  for (auto& rec : Records()) {
    if (rec.Kind == kCreditedGroup && rec.GroupNo == pending->groupNo) {
      platform::writeFixed(rec.GroupName, CleanGroupName(platform::trimBlanks(Item(pending->text, 1))));
      rec.OrderMode = ModeOfText(Item(pending->text, 2));
      break;
    }
  }
  // The caption of the member column depends on the group's mode, so it has to follow when the
  // members on show belong to the changed group. For another group it must stay.
  if (shownGroup_ == pending->groupNo) UpdateMultipleHeader(Item(pending->text, 2));
  if (hooks_.groupsChanged) hooks_.groupsChanged();
}

void TGroupManage::GroupDeleted() {
  auto pending = TakePending(FN_DELETE_AGENCY_GROUP);
  if (!pending) return;
  StringGrid& grid = *parts_.groupGrid;
  // The row is removed first, then the row now selected is treated as clicked, so the member grid
  // no longer lists the deleted group. After the last group is gone that row is blank, and the
  // member grid is emptied.
  RemoveGridRow(grid, GroupRowOf(pending->groupNo));
  AdvGridGroupClickCell(grid.row());
  // Records are blanked, not erased: the checked clients refer to client
  // records of the same list, and erasing would move them.
  auto& records = Records();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    // This covers the group's own record and those of its members, so the loop runs through the
    // whole list, while the handlers for a single client stop at the first match.
    if ((it->Kind == kCreditedGroup || it->Kind == kCreditedMember) && it->GroupNo == pending->groupNo) {
      it->Kind = 0;
    }
  }
  if (hooks_.groupsChanged) hooks_.groupsChanged();
}

// --------------------------------------------------------------- clients

void TGroupManage::btnAddClientClick() {
  const auto group = SelectedGroupNo();
  QWidget* owner = parts_.page->window();
  if (!group) {
    warn(owner, "请先选择代理小组！");
    return;
  }
  const std::vector<TMemberRow> rows = MemberRows();
  std::vector<std::string> members;
  // The accounts on show are handed to AddableClients so that it can leave out clients the group
  // already has.
  for (const auto& r : rows) members.push_back(platform::trimBlanks(r.FundAccount));
  const std::vector<std::string> clients = AddableClients(Records(), members);
  if (clients.empty()) {
    warn(owner, "所有客户已添加至该小组！");
    return;
  }
  const StringGrid& groups = *parts_.groupGrid;
  const bool byTotal = platform::trimView(groups.cell(2, groups.row())) != kModeByBase;
  {
    TfrmCombineClientEdit dialog(owner);
    clientDialog_ = &dialog;
    dialog.setWindowTitle(QString::fromStdString("增加客户至小组[" + groups.cell(1, groups.row()) + "]"));
    dialog.SetByTotal(byTotal);
    for (const auto& c : clients) dialog.cbbClient->addItem(QString::fromStdString(c));
    dialog.cbbClient->setCurrentIndex(0);
    const int result = platform::ui::showModal(dialog);
    clientDialog_ = nullptr;
    if (result == QDialog::Accepted) {
      const std::string choice = dialog.cbbClient->currentText().toStdString();
      // An entry starts with the account, then a space and further text: "80001 甲" gives "80001".
      // Without a space the whole entry is taken.
      const std::string account = choice.substr(0, choice.find(' '));
      const std::string multiple = dialog.edtBaseRatio->text().toStdString();
      const std::string order = std::to_string(NextOrderNo(rows));
      const std::string number = std::to_string(*group);
      const std::string check = Item(ClientNameAndCheck(Records(), account), 1);
      // Items 0 to 3 fit the columns of the member grid; item 4 is the group number, which
      // ClientAdded puts into the new record.
      SendChange(FN_ADD_AGENCY_CLIENT,
                 {account + ";" + multiple + ";" + order + ";" + check + ";" + number, *group},
                 [&](TBizPacker& p, const TPackSource& s) {
                   TPreParePack::PackAddAgencyClient(p, s, number, account, multiple, order);
                 });
    }
  }
  // The dialog is gone by now, as its block has ended. A client change is answered inside its
  // send, so a client just added already has its row and is part of the order saved here. This
  // also runs after a cancelled dialog.
  btnSaveClientOrderClick();
}

void TGroupManage::btnModiClientClick() {
  const auto group = SelectedGroupNo();
  QWidget* owner = parts_.page->window();
  if (!group) {
    warn(owner, "请先选择代理小组！");
    return;
  }
  StringGrid& grid = *parts_.memberGrid;
  const int row = grid.row();
  if (row < 1 || row >= grid.rowCount() || platform::trimView(grid.cell(0, row)).empty()) {
    warn(owner, "请先选择代理客户！");
    return;
  }
  const std::string account = platform::trimBlanks(grid.cell(0, row));
  // Order number and check result come from the zero-width columns and go back unchanged. The
  // client box is disabled below, so the account stays the same too.
  const std::string order = grid.cell(2, row);
  const std::string check = grid.cell(3, row);
  const StringGrid& groups = *parts_.groupGrid;
  {
    TfrmCombineClientEdit dialog(owner);
    clientDialog_ = &dialog;
    dialog.setWindowTitle(QString::fromUtf8("修改代理客户"));
    dialog.SetByTotal(platform::trimView(groups.cell(2, groups.row())) != kModeByBase);
    dialog.cbbClient->addItem(
        QString::fromStdString(account + " " + Item(ClientNameAndCheck(Records(), account), 0)));
    dialog.cbbClient->setCurrentIndex(0);
    dialog.cbbClient->setEnabled(false);
    dialog.edtBaseRatio->setText(QString::fromStdString(grid.cell(1, row)));
    const int result = platform::ui::showModal(dialog);
    clientDialog_ = nullptr;
    if (result == QDialog::Accepted) {
      const std::string multiple = dialog.edtBaseRatio->text().toStdString();
      const std::string number = std::to_string(*group);
      SendChange(FN_MODIFY_AGENCY_CLIENT, {account + ";" + multiple + ";" + order + ";" + check, *group},
                 [&](TBizPacker& p, const TPackSource& s) {
                   TPreParePack::PackModifyAgencyClient(p, s, number, account, multiple, order);
                 });
    }
  }
  // The order is saved only when moves are waiting, since a new multiple alone does not change
  // anyone's place.
  if (btnSaveClientOrder->isEnabled()) btnSaveClientOrderClick();
}

void TGroupManage::btnDeleteClientClick() {
  StringGrid& grid = *parts_.memberGrid;
  const int row = grid.row();
  if (row < 1 || row >= grid.rowCount() || platform::trimView(grid.cell(0, row)).empty()) return;
  const auto group = SelectedGroupNo();
  if (!ask(parts_.page->window(), "确实要删除该代理客户吗？")) return;
  const std::string account = platform::trimBlanks(grid.cell(0, row));
  const std::int32_t groupNo = group.value_or(-1);
  const std::string number = std::to_string(groupNo);
  // This text starts with the group number, so the account is item 1, while in the add and modify
  // texts it is item 0. ClientDeleted reads it by that position.
  SendChange(FN_DELETE_AGENCY_CLIENT, {number + ";" + account + ";;", groupNo},
             [&](TBizPacker& p, const TPackSource& s) {
               TPreParePack::PackDeleteAgencyClient(p, s, number, account);
             });
  // Once the deletion went through, the clients below have moved up and can be numbered again: of
  // the order numbers 1, 2, 3 with the second client deleted, the client numbered 3 now stands in
  // row 2.
  btnSaveClientOrderClick();
}

void TGroupManage::ClientAdded() {
  auto pending = TakePending(FN_ADD_AGENCY_CLIENT);
  if (!pending) return;
  const std::string& text = pending->text;
  // The grid is touched only if it shows this group, but the record is added either way, so the
  // client appears when its group is listed later.
  if (shownGroup_ == pending->groupNo) {
    TRCCommnGrid::AppendRowText(*parts_.memberGrid, text);
    lblClientCount->setText(QString::number(static_cast<int>(MemberRows().size())));
  }
  TAgencyClientRecord rec{};
  rec.Kind = kCreditedMember;
  rec.GroupNo = NumberOr(Item(text, 4), -1);
  platform::writeFixed(rec.FundAccount, platform::trimBlanks(Item(text, 0)));
  rec.BaseRatio = NumberOr(Item(text, 1), -1);
  rec.OrderNo = NumberOr(Item(text, 2), -1);
  Records().push_back(rec);
}

void TGroupManage::ClientModified() {
  auto pending = TakePending(FN_MODIFY_AGENCY_CLIENT);
  if (!pending) return;
  const std::string account = platform::trimBlanks(Item(pending->text, 0));
  if (shownGroup_ == pending->groupNo) {
    const int row = MemberRowOf(account);
    if (row >= 1) {
      // Column 3 is left alone, because a new multiple does not alter the client's check result.
      for (int col = 0; col < 3; ++col) parts_.memberGrid->setCell(col, row, Item(pending->text, col));
    }
  }
  for (auto& rec : Records()) {
    if (rec.Kind == kCreditedMember && rec.GroupNo == pending->groupNo &&
        platform::trimBlanks(platform::readFixed(rec.FundAccount)) == account) {
      // Only the multiple is stored here. A changed order number reaches an existing record
      // through WMClientOrderNext.
      rec.BaseRatio = NumberOr(Item(pending->text, 1), 0);
      break;
    }
  }
}

void TGroupManage::ClientDeleted() {
  auto pending = TakePending(FN_DELETE_AGENCY_CLIENT);
  if (!pending) return;
  const std::string account = platform::trimBlanks(Item(pending->text, 1));
  if (shownGroup_ == pending->groupNo) {
    RemoveGridRow(*parts_.memberGrid, MemberRowOf(account));
    lblClientCount->setText(QString::number(static_cast<int>(MemberRows().size())));
  }
  for (auto& rec : Records()) {
    if (rec.Kind == kCreditedMember && rec.GroupNo == pending->groupNo &&
        platform::trimBlanks(platform::readFixed(rec.FundAccount)) == account) {
      // The record is blanked, not erased, for the reason given in GroupDeleted.
      rec.Kind = 0;
      break;
    }
  }
}

// ------------------------------------------------------ order of clients

void TGroupManage::MoveMember(int delta) {
  // Swaps the selected row with the one above (-1) or below (1). Zero-width columns are swapped
  // too, so a client keeps its old order number until the order is saved: from A1, B2, C3, moving
  // C up gives A1, C3, B2. Nothing is sent here.
  StringGrid& grid = *parts_.memberGrid;
  const int row = grid.row();
  QWidget* owner = parts_.page->window();
  if (delta < 0 && row <= 1) {
    warn(owner, "已经是第一行！");
    return;
  }
  if (delta > 0 && row >= grid.rowCount() - 1) {
    warn(owner, "已经是最后一行！");
    return;
  }
  const int other = row + delta;
  for (int col = 0; col < grid.colCount(); ++col) {
    const std::string a = grid.cell(col, row);
    grid.setCell(col, row, grid.cell(col, other));
    grid.setCell(col, other, a);
  }
  // The selection follows the moved client, so repeated clicks carry the same client further.
  grid.setRow(other);
  btnSaveClientOrder->setEnabled(true);
}

void TGroupManage::btnUPOrderClick() { MoveMember(-1); }
void TGroupManage::btnDownOrderClick() { MoveMember(1); }

void TGroupManage::btnSaveClientOrderClick() {
  btnSaveClientOrder->setEnabled(false);
  const std::vector<TMemberRow> rows = MemberRows();
  const auto items = ClientOrderChanges(SelectedGroupNo().value_or(-1), rows);
  // An item's order number is also its grid row: number 2 is written into row 2. The new numbers
  // show before they are accepted; each item keeps its old text so that RestoreOrderCell can put
  // it back.
  for (const auto& item : items) parts_.memberGrid->setCell(2, item.OrderNo, std::to_string(item.OrderNo));
  lblClientCount->setText(QString::number(static_cast<int>(rows.size())));
  // A new save replaces whatever the queue still held. If no item needs saving,
  // SendNextClientOrder returns at once and no message is shown.
  orderQueue_.assign(items.begin(), items.end());
  orderFailures_.clear();
  SendNextClientOrder();
}

void TGroupManage::SendNextClientOrder() {
  saving_ = false;
  if (orderQueue_.empty()) return;
  saving_ = true;
  // Both are reset before the send, because PostClientOrderNext sets the flag while the send is
  // running. An error text left from an earlier client would otherwise be reported for this one.
  orderAnswered_ = false;
  orderError_.clear();
  // The item stays at the front of the queue until WMClientOrderNext handles its answer, so a
  // missing answer still finds it there.
  const TClientOrderItem item = orderQueue_.front();
  const std::string group = std::to_string(item.GroupNo);
  const std::string order = std::to_string(item.OrderNo);
  const std::string multiple = std::to_string(item.BaseRatio);
  const bool sent = hooks_.send(FN_MODIFY_AGENCY_CLIENT, [&](TBizPacker& p, const TPackSource& s) {
    TPreParePack::PackModifyAgencyClient(p, s, group, item.FundAccount, multiple, order);
  });
  // From here the posted message carries the chain on; WMClientOrderNext removes the item and
  // sends the next.
  if (sent && orderAnswered_) return;
  // No answer came: the chain stops here. The rows not saved show their old
  // numbers again and "保存顺序" lets the user try once more.
  for (const auto& rest : orderQueue_) {
    RestoreOrderCell(rest);
    // The client just tried is still in the queue, so it is listed with those never sent. All of
    // them get the same reason, which depends on whether this last request went out.
    orderFailures_.push_back(rest.FundAccount + "（" + (sent ? "未收到应答" : "未发送") + "）");
  }
  orderQueue_.clear();
  FinishClientOrder();
}

void TGroupManage::PostClientOrderNext(std::int32_t errorNo) {
  // The answer arrives while hooks_.send is still on the call stack. Posting puts the next request
  // off until that call has returned, so the flag can be checked first and the requests do not
  // nest.
  orderAnswered_ = true;
  platform::postMessage(handle_, WM_CLIENT_ORDER_NEXT, errorNo, 0);
}

void TGroupManage::ClientOrderFailed(std::string_view errorInfo) {
  // Held until WMClientOrderNext reports it, so it must be set before the posted message is
  // handled. If it is empty, the error number is shown instead.
  orderError_ = platform::trimBlanks(errorInfo);
}

bool TGroupManage::handleMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam,
                                 std::intptr_t& result) {
  if (msg != WM_CLIENT_ORDER_NEXT) return false;
  WMClientOrderNext(static_cast<std::int32_t>(wParam));
  result = 0;
  return true;
}

void TGroupManage::WMClientOrderNext(std::int32_t errorNo) {
  // SendNextClientOrder may have given up and emptied the queue while a message was still on its
  // way; there is then no item it could belong to.
  if (orderQueue_.empty()) {
    saving_ = false;
    return;
  }
  const TClientOrderItem item = orderQueue_.front();
  orderQueue_.pop_front();
  if (errorNo == 0) {
    for (auto& rec : Records()) {
      if (rec.Kind == kCreditedMember && rec.GroupNo == item.GroupNo &&
          platform::trimBlanks(platform::readFixed(rec.FundAccount)) == item.FundAccount) {
        // The record takes the new number only after a successful answer. The grid cell has shown
        // it since the save began.
        rec.OrderNo = item.OrderNo;
        break;
      }
    }
  } else {
    // A refused number does not end the chain, unlike a missing answer: this row gets its old
    // number back, and the remaining clients are still sent.
    RestoreOrderCell(item);
    orderFailures_.push_back(item.FundAccount + "（" +
                             (orderError_.empty() ? std::to_string(errorNo) : orderError_) + "）");
  }
  if (!orderQueue_.empty()) {
    SendNextClientOrder();
    return;
  }
  FinishClientOrder();
}

// Both ends of a chain come here, whether it ran through or was given up. One failure is enough
// for the failure message, even if other clients were saved.
void TGroupManage::FinishClientOrder() {
  saving_ = false;
  if (orderFailures_.empty()) {
    hooks_.showText(1, "保存客户顺序成功！");
    return;
  }
  std::string text = "保存客户顺序失败：";
  // Entries are joined with "、", for example "80001（未收到应答）、80002（未收到应答）".
  for (std::size_t i = 0; i < orderFailures_.size(); ++i) text += (i ? "、" : "") + orderFailures_[i];
  orderFailures_.clear();
  hooks_.showText(0, text);
  // The button is enabled again so that the user can retry; the rows that failed show their old
  // numbers and can be sent once more.
  btnSaveClientOrder->setEnabled(true);
}

void TGroupManage::RestoreOrderCell(const TClientOrderItem& item) {
  // With another group on show there is no cell to put back. The records still hold the old
  // number, so the row is right when its group is listed again.
  if (shownGroup_ != item.GroupNo) return;
  // The row is searched by account, because the client may have been moved since the save began.
  const int row = MemberRowOf(item.FundAccount);
  if (row >= 1) parts_.memberGrid->setCell(2, row, item.OldOrderText);
}

}  // namespace basketplug
