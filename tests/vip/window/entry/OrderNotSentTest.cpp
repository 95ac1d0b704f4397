// An order the trade link does not take, in both editions' entries: a typed
// order is refused at once with the dead-link text and keeps what the trader
// typed, and a pre-order sent meanwhile stays pending until it really went
// out. Each edition runs its real entry and pre-order page over its recording
// window, whose trade link sends orders as the main windows do.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "EntryFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uPreEntrust.h"
#include "mainwindow/entry/uPreEntrustWiring.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/ui/StringGrid.h"
#include "support/NoBoxByDefault.h"
#include "support/TempDir.h"
#include "tradelink/links/uOrderSent.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/entry/uPreEntrustPage.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::StringGrid;

// A trade link that takes orders while it is up.
template <class Record>
struct TStubLink {
  bool up = true;
  std::vector<Record> sent;
  fxdesk::TOrderSent SendEntrust(const Record& record) {
    if (!up) return fxdesk::TOrderSent::LinkDown;
    sent.push_back(record);
    return fxdesk::TOrderSent::Sent;
  }
};

std::string Field(const std::string& row, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = row.find(';', start) + 1;
  return row.substr(start, row.find(';', start) - start);
}

// The pre-order page's grid and its refill from the file's pending rows.
struct TPreOrderGrid {
  QWidget page;
  StringGrid grid{&page};
  TPreOrderGrid() {
    grid.setColumns({{"ContractCode", 0, "合约", 60},
                     {"PreEntrustNo", 0, "", 0},
                     {"FutuAccount", 0, "编码", 60},
                     {"Selected", 0, "", 30, {}, true}});
  }
  // tradingCodeField: the listed row's field with the trading code, -1 for
  // none.
  template <class ToolKit>
  void Refill(const fs::path& file, int tradingCodeField) {
    grid.setRowCount(2);
    grid.clearCells();
    std::vector<std::string> rows;
    ToolKit::ListPreEntrusts(file, rows, ",0,");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) grid.insertRows(grid.rowCount());
      const int row = static_cast<int>(i) + 1;
      grid.setCell(1, row, Field(rows[i], 0));
      grid.setCell(0, row, Field(rows[i], 1));
      if (tradingCodeField >= 0) grid.setCell(2, row, Field(rows[i], tradingCodeField));
    }
  }
  template <class ToolKit>
  static std::size_t Pending(const fs::path& file) {
    std::vector<std::string> rows;
    ToolKit::ListPreEntrusts(file, rows, ",0,");
    return rows.size();
  }
};

// fxdesk: the entry panel over the main window's services, whose SendEntrust
// is the main window's.
class DeskEdition {
 public:
  struct Main : fxdesk::testing::FakeMainWindowServices {
    TStubLink<fxdesk::TEntrustRecord> link;
    bool SendEntrust(const fxdesk::TEntrustRecord& record) override {
      return fxdesk::SendOrder(&link, record, *this);
    }
  };

  explicit DeskEdition(const fs::path& dir) {
    main_.contractExchType = "F1";
    auto c = std::make_unique<fxdesk::TContractInfo>();
    *c = {};
    platform::writeFixed(c->contract_code, "SR601");
    platform::writeFixed(c->futu_exch_type, "F1");
    c->futu_price_step = 1;
    main_.lists.FContractList.emplace("SR601", std::move(c));
    fxdesk::SetSessionFundAccount(main_.session, "80001234");
    window_.resize(900, 400);
    auto* pnlEntrust = new QWidget(&window_);
    pnlEntrust->setGeometry(0, 100, 181, 300);
    auto* strip = new QWidget(&window_);
    strip->setGeometry(0, 0, 900, 85);
    panel_ = std::make_unique<fxdesk::TEntryPanel>(main_, pnlEntrust, strip);
    panel_->ApplySettings(fxdesk::DefaultTradeSettings(dir), dir);
    fxdesk::TPreEntrustPageHooks hooks;
    hooks.RefillGrid = [this] { grid_.Refill<fxdesk::TBusinessToolKit>(pre_->PreEntrust().File(), -1); };
    pre_ = std::make_unique<fxdesk::TMainPreEntrust>(main_, *panel_, grid_.page, grid_.grid, hooks);
    pre_->PreEntrust().SetUserDir(dir);
    window_.show();
  }

