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

#include "platform/ui/MessageBoxes.h"
#include "tradelink/records/uEntrustRecord.h"

class QCheckBox;
class QPushButton;
class QWidget;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

// What the pre-order flow (grid, ticks, delete, send loop) needs of a
// window; the editions differ in their order records, so storing and sending
// one pre-order are theirs.
class IPreEntrustHost {
 public:
  virtual ~IPreEntrustHost() = default;
  // The refusal of an opening order while the bill waits for its
  // confirmation (uBillWord.h); empty when it waits for nothing.
  virtual std::string BillRefusal() = 0;
  virtual void ShowStatus(const std::string& text, bool error) = 0;
  // FillPreEntrustGrid from the file's unsent pre-orders.
  virtual void RefillPreEntrustGrid() = 0;
  virtual void ShowPreEntrustPage() = 0;
  // Validates the entry and adds it to the file; false when refused (the
  // reason is shown).
  virtual bool StorePreEntrust(const std::filesystem::path& file, const std::string& time) = 0;
  // Sends the stored pre-order id; true only when its request went out (the
  // pre-order is then marked sent). futuAccount: the row's trading code.
  virtual bool SendPreEntrust(const std::filesystem::path& file, const std::string& id,
                              const std::string& futuAccount) = 0;
};

// The pre-order could not be stored (the file could not be written).
inline constexpr std::string_view kPreEntrustNotStoredText = "预埋单保存失败";

// Stores a validated order (none: refused, its reason already shown) through
// an edition's toolkit; false with a status text when nothing was added.
template <class ToolKit, class Record>
bool AddValidatedPreEntrust(IPreEntrustHost& host, const std::filesystem::path& file, const std::string& time,
                            const std::optional<Record>& record) {
  if (!record) return false;
  std::string error;
  if (!ToolKit::AddPreEntrust(file, *record, time, &error).empty()) return true;
  // The trader must know the order is not kept: a box, which no later
  // answer on the status line can hide.
  const std::string text = error.empty() ? std::string(kPreEntrustNotStoredText)
                                         : std::string(kPreEntrustNotStoredText) + "：" + error;
  host.ShowStatus(text, true);
  platform::ui::messageBox(nullptr, text, "错误提示", platform::ui::MsgIcon::Error);
  return false;
}

// fxdesk's host: its order record and trading-code lookup.
class IPreEntrustTarget : public IPreEntrustHost {
 public:
  // The entry panel's ValidateEntrust with all its checks and messages: the
  // order to store, or nullopt when refused.
  virtual std::optional<TEntrustRecord> ValidateEntrust() = 0;
  // GetContractExchType: empty when the contract is unknown.
  virtual std::string GetContractExchType(const std::string& code) = 0;
  // GetFuturesAccount with the session's token: fills futures_account (and
  // the trading-code fields) and token; false when no trading code is found.
  virtual bool FillAccountAndToken(TEntrustRecord& record) = 0;
  // ConfirmAndSendEntrust: true when the order went out (not declined).
  virtual bool ConfirmAndSendEntrust(TEntrustRecord& record, const std::string& sourceText) = 0;

  bool StorePreEntrust(const std::filesystem::path& file, const std::string& time) override;
  bool SendPreEntrust(const std::filesystem::path& file, const std::string& id,
                      const std::string& futuAccount) override;
};

class TPreEntrust : public QObject {
  Q_OBJECT

 public:
  // grid: AdvGridPreEntrust (columns ContractCode, PreEntrustNo, Selected).
  TPreEntrust(IPreEntrustHost& target, platform::ui::StringGrid& grid, QWidget* buttonParent);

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

  IPreEntrustHost& target_;
  platform::ui::StringGrid& grid_;
  std::filesystem::path file_;
};

}  // namespace fxdesk
