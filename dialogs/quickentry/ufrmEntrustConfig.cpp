// TfrmEntrustConfig: the frame, pages "常规", "下单顺序" and "声音设置", the
// shared checks and the OK sequence.

#include "dialogs/quickentry/ufrmEntrustConfig.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/uQtText.h"
#include "platform/core/Paths.h"
#include "platform/core/ShortCutText.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ComboDropDown.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ShortCutKeys.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;

namespace {

// LoadSettings reads these back as integers, where any value other than 0 counts as on.
const char* b(bool v) { return v ? "1" : "0"; }

QCheckBox* check(const char* caption, QWidget* parent) {
  return new QCheckBox(QString::fromUtf8(caption), parent);
}

// Both arrays are indexed by sound row, in step with the edit arrays in BuildSoundPage,
// LoadSettings and SaveStrings. The captions also form the default file names, so rewording one
// changes which .WAV file is the default.
const char* const kSoundRows[4] = {"委托成功", "委托失败", "成交回报", "撤单成功"};
const char* const kSoundKeys[4] = {"EntrustOKSound", "EntrustFalseSound", "RealBackSound", "WithDrawSound"};

}  // namespace

// Five entries, matching the five fields LoadSettings takes from a saved order.
std::vector<std::string> DefaultEntrustOrder() { return {"合约", "买卖", "开平", "价格", "数量"}; }

TfrmEntrustConfig::TfrmEntrustConfig(QWidget* parent, TEntrustConfigOptions options)
    : QDialog(parent), options_(options) {
  setWindowTitle("委托参数");
  setObjectName("frmEntrustConfig");
  auto* layout = new QVBoxLayout(this);
  pgc1 = new QTabWidget(this);
  layout->addWidget(pgc1);
  lblhint = new QLabel(this);
  lblhint->setMinimumHeight(32);
  lblhint->setWordWrap(true);
  layout->addWidget(lblhint);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOk = new QPushButton("确定", this);
  btnCancel = new QPushButton("取消", this);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Every page is built whatever the edition, because the checks and the load code use controls
  // across pages. The order matters as well: btnOkClick compares the current tab index with 4 to
  // decide which hot key it checks first.
  BuildGeneralPage();
  BuildOrderPage();
  BuildSoundPage();
  BuildQuickEntrustPage();
  BuildQuickDropPage();
  BuildQuotationPage();
  // Pages and boxes an edition does not offer keep their controls, unshown
  // and never read or written.
  if (!options_.quickCloseAndReminders) {
    for (QWidget* page : {tsQuickDropConfig, tsQuotation1}) {
      // removeTab takes the page out of the tabs without deleting it. With the dialog as parent
      // the page and its controls stay alive as long as the dialog; the check of the withdraw-all
      // key, for one, still reads the quick-close box.
      pgc1->removeTab(pgc1->indexOf(page));
      page->setParent(this);
      page->hide();
    }
  }
  if (!options_.priceAndFundOptions)
    for (QWidget* w : std::initializer_list<QWidget*>{chkEnableSmartPrice, chkEnablePriceEnter, chkShowFund,
                                                      lblUDRefer, cbbUDRefer, chkUseRealAmount, btnRadio})
      w->hide();
  // A file dialog can change the working directory of the whole process, so the directory is noted
  // before and put back afterwards. The error_code overload keeps a directory that has since
  // vanished from throwing. A cancelled dialog gives an empty string, on which the caller leaves
  // its field alone.
  ChooseFile = [this](const QString& caption) {
    const auto cwd = std::filesystem::current_path();
    const QString file =
        QFileDialog::getOpenFileName(this, caption, QString(), "声音文件 (*.wav *.WAV);;*.*");
    std::error_code ec;
    std::filesystem::current_path(cwd, ec);
    return s(file);
  };
  resize(560, 520);
}

TfrmEntrustConfig::~TfrmEntrustConfig() = default;

// Takes the path of the ini file itself, not of a folder, and has to be called before the first
// show, when the settings are read from it.
void TfrmEntrustConfig::SetConfigDir(const std::string& iniPath) { FIniPath = iniPath; }

std::string TfrmEntrustConfig::ConfigFolder() const {
  // Joining with an empty path adds the trailing separator: "cfg/user.ini" gives "cfg" followed by
  // a separator. The option files are looked up in this folder, next to the ini file.
  return (std::filesystem::path(FIniPath).parent_path() / "").string();
}

