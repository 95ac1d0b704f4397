#pragma once
// Where the GUI tours save their pictures: ./run.sh runs them without a
// display with FXDESK_TOUR_OUT set to its out/ folder; under ctest they go to
// the test's scratch folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/Screenshot.h"

namespace fxtest {

inline QString TourOutDir(const std::filesystem::path& scratch) {
  const char* out = std::getenv("FXDESK_TOUR_OUT");
  return out != nullptr && *out != '\0' ? QString::fromLocal8Bit(out)
                                        : QString::fromStdString((scratch / "tour").string());
}

// Saves the widget as the PNG `name` in the folder; the file's path.
inline QString SaveTourPicture(QWidget& widget, const QString& dir, const char* name) {
  QString error;
  const QString path = QDir(dir).filePath(QString::fromLatin1(name));
  EXPECT_TRUE(platform::ui::saveScreenshot(widget, path, &error)) << error.toStdString();
  return path;
}

}  // namespace fxtest
