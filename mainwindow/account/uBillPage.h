#pragma once
// The settlement-bill page (结算单查询, tsQueryBill): the bill query by parts,
// its memo, Save As, confirmation and printing, and the margin-monitoring
// centre's bill site. The page owns its controls; it sends through
// IAccountLink and reaches the main window through its services.

#include <QWidget>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "mainwindow/account/uAccountRules.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fxdesk {

class IMainWindowServices;
class IAccountLink;

inline constexpr const char* kBillFileName = "bill.prn";
inline constexpr const char* kBillPdfFileName = "bill.pdf";
// The helper library that prints the bill file.
inline constexpr const char* kPrinterLibrary = "Printer.dll";
inline constexpr const char* kCfmmcMarkerName = "ShowCfmmcBill.ini";

class TBillPage : public QWidget {
  Q_OBJECT

 public:
  TBillPage(IMainWindowServices& services, IAccountLink& link, QWidget* parent = nullptr);

  // The user folder (bill.prn, bill.pdf, the centre's marker).
  // The folder is known once the post-login steps made it: the page asks
  // for it each time.
  std::function<std::filesystem::path()> userDir = [] { return std::filesystem::path(); };
  std::filesystem::path UserDir() const { return userDir(); }
  // dtpBillDayDate from "yyyy-mm-dd" or "YYYYMMDD"; picked date as yyyymmdd.
  void SetBillDayDate(std::string_view date);
  std::int32_t BillDayDate() const;

  // Collecting operations the bill answer calls.
  void QueryBill(std::string_view part);
  void AppendBillText(std::string_view text);
  // The bill answer failed: what was collected is dropped and the page says so.
  void BillQueryFailed(std::string_view reason);
  void ConfirmBill();
  void OpenCfmmcBillSite(int automatic);
  void RequestCfmmcKey();

  // Handlers.
  void btnQueriBillReportClick();
  void cbbBillTypeChange();
  void btnSaveAsClick();
  void btnConfirmBillClick();
  void btnPrintClick();
  void btnQueryCfmmcBillClick() { OpenCfmmcBillSite(1); }

  QLabel* lblBillType = nullptr;  // "查询类型"
  QComboBox* cbbBillType = nullptr;
  QDateEdit* dtpBillDayDate = nullptr;
  QPushButton* btnQueriBillReport = nullptr;
  QPushButton* btnConfirmBill = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnSaveAs = nullptr;
  QPushButton* btnQueryCfmmcBill = nullptr;
  QPlainTextEdit* mmoBillReport = nullptr;

  // Seams tests replace.
  std::function<std::filesystem::path(QWidget*, const std::filesystem::path& suggested)> dlgSaveBill;
  std::function<bool(const std::string& address)> openAddress;
  std::function<std::uint32_t()> ticks;
  std::function<std::time_t()> now;
  std::string cfmmcSite{kDefaultCfmmcSite};

 private:
  void ShowBillFile();
  void SetMemoNote(const std::string& text);

  IMainWindowServices& services_;
  IAccountLink& link_;
  TBillCollector collector_;
  TQueryThrottle throttle_{5000};
};

}  // namespace fxdesk
