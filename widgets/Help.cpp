#include "widgets/Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tw {
namespace {

QString PageName(int context) {
  switch (context) {
    case HelpContextPanel:
      return "panel.html";
    case HelpContextGettingStarted:
      return "getting-started.html";
    case HelpContextRedEyeFixer:
      return "red-eye.html";
    case HelpContextProcessor:
      return "processor.html";
    case HelpContextBoxType:
      return "box-settings.html";
    default:
      return "index.html";
  }
}

QStringList HelpFolders() {
  const QString programDir = QCoreApplication::applicationDirPath();
  return {programDir + "/help", programDir + "/../share/tarnwell/help", TW_SOURCE_HELP_DIR};
}

}  // namespace

QString HelpPagePath(int context) {
  const QString name = PageName(context);
  for (const QString& folder : HelpFolders()) {
    const QFileInfo page(QDir(folder), name);
    if (page.isFile()) return page.canonicalFilePath();
  }
  return {};
}

bool ShowHelp(int context) {
  const QString page = HelpPagePath(context);
  return !page.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

bool OpenWebAddress(const QString& address) {
  return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

}  // namespace tw
