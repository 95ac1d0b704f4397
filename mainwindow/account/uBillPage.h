#pragma once
// The settlement-bill page (结算单查询, tsQueryBill) of both editions: the bill
// query by parts into bill.prn of the user folder, its memo, Save As,
// confirmation and printing, and the button of the margin-monitoring
// centre's bill site. The page owns its controls; what it sends and what a
// finished bill sets off go through its owner's TBillPageHost.
//
// A bill asked for by the post-login steps (QueryBillForStep) tells its
// owner so when it ends, with its last part or its failure; the owner moves
// the steps on. A bill asked for from the page is the page's alone.

#include <QWidget>
#include <cstdint>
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

inline constexpr const char* kBillFileName = "bill.prn";
inline constexpr const char* kBillPdfFileName = "bill.pdf";
// The helper library that prints the bill file.
inline constexpr const char* kPrinterLibrary = "Printer.dll";
inline constexpr const char* kCfmmcMarkerName = "ShowCfmmcBill.ini";

struct TBillPageHost {
  // Request 1521 for one part of the bill (part 0 first); monthly: the
  // monthly bill; date: the picked date as yyyymmdd.
  std::function<void(bool monthly, std::int32_t date, std::int32_t part)> queryPart;
  // The bill confirmation.
  std::function<void()> confirm;
  // The printing helper with the bill file.
  std::function<void(const std::filesystem::path& billFile)> print;
  // A bill ended: ok with its last part, else failed or cut short. forSteps:
  // the post-login steps asked for it and wait for this.
  std::function<void(bool ok, bool forSteps)> billDone;
  // "查询监控中心结算单".
  std::function<void()> openCfmmcSite;
};

class TBillPage;
// The last bill date the system messages give ("yyyy-mm-dd" or "YYYYMMDD"):
// the main window's day number (yyyymmdd) and the bill page's picker follow
// it; text that is no date changes neither.
void ApplyBillDayDate(std::string_view date, std::int32_t& dayNumber, TBillPage* page);

class TBillPage : public QWidget {
  Q_OBJECT

 public:
  explicit TBillPage(TBillPageHost host, QWidget* parent = nullptr);

  // The user folder (bill.prn, bill.pdf).
  // The folder is known once the post-login steps made it: the page asks
  // for it each time.
  std::function<std::filesystem::path()> userDir = [] { return std::filesystem::path(); };
  std::filesystem::path UserDir() const { return userDir(); }
  // dtpBillDayDate from "yyyy-mm-dd" or "YYYYMMDD"; picked date as yyyymmdd.
  void SetBillDayDate(std::string_view date);
  std::int32_t BillDayDate() const;

  // Collecting operations the bill answer calls: "-1" starts a bill, a part
  // number asks for the next part, "e" ends it.
  void QueryBill(std::string_view part);
  // The post-login steps' bill: from the first part; its end is reported as
  // theirs.
  void QueryBillForStep();
  bool StepWaiting() const { return forSteps_; }
  // The steps went on without their bill: what still comes of it is the
  // page's own (shown here, moving no step).
  void EndStepWait() { forSteps_ = false; }
  void AppendBillText(std::string_view text);
  // The bill answer failed: what was collected is dropped and the page says so.
  void BillQueryFailed(std::string_view reason);
  void ConfirmBill();

  // Handlers.
  void btnQueriBillReportClick();
  void cbbBillTypeChange();
  void btnSaveAsClick();
  void btnConfirmBillClick();
  void btnPrintClick();
  void btnQueryCfmmcBillClick();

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
  std::function<std::uint32_t()> ticks;

 private:
  void ShowBillFile();
  void SetMemoNote(const std::string& text);
  void BillDone(bool ok);

  TBillPageHost host_;
  TBillCollector collector_;
  TQueryThrottle throttle_{5000};
  bool forSteps_ = false;
};

}  // namespace fxdesk
