#pragma once
// The online updater's window. This build installs no updates: the window
// shows which program it was started for, that program's version and the
// update source the log-in server configured in Client.ini ([在线升级]
// DownloadType and URL), and says plainly that nothing is downloaded,
// installed or run. It downloads nothing and starts nothing.

#include <QDialog>
#include <filesystem>
#include <string>

class QLabel;
class QPushButton;

namespace platform::patchwing {

inline constexpr char kUpdaterProgramName[] = "patchwing";
inline constexpr char kUpdateSection[] = "在线升级";
inline constexpr char kUpdaterNotice[] =
    "本版本的升级程序不下载、不安装任何更新，也不运行任何程序。"
    "需要新版本时，请向期货公司索取安装包，核对无误后手工安装。";

struct UpdateSource {
  std::string downloadType;  // [在线升级] DownloadType
  std::string url;           // [在线升级] URL
};

UpdateSource ReadUpdateSource(const std::filesystem::path& clientIni);

class UpdaterWindow : public QDialog {
 public:
  // folder: the program folder (Client.ini and the program live there);
  // program: the program's file name as the host passed it.
  UpdaterWindow(const std::filesystem::path& folder, const std::string& program, QWidget* parent = nullptr);

  QLabel* lblProgram = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDownloadType = nullptr;
  QLabel* lblURL = nullptr;
  QLabel* lblNotice = nullptr;
  QPushButton* btnClose = nullptr;
};

}  // namespace platform::patchwing
