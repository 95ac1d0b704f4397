#include "mainwindow/settings/uSettingsNotices.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "platform/core/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

TSettingsNotices::TSettingsNotices(std::function<void(const std::string&)> log,
                                   std::function<void(const std::string&)> show,
                                   std::function<void(const std::string&)> status)
    : log_(std::move(log)), show_(std::move(show)), status_(std::move(status)) {
  platform::setSettingsNoticeSink([this](const platform::SettingsNotice& n) { Deal(n); });
}

TSettingsNotices::~TSettingsNotices() { platform::setSettingsNoticeSink({}); }

namespace {

// Runs say with the text on the main thread: at once there, else posted to it.
void SayOnMainThread(const std::function<void(const std::string&)>& say, const std::string& text) {
  platform::Dispatcher& d = platform::dispatcher();
  if (d.isMainThread())
    say(text);
  else
    d.post([say, text] { say(text); });
}

}  // namespace

void TSettingsNotices::Deal(const platform::SettingsNotice& notice) {
  if (notice.kind == platform::SettingsProblem::Damaged) {
    // Said once for each file, whichever reader met the damage first.
    {
      std::lock_guard lock(mutex_);
      if (!damaged_.insert(notice.file).second) return;
    }
    if (log_) log_(notice.text);
    if (status_) SayOnMainThread(status_, notice.text);
    return;
  }
  bool logIt = true;
  bool showIt = false;
  {
    std::lock_guard lock(mutex_);
    // A failed write is an event each time; a bad value or a refused file is
    // read again and again, and said once.
    if (notice.kind != platform::SettingsProblem::WriteFailed) logIt = logged_.insert(notice.text).second;
    if (notice.kind != platform::SettingsProblem::BadValue) showIt = shown_.insert(notice.file).second;
  }
  if (logIt && log_) log_(notice.text);
  if (!showIt || !show_) return;
  // Shown from the main thread; a box from another thread waits for it.
  if (platform::dispatcher().isMainThread() && batches_ > 0 &&
      notice.kind == platform::SettingsProblem::WriteFailed)
    held_.push_back(notice.file);
  else
    SayOnMainThread(show_, notice.text);
}

TSettingsNotices::TBatch::TBatch(TSettingsNotices& notices) : notices_(notices) { ++notices_.batches_; }

TSettingsNotices::TBatch::~TBatch() {
  if (--notices_.batches_ > 0) return;
  std::vector<std::filesystem::path> held;
  held.swap(notices_.held_);
  if (held.empty() || !notices_.show_) return;
  if (held.size() == 1) {
    notices_.show_(platform::settingsWriteFailedText(held.front()));
    return;
  }
  // One box for them all: the folder that holds them, and each file's path
  // below it.
  std::filesystem::path folder = held.front().parent_path();
  const auto holds = [](const std::filesystem::path& dir, const std::filesystem::path& file) {
    return std::mismatch(dir.begin(), dir.end(), file.begin(), file.end()).first == dir.end();
  };
  for (const auto& file : held)
    while (!folder.empty() && !holds(folder, file) && folder.parent_path() != folder)
      folder = folder.parent_path();
  std::vector<std::string> names;
  for (const auto& file : held) names.push_back(file.lexically_relative(folder).string());
  notices_.show_(platform::settingsFilesWriteFailedText(folder, names));
}

std::unique_ptr<TSettingsNotices> WindowSettingsNotices(QWidget* window,
                                                        std::function<void(const std::string&)> log,
                                                        std::function<void(const std::string&)> status) {
  return std::make_unique<TSettingsNotices>(
      std::move(log),
      [window = QPointer<QWidget>(window)](const std::string& text) {
        if (window) platform::ui::messageBox(window, text, "注意", platform::ui::MsgIcon::Warning);
      },
      std::move(status));
}

}  // namespace fxdesk