void TfrmEntrustConfig::BuildGeneralPage() {
  ts1 = new QWidget;
  pgc1->addTab(ts1, "常规");
  auto* grid = new QGridLayout(ts1);
  chkQiuckCode = check("使用快捷合约", ts1);
  chkQiuckCodeType = check("使用快捷品种", ts1);
  chkNotClearlastOrderData = check("下单不清空上次委托数据", ts1);
  chkDoubleClickWithdrw = check("撤单操作前弹框提示", ts1);
  chkConfirmEntrust = check("普通下单前需再次确认", ts1);
  chkUpDownTab = check("上下键=Tab键", ts1);
  chkLeftRightTab = check("左右键=Tab键", ts1);
  chkTabShowInBottom = check("操作区页签显示在底部", ts1);
  chkEnableSmartPrice = check("启用智能价格输入", ts1);
  chkEnablePriceEnter = check("委托界面价格输入框回车键直接下单", ts1);
  chkShowFund = check("主界面显示资金概要", ts1);
  chkDropOpenNeedConfirm = check("反向开仓指令发送前需要确认", ts1);
  QCheckBox* boxes[] = {chkQiuckCode,          chkQiuckCodeType,      chkNotClearlastOrderData,
                        chkDoubleClickWithdrw, chkConfirmEntrust,     chkUpDownTab,
                        chkLeftRightTab,       chkTabShowInBottom,    chkEnableSmartPrice,
                        chkShowFund,           chkDropOpenNeedConfirm};
  int row = 0;
  for (std::size_t i = 0; i < std::size(boxes); ++i)
    grid->addWidget(boxes[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
  // The boxes fill two columns from the top. 11 of them take rows 0 to 5, the last row half full,
  // and (11 + 1) / 2 = 6 is the first free row. A box added to the array moves everything below it
  // by itself.
  row = static_cast<int>((std::size(boxes) + 1) / 2);
  grid->addWidget(chkEnablePriceEnter, row++, 0, 1, 2);

  auto* lock = new QHBoxLayout;
  chkAutoLock = check("系统在", ts1);
  edtAutoLock = new QLineEdit(ts1);
  edtAutoLock->setFixedWidth(36);
  edtAutoLock->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtAutoLock));
  // Lets eventFilter turn the Up and Down keys in this field into the same steps as the two arrow
  // buttons.
  edtAutoLock->installEventFilter(this);
  udAutoLockUp = new QToolButton(ts1);
  udAutoLockUp->setArrowType(Qt::UpArrow);
  udAutoLockDown = new QToolButton(ts1);
  udAutoLockDown->setArrowType(Qt::DownArrow);
  lock->addWidget(chkAutoLock);
  lock->addWidget(edtAutoLock);
  lock->addWidget(udAutoLockUp);
  lock->addWidget(udAutoLockDown);
  lock->addWidget(new QLabel("分钟内无操作自动锁屏", ts1));
  lock->addStretch();
  grid->addLayout(lock, row++, 0, 1, 2);
  connect(udAutoLockUp, &QToolButton::clicked, this, [this] { StepAutoLock(true); });
  connect(udAutoLockDown, &QToolButton::clicked, this, [this] { StepAutoLock(false); });

  lbl11 = new QLabel("[全部撤单]快捷键：", ts1);
  edtWithDrwAllHotKey = new TKeyCaptureEdit(ts1);
  // The box does not take typed text: a press records the key and the release shows it, through
  // the two capture methods shared with the quick-close key.
  edtWithDrwAllHotKey->onKeyDown = [this](const TKeyCaptureEdit::Key& k) {
    CaptureActionKeyDown(*edtWithDrwAllHotKey, false, k.vk, k.shift, k.ctrl, k.alt);
  };
  edtWithDrwAllHotKey->onKeyUp = [this](const TKeyCaptureEdit::Key&) {
    CaptureActionKeyUp(*edtWithDrwAllHotKey, false);
  };
  grid->addWidget(lbl11, row, 0);
  grid->addWidget(edtWithDrwAllHotKey, row++, 1);
  lbl12 = new QLabel("全部撤单选项：", ts1);
  cbbWithdrawType = new QComboBox(ts1);
  // The position in the list is what the ini file stores as WithDrawAllType, so reordering or
  // inserting items changes the meaning of saved settings. The same holds for cbbUDRefer and
  // UDRefer.
  cbbWithdrawType->addItems({"撤销委托界面所有委托", "撤销委托界面最后一次发出的可撤委托",
                             "撤销委托界面选择的委托", "撤销所有可撤委托"});
  grid->addWidget(lbl12, row, 0);
  grid->addWidget(cbbWithdrawType, row++, 1);
  lblUDRefer = new QLabel("行情盘口涨跌参照：", ts1);
  cbbUDRefer = new QComboBox(ts1);
  cbbUDRefer->addItems({"上一笔", "昨结算"});
  grid->addWidget(lblUDRefer, row, 0);
  grid->addWidget(cbbUDRefer, row++, 1);
  // Both lists widen to their longest item when they drop down.
  cbbWithdrawType->installEventFilter(this);
  cbbUDRefer->installEventFilter(this);
  grid->setRowStretch(row, 1);

  // The two shortcuts exclude each other, though both may be off. clicked is emitted for user
  // actions and not by setChecked, so the two handlers cannot set each other off; a file that has
  // both on is settled in LoadSettings.
  connect(chkQiuckCode, &QCheckBox::clicked, this, [this](bool on) {
    if (on) chkQiuckCodeType->setChecked(false);
  });
  connect(chkQiuckCodeType, &QCheckBox::clicked, this, [this](bool on) {
    if (on) chkQiuckCode->setChecked(false);
  });

  const std::pair<QWidget*, const char*> hints[] = {
      {lbl11, "设置全部撤单快捷键，为防止误操作请使用组合键。"},
      {lbl12, "使用全部撤单命令时撤销定义选项"},
      {chkQiuckCode, "输入合约代码时使用自定义快捷合约"},
      {chkQiuckCodeType, "输入合约代码时使用自定义快捷品种"},
      {chkDoubleClickWithdrw, "撤单操作时弹出确认对话框"},
      {chkNotClearlastOrderData, "下单点击确定后不清空上次委托数据，请谨慎选择"},
      {chkConfirmEntrust, "在点击下单按钮后弹出确认对话框"},
      {chkUpDownTab, "在委托输入区使用上下键等于Tab键"},
      {chkLeftRightTab, "在委托输入区使用左右键等于Tab键"},
      {chkAutoLock, "在设定时间内如果没有鼠标键盘操作将自动锁屏"},
      {chkTabShowInBottom, "选择此项可将操作区页签显示在底部"},
      {chkDropOpenNeedConfirm, "启用此项后发送反向开仓指令前将弹出确认框"},
      {chkEnableSmartPrice,
       "输入价格时,自动补小数点.\n    输入结束后,自动调整小数部分使价格成为最小价差的整数倍."},
      {chkEnablePriceEnter, "委托界面价格输入框回车键直接下单"},
      {chkShowFund, "选中该项,将在行情栏下方显示资金概要信息."},
  };
  // The hint travels with the control as a dynamic property, and eventFilter shows it when the
  // mouse enters. A control needs both the property and the filter for its hint to appear.
  for (const auto& [control, hint] : hints) {
    control->setProperty("hintText", QString::fromUtf8(hint));
    control->installEventFilter(this);
  }
  // Entering the page itself clears the hint line.
  ts1->installEventFilter(this);
}

