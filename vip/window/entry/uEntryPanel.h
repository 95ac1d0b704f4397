#pragma once
// The VIP main window's order-entry panel: its controls and their places.
// The entry switches between a vertical block beside the trade tables
// (pnlEntrust, 181 wide) and a horizontal strip above them
// (pnlEntrustHorizontal, 85 high), by ZiZizuv.ini [EntrustOrder] Style; the
// five input fields follow the user's [EntrustOrder] Order, placed by
// fxdesk's TSetEntrustOrder with the VIP parameter set (a trading-code field
// beside the code, five information boxes, the tab order fixed by field).
// The depth-of-market panel and its check box "行情盘口" move with the
// layout: into the price panel for the strip, back beside the trade tables
// for the block.

#include <QObject>
#include <filesystem>
#include <functional>

#include "dialogs/orders/uRCSetEntrustOrder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace fxdesk {
class TInfoBox;
class TUpDown;
}  // namespace fxdesk

namespace vip {

class TOrderEntry;

class TEntryPanel : public QObject {
  Q_OBJECT

 public:
  // The panels the main window docks; setExtent changes a docked panel's
  // width or height.
  struct TPanels {
    QWidget* pnlEntrust = nullptr;            // left of the trade tables
    QWidget* pnlEntrustHorizontal = nullptr;  // above the trade tables
    QWidget* pnlPrice = nullptr;              // the price panel
    QWidget* pnlCenter = nullptr;             // holds pnlLevelPrice in the block layout
    QWidget* pnlLevelPrice = nullptr;         // the depth-of-market frame's panel
    std::function<void(QWidget* panel, int extent)> setExtent;
  };

  // entry: the order entry whose input and information controls this
  // layout places.
  TEntryPanel(TPanels panels, const TOrderEntry& entry);
  ~TEntryPanel() override;

  // TfrmMain.SetEntryLayout.
  void SetEntryLayout(bool horizontal);
  // TfrmMain.ApplyEntryOrder: the controls in the account folder's order;
  // the first field's number kept.
  void ApplyEntryOrder(const std::filesystem::path& accountDir);
  // TfrmMain.FocusFirstEntryControl.
  void FocusFirstEntryControl();

  bool Horizontal() const { return horizontal_; }
  // FFirstEntryControl: 1 code, 2 direction, 3 open/close, 4 price,
  // 5 quantity.
  int FirstEntryControl() const { return firstEntryControl_; }
  fxdesk::TEntryControls Controls() const;
  fxdesk::TInfoBoxes InfoBoxes() const;

  QWidget* pnlEntrustInput = nullptr;
  QWidget* pnlEntrustInfo = nullptr;
  QLabel* lblEntrustCode = nullptr;
  QComboBox* cbbEntrustCode = nullptr;
  QLabel* lblFuturesAccount = nullptr;
  QComboBox* cbbFuturesAccount = nullptr;
  QLabel* lblEntrustBS = nullptr;
  QComboBox* cbbEntrustBS = nullptr;
  QLabel* lblEntrustKP = nullptr;
  QComboBox* cbbEntrustKP = nullptr;
  QLabel* lblEntrustPrice = nullptr;
  QLineEdit* edtEntrustPrice = nullptr;
  fxdesk::TUpDown* udEntrustPrice = nullptr;
  QLabel* lblEntrustAmount = nullptr;
  QLineEdit* edtEntrustAmount = nullptr;
  fxdesk::TUpDown* udEntrustAmount = nullptr;
  QCheckBox* chkHedge = nullptr;
  QLabel* lblHedge = nullptr;
  QPushButton* btnEntrust = nullptr;
  QCheckBox* chkQuickEntrust = nullptr;
  QLabel* lblRealQuickEntrust = nullptr;
  QPushButton* btnPreEntrust = nullptr;
  QCheckBox* chkShowLevelPrice = nullptr;  // "行情盘口"
  fxdesk::TInfoBox* lbledtEnableMoney = nullptr;
  fxdesk::TInfoBox* lbledtHoldInfo = nullptr;
  fxdesk::TInfoBox* lbledtEnableAmount = nullptr;
  fxdesk::TInfoBox* lbledtDownLimit = nullptr;
  fxdesk::TInfoBox* lbledtUpLimit = nullptr;

 protected:
  // The price panel or the depth frame resized: the box keeps its place.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // In the horizontal layout "行情盘口" sits 10 pixels left of the depth
  // frame at the price panel's right edge (at the edge itself while the
  // frame is hidden), wherever the window's size and the box put the frame.
  void PlaceDepthBox();
  void Reparent(QWidget* parent, std::initializer_list<QWidget*> widgets);
  void AdoptControls(const TOrderEntry& entry);

  TPanels panels_;
  bool horizontal_ = false;
  int firstEntryControl_ = 1;
};

}  // namespace vip
