#pragma once
// Where the settings readers' and writers' notices (platform/core/
// SettingsNotices.h) go while the main window lives: each into the
// application log, a bad value or a refused file once a run; a file refused
// as too large or one that could not be written is also shown to the user,
// once a run for each file, in a box that names it; a damaged file is said
// once a run for each file, in the log and on the status line (the program
// goes on with what it could read).

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/SettingsNotices.h"

class QWidget;

namespace fxdesk {

class TSettingsNotices {
 public:
  // log: one line into the application log (any thread); show: the box,
  // status: the status line (main thread).
  TSettingsNotices(std::function<void(const std::string&)> log, std::function<void(const std::string&)> show,
                   std::function<void(const std::string&)> status = {});
  // Uninstalls the sink.
  ~TSettingsNotices();
  TSettingsNotices(const TSettingsNotices&) = delete;
  TSettingsNotices& operator=(const TSettingsNotices&) = delete;

  // The sink: called on any thread.
  void Deal(const platform::SettingsNotice& notice);

  // While a batch lives (opened on the main thread, as the window closes and
  // saves its files), files that cannot be written are logged each but shown
  // together when it ends: one box naming the folder that holds them and
  // each file below it.
  class TBatch {
   public:
    explicit TBatch(TSettingsNotices& notices);
    ~TBatch();
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

   private:
    TSettingsNotices& notices_;
  };

 private:
  std::function<void(const std::string&)> log_;
  std::function<void(const std::string&)> show_;
  std::function<void(const std::string&)> status_;
  std::mutex mutex_;
  std::set<std::string> logged_;             // texts of bad values and refused files
  std::set<std::filesystem::path> damaged_;  // damaged files the user was told about
  std::set<std::filesystem::path> shown_;    // files the user was told about
  int batches_ = 0;                          // open batches (main thread)
  std::vector<std::filesystem::path> held_;  // failed writes held for the batch's box
};

// The notices of a main window, either edition's: logged through log, shown
// in a warning box "注意" over the window while it lives, a damaged file on
// its status line through status.
std::unique_ptr<TSettingsNotices> WindowSettingsNotices(QWidget* window,
                                                        std::function<void(const std::string&)> log,
                                                        std::function<void(const std::string&)> status);

}  // namespace fxdesk
