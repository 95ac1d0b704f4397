#pragma once
// Shared by the VIP fuzz targets that feed answers and pushes: the VIP main
// window as the answer and push handlers reach it. The trade pages are the
// real ones (every grid an answer fills or a report changes), the quotes go
// through the real price-grid painter into five shown price grids that list
// a few contracts, and into the real depth-of-market frame; everything else
// is the recording fake's. Main thread; the window lives until the process
// ends, as the application's does.

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/QtFuzzApp.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uRCPriceGrid.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/tables/uTradeTablesHost.h"

namespace fuzzsupport {

// The contracts the price grids list; the first has no price format.
inline constexpr const char* kVipContracts[] = {"XX9999", "IF2612", "cu2701", "SR701", "m2705"};
inline constexpr int kMostRows = 200;

class VipWindow : public vip::testing::FakeMainWindowServices {
 public:
  explicit VipWindow(std::filesystem::path userDir) : host_(std::move(userDir)) {
    startQtApp();
    new platform::ui::AlignLayout(&panel_);
    panel_.resize(1000, 500);
    tables_ = std::make_unique<vip::TTradeTables>(&panel_, host_);
    panel_.show();
    for (std::size_t page = 0; page < priceGrids_.size(); ++page) {
      auto& grid = priceGrids_[page];
      grid = std::make_unique<platform::ui::StringGrid>();
      grid->setColumns(vip::PriceGridColumns());
      grid->setRowCount(1 + static_cast<int>(std::size(kVipContracts)));
      grid->resize(900, 300);
      grid->show();
      for (const char* code : kVipContracts) painter_.Codes[page].Add(code);
    }
    depth_.show();
  }

  vip::TTradeTables& Tables() { return *tables_; }

  // What one input left in the recording fake is dropped, and a grid that
  // pushed rows have grown is emptied, so that a long run stays small.
  void Forget() {
    for (int id = 0; id <= static_cast<int>(vip::TTradeGrid::AdvGridPreService); ++id)
      if (platform::ui::StringGrid* grid = tables_->Grid(static_cast<vip::TTradeGrid>(id));
          grid != nullptr && grid->rowCount() > kMostRows)
        grid->setRowCount(2);
    calls.clear();
    statuses.clear();
    logs.clear();
    hints.clear();
    captions.clear();
    posted.clear();
    bailQueries.clear();
    grids.fills.clear();
    levelCodes.clear();
    subscriptions.clear();
    contractChecks.clear();
    entrustQueries.clear();
    lists.FMessageList.clear();
    lists.FTradingCodeList.clear();
    lists.FF4AccountList.clear();
    lists.FContractList.clear();
  }

  vip::ITradeGridFillers& Grids() override { return *tables_; }
  int ActiveTradePage() const override { return tables_->ActiveTradePage(); }
  void RemoveEntrustRow(vip::TTradeGrid grid, std::int32_t entrustNo) override {
    tables_->RemoveEntrustRow(grid, entrustNo);
  }
  void UpdateEntrustByPush(vip::TTradeGrid grid, std::int32_t entrustNo,
                           const std::optional<vip::TPushedFill>& fill, std::string_view status) override {
    tables_->UpdateEntrustByPush(grid, entrustNo, fill, status);
  }
  void AddBusinessByPush(vip::TTradeGrid grid, const vip::TBusinessReportRecord& r) override {
    tables_->AddBusinessByPush(grid, r);
  }
  void UpdatePriceRow(int page, const vip::TQuoteRecord& q) override {
    if (page >= 0 && static_cast<std::size_t>(page) < priceGrids_.size())
      painter_.UpdatePriceRow(page, *priceGrids_[static_cast<std::size_t>(page)], q);
  }
  void ShowLevelQuote(const vip::TQuoteRecord& q) override { depth_.ShowLevelQuote(&q); }

 private:
  static int Decimals(std::string_view code) { return code == kVipContracts[0] ? -1 : 1 + code.size() % 3; }

  class Host : public vip::ITradeTablesHost {
   public:
    explicit Host(std::filesystem::path dir) : dir_(std::move(dir)) {}
    vip::TRequestHeader FillRequestHeader() override { return vip::TRequestHeader{}; }
    void SendQuery(std::int32_t, const vip::TRequestHeader&) override {}
    void ShowWaitingAnswer(std::int32_t) override {}
    int PriceDecimals(std::string_view code) override { return Decimals(code); }
    const fxdesk::TMemDB* Dictionary() override { return nullptr; }
    std::filesystem::path UserDir() override { return dir_; }
    bool ContractListLoaded() override { return true; }

   private:
    std::filesystem::path dir_;
  };

  Host host_;
  QWidget panel_;
  std::unique_ptr<vip::TTradeTables> tables_;
  vip::TRCPriceGrid painter_{&Decimals};
  std::array<std::unique_ptr<platform::ui::StringGrid>, vip::kPricePages> priceGrids_;
  vip::TFrameLevelPrice depth_{nullptr, &Decimals};
};

}  // namespace fuzzsupport
