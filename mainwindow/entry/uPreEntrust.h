#pragma once
// Pre-orders of the main window: "预埋" stores the order of the entry panel in
// PreEntrust.xml of the account folder instead of sending it; on the trade
// page "预埋挂单" the selected pre-orders are sent (bottom row first) or
// deleted. A pre-order leaves the list only when its send went out; one whose
// exchange or trading code cannot be found any more is reported and kept.

#include <QObject>
#include <filesystem>
#include <optional>
#include <string>

#include "tradelink/records/uEntrustRecord.h"

class QCheckBox;
class QPushButton;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class IPreEntrustTarget {
 public:
  virtual ~IPreEntrustTarget() = default;
  // The entry panel's ValidateEntrust with all its checks and messages: the
  // order to store, or nullopt when refused.
  virtual std::optional<TEntrustRecord> ValidateEntrust() = 0;
  virtual bool BillUnconfirmed() = 0;
  virtual void ShowStatus(const std::string& text, bool error) = 0;
  // GetContractExchType: empty when the contract is unknown.
  virtual std::string GetContractExchType(const std::string& code) = 0;
  // GetFuturesAccount with the session's token: fills futures_account (and
  // the trading-code fields) and token; false when no trading code is found.
  virtual bool FillAccountAndToken(TEntrustRecord& record) = 0;
  // ConfirmAndSendEntrust: true when the order went out (not declined).
  virtual bool ConfirmAndSendEntrust(TEntrustRecord& record, const std::string& sourceText) = 0;
  // FillPreEntrustGrid from the file's unsent pre-orders.
  virtual void RefillPreEntrustGrid() = 0;
  virtual void ShowPreEntrustPage() = 0;
};

class TPreEntrust : public QObject {
  Q_OBJECT

 public:
  // grid: AdvGridPreEntrust (columns ContractCode, PreEntrustNo, Selected).
  TPreEntrust(IPreEntrustTarget& target, platform::ui::StringGrid& grid, QWidget* buttonParent);

  void SetUserDir(const std::filesystem::path& userDir) { file_ = userDir / "PreEntrust.xml"; }
  const std::filesystem::path& File() const { return file_; }

  QPushButton* btnSendPreEntrust = nullptr;
  QPushButton* btnDeletePreEntrust = nullptr;
  QCheckBox* chkSelectAll = nullptr;
  // The panel's "预埋" button is the entry panel's; it calls btnPreEntrustClick.
  void btnPreEntrustClick();
  void chkSelectAllClick();
  void btnDeletePreEntrustClick();
  void btnSendPreEntrustClick();

 private:
  bool GridEmpty() const;
  std::string Cell(const char* column, int row) const;

  IPreEntrustTarget& target_;
  platform::ui::StringGrid& grid_;
  std::filesystem::path file_;
};

}  // namespace fxdesk
