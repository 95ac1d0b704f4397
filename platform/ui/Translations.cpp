/*
 * Loads Qt's Chinese base-module translation into the application, using a named child object of
 * the application as the record that it is already installed.
 */
#include "platform/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include "platform/core/Paths.h"

namespace platform::ui {

bool installChineseToolkitTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // One translator per application, kept as its child.
  if (app->findChild<QTranslator*>(QStringLiteral("qtbaseChinese")) != nullptr) return true;
  const QString folders[] = {QString::fromStdString((platform::programFolder() / "translations").string()),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  auto* translator = new QTranslator(app);
  // The lookup above finds this name on later calls; when neither folder has the file the object
  // is deleted, so a later call tries again.
  translator->setObjectName(QStringLiteral("qtbaseChinese"));
  for (const QString& folder : folders) {
    if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
  }
  delete translator;
  return false;
}

}  // namespace platform::ui