  void SetLinkUp(bool up) { main_.link.up = up; }
  void Fill(const char* price, const char* amount) {
    panel_->Box().SetCodeText("SR601");
    panel_->edtEntrustPrice->setText(QString::fromUtf8(price));
    panel_->edtEntrustAmount->setText(QString::fromUtf8(amount));
  }
  QPushButton* OrderButton() { return panel_->btnEntrust; }
  QPushButton* PreOrderButton() { return pre_->btnPreEntrust; }
  fxdesk::TPreEntrust& PreOrders() { return pre_->PreEntrust(); }
  std::size_t PendingPreOrders() {
    return TPreOrderGrid::Pending<fxdesk::TBusinessToolKit>(PreOrders().File());
  }

  std::string Price() const { return panel_->edtEntrustPrice->text().toStdString(); }
  std::string Amount() const { return panel_->edtEntrustAmount->text().toStdString(); }
  std::size_t Sent() const { return main_.link.sent.size(); }
  std::string Status() const { return main_.StatusText(); }
  std::pair<int, std::string> LastHint() const {
    if (main_.entrustHints.empty()) return {};
    return {main_.entrustHints.back().kind, main_.entrustHints.back().text};
  }
  std::vector<std::string> OrderLog() const { return main_.LogTexts(1); }
  std::size_t Waiting() const { return main_.waitingAnswers.size(); }

 private:
  Main main_;
  QWidget window_;
  TPreOrderGrid grid_;
  std::unique_ptr<fxdesk::TEntryPanel> panel_;
  std::unique_ptr<fxdesk::TMainPreEntrust> pre_;
};

// The VIP edition: the order entry with the main window's hooks.
class VipEdition {
 public:
  explicit VipEdition(const fs::path& dir) {
    vipentry_test::FillAccount(main_);
    window_.resize(400, 500);
    auto* pnlEntrust = new QWidget(&window_);
    pnlEntrust->setGeometry(0, 0, 181, 400);
    vip::TEntryHooks hooks;
    hooks.SendCheckContract = [](const vip::TEntrustRecord&) { return true; };
    hooks.SendEntrust = [this](const vip::TEntrustRecord& r) { return fxdesk::SendOrder(&link_, r, main_); };
    hooks.ShowWaitingAnswer = [this](std::int32_t fn) { waiting_.push_back(fn); };
    entry_ = std::make_unique<vip::TOrderEntry>(main_, pnlEntrust, std::move(hooks));
    entry_->ApplyOptions(fxdesk::TEntryOptions{}, dir);
    preButton_ = new QPushButton(QStringLiteral("预埋"), &window_);
    vip::TMainPreEntrust::THooks preHooks;
    preHooks.RefillGrid = [this] { grid_.Refill<vip::TBusinessToolKit>(pre_->PreEntrust().File(), 8); };
    pre_ =
        std::make_unique<vip::TMainPreEntrust>(main_, *entry_, grid_.page, grid_.grid, *preButton_, preHooks);
    pre_->SetUserDir(dir);
    window_.show();
  }

  void SetLinkUp(bool up) { link_.up = up; }
  void Fill(const char* price, const char* amount) {
    entry_->SetCodeText("SR601");
    entry_->SetCodeHint("F1");
    entry_->FillTradingCodeCombo("F1");
    entry_->edtEntrustPrice->setText(QString::fromUtf8(price));
    entry_->edtEntrustAmount->setText(QString::fromUtf8(amount));
  }
  QPushButton* OrderButton() { return entry_->btnEntrust; }
  QPushButton* PreOrderButton() { return preButton_; }
  fxdesk::TPreEntrust& PreOrders() { return pre_->PreEntrust(); }
  std::size_t PendingPreOrders() { return TPreOrderGrid::Pending<vip::TBusinessToolKit>(PreOrders().File()); }

