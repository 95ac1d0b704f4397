#pragma once
// Connects the quote area, the order entry, one-click orders and the plug-in
// host of the main window: the hooks each component leaves for the others.

#include <filesystem>
#include <memory>

namespace fxdesk {

class TfrmMain;
class TQuickEntrust;
class TRCQuickMoudleOne;
class TMainPreEntrust;

// What the connections own: one-click mode with its quick-entry module and
// the panel seam it drives. Destroyed before the components it connects.
class TTradingWiring {
 public:
  class TImpl;
  explicit TTradingWiring(std::unique_ptr<TImpl> impl);
  ~TTradingWiring();

  // After each read of the account's settings (ZiZizuv.ini and its files).
  void SettingsRead(const std::filesystem::path& accountDir);
  TQuickEntrust& QuickEntrust();
  TRCQuickMoudleOne& QuickModule();
  // The pre-orders of the entry panel and the trade page "预埋挂单".
  TMainPreEntrust* PreEntrust();

 private:
  std::unique_ptr<TImpl> impl_;
  friend std::unique_ptr<TTradingWiring> WireTrading(TfrmMain& form);
};

// Called once at the end of TfrmMain's constructor.
std::unique_ptr<TTradingWiring> WireTrading(TfrmMain& form);

}  // namespace fxdesk
