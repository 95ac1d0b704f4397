#pragma once
// Screenshots of the information windows: saved under $FX_SHOT_DIR when it is
// set (to look at them), otherwise only grabbed and checked for content.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/ui/Screenshot.h"

namespace fxtest {

inline void saveShot(QWidget& widget, const char* name) {
  const QString dir = qEnvironmentVariable("FX_SHOT_DIR");
  if (dir.isEmpty()) {
    EXPECT_FALSE(widget.grab().toImage().isNull()) << name;
    return;
  }
  QString error;
  EXPECT_TRUE(platform::ui::saveScreenshot(widget, dir + "/" + QString::fromLatin1(name), &error))
      << error.toStdString();
}

}  // namespace fxtest