void TfrmEntrustConfig::BuildOrderPage() {
  ts2 = new QWidget;
  pgc1->addTab(ts2, "下单顺序");
  auto* grid = new QGridLayout(ts2);
  lstEntrustOrder = new QListWidget(ts2);
  btnUp = new QPushButton("上移", ts2);
  btnDown = new QPushButton("下移", ts2);
  btnDefaultOrder = new QPushButton("还原默认顺序", ts2);
  grid->addWidget(lstEntrustOrder, 0, 0, 4, 1);
  grid->addWidget(btnUp, 0, 1);
  grid->addWidget(btnDown, 1, 1);
  grid->addWidget(btnDefaultOrder, 2, 1);
  auto* style = new QGroupBox("委托界面风格", ts2);
  auto* styleRow = new QHBoxLayout(style);
  rbHorizontal = new QRadioButton("横向排列", style);
  rbVertical = new QRadioButton("纵向排列", style);
  styleRow->addWidget(rbHorizontal);
  styleRow->addWidget(rbVertical);
  grid->addWidget(style, 4, 0, 1, 2);
  // currentRow is -1 without a selection, and a move past either end does nothing: in a list of 5,
  // moving row 4 down gives 5, which is out of range. takeItem hands the item over to the caller
  // and insertItem gives it back to the list. Selecting the new row lets repeated clicks carry the
  // same entry further.
  auto move = [this](int by) {
    const int row = lstEntrustOrder->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= lstEntrustOrder->count()) return;
    QListWidgetItem* item = lstEntrustOrder->takeItem(row);
    lstEntrustOrder->insertItem(to, item);
    lstEntrustOrder->setCurrentRow(to);
  };
  connect(btnUp, &QPushButton::clicked, this, [move] { move(-1); });
  connect(btnDown, &QPushButton::clicked, this, [move] { move(1); });
  // Refills the list only; the layout style stays as chosen, and nothing is saved before OK.
  connect(btnDefaultOrder, &QPushButton::clicked, this, [this] {
    lstEntrustOrder->clear();
    for (const std::string& item : DefaultEntrustOrder()) lstEntrustOrder->addItem(q(item));
  });
}