  std::string Price() const { return entry_->edtEntrustPrice->text().toStdString(); }
  std::string Amount() const { return entry_->edtEntrustAmount->text().toStdString(); }
  std::size_t Sent() const { return link_.sent.size(); }
  std::string Status() const { return main_.LastStatus(); }
  std::pair<int, std::string> LastHint() const {
    return main_.hints.empty() ? std::pair<int, std::string>{} : main_.hints.back();
  }
  std::vector<std::string> OrderLog() const {
    std::vector<std::string> out;
    for (const auto& l : main_.logs)
      if (l.kind == vip::kLogEntrust) out.push_back(l.text);
    return out;
  }
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  vipentry_test::Fake main_;
  TStubLink<vip::TEntrustRecord> link_;
  std::vector<std::int32_t> waiting_;
  QWidget window_;
  TPreOrderGrid grid_;
  QPushButton* preButton_ = nullptr;
  std::unique_ptr<vip::TOrderEntry> entry_;
  std::unique_ptr<vip::TMainPreEntrust> pre_;
};

bool LogsAnOrder(const std::vector<std::string>& log) {
  for (const std::string& line : log)
    if (line.find("委托单：") != std::string::npos) return true;
  return false;
}

template <class Edition>
class OrderNotSent : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::ui::setMessageBoxPresenter(&boxes_);
    fxtest::failOnUnscriptedBoxes(boxes_);
    edition_ = std::make_unique<Edition>(dir_);
  }
  void TearDown() override {
    edition_.reset();
    platform::ui::setMessageBoxPresenter(nullptr);
    TempDirTest::TearDown();
  }
  void SendPreOrders() {
    fxdesk::TPreEntrust& pre = edition_->PreOrders();
    if (!pre.chkSelectAll->isChecked()) pre.chkSelectAll->click();
    pre.btnSendPreEntrust->click();
  }

  platform::ui::ScriptedPresenter boxes_;
  std::unique_ptr<Edition> edition_;
};

using Editions = ::testing::Types<DeskEdition, VipEdition>;
TYPED_TEST_SUITE(OrderNotSent, Editions);

TYPED_TEST(OrderNotSent, ATypedOrderOnADeadLinkIsRefusedAtOnceAndKeepsWhatWasTyped) {
  auto& e = *this->edition_;
  e.SetLinkUp(false);
  e.Fill("5600", "3");
  e.OrderButton()->click();
  EXPECT_EQ(e.Status(), fxdesk::kEntrustNotSentText);
  EXPECT_EQ(e.LastHint(), (std::pair<int, std::string>{-1, std::string(fxdesk::kEntrustNotSentText)}));
  EXPECT_EQ(e.Price(), "5600");
  EXPECT_EQ(e.Amount(), "3");
  EXPECT_FALSE(LogsAnOrder(e.OrderLog()));
  EXPECT_EQ(e.Waiting(), 0u) << "nothing waits for an answer that cannot come";
  EXPECT_EQ(e.Sent(), 0u);

  // The same order once the link is back goes out, is logged and awaited.
  e.SetLinkUp(true);
  e.OrderButton()->click();
  EXPECT_EQ(e.Sent(), 1u);
  EXPECT_TRUE(LogsAnOrder(e.OrderLog()));
  EXPECT_EQ(e.Waiting(), 1u);
  EXPECT_EQ(e.Price(), "");
  EXPECT_EQ(e.Amount(), "");
}

TYPED_TEST(OrderNotSent, APreOrderSentOnADeadLinkStaysPendingUntilItWentOut) {
  auto& e = *this->edition_;
  e.Fill("5601", "2");
  e.PreOrderButton()->click();
  ASSERT_EQ(e.PendingPreOrders(), 1u);

  e.SetLinkUp(false);
  this->SendPreOrders();
  EXPECT_EQ(e.Sent(), 0u);
  EXPECT_EQ(e.PendingPreOrders(), 1u) << "a pre-order that did not go out is still offered";
  EXPECT_EQ(e.Status(), fxdesk::kEntrustNotSentText);
  EXPECT_FALSE(LogsAnOrder(e.OrderLog()));

  e.SetLinkUp(true);
  this->SendPreOrders();
  EXPECT_EQ(e.Sent(), 1u);
  EXPECT_EQ(e.PendingPreOrders(), 0u);
  EXPECT_TRUE(LogsAnOrder(e.OrderLog()));
}

}  // namespace
