/*
 * Extends fxdesk's order-entry settings dialog with a task-bar title switch and a default trading
 * code for one-click orders. The constructor adjusts inherited controls and adds the new ones.
 * SetTradingCodes only stores the list and LoadEditionSettings fills the combo from it, so the
 * codes must be set before the settings are loaded. SaveEditionStrings turns the controls back
 * into ini values.
 */
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <utility>

#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "vip/dialogs/quickentry/uEntrustConfigRules.h"

namespace vip {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TfrmEntrustConfig::TfrmEntrustConfig(QWidget* parent)
    : fxdesk::TfrmEntrustConfig(parent, kEntrustConfigOptions) {
  // The last cancel-all choice warns that it reaches orders the window does
  // not show.
  cbbWithdrawType->setItemText(3, QStringLiteral("撤销所有可撤委托(包括界面可能不可见的委托,慎用!)"));
  // The two cancel-all hints belong to the key edit and the choice, not to
  // their captions.
  for (auto [caption, control] : {std::pair<QWidget*, QWidget*>{lbl11, edtWithDrwAllHotKey},
                                  std::pair<QWidget*, QWidget*>{lbl12, cbbWithdrawType}}) {
    // Copied before the caption's own hint goes: setting an invalid QVariant removes a dynamic
    // property.
    control->setProperty("hintText", caption->property("hintText"));
    control->installEventFilter(this);
    caption->setProperty("hintText", QVariant());
  }
  chkShowNameOnTask = new QCheckBox(QStringLiteral("任务栏标题显示当前用户资金账号和姓名"), ts1);
  chkShowNameOnTask->setObjectName(QStringLiteral("chkShowNameOnTask"));
  chkShowNameOnTask->setProperty("hintText", QStringLiteral("在任务栏标题处显示当前用户的资产账号和姓名."));
  chkShowNameOnTask->installEventFilter(this);
  if (auto* grid = qobject_cast<QGridLayout*>(ts1->layout()))
    grid->addWidget(chkShowNameOnTask, grid->rowCount(), 0, 1, 2);

  QWidget* mode2 = pgcQuickSet->widget(1);
  cbbDefaultFutuAccount = new QComboBox(mode2);
  cbbDefaultFutuAccount->setObjectName(QStringLiteral("cbbDefaultFutuAccount"));
  // The whole "code|投机" text shows, not a cut-off code.
  cbbDefaultFutuAccount->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Has no parent yet; addLayout below hands it to the page's layout.
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("一键下单(仅对中金交易所)默认使用"), mode2));
  row->addWidget(cbbDefaultFutuAccount);
  row->addWidget(new QLabel(QStringLiteral("交易编码"), mode2));
  row->addStretch();
  if (auto* box = qobject_cast<QBoxLayout*>(mode2->layout())) box->addLayout(row);
  resize(541, 440);
}

void TfrmEntrustConfig::SetTradingCodes(std::vector<std::pair<std::string, std::string>> codes) {
  tradingCodes_ = std::move(codes);
}

void TfrmEntrustConfig::LoadEditionSettings(const platform::IniFile& ini) {
  // With no stored value the default 1 leaves the box ticked.
  chkShowNameOnTask->setChecked(ini.readInteger("Param", "ShowNameOnTask", 1) != 0);
  // Emptied first so that loading again does not list the codes twice.
  cbbDefaultFutuAccount->clear();
  std::vector<std::string> names;
  for (const auto& [name, shown] : tradingCodes_) {
    // names and the combo grow in step, so an index found in names is also the combo's. An empty
    // list gives -1, which selects nothing.
    names.push_back(name);
    cbbDefaultFutuAccount->addItem(Q(shown));
  }
  cbbDefaultFutuAccount->setCurrentIndex(
      DefaultCodeIndex(names, ini.readString("Param", "DefaultFutuAccount")));
}

void TfrmEntrustConfig::SaveEditionStrings(std::vector<platform::IniFile::Value>& v) const {
  v.push_back({"Param", "ShowNameOnTask", chkShowNameOnTask->isChecked() ? "1" : "0"});
  // The combo shows "code|投机": the trading code is the part before "|".
  const std::string shown = cbbDefaultFutuAccount->currentText().toStdString();
  // "0123|投机" is stored as the scrambled "0123"; text without "|" is taken whole, and an empty
  // combo stores an empty value. On loading, the code is compared with the first part of each
  // pair, so that name must equal the text before "|" or the choice falls back to the first entry.
  v.push_back({"Param", "DefaultFutuAccount", StoredDefaultCode(shown.substr(0, shown.find('|')))});
}

// An empty result accepts the key.
std::string TfrmEntrustConfig::WithdrawAllKeyRefusal(const std::string& text) const {
  return CheckWithdrawAllKey(text, [this](std::string_view k) { return IsMenuShortCutText(k); });
}

}  // namespace vip
