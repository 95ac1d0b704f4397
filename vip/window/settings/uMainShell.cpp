/*
 * Ties the shared shell to this edition's timers, menu entries and clock bar. The constructor only
 * wires things up: menu actions and timer hooks are set to call back into the shell, while the
 * shell reaches the rest of the window through its context and its own hooks. Start reads the
 * operator's menu flags and sets the timers going, so the operator record has to be filled by
 * then. Stop and the destructor both halt the timers. The hooks for the price panel and the
 * system-message window are optional and are tested before each call.
 */
#include "vip/window/settings/uMainShell.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <algorithm>

#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmLogView.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "mainwindow/startup/uExchangeClocks.h"
#include "platform/core/LocalTime.h"
#include "platform/core/System.h"
#include "platform/core/TextUtil.h"
#include "tradelink/threads/uLogWriter.h"
#include "vip/dialogs/lock/uLockDialogs.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/window/settings/uTradeSettings.h"

namespace vip {

namespace {

// The lock screen types the password into this edition's masked edit.
fxdesk::TShellCommon::TContext WithVipLock(fxdesk::TShellCommon::TContext context) {
  // Put in before the base class is constructed, so the shared shell holds this factory from the
  // start; one already in the context is replaced.
  context.newLockDialog = [] { return std::make_unique<fxdesk::TfrmLock>(nullptr, LockOptions()); };
  return context;
}

}  // namespace

TMainShell::TMainShell(TContext context, IMainWindowServices& services, fxdesk::ILinkReconnect& links,
                       fxdesk::IShellTimerHost& timerHost, std::vector<std::string>& reconnectQueue,
                       int linkWaitMs)
    : fxdesk::TShellCommon(WithVipLock(std::move(context))), services_(services) {
  setObjectName(QStringLiteral("MainShell"));
  ClockBar()->setObjectName(QStringLiteral("pnlExchTime"));
  timers_ =
      std::make_unique<TMainTimers>(timerHost, services_.Lists().FMessageList, reconnectQueue, linkWaitMs);
  timers_->SetLinks(&links);

  hooks_.OpenDocument = [](std::string_view target) { return platform::shellOpen(target); };
  hooks_.StartProgram = [](const std::filesystem::path& program, std::string_view argument) {
    return platform::startProgram(program, argument);
  };
  hooks_.Unlocked = [this] { timers_->UserInput(); };

  auto& actions = MainMenu().Actions();
  actions["mniNEntrustLog"] = [this] { mniNEntrustLogClick(); };
  actions["NShowSysMsg"] = [this] { NShowSysMsgClick(); };

  // These hooks capture the bare this pointer, so no timer may fire once the shell is going away.
  auto& t = timers_->Hooks();
  t.UpdateClocks = [this] { ShowExchangeClocks(); };
  t.LockScreen = [this] { NLockScreenClick(); };
  t.ShowToast = [this](const std::string& line) {
    // ShowMsgHint takes no arguments, so the picture and the line go into the toast's fields
    // before the call.
    Toasts().FlashImg = SysMsgImage();
    Toasts().Text = line;
    Toasts().ShowMsgHint();
  };
  t.StartUpdate = [this] { NUpdateClick(); };
  t.CloseMainWindow = [this] { Context().window->close(); };
  // One exchange's clock at a time: the bar is as wide as the widest of
  // them, which leaves the notice its room.
  ClockBar()->setMinimumWidth(
      ClockBar()->fontMetrics().horizontalAdvance(QStringLiteral("中金时间：00:00:00")) +
      2 * ClockBar()->margin() + 8);
  // Called once here so that the bar need not wait for the first timer tick to get its text.
  ShowExchangeClocks();
}

// The base call comes first because the width is measured from the label and its Caption. A text
// 200 pixels wide asks for kStartLeft + 204. The minimum only grows: a shorter notice later leaves
// the panel as wide as it was. Without a label the panel is not touched.
void TMainShell::StartMoveHint(const std::string& notice) {
  TShellCommon::StartMoveHint(notice);
  const fxdesk::TMoveLabel* label = MoveLabel();
  if (label == nullptr) return;
  const int whole = fxdesk::TMoveLabel::kStartLeft +
                    label->fontMetrics().horizontalAdvance(QString::fromStdString(label->Caption)) + 4;
  MoveHintPanel()->setMinimumWidth(std::max(MoveHintPanel()->minimumWidth(), whole));
}

// Stopped before the members are destroyed, since the hooks still point at this object.
TMainShell::~TMainShell() { timers_->Stop(); }

// A zero flag hides its entry and any other value shows it; an entry the menu lacks is skipped.
void TMainShell::Start() {
  const TROperator& op = services_.Operator();
  if (QAction* a = MainMenu().Item("mniNPreService")) a->setVisible(op.PreServiceMenu != 0);
  if (QAction* a = MainMenu().Item("mniNQueryHisData")) a->setVisible(op.HisQueryMenu != 0);
  timers_->Start();
}

void TMainShell::Stop() { timers_->Stop(); }

void TMainShell::ApplySettings(const TTradeSettings& settings) {
  QAction* item = MainMenu().Item("NShowPrice");
  if (item == nullptr) return;
  // With the right to see prices the stored choice decides; without it the
  // entry is off and disabled and the price panel goes.
  const bool allowed = services_.Operator().PriceViewAllowed != 0;
  // An operator without the right who has ShowPrice stored as true gets an unchecked, disabled
  // entry and a hidden panel; the stored choice itself is not changed.
  const bool show = allowed && settings.ShowPrice;
  item->setEnabled(allowed);
  item->setChecked(show);
  // Only hiding is done here; when show is true the panel stays as it is.
  if (!show && hooks_.ShowPricePanel) hooks_.ShowPricePanel(false);
}

void TMainShell::ShowExchangeClocks() {
  const platform::LocalTime now = platform::localNow();
  // Milliseconds since local midnight: 01:02:03.004 gives 3600000 + 120000 + 3000 + 4 = 3723004.
  const std::int64_t ms = now.hour * 3600000LL + now.minute * 60000LL + now.second * 1000LL + now.millisecond;
  // Without a text from the rotation the bar keeps the one it shows.
  if (auto text = clockRotation_.Tick(services_.FormState().FExchTimeDiff, ms))
    ClockBar()->setText(QString::fromStdString(*text));
}

void TMainShell::mniNEntrustLogClick() {
  const auto file =
      EntrustLogFileName(platform::trimBlanks(SessionFundAccount(services_.Session())), platform::localNow());
  if (!file) return;
  // One viewer is kept and reused. The QPointer turns null if the viewer is destroyed, for
  // instance along with its parent window, and the next click then makes a new one.
  if (!logView_) logView_ = new fxdesk::TfrmLogView(Context().window);
  logView_->OpenLogFile(*file);
  logView_->show();
  logView_->raise();
}

void TMainShell::NShowSysMsgClick() {
  if (!Showing()) return;
  Toasts().StopFlash();
  if (hooks_.ShowSysMsgWindow) hooks_.ShowSysMsgWindow(0);
}

// Unlike the menu entry, this does not ask Showing first, and it opens the window with kind 1.
void TMainShell::imgSysMsgDblClick() {
  Toasts().StopFlash();
  if (hooks_.ShowSysMsgWindow) hooks_.ShowSysMsgWindow(1);
}

}  // namespace vip
