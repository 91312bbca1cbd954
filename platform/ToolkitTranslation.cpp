#include "platform/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace platform {

bool useToolkitTranslation(const QString& language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // The installed translator is a child of the application: it lives as long as the program
  // does, and a second call finds and replaces it (a translator removes itself when deleted).
  const QString name = QStringLiteral("toolkitTranslation");
  delete app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly);
  if (language.isEmpty()) return false;
  auto translator = std::make_unique<QTranslator>(app);
  translator->setObjectName(name);
  if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(translator.release());
}

}  // namespace platform