void TfrmEntrustConfig::BuildSoundPage() {
  ts5 = new QWidget;
  pgc1->addTab(ts5, "声音设置");
  auto* grid = new QGridLayout(ts5);
  chkUseSound = check("下单反馈启用声音提示", ts5);
  chkUseSound->setProperty("hintText", QString("收到委托和成交反馈时启用声音提示"));
  chkUseSound->installEventFilter(this);
  grid->addWidget(chkUseSound, 0, 0, 1, 6);
  // Pointers to the member pointers, so that the loop can create the controls and store each in
  // its own member.
  QLineEdit** files[4] = {&edtEntrustOkSound, &edtEntrustFalseSound, &edtRealBackSound, &edtWithDrawSound};
  QLineEdit** times[4] = {&edtSoundTime1, &edtSoundTime2, &edtSoundTime3, &edtSoundTime4};
  for (int i = 0; i < 4; ++i) {
    // Each sound takes two grid rows, the file above and the interval below: files are in rows 1,
    // 3, 5 and 7, intervals in 2, 4, 6 and 8. Row 9 is the first free one and takes the stretch.
    const int row = 1 + i * 2;
    grid->addWidget(new QLabel(kSoundRows[i], ts5), row, 0);
    QLineEdit* file = *files[i] = new QLineEdit(ts5);
    grid->addWidget(file, row, 1, 1, 3);
    auto* browse = new QPushButton("浏览", ts5);
    auto* play = new QPushButton("播放", ts5);
    auto* stop = new QPushButton("停止", ts5);
    play->setObjectName(QString("btnPlay%1").arg(i + 1));
    stop->setObjectName(QString("btnStop%1").arg(i + 1));
    grid->addWidget(browse, row, 4);
    grid->addWidget(play, row, 5);
    grid->addWidget(stop, row, 6);
    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel("连续播放间隔", ts5));
    QLineEdit* time = *times[i] = new QLineEdit(ts5);
    time->setFixedWidth(40);
    time->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), time));
    interval->addWidget(time);
    interval->addWidget(new QLabel("秒", ts5));
    interval->addStretch();
    grid->addLayout(interval, row + 1, 1, 1, 5);
    // file is captured by value, since the loop variable is gone when the button is pressed.
    // Cancelling the selection keeps the present path.
    connect(browse, &QPushButton::clicked, this, [this, file] {
      const std::string chosen = ChooseFile("选择声音文件");
      if (!chosen.empty()) file->setText(q(chosen));
    });
    // Plays the path as it stands in the field, saved or not. A text above 1024 characters or a
    // file that does not exist is passed over without a message, and the error_code keeps a
    // failing lookup from throwing.
    connect(play, &QPushButton::clicked, this, [file] {
      const std::filesystem::path path(s(file->text()));
      std::error_code ec;
      if (file->text().size() <= 1024 && std::filesystem::exists(path, ec))
        platform::ui::soundService().playFile(path);
    });
    connect(stop, &QPushButton::clicked, this, [] { platform::ui::soundService().stopFile(); });
  }
  grid->setRowStretch(9, 1);
}

void TfrmEntrustConfig::ShowHint(QWidget* control) {
  // A null control or one without a hint empties the line.
  const QString hint = control == nullptr ? QString() : control->property("hintText").toString();
  lblhint->setText(hint.isEmpty() ? QString() : "★ " + hint);
}

bool TfrmEntrustConfig::eventFilter(QObject* watched, QEvent* event) {
  // The list is widened on the press that may open it, before the box handles the event. The event
  // is not used up, so the list still drops down.
  if ((watched == cbbWithdrawType || watched == cbbUDRefer) &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
    platform::ui::fitComboDropDownWidth(*static_cast<QComboBox*>(watched));
  if (event->type() == QEvent::Enter) {
    auto* w = qobject_cast<QWidget*>(watched);
    // The bare pages clear the hint, so the text of a control does not linger after the mouse has
    // left it for the page.
    if (w == ts1 || w == tsQuickEntrust)
      ShowHint(nullptr);
    else if (w != nullptr && w->property("hintText").isValid())
      ShowHint(w);
  }
  if (watched == edtAutoLock && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      StepAutoLock(key->key() == Qt::Key_Up);
      // The key is used up here, so it does not reach the field's own handling as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmEntrustConfig::StepAutoLock(bool up) {
  // An empty field or one that is not an integer is reported and left unchanged.
  const auto minutes = platform::parseInt32(platform::trimView(s(edtAutoLock->text())));
  if (!minutes) {
    platform::ui::messageBox(this, "时间必须是整数并且大于0", "", MsgIcon::Warning, MsgButtons::Ok);
    edtAutoLock->setFocus();
    return;
  }
  // Up adds one. Down stops at 1 but leaves a 0 as it is: 5 becomes 4, 1 stays 1, 0 stays 0.
  int value = *minutes;
  if (up)
    ++value;
  else if (value > 1)
    --value;
  // The validator restrains typing but not setText, so a negative number can still come from the
  // ini file. It ends as 0 whichever way it is stepped: -5 with Up becomes -4, then 0.
  if (value < 0) value = 0;
  edtAutoLock->setText(QString::number(value));
  edtAutoLock->setFocus();
}

// --- shared checks -------------------------------------------------------------

bool TfrmEntrustConfig::IsMenuShortCut(int code) const {
  // Without a main menu no key counts as taken. The items directly inside each top-level menu are
  // compared, by short-cut code.
  if (FMainMenu == nullptr) return false;
  for (QAction* top : FMainMenu->actions())
    if (QMenu* menu = top->menu())
      for (QAction* item : menu->actions())
        if (!item->shortcut().isEmpty() && platform::ui::fromKeySequence(item->shortcut()) == code)
          return true;
  return false;
}

bool TfrmEntrustConfig::IsMenuShortCutText(std::string_view text) const {
  // The same search by the text of the short cut, for keys that are known as text. The comparison
  // is exact, including case, and an empty text matches nothing.
  if (text.empty() || FMainMenu == nullptr) return false;
  for (QAction* top : FMainMenu->actions())
    if (QMenu* menu = top->menu())
      for (QAction* item : menu->actions())
        if (!item->shortcut().isEmpty() &&
            platform::ShortCutToText(platform::ui::fromKeySequence(item->shortcut())) == text)
          return true;
  return false;
}

bool TfrmEntrustConfig::IsMultiplierKey(std::string_view text) const {
  // Unlike the menu texts, multiplier keys are compared without regard to case.
  for (const std::string& key : FRadioKeys)
    if (platform::equalsNoCase(key, text)) return true;
  return false;
}

std::string TfrmEntrustConfig::WithdrawAllKeyRefusal(const std::string& text) const {
  // The quick-close key is taken from its box and not from the ini file, so the rules see both
  // keys as they stand in the dialog, including changes not yet saved.
  return CheckActionKey(
      ActionKeyKind(false), text, s(edtQuickDropShutCut->text()),
      [this](int code) { return IsMenuShortCut(code); },
      [this](std::string_view t) { return IsMenuShortCutText(t); });
}

bool TfrmEntrustConfig::CheckWithdrawAllHotKey(const std::string& text) {
  // Shows the refusal, if any, and returns the focus to the box; true means the key may be kept.
  const std::string error = WithdrawAllKeyRefusal(text);
  if (error.empty()) return true;
  platform::ui::messageBox(this, error, "操作提示", MsgIcon::Warning, MsgButtons::Ok);
  edtWithDrwAllHotKey->setFocus();
  return false;
}

bool TfrmEntrustConfig::CheckQuickCloseHotKey(const std::string& text) {
  // The mirror image of the withdraw-all check: here the withdraw-all box supplies the other key.
  const std::string error = CheckActionKey(
      TActionKey::QuickClose, text, s(edtWithDrwAllHotKey->text()),
      [this](int code) { return IsMenuShortCut(code); },
      [this](std::string_view t) { return IsMenuShortCutText(t); });
  if (error.empty()) return true;
  platform::ui::messageBox(this, error, "操作提示", MsgIcon::Warning, MsgButtons::Ok);
  edtQuickDropShutCut->setFocus();
  return false;
}

TActionKey TfrmEntrustConfig::ActionKeyKind(bool quickClose) const {
  if (quickClose) return TActionKey::QuickClose;
  // The edition decides whether withdraw-all follows the single-key rules or the combination
  // rules. Capture, display and check all take the kind from here, so they agree on what is
  // accepted.
  return options_.withdrawAllOneKeys ? TActionKey::WithdrawAll : TActionKey::WithdrawAllCombination;
}

void TfrmEntrustConfig::CaptureActionKeyDown(TKeyCaptureEdit& edit, bool quickClose, int vk, bool shift,
                                             bool ctrl, bool alt) {
  // The box stays blank while the key is held. The captured text waits in Stored, and the keyDown
  // property tells the next release that there is something to show.
  edit.clear();
  edit.setProperty("keyDown", true);
  edit.Stored = CaptureActionKey(ActionKeyKind(quickClose), vk, shift, ctrl, alt);
}

void TfrmEntrustConfig::CaptureActionKeyUp(TKeyCaptureEdit& edit, bool quickClose) {
  // Only the first release after a press shows the key: releasing the
  // modifiers afterwards must not show the code the text was turned into.
  if (!edit.property("keyDown").toBool()) return;
  edit.setProperty("keyDown", false);
  // The order matters: the box gets the readable text first, and only then is Stored replaced by
  // the code, if the key has one. From here on the two can differ: the text is what the user sees
  // and btnOkClick checks, Stored is what SaveStrings writes.
  edit.setText(q(edit.Stored));
  const std::string code = OneKeyCode(ActionKeyKind(quickClose), platform::trimView(edit.Stored));
  if (!code.empty()) edit.Stored = code;
}

// --- show and load ------------------------------------------------------------------

void TfrmEntrustConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog that is shown again keeps the content of its controls; the files are read on the
  // first show only.
  if (!property("shown").toBool()) FormShow();
}

void TfrmEntrustConfig::FormShow() {
  // Filled once: the grids append what they read.
  setProperty("shown", true);
  LoadSettings();
  LoadQuickRuleGrid();
  // Editions without the quick-close page stop here, as that page and its rules are not in use.
  if (!options_.quickCloseAndReminders) return;
  LoadQuickCloseRules();
  cbbQuickDropDefualConfigChange();
}

void TfrmEntrustConfig::LoadSettings() {
  platform::IniFile ini(FIniPath);
  // A key missing from the file takes the default given with it. Note that the defaults differ:
  // the withdrawal prompt, Up/Down as Tab, the fund summary and the confirmation of reverse
  // opening start on, the others off.
  auto flag = [&](QCheckBox* box, const char* key, bool def) {
    box->setChecked(ini.readInteger("Param", key, def) != 0);
  };
  flag(chkQiuckCode, "UseQuickCode", false);
  flag(chkQiuckCodeType, "UseQuickMode", false);
  // If the file has both shortcuts on, the contract shortcut wins. The correction is written to
  // the ini file at once, so it stays even when the dialog is then cancelled.
  if (chkQiuckCode->isChecked() && chkQiuckCodeType->isChecked()) {
    ini.writeBool("Param", "UseQuickMode", false);
    chkQiuckCodeType->setChecked(false);
  }
  flag(chkNotClearlastOrderData, "DonotClearLastEntrustData", false);
  flag(chkDoubleClickWithdrw, "DlClickWithDrawShowMessageBox", true);
  flag(chkConfirmEntrust, "ConfirmEntrust", false);
  flag(chkUpDownTab, "UPDOWNTAB", true);
  flag(chkLeftRightTab, "LEFTRIGHTTAB", false);
  flag(chkTabShowInBottom, "TabShowInBottom", false);
  flag(chkEnableSmartPrice, "EnableSmartPrice", false);
  flag(chkEnablePriceEnter, "EnablePriceEnter", false);
  flag(chkShowFund, "ShowFundOnTop", true);
  flag(chkAutoLock, "UseAutoLock", false);
  edtAutoLock->setText(q(ini.readString("Param", "AutoLockTime", "5")));
  flag(chkDropOpenNeedConfirm, "DopOpenNeedConfirm", true);
  // Stored keeps the key in the form the file has it and the box gets the readable form. A key the
  // user does not touch is therefore written back unchanged.
  edtWithDrwAllHotKey->Stored = ini.readString("Param", "WithDrawAll");
  edtWithDrwAllHotKey->setText(q(ShownActionKey(ActionKeyKind(false), edtWithDrwAllHotKey->Stored)));
  cbbWithdrawType->setCurrentIndex(ini.readInteger("Param", "WithDrawAllType", 0));
  cbbUDRefer->setCurrentIndex(ini.readInteger("Param", "UDRefer", 0));

  lstEntrustOrder->clear();
  const std::string order = ini.readString("EntrustOrder", "Order");
  // No saved order means the default one.
  if (order.empty()) {
    for (const std::string& item : DefaultEntrustOrder()) lstEntrustOrder->addItem(q(item));
  } else {
    // The order is saved with a bar after every entry, so the text ends in "|". Reading exactly
    // fields 0 to 4 gives the five entries and no empty sixth one.
    for (int i = 0; i < 5; ++i) lstEntrustOrder->addItem(q(TToolKit::GetField(order, i, '|')));
  }
  (ini.readInteger("EntrustOrder", "Style", 1) == 0 ? rbHorizontal : rbVertical)->setChecked(true);

  flag(chkUseSound, "UseSoundHint", false);
  // Without a saved path each sound defaults to the file in res/sound under the program folder
  // that bears the row's caption, for example 委托成功.WAV for the first row. Pressing OK then saves
  // that full path as an ordinary setting.
  const std::filesystem::path soundDir = platform::programFolder() / "res" / "sound";
  QLineEdit* files[4] = {edtEntrustOkSound, edtEntrustFalseSound, edtRealBackSound, edtWithDrawSound};
  QLineEdit* times[4] = {edtSoundTime1, edtSoundTime2, edtSoundTime3, edtSoundTime4};
  for (int i = 0; i < 4; ++i) {
    files[i]->setText(q(
        ini.readString("Param", kSoundKeys[i], (soundDir / (std::string(kSoundRows[i]) + ".WAV")).string())));
    // The intervals of all four sounds share the prefix EntrustOKTime and are told apart by the
    // row number, 1 to 4.
    times[i]->setText(q(ini.readString("Param", "EntrustOKTime" + std::to_string(i + 1), "0")));
  }
  LoadQuickEntrustSettings(ini);
  if (options_.quickCloseAndReminders) {
    LoadQuickDropSettings(ini);
    LoadQuotationSettings(ini);
  }
  LoadEditionSettings(ini);
}

// --- OK -------------------------------------------------------------------------------

std::vector<platform::IniFile::Value> TfrmEntrustConfig::SaveStrings() const {
  // Only collects the values; btnOkClick passes the whole list to a single writeStrings call.
  // Section and key names must match those used in LoadSettings, or a setting will not be found
  // again.
  std::vector<platform::IniFile::Value> v;
  auto put = [&v](const char* section, std::string key, std::string value) {
    v.push_back({section, std::move(key), std::move(value)});
  };
  put("Param", "UseQuickCode", b(chkQiuckCode->isChecked()));
  put("Param", "UseQuickMode", b(chkQiuckCodeType->isChecked()));
  put("Param", "DonotClearLastEntrustData", b(chkNotClearlastOrderData->isChecked()));
  put("Param", "DlClickWithDrawShowMessageBox", b(chkDoubleClickWithdrw->isChecked()));
  put("Param", "ConfirmEntrust", b(chkConfirmEntrust->isChecked()));
  put("Param", "UPDOWNTAB", b(chkUpDownTab->isChecked()));
  put("Param", "LEFTRIGHTTAB", b(chkLeftRightTab->isChecked()));
  put("Param", "UseAutoLock", b(chkAutoLock->isChecked()));
  put("Param", "AutoLockTime", std::to_string(AutoLockMinutes(s(edtAutoLock->text()))));
  put("Param", "TabShowInBottom", b(chkTabShowInBottom->isChecked()));
  put("Param", "DopOpenNeedConfirm", b(chkDropOpenNeedConfirm->isChecked()));
  // Stored and not the text of the box, which may be the readable form of a key that is saved as a
  // code.
  put("Param", "WithDrawAll", edtWithDrwAllHotKey->Stored);
  put("Param", "WithDrawAllType", std::to_string(cbbWithdrawType->currentIndex()));
  // Options the edition does not offer are left out of the list, so their hidden controls do not
  // supply values for the file.
  if (options_.priceAndFundOptions) {
    put("Param", "EnableSmartPrice", b(chkEnableSmartPrice->isChecked()));
    put("Param", "EnablePriceEnter", b(chkEnablePriceEnter->isChecked()));
    put("Param", "ShowFundOnTop", b(chkShowFund->isChecked()));
  }
  if (options_.quickCloseAndReminders) SaveQuickDropStrings(v);
  std::string order;
  // Every entry is followed by a bar, the last one too, as LoadSettings expects.
  for (int i = 0; i < lstEntrustOrder->count(); ++i) order += s(lstEntrustOrder->item(i)->text()) + "|";
  put("EntrustOrder", "Order", order);
  // On loading, 0 selects the horizontal layout and any other number, or a missing key, the
  // vertical one.
  put("EntrustOrder", "Style", rbHorizontal->isChecked() ? "0" : "1");
  SaveQuickEntrustStrings(v);
  put("Param", "UseSoundHint", b(chkUseSound->isChecked()));
  QLineEdit* files[4] = {edtEntrustOkSound, edtEntrustFalseSound, edtRealBackSound, edtWithDrawSound};
  QLineEdit* times[4] = {edtSoundTime1, edtSoundTime2, edtSoundTime3, edtSoundTime4};
  for (int i = 0; i < 4; ++i) put("Param", kSoundKeys[i], s(files[i]->text()));
  for (int i = 0; i < 4; ++i) put("Param", "EntrustOKTime" + std::to_string(i + 1), s(times[i]->text()));
  if (options_.priceAndFundOptions) put("Param", "UDRefer", std::to_string(cbbUDRefer->currentIndex()));
  if (options_.quickCloseAndReminders) SaveQuotationStrings(v);
  SaveEditionStrings(v);
  return v;
}

// Runs in three stages: the entries are checked, then the companion files, and only then is
// anything written. A refusal at any stage returns with the dialog open.
void TfrmEntrustConfig::btnOkClick() {
  // Drops the error of an earlier attempt; the steps below run only while this text is empty.
  saveError_.clear();
  if (const std::string refusal = AutoLockRefusal(s(edtAutoLock->text())); !refusal.empty()) {
    platform::ui::messageBox(this, refusal, "错误提示", MsgIcon::Warning, MsgButtons::Ok);
    edtAutoLock->setFocus();
    return;
  }
  // The keys are checked in the form the boxes show, without surrounding blanks.
  const std::string withdraw = platform::trimBlanks(s(edtWithDrwAllHotKey->text()));
  const std::string quickClose = platform::trimBlanks(s(edtQuickDropShutCut->text()));
  if (!options_.quickCloseAndReminders) {
    if (!CheckWithdrawAllHotKey(withdraw)) return;
  } else if (pgc1->currentIndex() == 4) {
    // With tab 4 in front the quick-close key is checked first, otherwise the withdraw-all key.
    // Both have to pass either way, but the first refusal ends the check, so the user gets one
    // message at a time.
    if (!CheckQuickCloseHotKey(quickClose) || !CheckWithdrawAllHotKey(withdraw)) return;
  } else {
    if (!CheckWithdrawAllHotKey(withdraw) || !CheckQuickCloseHotKey(quickClose)) return;
  }
  // The companion files are checked before anything is written, so that a
  // file of another kind leaves every setting as it was.
  for (auto [name, root] : {std::pair{kQuickEntrustOptionFile, kQuickRuleRoot},
                            std::pair{kQuickDropOptionFile, kQuickDropRoot}}) {
    if (std::string_view(name) == kQuickDropOptionFile && !options_.quickCloseAndReminders) continue;
    // A missing file is no error here, so the first save in a new folder passes. If both files are
    // unusable, the message names the error of the one read last.
    const TOptionElements read = ReadOptionElements(std::filesystem::path(ConfigFolder()) / name, root);
    if (!read.error.empty()) saveError_ = read.error;
  }
  // The grid cells are checked before the ini file is written, so a bad cell does not leave the
  // settings half saved.
  if (saveError_.empty()) saveError_ = CheckQuickEntrustSetCells();
  if (saveError_.empty() && !platform::IniFile(FIniPath).writeStrings(SaveStrings()))
    saveError_ = std::filesystem::path(FIniPath).filename().string() + ": 写入失败";
  // From the ini file onwards each write runs only if everything before it succeeded. The first
  // failure skips the remaining files, while what was already written stays.
  if (saveError_.empty()) saveError_ = SaveQuickEntrustSet();
  if (saveError_.empty()) saveError_ = SaveQuickRules();
  if (saveError_.empty() && options_.quickCloseAndReminders) saveError_ = SaveQuickCloseRules();
  // After a failure the dialog stays open with the entries intact, so OK can be pressed again. It
  // is accepted only when every step has succeeded.
  if (!saveError_.empty()) {
    platform::ui::messageBox(this, "委托参数保存失败：" + saveError_, "错误提示", MsgIcon::Error,
                             MsgButtons::Ok);
    return;
  }
  accept();
}

}  // namespace fxdesk
